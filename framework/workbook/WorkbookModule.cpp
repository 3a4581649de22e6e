// The workbook module: IMWorkbook behind the interface the program holds. Failures of the XML library become
// plain messages here, so that the program needs none of its types.
#include "framework/workbook/WorkbookModule.h"

#include <exception>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "framework/workbook/IMWorkbook.h"
#include "framework/workbook/IMWorkbookInterface.h"
#include "framework/workbook/safety/SaveTarget.h"
#include "platform/text/Utf8.h"

namespace {

std::string Text(const XMLCh* message)
{
    std::wstring wide;
    for (; message != nullptr && *message != 0; ++message) wide += static_cast<wchar_t>(*message);
    return platform::ToUtf8(wide);
}

// Runs f; any failure comes out as a std::runtime_error with its message.
template <class F>
auto Translated(F f) -> decltype(f())
{
    try {
        return f();
    } catch (const std::exception&) {
        throw;
    } catch (const xercesc::XMLException& e) {
        throw std::runtime_error(Text(e.getMessage()));
    } catch (const xercesc::SAXParseException& e) {
        throw std::runtime_error(Text(e.getMessage()));
    } catch (const xercesc::DOMException& e) {
        throw std::runtime_error(Text(e.getMessage()));
    } catch (...) {
        throw std::runtime_error("the XML library failed");
    }
}

class ModuleWorkbook final : public IMWorkbookInterface {
public:
    ModuleWorkbook(const std::wstring& file, const std::wstring& sheet) : m_workbook(file, sheet) {}

    void AddRow(std::wstring caption, std::wstring value, std::wstring type) override
    {
        Translated([&] { m_workbook.AddRow(std::move(caption), std::move(value), std::move(type)); });
    }
    void AddEmptyRow() override
    {
        Translated([&] { m_workbook.AddEmptyRow(); });
    }
    void Save(std::wstring path) override
    {
        Translated([&] { m_workbook.Save(std::move(path)); });
    }
    void Print(HDC dc, std::map<std::wstring, std::wstring> header) override
    {
        Translated([&] { m_workbook.Print(dc, std::move(header)); });
    }
    std::wstring FileName() const override { return WidenString(m_workbook); }
    bool ReplacesAnotherFile(const std::wstring& path) const override
    {
        return workbook::ReplacesAnotherFile(platform::ToUtf8(path), platform::ToUtf8(WidenString(m_workbook)));
    }

private:
    IMWorkbook m_workbook;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IMWorkbookInterface* ImCreateWorkbook(const std::wstring& file,
                                                                                         const std::wstring& sheet,
                                                                                         std::string* failure)
{
    try {
        return Translated([&] { return new ModuleWorkbook(file, sheet); });
    } catch (const std::exception& e) {
        if (failure != nullptr) *failure = e.what();
        return nullptr;
    }
}
