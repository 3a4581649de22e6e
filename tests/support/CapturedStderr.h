// Standard error caught in a file for a while, so that a test reads what a user's terminal would show.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace testing_support {

class CapturedStderr {
public:
    CapturedStderr()
    {
        std::string name = (std::filesystem::temp_directory_path() / "im_stderr_XXXXXX").string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return;
        m_path = name;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStderr()
    {
        Restore();
        if (!m_path.empty()) std::filesystem::remove(m_path);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    // Everything written so far.
    std::string Text() const
    {
        std::fflush(stderr);
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Whether the debug output reaches standard error in this process, where it would hide a notice turned into
    // debug output.
    static bool DebugOutputShown()
    {
        const char* value = std::getenv("IM_DEBUG_OUTPUT");
        return value != nullptr && *value != '\0' && std::string_view(value) != "0";
    }

private:
    void Restore()
    {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    std::string m_path;
    int m_saved = -1;
};

}  // namespace testing_support
