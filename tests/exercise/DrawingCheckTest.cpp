// The geometric tests of the drawing check, the praise's generator and the start-time text.
#include <gtest/gtest.h>

#include <cmath>

#include "exercise/DrawingCheck.h"
#include "exercise/RuntimeRandom.h"
#include "exercise/StartTime.h"
#include "platform/sdl2/WindowPresenter.h"
#include "support/ScreenSizes.h"

TEST(DrawingCheck, DotReachIsStrictlyUnderFivePixels)
{
    const std::vector<Dot> dots{{100, 100}, {200, 100}, {102, 100}};
    struct Case {
        double x, y;
        std::optional<int> dot;
    };
    const Case cases[] = {
        {104.99, 100, 0},                       // 4.99 px
        {105.0, 100, 2},                        // exactly 5 px from dot 0, 3 px from dot 2
        {95.0, 100, std::nullopt},              // exactly 5 px, nothing nearer
        {95.01, 100, 0},
        {103.0, 104.0, 2},                      // exactly 5 px from dot 0 on a diagonal; dot 2 is nearer
        {101.0, 100.0, 0},                      // both reach it: the first in index order wins
        {200, 95.0, std::nullopt},
        {200, 95.01, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(FindDot(dots, c.x, c.y), c.dot);
    }
}

TEST(DrawingCheck, APressOnADotAsTheScaledWindowShowsItReachesThatDot)
{
    // Each picture's dots as its stage places them in the frame.
    const struct {
        const PictureTable& picture;
        POINT work;
    } stages[] = {{FirTreePicture(), {468, 116}},
                  {HousePicture(), {442, 160}},
                  {ShipPicture(), {425, 186}},
                  {UmbrellaPicture(), {454, 148}}};
    for (const auto& size : testing_support::kScreenSizes) {
        SCOPED_TRACE(testing_support::SizeName(size));
        platform::WindowPresenter presenter;
        presenter.Attach(nullptr, 800, 600);
        presenter.Resized(size.width, size.height);
        for (const auto& stage : stages) {
            for (const Dot& dot : stage.picture.dots) {
                // Every window pixel that shows the middle of the dot, where a pupil aims.
                const LONG x = stage.work.x + dot.x;
                const LONG y = stage.work.y + dot.y;
                const RECT shown = presenter.ToWindow(RECT{x - 2, y - 2, x + 3, y + 3});
                ASSERT_LT(shown.left, shown.right) << "dot at " << dot.x << "," << dot.y << " not on the window";
                for (LONG wy = shown.top; wy < shown.bottom; ++wy) {
                    for (LONG wx = shown.left; wx < shown.right; ++wx) {
                        const POINT p = presenter.ToFrame(static_cast<int>(wx), static_cast<int>(wy));
                        EXPECT_EQ(FindDot({dot}, p.x - stage.work.x, p.y - stage.work.y), 0)
                            << "window " << wx << "," << wy << " reaches " << p.x << "," << p.y << " for the dot at "
                            << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(DrawingCheck, CorridorIsUnderTenPixelsFromTheWholeLine)
{
    const Dot a{100, 100};
    const Dot b{200, 100};
    struct Case {
        const char* name;
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {"on the line", 150, 100, true},
        {"9.99 px off", 150, 109.99, true},
        {"10 px off", 150, 110.0, false},
        {"10 px off above", 150, 90.0, false},
        {"beyond the end, on the line", 260, 100, true},
        {"behind the start, 9 px off", 40, 91, true},
        {"on a dot", 100, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InCorridor(a, b, c.x, c.y), c.inside);
    }
    // A slanted line: 9.99 and 10 px along its normal.
    const Dot c{0, 0};
    const Dot d{30, 40};
    EXPECT_TRUE(InCorridor(c, d, 15 + 0.8 * 9.99, 20 - 0.6 * 9.99));
    EXPECT_FALSE(InCorridor(c, d, 15 + 0.8 * 10.01, 20 - 0.6 * 10.01));
    // Exactly 10 px with no rounding on the way (sides 10, 26 and 24): the limit itself is outside.
    EXPECT_FALSE(InCorridor(Dot{0, 0}, Dot{24, 0}, 0, 10));
}

TEST(DrawingCheck, ZeroLengthLineIsOutsideEverywhere)
{
    const Dot a{50, 50};
    EXPECT_FALSE(InCorridor(a, a, 50, 50));
    EXPECT_FALSE(InCorridor(a, a, 51, 50));
}

TEST(RuntimeRandom, SeedOneGivesTheKnownSequence)
{
    RuntimeSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(RuntimeRand(), value);
}

TEST(StartTime, EnglishMonthNamesAndTwoDigitFields)
{
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_isdst = -1;
    EXPECT_EQ(FormatStartTime(std::mktime(&t)), L"07-March-2024 09:05");
}
