// The lock that lets one copy at a time save a file: never two holders, whether the file is there or made by the
// lock, a waiter whose file a save replaced locks the file named now, a waiter waits on while the holder's save
// makes progress and no longer, and nothing beside the file stands in the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <sys/wait.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "MachineLockFiles.h"
#include "SavingSupport.h"
#include "WorkbookSupport.h"
#include "framework/workbook/safety/FileLock.h"
#include "framework/workbook/IMWorkbook.h"
#include "framework/workbook/safety/ReplaceFile.h"
#include "framework/workbook/safety/SaveFailure.h"
#include "framework/workbook/safety/ReadExisting.h"
#include "platform/text/Utf8.h"
#include "support/CapturedStderr.h"
#include "support/ScopedState.h"
#include "support/Spawn.h"
#include "support/Waiting.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Whether taking the lock within the wait fails because another holder keeps it.
bool KeptByAnother(const fs::path& file, std::chrono::milliseconds wait)
{
    try {
        const workbook::FileLock lock(file.string(), wait);
    } catch (const std::system_error& e) {
        return e.code().value() == static_cast<int>(workbook::Refusal::Locked) &&
               e.code().category() == workbook::RefusalCategory();
    }
    return false;
}

// Another copy of the program holding the file's lock (LockHolder.cpp), from construction on; its save, after the
// go, takes that many seconds without changing anything and then writes the content's bytes, when given.
class OtherCopyHolding {
public:
    OtherCopyHolding(const fs::path& file, int seconds, const fs::path& content = {})
    {
        std::vector<std::string> argv = {IM_WORKBOOK_LOCK_HOLDER, file.string(), m_signals.Path().string(),
                                         std::to_string(seconds)};
        if (!content.empty()) argv.push_back(content.string());
        m_pid = testing_support::Spawn(argv, {}, nullptr);
        EXPECT_GT(m_pid, 0);
        EXPECT_TRUE(testing_support::WaitUntil([&] { return fs::exists(m_signals / "ready") || Ended(); }));
        EXPECT_TRUE(fs::exists(m_signals / "ready")) << "the other copy has no lock";
    }
    ~OtherCopyHolding()
    {
        if (m_pid <= 0 || m_status.has_value()) return;
        ::kill(m_pid, SIGKILL);
        Status();
    }
    OtherCopyHolding(const OtherCopyHolding&) = delete;
    OtherCopyHolding& operator=(const OtherCopyHolding&) = delete;

    void Go() { wbtest::WriteFile(m_signals / "go", "go"); }
    // Waits for it to end: its exit status, or -1.
    int Status()
    {
        int status = 0;
        if (!m_status.has_value()) {
            m_status = ::waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return *m_status;
    }

private:
    bool Ended() const
    {
        siginfo_t ended{};
        return ::waitid(P_PID, m_pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == m_pid;
    }

    wbtest::TempDir m_signals;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// The teacher's file, and beside it, in another folder, what another copy's save of it writes: Вера's rows too.
fs::path TeachersFileAndASaveOfIt(const fs::path& file, const fs::path& elsewhere)
{
    IMWorkbook teacher(wbtest::Wide(file), L"Ира");
    wbtest::AddRows(teacher, L"i", 0, 1);
    teacher.Save(L"");
    const fs::path saved = elsewhere / "saved.xls";
    fs::copy_file(file, saved);
    IMWorkbook other(wbtest::Wide(saved), L"Вера");
    wbtest::AddRows(other, L"v", 0, 1);
    other.Save(L"");
    return saved;
}

}  // namespace

TEST(FileLock, HasOneHolderAtATimeAndLeavesNoEmptyFileOfItsOwn)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "a file" : "no file yet");
        wbtest::TempDir dir;
        const auto file = dir / "stats.xls";
        if (existing) wbtest::WriteFile(file, "rows");
        {
            const workbook::FileLock first(file.string());
            EXPECT_TRUE(fs::exists(file));
            EXPECT_TRUE(KeptByAnother(file, 200ms));
        }
        EXPECT_FALSE(KeptByAnother(file, 200ms)) << "free once let go";
        if (existing) {
            EXPECT_EQ(wbtest::ReadFile(file), "rows");
        } else {
            EXPECT_FALSE(fs::exists(file)) << "the empty file the lock made goes with it";
        }
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), existing ? std::vector<std::string>{"stats.xls"}
                                                        : std::vector<std::string>{});
    }
}

