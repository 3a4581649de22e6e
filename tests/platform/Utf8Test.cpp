#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

TEST(Utf8, RoundTripsCyrillicAndBeyondTheBasicPlane)
{
    const std::wstring text = L"04829 Игра «Кримбель» \U0001F600";
    EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
    EXPECT_EQ(platform::ToUtf8(L"Ё"), "\xD0\x81");
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"lone continuation", "a\x80" "b", L"a\uFFFDb"},
        {"truncated sequence", "\xD0", L"\uFFFD"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::FromUtf8(c.bytes), c.expected);
    }
}
