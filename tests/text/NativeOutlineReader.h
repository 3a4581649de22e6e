// Reads a native glyph outline buffer back into polygons and curve records, checking its layout on the way.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win/Gdi.h"

namespace testing_support {

struct OutlineRecord {
    WORD type;
    std::vector<POINTFX> points;
};

struct OutlinePolygon {
    DWORD type;
    POINTFX start;
    std::vector<OutlineRecord> records;
};

inline double ToDouble(const FIXED& f) { return f.value + f.fract / 65536.0; }

inline bool SamePoint(const POINTFX& a, const POINTFX& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every byte must belong to exactly one polygon and every record must end inside its polygon.
inline std::vector<OutlinePolygon> ReadOutline(const std::vector<unsigned char>& buffer)
{
    std::vector<OutlinePolygon> polygons;
    std::size_t at = 0;
    while (at < buffer.size()) {
        TTPOLYGONHEADER header{};
        EXPECT_LE(at + sizeof header, buffer.size());
        if (at + sizeof header > buffer.size()) break;
        std::memcpy(&header, buffer.data() + at, sizeof header);
        EXPECT_GE(header.cb, sizeof header);
        EXPECT_LE(at + header.cb, buffer.size());
        if (header.cb < sizeof header || at + header.cb > buffer.size()) break;
        OutlinePolygon polygon{header.dwType, header.pfxStart, {}};
        std::size_t curve = at + sizeof header;
        const std::size_t end = at + header.cb;
        while (curve < end) {
            WORD head[2];
            std::memcpy(head, buffer.data() + curve, sizeof head);
            OutlineRecord record{head[0], std::vector<POINTFX>(head[1])};
            const std::size_t next = curve + 4 + 8 * record.points.size();
            EXPECT_LE(next, end);
            if (next > end) break;
            std::memcpy(record.points.data(), buffer.data() + curve + 4, 8 * record.points.size());
            polygon.records.push_back(record);
            curve = next;
        }
        polygons.push_back(polygon);
        at = end;
    }
    return polygons;
}

}  // namespace testing_support
