// One character's outline as an AGG vertex source: x from the pen position to the right, y up from the bottom
// of the character cell (the baseline at y = descent), with the underline bar when the style asks for it.
#pragma once

#include <string>
#include <vector>

class IMGlyphPath {
public:
    // AGG's path commands as this path emits them.
    static constexpr unsigned kStop = 0;
    static constexpr unsigned kMoveTo = 1;
    static constexpr unsigned kLineTo = 2;
    static constexpr unsigned kCurve3 = 3;
    static constexpr unsigned kEndPolygon = 0x5F;  // end_poly | close | ccw

    IMGlyphPath();

    void SetFont(const std::wstring& face, int height, bool bold, bool italic, bool underline);
    // False when the font has no outline for the character: the path stays empty, advance and height are set.
    bool LoadGlyph(wchar_t character);

    int GetAdvance() const { return m_advance; }
    int GetTextHeight() const { return m_textHeight; }
    std::size_t GetVertexCount() const { return m_commands.size(); }

    // The vertex source interface.
    void rewind(unsigned pathId);
    unsigned vertex(double* x, double* y);

private:
    void Reset();
    void Add(unsigned command, double x, double y);

    int m_font = -1;
    std::wstring m_face;
    int m_height = 0;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    // One command and two coordinates per vertex; they grow as the outline needs.
    std::vector<unsigned char> m_commands;
    std::vector<double> m_coordinates;
    std::size_t m_read = 0;
    int m_advance = 0;
    int m_textHeight = 0;
};
