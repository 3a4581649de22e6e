#include "framework/workbook/OtherFormat.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "platform/text/Utf8.h"

namespace workbook {

namespace {

// Far beyond the declaration, comments and document type that precede the root element of a workbook.
constexpr std::size_t kLook = 64 * 1024;

// The characters at the start of the file: UTF-16 by its byte order mark; otherwise a byte is a character, which
// is all the ASCII markup needs.
std::u32string Start(std::string_view bytes)
{
    bytes = bytes.substr(0, kLook);
    std::u32string text;
    const bool little = bytes.starts_with("\xFF\xFE");
    if (little || bytes.starts_with("\xFE\xFF")) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
            text += little ? char32_t(first | second << 8) : char32_t(first << 8 | second);
        }
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    for (char c : bytes) text += static_cast<unsigned char>(c);
    return text;
}

bool Space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

bool NameChar(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_' ||
           c == U':' || c == U'-' || c == U'.' || c >= 0x80;
}

bool EqualsAscii(std::u32string_view text, std::string_view ascii)
{
    return text.size() == ascii.size() && std::equal(text.begin(), text.end(), ascii.begin(), [](char32_t c, char a) {
               return (c >= U'A' && c <= U'Z' ? c + 0x20 : c) == static_cast<char32_t>(a);
           });
}

std::u32string_view NameAt(std::u32string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && NameChar(text[end])) ++end;
    return text.substr(at, end - at);
}

// Where the markup that starts at `at` ends, or nothing when the start of the file ends first.
std::optional<std::size_t> After(std::u32string_view text, std::size_t at, std::u32string_view close)
{
    const std::size_t end = text.find(close, at);
    if (end == std::u32string_view::npos) return std::nullopt;
    return end + close.size();
}

// A document type, with its quoted identifiers and internal subset, which may hold '>' and comments.
std::optional<std::size_t> AfterDoctype(std::u32string_view text, std::size_t at)
{
    bool subset = false;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'"' || c == U'\'') {
            i = text.find(c, i + 1);
            if (i == std::u32string_view::npos) return std::nullopt;
        } else if (text.substr(i, 4) == U"<!--") {
            const auto end = After(text, i + 4, U"-->");
            if (!end.has_value()) return std::nullopt;
            i = *end - 1;
        } else if (c == U'[') {
            subset = true;
        } else if (c == U']') {
            subset = false;
        } else if (c == U'>' && !subset) {
            return i + 1;
        }
    }
    return std::nullopt;
}

// The format of markup by its root element, passing what may precede it; empty for a workbook, or when the start
// of the file ends before the root.
std::string MarkupFormat(std::u32string_view text, std::size_t at)
{
    bool htmlType = false;
    while (true) {
        while (at < text.size() && Space(text[at])) ++at;
        if (at >= text.size() || text[at] != U'<') return {};
        std::optional<std::size_t> next;
        if (text.substr(at, 2) == U"<?") {
            next = After(text, at + 2, U"?>");
        } else if (text.substr(at, 4) == U"<!--") {
            next = After(text, at + 4, U"-->");
        } else if (EqualsAscii(text.substr(at, 9), "<!doctype")) {
            std::size_t name = at + 9;
            while (name < text.size() && Space(text[name])) ++name;
            htmlType = EqualsAscii(NameAt(text, name), "html");
            next = AfterDoctype(text, name);
        } else {
            break;
        }
        if (!next.has_value()) return {};
        at = *next;
    }
    const std::u32string_view root = NameAt(text, at + 1);
    if (root.empty() || at + 1 + root.size() >= text.size()) return {};
    const std::size_t colon = root.find(U':');
    const std::u32string_view local = colon == std::u32string_view::npos ? root : root.substr(colon + 1);
    if (local == U"Workbook") return {};
    if (htmlType || EqualsAscii(local, "html")) return "HTML";
    if (local == U"document") return "flat OpenDocument";
    return "XML whose root element is " + platform::ToUtf8(std::wstring(root.begin(), root.end()));
}

// Text that is no markup: a control character other than spacing means binary bytes, which a damaged workbook
// may hold, not text.
std::string TextFormat(std::u32string_view text)
{
    const bool binary = std::any_of(text.begin(), text.end(), [](char32_t c) {
        return c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r' && c != U'\f';
    });
    if (binary) return {};
    const std::u32string_view line = text.substr(0, text.find(U'\n'));
    return line.find_first_of(U",;\t") != std::u32string_view::npos ? "CSV" : "plain text";
}

std::string Format(std::string_view bytes)
{
    // A compound document holds the binary workbooks of Excel 97-2003; a ZIP package the .xlsx and .ods ones.
    if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return "Excel 97-2003";
    if (bytes.starts_with("PK\x03\x04")) return ".xlsx or .ods";
    const std::u32string text = Start(bytes);
    std::size_t at = 0;
    while (at < text.size() && Space(text[at])) ++at;
    if (at == text.size()) return {};
    if (text[at] == U'<') return MarkupFormat(text, at);
    return TextFormat(text);
}

}  // namespace

std::string OtherFormatFault(std::string_view bytes)
{
    const std::string format = Format(bytes);
    if (format.empty()) return {};
    return "it is in another spreadsheet format (" + format + "), which this program cannot add to";
}

}  // namespace workbook
