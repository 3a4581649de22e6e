// The video view: headers, the compiled videos, look-ahead and rewinding, the crop, and damaged data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include "ViewFixture.h"

using namespace video_test;

namespace {

struct CompiledCase {
    const char* name;
    int width, height, fps, frames;
};

// The length of the Ogg page that starts at `at`.
std::size_t PageLength(const Bytes& data, std::size_t at)
{
    const std::size_t segments = data.at(at + 26);
    std::size_t length = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) length += data.at(at + 27 + i);
    return length;
}

Bytes DropPage(const Bytes& data, int index)
{
    std::size_t at = 0;
    for (int i = 0; i < index; ++i) at += PageLength(data, at);
    Bytes out(data.begin(), data.begin() + static_cast<long>(at));
    out.insert(out.end(), data.begin() + static_cast<long>(at + PageLength(data, at)), data.end());
    return out;
}

Bytes FirstPages(const Bytes& data, int count)
{
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) at += PageLength(data, at);
    return Bytes(data.begin(), data.begin() + static_cast<long>(at));
}

void Keep(int, std::vector<unsigned char>&) {}

const std::set<std::string>& Messages()
{
    static const std::set<std::string> messages = {
        "eof searched, terminate...",
        "error during ogg_stream_init",
        "error during ogg_stream_pagein",
        "error during ogg_stream_packetout",
        "error during theora_decode_header (corrupt stream)",
        "eof searched. terminate...",
        "error during theora_decode_packetin...",
        "error during theora_decode_YUVout...",
    };
    return messages;
}

