// The whole program on the headless backend, stepped pass by pass on the manual clock, with mouse helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "LoopSteps.h"
#include "exercise/App.h"
#include "framework/render/IMResourceManager.h"
#include "framework/video/IMAnimationBase.h"
#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/headless/HeadlessBackend.h"

namespace exercise_testing {

using platform::MouseButton;

// A closed path through every dot of a contour.
inline std::vector<int> Around(int count)
{
    std::vector<int> path;
    for (int i = 0; i <= count; ++i) path.push_back(i % count);
    return path;
}

// One picture of the run, the drags that draw it whole and where its two halves stand.
struct StageDrawing {
    const PictureTable& picture;
    std::vector<std::vector<int>> presses;
    POINT example;
    POINT work;
};

inline const std::vector<StageDrawing>& RunDrawings()
{
    static const std::vector<StageDrawing> stages = {
        {FirTreePicture(), {Around(15)}, {68, 116}, {468, 116}},
        {HousePicture(), {Around(15)}, {42, 160}, {442, 160}},
        {ShipPicture(), {Around(12)}, {25, 186}, {425, 186}},
        {UmbrellaPicture(), {{10, 5, 6, 8, 9, 0, 7, 6}, {5, 3, 2, 1, 0, 4, 3}}, {54, 148}, {454, 148}},
    };
    return stages;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SoftwareDeviceControl::Reset();
        backend = &platform::UseHeadless();
        app = static_cast<App*>(IMApp<App>::Instance(L"04829 Игра «Кримбель»"));
        app->ShowStartScreen();
        Settle();
        if (SkipsInstruction()) {
            // Esc skips the instruction to the first picture.
            backend->KeyDown(VK_ESCAPE);
            Settle();
            backend->KeyUp(VK_ESCAPE);
            Settle();
        }
    }
    // The pictures' tests start at the first picture; the instruction's own tests start with it.
    virtual bool SkipsInstruction() const { return true; }
    void TearDown() override { IMApp<App>::Release(); }

    bool Settle()
    {
        const std::optional<bool> ended = SettleLoop();
        if (!ended) ADD_FAILURE() << "the queue never emptied";
        return ended.value_or(false);
    }
    POINT WorkOrigin() const { return app->GetWorkPicture()->GetPosition(); }
    POINT At(const Dot& d) const { return POINT{WorkOrigin().x + d.x, WorkOrigin().y + d.y}; }

    void Press(POINT p)
    {
        backend->AdvanceMillis(1000);  // never a double click
        backend->MouseMove(p.x, p.y);
        backend->ButtonDown(MouseButton::Left, p.x, p.y);
        Settle();
    }
    void Release(POINT p)
    {
        backend->ButtonUp(MouseButton::Left, p.x, p.y);
        Settle();
    }
    // Moves in steps of about two pixels from one point to the other, the end included.
    void MoveAlong(POINT from, POINT to)
    {
        const double len = std::hypot(to.x - from.x, to.y - from.y);
        const int steps = std::max(1, static_cast<int>(len / 2));
        for (int i = 1; i <= steps; ++i) {
            backend->MouseMove(from.x + static_cast<int>(std::lround((to.x - from.x) * i / double(steps))),
                               from.y + static_cast<int>(std::lround((to.y - from.y) * i / double(steps))));
        }
        Settle();
    }
    // Presses on the first dot and drags through the others in order.
    void Drag(const PictureTable& picture, const std::vector<int>& path)
    {
        Press(At(picture.dots[static_cast<std::size_t>(path[0])]));
        for (std::size_t i = 1; i < path.size(); ++i) {
            MoveAlong(At(picture.dots[static_cast<std::size_t>(path[i - 1])]),
                      At(picture.dots[static_cast<std::size_t>(path[i])]));
        }
        Release(At(picture.dots[static_cast<std::size_t>(path.back())]));
    }
    std::vector<std::uint8_t> Pixels(int texture)
    {
        std::vector<std::uint8_t> out;
        IMResourceManager::s_instance->ProcessTexture(texture, [&](unsigned char* bits, int pitch, int height) {
            out.assign(bits, bits + pitch * height);
        });
        return out;
    }
    bool ShowsFinished(const wchar_t* name) const
    {
        return app->GetWorkPicture()->GetTextureIndex() == IMResourceManager::s_instance->FindTexture(name);
    }
    // The praise panels on the window: full-window panels that hold a video.
    std::vector<IMDialogBase<IMEmptyView>*> PraisePanels() const
    {
        std::vector<IMDialogBase<IMEmptyView>*> found;
        for (IMDialogBase<IMEmptyView>* panel : WindowPanels(0)) {
            if (!Find<IMAnimationBase<IMTheoraView>>(panel).empty()) found.push_back(panel);
        }
        return found;
    }
    // The merged panels on one of the window's layers.
    std::vector<IMDialogBase<IMEmptyView>*> WindowPanels(int layer) const
    {
        return Find<IMDialogBase<IMEmptyView>>(app->GetWindow(), layer);
    }
    // The merged children of a dialog that are of type C, on every layer or on one.
    template <class C>
    static std::vector<C*> Find(IMDialogBase<IMEmptyView>* dialog, int layer = -1)
    {
        std::vector<C*> found;
        for (const auto& [key, children] : dialog->GetLayers()) {
            if (layer >= 0 && key != layer) continue;
            for (IMControl* c : children) {
                if (auto* typed = dynamic_cast<C*>(c)) found.push_back(typed);
            }
        }
        return found;
    }

    struct PraiseEnd {
        int millis = -1;    // virtual time until no praise was left, or -1
        bool quit = false;  // the main loop ended meanwhile
    };
    // Steps the clock 50 ms at a time until no praise is left or the loop ends.
    PraiseEnd EndPraise(int limitMillis = 5000)
    {
        PraiseEnd end;
        for (int t = 50; t <= limitMillis; t += 50) {
            backend->AdvanceMillis(50);
            if (Settle()) {
                end.quit = true;
                end.millis = t;
                return end;
            }
            if (PraisePanels().empty()) {
                end.quit = Settle();
                end.millis = t;
                return end;
            }
        }
        return end;
    }
    // Draws the running picture and every one after it, each praise let to its end; true when the loop ended.
    bool DrawToTheEnd()
    {
        // The stage after "DialogN" is the one running; none after the last.
        const std::wstring& next = app->GetNextStage();
        const std::size_t running = next.empty() ? 3 : static_cast<std::size_t>(next.back() - L'2');
        for (std::size_t s = running; s < RunDrawings().size(); ++s) {
            const StageDrawing& stage = RunDrawings()[s];
            for (const auto& press : stage.presses) Drag(stage.picture, press);
            const PraiseEnd end = EndPraise();
            EXPECT_GE(end.millis, 0) << "the praise never ended";
            if (end.quit) return true;
        }
        return false;
    }
    void NextPicture()
    {
        const PraiseEnd end = EndPraise();
        EXPECT_GE(end.millis, 0) << "the praise never ended";
    }
    // The cursor's display count, left as it was.
    static int CursorCount()
    {
        const int count = ShowCursor(TRUE) - 1;
        ShowCursor(FALSE);
        return count;
    }

    platform::HeadlessBackend* backend = nullptr;
    App* app = nullptr;
};

}  // namespace exercise_testing
