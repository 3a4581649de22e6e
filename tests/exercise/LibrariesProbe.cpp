// Runs the whole program headless in a fresh process and says, at each step, whether the process has mapped the XML
// library and the print client. (The PDF renderer is no sign of printing: the video decoder's library needs it.)
// Usage: probe (nameless | named).
#include <cstdio>
#include <fstream>
#include <string>

#include "LoopSteps.h"
#include "exercise/App.h"
#include "framework/controls/IMButtonBase.h"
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

void Key(platform::HeadlessBackend& backend, int vk)
{
    backend.KeyDown(vk);
    backend.KeyUp(vk);
    Settle();
}

// Clicks the centre of the index-th button of the finish screen (the full-window panel with five): Print,
// Save As, Retry, Close, exit.
bool ClickFinishButton(platform::HeadlessBackend& backend, IMWindow* window, std::size_t index)
{
    std::vector<IMButtonBase<IMStateView>*> buttons;
    for (IMControl* c : window->GetLayers().at(0)) {
        auto* panel = dynamic_cast<IMDialogBase<IMEmptyView>*>(c);
        if (panel == nullptr || panel->GetRect().right - panel->GetRect().left != 800) continue;
        buttons.clear();
        for (const auto& [layer, children] : panel->GetLayers()) {
            for (IMControl* child : children) {
                if (auto* button = dynamic_cast<IMButtonBase<IMStateView>*>(child)) buttons.push_back(button);
            }
        }
        if (buttons.size() == 5) break;
    }
    const RECT r = buttons.at(index)->GetRect();
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    backend.AdvanceMillis(1000);
    backend.MouseMove(x, y);
    backend.ButtonDown(platform::MouseButton::Left, x, y);
    backend.ButtonUp(platform::MouseButton::Left, x, y);
    return Settle();
}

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
    if (mode == "named") backend.Text(U"Маша");
    Key(backend, VK_RETURN);
    Key(backend, VK_ESCAPE);
    // The pictures are given up one after another; the last one's end opens the finish screen.
    for (int stage = 0; stage < 4 && app->GetStagePanel() != nullptr; ++stage) {
        app->GetStagePanel()->Close();
        Settle();
    }
    Report("finish");
    ClickFinishButton(backend, app->GetWindow(), 0);
    Report("print");
    const bool ended = ClickFinishButton(backend, app->GetWindow(), 3);
    Report("closed");
    IMApp<App>::Release();
    return ended ? 0 : 1;
}
