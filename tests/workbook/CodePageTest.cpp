// The Windows-1251 table against the C library's own converter, and the narrowing rules of the workbook.
#include <gtest/gtest.h>

#include <iconv.h>

#include "framework/workbook/IMWorkbook.h"
#include "platform/win/CodePage.h"
#include "platform/win/Kernel.h"

TEST(CodePage, TableAgreesWithTheSystemConverterForEveryByte)
{
    iconv_t cd = iconv_open("WCHAR_T", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == 0x98) continue;  // undefined in the code page; kept as U+0098 like Windows does
        char in = static_cast<char>(byte);
        wchar_t out = 0;
        char* inPtr = &in;
        auto* outPtr = reinterpret_cast<char*>(&out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1)) << byte;
        SCOPED_TRACE(byte);
        EXPECT_EQ(WidenChar(in), out);
        wchar_t wide = 0;
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, &in, 1, &wide, 1), 1);
        EXPECT_EQ(wide, out);
        char back = 0;
        BOOL usedDefault = TRUE;
        EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, &out, 1, &back, 1, "?", &usedDefault), 1);
        EXPECT_EQ(back, in);
        EXPECT_FALSE(usedDefault);
    }
    iconv_close(cd);
}

TEST(CodePage, UnmappableCharactersTakeTheDefaultAndSizesAreReported)
{
    const wchar_t text[] = L"Ё中é";
    char out[4] = {};
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 3, nullptr, 0, nullptr, nullptr), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 4, "?", &usedDefault), 4);
    EXPECT_STREQ(out, "\xA8??");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 3, out, 2, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(WideCharToMultiByte(65001, 0, text, 3, out, 4, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetACP(), 1251u);
}

TEST(Narrowing, QuotesCyrillicForeignAndControlCharacters)
{
    struct Case {
        const wchar_t* text;
        const char* narrow;
    };
    const Case cases[] = {
        {L"\"Ёлка\"", "'\xA8\xEB\xEA\xE0'"},
        {L"中文", "??"},
        {L"«№ 5»", "\xAB\xB9 5\xBB"},
        {L"a\x01\x1F\x7F\tb\r\n", "a\x7F\tb\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(NarrowString(c.text), std::string(c.narrow));
    }
    EXPECT_EQ(NarrowString(std::wstring(L"\0x", 2)), "x");
    EXPECT_EQ(NarrowChar(L'"'), '\'');
    EXPECT_EQ(NarrowChar(L'中'), '?');
    EXPECT_EQ(WidenChar('\xC0'), L'А');
}