TEST(FileLock, AWaiterWhoseFileASaveReplacedLocksTheFileNamedNow)
{
    wbtest::TempDir dir;
    const auto file = dir / "stats.xls";
    wbtest::WriteFile(file, "old");
    auto first = std::make_unique<workbook::FileLock>(file.string());

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_OPEN), 0);
    // The waiter opens the old file and waits on it.
    auto waiter = std::async(std::launch::async, [&] { return KeptByAnother(file, 5s); });
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        char buffer[4096];
        return ::read(watch, buffer, sizeof buffer) > 0;
    }));
    ::close(watch);

    // The holder's save puts a new file in its place, and a third copy locks that one.
    wbtest::WriteFile(dir / "new", "new");
    fs::rename(dir / "new", file);
    const workbook::FileLock third(file.string(), 200ms);
    first.reset();
    EXPECT_TRUE(waiter.get()) << "the waiter must not hold the replaced file while the third holds the file named now";
}

// Copies closing together on a big file take turns for longer than the wait in all: each step of the holder's save
// starts the wait again. A holder that makes no progress is given up on, however often another program touches the
// file meanwhile.
TEST(FileLock, AWaiterGivesUpOnlyAfterAWaitWithoutTheHoldersProgress)
{
    constexpr auto kWait = 500ms;
    for (const bool progress : {true, false}) {
        SCOPED_TRACE(progress ? "the holder saves" : "the holder is stuck while another program touches the file");
        wbtest::TempDir dir;
        const auto file = dir / "stats.xls";
        wbtest::WriteFile(file, "rows");
        auto holder = std::make_unique<workbook::FileLock>(file.string());
        auto waiter = std::async(std::launch::async, [&] { return KeptByAnother(file, kWait); });
        // Four waits in all, each step well within one.
        const auto end = std::chrono::steady_clock::now() + 4 * kWait;
        while (std::chrono::steady_clock::now() < end) {
            if (progress) {
                holder->Advance();
            } else {
                std::ofstream(file, std::ios::app) << "row\n";
            }
            std::this_thread::sleep_for(kWait / 20);
        }
        if (progress) {
            EXPECT_EQ(waiter.wait_for(0s), std::future_status::timeout) << "the waiter gave up while the save went on";
            holder.reset();
            EXPECT_FALSE(waiter.get()) << "the waiter has its turn";
        } else {
            EXPECT_EQ(waiter.wait_for(0s), std::future_status::ready) << "the touches kept the waiter waiting";
            EXPECT_TRUE(waiter.get());
        }
    }
}

