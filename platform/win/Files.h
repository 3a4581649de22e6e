// The kernel32 file subset: looking a file or folder up by name and making a folder. Paths are UTF-8 on disk.
#pragma once

#include "platform/win/Kernel.h"
#include "platform/win/Types.h"

inline constexpr DWORD MAX_PATH = 260;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;

inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;

struct SECURITY_ATTRIBUTES;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    WCHAR cFileName[MAX_PATH];
};

// Looks the named file or folder up (wildcards are not expanded: the name is taken as it is). The handle is closed
// with FindClose; INVALID_HANDLE_VALUE when nothing of that name exists.
HANDLE FindFirstFileW(LPCWSTR fileName, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);
// Makes one folder; its parent must exist. Fails with ERROR_ALREADY_EXISTS when the name is taken.
BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES* attributes);
