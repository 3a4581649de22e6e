// The real program as a child process, with its own environment and its standard error kept in a file, and a
// private X server for it to live and die on.
#pragma once

#include <fcntl.h>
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

extern char** environ;

namespace program_testing {

using Clock = std::chrono::steady_clock;

// A child process, killed and reaped when it goes out of scope if it has not ended by then.
class Process {
public:
    // changes: variables to set; an empty value removes the variable. stderrPath: where its standard error goes, or
    // empty to keep the test's own.
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& changes,
            const std::string& stderrPath = "")
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (changes.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
        }
        for (const auto& [name, value] : changes) {
            if (!value.empty()) env.push_back(name + "=" + value);
        }
        std::vector<char*> envp, args;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argsCopy = argv;
        for (auto& a : argsCopy) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!stderrPath.empty()) {
            posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        }
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process()
    {
        if (m_pid == 0 || m_status) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return m_pid != 0; }
    pid_t Pid() const { return m_pid; }

    // The wait status once it has ended, waiting (real time) at most that long.
    std::optional<int> WaitEnd(std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (!m_status && m_pid != 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = status;
                break;
            }
            if (Clock::now() > end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_status;
    }

private:
    pid_t m_pid = 0;
    std::optional<int> m_status;
};

inline bool DisplayTaken(int number)
{
    return std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number));
}

// A display number with no X server on it.
inline std::string UnusedDisplay()
{
    int number = 120;
    while (DisplayTaken(number)) ++number;
    return ":" + std::to_string(number);
}

// An X server of the test's own, on a display number nobody uses.
class PrivateXServer {
public:
    PrivateXServer()
    {
        for (int number = 120; number < 200 && !m_server; ++number) {
            if (DisplayTaken(number)) continue;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            m_display = ":" + std::to_string(number);
            const std::vector<std::string> argv{"Xvfb", m_display, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
            m_server.emplace(argv, std::map<std::string, std::string>{});
            for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i) {
                if (m_server->WaitEnd(std::chrono::milliseconds(10))) break;  // someone took the number meanwhile
            }
            if (!std::filesystem::exists(socket) || m_server->WaitEnd(std::chrono::milliseconds(0))) m_server.reset();
        }
    }

    ~PrivateXServer()
    {
        if (!m_server) return;
        // Ended by SIGTERM the server removes its lock and socket; ended by SIGKILL (by a test, say) it leaves them.
        if (!m_server->WaitEnd(std::chrono::milliseconds(0))) kill(m_server->Pid(), SIGTERM);
        if (!m_server->WaitEnd(std::chrono::seconds(5))) return;  // the process's own end kills it
        const std::string number = m_display.substr(1);
        const std::string lock = "/tmp/.X" + number + "-lock";
        std::ifstream in(lock);
        pid_t owner = 0;
        if (in >> owner && owner == m_server->Pid()) {
            std::filesystem::remove(lock);
            std::filesystem::remove("/tmp/.X11-unix/X" + number);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool Running() const { return m_server.has_value(); }
    const std::string& Display() const { return m_display; }
    Process& Server() { return *m_server; }

    // Runs a shell command (xdotool, say) against this server; its exit code.
    int Shell(const std::string& command) const
    {
        return std::system(("DISPLAY=" + m_display + " " + command + " >/dev/null 2>&1").c_str());
    }

    // Waits (real time, at most thirty seconds: a sanitized build starts slowly on a busy machine) until a visible
    // window's title starts with the text.
    bool WaitForWindow(const std::string& titleStart) const
    {
        for (int i = 0; i < 300; ++i) {
            if (Shell("xdotool search --onlyvisible --name '^" + titleStart + "'") == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    std::string m_display;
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
