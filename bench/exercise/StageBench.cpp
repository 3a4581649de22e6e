// The drawing stage as the pupil sees it: a whole repaint of the fir tree's stage, and one stroke step of a drag
// (a mouse move, the corridor check, the stroke and the frame after it).
#include <benchmark/benchmark.h>

#include "exercise/App.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

struct Stage {
    platform::HeadlessBackend* backend;
    App* app;
    Stage()
    {
        backend = &platform::UseHeadless();
        app = static_cast<App*>(IMApp<App>::Instance(L"Bench"));
        // Straight to the fir tree, past whatever screen the program opens with.
        app->SelectStage(L"Dialog1");
        app->NextStage();
        Settle();
        // Enter starts without a name, Esc skips the instruction to the fir tree.
        for (const int key : {VK_RETURN, VK_ESCAPE}) {
            backend->KeyDown(key);
            backend->KeyUp(key);
            Settle();
        }
    }
    // False (and the benchmark skipped) when no drawing stage is on screen.
    bool Ready(benchmark::State& state)
    {
        if (app->GetWorkPicture() != nullptr) return true;
        state.SkipWithError("no drawing stage");
        return false;
    }
    ~Stage() { IMApp<App>::Release(); }
    void Settle()
    {
        MSG msg{};
        for (int i = 0; i < 100; ++i) IMWindow::RunPass(msg, 0);
    }
};

}  // namespace

static void StageRepaint(benchmark::State& state)
{
    Stage stage;
    if (!stage.Ready(state)) return;
    MSG msg{};
    for (auto _ : state) {
        stage.app->GetWindow()->SetDirty(true);
        IMWindow::RunPass(msg, 0);
    }
}
BENCHMARK(StageRepaint);

static void StrokeStep(benchmark::State& state)
{
    Stage stage;
    if (!stage.Ready(state)) return;
    const POINT pos = stage.app->GetWorkPicture()->GetPosition();
    const Dot a = FirTreePicture().dots[0];
    const Dot b = FirTreePicture().dots[1];
    stage.backend->MouseMove(pos.x + a.x, pos.y + a.y);
    stage.backend->ButtonDown(platform::MouseButton::Left, pos.x + a.x, pos.y + a.y);
    MSG msg{};
    for (int i = 0; i < 4; ++i) IMWindow::RunPass(msg, 0);
    // Back and forth along the first line, never reaching its far end.
    int step = 0;
    for (auto _ : state) {
        const int k = step++ % 40;
        const int t = k < 20 ? k : 40 - k;
        stage.backend->MouseMove(pos.x + a.x + (b.x - a.x) * t / 40, pos.y + a.y + (b.y - a.y) * t / 40);
        IMWindow::RunPass(msg, 0);  // the move
        IMWindow::RunPass(msg, 0);  // the idle pass and its frame
    }
    if (!stage.app->IsDragging()) state.SkipWithError("the drag ended");
}
BENCHMARK(StrokeStep);
