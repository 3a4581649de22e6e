#include "framework/workbook/IMWorkbook.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <sys/stat.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include "framework/workbook/EmptyWorkbook.h"
#include "framework/workbook/safety/FileLock.h"
#include "framework/workbook/OtherFormat.h"
#include "framework/workbook/PaddingCut.h"
#include "framework/workbook/safety/ReplaceFile.h"
#include "framework/workbook/safety/SaveFailure.h"
#include "framework/workbook/safety/SaveTarget.h"
#include "framework/workbook/SheetEnd.h"
#include "framework/workbook/SheetName.h"
#include "framework/workbook/SpreadsheetXml.h"
#include "framework/workbook/TableCounts.h"
#include "framework/workbook/TablePlace.h"
#include "framework/workbook/safety/FileStamp.h"
#include "framework/workbook/safety/PathParts.h"
#include "framework/workbook/safety/ReadExisting.h"
#include "framework/workbook/safety/SetAside.h"
#include "framework/workbook/WorkbookShape.h"
#include "platform/core/Notice.h"
#include "platform/text/NameFold.h"
#include "platform/text/Utf8.h"
#include "platform/win/CodePage.h"
#include "platform/win/Kernel.h"

using namespace xercesc;
namespace ss = workbook::ss;

namespace {

constexpr const wchar_t* kPrintJobName = L"Print1: Printing";

std::u16string ToXml(std::wstring_view text)
{
    std::u16string xml;
    xml.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            xml += static_cast<char16_t>(0xD800 + (c >> 10));
            xml += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            xml += static_cast<char16_t>(c);
        }
    }
    return xml;
}

std::wstring FromXml(const XMLCh* xml)
{
    std::wstring text;
    if (xml == nullptr) return text;
    for (; *xml != 0; ++xml) {
        char32_t c = *xml;
        if (c >= 0xD800 && c <= 0xDBFF && xml[1] >= 0xDC00 && xml[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (xml[1] - 0xDC00);
            ++xml;
        }
        text += static_cast<wchar_t>(c);
    }
    return text;
}

// Texts reach the document as code-page bytes turned back into characters.
std::u16string XmlOfNarrow(const std::string& narrow)
{
    std::wstring wide;
    wide.reserve(narrow.size());
    for (char c : narrow) wide += WidenChar(c);
    return ToXml(wide);
}

// Paths are taken as they are, in the file system's UTF-8.
std::string PathOf(const std::wstring& path)
{
    if (path.find(L'\0') != std::wstring::npos) {
        throw std::system_error(EINVAL, std::generic_category(), "A file name holds a null character");
    }
    return platform::ToUtf8(path);
}

// Messages name the file with its folder, and a later change of the current folder must not move it.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? path : (here / path).string();
}

std::string Message(const XMLCh* xml) { return platform::ToUtf8(FromXml(xml)); }

class ThrowingErrorHandler final : public ErrorHandler {
public:
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException& e) override { throw e; }
    void fatalError(const SAXParseException& e) override { throw e; }
    void resetErrors() override {}
};

ThrowingErrorHandler g_errorHandler;

void Say(const std::wstring& text) { platform::Notice(text + L"\n"); }

std::wstring Quoted(const std::string& path) { return L"\"" + platform::FromUtf8(path) + L"\""; }

// Whether a cell of the row holds data with any text, which is what a printout shows of it.
bool HoldsText(const DOMElement* row)
{
    for (DOMElement* cell = ss::FirstChild(row, u"Cell"); cell != nullptr; cell = ss::NextSibling(cell, u"Cell")) {
        const DOMElement* data = ss::FirstChild(cell, u"Data");
        if (data != nullptr && data->hasChildNodes()) return true;
    }
    return false;
}

struct ReleaseDocument {
    void operator()(DOMDocument* document) const { document->release(); }
};
using OwnedDocument = std::unique_ptr<DOMDocument, ReleaseDocument>;

// The document as UTF-8 bytes.
std::string Serialized(DOMImplementation* implementation, DOMDocument* document, const std::string& target)
{
    auto* ls = static_cast<DOMImplementationLS*>(implementation);
    MemBufFormatTarget buffer;
    DOMLSSerializer* serializer = ls->createLSSerializer();
    DOMLSOutput* output = ls->createLSOutput();
    output->setByteStream(&buffer);
    output->setEncoding(u"UTF-8");
    bool written = false;
    std::string reason = "the document could not be written";
    try {
        written = serializer->write(document, output);
    } catch (const DOMLSException& e) {
        reason = Message(e.getMessage());
    } catch (const XMLException& e) {
        reason = Message(e.getMessage());
    }
    output->release();
    serializer->release();
    if (!written) throw std::runtime_error("Cannot save \"" + target + "\": " + reason);
    return std::string(reinterpret_cast<const char*>(buffer.getRawBuffer()), buffer.getLen());
}

