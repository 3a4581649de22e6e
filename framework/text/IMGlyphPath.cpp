#include "framework/text/IMGlyphPath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/render/IMResourceManager.h"

namespace {

constexpr std::size_t kInitialVertices = 256;
constexpr std::size_t kPolygonHeaderSize = sizeof(TTPOLYGONHEADER);  // 16
constexpr std::size_t kCurveHeaderSize = 4;                          // type and point count

std::int32_t RawFixed(const FIXED& f)
{
    const auto high = static_cast<std::uint32_t>(static_cast<std::uint16_t>(f.value)) << 16;
    return static_cast<std::int32_t>(high | f.fract);
}

double FixedToDouble(const FIXED& f) { return f.value + f.fract / 65536.0; }

// The midpoint of two fixed values, truncated toward zero; summed in 64 bits so that it cannot overflow.
double FixedMidpoint(const FIXED& a, const FIXED& b)
{
    const auto mid = static_cast<std::int32_t>((static_cast<std::int64_t>(RawFixed(a)) + RawFixed(b)) / 2);
    return mid / 65536.0;
}

template <class T>
T Read(const unsigned char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

IMGlyphPath::IMGlyphPath()
{
    m_commands.reserve(kInitialVertices);
    m_coordinates.reserve(kInitialVertices * 2);
    Reset();
}

void IMGlyphPath::Reset()
{
    m_commands.clear();
    m_coordinates.clear();
    Add(kStop, 0.0, 0.0);
    m_read = 0;
}

void IMGlyphPath::Add(unsigned command, double x, double y)
{
    m_commands.push_back(static_cast<unsigned char>(command));
    m_coordinates.push_back(x);
    m_coordinates.push_back(y);
}

void IMGlyphPath::SetFont(const std::wstring& face, int height, bool bold, bool italic, bool underline)
{
    m_face = face;
    m_height = height;
    m_bold = bold;
    m_italic = italic;
    m_underline = underline;
    m_font = IMResourceManager::s_instance->GetFontManager().GetFont(face, height, bold, italic, underline);
}

bool IMGlyphPath::LoadGlyph(wchar_t character)
{
    // Emptied, not reset to the lone stop vertex: the outline's vertices come first, the stop ends them.
    m_commands.clear();
    m_coordinates.clear();
    m_read = 0;
    IMFontManager& fonts = IMResourceManager::s_instance->GetFontManager();
    const TEXTMETRICW metrics = fonts.GetTextMetrics(m_font);
    m_textHeight = metrics.tmHeight;
    const ABC abc = fonts.GetCharABC(m_font, character);
    m_advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;

    const auto* buffer = static_cast<const unsigned char*>(fonts.GetGlyphOutline(m_font, character));
    const auto size = static_cast<std::int32_t>(fonts.GetGlyphOutlineSize(m_font, character));
    if (size < 0 || buffer == nullptr) {
        Add(kStop, 0.0, 0.0);
        return false;
    }
    // A byte count beyond the buffer cannot be trusted; nothing past the buffer is read.
    const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(size), IMFontManager::kOutlineBufferSize);
    if (m_commands.capacity() <= bytes / 8) {
        m_commands.reserve(bytes / 8 + kInitialVertices);
        m_coordinates.reserve((bytes / 8 + kInitialVertices) * 2);
    }
    const double descent = metrics.tmDescent;
    auto point = [&](unsigned command, const POINTFX& p) {
        Add(command, FixedToDouble(p.x), FixedToDouble(p.y) + descent);
    };

    std::size_t polygon = 0;
    while (polygon + kPolygonHeaderSize <= bytes) {
        const auto header = Read<TTPOLYGONHEADER>(buffer + polygon);
        // A polygon claims at least its header and no more than what is left.
        const std::size_t end = polygon + std::max<std::size_t>(header.cb, kPolygonHeaderSize);
        if (end > bytes) break;
        point(kMoveTo, header.pfxStart);
        std::size_t curve = polygon + kPolygonHeaderSize;
        while (curve + kCurveHeaderSize <= end) {
            const auto type = Read<WORD>(buffer + curve);
            const auto count = static_cast<std::size_t>(Read<WORD>(buffer + curve + 2));
            const std::size_t next = curve + kCurveHeaderSize + 8 * count;
            if (next > end) break;
            const unsigned char* points = buffer + curve + kCurveHeaderSize;
            auto at = [&](std::size_t k) { return Read<POINTFX>(points + 8 * k); };
            if (type == TT_PRIM_LINE) {
                for (std::size_t k = 0; k < count; ++k) point(kLineTo, at(k));
            } else if (type == TT_PRIM_QSPLINE && count >= 2) {
                for (std::size_t k = 0; k + 1 < count; ++k) {
                    const POINTFX control = at(k);
                    const POINTFX following = at(k + 1);
                    point(kCurve3, control);
                    if (k + 2 == count) {
                        point(kCurve3, following);
                    } else {
                        Add(kCurve3, FixedMidpoint(control.x, following.x),
                            FixedMidpoint(control.y, following.y) + descent);
                    }
                }
            }
            curve = next;
        }
        Add(kEndPolygon, 0.0, 0.0);
        polygon = end;
    }

    if (m_underline) {
        const int d = metrics.tmDescent;
        Add(kMoveTo, 0, d / 2);
        Add(kLineTo, m_advance, d / 2);
        Add(kLineTo, m_advance, d / 15);
        Add(kLineTo, 0, d / 15);
        Add(kEndPolygon, 0.0, 0.0);
    }
    Add(kStop, 0.0, 0.0);
    return true;
}

void IMGlyphPath::rewind(unsigned) { m_read = 0; }

unsigned IMGlyphPath::vertex(double* x, double* y)
{
    if (m_read >= m_commands.size()) {
        *x = 0.0;
        *y = 0.0;
        return kStop;
    }
    *x = m_coordinates[m_read * 2];
    *y = m_coordinates[m_read * 2 + 1];
    return m_commands[m_read++];
}
