// The compiled sounds (Ogg Vorbis) and videos (Ogg Theora), read as the sound system and the video view read them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AssetDecode.h"

using namespace assets_test;

namespace {

struct SoundCase {
    const char* name;   // a byte array, or the decimal id of an RCDATA resource
    long rate;
    double seconds;
};

struct VideoCase {
    const char* name;
    int width, height, fps, frames;
};

Bytes Find(const std::string& name)
{
    if (name.find_first_not_of("0123456789") == std::string::npos)
        return Resource(10, static_cast<unsigned>(std::stoul(name)));
    return Array(name);
}

}  // namespace

TEST(Sounds, AreAudibleStereoAtTheirRateAndLength)
{
    const std::vector<SoundCase> table = {
        {"112", 44000, 22.99},          {"ENDHELPSOUNDNOMOUSE", 44000, 3.33}, {"bravo_sound", 44100, 2.0},
        {"gotovo_sound", 11025, 2.0},   {"molodec_sound", 44100, 2.0},        {"otlichno_sound", 44100, 2.0},
        {"ura_sound", 22050, 2.06},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const Bytes data = Find(c.name);
        ASSERT_FALSE(data.empty());
        const Sound sound = DecodeSound(data);
        ASSERT_TRUE(sound.ok);
        EXPECT_EQ(sound.channels, 2);
        EXPECT_EQ(sound.rate, c.rate);
        EXPECT_EQ(sound.frames, std::llround(c.rate * c.seconds));
        EXPECT_GT(sound.peak, 8000) << "too quiet to hear";
    }
}

TEST(Videos, AreTheoraWithOneNonEmptyPacketPerFrame)
{
    const std::vector<VideoCase> table = {
        {"111", 800, 600, 25, 574},
        {"praise_video_0", 320, 240, 12, 26},
        {"praise_video_1", 320, 240, 12, 26},
        {"praise_video_2", 320, 240, 12, 26},
        {"praise_video_3", 320, 240, 12, 26},
        {"praise_video_4", 320, 240, 12, 26},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const Bytes data = Find(c.name);
        ASSERT_FALSE(data.empty());
        const Video video = ReadVideo(data);
        ASSERT_TRUE(video.ok) << video.error;
        EXPECT_EQ(video.versionMajor, 3);
        EXPECT_EQ(video.versionMinor, 2);
        EXPECT_TRUE(video.yuv420);
        EXPECT_EQ(video.pictureWidth, c.width);
        EXPECT_EQ(video.pictureHeight, c.height);
        EXPECT_EQ(video.codedWidth % 16, 0);
        EXPECT_EQ(video.codedHeight % 16, 0);
        EXPECT_LE(video.offsetX + video.pictureWidth, video.codedWidth);
        EXPECT_LE(video.offsetY + video.pictureHeight, video.codedHeight);
        EXPECT_EQ(video.fpsNumerator, c.fps * video.fpsDenominator);
        EXPECT_EQ(video.packets, c.frames);
        EXPECT_EQ(video.emptyPackets, 0) << "a repeated frame must still be a frame of its own";
        EXPECT_EQ(video.decodedFrames, c.frames);
    }
}

TEST(Videos, PictureOffsetNamesTheSameRowsCountedFromTopOrBottom)
{
    // 600 rows are coded as 608: the picture sits in the middle, so both ways of reading the offset agree
    const Video video = ReadVideo(Resource(10, 111));
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ(video.codedHeight, 608);
    EXPECT_EQ(video.offsetY, video.codedHeight - video.pictureHeight - video.offsetY);
    EXPECT_EQ(video.offsetX, 0);
}
