// The memory reader that vorbisfile calls for byte arrays and resources.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "framework/sound/CSoundSource.h"

namespace {

struct SeekCase {
    const char* name;
    unsigned long from;
    ogg_int64_t offset;
    int origin;
    int result;
    unsigned long position;
};

}  // namespace

TEST(MemoryReader, SeeksInsideTheBlockMoveAndSeeksOutsideItFailInPlace)
{
    std::vector<unsigned char> block(100);
    const SeekCase cases[] = {
        {"set", 40, 10, SEEK_SET, 0, 10},
        {"set to the start", 40, 0, SEEK_SET, 0, 0},
        {"set to the end", 40, 100, SEEK_SET, 0, 100},
        {"set before the start", 40, -5, SEEK_SET, -1, 40},
        {"set past the end", 40, 150, SEEK_SET, -1, 40},
        {"current forward", 40, 10, SEEK_CUR, 0, 50},
        {"current back to the start", 40, -40, SEEK_CUR, 0, 0},
        {"current back before the start", 40, -41, SEEK_CUR, -1, 40},
        {"current one past the end", 40, 61, SEEK_CUR, -1, 40},
        {"current by a huge offset", 40, INT64_MAX, SEEK_CUR, -1, 40},
        {"end", 40, 0, SEEK_END, 0, 100},
        {"end back", 40, -30, SEEK_END, 0, 70},
        {"end forward", 40, 5, SEEK_END, -1, 40},
        {"end back before the start", 40, -200, SEEK_END, -1, 40},
        {"end by the most negative offset", 40, INT64_MIN, SEEK_END, -1, 40},
        {"unknown origin", 40, 0, 7, -1, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSoundMemoryReader reader{block.data(), c.from, 100};
        EXPECT_EQ(OggMemSeek(&reader, c.offset, c.origin), c.result);
        EXPECT_EQ(reader.position, c.position);
        EXPECT_EQ(OggMemTell(&reader), static_cast<long>(c.position));
    }
}

TEST(MemoryReader, ReadsStopAtTheEndOfTheBlock)
{
    std::vector<unsigned char> block{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CSoundMemoryReader reader{block.data(), 0, 10};
    unsigned char out[16] = {};
    EXPECT_EQ(OggMemRead(out, 1, 4, &reader), 4u);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(OggMemRead(out, 1, 16, &reader), 6u);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[5], 10);
    EXPECT_EQ(reader.position, 10u);
    EXPECT_EQ(OggMemRead(out, 1, 16, &reader), 0u);
    // An item count whose product with the size overflows still reads only what is left.
    OggMemSeek(&reader, 2, SEEK_SET);
    EXPECT_EQ(OggMemRead(out, 2, SIZE_MAX / 2 + 1, &reader), 8u);
    EXPECT_EQ(OggNoClose(&reader), 1);
}
