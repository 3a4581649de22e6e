// Many copies of the program closing at the same moment on a school year's file of 1,000 pupils (a terminal server,
// a class in one account): how long until the last one has saved, and how many runs landed in the file itself
// rather than beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/workbook/YearFile.h"
#include "tests/workbook/SpawnToFiles.h"

namespace fs = std::filesystem;

namespace {

// The copies are the saver program built beside this benchmark.
fs::path Saver() { return fs::read_symlink("/proc/self/exe").parent_path() / "workbook_copy"; }

bool WaitFor(const std::vector<fs::path>& files, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (const fs::path& file : files) {
        while (!fs::exists(file)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

void BM_CopiesClosingAtOnce(benchmark::State& state)
{
    static const YearFile year(1000);
    const int copies = static_cast<int>(state.range(0));
    int kept = 0;
    for (auto _ : state) {
        year.Restore();
        for (const auto& entry : fs::directory_iterator(year.folder.Path())) {
            if (entry.path() != year.file) fs::remove_all(entry.path());
        }
        std::vector<pid_t> pids;
        std::vector<fs::path> ready;
        for (int c = 0; c < copies; ++c) {
            const fs::path signals = year.folder.Path() / ("signals" + std::to_string(c));
            fs::create_directory(signals);
            ready.push_back(signals / "ready");
            const pid_t pid = wbtest::SpawnToFiles({Saver().string(), year.file.string(), "copy " + std::to_string(c),
                                                    "t", "0", signals.string()},
                                                   signals / "out");
            if (pid > 0) pids.push_back(pid);
        }
        if (pids.size() != static_cast<std::size_t>(copies) || !WaitFor(ready, std::chrono::seconds(300))) {
            state.SkipWithError("the copies did not start");
            for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        for (const fs::path& file : ready) std::ofstream(file.parent_path() / "go") << "go\n";
        for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // A copy prints how many saves it made and the file they went to.
        kept = 0;
        for (const fs::path& file : ready) {
            std::ifstream out(file.parent_path() / "out");
            std::string saves;
            std::string where;
            std::getline(out, saves);
            std::getline(out, where);
            if (saves == "1" && where == year.file.string()) ++kept;
        }
    }
    state.counters["copies"] = copies;
    state.counters["kept_in_the_file"] = kept;
}

}  // namespace

BENCHMARK(BM_CopiesClosingAtOnce)->Arg(10)->Arg(20)->Arg(40)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
