#include "platform/gdi/NativeOutline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win/Gdi.h"

namespace platform {

namespace {

// 26.6 pixels to GDI's 16.16, saturated at the 32-bit range.
FIXED ToFixed(FT_Pos v)
{
    const std::int64_t wide = std::clamp<std::int64_t>(static_cast<std::int64_t>(v) * 1024, INT32_MIN, INT32_MAX);
    const auto raw = static_cast<std::uint32_t>(static_cast<std::int32_t>(wide));
    return FIXED{static_cast<WORD>(raw & 0xFFFF), static_cast<short>(static_cast<std::int16_t>(raw >> 16))};
}

POINTFX ToPointFx(const FT_Vector& p) { return POINTFX{ToFixed(p.x), ToFixed(p.y)}; }

FT_Vector Midpoint(const FT_Vector& a, const FT_Vector& b) { return FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

WORD RecordType(char tag)
{
    switch (FT_CURVE_TAG(tag)) {
    case FT_CURVE_TAG_ON: return TT_PRIM_LINE;
    case FT_CURVE_TAG_CUBIC: return TT_PRIM_CSPLINE;
    default: return TT_PRIM_QSPLINE;
    }
}

class ContourWriter {
public:
    explicit ContourWriter(std::vector<unsigned char>& out) : m_out(out) {}

    void Begin(const FT_Vector& start)
    {
        m_header = m_out.size();
        const TTPOLYGONHEADER header{0, TT_POLYGON_TYPE, ToPointFx(start)};
        Append(&header, sizeof header);
    }

    void Point(const FT_Vector& p, WORD type)
    {
        if (type == TT_PRIM_LINE) {
            // An on-curve point ends an open spline, or extends (or opens) a run of lines.
            if (m_open && m_type != TT_PRIM_LINE) {
                AddPoint(p);
                m_open = false;
                return;
            }
            if (!m_open) Open(TT_PRIM_LINE);
            AddPoint(p);
            return;
        }
        if (!m_open || m_type != type) {
            m_open = false;
            Open(type);
        }
        AddPoint(p);
    }

    // Back at the start: an open spline ends there; the closing line is implied by the closed polygon.
    void End(const FT_Vector& start)
    {
        if (m_open && m_type != TT_PRIM_LINE) AddPoint(start);
        m_open = false;
        const auto size = static_cast<DWORD>(m_out.size() - m_header);
        std::memcpy(m_out.data() + m_header + offsetof(TTPOLYGONHEADER, cb), &size, sizeof size);
    }

private:
    void Open(WORD type)
    {
        m_record = m_out.size();
        m_type = type;
        m_open = true;
        const WORD head[2] = {type, 0};
        Append(head, sizeof head);
    }

    void AddPoint(const FT_Vector& p)
    {
        const POINTFX point = ToPointFx(p);
        Append(&point, sizeof point);
        WORD count = 0;
        std::memcpy(&count, m_out.data() + m_record + offsetof(TTPOLYCURVE, cpfx), sizeof count);
        ++count;
        std::memcpy(m_out.data() + m_record + offsetof(TTPOLYCURVE, cpfx), &count, sizeof count);
    }

    void Append(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_out.insert(m_out.end(), bytes, bytes + size);
    }

    std::vector<unsigned char>& m_out;
    std::size_t m_header = 0;
    std::size_t m_record = 0;
    WORD m_type = TT_PRIM_LINE;
    bool m_open = false;
};

}  // namespace

std::vector<unsigned char> NativeOutline(const FT_Outline& outline)
{
    std::vector<unsigned char> out;
    ContourWriter writer(out);
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        const int n = last - first + 1;
        if (n <= 0 || last >= outline.n_points) break;
        const FT_Vector* points = outline.points + first;
        const char* tags = outline.tags + first;

        // Start on the first on-curve point; a contour of conic points alone starts between its last and first.
        int startIndex = -1;
        for (int i = 0; i < n; ++i) {
            if (FT_CURVE_TAG(tags[i]) == FT_CURVE_TAG_ON) {
                startIndex = i;
                break;
            }
        }
        const FT_Vector start = startIndex >= 0 ? points[startIndex] : Midpoint(points[n - 1], points[0]);
        writer.Begin(start);
        const int from = startIndex >= 0 ? startIndex + 1 : 0;
        const int count = startIndex >= 0 ? n - 1 : n;
        for (int k = 0; k < count; ++k) {
            const int i = (from + k) % n;
            writer.Point(points[i], RecordType(tags[i]));
        }
        writer.End(start);
        first = last + 1;
    }
    return out;
}

}  // namespace platform
