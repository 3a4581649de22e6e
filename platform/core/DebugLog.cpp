#include "platform/core/DebugLog.h"

namespace platform {

DebugLog& DebugLog::Instance()
{
    static DebugLog log;
    return log;
}

void DebugLog::Append(const std::wstring& text)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.size() == kMaxEntries) m_entries.pop_front();
    m_entries.push_back(text);
}

std::vector<std::wstring> DebugLog::Lines() const
{
    std::lock_guard lock(m_mutex);
    return {m_entries.begin(), m_entries.end()};
}

std::wstring DebugLog::Text() const
{
    std::lock_guard lock(m_mutex);
    std::wstring all;
    for (const auto& e : m_entries) all += e;
    return all;
}

void DebugLog::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace platform
