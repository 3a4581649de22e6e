#include "framework/text/IMFontEntry.h"

IMFontEntry::IMFontEntry(const std::wstring& face, int height, bool bold, bool italic, bool underline)
    : m_face(face), m_height(height), m_bold(bold), m_italic(italic), m_underline(underline)
{
}

IMFontEntry::~IMFontEntry()
{
    for (auto& outline : m_outlines) delete[] static_cast<unsigned char*>(outline.second);
    // The font is never selected outside a query, so it can go with its entry.
    if (m_font != nullptr) DeleteObject(m_font);
}

bool IMFontEntry::Matches(const std::wstring& face, int height, bool bold, bool italic, bool) const
{
    return face == m_face && height == m_height && bold == m_bold && italic == m_italic;
}
