// Code page conversions of kernel32; the ANSI code page (CP_ACP) is Windows-1251.
#pragma once

#include "platform/win/Types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_1251 = 1251;

// The ANSI code page's number.
UINT GetACP();

// Only CP_ACP and 1251 are known; other code pages fail with ERROR_INVALID_PARAMETER. A length of -1 means a
// null-terminated input whose terminator is converted too. A zero output size asks for the needed size.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, char* multiByte, int multiByteSize,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide, int wideSize);
