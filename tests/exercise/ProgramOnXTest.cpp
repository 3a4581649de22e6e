// The real program on an X server: a Cyrillic name typed into the start screen with xdotool, Enter to the
// instruction, past it with Esc, and a drag with xdotool along the fir tree's contour completes the picture. And its
// surroundings: no display, no sound card, its pointer and icon, a termination signal, its window killed from outside,
// its X server gone.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ScopedDataHome.h"
#include "assets/AssetDecode.h"
#include "exercise/App.h"
#include "exercise/Pictures.h"
#include "ProgramProcess.h"
#include "framework/edit/IMEditBar.h"
#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl2/WindowPresenter.h"
#include "platform/win/Types.h"

namespace {

using namespace program_testing;

const std::string kTitle = "04829";

struct Frame {
    std::vector<unsigned long> pixels;
    unsigned long At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)]; }
};

// The X server's screen, empty when it cannot be read.
Frame Grab(const std::string& display)
{
    Frame screen;
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return screen;
    XImage* image = XGetImage(connection, DefaultRootWindow(connection), 0, 0, 800, 600, AllPlanes, ZPixmap);
    if (image != nullptr) {
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) screen.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        }
        XDestroyImage(image);
    }
    XCloseDisplay(connection);
    return screen;
}

unsigned long Rgb(const assets_test::Png& png, int x, int y)
{
    const std::uint8_t* p = png.At(x, y);
    return (static_cast<unsigned long>(p[0]) << 16) | (static_cast<unsigned long>(p[1]) << 8) | p[2];
}

// The praise's cloud lies over the left edge of the work picture while the finished picture is shown.
constexpr RECT kPraiseCloud{10, 10, 516, 360};

// The share of a picture's own pixels (those the other one does not have) that the screen shows at that place,
// outside the praise's cloud.
double Shown(const Frame& screen, const assets_test::Png& picture, const assets_test::Png& other, POINT at)
{
    if (screen.pixels.empty()) return 0.0;
    int differing = 0, shown = 0;
    for (int y = 0; y < picture.height; y += 5) {
        for (int x = 0; x < picture.width; x += 5) {
            if (Rgb(picture, x, y) == Rgb(other, x, y)) continue;
            if (at.x + x < kPraiseCloud.right && at.y + y < kPraiseCloud.bottom) continue;
            ++differing;
            if (screen.At(at.x + x, at.y + y) == Rgb(picture, x, y)) ++shown;
        }
    }
    return differing == 0 ? 0.0 : static_cast<double>(shown) / differing;
}

// The start screen's edit bar, left of its caret, as the headless backend draws it with the name typed: the same
// software renderer and fonts draw the real window.
struct EditBarText {
    Frame screen;
    RECT area{0, 0, 0, 0};
};

EditBarText HeadlessEditBarText(const std::u32string& name)
{
    EditBarText out;
    platform::SoftwareDeviceControl::Reset();
    platform::HeadlessBackend& backend = platform::UseHeadless();
    IMApp<App>* app = IMApp<App>::Instance(L"04829 Игра «Кримбель»");
    app->ShowStartScreen();
    MSG msg{};
    for (int i = 0; i < 20; ++i) IMWindow::RunPass(msg, 0);
    backend.Text(name);
    for (int i = 0; i < 20; ++i) IMWindow::RunPass(msg, 0);
    for (IMControl* c : app->GetWindow()->GetLayers().at(0)) {
        auto* panel = dynamic_cast<IMDialogBase<IMEmptyView>*>(c);
        if (panel == nullptr || dynamic_cast<IMEditBar*>(panel->GetFocused()) == nullptr) continue;
        auto* bar = static_cast<IMEditBar*>(panel->GetFocused());
        const POINT at = bar->GetPosition();
        out.area = RECT{at.x + 1, at.y + 1, at.x + bar->GetEdit()->GetCaret()->GetRect().left, at.y + bar->GetHeight() - 1};
    }
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) out.screen.pixels.push_back(backend.PixelAt(x, y) & 0xFFFFFF);
    }
    IMApp<App>::Release();
    return out;
}

