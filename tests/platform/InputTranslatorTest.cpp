// Raw input becomes the Windows messages the framework expects: button bits, double clicks, keys and characters.
#include <gtest/gtest.h>

#include "support/RecordingWindow.h"

using namespace testing_support;
using platform::MouseButton;

namespace {

class InputTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = &platform::UseHeadless();
        hwnd = MakeWindow();
    }
    platform::HeadlessBackend* backend = nullptr;
    HWND hwnd = nullptr;
};

struct ClickCase {
    const char* name;
    MouseButton button;
    int dx;
    int dy;
    int delayMs;
    UINT secondMessage;
};

}  // namespace

TEST_F(InputTranslatorTest, SecondPressBecomesDoubleClickOnlyWithinTimeAndBox)
{
    const ClickCase cases[] = {
        {"left, same place, quick", MouseButton::Left, 0, 0, 100, WM_LBUTTONDBLCLK},
        {"left, 2 px away, at the time limit", MouseButton::Left, 2, -2, 500, WM_LBUTTONDBLCLK},
        {"left, 3 px away", MouseButton::Left, 3, 0, 100, WM_LBUTTONDOWN},
        {"left, too late", MouseButton::Left, 0, 0, 501, WM_LBUTTONDOWN},
        {"right, quick", MouseButton::Right, 1, 1, 50, WM_RBUTTONDBLCLK},
        {"middle, quick", MouseButton::Middle, 0, 0, 50, WM_MBUTTONDBLCLK},
        {"middle, too far down", MouseButton::Middle, 0, 3, 50, WM_MBUTTONDOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->AdvanceMillis(10'000);  // forget earlier presses
        backend->ButtonDown(c.button, 100, 100);
        backend->ButtonUp(c.button, 100, 100);
        Drain();
        backend->AdvanceMillis(c.delayMs);
        backend->ButtonDown(c.button, 100 + c.dx, 100 + c.dy);
        backend->ButtonUp(c.button, 100 + c.dx, 100 + c.dy);
        const auto got = Drain();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].message, c.secondMessage);
    }
}

TEST_F(InputTranslatorTest, ThirdQuickPressStartsOverAndOtherButtonBreaksThePair)
{
    for (int i = 0; i < 3; ++i) {
        backend->ButtonDown(MouseButton::Left, 10, 10);
        backend->ButtonUp(MouseButton::Left, 10, 10);
    }
    backend->ButtonDown(MouseButton::Right, 10, 10);
    backend->ButtonDown(MouseButton::Left, 10, 10);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                                    WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_F(InputTranslatorTest, WithoutDoubleClickStyleEveryPressIsAPress)
{
    DestroyWindow(hwnd);
    UnregisterClassW(L"TestWindowClass", nullptr);
    hwnd = MakeWindow(false);
    backend->ButtonDown(MouseButton::Left, 5, 5);
    backend->ButtonUp(MouseButton::Left, 5, 5);
    backend->ButtonDown(MouseButton::Left, 5, 5);
    EXPECT_EQ(Messages(Drain()), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}));
}

TEST_F(InputTranslatorTest, ButtonBitsAreThoseAfterTheChange)
{
    backend->KeyDown(VK_SHIFT);
    backend->ButtonDown(MouseButton::Left, 1, 2);
    backend->ButtonDown(MouseButton::Right, 1, 2);
    backend->MouseMove(3, 4);
    backend->ButtonUp(MouseButton::Left, 3, 4);
    backend->ButtonUp(MouseButton::Right, 3, 4);
    backend->Wheel(-1, 3, 4);
    auto got = Drain();
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[1].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(got[2].wParam, MK_LBUTTON | MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(got[3].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[3].wParam, MK_LBUTTON | MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(got[4].message, WM_LBUTTONUP);
    EXPECT_EQ(got[4].wParam, MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(got[5].message, WM_RBUTTONUP);
    EXPECT_EQ(got[5].wParam, MK_SHIFT);
    EXPECT_EQ(got[6].message, WM_MOUSEWHEEL);
    EXPECT_EQ(LOWORD(got[6].wParam), MK_SHIFT);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[6].wParam), -WHEEL_DELTA);
}

TEST_F(InputTranslatorTest, CoordinatesAreSigned16Bit)
{
    backend->MouseMove(-5, -7);
    backend->ButtonDown(MouseButton::Left, 799, -1);
    auto got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), -7);
    EXPECT_EQ(GET_X_LPARAM(got[1].lParam), 799);
    EXPECT_EQ(GET_Y_LPARAM(got[1].lParam), -1);
}

