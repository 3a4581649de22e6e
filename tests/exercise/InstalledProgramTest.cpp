// The program installed under a prefix of its own: its files where a desktop looks for them, no path of the build
// in it, its modules found from where it lies, so that a named start keeps the pupil's workbook, and an install by
// another account than the build's that leaves that account a list to remove it with.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "NamedRun.h"
#include "ProgramProcess.h"
#include "workbook/WorkbookSupport.h"

namespace fs = std::filesystem;
using namespace program_testing;

namespace {

const std::string kFileName = "04829 Игра «Кримбель».xls";
const std::string kPupil = "Masha";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs a command to its end (real time, generous); true when it exits with 0. On failure, says how it went.
::testing::AssertionResult RunToEnd(const std::vector<std::string>& argv)
{
    Process process(argv, {});
    const auto status = process.WaitEnd(std::chrono::seconds(120));
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << argv[0] << " " << process.Describe();
}

// Runs a command as another account, through setpriv; true when it exits with 0. On failure, says how it went.
::testing::AssertionResult RunAs(const passwd& account, const std::vector<std::string>& argv,
                                 const testing_support::EnvironmentChanges& env)
{
    std::vector<std::string> all = {"setpriv", "--reuid=" + std::to_string(account.pw_uid),
                                     "--regid=" + std::to_string(account.pw_gid), "--clear-groups"};
    all.insert(all.end(), argv.begin(), argv.end());
    Process process(all, env);
    const auto status = process.WaitEnd(std::chrono::seconds(120));
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << argv[0] << " as " << account.pw_name << " " << process.Describe();
}

struct Installed {
    wbtest::TempDir prefix;
    fs::path Program() const { return prefix / "bin/dotdrawing"; }
    fs::path Modules() const { return prefix.Path() / INSTALLED_MODULE_DIR; }
};

}  // namespace