// The pixels of the area that differ between the two screens; all of them when one could not be read.
int Differing(const Frame& a, const Frame& b, const RECT& area)
{
    if (a.pixels.empty() || b.pixels.empty()) return (area.right - area.left) * (area.bottom - area.top);
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    }
    return n;
}

}  // namespace

// Each step waits for what the screen shows, never for a fixed time: on a busy machine the sanitized program may
// take seconds for what it does in milliseconds elsewhere.
TEST(ProgramOnX, ACyrillicNameIsTypedThenEnterAndEscLeadToTheFirTreeWhichADragCompletes)
{
    PrivateXServer x;
    ASSERT_TRUE(x.Running()) << x.Failures();
    const exercise_testing::ScopedDataHome dataHome;
    Process program({DOTDRAWING_PATH}, {{"DISPLAY", x.Display()}});
    ASSERT_TRUE(x.WaitForWindow(program, kTitle));
    const auto screen = [&] { return Grab(x.Display()); };

    // The program opens with the start screen, its edit bar holding the focus.
    const EditBarText typed = HeadlessEditBarText(U"Аня Ёлкина");
    ASSERT_GT(typed.area.right - typed.area.left, 60) << "the name takes room in the edit bar";
    const RECT aboveTheName{0, 0, 800, typed.area.top - 2};
    ASSERT_TRUE(WaitUntil([&] { return Differing(screen(), typed.screen, aboveTheName) == 0; }))
        << "the start screen is drawn as headless; the program " << program.Describe();
    const Frame empty = screen();
    EXPECT_GT(Differing(empty, typed.screen, typed.area), 50) << "the empty edit bar differs from the named one";
    // xdotool maps each letter that the keyboard lacks onto a spare key just before pressing it: the window must
    // have read one mapping before the next replaces it.
    ASSERT_EQ(x.Shell("xdotool type --delay 250 'Аня Ёлкина'"), 0);
    EXPECT_TRUE(WaitUntil([&] { return Differing(screen(), typed.screen, typed.area) == 0; }))
        << "the window's edit bar shows the name as typed";

    // Enter opens the instruction over the whole screen; Esc skips it to the first picture.
    ASSERT_EQ(x.Shell("xdotool key Return"), 0);
    EXPECT_TRUE(WaitUntil([&] {
        return Differing(screen(), empty, typed.area) > (typed.area.right - typed.area.left) * 10;
    })) << "the instruction covers the start screen";
    ASSERT_EQ(x.Shell("xdotool key Escape"), 0);

    const auto finished = assets_test::DecodePng(assets_test::Resource(10, 109));
    const auto canvas = assets_test::DecodePng(assets_test::Resource(10, 102));
    ASSERT_TRUE(finished.ok && canvas.ok);
    const POINT work{468, 116};
    ASSERT_TRUE(WaitUntil([&] { return Shown(screen(), canvas, finished, work) > 0.9; }))
        << "the fir tree's work picture is shown; the program " << program.Describe();
    EXPECT_LT(Shown(screen(), finished, canvas, work), 0.1);

    const PictureTable& tree = FirTreePicture();
    std::string command = "xdotool mousemove " + std::to_string(work.x + tree.dots[0].x) + " " +
                          std::to_string(work.y + tree.dots[0].y) + " mousedown 1";
    for (std::size_t i = 1; i <= tree.dots.size(); ++i) {
        const Dot& a = tree.dots[i - 1];
        const Dot& b = tree.dots[i % tree.dots.size()];
        const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 3));
        for (int s = 1; s <= steps; ++s) {
            const long px = work.x + a.x + std::lround((b.x - a.x) * s / double(steps));
            const long py = work.y + a.y + std::lround((b.y - a.y) * s / double(steps));
            command += " mousemove " + std::to_string(px) + " " + std::to_string(py);
        }
    }
    command += " mouseup 1";
    ASSERT_EQ(x.Shell(command), 0);

    // The praise shows the finished picture only for its video's length.
    EXPECT_TRUE(WaitUntil([&] { return Shown(screen(), finished, canvas, work) >= 0.95; }))
        << "the finished colour picture replaces the work picture; the program " << program.Describe();
}

