// Another program started in a fresh process. Never a fork of the test: it runs threads, and a forked copy may hang
// on a lock that one of them held (the allocator's, say) before it ever reaches exec.
#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>  // environ

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Variables to set, to an empty value too, or to remove (no value): empty and unset mean different things to some
// programs.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// The test's environment with the changes made.
inline std::vector<std::string> EnvironmentWith(const EnvironmentChanges& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (changes.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value) env.push_back(name + "=" + *value);
    }
    return env;
}

// Starts argv[0], looked up on PATH, with the changed environment and the caller's descriptor actions (or none);
// its pid, or 0 when it could not be started.
inline pid_t Spawn(const std::vector<std::string>& argv, const EnvironmentChanges& changes,
                   const posix_spawn_file_actions_t* actions)
{
    std::vector<std::string> env = EnvironmentWith(changes);
    std::vector<std::string> argsCopy = argv;
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto& a : argsCopy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (args[0] == nullptr || posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data()) != 0) pid = 0;
    return pid;
}

}  // namespace testing_support
