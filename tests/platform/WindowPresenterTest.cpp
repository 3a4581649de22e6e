// The real backend's presentation: which part of a frame changed, and where the letterboxed frame's pixels are.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl2/WindowPresenter.h"

using platform::WindowPresenter;

TEST(WindowPresenter, ChangedRectHoldsEveryDifferingPixel)
{
    constexpr int w = 16, h = 8, pitch = w * 4;
    struct Case {
        const char* name;
        std::vector<POINT> changed;
        std::optional<RECT> expected;
    };
    const Case cases[] = {
        {"nothing", {}, std::nullopt},
        {"one pixel", {{3, 2}}, RECT{3, 2, 4, 3}},
        {"corners", {{0, 0}, {15, 7}}, RECT{0, 0, 16, 8}},
        {"two rows apart", {{5, 1}, {9, 6}}, RECT{5, 1, 10, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> before(pitch * h, 7), after(pitch * h, 7);
        for (POINT p : c.changed) after[static_cast<std::size_t>(p.y * pitch + p.x * 4 + 1)] = 9;
        const auto got = WindowPresenter::ChangedRect(before.data(), after.data(), w, h, pitch);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->left, c.expected->left);
            EXPECT_EQ(got->top, c.expected->top);
            EXPECT_EQ(got->right, c.expected->right);
            EXPECT_EQ(got->bottom, c.expected->bottom);
        }
    }
}

TEST(WindowPresenter, WindowPointsMapThroughTheLetterbox)
{
    WindowPresenter presenter;
    presenter.Attach(nullptr, 800, 600);
    struct Case {
        int windowWidth, windowHeight;
        POINT window;
        POINT frame;
    };
    const Case cases[] = {
        {800, 600, {0, 0}, {0, 0}},
        {800, 600, {799, 599}, {799, 599}},
        {1920, 1080, {240, 0}, {0, 0}},        // bars left and right
        {1920, 1080, {1679, 1079}, {799, 599}},
        {1920, 1080, {239, 10}, {-1, 5}},      // on the bar: outside the frame
        {1600, 1200, {800, 600}, {400, 300}},  // twice the size, no bars
        {1280, 1024, {0, 32}, {0, 0}},         // bars above and below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight);
        presenter.Resized(c.windowWidth, c.windowHeight);
        const POINT p = presenter.ToFrame(c.window.x, c.window.y);
        EXPECT_EQ(p.x, c.frame.x);
        EXPECT_EQ(p.y, c.frame.y);
    }
}