// How often a file that changed between its read and its lock is read again.
constexpr int kRereads = 10;

// A damaged file found at a start, set aside under its lock: the lock waits for a copy saving it and keeps others
// from saving it meanwhile. A lock that cannot be had leaves the file where it is.
workbook::Aside SetAsideLocked(const std::string& path, const workbook::FileStamp& read)
{
    const std::string target = workbook::FinalTarget(path);
    try {
        const workbook::FileLock lock(target);
        return workbook::SetAside(target, read, lock);
    } catch (const std::system_error& e) {
        return {{}, e.code().message(), false};
    }
}

}  // namespace

IMWorkbook::IMWorkbook(std::wstring file, std::wstring sheet)
    : m_fileName(Absolute(PathOf(file))),
      m_baseName(m_fileName),
      m_sheetName(platform::ToUtf8(workbook::SheetName(sheet))),
      m_earlierSheetName(workbook::EarlierSheetName(sheet))
{
    XMLPlatformUtils::Initialize("en_US");
    try {
        m_implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
        m_securityManager = std::make_unique<SecurityManager>();
        m_securityManager->setEntityExpansionLimit(100);
        m_parser = std::make_unique<XercesDOMParser>();
        m_parser->setValidationScheme(XercesDOMParser::Val_Never);
        // Spreadsheet programs spell SpreadsheetML with any prefix or none: names are compared by namespace.
        m_parser->setDoNamespaces(true);
        m_parser->setDoSchema(false);
        m_parser->setLoadExternalDTD(false);
        m_parser->setSkipDTDValidation(true);
        m_parser->setDisableDefaultEntityResolution(true);
        m_parser->setCreateEntityReferenceNodes(false);
        m_parser->setSecurityManager(m_securityManager.get());
        m_parser->setErrorHandler(&g_errorHandler);

        m_document = Open();
        m_worksheet = PupilsWorksheet(m_document);
    } catch (...) {
        if (m_document != nullptr) m_document->release();
        m_parser.reset();
        XMLPlatformUtils::Terminate();
        throw;
    }
}

IMWorkbook::~IMWorkbook()
{
    if (m_document != nullptr) m_document->release();
    m_parser.reset();
    m_securityManager.reset();
    XMLPlatformUtils::Terminate();
}

DOMDocument* IMWorkbook::Open()
{
    const std::string own = m_fileName;
    const auto begin = [&](const std::string& path, DOMDocument* document,
                           std::optional<workbook::FileStamp> stamp = std::nullopt) {
        if (path != own) Say(L"The statistics of " + Quoted(own) + L" go to " + Quoted(path) + L".");
        m_fileName = path;
        m_stamp = stamp;
        return document;
    };
    // A file that stays where it is, unreadable or damaged, is never saved over: the rows go beside it, to a
    // name that is free or holds the rows of an earlier such run.
    for (int n = 1; n < 1000; ++n) {
        const std::string path = n == 1 ? own : workbook::NameBeside(own, n);
        for (int round = 0;; ++round) {
            const workbook::ExistingFile file = workbook::ReadExisting(path);
            if (file.state == workbook::ExistingFile::State::Absent) return begin(path, ParseTemplate());
            if (file.state == workbook::ExistingFile::State::Unreadable) {
                Say(L"Statistics workbook " + Quoted(path) + L" cannot be read (" + platform::FromUtf8(file.reason) +
                    L"); it is kept as it is.");
                break;
            }
            if (const std::string other = workbook::OtherFormatFault(file.bytes); !other.empty()) {
                Say(L"Statistics workbook " + Quoted(path) + L": " + platform::FromUtf8(other) +
                    L"; it is kept as it is.");
                break;
            }
            std::string reason;
            if (DOMDocument* document = Parse(path, file.bytes, reason)) return begin(path, document, file.stamp);
            // Another copy may have saved a good file there since it was read.
            const workbook::Aside aside = SetAsideLocked(path, file.stamp);
            if (aside.changed && round < kRereads) continue;
            std::wstring text = L"Statistics workbook " + Quoted(path) + L" is damaged (" + platform::FromUtf8(reason);
            if (aside.name.empty()) {
                Say(text + L"); it could not be set aside (" + platform::FromUtf8(aside.reason) +
                    L") and is kept as it is.");
                break;
            }
            Say(text + L"); it was set aside as " + Quoted(aside.name) + L"; a new workbook begins.");
            return begin(path, ParseTemplate());
        }
    }
    Say(L"No name beside statistics workbook " + Quoted(own) +
        L" is free; the statistics can be saved only under another name.");
    return begin({}, ParseTemplate());
}

