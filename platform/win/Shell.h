// The shell32 subset: the machine's special folders.
#pragma once

#include "platform/win/Types.h"

inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;

// Writes the folder's path (at most MAX_PATH characters with the terminator) and returns TRUE. Only the common
// application-data folder is known: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