TEST_F(InputTranslatorTest, KeysBecomeKeyAndCharacterMessages)
{
    struct KeyCase {
        const char* name;
        std::vector<int> held;
        int key;
        std::vector<UINT> messages;
        WPARAM charCode;  // 0: no character
    };
    const KeyCase cases[] = {
        {"Enter", {}, VK_RETURN, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 0x0D},
        {"Backspace", {}, VK_BACK, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 0x08},
        {"Esc", {}, VK_ESCAPE, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 0x1B},
        {"Tab", {}, VK_TAB, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 0x09},
        {"Ctrl+I", {VK_CONTROL}, 'I', {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 0x09},
        {"Ctrl+keypad 9", {VK_CONTROL}, VK_NUMPAD9, {WM_KEYDOWN, WM_KEYUP}, 0},
        {"F12", {}, VK_F12, {WM_KEYDOWN, WM_KEYUP}, 0},
        {"Alt+X", {VK_MENU}, 'X', {WM_SYSKEYDOWN, WM_SYSKEYUP}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int h : c.held) backend->KeyDown(h);
        Drain();
        backend->KeyDown(c.key);
        backend->KeyUp(c.key);
        const auto got = Drain();
        EXPECT_EQ(Messages(got), c.messages);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().wParam, static_cast<WPARAM>(c.key));
        if (c.charCode != 0) {
            EXPECT_EQ(got[1].wParam, c.charCode);
        }
        for (int h : c.held) backend->KeyUp(h);
        Drain();
    }
}

TEST_F(InputTranslatorTest, KeyMessageBitsCarryAltRepeatAndTransition)
{
    backend->KeyDown('A');
    backend->KeyDown('A', true);
    backend->KeyUp('A');
    backend->KeyDown(VK_MENU);
    backend->KeyDown('Q');
    auto got = Drain();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].lParam & 0xFFFF, 1);
    EXPECT_EQ(got[0].lParam & (KF_REPEAT_BIT | KF_UP_BIT | KF_ALTDOWN_BIT), 0);
    EXPECT_NE(got[1].lParam & KF_REPEAT_BIT, 0);
    EXPECT_EQ(got[2].lParam & (KF_REPEAT_BIT | KF_UP_BIT), KF_REPEAT_BIT | KF_UP_BIT);
    EXPECT_EQ(got[3].message, WM_SYSKEYDOWN);
    EXPECT_EQ(got[4].message, WM_SYSKEYDOWN);
    EXPECT_NE(got[4].lParam & KF_ALTDOWN_BIT, 0);
    EXPECT_NE(GetAsyncKeyState(VK_MENU) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
}

TEST_F(InputTranslatorTest, TypedTextBecomesCharactersInOrder)
{
    backend->Text(U"Яa");
    auto got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_CHAR);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(0x042F));
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>('a'));
}

TEST_F(InputTranslatorTest, AltF4ClosesAndDestroysTheWindow)
{
    backend->KeyDown(VK_MENU);
    backend->KeyDown(VK_F4);
    const auto got = Messages(Drain());
    EXPECT_EQ(got, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(InputTranslatorTest, WindowEventsBecomeWindowMessages)
{
    backend->Window(platform::RawEventType::Minimized);
    backend->Window(platform::RawEventType::Restored);
    backend->Window(platform::RawEventType::Hidden);
    backend->Window(platform::RawEventType::Shown);
    backend->Window(platform::RawEventType::Exposed);
    backend->Window(platform::RawEventType::CloseRequested);
    auto got = Drain();
    EXPECT_EQ(Messages(got),
              (std::vector<UINT>{WM_SIZE, WM_SIZE, WM_SHOWWINDOW, WM_SHOWWINDOW, WM_PAINT, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(got[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(got[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(got[3].wParam, static_cast<WPARAM>(TRUE));
}
