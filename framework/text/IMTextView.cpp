#include "framework/text/IMTextView.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <climits>

#include "framework/render/IMResourceManager.h"
#include "framework/render/IMViewportClip.h"
#include "framework/text/ApplyToAll.h"

using namespace boost::placeholders;

namespace {

IMResourceManager* Manager() { return IMResourceManager::s_instance; }

bool BreaksLine(const std::vector<IMGlyph*>& glyphs, std::size_t i)
{
    const wchar_t c = glyphs[i]->m_character;
    // A carriage return breaks like a line feed, except right before one: CR LF is a single break.
    return c == L'\n' || (c == L'\r' && (i + 1 == glyphs.size() || glyphs[i + 1]->m_character != L'\n'));
}

}  // namespace

IMTextView::~IMTextView() { ReleaseGlyphs(0, m_glyphs.size()); }

void IMTextView::ReleaseGlyphs(std::size_t first, std::size_t last)
{
    IMResourceManager* rm = Manager();
    for (std::size_t i = first; i < last; ++i) {
        // By handle: the key may meanwhile name another holder's texture when this glyph's could not be made.
        if (rm != nullptr) rm->Release(m_glyphs[i]->m_texture);
        delete m_glyphs[i];
    }
    m_glyphs.erase(m_glyphs.begin() + static_cast<std::ptrdiff_t>(first),
                   m_glyphs.begin() + static_cast<std::ptrdiff_t>(last));
}

void IMTextView::Insert(int position, const std::wstring& text)
{
    if (position < 0 || static_cast<std::size_t>(position) > m_glyphs.size()) return;
    std::vector<IMGlyph*> added;
    added.reserve(text.size());
    for (wchar_t c : text) {
        auto* glyph = new IMGlyph(RECT{0, 0, 0, 0}, &c, m_color, m_underline, m_bold, m_italic, m_height, m_face,
                                  m_backColor);
        glyph->m_texture = glyph->AcquireTexture();
        added.push_back(glyph);
    }
    m_glyphs.insert(m_glyphs.begin() + position, added.begin(), added.end());
    Layout(position);
}

void IMTextView::Erase(int position, int count)
{
    if (position < 0 || static_cast<std::size_t>(position) > m_glyphs.size()) return;
    const std::size_t first = static_cast<std::size_t>(position);
    const std::size_t last = first + std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)),
                                                           m_glyphs.size() - first);
    ReleaseGlyphs(first, last);
    Layout(position);
}

void IMTextView::SetText(const std::wstring& text)
{
    ReleaseGlyphs(0, m_glyphs.size());
    SetSourceRect(RECT{0, 0, 0, 0});
    Insert(0, text);
}

std::wstring IMTextView::GetText() const
{
    std::wstring text;
    text.reserve(m_glyphs.size());
    for (const IMGlyph* glyph : m_glyphs) text += glyph->m_character;
    return text;
}

void IMTextView::SetStyle(const D3DCOLOR* colour, const bool* underline, const bool* bold, const bool* italic,
                          const int* height, const std::wstring* face, const D3DCOLOR* backColour)
{
    if (colour != nullptr) m_color = *colour;
    if (underline != nullptr) m_underline = *underline;
    if (bold != nullptr) m_bold = *bold;
    if (italic != nullptr) m_italic = *italic;
    if (height != nullptr) m_height = *height;
    if (face != nullptr) m_face = *face;
    if (backColour != nullptr) m_backColor = *backColour;
    const bool resized = ApplyToAll(m_glyphs.begin(), m_glyphs.end(),
                                    boost::bind(&IMGlyph::SetStyle, _1, this, colour, underline, bold, italic, height,
                                                face, backColour));
    if (resized) Layout(0);
    SetDirty(true);
}

