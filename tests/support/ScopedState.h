// Process-wide state that a test changes for a while and gives back: compiled-in tables and the working folder.
#pragma once

#include <cstddef>
#include <filesystem>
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

}  // namespace testing_support
