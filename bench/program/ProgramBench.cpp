// Measures the real program from outside, on the X server it is given, against a bare SDL2 window: time to the first
// frame with content and to the start screen with all its text, memory over whole runs without and with a pupil's
// name, and CPU during the instruction video, while idle and while a pupil drags. A run of the program goes from the
// start screen through the video, the four pictures (every line dragged) and their praise to the finish screen.
// Passes alternate between the programs; the table shows medians.
//
// IM_BENCH_PASSES sets the number of passes (3). IM_BENCH_PROGRAM names another build of the program to measure
// (before and after a change, in the same hour). Arguments are Google Benchmark's and are left alone.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "exercise/Pictures.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// CPU time of all the process's threads, in nanoseconds from the scheduler: finer than clock ticks.
double CpuSeconds(pid_t pid)
{
    double total = 0;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns) total += ns / 1e9;
    }
    return total;
}

// A field of /proc/PID/status in kB, 0 when the process is gone.
double StatusKb(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
    }
    return 0;
}

// Three rows across the screen: enough to tell a frame with content from an empty or uniform window, and cheap
// enough to ask every two milliseconds without slowing the X server the program talks to.
std::vector<unsigned long> SampleRows(Display* display)
{
    std::vector<unsigned long> pixels;
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    for (int y : {height / 4, height / 2, 3 * height / 4}) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), 0, y, static_cast<unsigned>(width), 1,
                                  AllPlanes, ZPixmap);
        if (image == nullptr) continue;
        for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, 0) & 0xFFFFFF);
        XDestroyImage(image);
    }
    return pixels;
}

// Content: the screen changed since before the start, and not to a single colour (a window mapped blank).
bool HasContent(const std::vector<unsigned long>& now, const std::vector<unsigned long>& before)
{
    if (now.empty() || now == before) return false;
    return std::any_of(now.begin(), now.end(), [&](unsigned long p) { return p != now.front(); });
}

