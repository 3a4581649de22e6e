// A teacher's statistics file over a school year: one load (a pupil's start with a name) and one save (the close
// of a run, and a second save in one run) at 50, 100, 300 and 1,000 pupils of ten runs each, written as the program
// writes them.
#include <benchmark/benchmark.h>

#include "bench/workbook/YearFile.h"
#include "framework/workbook/IMWorkbook.h"
#include "platform/text/Utf8.h"

namespace {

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

// The close of a new pupil's run: its rows added to the file and the whole written. When another copy saved the file
// since this one read it, it is read again under the lock first; a second save of one run (Save As onto the file, or
// the close after it) finds the file its own first save wrote, and does not read it again.
enum class Meanwhile { Nothing, AnotherCopySaved, OwnSave };

void Save(benchmark::State& state, Meanwhile meanwhile)
{
    const YearFile year(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        year.Restore();
        IMWorkbook book(platform::FromUtf8(year.file.string()), L"Новый ученик");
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

void BM_Save(benchmark::State& state) { Save(state, Meanwhile::Nothing); }
void BM_SaveAfterAnotherCopy(benchmark::State& state) { Save(state, Meanwhile::AnotherCopySaved); }
void BM_SecondSave(benchmark::State& state) { Save(state, Meanwhile::OwnSave); }

}  // namespace

BENCHMARK(BM_Load)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveAfterAnotherCopy)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SecondSave)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
