// The compiled pictures: skin, stage pictures, praise cloud, keyboard hint, icon and blank-character picture.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "AssetDecode.h"
#include "PictureTable.h"
#include "platform/resources/Embedded.h"

using namespace assets_test;

namespace {

constexpr int kRgb = 2;
constexpr int kRgba = 6;

enum class Kind {
    Opaque,    // every pixel opaque, stored without alpha
    Button,    // a push button: all but its rounded rim takes the click
    Shaped,    // has transparent corners; its middle is opaque
    Selection, // the translucent selection bar
};

struct SkinCase {
    const char* name;
    int width, height;
    Kind kind;
};

// The default skin in its registration order.
const std::vector<SkinCase>& Skin()
{
    static const std::vector<SkinCase> table = {
        {"DefaultBackGround", 800, 600, Kind::Opaque},
        {"ExitButton", 21, 21, Kind::Opaque},
        {"PrintButton", 84, 47, Kind::Button},
        {"SaveAsButton", 148, 47, Kind::Button},
        {"RetryButton", 109, 47, Kind::Button},
        {"CloseButton", 111, 47, Kind::Button},
        {"StartPopStartButton", 84, 47, Kind::Button},
        {"EscButton", 37, 25, Kind::Shaped},
        {"F1Button", 37, 25, Kind::Shaped},
        {"F12Button", 37, 25, Kind::Shaped},
        {"SubmitButton", 109, 47, Kind::Button},
        {"OptionsButton", 109, 47, Kind::Button},
        {"CancelButton", 111, 47, Kind::Button},
        {"PrintButtonKlick", 84, 47, Kind::Button},
        {"SaveAsButtonKlick", 148, 47, Kind::Button},
        {"RetryButtonKlick", 109, 47, Kind::Button},
        {"CloseButtonKlick", 111, 47, Kind::Button},
        {"StartPopStartButtonKlick", 84, 47, Kind::Button},
        {"SubmitButtonKlick", 109, 47, Kind::Button},
        {"OptionsButtonKlick", 109, 47, Kind::Button},
        {"CancelButtonKlick", 111, 47, Kind::Button},
        {"PrintButtonNuv", 84, 47, Kind::Button},
        {"SaveAsButtonNuv", 148, 47, Kind::Button},
        {"RetryButtonNuv", 109, 47, Kind::Button},
        {"CloseButtonNuv", 111, 47, Kind::Button},
        {"StartPopStartButtonNuv", 84, 47, Kind::Button},
        {"SubmitButtonNuv", 109, 47, Kind::Button},
        {"OptionsButtonNuv", 109, 47, Kind::Button},
        {"CancelButtonNuv", 111, 47, Kind::Button},
        {"SliderSliderVertical", 19, 10, Kind::Shaped},
        {"SliderSliderVerticalHover", 19, 10, Kind::Shaped},
        {"SliderSliderHorizontal", 11, 20, Kind::Shaped},
        {"SliderSliderHorizontalHover", 11, 20, Kind::Shaped},
        {"ScrollSlider", 16, 2, Kind::Opaque},
        {"ScrollSliderHorizontal", 2, 16, Kind::Opaque},
        {"ScrollBackground", 16, 16, Kind::Opaque},
        {"ScrollButtonUp", 16, 16, Kind::Opaque},
        {"ScrollButtonDown", 16, 16, Kind::Opaque},
        {"CheckBoxUnchecked", 16, 16, Kind::Shaped},
        {"CheckBoxChecked", 16, 16, Kind::Shaped},
        {"RadioButtonUnchecked", 16, 16, Kind::Shaped},
        {"RadioButtonChecked", 16, 16, Kind::Shaped},
        {"CheckBoxDisUnchecked", 16, 16, Kind::Shaped},
        {"CheckBoxDisChecked", 16, 16, Kind::Shaped},
        {"RadioButtonDisUnchecked", 16, 16, Kind::Shaped},
        {"RadioButtonDisChecked", 16, 16, Kind::Shaped},
        {"EditBarBackGround", 1, 1, Kind::Opaque},
        {"EditBarCornerLT", 8, 8, Kind::Shaped},
        {"EditBarCornerRT", 8, 8, Kind::Shaped},
        {"EditBarCornerLB", 8, 8, Kind::Shaped},
        {"EditBarCornerRB", 8, 8, Kind::Shaped},
        {"EditBarBorderL", 8, 1, Kind::Shaped},
        {"EditBarBorderR", 8, 1, Kind::Shaped},
        {"EditBarBorderT", 1, 8, Kind::Shaped},
        {"EditBarBorderB", 1, 8, Kind::Shaped},
        {"EditBarKaretka", 1, 19, Kind::Opaque},
        {"SelectionMask", 1, 1, Kind::Selection},
    };
    return table;
}

Png Load(std::string_view name)
{
    const Bytes data = Array(name);
    EXPECT_FALSE(data.empty()) << name << " is not compiled in";
    Png png = DecodePng(data);
    EXPECT_TRUE(png.ok) << name << " does not decode";
    return png;
}

Png LoadResource(unsigned id)
{
    Png png = DecodePng(Resource(10, id));
    EXPECT_TRUE(png.ok) << "resource " << id << " does not decode";
    return png;
}

std::set<int> OpaquePixels(const Png& png)
{
    std::set<int> opaque;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            if (png.Alpha(x, y) == 255)
                opaque.insert(y * png.width + x);
    return opaque;
}

double MeanLuma(const Png& png)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            if (png.Alpha(x, y) == 255) {
                sum += png.Luma(x, y);
                ++n;
            }
    return n ? sum / n : 0;
}

