// One character of a text view in its style, with its placement and one reference to the texture of its key.
#pragma once

#include <string>

#include "platform/d3d9/D3D9.h"
#include "platform/win/Windows.h"

class IMTextView;

class IMGlyph {
public:
    IMGlyph(const RECT& placement, const wchar_t* character, D3DCOLOR colour, bool underline, bool bold, bool italic,
            int height, const std::wstring& face, D3DCOLOR backColour);

    // The texture name: face, character, height, colour, bold, underline, italic, back colour and the blanks flag,
    // numbers in signed decimal, without separators.
    void MakeKey();
    // One new reference to the texture of the glyph's key, made when missing: blanks (space, tab, carriage return)
    // take a space's cell in the glyph's style, a line feed a 1 x 1 transparent picture.
    int AcquireTexture() const;

    // Restyles the glyph (a null pointer keeps the value) and swaps its texture reference for the new key's;
    // true when the texture's size changed.
    static bool SetStyle(IMGlyph* glyph, IMTextView* view, const D3DCOLOR* colour, const bool* underline,
                         const bool* bold, const bool* italic, const int* height, const std::wstring* face,
                         const D3DCOLOR* backColour);

    int m_texture;
    wchar_t m_character;
    RECT m_placement;
    D3DCOLOR m_color;
    bool m_underline;
    bool m_bold;
    bool m_italic;
    int m_height;
    std::wstring m_face;
    std::wstring m_key;
    D3DCOLOR m_backColor;
    bool m_blanks = false;
};
