// One pass of the main loop over a screen of 60 controls with nothing to draw: the cost of idling.
#include <benchmark/benchmark.h>

#include "framework/controls/IMButtonBase.h"
#include "framework/controls/IMStaticPictureBase.h"
#include "framework/window/IMWindow.h"
#include "platform/headless/HeadlessBackend.h"

static void IdlePass(benchmark::State& state)
{
    platform::UseHeadless();
    const RECT position{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
    IMWindow* window = IMWindow::Create(nullptr, &position, L"Bench", false, nullptr);
    // A stage-like tree: panels holding pictures and buttons, 60 controls in all.
    window->AddPicture(0, 0, L"DefaultBackGround", 0, 0xFFFFFFFF);
    for (int p = 0; p < 5; ++p) {
        IMDialog* panel = IMDialog::AddPanel(window, p * 150, 0, 150, 600, 0);
        for (int i = 0; i < 5; ++i) panel->AddPicture(10, i * 60, L"F1Button", 0, 0xFFFFFFFF);
        for (int i = 0; i < 5; ++i) {
            panel->AddButton(10, 300 + i * 50, L"PrintButton", L"PrintButton", L"PrintButtonNuv", L"PrintButtonKlick", 0);
        }
        IMDialog::AddPanel(panel, 0, 0, 10, 10, 0);
    }
    MSG msg{};
    for (int i = 0; i < 5; ++i) IMWindow::RunPass(msg, 0);
    for (auto _ : state) IMWindow::RunPass(msg, 0);
    delete window;
}
BENCHMARK(IdlePass);
