#include "platform/core/Notice.h"

#include <cstdio>

#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"

namespace platform {

void Notice(const std::wstring& text)
{
    std::fputs(ToUtf8(text).c_str(), stderr);
    DebugLog::Instance().Append(text);
}

}  // namespace platform
