// A fresh, empty data folder for the program while a test runs: a pupil's workbook never reaches the user's own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace exercise_testing {

class ScopedDataHome {
public:
    ScopedDataHome()
    {
        if (const char* old = std::getenv("XDG_DATA_HOME")) m_saved = old;
        std::string dir = (std::filesystem::temp_directory_path() / "dotdrawing-data-XXXXXX").string();
        if (mkdtemp(dir.data()) != nullptr) m_dir = dir;
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (m_saved) {
            setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::error_code ignored;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

    const std::filesystem::path& Path() const { return m_dir; }

private:
    std::optional<std::string> m_saved;
    std::filesystem::path m_dir;
};

}  // namespace exercise_testing
