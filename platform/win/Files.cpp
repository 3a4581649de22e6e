#include "platform/win/Files.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "platform/text/Utf8.h"

namespace {

struct FindRecord {
    WIN32_FIND_DATAW data;
};

DWORD ErrorOf(int error)
{
    switch (error) {
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    default: return ERROR_INVALID_PARAMETER;
    }
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, WIN32_FIND_DATAW* data)
{
    if (fileName == nullptr || *fileName == L'\0' || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring path(fileName);
    while (path.size() > 1 && path.back() == L'/') path.pop_back();
    struct stat info {};
    if (::stat(platform::ToUtf8(path).c_str(), &info) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto* record = new FindRecord{};
    WIN32_FIND_DATAW& found = record->data;
    found.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    found.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    found.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    const auto slash = path.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos || path.size() == 1 ? path : path.substr(slash + 1);
    name.copy(found.cFileName, MAX_PATH - 1);
    found.cFileName[std::min<std::size_t>(name.size(), MAX_PATH - 1)] = L'\0';
    *data = found;
    return record;
}

BOOL FindClose(HANDLE find)
{
    if (find == nullptr || find == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<FindRecord*>(find);
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES*)
{
    if (path == nullptr || *path == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (::mkdir(platform::ToUtf8(path).c_str(), 0777) != 0) {
        SetLastError(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}