// A reader that keeps the file (a start reading it) is given up on after the wait, whatever marks an account that
// may not write the file moves meanwhile: read locks on the file itself, or, where the file system gives no locks,
// write locks on the machine's lock file, which every account may open.
TEST(FileLock, AWaiterGivesUpAfterTheWaitWhateverMarksAnAccountThatMayNotWriteTheFileMoves)
{
    constexpr auto kWait = 500ms;
    struct Case {
        const char* name;
        bool noLocks;
    };
    for (const auto& [name, noLocks] : {Case{"read locks on the file", false},
                                        Case{"write locks on the machine's lock file", true}}) {
        SCOPED_TRACE(name);
        wbtest::TempDir dir;
        const auto file = dir / "stats.xls";
        wbtest::WriteFile(file, "rows");
        std::optional<testing_support::ScopedEnv> withoutLocks;
        if (noLocks) withoutLocks.emplace("WORKBOOK_NO_LOCKS_IN", dir.Path().string());
        const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        std::optional<workbook::ReadLock> reading(std::in_place, file.string(), reader);
        ASSERT_FALSE(reading->Error()) << reading->Error().message();
        int marks = reader;
        if (noLocks) {
            const fs::path machine = wbtest::HeldMachineLockFile();
            ASSERT_FALSE(machine.empty()) << "the reader holds the machine's lock";
            marks = ::open(machine.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(marks, 0) << machine;
        }
        const auto moveTo = [&](off_t at) {
            struct flock mark {};
            mark.l_type = noLocks ? F_WRLCK : F_RDLCK;
            mark.l_whence = SEEK_SET;
            mark.l_start = (off_t{1} << 40) + at;
            mark.l_len = 1;
            ASSERT_EQ(::fcntl(marks, F_OFD_SETLK, &mark), 0);
            mark.l_type = F_UNLCK;
            mark.l_start -= 1;
            if (at > 0) ::fcntl(marks, F_OFD_SETLK, &mark);
        };
        const auto began = std::chrono::steady_clock::now();
        auto waiter = std::async(std::launch::async, [&] { return KeptByAnother(file, kWait); });
        // For far longer than the wait, but not for ever: a waiter that takes these marks for progress still ends.
        for (off_t at = 0; waiter.wait_for(kWait / 20) == std::future_status::timeout &&
                           std::chrono::steady_clock::now() < began + 20 * kWait;
             ++at) {
            moveTo(at);
        }
        EXPECT_TRUE(waiter.get()) << "the reader kept the file";
        EXPECT_LT(std::chrono::steady_clock::now() - began, 6 * kWait) << "the marks kept the waiter waiting";
        if (marks != reader) ::close(marks);
        reading.reset();
        ::close(reader);
    }
}

// Where the file system gives no locks, the machine's own lock is not split: a save that has replaced the file by
// rename still holds it until it lets go (another copy that opened the new file meanwhile would write rows that
// the first copy's stamp then takes for its own), and every name of a file with several meets at one lock.
TEST(FileLock, WithoutLocksTheMachinesLockHoldsTheFileUnderEveryNameAndAcrossARename)
{
    for (const bool rename : {true, false}) {
        SCOPED_TRACE(rename ? "a save replaced the file" : "another name of the file");
        wbtest::TempDir dir;
        const auto file = dir / "stats.xls";
        const auto waited = rename ? file : dir / "class.xls";
        wbtest::WriteFile(file, "rows");
        if (!rename) fs::create_hard_link(file, waited);
        const testing_support::ScopedEnv withoutLocks("WORKBOOK_NO_LOCKS_IN", dir.Path().string());
        {
            const workbook::FileLock lock(file.string());
            if (rename) {
                const ino_t before = wbtest::Inode(file);
                workbook::ReplaceFile(file.string(), "new rows", lock);
                ASSERT_NE(wbtest::Inode(file), before) << "replaced by rename";
            }
            EXPECT_TRUE(KeptByAnother(waited, 300ms));
        }
        EXPECT_FALSE(KeptByAnother(waited, 300ms)) << "let go";
    }
}

// A save that writes a school year's file to a slow stick takes a while before its rename: the mark that waiting
// copies watch moves meanwhile, on the file they hold open.
TEST(FileLock, ASaveThatReplacesTheFileShowsItsProgressBeforeTheRename)
{
    const auto markSeen = [](int fd) -> std::optional<off_t> {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = off_t{1} << 40;
        probe.l_len = off_t{1} << 30;
        if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return std::nullopt;
        return probe.l_start;
    };
    wbtest::TempDir dir;
    const auto file = dir / "stats.xls";
    wbtest::WriteFile(file, "rows");
    const int waiter = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(waiter, 0);
    {
        const workbook::FileLock lock(file.string());
        const std::optional<off_t> before = markSeen(waiter);
        ASSERT_TRUE(before.has_value()) << "the holder shows a mark";
        workbook::ReplaceFile(file.string(), "new rows", lock);
        const std::optional<off_t> after = markSeen(waiter);
        EXPECT_TRUE(after.has_value());
        EXPECT_NE(after, before) << "the mark stood still while the new file was written";
    }
    ::close(waiter);
    EXPECT_EQ(wbtest::ReadFile(file), "new rows");
}

// Whatever others leave beside the file, where earlier versions kept their lock files, neither hangs a save nor
// keeps it from the file.
TEST(FileLock, NothingBesideTheFileHoldsItsSaves)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& at)> make;
    };
    const Case cases[] = {
        {"a named pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
        {"a link to a missing file", [](const fs::path& at) { fs::create_symlink("missing", at); }},
        {"another account's private file", [](const fs::path& at) {
             wbtest::WriteFile(at, "");
             fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wbtest::TempDir dir;
        const auto file = dir / "stats.xls";
        c.make(dir / ".stats.xls.lock");
        const auto before = wbtest::FilesIn(dir.Path());
        for (int save = 0; save < 2; ++save) {
            IMWorkbook book(platform::FromUtf8(file.string()), L"Аня");
            book.AddRow(L"a", std::to_wstring(save), L"Number");
            book.Save(L"");
        }
        EXPECT_EQ(wbtest::ReadSheets(wbtest::ReadFile(file)).at(0).rows.size(), 2u);
        auto after = before;
        after.push_back("stats.xls");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), after) << "only the file is new; what stood beside it is left";
    }
}

