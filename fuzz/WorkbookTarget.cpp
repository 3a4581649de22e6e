// A statistics workbook file as the program finds it: loaded (a damaged one is set aside), given a row, saved back
// over itself.
#include <exception>
#include <filesystem>

#include <xercesc/util/PlatformUtils.hpp>

#include "framework/workbook/IMWorkbook.h"
#include "fuzz/FuzzTarget.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Held for the whole run: each workbook's own start and end of Xerces then cost next to nothing.
    static const bool xerces = (xercesc::XMLPlatformUtils::Initialize(), true);
    (void)xerces;
    const auto folder = fuzz::WorkFolder() / "workbook";
    std::filesystem::create_directories(folder);
    const auto file = fuzz::WriteInput("workbook/book.xls", data, size);
    try {
        IMWorkbook workbook(platform::FromUtf8(file.string()), L"Pupil");
        workbook.AddRow(L"Picture", L"4", L"Number");
        workbook.Save(L"");
    } catch (const std::exception&) {
        // A save that cannot be written is reported by exception and leaves the file alone.
    }
    // The file, whatever was set aside and any temporary file: each run starts from nothing.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