DOMDocument* IMWorkbook::Parse(const std::string& path, const std::string& bytes, std::string& reason)
{
    try {
        std::string cut;
        const std::string& text = workbook::CutPadding(bytes, cut) ? cut : bytes;
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), path.c_str(), false);
        m_parser->parse(source);
        DOMDocument* document = m_parser->adoptDocument();
        if (document == nullptr) {
            reason = "it holds no document";
            return nullptr;
        }
        reason = workbook::ShapeFault(*document);
        if (reason.empty()) {
            EndSheetsAfterLastShownRows(document);
            return document;
        }
        document->release();
    } catch (const SAXParseException& e) {
        reason = "line " + std::to_string(e.getLineNumber()) + ": " + Message(e.getMessage());
    } catch (const XMLException& e) {
        reason = Message(e.getMessage());
    } catch (const DOMException& e) {
        reason = Message(e.getMessage());
    }
    return nullptr;
}

// Rows follow a sheet's last row that shows something, never the empty formatted rows after it, and a file that an
// earlier version wrote past a sheet's end is mended before anything is added to it.
void IMWorkbook::EndSheetsAfterLastShownRows(DOMDocument* document)
{
    for (DOMElement* sheet = ss::FirstChild(document->getDocumentElement(), u"Worksheet"); sheet != nullptr;
         sheet = ss::NextSibling(sheet, u"Worksheet")) {
        DOMElement* table = ss::FirstChild(sheet, u"Table");
        if (table != nullptr && workbook::EndAfterLastShownRow(table)) workbook::CoverTableCounts(table);
    }
}

// A sheet has no row after its last: the rows go where those of a file that cannot be saved go.
void IMWorkbook::CheckRoom(const DOMElement* worksheet) const
{
    if (m_unsaved.empty()) return;
    const DOMElement* table = ss::FirstChild(worksheet, u"Table");
    if (table == nullptr || workbook::LastRowPlace(table) <= workbook::kLastRow) return;
    throw std::runtime_error("The sheet \"" + m_sheetName + "\" has no room left for the rows (a sheet ends at row " +
                             std::to_string(workbook::kLastRow) + ")");
}

DOMDocument* IMWorkbook::ParseTemplate()
{
    const std::string_view text = workbook::EmptyXml();
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), workbook::kEmptyXmlId, false);
    m_parser->parse(source);
    return m_parser->adoptDocument();
}

// The document's shape puts every Worksheet in the root, every Table in a Worksheet and every Row in a Table, so
// children are enough. Live lists from getElementsByTagName walk the whole document again at every length asked,
// which made a school year's file cost the square of its size.
// Spreadsheet programs take names that differ only in case (or in spaces around them) for one sheet, so such a
// sheet is the pupil's, unless a file from before holds the name exactly as well.
DOMElement* IMWorkbook::FindWorksheet(DOMDocument* document, const std::u16string& name) const
{
    DOMElement* lookAlike = nullptr;
    for (DOMElement* sheet = ss::FirstChild(document->getDocumentElement(), u"Worksheet"); sheet != nullptr;
         sheet = ss::NextSibling(sheet, u"Worksheet")) {
        const XMLCh* sheetName = ss::Attribute(sheet, u"Name");
        if (XMLString::equals(sheetName, name.c_str())) return sheet;
        if (lookAlike == nullptr && sheetName != nullptr && platform::LookAlike(sheetName, name)) lookAlike = sheet;
    }
    return lookAlike;
}

