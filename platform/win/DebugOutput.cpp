// Debug output and the thread's last error.
#include <cstdio>
#include <string>

#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"
#include "platform/win/Kernel.h"

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

void OutputDebugStringW(LPCWSTR text)
{
    if (text == nullptr) return;
    const std::string utf8 = platform::ToUtf8(text);
    std::fputs(utf8.c_str(), stderr);
    platform::DebugLog::Instance().Append(text);
}

void OutputDebugStringA(LPCSTR text)
{
    if (text == nullptr) return;
    std::fputs(text, stderr);
    platform::DebugLog::Instance().Append(platform::FromUtf8(text));
}
