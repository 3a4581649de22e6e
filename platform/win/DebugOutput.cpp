// Debug output and the thread's last error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"
#include "platform/win/Kernel.h"

namespace {

thread_local DWORD t_lastError = 0;

// Meant for a developer: on a user's terminal it would only be noise, so it is shown when asked for.
bool Shown()
{
    static const bool shown = [] {
        const char* value = std::getenv("IM_DEBUG_OUTPUT");
        return value != nullptr && *value != '\0' && std::string_view(value) != "0";
    }();
    return shown;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

void OutputDebugStringW(LPCWSTR text)
{
    if (text == nullptr) return;
    if (Shown()) std::fputs(platform::ToUtf8(text).c_str(), stderr);
    platform::DebugLog::Instance().Append(text);
}

void OutputDebugStringA(LPCSTR text)
{
    if (text == nullptr) return;
    if (Shown()) std::fputs(text, stderr);
    platform::DebugLog::Instance().Append(platform::FromUtf8(text));
}