DOMElement* IMWorkbook::PupilsWorksheet(DOMDocument* document)
{
    DOMElement* root = document->getDocumentElement();
    const std::u16string name = ToXml(platform::FromUtf8(m_sheetName));
    DOMElement* worksheet = FindWorksheet(document, name);
    if (worksheet != nullptr) return worksheet;
    // The pupil's worksheet from an earlier version takes the name that spreadsheet programs accept.
    if (m_earlierSheetName.has_value()) worksheet = FindWorksheet(document, ToXml(*m_earlierSheetName));
    if (worksheet != nullptr) {
        ss::SetAttribute(worksheet, u"Name", name.c_str());
        return worksheet;
    }
    // After the last worksheet: whatever other programs keep behind the worksheets stays behind them.
    DOMElement* last = nullptr;
    for (DOMElement* sheet = ss::FirstChild(root, u"Worksheet"); sheet != nullptr;
         sheet = ss::NextSibling(sheet, u"Worksheet")) {
        last = sheet;
    }
    worksheet = ss::NewChild(root, u"Worksheet", last != nullptr ? last->getNextSibling() : nullptr);
    ss::SetAttribute(worksheet, u"Name", name.c_str());
    DOMElement* table = ss::NewChild(worksheet, u"Table");
    for (const char16_t* width : {u"240", u"96"}) {
        DOMElement* column = ss::NewChild(table, u"Column");
        ss::SetAttribute(column, u"AutoFitWidth", u"0");
        ss::SetAttribute(column, u"Width", width);
    }
    return worksheet;
}

DOMElement* IMWorkbook::Table(DOMElement* worksheet)
{
    if (DOMElement* table = ss::FirstChild(worksheet, u"Table")) return table;
    // A worksheet's Table follows only its Names; its options and the rest come after it.
    DOMElement* before = worksheet->getFirstElementChild();
    while (before != nullptr && ss::Is(before, u"Names")) before = before->getNextElementSibling();
    return ss::NewChild(worksheet, u"Table", before);
}

void IMWorkbook::AddRow(std::wstring caption, std::wstring value, std::wstring type)
{
    DOMElement* table = Table(m_worksheet);
    DOMElement* row = ss::NewChild(table, u"Row");
    m_unsaved.push_back(row);
    const std::pair<std::string, std::string> cells[] = {
        {"String", NarrowString(caption)},
        {NarrowString(type), NarrowString(value)},
    };
    for (const auto& [cellType, text] : cells) {
        DOMElement* data = ss::NewChild(ss::NewChild(row, u"Cell"), u"Data");
        ss::SetAttribute(data, u"Type", XmlOfNarrow(cellType).c_str());
        data->appendChild(m_document->createTextNode(XmlOfNarrow(text).c_str()));
    }
    workbook::CoverTableCounts(table);
}

void IMWorkbook::AddEmptyRow()
{
    DOMElement* table = Table(m_worksheet);
    m_unsaved.push_back(ss::NewChild(table, u"Row"));
    workbook::CoverTableCounts(table);
}

// The own file as it is now with the unsaved rows appended; null when the workbook's own view is to be written
// as it is (it has no file, or holds the very version that the view was read from or last saved as). A file that
// is gone or empty (moved to an archive, deleted) gets this run's unsaved rows alone. With the lock of the own file
// (a save of it), a damaged own file is set aside, and lockAgain asks for the name to be locked and read again:
// the new file made there takes the rows, along with whatever another copy saved there meanwhile. Rows read from
// a file are never written back into one that no longer holds them.
DOMDocument* IMWorkbook::Merged(const std::string& own, const workbook::FileLock* ownLock, bool& lockAgain)
{
    lockAgain = false;
    if (own.empty()) return nullptr;
    if (m_stamp.has_value() && m_stamp->settled && workbook::StampOf(own) == m_stamp) return nullptr;
    const workbook::ExistingFile file = workbook::ReadExisting(own);
    if (file.state == workbook::ExistingFile::State::Absent) return Unsaved();
    if (file.state == workbook::ExistingFile::State::Unreadable) {
        // Writing over rows that cannot be seen would lose them.
        if (ownLock != nullptr) throw std::runtime_error("Cannot read \"" + own + "\": " + file.reason);
        return nullptr;
    }
    if (const std::string other = workbook::OtherFormatFault(file.bytes); !other.empty()) {
        if (ownLock != nullptr) throw std::runtime_error(other);
        return nullptr;
    }
    std::string reason;
    OwnedDocument document(Parse(own, file.bytes, reason));
    if (document == nullptr) {
        if (ownLock == nullptr) return nullptr;
        const workbook::Aside aside = workbook::SetAside(own, file.stamp, *ownLock);
        lockAgain = aside.changed;
        if (aside.changed) return nullptr;
        if (aside.name.empty()) {
            throw std::runtime_error("Cannot save over the damaged \"" + own + "\" (" + reason +
                                     "): it could not be set aside: " + aside.reason);
        }
        Say(L"Statistics workbook " + Quoted(own) + L" was damaged (" + platform::FromUtf8(reason) +
            L"); it was set aside as " + Quoted(aside.name) + L".");
        lockAgain = true;
        return nullptr;
    }
    AppendUnsaved(document.get());
    return document.release();
}

