// The real program under a file size limit that its statistics file has outgrown: the save at the close fails as
// on a full disk, the file stays as it was with nothing half-written beside it, the run's rows go to the name
// beside it, the terminal says so, and the program ends as it always does.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "NamedRun.h"
#include "ProgramProcess.h"
#include "framework/workbook/IMWorkbook.h"
#include "workbook/SchoolYear.h"
#include "workbook/WorkbookSupport.h"

namespace fs = std::filesystem;
using namespace program_testing;

TEST(FileSizeLimit, ASaveBeyondTheLimitSendsTheRowsBesideAndTheProgramEndsAsItAlwaysDoes)
{
    constexpr std::size_t kLimit = 64 * 1024;
    const std::string name = "04829 Игра «Кримбель»";
    wbtest::TempDir data;
    const fs::path folder = data / "ZUNT";
    fs::create_directory(folder);
    const fs::path file = folder / (name + ".xls");
    const auto open = [](const std::wstring& path, const std::wstring& pupil) {
        return std::make_unique<IMWorkbook>(path, pupil);
    };
    wbtest::WriteFile(file, wbtest::SchoolYear(data.Path(), 20, open));
    const std::string before = wbtest::ReadFile(file);
    ASSERT_GT(before.size(), 2 * kLimit);
    // The named start has read the file once it closes it again.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_CLOSE_NOWRITE), 0);
    bool seen = false;
    const auto read = [&] {
        alignas(inotify_event) char buffer[4096];
        seen = seen || ::read(watch, buffer, sizeof buffer) > 0;
        return seen;
    };

    PrivateXServer x;
    ASSERT_TRUE(x.Running()) << x.Failures();
    const fs::path err = data / "stderr";
    Process program({"prlimit", "--fsize=" + std::to_string(kLimit), "--", DOTDRAWING_PATH},
                    {{"DISPLAY", x.Display()}, {"XDG_DATA_HOME", data.Path().string()}, {"SDL_AUDIODRIVER", "dummy"},
                     {"IM_DEBUG_OUTPUT", std::nullopt}},
                    err.string());
    ASSERT_TRUE(RunNamedAndClose(x, program, "Masha", read));
    ::close(watch);
    const auto status = program.WaitEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status) << program.Describe();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.Describe();

    EXPECT_EQ(wbtest::ReadFile(file), before) << "the file as it was";
    const std::string beside = name + " (2).xls";
    EXPECT_EQ(wbtest::FilesIn(folder), (std::vector<std::string>{name + " (2).xls", name + ".xls"}))
        << "nothing half-written left";
    const auto sheets = wbtest::ReadSheets(wbtest::ReadFile(folder / beside));
    ASSERT_EQ(sheets.size(), 1u) << program.Describe();
    EXPECT_EQ(sheets[0].name, "Masha");
    const std::string said = wbtest::ReadFile(err);
    EXPECT_NE(said.find("File too large"), std::string::npos) << said;
    EXPECT_NE(said.find("were saved to \"" + (folder / beside).string() + "\""), std::string::npos) << said;
}
