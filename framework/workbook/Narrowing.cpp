// Narrow texts are bytes of the Cyrillic code page, as the workbook stores them.
#include "framework/workbook/IMWorkbook.h"
#include "platform/win/CodePage.h"

char NarrowChar(wchar_t c)
{
    if (c == L'"') return '\'';
    char narrow = '?';
    WideCharToMultiByte(CP_1251, 0, &c, 1, &narrow, 1, "?", nullptr);
    return narrow;
}

wchar_t WidenChar(char c)
{
    wchar_t wide = L'?';
    MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1);
    return wide;
}

std::string NarrowString(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        const char byte = NarrowChar(c);
        // XML 1.0 holds no control character other than tab, line feed and carriage return.
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') continue;
        narrow += byte;
    }
    return narrow;
}