TEST(InstalledProgram, LaysOutItsFilesForTheDesktopAndHoldsNoPathOfTheBuild)
{
    Installed installed;
    ASSERT_TRUE(RunToEnd({CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", installed.prefix.Path().string()}));

    const fs::path entryPath = installed.prefix / "share/applications/dotdrawing.desktop";
    const std::string entry = wbtest::ReadFile(entryPath);
    for (const char* line : {"[Desktop Entry]", "\nType=Application\n", "\nExec=dotdrawing\n", "\nIcon=dotdrawing\n",
                             "\nCategories=Education;"}) {
        EXPECT_TRUE(Contains(entry, line)) << line << " in\n" << entry;
    }
    // Menus may leave out an entry that the validator faults, and show an entry twice where its hint says so (two
    // main categories). It reports on standard output, which Process discards, so the shell turns that to the
    // standard error the test reads.
    {
        const fs::path report = installed.prefix / "validator.txt";
        Process validator({"/bin/sh", "-c", "exec desktop-file-validate \"$0\" 1>&2", entryPath.string()}, {},
                          report.string());
        const auto status = validator.WaitEnd(std::chrono::seconds(120));
        ASSERT_TRUE(status) << validator.Describe();
        const std::string said = wbtest::ReadFile(report);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << validator.Describe();
        EXPECT_FALSE(Contains(said, "error:") || Contains(said, "warning:") || Contains(said, "hint:")) << said;
    }
    // A PNG whose header says 32 by 32, in the theme folder of that size.
    const std::string icon = wbtest::ReadFile(installed.prefix / "share/icons/hicolor/32x32/apps/dotdrawing.png");
    ASSERT_GE(icon.size(), 24u);
    EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x20\0\0\0\x20", 8));

    // Debug information names the folder it was compiled in; nothing the program runs with may.
    for (const fs::path& file : {installed.Program(), installed.Modules() / "im_workbook.so",
                                 installed.Modules() / "im_printing.so"}) {
        SCOPED_TRACE(file.string());
        const fs::path stripped = installed.prefix / "stripped";
        ASSERT_TRUE(RunToEnd({"strip", "--strip-debug", "-o", stripped.string(), file.string()}));
        const std::string bytes = wbtest::ReadFile(stripped);
        EXPECT_FALSE(Contains(bytes, BUILD_DIR)) << "the build folder " << BUILD_DIR;
        fs::remove(stripped);
    }
}

TEST(InstalledProgram, AStartWithANameKeepsTheWorkbookThroughTheInstalledModuleOnly)
{
    Installed installed;
    ASSERT_TRUE(RunToEnd({CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", installed.prefix.Path().string()}));
    struct Case {
        const char* name;
        bool moduleInstalled;
    };
    // Without its installed module the program must not fall back to the one in the build folder.
    for (const Case c : {Case{"with the installed workbook module", true}, Case{"without it", false}}) {
        SCOPED_TRACE(c.name);
        if (!c.moduleInstalled) {
            ASSERT_TRUE(fs::remove(installed.Modules() / "im_workbook.so"));
        }
        PrivateXServer x;
        ASSERT_TRUE(x.Running()) << x.Failures();
        wbtest::TempDir data;
        const fs::path err = data / "stderr";
        Process program({installed.Program().string()},
                        {{"DISPLAY", x.Display()}, {"XDG_DATA_HOME", data.Path().string()}, {"SDL_AUDIODRIVER", "dummy"},
                         {"IM_DEBUG_OUTPUT", std::nullopt}},
                        err.string());
        // The statistics folder is made when a named start opens the workbook.
        ASSERT_TRUE(RunNamedAndClose(x, program, kPupil, [&] { return fs::is_directory(data / "ZUNT"); }));
        const auto status = program.WaitEnd(std::chrono::seconds(60));
        ASSERT_TRUE(status) << program.Describe();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.Describe();

        const fs::path workbook = data / "ZUNT" / kFileName;
        const auto lines = Lines(err.string());
        const auto missing = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return Contains(line, "No statistics are kept for \"Masha\"") && Contains(line, "im_workbook.so");
        });
        if (c.moduleInstalled) {
            const auto sheets = wbtest::ReadSheets(wbtest::ReadFile(workbook));
            ASSERT_EQ(sheets.size(), 1u) << program.Describe();
            EXPECT_EQ(sheets[0].name, kPupil);
            EXPECT_EQ(missing, 0) << program.Describe();
        } else {
            EXPECT_FALSE(fs::exists(workbook));
            EXPECT_EQ(missing, 1) << "the missing module is told: " << program.Describe();
        }
    }
}

// The build tree is root's (we are root, as README's set-up and the CI are); a teacher's account installs from it
// into its own home, as README says, and removes the install again with the one command README gives.
TEST(InstalledProgram, AnotherAccountInstallsFromRootsTreeAndRemovesItWithTheListUnderItsPrefix)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another account";
    const passwd* found = ::getpwnam("nobody");
    ASSERT_NE(found, nullptr);
    const passwd nobody = *found;
    wbtest::TempDir home;
    ASSERT_EQ(::chown(home.Path().c_str(), nobody.pw_uid, nobody.pw_gid), 0);
    const testing_support::EnvironmentChanges env = {{"HOME", home.Path().string()}};
    if (!RunAs(nobody, {"test", "-r", std::string(BUILD_DIR) + "/cmake_install.cmake"}, env)) {
        GTEST_SKIP() << "the build folder " << BUILD_DIR << " is closed to other accounts";
    }
    const fs::path prefix = home / ".local";
    ASSERT_TRUE(RunAs(nobody, {CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", prefix.string()}, env));

    const fs::path list = prefix / INSTALLED_MODULE_DIR / "install_manifest.txt";
    std::vector<std::string> listed;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) listed.push_back(line);
    std::vector<std::string> installed;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (entry.is_regular_file()) installed.push_back(entry.path().string());
    }
    std::sort(listed.begin(), listed.end());
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(listed, installed) << "every file the install wrote, the list itself among them";
    EXPECT_NE(std::find(listed.begin(), listed.end(), (prefix / "bin/dotdrawing").string()), listed.end());
    struct stat info {};
    ASSERT_EQ(::stat(list.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody.pw_uid) << "the list is the installing account's";

    ASSERT_TRUE(RunAs(nobody, {"/bin/sh", "-c", "xargs -d '\\n' rm -f < \"$0\"", list.string()}, env));
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path() << " is left";
    }
}
