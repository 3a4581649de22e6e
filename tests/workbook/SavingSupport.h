// Helpers of the saving tests: the rows of a written workbook, and copies of the program saving in processes of
// their own (the saver, run under another account through a prefix such as setpriv).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "SpawnToFiles.h"
#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"

namespace wbtest {

// A run under another account (no groups but its own).
inline std::vector<std::string> AsAccount(uid_t uid, gid_t gid)
{
    return {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid), "--clear-groups",
            "--"};
}

// The pupil's account, a member of the class's group (nogroup here).
inline constexpr gid_t kClass = 65534;
inline const std::vector<std::string> kAsPupil = AsAccount(65534, kClass);

// Each worksheet's name with the first cells of its rows, "caption=value".
inline std::map<std::string, std::vector<std::string>> Rows(const std::filesystem::path& file)
{
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& sheet : ReadSheets(ReadFile(file))) {
        auto& list = rows[sheet.name];
        for (const auto& row : sheet.rows) list.push_back(row.at(0).second + "=" + row.at(1).second);
    }
    return rows;
}

inline void AddRows(IMWorkbook& book, const std::wstring& caption, int from, int to)
{
    for (int i = from; i < to; ++i) book.AddRow(caption, std::to_wstring(i), L"Number");
}

inline std::vector<std::string> Expected(const std::string& caption, int from, int to)
{
    std::vector<std::string> rows;
    for (int i = from; i < to; ++i) rows.push_back(caption + "=" + std::to_string(i));
    return rows;
}

inline mode_t Mode(const std::filesystem::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

inline ino_t Inode(const std::filesystem::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A saver process: its pid and the files its standard output and error go to.
struct Saver {
    pid_t pid = -1;
    std::filesystem::path output;
    std::filesystem::path errors;
};

// folder: the saver's current folder, or empty for the test's; signals: where its first save waits for a go.
inline Saver SpawnSaver(const std::vector<std::string>& prefix, const std::filesystem::path& file,
                        const std::string& pupil, const std::string& tag, int seconds,
                        const std::filesystem::path& output, const std::filesystem::path& folder = {},
                        const std::filesystem::path& signals = {})
{
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {IM_WORKBOOK_SAVER, file.string(), pupil, tag, std::to_string(seconds)});
    if (!signals.empty()) argv.push_back(signals.string());
    const std::filesystem::path errors = output.string() + ".err";
    return Saver{SpawnToFiles(argv, output, errors, folder), output, errors};
}

// Waits for the saver to end; its exit status (-1 when it did not exit) and what it printed. Its output files are
// removed; with errors, its standard error is kept there.
inline std::pair<int, std::string> Finish(const Saver& saver, std::string* errors = nullptr)
{
    int status = 0;
    const bool exited = saver.pid >= 0 && ::waitpid(saver.pid, &status, 0) == saver.pid && WIFEXITED(status);
    std::string printed = ReadFile(saver.output);
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    if (errors != nullptr) *errors = ReadFile(saver.errors);
    std::filesystem::remove(saver.output);
    std::filesystem::remove(saver.errors);
    if (!exited) return {-1, printed};
    return {WEXITSTATUS(status), printed};
}

}  // namespace wbtest