long IMTextView::SetColor(D3DCOLOR colour)
{
    SetStyle(&colour, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

RECT IMTextView::GetCharRect(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_glyphs.size()) return RECT{0, 0, 0, 0};
    return m_glyphs[static_cast<std::size_t>(index)]->m_placement;
}

void IMTextView::Layout(int)
{
    // Every pass starts from the first glyph: a word moved to a new line may begin before the edited index, and
    // the result must not depend on where the edit was.
    IMResourceManager* rm = Manager();
    const std::size_t n = m_glyphs.size();
    const int viewWidth = GetWidth();
    m_lineStarts.assign(1, 0);
    int x = 0;
    int y = 0;
    int lineHeight = m_lineHeight;
    int tallest = 0;
    int widest = 0;
    std::ptrdiff_t blank = -1;
    auto width = [&](std::size_t i) { return rm->GetTextureWidth(m_glyphs[i]->m_texture); };
    auto height = [&](std::size_t i) { return rm->GetTextureHeight(m_glyphs[i]->m_texture); };
    auto place = [&](std::size_t i, int px, int py) {
        m_glyphs[i]->m_placement = RECT{px, py, px + width(i), py + height(i)};
    };
    auto breakLine = [&] {
        widest = std::max(widest, x);
        y += lineHeight;
        lineHeight = m_lineHeight;
        x = 0;
    };

    for (std::size_t i = 0; i < n; ++i) {
        const int w = width(i);
        const int h = height(i);
        tallest = std::max(tallest, h);
        lineHeight = std::max(lineHeight, h);
        if (!m_wrap) {
            place(i, x, 0);
            x += w;
            continue;
        }
        const bool space = m_glyphs[i]->m_character == L' ';
        if (space) blank = static_cast<std::ptrdiff_t>(i);
        // A glyph wider than the whole line stays on its empty line rather than leave an empty line behind.
        if (x + w <= viewWidth || x == 0) {
            place(i, x, y);
            x += w;
        } else {
            const int endX = x;
            const int endY = y;
            breakLine();
            if (blank >= 0 && static_cast<std::size_t>(blank) < i) {
                // The word after the remembered blank moves to the new line whole.
                m_lineStarts.push_back(static_cast<int>(blank + 1));
                for (std::size_t k = static_cast<std::size_t>(blank) + 1; k <= i; ++k) {
                    lineHeight = std::max(lineHeight, height(k));
                    place(k, x, y);
                    x += width(k);
                }
                blank = -1;
            } else if (space) {
                // The space stays behind as an empty cell at the end of the upper line; a blank at the start of
                // the new line is no place to break it again.
                m_glyphs[i]->m_placement = RECT{endX, endY, endX, endY + h};
                m_lineStarts.push_back(static_cast<int>(i + 1));
                blank = -1;
            } else {
                // A word wider than the line breaks at the character that passes the edge.
                m_lineStarts.push_back(static_cast<int>(i));
                lineHeight = std::max(lineHeight, h);
                place(i, 0, y);
                x = w;
            }
        }
        if (BreaksLine(m_glyphs, i)) {
            breakLine();
            m_lineStarts.push_back(static_cast<int>(i + 1));
            blank = -1;
        }
    }
    widest = std::max(widest, x);
    int bottom = tallest;
    if (m_wrap) {
        // The last line counts when it holds a glyph (not after a final line break).
        const bool lastLineUsed = static_cast<std::size_t>(m_lineStarts.back()) < n;
        bottom = lastLineUsed ? y + lineHeight : y;
    }
    SetSourceRect(RECT{0, 0, widest, bottom});
}

void IMTextView::DrawGlyph(IMGlyph* glyph)
{
    IMResourceManager* rm = Manager();
    const RECT source{0, 0, rm->GetTextureWidth(glyph->m_texture), rm->GetTextureHeight(glyph->m_texture)};
    rm->DrawTexture(glyph->m_texture, &glyph->m_placement, &source, 0xFFFFFFFF, 0.0f);
}

void IMTextView::Draw()
{
    IMResourceManager* rm = Manager();
    IDirect3DDevice9* device = rm != nullptr ? rm->GetDevice() : nullptr;
    if (device == nullptr) {
        m_dirty = false;
        return;
    }
    {
        IMViewportClip clip(rm, device, m_rect);
        if (clip.Visible()) DrawLines(clip.Clip(), rm->GetOriginY());
    }
    m_dirty = false;
}

void IMTextView::DrawLines(const RECT& clip, int originY)
{
    const int lines = static_cast<int>(m_lineStarts.size());
    const int count = static_cast<int>(m_glyphs.size());
    // A line that starts after the last glyph (a final line break) lies below everything.
    auto top = [&](int k) {
        const int start = m_lineStarts[static_cast<std::size_t>(k)];
        return start < count ? m_glyphs[static_cast<std::size_t>(start)]->m_placement.top + originY : INT_MAX;
    };
    int lo = 0;
    int hi = lines - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (top(mid) <= clip.top) lo = mid;
        else hi = mid;
    }
    const int firstLine = lo;
    lo = 0;
    hi = lines - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (top(mid) >= clip.bottom) hi = mid;
        else lo = mid;
    }
    const int endLine = hi;
    const int from = std::min(m_lineStarts[static_cast<std::size_t>(firstLine)], count);
    const int to = endLine == lines - 1 ? count : std::min(m_lineStarts[static_cast<std::size_t>(endLine)], count);
    for (int i = from; i < to; ++i) DrawGlyph(m_glyphs[static_cast<std::size_t>(i)]);
}