// Two copies whose first save of a missing file comes at the same moment: both find no file, one makes it, and the
// other must lock that file instead of failing on the name being taken. The window is short, so many rounds.
TEST(FileLock, TwoCopiesMakingTheMissingFileAtOnceBothGetIt)
{
    wbtest::TempDir dir;
    const auto file = dir / "stats.xls";
    for (int round = 0; round < 500; ++round) {
        std::atomic<int> ready{0};
        const auto take = [&] {
            ++ready;
            while (ready < 2) {
            }
            try {
                const workbook::FileLock lock(file.string());
            } catch (const std::system_error& e) {
                return std::string(e.what());
            }
            return std::string();
        };
        auto other = std::async(std::launch::async, take);
        const std::string mine = take();
        const std::string its = other.get();
        ASSERT_EQ(mine + its, "") << "round " << round;
        ASSERT_FALSE(fs::exists(file));
    }
}

// Another copy's save that takes seconds without a visible step is waited for by a start and by a close, as the
// default wait allows, and each takes what that save wrote.
TEST(FileLock, AStartAndACloseWaitForAnotherCopysLongSaveAndTakeWhatItWrote)
{
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start ? "a start" : "a close");
        wbtest::TempDir dir;
        wbtest::TempDir elsewhere;
        const auto file = dir / "stats.xls";
        const fs::path saved = TeachersFileAndASaveOfIt(file, elsewhere.Path());
        IMWorkbook book(wbtest::Wide(file), L"Аня");
        wbtest::AddRows(book, L"a", 0, 1);
        OtherCopyHolding other(file, 3, saved);
        other.Go();
        const auto began = std::chrono::steady_clock::now();
        if (start) {
            const workbook::ExistingFile read = workbook::ReadExisting(file.string());
            EXPECT_EQ(read.state, workbook::ExistingFile::State::Read) << read.reason;
            EXPECT_TRUE(read.bytes == wbtest::ReadFile(saved)) << "the start read the other copy's save";
        } else {
            book.Save(L"");
            EXPECT_EQ(WidenString(book), wbtest::Wide(file)) << "into the file itself";
            EXPECT_EQ(wbtest::Rows(file), (std::map<std::string, std::vector<std::string>>{
                                              {"Ира", {"i=0"}}, {"Вера", {"v=0"}}, {"Аня", {"a=0"}}}));
        }
        EXPECT_GT(std::chrono::steady_clock::now() - began, 2s) << "the other copy's save was waited for";
        EXPECT_EQ(other.Status(), 0);
        EXPECT_EQ(wbtest::FilesIn(dir.Path()), std::vector<std::string>{"stats.xls"});
    }
}

// Another copy stuck in its save while another program touches the file every moment: a start and a close give
// up on it after the wait, and say what held the file.
TEST(FileLock, AStuckHolderIsGivenUpOnAfterTheWaitHoweverOftenTheFileIsTouched)
{
    wbtest::TempDir dir;
    wbtest::TempDir elsewhere;
    fs::create_directory(dir / "here");
    const testing_support::WorkingFolder here(dir / "here");
    const auto file = dir / "stats.xls";
    TeachersFileAndASaveOfIt(file, elsewhere.Path());
    IMWorkbook book(wbtest::Wide(file), L"Аня");
    wbtest::AddRows(book, L"a", 0, 1);
    OtherCopyHolding other(file, 120);
    other.Go();
    std::atomic<bool> touching{true};
    // For far longer than the wait, but not for ever: a waiter that takes touches for progress still ends.
    std::thread toucher([&] {
        const auto end = std::chrono::steady_clock::now() + 40s;
        while (touching && std::chrono::steady_clock::now() < end) {
            ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
            std::this_thread::sleep_for(200ms);
        }
    });
    const auto timed = [](auto&& what) {
        const auto began = std::chrono::steady_clock::now();
        what();
        return std::chrono::steady_clock::now() - began;
    };
    workbook::ExistingFile read;
    auto starting = std::async(std::launch::async, [&] { return timed([&] { read = workbook::ReadExisting(file.string()); }); });
    const testing_support::CapturedStderr terminal;
    const auto closing = timed([&] { book.Save(L""); });
    const auto startTook = starting.get();
    touching = false;
    toucher.join();

    const std::string held = "another copy of the program keeps it locked";
    EXPECT_EQ(read.state, workbook::ExistingFile::State::Unreadable);
    EXPECT_EQ(read.reason, held);
    EXPECT_NE(terminal.Text().find(held), std::string::npos) << terminal.Text();
    EXPECT_EQ(WidenString(book), wbtest::Wide(dir / "stats (2).xls"));
    for (const auto took : {startTook, closing}) {
        EXPECT_GT(took, 9s);
        EXPECT_LT(took, 30s) << "the touches kept the wait going";
    }
}
