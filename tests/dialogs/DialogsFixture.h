// A program window driven by mouse and keys through the headless backend, with helpers to find controls on screen.
#pragma once

#include <algorithm>
#include <string>

#include "framework/dialogs/IMDialogBase.h"
#include "support/WindowFixture.h"

namespace dialogs_testing {

class DialogsFixture : public testing_support::WindowFixture {
protected:
    void Click(int x, int y, platform::MouseButton button = platform::MouseButton::Left)
    {
        backend->MouseMove(x, y);
        Settle();
        backend->ButtonDown(button, x, y);
        backend->ButtonUp(button, x, y);
        Settle();
    }
    // The centre of a control in window coordinates, its dialogs' offsets added up.
    static POINT CentreOnScreen(IMControl* control)
    {
        const RECT r = control->GetRect();
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        for (IMDialogBase<IMEmptyView>* d = control->GetParent(); d != nullptr && d->GetParent() != nullptr;
             d = d->GetParent()) {
            const RECT dr = d->GetRect();
            p.x += dr.left;
            p.y += dr.top;
        }
        return p;
    }
    void ClickOn(IMControl* control, platform::MouseButton button = platform::MouseButton::Left)
    {
        const POINT p = CentreOnScreen(control);
        Click(p.x, p.y, button);
    }
    // Whether the control is still one of the window's merged children.
    bool OnWindow(IMControl* control) const
    {
        for (const auto& [layer, children] : window->GetLayers()) {
            if (std::find(children.begin(), children.end(), control) != children.end()) return true;
        }
        return false;
    }
};

}  // namespace dialogs_testing
