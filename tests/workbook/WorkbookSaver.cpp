// A copy of the program's statistics as the saving tests run it in processes of its own: one pupil's workbook
// that records and saves rows.
//   workbook_saver FILE PUPIL TAG SECONDS   rows TAG/0, TAG/1, ... each saved at once and followed by a pause as
//                                           long as its save, for that long; prints
//                                           how many were saved and, on a line of its own, the file they went to
//   workbook_saver FILE PUPIL TAG 0         one row, one save; prints the failure and exits 1 when it fails
//   ... SIGNALS                             with a folder after them, the first save waits: the saver makes
//                                           SIGNALS/ready once its workbook is open and saves when SIGNALS/go is
//                                           there (so that a test changes the files during the run)
// Under a file size limit (prlimit --fsize, a full disk as a test makes it) a write past it fails as on a full disk.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"

namespace {

void AwaitGo(const std::filesystem::path& signals)
{
    std::ofstream(signals / "ready") << "ready\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!std::filesystem::exists(signals / "go") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) return 2;
    std::signal(SIGXFSZ, SIG_IGN);
    const std::wstring tag = platform::FromUtf8(argv[3]);
    const auto duration = std::chrono::seconds(std::stoi(argv[4]));
    try {
        IMWorkbook book(platform::FromUtf8(argv[1]), platform::FromUtf8(argv[2]));
        const auto end = std::chrono::steady_clock::now() + duration;
        int saved = 0;
        do {
            book.AddRow(tag, std::to_wstring(saved), L"Number");
            if (saved == 0 && argc == 6) AwaitGo(argv[5]);
            const auto began = std::chrono::steady_clock::now();
            book.Save(L"");
            ++saved;
            // A copy of the program never saves again at once; a pause as long as the save leaves the file to
            // other copies and readers in between, as closes spread over time do.
            if (duration.count() > 0) std::this_thread::sleep_for(std::chrono::steady_clock::now() - began);
        } while (std::chrono::steady_clock::now() < end);
        std::printf("%d\n%s\n", saved, platform::ToUtf8(WidenString(book)).c_str());
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        return 1;
    }
    return 0;
}
