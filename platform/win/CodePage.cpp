// WideCharToMultiByte and MultiByteToWideChar over the layer's own Windows-1251 table.
#include "platform/win/CodePage.h"

#include <cstring>
#include <cwchar>

#include "platform/text/Cp1251.h"
#include "platform/win/Kernel.h"

namespace {
bool KnownCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_1251; }
}  // namespace

UINT GetACP() { return CP_1251; }

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideLength, char* multiByte, int multiByteSize,
                        LPCSTR defaultChar, BOOL* usedDefaultChar)
{
    if (!KnownCodePage(codePage) || wide == nullptr || wideLength < -1 || multiByteSize < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int length = wideLength == -1 ? static_cast<int>(std::wcslen(wide)) + 1 : wideLength;
    if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
    if (multiByteSize == 0) return length;
    if (multiByteSize < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const char fallback = defaultChar != nullptr ? *defaultChar : '?';
    for (int i = 0; i < length; ++i) {
        if (const auto byte = platform::WideToCp1251(wide[i])) {
            multiByte[i] = static_cast<char>(*byte);
        } else {
            multiByte[i] = fallback;
            if (usedDefaultChar != nullptr) *usedDefaultChar = TRUE;
        }
    }
    return length;
}

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR multiByte, int multiByteLength, LPWSTR wide, int wideSize)
{
    if (!KnownCodePage(codePage) || multiByte == nullptr || multiByteLength < -1 || wideSize < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int length = multiByteLength == -1 ? static_cast<int>(std::strlen(multiByte)) + 1 : multiByteLength;
    if (wideSize == 0) return length;
    if (wideSize < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (int i = 0; i < length; ++i) wide[i] = platform::Cp1251ToWide(static_cast<unsigned char>(multiByte[i]));
    return length;
}
