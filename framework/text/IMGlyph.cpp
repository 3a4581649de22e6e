#include "framework/text/IMGlyph.h"

#include <cstdint>

#include "framework/render/IMResourceManager.h"
#include "framework/text/LineFeedPicture.h"

namespace {

std::wstring Signed(D3DCOLOR colour) { return std::to_wstring(static_cast<std::int32_t>(colour)); }

}  // namespace

IMGlyph::IMGlyph(const RECT& placement, const wchar_t* character, D3DCOLOR colour, bool underline, bool bold,
                 bool italic, int height, const std::wstring& face, D3DCOLOR backColour)
    : m_texture(IMResourceManager::kNoTexture),
      m_character(character != nullptr ? *character : L'\0'),
      m_placement(placement),
      m_color(colour),
      m_underline(underline),
      m_bold(bold),
      m_italic(italic),
      m_height(height),
      m_face(face),
      m_backColor(backColour)
{
    MakeKey();
}

void IMGlyph::MakeKey()
{
    // Built without a fixed buffer, so a long face name cannot cut keys short or make two styles share one.
    m_key = m_face;
    m_key += m_character;
    m_key += std::to_wstring(m_height) + Signed(m_color) + (m_bold ? L"1" : L"0") + (m_underline ? L"1" : L"0") +
             (m_italic ? L"1" : L"0") + Signed(m_backColor) + (m_blanks ? L"1" : L"0");
}

int IMGlyph::AcquireTexture() const
{
    IMResourceManager* rm = IMResourceManager::s_instance;
    switch (m_character) {
    case L' ':
    case L'\t':
    case L'\r':
        return rm->CreateGlyphTexture(m_key, L" ", m_color, m_height, m_face, m_italic, m_bold, m_underline,
                                      m_backColor);
    case L'\n':
        return rm->LoadTexture(m_key, kLineFeedPicture, kLineFeedPictureSize);
    default:
        return rm->CreateGlyphTexture(m_key, &m_character, m_color, m_height, m_face, m_italic, m_bold, m_underline,
                                      m_backColor);
    }
}

bool IMGlyph::SetStyle(IMGlyph* glyph, IMTextView*, const D3DCOLOR* colour, const bool* underline, const bool* bold,
                       const bool* italic, const int* height, const std::wstring* face, const D3DCOLOR* backColour)
{
    auto update = [glyph](auto* field, const auto* value) {
        if (value != nullptr && *field != *value) {
            *field = *value;
            glyph->MakeKey();
        }
    };
    update(&glyph->m_color, colour);
    update(&glyph->m_backColor, backColour);
    update(&glyph->m_underline, underline);
    update(&glyph->m_bold, bold);
    update(&glyph->m_italic, italic);
    update(&glyph->m_height, height);
    update(&glyph->m_face, face);

    IMResourceManager* rm = IMResourceManager::s_instance;
    const int oldWidth = rm->GetTextureWidth(glyph->m_texture);
    const int oldHeight = rm->GetTextureHeight(glyph->m_texture);
    // Acquired before the old one is released, so a texture both keys share stays alive.
    const int previous = glyph->m_texture;
    glyph->m_texture = glyph->AcquireTexture();
    rm->Release(previous);
    return rm->GetTextureWidth(glyph->m_texture) != oldWidth || rm->GetTextureHeight(glyph->m_texture) != oldHeight;
}
