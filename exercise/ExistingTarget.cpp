#include "exercise/ExistingTarget.h"

#include <filesystem>
#include <system_error>

#include "platform/text/Utf8.h"

bool ReplacesAnotherFile(const std::wstring& target, const std::wstring& own)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path(platform::ToUtf8(target));
    // Through links, as the save follows them; what is not a file is refused by the save itself.
    if (!fs::is_regular_file(path, error)) return false;
    // The statistics file under another name or spelling is merged, never replaced.
    return own.empty() || !fs::equivalent(path, fs::path(platform::ToUtf8(own)), error);
}