namespace {

int Count(const std::vector<std::string>& lines, const std::string& part)
{
    int n = 0;
    for (const auto& line : lines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

struct NoDisplay {
    const char* name;
    bool set;  // to a display nobody serves, else unset
};

void PrintTo(const NoDisplay& p, std::ostream* out) { *out << p.name; }

class ProgramStart : public ::testing::TestWithParam<NoDisplay> {};

INSTANTIATE_TEST_SUITE_P(Displays, ProgramStart,
                         ::testing::Values(NoDisplay{"DisplayUnset", false}, NoDisplay{"NobodyOnTheDisplay", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(ProgramStart, WithoutADisplayItSaysSoInOneLineAndFails)
{
    const std::string err = TempPath("no_display");
    const auto display = GetParam().set ? std::optional(UnusedDisplay()) : std::nullopt;
    Process program({DOTDRAWING_PATH},
                    {{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}, err);
    ASSERT_TRUE(program.Started());
    const auto status = program.WaitEnd(kPatience);
    ASSERT_TRUE(status) << "the program runs on with nothing to show: " << program.Describe();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << program.Describe();
    const auto lines = Lines(err);
    std::filesystem::remove(err);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.front() + "...");
    EXPECT_EQ(Count(lines, "No display reachable"), 1) << lines.front();
}

TEST(ProgramOnX, WithoutASoundCardItSaysSoInOneLine)
{
    PrivateXServer x;
    ASSERT_TRUE(x.Running()) << x.Failures();
    const std::string err = TempPath("no_card");
    const std::string config = TempPath("no_card_alsa.conf");
    // Whatever the machine has, ALSA's default output names a card that does not exist.
    std::ofstream(config) << "pcm.!default { type hw card NoSuchCard }\n";
    Process program({DOTDRAWING_PATH},
                    {{"DISPLAY", x.Display()}, {"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", config}}, err);
    ASSERT_TRUE(x.WaitForWindow(program, kTitle));
    // The device is opened on a thread of its own, perhaps only after the window shows.
    EXPECT_TRUE(WaitUntil([&] { return Count(Lines(err), "No sound device") != 0; }, kPatience,
                          std::chrono::milliseconds(20)))
        << program.Describe();
    kill(program.Pid(), SIGTERM);
    ASSERT_TRUE(program.WaitEnd(kPatience)) << program.Describe();
    const auto lines = Lines(err);
    std::filesystem::remove(err);
    std::filesystem::remove(config);
    EXPECT_EQ(Count(lines, "No sound device"), 1);
    EXPECT_EQ(Count(lines, "ALSA"), 0) << "the sound library's own lines stay off standard error";
}

namespace {

// The program's window, 0 when none is shown.
unsigned long ProgramWindow(const PrivateXServer& x)
{
    const std::string command = "DISPLAY=" + x.Display() + " xdotool search --onlyvisible --name '^" + kTitle + "'";
    FILE* search = popen(command.c_str(), "r");
    if (search == nullptr) return 0;
    unsigned long window = 0;
    if (std::fscanf(search, "%lu", &window) != 1) window = 0;
    pclose(search);
    return window;
}

// The pointer as the server shows it where it stands.
struct PointerImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<unsigned long> argb;
    bool operator==(const PointerImage&) const = default;
};

PointerImage PointerShown(Display* display)
{
    PointerImage shown;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) return shown;
    shown.width = image->width;
    shown.height = image->height;
    shown.hotX = image->xhot;
    shown.hotY = image->yhot;
    shown.argb.assign(image->pixels, image->pixels + static_cast<std::size_t>(image->width) * image->height);
    XFree(image);
    return shown;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

// Where no desktop runs, a window that names no pointer of its own shows the root window's X.
TEST(ProgramOnX, ItsWindowShowsTheArrowPointerAndCarriesTheProgramsIcon)
{
    PrivateXServer x;
    ASSERT_TRUE(x.Running()) << x.Failures();
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(x.Display().c_str()));
    ASSERT_NE(display, nullptr);
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(display.get(), &eventBase, &errorBase)) << "the X server reads no pointer";

    // The root window's own pointer, and the arrow as this machine's cursor theme draws it, shown there for a moment.
    const Window root = DefaultRootWindow(display.get());
    const PointerImage rootPointer = PointerShown(display.get());
    const Cursor arrowCursor = XCreateFontCursor(display.get(), XC_left_ptr);
    XDefineCursor(display.get(), root, arrowCursor);
    XSync(display.get(), False);
    const PointerImage arrow = PointerShown(display.get());
    XUndefineCursor(display.get(), root);
    XFreeCursor(display.get(), arrowCursor);
    XSync(display.get(), False);
    ASSERT_FALSE(arrow.argb.empty());
    ASSERT_NE(arrow, rootPointer) << "the arrow and the root window's pointer look alike";
    ASSERT_EQ(PointerShown(display.get()), rootPointer);

    Process program({DOTDRAWING_PATH}, {{"DISPLAY", x.Display()}});
    ASSERT_TRUE(x.WaitForWindow(program, kTitle));
    ASSERT_EQ(x.Shell("xdotool mousemove 400 300"), 0);
    EXPECT_TRUE(WaitUntil([&] { return PointerShown(display.get()) == arrow; }, kPatience,
                          std::chrono::milliseconds(20)))
        << (PointerShown(display.get()) == rootPointer ? "the root window's pointer shows over the window"
                                                       : "another pointer shows over the window");

    // The icon as 32-bit cardinals: width, height, then the pixels as ARGB rows.
    const unsigned long window = ProgramWindow(x);
    ASSERT_NE(window, 0ul);
    const Atom iconProperty = XInternAtom(display.get(), "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display.get(), window, iconProperty, 0, 1L << 20, False, XA_CARDINAL, &type, &format,
                                 &count, &after, &data),
              Success);
    const std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    ASSERT_EQ(type, XA_CARDINAL) << "the window carries no icon";
    ASSERT_EQ(format, 32);
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    const auto icon = assets_test::DecodePng(assets_test::Resource(14, 500));
    ASSERT_TRUE(icon.ok);
    ASSERT_GE(count, 2u);
    EXPECT_EQ(values[0], static_cast<unsigned long>(icon.width));
    EXPECT_EQ(values[1], static_cast<unsigned long>(icon.height));
    ASSERT_EQ(count, 2 + static_cast<unsigned long>(icon.width) * icon.height);
    int differing = 0;
    for (int row = 0; row < icon.height; ++row) {
        for (int column = 0; column < icon.width; ++column) {
            const unsigned long alpha = static_cast<unsigned long>(icon.Alpha(column, row));
            const unsigned long argb = alpha << 24 | Rgb(icon, column, row);
            // Xlib widens each 32-bit value to a long with its sign.
            const unsigned long shown = values[2 + static_cast<std::size_t>(row) * icon.width + column] & 0xFFFFFFFFul;
            differing += shown == argb ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0) << "icon pixels differ from the program's icon";
}

TEST(ProgramOnX, ATerminationSignalClosesItAsTheSystemsCloseDoes)
{
    PrivateXServer x;
    ASSERT_TRUE(x.Running()) << x.Failures();
    Process program({DOTDRAWING_PATH}, {{"DISPLAY", x.Display()}});
    ASSERT_TRUE(x.WaitForWindow(program, kTitle));
    kill(program.Pid(), SIGTERM);
    const auto status = program.WaitEnd(kPatience);
    ASSERT_TRUE(status) << "still running after SIGTERM: " << program.Describe();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "ended through its close: " << program.Describe();
}

namespace {

// Ends the program's window from another client: true when that went through.
using WindowEnd = bool (*)(const PrivateXServer& x);

bool KillItsClient(const PrivateXServer& x)
{
    return x.Shell("xdotool search --onlyvisible --name '^" + kTitle + "' windowkill") == 0;
}

bool DestroyIt(const PrivateXServer& x)
{
    const unsigned long window = ProgramWindow(x);
    Display* display = XOpenDisplay(x.Display().c_str());
    if (window == 0 || display == nullptr) {
        if (display != nullptr) XCloseDisplay(display);
        return false;
    }
    XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

struct FromOutside {
    const char* name;
    WindowEnd end;
    const char* told;  // what a user reads on standard error, null when nothing
};

void PrintTo(const FromOutside& p, std::ostream* out) { *out << p.name; }

class WindowFromOutside : public ::testing::TestWithParam<FromOutside> {};

INSTANTIATE_TEST_SUITE_P(
    Ends, WindowFromOutside,
    ::testing::Values(FromOutside{"KilledWithItsClient", &KillItsClient, "The window was closed from outside"},
                      FromOutside{"DestroyedByAnotherClient", &DestroyIt, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(WindowFromOutside, EndsTheProgramAsACloseDoes)
{
    PrivateXServer x;
    ASSERT_TRUE(x.Running()) << x.Failures();
    const std::string err = TempPath("window_from_outside");
    // What a user must know shows without the debug output.
    Process program({DOTDRAWING_PATH}, {{"DISPLAY", x.Display()}, {"IM_DEBUG_OUTPUT", std::nullopt}}, err);
    ASSERT_TRUE(x.WaitForWindow(program, kTitle));
    ASSERT_TRUE(GetParam().end(x));
    const auto status = program.WaitEnd(kPatience);
    const std::string described = program.Describe();
    const auto lines = Lines(err);
    std::filesystem::remove(err);
    ASSERT_TRUE(status) << "still running with its window gone: " << described;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << described;
    EXPECT_EQ(Count(lines, "X Error") + Count(lines, "X connection"), 0) << "no X error";
    if (GetParam().told != nullptr) {
        EXPECT_EQ(Count(lines, GetParam().told), 1) << described;
    }
}

TEST(ProgramOnX, EndsSoonAfterItsXServerGoesAway)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        PrivateXServer x;
        ASSERT_TRUE(x.Running()) << x.Failures();
        // What a user must know shows without the debug output.
        Process program({DOTDRAWING_PATH}, {{"DISPLAY", x.Display()}, {"IM_DEBUG_OUTPUT", std::nullopt}});
        ASSERT_TRUE(x.WaitForWindow(program, kTitle));
        kill(x.Server().Pid(), signal);
        const auto gone = Clock::now();
        ASSERT_TRUE(x.Server().WaitEnd(kPatience));
        // The point is that it ends at all (it used to spin for ever), not how fast.
        const auto status = program.WaitEnd(kPatience);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - gone).count();
        ASSERT_TRUE(status) << "still running without its X server (signal " << signal << "): " << program.Describe();
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by itself: " << program.Describe();
        EXPECT_EQ(Count(Lines(program.StderrPath()), "The display went away"), 1) << program.Describe();
        RecordProperty(signal == SIGTERM ? "ms_after_server_terminated" : "ms_after_server_killed", std::to_string(ms));
        std::printf("ended %.0f ms after the X server got signal %d\n", ms, signal);
    }
}

namespace {

// The whole screen of an X server, its pixels as 0xRRGGBB whatever its depth.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;
    unsigned long At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Screenshot GrabScreen(const std::string& name)
{
    Screenshot shot;
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) return shot;
    XWindowAttributes root{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(root.width),
                              static_cast<unsigned>(root.height), AllPlanes, ZPixmap);
    if (image != nullptr) {
        shot.width = root.width;
        shot.height = root.height;
        // A channel of fewer bits widened to eight, its top bits repeated below as a display does.
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            if (mask == 0) return 0ul;
            int shift = 0;
            while ((mask >> shift & 1) == 0) ++shift;
            const unsigned long max = mask >> shift;
            return ((pixel & mask) >> shift) * 255 / max;
        };
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                shot.pixels.push_back(channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                                      channel(p, image->blue_mask));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return shot;
}

int Differing(const Screenshot& a, const Screenshot& b)
{
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return n;
}

// Polls the screen (real time, generously: a sanitized build on a busy machine) until it satisfies the condition;
// the last screenshot either way.
template <class Condition>
Screenshot WaitForScreen(const std::string& display, Condition condition, int seconds = 30)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    Screenshot shot = GrabScreen(display);
    while (!condition(shot) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shot = GrabScreen(display);
    }
    return shot;
}

// Whether some window pixel showing the frame's 3x3 pixels around the point is dark, as a drawn line makes it.
bool DarkAround(const Screenshot& screen, const platform::WindowPresenter& mapping, LONG x, LONG y)
{
    const RECT window = mapping.ToWindow(RECT{x - 1, y - 1, x + 2, y + 2});
    for (LONG wy = window.top; wy < window.bottom; ++wy) {
        for (LONG wx = window.left; wx < window.right; ++wx) {
            const unsigned long p = screen.At(static_cast<int>(wx), static_cast<int>(wy));
            if ((p >> 16 & 0xFF) < 96 && (p >> 8 & 0xFF) < 96 && (p & 0xFF) < 96) return true;
        }
    }
    return false;
}

// The share of the picture's pixels (sampled) that the scaled window shows where the mapping puts them, as closely
// as a screen of 16 bits can.
double PictureShown(const Screenshot& screen, const platform::WindowPresenter& mapping, const assets_test::Png& png,
                    POINT at)
{
    int sampled = 0, shown = 0;
    for (int y = 0; y < png.height; y += 5) {
        for (int x = 0; x < png.width; x += 5) {
            const RECT window = mapping.ToWindow(RECT{at.x + x, at.y + y, at.x + x + 1, at.y + y + 1});
            if (window.left >= window.right) continue;
            ++sampled;
            const unsigned long got = screen.At(static_cast<int>(window.left), static_cast<int>(window.top));
            const unsigned long want = Rgb(png, x, y);
            bool close = true;
            for (int shift : {0, 8, 16}) {
                const auto level = [shift](unsigned long rgb) { return static_cast<long>(rgb >> shift & 0xFF); };
                close = close && std::abs(level(got) - level(want)) <= 8;
            }
            shown += close ? 1 : 0;
        }
    }
    return sampled == 0 ? 0.0 : static_cast<double>(shown) / sampled;
}

// A screen of 24 bits takes the frame's words as they are; one of 16 takes them converted.
struct ScreenDepth {
    const char* name;
    const char* screen;
};

void PrintTo(const ScreenDepth& depth, std::ostream* out) { *out << depth.name; }

// The program on a 1366x768 screen of the case's depth, and where its window shows the frame's pixels.
class ScaledScreen : public ::testing::TestWithParam<ScreenDepth> {
protected:
    ScaledScreen() : x(GetParam().screen)
    {
        mapping.Attach(nullptr, 800, 600);
        mapping.Resized(1366, 768);
    }
    void SetUp() override
    {
        ASSERT_TRUE(x.Running()) << x.Failures();
        program.emplace(std::vector<std::string>{DOTDRAWING_PATH},
                        testing_support::EnvironmentChanges{{"DISPLAY", x.Display()}});
        ASSERT_TRUE(x.WaitForWindow(*program, kTitle));
    }

    const exercise_testing::ScopedDataHome dataHome;
    PrivateXServer x;
    std::optional<Process> program;
    platform::WindowPresenter mapping;
};

INSTANTIATE_TEST_SUITE_P(Depths, ScaledScreen,
                         ::testing::Values(ScreenDepth{"Depth24", "1366x768x24"},
                                           ScreenDepth{"Depth16", "1366x768x16"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(ScaledScreen, StrokesShowWhatAWholeRepaintShows)
{
    // Past the start screen and the instruction to the fir tree.
    const auto canvas = assets_test::DecodePng(assets_test::Resource(10, 102));
    ASSERT_TRUE(canvas.ok);
    const POINT work{468, 116};
    const Screenshot start = WaitForScreen(x.Display(), [](const Screenshot& s) {
        return std::count(s.pixels.begin(), s.pixels.end(), 0ul) < static_cast<long>(s.pixels.size()) / 2;
    });
    ASSERT_EQ(x.Shell("xdotool key Return"), 0);
    const Screenshot instruction =
        WaitForScreen(x.Display(), [&](const Screenshot& s) { return Differing(s, start) > 100'000; });
    ASSERT_GT(Differing(instruction, start), 100'000) << "the instruction never covered the start screen";
    ASSERT_EQ(x.Shell("xdotool key Escape"), 0);
    const Screenshot stage = WaitForScreen(
        x.Display(), [&](const Screenshot& s) { return PictureShown(s, mapping, canvas, work) > 0.95; });
    ASSERT_GT(PictureShown(stage, mapping, canvas, work), 0.95) << "the fir tree's work picture never showed";

    // Five lines of the contour, dragged where the window shows the dots.
    const auto windowPoint = [&](LONG frameX, LONG frameY) {
        const RECT r = mapping.ToWindow(RECT{frameX, frameY, frameX + 1, frameY + 1});
        return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    };
    const PictureTable& tree = FirTreePicture();
    std::string command = "xdotool mousemove " + windowPoint(work.x + tree.dots[0].x, work.y + tree.dots[0].y) +
                          " mousedown 1";
    for (std::size_t i = 1; i <= 5; ++i) {
        const Dot& a = tree.dots[i - 1];
        const Dot& b = tree.dots[i];
        const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 3));
        for (int s = 1; s <= steps; ++s) {
            const auto along = [&](int from, int to) {
                return static_cast<LONG>(std::lround((to - from) * s / double(steps)));
            };
            command += " mousemove " + windowPoint(work.x + a.x + along(a.x, b.x), work.y + a.y + along(a.y, b.y));
        }
    }
    ASSERT_EQ(x.Shell(command + " mouseup 1"), 0);
    const auto linesShown = [&](const Screenshot& s) {
        int shown = 0;
        for (std::size_t i = 1; i <= 5; ++i) {
            const Dot& a = tree.dots[i - 1];
            const Dot& b = tree.dots[i];
            shown += DarkAround(s, mapping, work.x + (a.x + b.x) / 2, work.y + (a.y + b.y) / 2) ? 1 : 0;
        }
        return shown;
    };
    ASSERT_EQ(linesShown(stage), 0) << "the lines' middles are dark before they are drawn";
    const Screenshot drawn = WaitForScreen(x.Display(), [&](const Screenshot& s) { return linesShown(s) == 5; });
    ASSERT_EQ(linesShown(drawn), 5) << "the lines were not drawn";

    // Unmapped and mapped again, the window is repainted whole.
    ASSERT_EQ(x.Shell("xdotool search --onlyvisible --name '^" + kTitle + "' windowunmap --sync windowmap --sync"), 0);
    const Screenshot repainted =
        WaitForScreen(x.Display(), [&](const Screenshot& s) { return Differing(s, drawn) == 0; });
    EXPECT_EQ(Differing(repainted, drawn), 0) << "pixels that the lines left differently from a whole repaint";
}

// Grey and dark pixels look alike whichever way the channels go: the start screen's red exit button shows them.
TEST_P(ScaledScreen, AColouredControlKeepsItsColours)
{
    const auto button = assets_test::DecodePng(assets_test::Array("ExitButton"));
    ASSERT_TRUE(button.ok);
    const POINT at{755, 22};
    const Screenshot shot =
        WaitForScreen(x.Display(), [&](const Screenshot& s) { return PictureShown(s, mapping, button, at) > 0.95; });
    EXPECT_GT(PictureShown(shot, mapping, button, at), 0.95) << "the exit button's picture never showed";
    const RECT red = mapping.ToWindow(RECT{at.x + 2, at.y + 10, at.x + 3, at.y + 11});
    ASSERT_LT(red.left, red.right);
    const unsigned long shown = shot.At(static_cast<int>(red.left), static_cast<int>(red.top));
    const long r = static_cast<long>(shown >> 16 & 0xFF), g = static_cast<long>(shown >> 8 & 0xFF),
               b = static_cast<long>(shown & 0xFF);
    EXPECT_TRUE(r > g + 60 && r > b + 60) << "the exit button shows " << std::hex << shown << ", not red";
}
