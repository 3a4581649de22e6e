// The real backend's presentation: which part of a frame changed, where the letterboxed frame's pixels are, and
// that a scaled frame sent in parts shows exactly what it shows sent whole.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sdl2/WindowPresenter.h"
#include "support/ScreenSizes.h"

using platform::WindowPresenter;
using testing_support::kScreenSizes;
using testing_support::ScreenSize;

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

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;
constexpr int kFramePitch = kFrameWidth * 4;
constexpr RECT kWholeFrame{0, 0, kFrameWidth, kFrameHeight};
// What an expose leaves in the window before the program repaints it.
constexpr std::uint32_t kJunk = 0x005A3C1Eu;

// A window of SDL's dummy driver: a surface of the size asked for, shown nowhere.
class DummyWindow {
public:
    DummyWindow(int width, int height)
    {
        // The dummy driver serves only when asked for by name, whatever the environment says.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        m_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (m_video) m_window = SDL_CreateWindow("presenter", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    }
    ~DummyWindow()
    {
        if (m_window != nullptr) SDL_DestroyWindow(m_window);
        if (m_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    DummyWindow(const DummyWindow&) = delete;
    DummyWindow& operator=(const DummyWindow&) = delete;

    SDL_Window* Get() const { return m_window; }

    // The window's pixels, a word each, the byte it ignores cleared.
    std::vector<std::uint32_t> Pixels() const
    {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        std::vector<std::uint32_t> out;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                      static_cast<std::ptrdiff_t>(y) * surface->pitch);
            for (int x = 0; x < surface->w; ++x) out.push_back(row[x] & 0xFFFFFFu);
        }
        return out;
    }

    void Fill(std::uint32_t rgb) const
    {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
    }

private:
    bool m_video = false;
    SDL_Window* m_window = nullptr;
};

// An 800x600 frame of B, G, R, A bytes in which neighbouring pixels differ, so a pixel shown one place off shows.
struct Frame {
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);

    // Paints the rectangle with the pattern of `seed`.
    void Paint(const RECT& r, std::uint32_t seed)
    {
        for (LONG y = r.top; y < r.bottom; ++y) {
            for (LONG x = r.left; x < r.right; ++x) {
                const auto h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                               seed * 83492791u;
                pixels[static_cast<std::size_t>(y) * kFrameWidth + static_cast<std::size_t>(x)] =
                    0xFF000000u | (h & 0xFFFFFFu);
            }
        }
    }
};

// A presenter on a dummy window of the size.
struct Screen {
    explicit Screen(const ScreenSize& size) : window(size.width, size.height)
    {
        if (window.Get() != nullptr) presenter.Attach(window.Get(), kFrameWidth, kFrameHeight);
    }
    void Send(const Frame& frame, const RECT* area)
    {
        presenter.Present(reinterpret_cast<const std::uint8_t*>(frame.pixels.data()), kFrameWidth, kFrameHeight,
                          kFramePitch, area);
    }

    DummyWindow window;
    WindowPresenter presenter;
};

testing::AssertionResult SameWindow(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                                    int width)
{
    if (got.size() != want.size()) return testing::AssertionFailure() << "window sizes differ";
    std::size_t differing = 0, first = got.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        if (differing++ == 0) first = i;
    }
    if (differing == 0) return testing::AssertionSuccess();
    const auto w = static_cast<std::size_t>(width);
    return testing::AssertionFailure() << differing << " window pixels differ, the first at (" << first % w << ", "
                                       << first / w << "): " << std::hex << got[first] << " instead of " << want[first];
}

struct Parts {
    const char* name;
    std::vector<RECT> rects;
};

const Parts kParts[] = {
    {"OnePixel", {{401, 299, 402, 300}}},
    {"StrokeBox", {{463, 215, 479, 233}}},
    {"DragBoxes", {{463, 215, 479, 233}, {470, 222, 486, 240}, {477, 229, 493, 247}, {471, 236, 487, 254}}},
    {"TopEdge", {{0, 0, 800, 3}}},
    {"BottomEdge", {{0, 597, 800, 600}}},
    {"LeftEdge", {{0, 0, 3, 600}}},
    {"RightEdge", {{797, 0, 800, 600}}},
    {"TopLeftCorner", {{0, 0, 5, 5}}},
    {"TopRightCorner", {{795, 0, 800, 5}}},
    {"BottomLeftCorner", {{0, 595, 5, 600}}},
    {"BottomRightCorner", {{795, 595, 800, 600}}},
    {"WholeFrame", {{0, 0, 800, 600}}},
};

// Whether the caller says what changed, or the presenter finds it by comparing frames.
enum class Changed { Told, Found };

const char* ChangedName(Changed changed) { return changed == Changed::Told ? "Told" : "Found"; }

void PrintTo(const Parts& parts, std::ostream* out) { *out << parts.name; }
void PrintTo(Changed changed, std::ostream* out) { *out << ChangedName(changed); }

using ScaledPartsCase = std::tuple<ScreenSize, Parts, Changed>;