bool IsPng(Bytes data)
{
    return data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

}  // namespace

TEST(SkinImages, AreCompiledInTheRegistrationOrderAtTheirSizes)
{
    std::set<std::string> names;
    for (const auto& c : Skin())
        names.insert(c.name);
    ASSERT_EQ(names.size(), 57u);
    std::vector<std::string> compiled;
    for (const auto* e : platform::AllEmbedded())
        if (e->type == 0 && names.count(e->name))
            compiled.push_back(e->name);
    ASSERT_EQ(compiled.size(), 57u);
    for (size_t i = 0; i < Skin().size(); ++i) {
        const auto& c = Skin()[i];
        EXPECT_EQ(compiled[i], c.name) << "position " << i + 1;
        const Png png = Load(c.name);
        EXPECT_EQ(png.width, c.width) << c.name;
        EXPECT_EQ(png.height, c.height) << c.name;
    }
}

TEST(SkinImages, PixelsThatTakeAClickAreOpaque)
{
    for (const auto& c : Skin()) {
        SCOPED_TRACE(c.name);
        const Png png = Load(c.name);
        switch (c.kind) {
        case Kind::Opaque:
            EXPECT_EQ(png.colourType, kRgb);
            EXPECT_EQ(OpaquePixels(png).size(), static_cast<size_t>(png.width * png.height));
            break;
        case Kind::Button:
            EXPECT_EQ(png.colourType, kRgba);
            for (int y = 4; y < png.height - 4; ++y)
                for (int x = 4; x < png.width - 4; ++x)
                    ASSERT_EQ(png.Alpha(x, y), 255) << "at " << x << "," << y;
            EXPECT_EQ(png.Alpha(0, 0), 0) << "the rounded corner stays out of the hit test";
            break;
        case Kind::Shaped:
            EXPECT_EQ(png.colourType, kRgba);
            EXPECT_EQ(png.Alpha(png.width / 2, png.height / 2), 255);
            break;
        case Kind::Selection:
            break;
        }
    }
}

TEST(SkinImages, HoverAndPressedLooksKeepTheOpaqueAreaOneBrighterOneDarker)
{
    for (const char* base : {"PrintButton", "SaveAsButton", "RetryButton", "CloseButton", "StartPopStartButton",
                             "SubmitButton", "OptionsButton", "CancelButton"}) {
        SCOPED_TRACE(base);
        const Png normal = Load(base);
        const Png hover = Load(std::string(base) + "Nuv");
        const Png pressed = Load(std::string(base) + "Klick");
        EXPECT_EQ(OpaquePixels(hover), OpaquePixels(normal));
        EXPECT_EQ(OpaquePixels(pressed), OpaquePixels(normal));
        EXPECT_GT(MeanLuma(hover), MeanLuma(normal) + 10);
        EXPECT_LT(MeanLuma(pressed), MeanLuma(normal) - 10);
    }
}

