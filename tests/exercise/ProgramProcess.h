// The real program as a child process, with its own environment and its standard error kept in a file, and a
// private X server for it to live and die on.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ScopedState.h"
#include "support/Spawn.h"
#include "support/Waiting.h"

namespace program_testing {

using Clock = std::chrono::steady_clock;

using testing_support::kPatience;
using testing_support::WaitUntil;

// A child process, killed and reaped when it goes out of scope if it has not ended by then. Its standard error goes
// to a file, so that a test can say what it wrote when it did not do what was expected.
class Process {
public:
    // changes: variables to set or remove. No session bus unless they name one. stderrPath: where its standard
    // error goes, or empty for a file of its own, removed with it. passFd: a descriptor the child gets as
    // descriptor 3.
    Process(const std::vector<std::string>& argv, const testing_support::EnvironmentChanges& changes,
            const std::string& stderrPath = "", int passFd = -1)
        : m_stderrPath(stderrPath)
    {
        if (m_stderrPath.empty()) {
            std::string name = (std::filesystem::temp_directory_path() / "im_stderr_XXXXXX").string();
            const int fd = mkstemp(name.data());
            if (fd >= 0) {
                close(fd);
                m_stderrPath = name;
                m_ownsStderr = true;
            }
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, m_stderrPath.empty() ? "/dev/null" : m_stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
        testing_support::EnvironmentChanges all = changes;
        all.emplace("DBUS_SESSION_BUS_ADDRESS", testing_support::kNoSessionBus);
        m_pid = testing_support::Spawn(argv, all, &actions);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process()
    {
        if (m_pid != 0 && !m_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_ownsStderr) std::filesystem::remove(m_stderrPath);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return m_pid != 0; }
    pid_t Pid() const { return m_pid; }
    const std::string& StderrPath() const { return m_stderrPath; }

    // The wait status once it has ended, waiting (real time) at most that long.
    std::optional<int> WaitEnd(std::chrono::milliseconds limit)
    {
        WaitUntil(
            [&] {
                int status = 0;
                if (!m_status && m_pid != 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
                return m_status || m_pid == 0;
            },
            limit, std::chrono::milliseconds(5));
        return m_status;
    }

    // Whether it still runs or how it ended, and what it wrote to its standard error so far: for failure messages.
    std::string Describe()
    {
        std::ostringstream out;
        if (m_pid == 0) {
            out << "never started";
        } else if (const auto status = WaitEnd(std::chrono::milliseconds(0)); !status) {
            out << "still running";
        } else if (WIFEXITED(*status)) {
            out << "exited with code " << WEXITSTATUS(*status);
        } else if (WIFSIGNALED(*status)) {
            out << "killed by signal " << WTERMSIG(*status);
        } else {
            out << "ended with status " << *status;
        }
        std::ifstream in(m_stderrPath);
        std::ostringstream text;
        text << in.rdbuf();
        std::string written = text.str();
        constexpr std::size_t kLongest = 4000;
        if (written.size() > kLongest) written = "..." + written.substr(written.size() - kLongest);
        out << (written.empty() ? ", nothing on standard error" : ", standard error:\n" + written);
        return out.str();
    }

private:
    pid_t m_pid = 0;
    std::optional<int> m_status;
    std::string m_stderrPath;
    bool m_ownsStderr = false;
};

// Whether an X server listens on the display's abstract socket, where every server on the machine claims its number.
// Read from the kernel's table: a connection would count as a client of the server, perhaps somebody else's.
inline bool Served(const std::string& number)
{
    std::ifstream table("/proc/net/unix");
    const std::string name = "@/tmp/.X11-unix/X" + number;
    constexpr const char* kListening = "00010000";
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, inode, path;
        if (fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path && path == name &&
            flags == kListening) {
            return true;
        }
    }
    return false;
}

inline bool DisplayTaken(int number)
{
    return std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) || Served(std::to_string(number));
}

// A display number with no X server on it: no lock, no socket file, nobody on its abstract socket (a server in
// another file system namespace has only that one here).
inline std::string UnusedDisplay()
{
    int number = 120;
    while (DisplayTaken(number)) ++number;
    return ":" + std::to_string(number);
}

// An X server of the test's own. The server picks a free display number itself and tells it once it accepts clients:
// numbers chosen here would race with other tests and other users' servers starting at the same moment. It does not
// reset when its last client leaves: a reset after a window search would drop the program still connecting. Its
// screen is 800x600 unless another size (as Xvfb writes it: 1366x768x24) is asked for.
class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& screen = "800x600x24")
    {
        for (int attempt = 0; attempt < 3 && !m_server; ++attempt) {
            int ends[2];
            if (pipe2(ends, O_CLOEXEC) != 0) return;
            const std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", screen,
                                                "-nolisten", "tcp"};
            m_server.emplace(argv, testing_support::EnvironmentChanges{}, "", ends[1]);
            close(ends[1]);
            // A busy machine starts a server slowly. End of file: the server gave up.
            std::string number;
            const auto end = Clock::now() + kPatience;
            while (Clock::now() < end) {
                pollfd ready{ends[0], POLLIN, 0};
                if (poll(&ready, 1, 100) <= 0) continue;
                char c = 0;
                if (read(ends[0], &c, 1) != 1 || c == '\n') break;
                number += c;
            }
            close(ends[0]);
            if (number.empty() || m_server->WaitEnd(std::chrono::milliseconds(0))) {
                m_failures += "Xvfb " + m_server->Describe() + "\n";
                m_server.reset();
                continue;
            }
            m_display = ":" + number;
        }
    }

    ~PrivateXServer()
    {
        if (!m_server) return;
        if (!m_server->WaitEnd(std::chrono::milliseconds(0))) kill(m_server->Pid(), SIGTERM);
        if (!m_server->WaitEnd(std::chrono::seconds(5))) return;  // the process's own end kills it
        // Ended by SIGTERM the server removes its socket; ended by SIGKILL (by a test, say) it leaves it behind.
        const std::string number = m_display.substr(1);
        if (!Served(number)) std::filesystem::remove("/tmp/.X11-unix/X" + number);
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool Running() const { return m_server.has_value(); }
    // Why no server runs, when none does.
    const std::string& Failures() const { return m_failures; }
    const std::string& Display() const { return m_display; }
    Process& Server() { return *m_server; }

    // Runs a shell command (xdotool, say) against this server; its exit code. The command reads the test's text,
    // UTF-8, in a UTF-8 locale whatever the test's own: xdotool types nothing beyond ASCII in the C locale.
    int Shell(const std::string& command) const
    {
        return std::system(("LC_ALL=C.UTF-8 DISPLAY=" + m_display + " " + command + " >/dev/null 2>&1").c_str());
    }

    // Waits until a visible window's title starts with the text; on failure, says how the program and the server
    // are doing.
    ::testing::AssertionResult WaitForWindow(Process& program, const std::string& titleStart)
    {
        bool shown = false;
        WaitUntil(
            [&] {
                shown = Shell("xdotool search --onlyvisible --name '^" + titleStart + "'") == 0;
                return shown || program.WaitEnd(std::chrono::milliseconds(0));  // ended: no window will come
            },
            kPatience, std::chrono::milliseconds(100));
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no window titled " << titleStart << "... on " << m_display
                                             << "\nthe program " << program.Describe() << "\nthe X server "
                                             << m_server->Describe();
    }

private:
    std::string m_display;
    std::string m_failures;
    std::optional<Process> m_server;
};

inline std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("im_" + name + "_" + std::to_string(::getpid()))).string();
}

}  // namespace program_testing
