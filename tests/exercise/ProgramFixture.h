// The whole program on the headless backend, stepped pass by pass on the manual clock, with mouse helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "LoopSteps.h"
#include "ScopedDataHome.h"
#include "exercise/App.h"
#include "framework/render/IMResourceManager.h"
#include "framework/text/IMTextView.h"
#include "framework/video/IMAnimationBase.h"
#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/headless/HeadlessBackend.h"

namespace exercise_testing {

using platform::MouseButton;

// The exit menu's buttons and the credits panel's exit, where a pupil clicks them.
constexpr POINT kMenuRetry{396, 243};
constexpr POINT kMenuClose{397, 303};
constexpr POINT kMenuCancel{397, 363};
constexpr POINT kCreditsExit{765, 32};

// A closed path through every dot of a contour.
inline std::vector<int> Around(int count)
{
    std::vector<int> path;
    for (int i = 0; i <= count; ++i) path.push_back(i % count);
    return path;
}

inline void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

// The presses that complete one picture, each a path through its dots.
struct PictureRun {
    const PictureTable& picture;
    std::vector<std::vector<int>> presses;
};

// The four pictures in the order they run.
inline const std::vector<PictureRun>& PictureRuns()
{
    static const std::vector<PictureRun> runs = {
        {FirTreePicture(), {Around(15)}},
        {HousePicture(), {Around(15)}},
        {ShipPicture(), {Around(12)}},
        {UmbrellaPicture(), {{10, 5, 6, 8, 9, 0, 7, 6}, {5, 3, 2, 1, 0, 4, 3}}},
    };
    return runs;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataHome.emplace();
        platform::SoftwareDeviceControl::Reset();
        backend = &platform::UseHeadless();
        app = static_cast<App*>(IMApp<App>::Instance(L"04829 Игра «Кримбель»"));
        BeforeStartScreen();
        app->ShowStartScreen();
        Settle();
        if (!PassesStartScreen()) return;
        // Without a name the run keeps no statistics.
        if (!PupilName().empty()) backend->Text(PupilName());
        Key(VK_RETURN);
        // Esc skips the instruction to the first picture.
        if (SkipsInstruction()) Key(VK_ESCAPE);
    }
    // The pictures' tests start at the first picture; the instruction's own tests start with it, the start
    // screen's tests before it.
    virtual bool SkipsInstruction() const { return true; }
    virtual bool PassesStartScreen() const { return true; }
    // Runs where the program's entry point would show the start screen.
    virtual void BeforeStartScreen() {}
    // Typed into the start screen before Enter.
    virtual std::u32string PupilName() const { return {}; }
    void TearDown() override
    {
        IMApp<App>::Release();
        dataHome.reset();
    }

    void Key(int vk)
    {
        backend->KeyDown(vk);
        Settle();
        backend->KeyUp(vk);
        Settle();
    }

    virtual bool Settle()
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
        QueueMoves(from, to);
        Settle();
    }
    // The same moves, queued behind whatever is waiting, without running the loop.
    void QueueMoves(POINT from, POINT to)
    {
        const double len = std::hypot(to.x - from.x, to.y - from.y);
        const int steps = std::max(1, static_cast<int>(len / 2));
        for (int i = 1; i <= steps; ++i) {
            backend->MouseMove(from.x + static_cast<int>(std::lround((to.x - from.x) * i / double(steps))),
                               from.y + static_cast<int>(std::lround((to.y - from.y) * i / double(steps))));
        }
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
    // The merged panel on the window's layer 0 that holds a label with the text, directly or in a nested panel.
    IMDialogBase<IMEmptyView>* PanelWithLabel(const std::wstring& text) const
    {
        for (IMDialogBase<IMEmptyView>* panel : WindowPanels(0)) {
            if (HoldsLabel(panel, text)) return panel;
        }
        return nullptr;
    }
    static bool HoldsLabel(IMDialogBase<IMEmptyView>* dialog, const std::wstring& text)
    {
        for (auto* label : Find<IMStaticPictureBase<IMTextView>>(dialog)) {
            if (label->GetText() == text) return true;
        }
        for (auto* nested : Find<IMDialogBase<IMEmptyView>>(dialog)) {
            if (HoldsLabel(nested, text)) return true;
        }
        return false;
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
    // From the first picture: each picture completed and praised, up to the finish screen.
    void RunThePictures()
    {
        for (const PictureRun& run : PictureRuns()) {
            for (const std::vector<int>& press : run.presses) Drag(run.picture, press);
            NextPicture();
        }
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

    std::optional<ScopedDataHome> dataHome;
    platform::HeadlessBackend* backend = nullptr;
    App* app = nullptr;
};

}  // namespace exercise_testing
