// A teacher's statistics file after a school year: many pupils of ten runs each, written as the program writes them.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/text/Utf8.h"

namespace wbtest {

inline constexpr int kRunsAYear = 10;

// The rows of one run as the exercise adds them: a start row per picture, the replays, the seconds, an empty row.
template <class Workbook>
void AddRun(Workbook& book)
{
    for (int picture = 0; picture < 4; ++picture) {
        book.AddRow(L"Время начала работы с упражнением", L"13-Dec-2026 09:4" + std::to_wstring(picture), L"String");
    }
    book.AddRow(L"Количество дополнительных вызовов инструкций", L"1", L"Number");
    book.AddRow(L"Общее время работы с упражнением. с.", L"187", L"Number");
    book.AddEmptyRow();
}

// The workbook's bytes with its only worksheet, that of "Ученик 0", repeated for pupils "Ученик 0" to "Ученик N-1".
std::string RepeatedWorksheet(const std::string& bytes, int pupils);

// The bytes of a file of that many pupils: one pupil's year saved by a workbook that open(path, pupil) gives (the
// workbook class, or the module's), in the folder, its worksheet repeated under the other names.
template <class Open>
std::string SchoolYear(const std::filesystem::path& folder, int pupils, Open open)
{
    const std::filesystem::path one = folder / "one-pupil.xls";
    {
        auto book = open(platform::FromUtf8(one.string()), L"Ученик 0");
        for (int run = 0; run < kRunsAYear; ++run) AddRun(*book);
        book->Save(L"");
    }
    std::ifstream in(one, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    in.close();
    std::filesystem::remove(one);
    return RepeatedWorksheet(read.str(), pupils);
}

}  // namespace wbtest