// A row of sky at the top left: only the praise's cloud, which follows a finished picture, ever covers it.
std::vector<unsigned long> Sky(Display* display)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), 30, 60, 370, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int x = 0; x < 370; ++x) pixels.push_back(XGetPixel(image, x, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

// Waits up to `seconds` for the sky to differ from `sky` (`covered`) or to be `sky` again; whether it came.
bool WaitForSky(Display* display, const std::vector<unsigned long>& sky, bool covered, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if ((Sky(display) != sky) == covered) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// The PNG header's width and height of a picture in the assets.
std::pair<int, int> PictureSize(const wchar_t* id)
{
    std::ifstream png(std::string(ASSETS_DIR "/images/") + std::string(id, id + std::wcslen(id)) + ".png",
                      std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    auto be32 = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {be32(16), be32(20)};
}

// Drags that draw every line of the picture at 125 moves a second, as a quick hand with an ordinary mouse: each drag
// goes on from dot to dot while lines remain there (or draws one line only, `lineByLine`: lines drawn already are
// then merely passed over), the next one starts from another dot a moment later. The work picture stands centred in
// the right half of the 800x600 frame.
std::string DrawPicture(const PictureTable& picture, bool lineByLine = false)
{
    const auto [w, h] = PictureSize(picture.canvas);
    const int left = 3 * 800 / 4 - w / 2;
    const int top = 600 / 2 - h / 2;
    auto at = [&](double x, double y) {
        return std::to_string(left + std::lround(x)) + " " + std::to_string(top + std::lround(y));
    };
    std::vector<Segment> remaining = picture.segments;
    std::string command;
    while (!remaining.empty()) {
        std::uint32_t dot = remaining.front().a;
        command += " mousemove " + at(picture.dots[dot].x, picture.dots[dot].y) + " mousedown 1";
        for (;;) {
            const auto next = std::find_if(remaining.begin(), remaining.end(),
                                           [&](const Segment& s) { return s.a == dot || s.b == dot; });
            if (next == remaining.end()) break;
            const Dot& a = picture.dots[dot];
            dot = next->a == dot ? next->b : next->a;
            const Dot& b = picture.dots[dot];
            remaining.erase(next);
            const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 3));
            for (int s = 1; s <= steps; ++s) {
                command += " mousemove " +
                           at(a.x + (b.x - a.x) * s / double(steps), a.y + (b.y - a.y) * s / double(steps)) +
                           " sleep 0.008";
            }
            if (lineByLine) break;
        }
        command += " mouseup 1";
        if (!remaining.empty()) command += " sleep 0.6";
    }
    return command;
}

using Measures = std::map<std::string, double>;

struct Run {
    pid_t pid = 0;
    Clock::time_point start;
};

bool Spawn(const std::string& path, Run* run)
{
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    run->start = Clock::now();
    // The program's debug output would drown the table.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawn(&run->pid, path.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

// Milliseconds from the start to the first frame with content; -1 when none came within ten seconds.
double WaitForContent(Display* display, const Run& run, const std::vector<unsigned long>& before)
{
    while (Clock::now() - run.start < std::chrono::seconds(10)) {
        if (HasContent(SampleRows(display), before)) {
            return std::chrono::duration<double, std::milli>(Clock::now() - run.start).count();
        }
        Sleep(0.002);
    }
    return -1;
}

// Milliseconds from the start to the frame that settled the screen: the first one equal to what is shown two seconds
// after the start, pixels that change on their own (a caret's blink) left out; -1 when there is none.
double WaitForSettled(Display* display, const Run& run)
{
    std::vector<std::pair<double, std::vector<unsigned long>>> frames;
    while (Clock::now() - run.start < std::chrono::seconds(2)) {
        frames.emplace_back(std::chrono::duration<double, std::milli>(Clock::now() - run.start).count(),
                            SampleRows(display));
        Sleep(0.005);
    }
    Sleep(0.6);
    const std::vector<unsigned long> last = SampleRows(display);
    if (frames.empty() || frames.back().second.size() != last.size()) return -1;
    const std::vector<unsigned long>& settled = frames.back().second;
    for (const auto& [ms, frame] : frames) {
        if (frame.size() != settled.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < frame.size() && same; ++i) same = settled[i] != last[i] || frame[i] == settled[i];
        if (same) return ms;
    }
    return -1;
}

void SleepUntil(Clock::time_point origin, double seconds)
{
    std::this_thread::sleep_until(origin + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(seconds)));
}

// Waits up to `seconds` for the process to end by itself, then ends it; answers its peak resident memory in kB.
double Finish(const Run& run, double seconds)
{
    rusage usage{};
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (wait4(run.pid, &status, WNOHANG, &usage) == run.pid) return static_cast<double>(usage.ru_maxrss);
        Sleep(0.05);
    }
    kill(run.pid, SIGTERM);
    wait4(run.pid, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

// The video from 1 s to 5 s after `videoStart`, Esc, idle from 2 s after it for 5 s, then the fir tree drawn. `sky` is
// taken before the drag, over the first picture.
void MeasureCommon(Display* display, const Run& run, Clock::time_point videoStart, Measures& m,
                   std::vector<unsigned long>* sky)
{
    SleepUntil(videoStart, 1.0);
    const double video0 = CpuSeconds(run.pid);
    SleepUntil(videoStart, 5.0);
    m["video CPU (% of a core)"] = (CpuSeconds(run.pid) - video0) * 25.0;
    m["peak memory to the end of the video (MB)"] = StatusKb(run.pid, "VmHWM") / 1024;
    if (!Xdotool("key Escape")) std::puts("ProgramBench: xdotool failed");
    Sleep(2.0);
    const double idle0 = CpuSeconds(run.pid);
    Sleep(5.0);
    m["idle CPU (% of a core)"] = (CpuSeconds(run.pid) - idle0) * 20.0;
    m["idle memory (MB)"] = StatusKb(run.pid, "VmRSS") / 1024;
    *sky = Sky(display);

    const double drag0 = CpuSeconds(run.pid);
    const auto dragStart = Clock::now();
    const bool dragged = Xdotool(DrawPicture(FirTreePicture()));
    const double dragSeconds = std::chrono::duration<double>(Clock::now() - dragStart).count();
    m["drag CPU (% of a core)"] = (CpuSeconds(run.pid) - drag0) * 100.0 / dragSeconds;
    if (!dragged) std::puts("ProgramBench: xdotool failed");
}

enum class Kind { Bare, Program, ProgramWithName };

// One run. The program starts at its start screen (a name typed or not, then Enter), goes through the video and the
// pictures to its finish screen, and is ended there; the bare window plays, idles, takes the drag and is ended.
bool Measure(Display* display, const std::string& path, Kind kind, Measures& m)
{
    const std::vector<unsigned long> before = SampleRows(display);
    Run run;
    if (!Spawn(path, &run)) return false;
    m["first content (ms)"] = WaitForContent(display, run, before);
    const std::string named = kind == Kind::ProgramWithName ? ", with a name" : ", without a name";
    Clock::time_point videoStart = run.start;
    if (kind != Kind::Bare) {
        m["start screen with all its text (ms)"] = WaitForSettled(display, run);
        if (kind == Kind::ProgramWithName && !Xdotool("type --delay 120 'Masha'")) {
            std::puts("ProgramBench: xdotool failed");
        }
        Sleep(0.3);
        if (!Xdotool("key Return")) std::puts("ProgramBench: xdotool failed");
        videoStart = Clock::now();
    }
    std::vector<unsigned long> sky;
    MeasureCommon(display, run, videoStart, m, &sky);
    double residentKb = StatusKb(run.pid, "VmRSS");
    if (kind != Kind::Bare) {
        // A finished picture brings the praise over the sky; the next picture follows when it is gone. A picture left
        // unfinished (a busy machine may lose a move) gets its lines once more, one drag each.
        for (const PictureTable* picture : {&FirTreePicture(), &HousePicture(), &ShipPicture(), &UmbrellaPicture()}) {
            if (picture != &FirTreePicture() && !Xdotool(DrawPicture(*picture))) {
                std::puts("ProgramBench: xdotool failed");
            }
            if (!WaitForSky(display, sky, true, 3.0)) {
                Xdotool(DrawPicture(*picture, true));
                if (!WaitForSky(display, sky, true, 3.0)) std::puts("ProgramBench: a picture was left unfinished");
            }
            if (picture != &UmbrellaPicture()) WaitForSky(display, sky, false, 10.0);
            Sleep(0.3);
        }
        // The last praise, then the finish screen.
        Sleep(4.0);
        residentKb = StatusKb(run.pid, "VmRSS");
    }
    const double peakKb = std::max(Finish(run, 0.0), StatusKb(run.pid, "VmHWM"));
    const double peakMb = std::max(m["peak memory to the end of the video (MB)"], peakKb / 1024);
    for (const char* r : {", without a name", ", with a name"}) {
        if (kind != Kind::Bare && named != r) continue;
        m[std::string("peak memory, whole run") + r + " (MB)"] = peakMb;
        m[std::string("resident at the end") + r + " (MB)"] = residentKb / 1024;
    }
    if (kind == Kind::Bare) m["start screen with all its text (ms)"] = m["first content (ms)"];
    return m["first content (ms)"] >= 0;
}

constexpr int kExtraStarts = 4;

// A start up to the first frame with content, then the end; the milliseconds it took, -1 when none came.
double FirstContent(Display* display, const std::string& path)
{
    const std::vector<unsigned long> before = SampleRows(display);
    Run run;
    if (!Spawn(path, &run)) return -1;
    const double ms = WaitForContent(display, run, before);
    Finish(run, 0);
    Sleep(0.3);
    return ms;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::puts("ProgramBench: no X server, skipped");
        return 0;
    }
    const char* passCount = std::getenv("IM_BENCH_PASSES");
    const int passes = passCount != nullptr ? std::max(1, std::atoi(passCount)) : 3;
    const char* other = std::getenv("IM_BENCH_PROGRAM");
    const std::string program = other != nullptr && *other != '\0' ? other : DOTDRAWING_PATH;

    // Runs with a name keep the pupil's statistics: in a data folder of the benchmark's own, removed at the end.
    char dataFolder[] = "/tmp/im_bench_XXXXXX";
    const bool ownData = mkdtemp(dataFolder) != nullptr;
    if (ownData) setenv("XDG_DATA_HOME", dataFolder, 1);

    // The X server's first client pays for its warming up: a start of the bare window that counts for nothing.
    FirstContent(display, BARE_WINDOW_PATH);

    std::map<std::string, std::vector<double>> programValues;
    std::map<std::string, std::vector<double>> bareValues;
    bool ok = true;
    for (int pass = 0; pass < passes; ++pass) {
        Measures p;
        Measures b;
        Measures named;
        ok = Measure(display, program, Kind::Program, p) && ok;
        Sleep(0.5);
        ok = Measure(display, program, Kind::ProgramWithName, named) && ok;
        Sleep(0.5);
        ok = Measure(display, BARE_WINDOW_PATH, Kind::Bare, b) && ok;
        Sleep(0.5);
        for (const auto& [name, value] : named) {
            if (name.find("name") != std::string::npos) programValues[name].push_back(value);
        }
        for (const auto& [name, value] : p) programValues[name].push_back(value);
        for (const auto& [name, value] : b) bareValues[name].push_back(value);
        // Start-up varies most on a shared machine: a few more starts alone.
        for (int start = 0; start < kExtraStarts; ++start) {
            programValues["first content (ms)"].push_back(FirstContent(display, program));
            bareValues["first content (ms)"].push_back(FirstContent(display, BARE_WINDOW_PATH));
            ok = ok && programValues["first content (ms)"].back() >= 0 && bareValues["first content (ms)"].back() >= 0;
        }
    }

    std::printf("ProgramBench: %s, medians of %d passes (first content: of %d starts)\n", program.c_str(), passes,
                passes * (1 + kExtraStarts));
    std::printf("%-46s %10s %10s %8s\n", "", "program", "bare SDL2", "ratio");
    const char* order[] = {"first content (ms)",
                           "start screen with all its text (ms)",
                           "peak memory to the end of the video (MB)",
                           "peak memory, whole run, without a name (MB)",
                           "resident at the end, without a name (MB)",
                           "peak memory, whole run, with a name (MB)",
                           "resident at the end, with a name (MB)",
                           "idle memory (MB)",
                           "video CPU (% of a core)",
                           "idle CPU (% of a core)",
                           "drag CPU (% of a core)"};
    for (const char* name : order) {
        const double pm = Median(programValues[name]);
        const double bm = Median(bareValues[name]);
        std::printf("%-46s %10.1f %10.1f %8.2f\n", name, pm, bm, bm > 0 ? pm / bm : 0.0);
    }
    XCloseDisplay(display);
    if (ownData) std::filesystem::remove_all(dataFolder);
    if (!ok) std::puts("ProgramBench: a run showed no content");
    return ok ? 0 : 1;
}
