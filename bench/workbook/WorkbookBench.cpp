// A teacher's statistics file over a school year: one load (a pupil's start with a name) and one save (the close
// of a run, and a second save in one run) at 50, 100, 300 and 1,000 pupils of ten runs each, written as the program
// writes them; and a file whose one sheet a spreadsheet program padded down to the sheet's last row.
#include <benchmark/benchmark.h>

#include "bench/workbook/YearFile.h"
#include "tests/workbook/PaddedSheet.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"

namespace {

// Calc's padding below the last row with data, of empty rows (0, 13 MB) or of rows with an empty formatted cell (1,
// 26 MB), as it writes a sheet with a formatted column.
YearFile Padded(benchmark::State& state)
{
    constexpr int kRows = 528'383;
    return YearFile(wbtest::PaddedWorkbook(R"(<Cell ss:Index="2"/>)", "", kRows,
                                           state.range(0) == 0 ? R"(<Row ss:Height="12.816"/>)" : wbtest::kPaddingRow));
}

// A pupil's start: the file read and the pupil's worksheet found or added.
void Load(benchmark::State& state, const YearFile& year, const wchar_t* pupil)
{
    for (auto _ : state) {
        IMWorkbook book(platform::FromUtf8(year.file.string()), pupil);
        benchmark::DoNotOptimize(&book);
    }
    state.counters["bytes"] = static_cast<double>(year.bytes.size());
}

// A new pupil's start.
void BM_Load(benchmark::State& state) { Load(state, YearFile(static_cast<int>(state.range(0))), L"Новый ученик"); }
// The start of the pupil whose sheet is padded.
void BM_LoadPadded(benchmark::State& state) { Load(state, Padded(state), L"Аня"); }

// The close of a new pupil's run: its rows added to the file and the whole written. When another copy saved the file
// since this one read it, it is read again under the lock first; a second save of one run (Save As onto the file, or
// the close after it) finds the file its own first save wrote, and does not read it again.
enum class Meanwhile { Nothing, AnotherCopySaved, OwnSave };

void Save(benchmark::State& state, const YearFile& year, const wchar_t* pupil, Meanwhile meanwhile)
{
    for (auto _ : state) {
        state.PauseTiming();
        year.Restore();
        IMWorkbook book(platform::FromUtf8(year.file.string()), pupil);
        wbtest::AddRun(book);
        if (meanwhile == Meanwhile::AnotherCopySaved) year.Restore();
        if (meanwhile == Meanwhile::OwnSave) {
            book.Save(L"");
            wbtest::AddRun(book);
        }
        state.ResumeTiming();
        book.Save(L"");
    }
    state.counters["bytes"] = static_cast<double>(year.bytes.size());
}

void Save(benchmark::State& state, Meanwhile meanwhile)
{
    Save(state, YearFile(static_cast<int>(state.range(0))), L"Новый ученик", meanwhile);
}

void BM_Save(benchmark::State& state) { Save(state, Meanwhile::Nothing); }
void BM_SaveAfterAnotherCopy(benchmark::State& state) { Save(state, Meanwhile::AnotherCopySaved); }
void BM_SecondSave(benchmark::State& state) { Save(state, Meanwhile::OwnSave); }
// The close of the padded pupil's run: the file read again under the lock, as when Calc saved it during the run.
void BM_SavePadded(benchmark::State& state) { Save(state, Padded(state), L"Аня", Meanwhile::AnotherCopySaved); }

}  // namespace

BENCHMARK(BM_Load)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveAfterAnotherCopy)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SecondSave)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPadded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePadded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