TEST(SkinImages, FixedColoursAreExact)
{
    const Png background = Load("DefaultBackGround");
    for (int y : {0, 63, 64, 599})
        for (int x : {0, 400, 799}) {
            const auto* p = background.At(x, y);
            const int expected = y < 64 ? 216 : 229;
            EXPECT_EQ(p[0], expected);
            EXPECT_EQ(p[1], expected + 1);
            EXPECT_EQ(p[2], expected + 1);
        }
    const Png white = Load("EditBarBackGround");
    EXPECT_EQ(white.rgba, (std::vector<std::uint8_t>{255, 255, 255, 255}));
    const Png caret = Load("EditBarKaretka");
    for (int y = 0; y < 19; ++y)
        EXPECT_EQ(std::vector<std::uint8_t>(caret.At(0, y), caret.At(0, y) + 4),
                  (std::vector<std::uint8_t>{0, 0, 0, 255}));
    const Png selection = Load("SelectionMask");
    EXPECT_EQ(selection.colourType, kRgba);
    EXPECT_EQ(selection.rgba, (std::vector<std::uint8_t>{0, 86, 255, 28}));
}

TEST(CompiledImages, AreEightBitPngsWithOnlyTheChunksTheDecoderTakesAsTheyAre)
{
    const std::set<std::string> allowed = {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"};
    int pngs = 0;
    for (const auto* e : platform::AllEmbedded()) {
        const Bytes data(e->data, e->size);
        if (!IsPng(data))
            continue;
        ++pngs;
        SCOPED_TRACE(e->name);
        const Png png = DecodePng(data);
        EXPECT_TRUE(png.ok);
        EXPECT_EQ(png.bitDepth, 8);
        ASSERT_FALSE(png.chunks.empty());
        EXPECT_EQ(png.chunks.front(), "IHDR");
        EXPECT_EQ(png.chunks.back(), "IEND");
        for (const auto& chunk : png.chunks)
            EXPECT_TRUE(allowed.count(chunk)) << "chunk " << chunk;
    }
    EXPECT_EQ(pngs, 57 + 9 + 1 + 4) << "skin, pictures 102-110, icon, cloud, keyboard, space bar, blank";
}

TEST(CompiledAssets, TogetherStayUnderFourMebibytes)
{
    size_t total = 0;
    for (const auto* e : platform::AllEmbedded())
        total += e->size;
    EXPECT_LT(total, 4u << 20);
}

TEST(StagePictures, CanvasesAndFinishedPicturesAreOpaqueAndOfTheSameSize)
{
    const Png stage = LoadResource(106);
    EXPECT_EQ(stage.width, 800);
    EXPECT_EQ(stage.height, 600);
    EXPECT_EQ(stage.colourType, kRgb);
    for (const auto& pic : Pictures()) {
        SCOPED_TRACE(pic.subject);
        const Png canvas = LoadResource(pic.canvas);
        const Png finished = LoadResource(pic.finished);
        EXPECT_EQ(canvas.colourType, kRgb);
        EXPECT_EQ(finished.colourType, kRgb);
        EXPECT_EQ(canvas.width, pic.width);
        EXPECT_EQ(canvas.height, pic.height);
        EXPECT_EQ(finished.width, canvas.width);
        EXPECT_EQ(finished.height, canvas.height);
    }
}

TEST(StagePictures, FinishedPicturesHaveADarkOutlineOnEverySegment)
{
    for (const auto& pic : Pictures()) {
        const Png finished = LoadResource(pic.finished);
        ASSERT_EQ(finished.width, pic.width);
        for (const auto& [a, b] : pic.segments) {
            const auto [ax, ay] = pic.dots[a];
            const auto [bx, by] = pic.dots[b];
            const int steps = static_cast<int>(std::ceil(std::hypot(bx - ax, by - ay)));
            for (int i = 0; i <= steps; ++i) {
                const int x = static_cast<int>(std::lround(ax + (bx - ax) * double(i) / steps));
                const int y = static_cast<int>(std::lround(ay + (by - ay) * double(i) / steps));
                ASSERT_LT(finished.Luma(x, y), 100)
                    << pic.subject << ": segment (" << a << ", " << b << ") is not drawn at " << x << "," << y;
            }
        }
    }
}

TEST(StagePictures, CanvasesLeaveTheDotsAndLinesToTheExercise)
{
    for (const auto& pic : Pictures()) {
        const Png canvas = LoadResource(pic.canvas);
        ASSERT_EQ(canvas.width, pic.width);
        // a line of the canvas may end at a dot, but the dot's filled disc is the exercise's to paint
        for (const auto& [x, y] : pic.dots) {
            int dark = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    dark += canvas.Luma(x + dx, y + dy) < 100;
            EXPECT_LT(dark, 20) << pic.subject << ": a dot is already drawn at " << x << "," << y;
        }
        for (const auto& [a, b] : pic.segments) {
            const int x = (pic.dots[a].first + pic.dots[b].first) / 2;
            const int y = (pic.dots[a].second + pic.dots[b].second) / 2;
            EXPECT_GT(canvas.Luma(x, y), 200) << pic.subject << ": segment (" << a << ", " << b << ") is drawn";
        }
    }
}

TEST(PraiseCloud, FramesTheVideoWithATransparentMiddleInsideItsRectangle)
{
    const Png cloud = Load("oblako_png");
    ASSERT_EQ(cloud.width, 506);
    ASSERT_EQ(cloud.height, 350);
    EXPECT_EQ(cloud.colourType, kRgba);
    EXPECT_EQ(cloud.Alpha(0, 0), 0);
    EXPECT_EQ(cloud.Alpha(505, 349), 0);
    EXPECT_EQ(cloud.Alpha(253, 176), 0);

    // the middle: every see-through pixel reachable from the centre
    std::vector<bool> middle(static_cast<size_t>(cloud.width * cloud.height));
    std::vector<std::pair<int, int>> todo = {{253, 176}};
    middle[176 * 506 + 253] = true;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        ASSERT_TRUE(x >= 94 && x <= 406 && y >= 81 && y <= 274) << "the middle reaches " << x << "," << y;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            const size_t i = static_cast<size_t>(ny * 506 + nx);
            if (!middle[i] && cloud.Alpha(nx, ny) < 255) {
                middle[i] = true;
                todo.emplace_back(nx, ny);
            }
        }
    }
    for (int y = 76; y < 276; ++y) {
        for (int x = 93; x < 413; ++x) {
            if (!middle[static_cast<size_t>(y * 506 + x)]) {
                ASSERT_EQ(cloud.Alpha(x, y), 255) << "the video would show through at " << x << "," << y;
            }
        }
    }
    // the ring's body has the cloud's colour
    const auto* body = cloud.At(253, 40);
    EXPECT_EQ(std::vector<int>(body, body + 4), (std::vector<int>{237, 255, 253, 255}));
}