// A new workbook holding the unsaved rows alone.
DOMDocument* IMWorkbook::Unsaved()
{
    OwnedDocument document(ParseTemplate());
    AppendUnsaved(document.get());
    return document.release();
}

void IMWorkbook::AppendUnsaved(DOMDocument* document)
{
    DOMElement* worksheet = PupilsWorksheet(document);
    DOMElement* table = Table(worksheet);
    // Spelled as that file spells its table, which another program may have written otherwise.
    for (DOMElement* row : m_unsaved) ss::CopyInto(table, row);
    workbook::CoverTableCounts(table);
    CheckRoom(worksheet);
}

// From now on the document is that of the file just written (a copy that saves next may replace it at once: the
// stamp is that of the version written), holding every row.
void IMWorkbook::Adopt(DOMDocument* document, const workbook::FileStamp& written)
{
    if (document != nullptr && document != m_document) {
        m_worksheet = PupilsWorksheet(document);
        m_document->release();
        m_document = document;
    }
    m_unsaved.clear();
    m_stamp = written;
}

void IMWorkbook::SaveOwn()
{
    if (m_fileName.empty()) {
        throw std::runtime_error("The statistics workbook has no file of its own: save it under another name");
    }
    const std::string own = workbook::FinalTarget(m_fileName);
    workbook::CheckReplaceable(own);
    std::optional<workbook::FileLock> lock;
    OwnedDocument merged;
    for (int round = 0;; ++round) {
        lock.emplace(own);
        bool lockAgain = false;
        merged.reset(Merged(own, &*lock, lockAgain));
        if (!lockAgain) break;
        if (round == kRereads) throw std::runtime_error("Cannot save \"" + own + "\": it keeps changing");
    }
    if (merged == nullptr) CheckRoom(m_worksheet);
    const workbook::FileStamp written = workbook::ReplaceFile(
        own, Serialized(m_implementation, merged != nullptr ? merged.get() : m_document, own), *lock);
    Adopt(merged.release(), written);
}

void IMWorkbook::SaveCopy(const std::string& target)
{
    workbook::CheckReplaceable(target);
    const workbook::FileLock lock(target);
    const std::string own = m_fileName.empty() ? std::string() : workbook::FinalTarget(m_fileName);
    bool lockAgain = false;
    OwnedDocument merged(Merged(own, nullptr, lockAgain));
    if (merged == nullptr) CheckRoom(m_worksheet);
    workbook::ReplaceFile(target, Serialized(m_implementation, merged != nullptr ? merged.get() : m_document, target),
                          lock);
}

// The unsaved rows added to the pupil's worksheet of another file (made when missing), which becomes the own file.
void IMWorkbook::SaveContinuing(const std::string& path)
{
    const std::string target = workbook::FinalTarget(path);
    workbook::CheckReplaceable(target);
    const workbook::FileLock lock(target);
    const workbook::ExistingFile file = workbook::ReadExisting(target);
    if (file.state == workbook::ExistingFile::State::Unreadable) {
        throw std::runtime_error("Cannot read \"" + target + "\": " + file.reason);
    }
    std::string reason;
    OwnedDocument document(file.state == workbook::ExistingFile::State::Absent ? ParseTemplate()
                                                                                : Parse(target, file.bytes, reason));
    if (document == nullptr) throw std::runtime_error("\"" + target + "\" is damaged: " + reason);
    AppendUnsaved(document.get());
    const workbook::FileStamp written =
        workbook::ReplaceFile(target, Serialized(m_implementation, document.get(), target), lock);
    m_fileName = path;
    Adopt(document.release(), written);
}

