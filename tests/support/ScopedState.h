// Process-wide state that a test changes for a while and gives back: compiled-in tables, the working folder and
// environment variables.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/resources/Embedded.h"

namespace testing_support {

// A table of compiled-in files, known to the program only while this lives.
class ScopedEmbedded {
public:
    ScopedEmbedded(const platform::EmbeddedResource* table, std::size_t count) : m_table(table), m_count(count)
    {
        platform::RegisterEmbeddedResources(table, count);
    }
    ~ScopedEmbedded() { platform::UnregisterEmbeddedResources(m_table, m_count); }
    ScopedEmbedded(const ScopedEmbedded&) = delete;
    ScopedEmbedded& operator=(const ScopedEmbedded&) = delete;

private:
    const platform::EmbeddedResource* m_table;
    std::size_t m_count;
};

// The current folder moved to another for a while, then back.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& to) { std::filesystem::current_path(to); }
    ~CurrentFolder() { std::filesystem::current_path(m_before); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_before = std::filesystem::current_path();
};

// Works in a folder for a while and removes it, returning to the folder it came from.
class WorkingFolder {
public:
    explicit WorkingFolder(std::filesystem::path dir) : m_dir(std::move(dir)), m_before(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_dir);
    }
    ~WorkingFolder()
    {
        std::filesystem::current_path(m_before);
        std::filesystem::remove_all(m_dir);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_before;
};

// Sets an environment variable for a while and puts the old value (or its absence) back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A session bus address that names nobody. Without any, SDL's X11 input-method probe has D-Bus fork dbus-launch
// while other threads run, and a sanitized process's fork can hang on a lock one of them held.
inline constexpr const char* kNoSessionBus = "unix:path=/dev/null/no-session-bus";

// No session bus for a while: an in-process SDL window on X.
class ScopedNoSessionBus : public ScopedEnv {
public:
    ScopedNoSessionBus() : ScopedEnv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus) {}
};

}  // namespace testing_support
