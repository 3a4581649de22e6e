#include "framework/workbook/SheetName.h"

#include <algorithm>

#include "platform/text/Cp1251.h"
#include "platform/text/NameFold.h"

namespace workbook {

namespace {

// Full-width forms lie outside the Cyrillic code page, so no earlier name holds them.
constexpr std::wstring_view kRefused = L":\\/?*[]";
constexpr std::wstring_view kStandIns = L"\uFF1A\uFF3C\uFF0F\uFF1F\uFF0A\uFF3B\uFF3D";
constexpr wchar_t kEndApostrophe = L'\uFF07';
// Marks a pupil's own full-width character, and alone stands for an empty name.
constexpr wchar_t kMark = L'\uFF5E';

bool XmlHolds(wchar_t c)
{
    const auto code = static_cast<char32_t>(c);
    if (code < 0x20) return code == 0x09 || code == 0x0A || code == 0x0D;
    return code < 0xD800 || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

std::wstring Cleaned(std::wstring_view pupil)
{
    std::wstring clean;
    for (wchar_t c : pupil) {
        if (c == L'"') clean += L'\'';
        else if (XmlHolds(c)) clean += c;
    }
    return std::wstring(platform::TrimSpaces(clean));
}

}  // namespace

std::wstring SheetName(std::wstring_view pupil)
{
    const std::wstring clean = Cleaned(pupil);
    std::wstring name;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const wchar_t c = clean[i];
        if (c == kMark || c == kEndApostrophe || kStandIns.find(c) != std::wstring_view::npos) {
            name += kMark;
            name += c;
        } else if (const auto at = kRefused.find(c); at != std::wstring_view::npos) {
            name += kStandIns[at];
        } else if (c == L'\'' && (i == 0 || i + 1 == clean.size())) {
            name += kEndApostrophe;
        } else {
            name += c;
        }
    }
    return name.empty() ? std::wstring(1, kMark) : name;
}

std::optional<std::wstring> EarlierSheetName(std::wstring_view pupil)
{
    std::wstring clean = Cleaned(pupil);
    const bool lossless = std::all_of(clean.begin(), clean.end(), [](wchar_t c) {
        return c != L'?' && platform::WideToCp1251(c).has_value();
    });
    if (!lossless || clean == SheetName(pupil)) return std::nullopt;
    return clean;
}

}  // namespace workbook
