// The main loop and the window procedure: one message per pass, idle and render gates, device loss, closing.
#include "support/ProbeControl.h"
#include "support/WindowFixture.h"

using namespace testing_support;
using platform::MouseButton;
using platform::SoftwareDeviceControl;

namespace {

class WindowLoopTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        probe = new ProbeControl(window, 0, RECT{0, 0, 800, 600});
        probe->m_onIdle.connect([this](const IMEvent&) -> long {
            ++idles;
            return 0;
        });
        probe->RecordAll(log);
        window->ConnectKeyDown([this](const IMKeyboardEvent& e) -> long {
            keys.push_back(static_cast<int>(e.wParam));
            return 0;
        });
        Settle();
        log.clear();
        idles = 0;
    }
    int Frames() const { return backend->FramesPresented(); }

    ProbeControl* probe = nullptr;
    std::vector<Emission> log;
    std::vector<int> keys;
    int idles = 0;
};

}  // namespace

TEST_F(WindowLoopTest, OneMessagePerPassAndIdleWorkOnlyOnAnEmptyQueue)
{
    PostMessageW(IMWindow::s_hwnd, WM_USER, 0, 0);
    PostMessageW(IMWindow::s_hwnd, WM_USER, 0, 0);
    EXPECT_FALSE(Pass());
    EXPECT_FALSE(Pass());
    EXPECT_EQ(idles, 0);
    EXPECT_FALSE(Pass());
    EXPECT_EQ(idles, 1);
}

TEST_F(WindowLoopTest, RendersOnlyWhenSomethingIsDirty)
{
    const int frames = Frames();
    const DWORD counted = IMResourceManager::s_instance->GetFrameCount();
    Pass();
    Pass();
    EXPECT_EQ(Frames(), frames);
    EXPECT_EQ(IMResourceManager::s_instance->GetFrameCount(), counted + 2) << "each clean pass counts once";
    probe->SetDirty(true);
    Pass();
    EXPECT_EQ(Frames(), frames + 1);
    EXPECT_FALSE(window->IsDirty());
}

TEST_F(WindowLoopTest, LostDeviceStopsIdleRenderAndMovesButNotKeysButtonsOrTimers)
{
    int ticks = 0;
    const unsigned timer = window->AddTimer(10);
    window->ConnectTimer(timer, [&](const IMEvent&) -> long {
        ++ticks;
        return 0;
    });
    SoftwareDeviceControl::SetDisplayAvailable(false);
    const int frames = Frames();
    probe->SetDirty(true);
    backend->MouseMove(50, 50);
    backend->ButtonDown(MouseButton::Left, 50, 50);
    backend->KeyDown(VK_F1);
    Advance(10);
    Settle();
    Pass();
    EXPECT_EQ(idles, 0);
    EXPECT_EQ(Frames(), frames);
    // The dirty notice re-tracked the hover at the last cursor point; the button then reaches the hovered probe.
    EXPECT_EQ(Names(log), (std::vector<std::string>{"dirty", "enter", "button"})) << "no move reaches the tree";
    EXPECT_EQ(keys, (std::vector<int>{VK_F1}));
    EXPECT_GE(ticks, 1);

    // The display returns, but the first re-creation fails: still lost until the next paint message.
    SoftwareDeviceControl::SetDisplayAvailable(true);
    SoftwareDeviceControl::FailDeviceCreations(1);
    backend->Window(platform::RawEventType::Exposed);
    Settle();
    EXPECT_TRUE(IMResourceManager::s_instance->IsDeviceLost());
    EXPECT_EQ(idles, 0);
    backend->Window(platform::RawEventType::Exposed);
    Settle();
    EXPECT_FALSE(IMResourceManager::s_instance->IsDeviceLost());
    EXPECT_GE(idles, 1);
    EXPECT_EQ(Frames(), frames + 1) << "the whole tree is painted again after the reset";
}

TEST_F(WindowLoopTest, NoFrameWhileMinimisedHiddenOrMoved)
{
    using platform::RawEventType;
    const struct {
        const char* name;
        RawEventType pause;
        RawEventType resume;
    } cases[] = {
        {"minimised", RawEventType::Minimized, RawEventType::Restored},
        {"hidden", RawEventType::Hidden, RawEventType::Shown},
        {"moved", RawEventType::MoveSizeStart, RawEventType::MoveSizeEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = Frames();
        const DWORD counted = IMResourceManager::s_instance->GetFrameCount();
        backend->Window(c.pause);
        Settle();
        probe->SetDirty(true);
        Pass();
        Pass();
        EXPECT_TRUE(window->IsPaused());
        EXPECT_EQ(Frames(), frames);
        EXPECT_EQ(IMResourceManager::s_instance->GetFrameCount(), counted);
        backend->Window(c.resume);
        Settle();
        EXPECT_FALSE(window->IsPaused());
        EXPECT_EQ(Frames(), frames + 1);
    }
}

TEST_F(WindowLoopTest, CloseFiresTheCloseSignalAndEndsTheLoop)
{
    int closes = 0;
    window->ConnectClose([&](const IMEvent&) -> long {
        ++closes;
        return 0;
    });
    window->Close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Settle());
    EXPECT_EQ(Names(log), (std::vector<std::string>{})) << "children are closed without their close signal";
}

TEST_F(WindowLoopTest, SystemCloseRunsTheCloseHandlerWithoutTheSignal)
{
    struct Case {
        const char* name;
        bool altF4;
    };
    for (const Case c : {Case{"WM_CLOSE", false}, Case{"Alt+F4", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        int closes = 0;
        window->ConnectClose([&](const IMEvent&) -> long {
            ++closes;
            return 0;
        });
        if (c.altF4) {
            backend->KeyDown(VK_MENU);
            backend->KeyDown(VK_F4);
        } else {
            PostMessageW(IMWindow::s_hwnd, WM_CLOSE, 0, 0);
        }
        EXPECT_TRUE(Settle());
        EXPECT_EQ(closes, 0);
        EXPECT_FALSE(IsWindow(IMWindow::s_hwnd));
    }
}

TEST_F(WindowLoopTest, CursorEnteringAndLeavingTheWindow)
{
    std::vector<UINT> seen;
    window->ConnectMouseEnter([&](const IMMouseEvent& e) -> long {
        seen.push_back(e.message);
        return 0;
    });
    window->ConnectMouseLeave([&](const IMMouseEvent& e) -> long {
        seen.push_back(e.message);
        return 0;
    });
    backend->MouseMove(400, 300);
    Settle();
    platform::RawEvent leave;
    leave.type = platform::RawEventType::MouseLeave;
    backend->Inject(leave);
    Settle();
    Pass();
    EXPECT_EQ(seen, (std::vector<UINT>{IMEVENT_MOUSEENTER, WM_MOUSELEAVE}));
}