// Where the rows go when the own file cannot take them: the names beside the given one, which later runs continue,
// then the current folder. A folder that cannot make a new file is left at its first free name.
bool IMWorkbook::SaveElsewhere(const std::string& failure)
{
    const std::string own = m_fileName;
    std::vector<std::string> bases{m_baseName};
    const std::string here = Absolute(workbook::PartsOf(m_baseName).name);
    if (!workbook::SameFile(workbook::PartsOf(here).folder, workbook::PartsOf(m_baseName).folder)) bases.push_back(here);
    for (const std::string& base : bases) {
        // Counted from the name the workbook was given, whichever of its names failed now.
        for (int n = base == m_baseName ? 2 : 1; n < 1000; ++n) {
            const std::string path = n == 1 ? base : workbook::NameBeside(base, n);
            if (path == own) continue;
            struct stat info {};
            const bool existed = ::lstat(path.c_str(), &info) == 0;
            try {
                SaveContinuing(path);
            } catch (const std::exception&) {
                if (existed) continue;
                break;
            }
            Say(L"Statistics workbook " + Quoted(own) + L" could not be saved (" + platform::FromUtf8(failure) +
                L"); this run's rows were saved to " + Quoted(path) + L".");
            return true;
        }
    }
    return false;
}

void IMWorkbook::Save(std::wstring path)
{
    if (path.empty()) {
        try {
            SaveOwn();
        } catch (const std::exception& failure) {
            // A run's rows are never dropped while any file can take them.
            if (m_unsaved.empty() || m_fileName.empty() || !SaveElsewhere(failure.what())) throw;
        }
        return;
    }
    const std::string target = workbook::FinalTarget(PathOf(path));
    if (!m_fileName.empty() && workbook::SameFile(target, workbook::FinalTarget(m_fileName))) {
        // The own file under another name or spelling: its rows are saved there once. A hard link is a name of
        // its own afterwards, and gets a copy.
        SaveOwn();
        if (workbook::SameFile(target, workbook::FinalTarget(m_fileName))) return;
    }
    SaveCopy(target);
}

void IMWorkbook::Print(HDC dc, std::map<std::wstring, std::wstring> header)
{
    if (dc == nullptr) return;
    DOMElement* table = ss::FirstChild(m_worksheet, u"Table");
    if (table == nullptr) return;

    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics)) return;
    const int margin = metrics.tmAveCharWidth;
    const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    int y = lineHeight;

    DOCINFOW info{};
    info.cbSize = sizeof(info);
    info.lpszDocName = kPrintJobName;
    if (StartDocW(dc, &info) <= 0) return;
    StartPage(dc);

    for (const auto& [key, value] : header) {
        TextOutW(dc, margin, y, key.c_str(), static_cast<int>(key.size()));
        SIZE size{};
        GetTextExtentPoint32W(dc, key.c_str(), static_cast<int>(key.size()), &size);
        TextOutW(dc, margin + std::max<int>(size.cx + margin, width / 2), y, value.c_str(), static_cast<int>(value.size()));
        y += lineHeight;
    }
    y += lineHeight;

    // Empty rows after the last that holds text would only feed blank pages.
    DOMElement* last = nullptr;
    for (DOMElement* row = ss::FirstChild(table, u"Row"); row != nullptr; row = ss::NextSibling(row, u"Row")) {
        if (HoldsText(row)) last = row;
    }
    DOMElement* end = last != nullptr ? ss::NextSibling(last, u"Row") : ss::FirstChild(table, u"Row");
    bool first = true;
    for (DOMElement* row = ss::FirstChild(table, u"Row"); row != end; row = ss::NextSibling(row, u"Row")) {
        // A page ends only when another row is to come, so the last page is never blank.
        if (!first && y + lineHeight >= height) {
            y = lineHeight;
            EndPage(dc);
            StartPage(dc);
        }
        first = false;
        int x = margin;
        // Each cell's own Data: a comment's text inside the cell is not the cell's value.
        for (DOMElement* cell = ss::FirstChild(row, u"Cell"); cell != nullptr; cell = ss::NextSibling(cell, u"Cell")) {
            DOMElement* data = ss::FirstChild(cell, u"Data");
            if (data == nullptr) continue;
            const std::wstring text = FromXml(data->getTextContent());
            std::string narrow(text.size(), '?');
            if (!text.empty()) {
                WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(),
                                    static_cast<int>(narrow.size()), "?", nullptr);
            }
            TextOutA(dc, x, y, narrow.c_str(), static_cast<int>(narrow.size()));
            SIZE size{};
            GetTextExtentPoint32A(dc, narrow.c_str(), static_cast<int>(narrow.size()), &size);
            x += std::max<int>(size.cx + margin, width / 2);
        }
        y += lineHeight;
    }
    EndPage(dc);
    EndDoc(dc);
}

std::wstring WidenString(const IMWorkbook& workbook) { return platform::FromUtf8(workbook.m_fileName); }
