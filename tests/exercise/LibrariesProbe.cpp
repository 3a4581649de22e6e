// Runs the whole program headless in a fresh process and says, at each step, whether the process has mapped the XML
// library and the print client. (The PDF renderer is no sign of printing: the video decoder's library needs it.)
// Usage: probe (nameless | named).
#include <cstdio>
#include <fstream>
#include <string>

#include "LoopSteps.h"
#include "exercise/App.h"
#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

bool Mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/" + library) != std::string::npos) return true;
    }
    return false;
}

void Report(const char* step)
{
    std::printf("%s xml=%d cups=%d\n", step, Mapped("libxerces-c") ? 1 : 0, Mapped("libcups.so") ? 1 : 0);
}

bool Settle() { return exercise_testing::SettleLoop().value_or(false); }

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "nameless" && mode != "named") return 2;
    platform::SoftwareDeviceControl::Reset();
    platform::HeadlessBackend& backend = platform::UseHeadless();
    IMApp<App>* app = IMApp<App>::Instance(L"04829 Игра «Кримбель»");
    app->ShowStartScreen();
    Settle();
    Report("started");
    const std::wstring name = mode == "named" ? L"Маша" : L"";
    app->CreateStatistics(name);
    app->SetStudentName(name);
    backend.KeyDown(VK_ESCAPE);
    backend.KeyUp(VK_ESCAPE);
    Settle();
    Report("picture");
    // The pictures are given up one after another; the last one's end closes the window through its own Close.
    bool ended = false;
    for (int stage = 0; stage < 4 && !ended; ++stage) {
        if (app->GetStagePanel() != nullptr) app->GetStagePanel()->Close();
        ended = Settle();
    }
    Report("closed");
    app->OnPrint();
    Settle();
    Report("print");
    IMApp<App>::Release();
    return ended ? 0 : 1;
}