std::string OpenError(const Bytes& data)
{
    IMTheoraView view;
    try {
        view.Open(data.data(), static_cast<int>(data.size()));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST_F(ViewTest, CompiledVideosHaveTheirSizeRateAndFrameCount)
{
    const std::vector<CompiledCase> table = {
        {"111", 800, 600, 25, 574},
        {"praise_video_0", 320, 240, 12, 26},
        {"praise_video_1", 320, 240, 12, 26},
        {"praise_video_2", 320, 240, 12, 26},
        {"praise_video_3", 320, 240, 12, 26},
        {"praise_video_4", 320, 240, 12, 26},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const Bytes data = Compiled(c.name);
        const Reference reference = DecodeReference(data, -1);
        EXPECT_EQ(reference.info.fps_numerator, static_cast<unsigned>(c.fps) * reference.info.fps_denominator);
        EXPECT_EQ(reference.frames, c.frames);

        IMTheoraView view;
        view.Open(data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(view.GetSourceRect(), (RECT{0, 0, c.width, c.height}));
        EXPECT_EQ(m_rm->GetTextureWidth(view.GetTextureIndex()), c.width);
        EXPECT_EQ(m_rm->GetTextureHeight(view.GetTextureIndex()), c.height);
        EXPECT_EQ(view.GetLastFrame(), 2147483647) << "unknown until the data run out";
        view.GoToFrame(100000);
        EXPECT_EQ(view.GetFirstFrame(), 0);
        EXPECT_EQ(view.GetLastFrame(), c.frames - 1);
    }
}

TEST_F(ViewTest, ShowsTheFrameDecodedOneCallEarlierAndRewindsForAnEarlierFrame)
{
    const Bytes data = NumberedVideo(20);
    IMTheoraView view;
    view.Open(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(ShownFrame(view), -1) << "black right after opening";
    EXPECT_EQ(view.GetCurrentFrame(), 0);

    struct Step {
        int request, shown;
    };
    // Frame 1 is never shown: the first request shows frame 0. A jump shows the frame after the previous request;
    // going back shows the old look-ahead (12) and rewinds.
    const Step steps[] = {{1, 0}, {2, 2}, {3, 3}, {10, 4}, {11, 11}, {0, 12}, {1, 1}, {2, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.request);
        view.GoToFrame(s.request);
        EXPECT_EQ(view.GetCurrentFrame(), s.request);
        EXPECT_EQ(ShownFrame(view), s.shown);
        EXPECT_EQ(view.GetSourceRect(), (RECT{0, 0, 32, 32}));
    }
}

TEST_F(ViewTest, BeyondTheEndDecodesNothingAndTheLastFrameStaysKnownAcrossRewinds)
{
    const Bytes data = NumberedVideo(20);
    IMTheoraView view;
    view.Open(data.data(), static_cast<int>(data.size()));
    view.GoToFrame(50);
    EXPECT_EQ(view.GetLastFrame(), 19);
    view.GoToFrame(60);
    view.GoToFrame(18);  // the last frame itself is still converted
    view.GoToFrame(19);
    EXPECT_EQ(ShownFrame(view), 19);
    view.GoToFrame(5);  // rewinds
    view.GoToFrame(6);
    EXPECT_EQ(ShownFrame(view), 6);
    EXPECT_EQ(view.GetLastFrame(), 19);
}

TEST_F(ViewTest, ShowsThePictureRegionOfTheCodedFrame)
{
    // The instruction video: 600 rows in the middle of a coded 800x608 frame.
    const Bytes video = Compiled("111");
    IMTheoraView view;
    view.Open(video.data(), static_cast<int>(video.size()));
    view.GoToFrame(0);
    for (int frame : {0, 300}) {
        SCOPED_TRACE(frame);
        if (frame != 0) {
            view.GoToFrame(frame - 1);
            view.GoToFrame(frame);
        }
        const Reference reference = DecodeReference(video, frame);
        ASSERT_EQ(reference.info.frame_height, 608u);
        const auto shown = Shown(view);
        const std::size_t row = 800 * 4;
        EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + row, reference.pixels.begin())) << "first row";
        EXPECT_TRUE(std::equal(shown.end() - row, shown.end(), reference.pixels.end() - row)) << "last row";
        // Below the picture, the surface keeps its zeros: no coded row outside the picture is drawn.
        const auto below = Pixels(view.GetTextureIndex(), 800, 601);
        EXPECT_TRUE(std::all_of(below.end() - row, below.end(), [](unsigned char b) { return b == 0; }));
    }

    // A picture off the centre, with rows and columns of the coded frame on one side only.
    const Bytes offCentre = MakeVideo(Geometry{48, 40, 16, 8, 2}, [](int, Picture& p) {
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 48; ++c) p.y[static_cast<std::size_t>(r * 48 + c)] = static_cast<unsigned char>(30 + 4 * r + c);
        for (std::size_t i = 0; i < p.u.size(); ++i) p.u[i] = static_cast<unsigned char>(90 + i % 24 * 3);
    });
    IMTheoraView small;
    small.Open(offCentre.data(), static_cast<int>(offCentre.size()));
    small.GoToFrame(0);
    const Reference reference = DecodeReference(offCentre, 0);
    ASSERT_EQ(reference.info.pic_y, 8u);
    ASSERT_EQ(reference.info.frame_height, 48u);
    EXPECT_EQ(Shown(small), reference.pixels);
}

TEST_F(ViewTest, TwoViewsNameTheirTexturesByTheCounterAndReleaseThem)
{
    const Bytes data = NumberedVideo(3);
    // The counter runs for the whole program: the names follow from where it stands.
    const std::wstring one = std::to_wstring(IMTheoraView::s_textureCounter);
    const std::wstring two = std::to_wstring(IMTheoraView::s_textureCounter + 1);
    auto first = std::make_unique<IMTheoraView>();
    auto second = std::make_unique<IMTheoraView>();
    first->Open(data.data(), static_cast<int>(data.size()));
    second->Open(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(m_rm->FindTexture(L"IMTheoraView1" + one), first->GetTextureIndex());
    EXPECT_NE(m_rm->FindTexture(L"IMTheoraView2" + one), m_rm->FindTexture(L"IMTheoraView1" + one));
    EXPECT_EQ(m_rm->FindTexture(L"IMTheoraView1" + two), second->GetTextureIndex());
    const int unknown = m_rm->FindTexture(L"no such texture");
    first.reset();
    EXPECT_EQ(m_rm->FindTexture(L"IMTheoraView1" + one), unknown);
    EXPECT_EQ(m_rm->FindTexture(L"IMTheoraView2" + one), unknown);
    second.reset();
    EXPECT_EQ(m_rm->FindTexture(L"IMTheoraView2" + two), unknown);
}

TEST_F(ViewTest, PicturesTooSmallForWholeConverterRowsStillShowOnlyThemselves)
{
    // 8x1 pixels: a surface of 8x1 cannot take 16-pixel rows in pairs.
    const Bytes data = MakeVideo(Geometry{8, 1, 0, 0, 2}, [](int k, Picture& p) {
        std::fill(p.y.begin(), p.y.end(), static_cast<unsigned char>(235 - 100 * k));
    });
    IMTheoraView view;
    view.Open(data.data(), static_cast<int>(data.size()));
    view.GoToFrame(0);
    EXPECT_EQ(Shown(view), DecodeReference(data, 0).pixels);
}

TEST_F(ViewTest, DamagedVideosFailWithTheirMessage)
{
    const Bytes praise = Compiled("praise_video_0");
    const Bytes sound = Compiled("bravo_sound");
    const std::string text(20000, 'x');
    struct Case {
        const char* what;
        Bytes data;
        const char* message;
    };
    const std::vector<Case> table = {
        {"nothing", {}, "eof searched, terminate..."},
        {"no Ogg at all", Bytes(text.begin(), text.end()), "eof searched, terminate..."},
        {"cut inside the first page", Bytes(praise.begin(), praise.begin() + 30), "eof searched, terminate..."},
        {"an Ogg Vorbis sound", sound, "eof searched. terminate..."},
        {"cut inside the second page", Bytes(praise.begin(), praise.begin() + 200), "eof searched, terminate..."},
        {"cut after the comment header", FirstPages(EditPackets(praise, Keep), 2), "eof searched. terminate..."},
        {"a missing header page", DropPage(praise, 1), "error during ogg_stream_packetout"},
        {"headers out of order",
         EditPackets(praise, [](int i, std::vector<unsigned char>& p) { if (i == 1) p[0] = 0x82; }),
         "error during theora_decode_header (corrupt stream)"},
        {"a cut setup header", EditPackets(praise, [](int i, std::vector<unsigned char>& p) { if (i == 2) p.resize(9); }),
         "error during theora_decode_header (corrupt stream)"},
        // 4096 macroblocks a side would make the decoder ask for gigabytes.
        {"a coded frame far larger than any texture",
         EditPackets(praise,
                     [](int i, std::vector<unsigned char>& p) {
                         if (i == 0) p[10] = p[12] = 0x10, p[11] = p[13] = 0x00;
                     }),
         "error during theora_decode_header (corrupt stream)"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OpenError(c.data), c.message);
    }
}

TEST_F(ViewTest, AFrameThatCannotBeDecodedFailsThatRequestAndPlayGoesOnAfterARewind)
{
    const Bytes praise = Compiled("praise_video_0");
    std::vector<unsigned char> header;
    const Bytes broken = EditPackets(praise, [&](int i, std::vector<unsigned char>& p) {
        if (i == 0) header = p;
        if (i == 3 + 5) p = header;  // frame 5 is a header packet
    });
    IMTheoraView view;
    view.Open(broken.data(), static_cast<int>(broken.size()));
    view.GoToFrame(0);
    try {
        view.GoToFrame(4);
        FAIL() << "frame 5 decoded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "error during theora_decode_packetin...");
    }
    // The next request neither waits for a frame that never came nor loses the video.
    view.GoToFrame(1);
    view.GoToFrame(2);
    EXPECT_EQ(Shown(view), DecodeReference(praise, 2).pixels);
}

TEST_F(ViewTest, TruncatedAndScrambledVideosFailCleanlyOrPlayWhatTheyHold)
{
    const Bytes praise = Compiled("praise_video_0");
    std::vector<Bytes> variants;
    for (std::size_t cut = 1; cut < praise.size(); cut += praise.size() / 97) variants.emplace_back(praise.begin(), praise.begin() + static_cast<long>(cut));
    std::mt19937 random(1234);
    for (int i = 0; i < 40; ++i) {
        Bytes scrambled = praise;
        for (int n = 0; n < 8; ++n) scrambled[random() % scrambled.size()] ^= static_cast<unsigned char>(1 + random() % 255);
        variants.push_back(scrambled);
    }
    int opened = 0;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        IMTheoraView view;
        try {
            view.Open(variants[i].data(), static_cast<int>(variants[i].size()));
            ++opened;
            for (int frame = 0; frame < 30; ++frame) view.GoToFrame(frame);
            view.GoToFrame(3);
            EXPECT_LE(view.GetLastFrame(), 25);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(Messages().count(e.what()), 1u) << e.what();
        }
    }
    EXPECT_GT(opened, 0);
}

TEST_F(ViewTest, RewindingManyTimesLeaksNothing)
{
    // The leak checker at exit fails this test when a rewind loses the old stream's buffers.
    const Bytes praise = Compiled("praise_video_0");
    IMTheoraView view;
    view.Open(praise.data(), static_cast<int>(praise.size()));
    for (int i = 0; i < 200; ++i) {
        view.GoToFrame(12);
        view.GoToFrame(0);
    }
    view.GoToFrame(1);
    view.GoToFrame(2);
    EXPECT_EQ(Shown(view), DecodeReference(praise, 2).pixels);
}

TEST_F(ViewTest, ALostDeviceSkipsTheConversionButDecodingGoesOn)
{
    const Bytes data = NumberedVideo(20);
    IMTheoraView view;
    view.Open(data.data(), static_cast<int>(data.size()));
    view.GoToFrame(1);
    view.GoToFrame(2);
    platform::SoftwareDeviceControl::SetDisplayAvailable(false);
    view.GoToFrame(3);
    view.GoToFrame(40);
    EXPECT_EQ(view.GetCurrentFrame(), 40);
    EXPECT_EQ(view.GetLastFrame(), 19);
    platform::SoftwareDeviceControl::SetDisplayAvailable(true);
}
