// The record of the debug output and the notices, kept so that tests can read what the program said.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class DebugLog {
public:
    static DebugLog& Instance();

    void Append(const std::wstring& text);
    // Everything recorded since the last Clear, oldest first.
    std::vector<std::wstring> Lines() const;
    // The whole record as one string.
    std::wstring Text() const;
    void Clear();

private:
    static constexpr std::size_t kMaxEntries = 4096;
    mutable std::mutex m_mutex;
    std::deque<std::wstring> m_entries;
};

}  // namespace platform
