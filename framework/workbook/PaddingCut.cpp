#include "framework/workbook/PaddingCut.h"

#include <cstddef>
#include <optional>

namespace workbook {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && Space(text[at])) ++at;
    return at;
}

bool NameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The ASCII name at `at`, or empty.
std::string_view NameAt(std::string_view text, std::size_t at)
{
    if (at >= text.size() || !NameStart(text[at])) return {};
    std::size_t end = at + 1;
    while (end < text.size() && NameChar(text[end])) ++end;
    return text.substr(at, end - at);
}

bool LocalIs(std::string_view name, std::string_view local)
{
    const std::size_t colon = name.rfind(':');
    return (colon == npos ? name : name.substr(colon + 1)) == local;
}

struct Tag {
    std::size_t end;  // after the tag
    bool closed;      // by "/>"
};

// The attributes of a start tag from `at` to its end.
std::optional<Tag> Attributes(std::string_view text, std::size_t at)
{
    while (true) {
        at = SkipSpace(text, at);
        if (text.substr(at, 2) == "/>") return Tag{at + 2, true};
        if (text.substr(at, 1) == ">") return Tag{at + 1, false};
        const std::string_view name = NameAt(text, at);
        if (name.empty()) return std::nullopt;
        at = SkipSpace(text, at + name.size());
        if (text.substr(at, 1) != "=") return std::nullopt;
        at = SkipSpace(text, at + 1);
        if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::nullopt;
        const std::size_t close = text.find(text[at], at + 1);
        if (close == npos || text.substr(at + 1, close - at - 1).find('<') != npos) return std::nullopt;
        at = close + 1;
    }
}

// The length of the row element at `at` when no cell of it holds anything (cells without content alone), else 0.
std::size_t EmptyRow(std::string_view text, std::size_t at)
{
    if (text.substr(at, 1) != "<") return 0;
    const std::string_view name = NameAt(text, at + 1);
    if (!LocalIs(name, "Row")) return 0;
    const std::optional<Tag> tag = Attributes(text, at + 1 + name.size());
    if (!tag.has_value()) return 0;
    if (tag->closed) return tag->end - at;
    for (std::size_t p = tag->end;;) {
        p = SkipSpace(text, p);
        if (text.substr(p, 2) == "</" && text.substr(p + 2, name.size()) == name &&
            text.substr(p + 2 + name.size(), 1) == ">") {
            return p + 3 + name.size() - at;
        }
        if (text.substr(p, 1) != "<") return 0;
        const std::string_view cell = NameAt(text, p + 1);
        if (!LocalIs(cell, "Cell")) return 0;
        const std::optional<Tag> cellTag = Attributes(text, p + 1 + cell.size());
        if (!cellTag.has_value() || !cellTag->closed) return 0;
        p = cellTag->end;
    }
}

// Whether the row is placed at the sheet's last row.
bool AtLastRow(std::string_view row)
{
    const std::string_view tag = row.substr(0, row.find('>'));
    for (const char* index : {" Index=\"1048576\"", ":Index=\"1048576\"", " Index='1048576'", ":Index='1048576'"}) {
        if (tag.find(index) != npos) return true;
    }
    return false;
}

// Whether a table's end tag stands at `at`.
bool TableEnd(std::string_view text, std::size_t at)
{
    if (text.substr(at, 2) != "</") return false;
    const std::string_view name = NameAt(text, at + 2);
    return LocalIs(name, "Table") && text.substr(SkipSpace(text, at + 2 + name.size()), 1) == ">";
}

// Markup whose text is no element: where it ends, or `at` for an element.
std::size_t AfterOtherMarkup(std::string_view text, std::size_t at)
{
    for (const auto& [open, close] : {std::pair{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}}) {
        if (text.substr(at, std::string_view(open).size()) != open) continue;
        const std::size_t end = text.find(close, at);
        return end == npos ? text.size() : end + std::string_view(close).size();
    }
    return at;
}

}  // namespace

bool CutPadding(std::string_view bytes, std::string& cut)
{
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return false;
    // Spreadsheet programs end such padding with a row at the sheet's last row; a file without one is read as it is
    // (the workbook lets its empty rows go all the same), sparing the usual file this pass.
    if (bytes.find("1048576") == npos) return false;
    std::string out;
    std::size_t copied = 0;
    std::size_t at = bytes.find('<');
    while (at != npos) {
        if (const std::size_t after = AfterOtherMarkup(bytes, at); after != at) {
            at = bytes.find('<', after);
            continue;
        }
        // Empty rows alone from here up to the table's end tag, or up to the sheet's last row, after which an
        // earlier version put rows, are padding; others are passed over whole.
        std::size_t end = at;
        bool lastRow = false;
        while (const std::size_t length = EmptyRow(bytes, end)) {
            lastRow = AtLastRow(bytes.substr(end, length));
            end = SkipSpace(bytes, end + length);
        }
        if (end != at && (lastRow || TableEnd(bytes, end))) {
            for (std::size_t row = at; row < end;) {
                const std::size_t length = EmptyRow(bytes, row);
                const std::string_view first = bytes.substr(row, length);
                std::size_t runEnd = row + length;
                for (std::size_t next = SkipSpace(bytes, runEnd); next < end && bytes.substr(next, length) == first;
                     next = SkipSpace(bytes, runEnd)) {
                    runEnd = next + length;
                }
                if (runEnd != row + length) {
                    out.append(bytes.substr(copied, row + length - copied));
                    copied = runEnd;
                }
                row = SkipSpace(bytes, runEnd);
            }
        }
        at = bytes.find('<', end == at ? at + 1 : end);
    }
    if (copied == 0) return false;
    out.append(bytes.substr(copied));
    cut = std::move(out);
    return true;
}

}  // namespace workbook