std::string CaseName(const testing::TestParamInfo<ScaledPartsCase>& info)
{
    const auto& [size, parts, changed] = info.param;
    return "Window" + testing_support::SizeName(size) + "_" + parts.name + "_" + ChangedName(changed);
}

class ScaledParts : public testing::TestWithParam<ScaledPartsCase> {};

INSTANTIATE_TEST_SUITE_P(Windows, ScaledParts,
                         testing::Combine(testing::ValuesIn(kScreenSizes), testing::ValuesIn(kParts),
                                          testing::Values(Changed::Told, Changed::Found)),
                         CaseName);

}  // namespace

TEST_P(ScaledParts, FrameSentInPartsShowsWhatItShowsSentWhole)
{
    const auto& [size, parts, changed] = GetParam();
    Screen screen(size);
    ASSERT_NE(screen.window.Get(), nullptr) << SDL_GetError();
    Frame frame;
    frame.Paint(kWholeFrame, 1);
    const bool told = changed == Changed::Told;
    screen.Send(frame, told ? &kWholeFrame : nullptr);
    for (const RECT& part : parts.rects) {
        frame.Paint(part, 2);
        screen.Send(frame, told ? &part : nullptr);
    }
    const auto inParts = screen.window.Pixels();

    screen.window.Fill(kJunk);
    screen.presenter.Invalidate();
    screen.Send(frame, &kWholeFrame);
    EXPECT_TRUE(SameWindow(inParts, screen.window.Pixels(), size.width));
}

TEST(WindowPresenterOnAWindow, AfterAnExposeAnyPartRepaintsTheFrameAndItsBars)
{
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(testing_support::SizeName(size));
        Screen screen(size);
        ASSERT_NE(screen.window.Get(), nullptr) << SDL_GetError();
        Frame frame;
        frame.Paint(kWholeFrame, 1);
        screen.Send(frame, &kWholeFrame);
        const auto before = screen.window.Pixels();

        screen.window.Fill(kJunk);
        screen.presenter.Invalidate();
        const RECT onePixel{401, 299, 402, 300};
        screen.Send(frame, &onePixel);
        EXPECT_TRUE(SameWindow(screen.window.Pixels(), before, size.width));
    }
}

// A window that keeps one side when it is resized: the frame is laid out anew and shown as on a window of that size
// from the start, whether the presenter is told of the new size or finds it on the window's surface.
TEST(WindowPresenterOnAWindow, AfterAResizeThatKeepsOneSideTheFrameShowsLaidOutAnew)
{
    Frame frame;
    frame.Paint(kWholeFrame, 1);
    const ScreenSize kept[] = {{1024, 600}, {800, 480}};
    for (const ScreenSize& size : kept) {
        std::vector<std::uint32_t> fromTheStart;
        {
            Screen screen(size);
            ASSERT_NE(screen.window.Get(), nullptr) << SDL_GetError();
            screen.Send(frame, nullptr);
            fromTheStart = screen.window.Pixels();
        }
        for (const bool told : {true, false}) {
            SCOPED_TRACE(testing_support::SizeName(size) + (told ? ", told" : ", found on the surface"));
            Screen screen(ScreenSize{kFrameWidth, kFrameHeight});
            ASSERT_NE(screen.window.Get(), nullptr) << SDL_GetError();
            screen.Send(frame, nullptr);
            SDL_SetWindowSize(screen.window.Get(), size.width, size.height);
            screen.window.Fill(kJunk);
            if (told) screen.presenter.Resized(size.width, size.height);
            screen.Send(frame, nullptr);
            EXPECT_TRUE(SameWindow(screen.window.Pixels(), fromTheStart, size.width));
        }
    }
}

namespace {

// A frame pixel's colour that tells where it is: its coordinates, one more than they are so that none is black.
std::uint32_t Coordinates(LONG x, LONG y)
{
    return static_cast<std::uint32_t>(y + 1) << 12 | static_cast<std::uint32_t>(x + 1);
}

}  // namespace

TEST(WindowPresenterOnAWindow, EveryWindowPixelShowsTheFramePixelItMapsTo)
{
    Frame frame;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            frame.pixels[static_cast<std::size_t>(y) * kFrameWidth + static_cast<std::size_t>(x)] =
                0xFF000000u | Coordinates(x, y);
        }
    }
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(testing_support::SizeName(size));
        Screen screen(size);
        ASSERT_NE(screen.window.Get(), nullptr) << SDL_GetError();
        screen.Send(frame, nullptr);
        const auto shown = screen.window.Pixels();
        // What the window should show: under each pixel the frame pixel that a press there reaches, black on the bars.
        std::vector<std::uint32_t> reached;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const POINT p = screen.presenter.ToFrame(x, y);
                const bool inside = p.x >= 0 && p.x < kFrameWidth && p.y >= 0 && p.y < kFrameHeight;
                reached.push_back(inside ? Coordinates(p.x, p.y) : 0);
            }
        }
        EXPECT_TRUE(SameWindow(shown, reached, size.width));
    }
}
