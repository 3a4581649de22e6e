// A program window with one or two edit bars, typed into through the headless backend.
#pragma once

#include "framework/edit/IMEditBar.h"
#include "support/WindowFixture.h"

namespace edit_testing {

class EditFixture : public testing_support::WindowFixture {
protected:
    IMEditBar* MakeBar(int x, int y, int width = 520, int height = 20)
    {
        auto* bar = new IMEditBar(window);
        bar->SetRect(RECT{x, y, x + width, y + height});
        Settle();
        return bar;
    }
    void Click(int x, int y)
    {
        backend->MouseMove(x, y);
        backend->ButtonDown(platform::MouseButton::Left, x, y);
        backend->ButtonUp(platform::MouseButton::Left, x, y);
        Settle();
    }
    void Key(int vk)
    {
        backend->KeyDown(vk);
        backend->KeyUp(vk);
        Settle();
    }
    void Type(const std::u32string& text)
    {
        backend->Text(text);
        Settle();
    }
    // A character message as the keyboard layer would post it, control codes included.
    void Char(WPARAM code)
    {
        PostMessageW(IMWindow::s_hwnd, WM_CHAR, code, 1);
        Settle();
    }
};

}  // namespace edit_testing
