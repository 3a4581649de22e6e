// A teacher's statistics file over a school year: one load (a pupil's start with a name) and one save (the close
// of a run) at 50, 100, 300 and 1,000 pupils of ten runs each, written as the program writes them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 10;

// The rows of one run as the exercise adds them: a start row per picture, the replays, the seconds, an empty row.
void AddRun(IMWorkbook& book)
{
    for (int picture = 0; picture < 4; ++picture) {
        book.AddRow(L"Время начала работы с упражнением", L"13-Dec-2026 09:4" + std::to_wstring(picture), L"String");
    }
    book.AddRow(L"Количество дополнительных вызовов инструкций", L"1", L"Number");
    book.AddRow(L"Общее время работы с упражнением. с.", L"187", L"Number");
    book.AddEmptyRow();
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Folder {
public:
    Folder()
    {
        std::string dir = (fs::temp_directory_path() / "im-workbook-bench-XXXXXX").string();
        if (::mkdtemp(dir.data()) != nullptr) m_path = dir;
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// The file of that many pupils: one pupil's ten runs saved by the workbook itself, its worksheet repeated under
// other names.
std::string SchoolYear(const fs::path& folder, int pupils)
{
    const fs::path one = folder / "one.xls";
    {
        IMWorkbook book(platform::FromUtf8(one.string()), L"Ученик 0");
        for (int run = 0; run < kRuns; ++run) AddRun(book);
        book.Save(L"");
    }
    const std::string bytes = ReadAll(one);
    fs::remove(one);
    const auto begin = bytes.find("<Worksheet");
    const auto end = bytes.rfind("</Worksheet>") + std::string("</Worksheet>").size();
    const std::string sheet = bytes.substr(begin, end - begin);
    const std::string name = "Ученик 0\"";
    const auto at = sheet.find(name);
    std::string whole = bytes.substr(0, begin);
    for (int pupil = 0; pupil < pupils; ++pupil) {
        whole += sheet.substr(0, at) + "Ученик " + std::to_string(pupil) + "\"" + sheet.substr(at + name.size());
    }
    return whole + bytes.substr(end);
}

struct YearFile {
    Folder folder;
    fs::path file;
    std::string bytes;
    explicit YearFile(int pupils) : file(folder.Path() / "stats.xls"), bytes(SchoolYear(folder.Path(), pupils))
    {
        Restore();
    }
    void Restore() const { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
};

// A new pupil's start: the file read and a worksheet added.
void BM_Load(benchmark::State& state)
{
    const YearFile year(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        IMWorkbook book(platform::FromUtf8(year.file.string()), L"Новый ученик");
        benchmark::DoNotOptimize(&book);
    }
    state.counters["bytes"] = static_cast<double>(year.bytes.size());
}

// The close of a run: the file read again under the lock, the run's rows added to it and the whole written.
void BM_Save(benchmark::State& state)
{
    const YearFile year(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        year.Restore();
        IMWorkbook book(platform::FromUtf8(year.file.string()), L"Ученик 7");
        AddRun(book);
        state.ResumeTiming();
        book.Save(L"");
    }
    state.counters["bytes"] = static_cast<double>(year.bytes.size());
}

}  // namespace

BENCHMARK(BM_Load)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