TEST(KeyboardHint, SpaceBarPictureCoversTheKeyboardsSpaceBar)
{
    const Png keyboard = Load("KEYBOARDPIC");
    const Png space = Load("KEYSPACE");
    ASSERT_EQ(keyboard.width, 524);
    ASSERT_EQ(keyboard.height, 230);
    ASSERT_EQ(space.width, 112);
    ASSERT_EQ(space.height, 14);
    EXPECT_EQ(OpaquePixels(space).size(), 112u * 14u);
    // the face of the keyboard's space bar is one plain colour that ends exactly at the highlighted picture's edge
    const auto* face = keyboard.At(130, 155);
    const std::vector<int> faceColour(face, face + 4);
    EXPECT_EQ(faceColour[3], 255);
    for (int y = 155; y < 169; ++y)
        for (int x = 130; x < 242; ++x)
            ASSERT_EQ(std::vector<int>(keyboard.At(x, y), keyboard.At(x, y) + 4), faceColour) << x << "," << y;
    for (const auto& [x, y] : {std::pair{128, 162}, {243, 162}, {186, 153}, {186, 170}})
        EXPECT_NE(std::vector<int>(keyboard.At(x, y), keyboard.At(x, y) + 4), faceColour) << x << "," << y;
    // and the highlight stands out from it
    EXPECT_GT(std::abs(space.Luma(56, 9) - keyboard.Luma(186, 162)) + std::abs(space.At(56, 9)[2] - face[2]), 40);
}

TEST(SmallImages, IconAndBlankCharacterPicture)
{
    const Png icon = DecodePng(Resource(14, 500));
    ASSERT_TRUE(icon.ok);
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    EXPECT_EQ(icon.colourType, kRgba);
    EXPECT_EQ(icon.Alpha(0, 0), 0);
    EXPECT_EQ(icon.Alpha(16, 16), 255);

    const Png blank = Load("blank_png");
    EXPECT_EQ(blank.width, 1);
    EXPECT_EQ(blank.height, 1);
    EXPECT_EQ(blank.rgba, (std::vector<std::uint8_t>{255, 255, 255, 0}));
}
