// The view that shows text: one glyph texture per character, laid out in one line or wrapped at the view's width,
// drawn clipped to the view's rectangle.
#pragma once

#include <string>
#include <vector>

#include "framework/text/IMGlyph.h"
#include "framework/views/IMView.h"

class IMTextView : public IMView {
public:
    IMTextView() = default;
    ~IMTextView() override;
    IMTextView(const IMTextView&) = delete;
    IMTextView& operator=(const IMTextView&) = delete;

    void Draw() override;
    // One glyph per character in the view's current style, from position on; ignored outside 0 .. glyph count.
    virtual void Insert(int position, const std::wstring& text);
    // Glyphs from position up to position + count (no further than the end); ignored outside 0 .. glyph count.
    virtual void Erase(int position, int count);

    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    // A null pointer keeps the value; the given ones become the defaults for new glyphs as well.
    void SetStyle(const D3DCOLOR* colour, const bool* underline, const bool* bold, const bool* italic,
                  const int* height, const std::wstring* face, const D3DCOLOR* backColour);
    long SetColor(D3DCOLOR colour);
    // The glyph's placement relative to the view's top-left corner; empty outside the text.
    RECT GetCharRect(int index);
    // Places the glyphs from first on (the result equals a layout from 0) and sets the source rectangle to the
    // text's extent.
    void Layout(int first);
    void DrawGlyph(IMGlyph* glyph);

    D3DCOLOR m_color = 0xFFFFFFFF;
    D3DCOLOR m_backColor = 0x00AFAFAF;
    bool m_wrap = false;
    bool m_underline = false;
    bool m_bold = false;
    bool m_italic = false;
    int m_height = 16;
    std::wstring m_face = L"Arial";
    std::vector<IMGlyph*> m_glyphs;
    int m_lineHeight = 16;
    std::vector<int> m_lineStarts{0};

private:
    // The glyphs of the lines that meet the clip (screen pixels), found by halving searches over the line starts.
    void DrawLines(const RECT& clip, int originY);
    void ReleaseGlyphs(std::size_t first, std::size_t last);
};
