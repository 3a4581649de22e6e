// A school year's statistics file (or another one) for the workbook benchmarks, in a temporary folder of its own, written as the
// program writes it and put back as it was whenever a benchmark changed it.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <unistd.h>

#include "framework/workbook/IMWorkbook.h"
#include "tests/workbook/SchoolYear.h"

class Folder {
public:
    Folder()
    {
        std::string dir = (std::filesystem::temp_directory_path() / "im-workbook-bench-XXXXXX").string();
        if (::mkdtemp(dir.data()) != nullptr) m_path = dir;
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

struct YearFile {
    Folder folder;
    std::filesystem::path file;
    std::string bytes;
    explicit YearFile(int pupils)
        : file(folder.Path() / "stats.xls"),
          bytes(wbtest::SchoolYear(folder.Path(), pupils, [](const std::wstring& path, const std::wstring& pupil) {
              return std::make_unique<IMWorkbook>(path, pupil);
          }))
    {
        Restore();
    }
    // A file of these bytes.
    explicit YearFile(std::string made) : file(folder.Path() / "stats.xls"), bytes(std::move(made)) { Restore(); }
    // The file written anew; it returns once the file system's clock has moved past the write, as it has long
    // since when a pupil starts on a file written by an earlier run (a read within that tick is read again at the
    // save).
    void Restore() const
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) return;
        while (true) {
            timespec now {};
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            if (now.tv_sec > info.st_ctim.tv_sec ||
                (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec > info.st_ctim.tv_nsec)) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};
