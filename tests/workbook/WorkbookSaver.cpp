// A copy of the program's statistics as the saving tests run it in processes of its own: one pupil's workbook
// that records and saves rows.
//   workbook_saver FILE PUPIL TAG SECONDS   rows TAG/0, TAG/1, ... each saved at once, for that long; prints
//                                           how many were saved
//   workbook_saver FILE PUPIL TAG 0         one row, one save; prints the failure and exits 1 when it fails
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    const std::wstring tag = platform::FromUtf8(argv[3]);
    const auto duration = std::chrono::seconds(std::stoi(argv[4]));
    try {
        IMWorkbook book(platform::FromUtf8(argv[1]), platform::FromUtf8(argv[2]));
        const auto end = std::chrono::steady_clock::now() + duration;
        int saved = 0;
        do {
            book.AddRow(tag, std::to_wstring(saved), L"Number");
            book.Save(L"");
            ++saved;
        } while (std::chrono::steady_clock::now() < end);
        std::printf("%d\n", saved);
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        return 1;
    }
    return 0;
}
