// Measures the real program on the X server it is given: time to the first frame, memory, and CPU while idle and
// while a pupil drags along the fir tree's contour. Prints one line per measure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "exercise/Pictures.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of all the program's threads, in nanoseconds from the scheduler: finer than clock ticks.
double CpuSeconds(pid_t pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns) total += ns / 1e9;
    }
    return total;
}

long RssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

unsigned long RootPixel(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

}  // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::puts("ProgramBench: no X server, skipped");
        return 0;
    }
    const unsigned long before = RootPixel(display, 20, 20);
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(DOTDRAWING_PATH), nullptr};
    const auto start = Clock::now();
    if (posix_spawn(&pid, DOTDRAWING_PATH, nullptr, nullptr, argv, environ) != 0) return 1;
    // The first frame: the background's corner leaves the colour the screen had before.
    double firstFrameMs = -1;
    while (Clock::now() - start < std::chrono::seconds(10)) {
        const unsigned long now = RootPixel(display, 20, 20);
        if (now != before && now != 0) {
            firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        // Asking too often would slow the X server the program talks to.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("ProgramFirstFrame %.1f ms\n", firstFrameMs);

    // Enter on the start screen opens the instruction video: measure it a while, then skip it with Esc to the
    // first picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (std::system("xdotool key Return") != 0) std::puts("ProgramBench: xdotool failed");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double video0 = CpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    std::printf("ProgramInstructionVideoCpu %.1f %% of one core\n", (CpuSeconds(pid) - video0) * 25.0);
    std::printf("ProgramMemoryDuringVideo %ld kB\n", RssKb(pid));
    if (std::system("xdotool key Escape") != 0) std::puts("ProgramBench: xdotool failed");

    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double idle0 = CpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    std::printf("ProgramIdleCpu %.2f %% of one core\n", (CpuSeconds(pid) - idle0) * 10.0);
    std::printf("ProgramMemory %ld kB\n", RssKb(pid));

    // A drag along the whole contour at 125 moves a second, as a quick hand with an ordinary mouse.
    const PictureTable& tree = FirTreePicture();
    std::string command = "xdotool mousemove " + std::to_string(468 + tree.dots[0].x) + " " +
                          std::to_string(116 + tree.dots[0].y) + " mousedown 1";
    for (std::size_t i = 1; i <= tree.dots.size(); ++i) {
        const Dot& a = tree.dots[i - 1];
        const Dot& b = tree.dots[i % tree.dots.size()];
        const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 3));
        for (int s = 1; s <= steps; ++s) {
            command += " mousemove " + std::to_string(468 + a.x + std::lround((b.x - a.x) * s / double(steps))) + " " +
                       std::to_string(116 + a.y + std::lround((b.y - a.y) * s / double(steps))) + " sleep 0.008";
        }
    }
    command += " mouseup 1";
    const double drag0 = CpuSeconds(pid);
    const auto dragStart = Clock::now();
    const int rc = std::system(command.c_str());
    const double dragSeconds = std::chrono::duration<double>(Clock::now() - dragStart).count();
    std::printf("ProgramDragCpu %.1f %% of one core over %.1f s%s\n", (CpuSeconds(pid) - drag0) * 100.0 / dragSeconds,
                dragSeconds, rc == 0 ? "" : " (xdotool failed)");
    std::printf("ProgramMemoryAfterDrag %ld kB\n", RssKb(pid));

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    return 0;
}
