// The statistics workbook: one SpreadsheetML 2003 document, one worksheet per pupil, rows of a caption and a
// typed value, saved to its file and printed as plain text.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "framework/workbook/safety/FileStamp.h"
#include "platform/win/Gdi.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMImplementation;
class SecurityManager;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

namespace workbook {
class FileLock;
}

class IMWorkbook {
public:
    // Reads the file when it exists (a damaged one is set aside and a new workbook begins) or starts from the
    // built-in empty workbook, then selects the pupil's worksheet (named by workbook::SheetName), appending it
    // when the file has none. A file that can be neither read nor set aside is kept, and the workbook's own file
    // becomes a name beside it.
    IMWorkbook(std::wstring file, std::wstring sheet);
    ~IMWorkbook();
    IMWorkbook(const IMWorkbook&) = delete;
    IMWorkbook& operator=(const IMWorkbook&) = delete;

    void AddRow(std::wstring caption, std::wstring value, std::wstring type);
    void AddEmptyRow();
    // Writes the workbook to path, or to the workbook's own file when path is empty: the own file as it is now
    // (other copies of the program may have saved to it) with the rows added since the last save of the own file
    // appended to the pupil's worksheet. Saves of one file take turns through a lock. A link is followed and its
    // end replaced. The file is replaced only once the whole document is written; on failure a std::runtime_error
    // leaves and the old file is untouched. Paths are used as they are, never narrowed.
    // The rows follow the worksheet's last row that shows something, within the sheet's last row. When the own
    // file cannot take the rows (also when the worksheet has no row left for them), they go to a name beside it
    // ("stats (2).xls", continued by later saves and runs) or else to the current folder, and standard error says
    // where; the error leaves only when no file could take them.
    void Save(std::wstring path);
    // Prints the header pairs and the worksheet's rows as the print job "Print1: Printing".
    void Print(HDC dc, std::map<std::wstring, std::wstring> header);

    friend std::wstring WidenString(const IMWorkbook& workbook);

private:
    xercesc::DOMElement* Table(xercesc::DOMElement* worksheet);
    xercesc::DOMDocument* Merged(const std::string& own, const workbook::FileLock* ownLock, bool& lockAgain);
    xercesc::DOMDocument* Unsaved();
    void AppendUnsaved(xercesc::DOMDocument* document);
    void Adopt(xercesc::DOMDocument* document, const workbook::FileStamp& written);
    void SaveOwn();
    void SaveCopy(const std::string& target);
    void SaveContinuing(const std::string& path);
    bool SaveElsewhere(const std::string& failure);
    xercesc::DOMDocument* Open();
    xercesc::DOMDocument* Parse(const std::string& path, const std::string& bytes, std::string& reason);
    void EndSheetsAfterLastShownRows(xercesc::DOMDocument* document);
    void CheckRoom(const xercesc::DOMElement* worksheet) const;
    xercesc::DOMDocument* ParseTemplate();
    xercesc::DOMElement* FindWorksheet(xercesc::DOMDocument* document, const std::u16string& name) const;
    xercesc::DOMElement* PupilsWorksheet(xercesc::DOMDocument* document);

    xercesc::DOMDocument* m_document = nullptr;
    xercesc::DOMElement* m_worksheet = nullptr;
    std::vector<xercesc::DOMElement*> m_unsaved;  // the rows of m_worksheet that the own file does not hold yet
    std::string m_fileName;   // UTF-8, absolute; empty when no file can be the workbook's own
    std::string m_baseName;   // the name the workbook was given, from which the names beside are counted
    std::optional<workbook::FileStamp> m_stamp;  // the version of the own file that m_document holds
    std::string m_sheetName;  // UTF-8
    std::optional<std::wstring> m_earlierSheetName;
    xercesc::DOMImplementation* m_implementation = nullptr;
    std::unique_ptr<xercesc::SecurityManager> m_securityManager;
    std::unique_ptr<xercesc::XercesDOMParser> m_parser;
};

// A double quote becomes an apostrophe; a character that the Cyrillic code page cannot hold becomes '?'.
char NarrowChar(wchar_t c);
// A byte of the ANSI code page as a wide character.
wchar_t WidenChar(char c);
// NarrowChar over the text, leaving out the control characters that XML cannot hold.
std::string NarrowString(const std::wstring& text);
// The workbook's own file name, or empty when it has none (no name beside an unusable file was free).
std::wstring WidenString(const IMWorkbook& workbook);
