#include "exercise/InstructionHandlers.h"

#include <boost/bind/bind.hpp>

#include "framework/window/IMWindow.h"
#include "platform/win/Kernel.h"

namespace {

long RemoveBlinkTimer(const BlinkTimerId& timer)
{
    if (IMWindow::s_window != nullptr && *timer != 0) IMWindow::s_window->RemoveTimer(*timer);
    *timer = 0;
    return 0;
}

void ArmBlink(const BlinkTimerId& timer, IMStaticPictureBase<IMTextureView>* picture, IMDialogBase<IMEmptyView>* panel)
{
    IMWindow* window = IMWindow::s_window;
    *timer = window->AddTimer(500);
    // The picture and the panel are trackable: once they are gone the timer calls nothing.
    window->ConnectTimer(*timer, boost::bind(&BlinkPicture, timer, picture, panel));
}

}  // namespace

long CloseInstruction(IMDialogBase<IMEmptyView>* panel, bool* playing)
{
    panel->Close();
    *playing = false;
    return 0;
}

long CloseInstructionOnEsc(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel, bool* playing)
{
    if (e.wParam == static_cast<WPARAM>(VK_ESCAPE)) CloseInstruction(panel, playing);
    return 0;
}

long CloseInstructionOnSpace(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* panel, bool* playing)
{
    if (e.wParam == static_cast<WPARAM>(VK_SPACE)) CloseInstruction(panel, playing);
    return 0;
}

long BlinkPicture(const BlinkTimerId& timer, IMStaticPictureBase<IMTextureView>* picture,
                  IMDialogBase<IMEmptyView>* panel)
{
    RemoveBlinkTimer(timer);
    if (picture->IsHidden()) {
        picture->Show();
    } else {
        picture->Hide();
    }
    ArmBlink(timer, picture, panel);
    return 0;
}

void StartBlinking(IMStaticPictureBase<IMTextureView>* picture, IMDialogBase<IMEmptyView>* panel)
{
    auto timer = std::make_shared<unsigned>(0u);
    ArmBlink(timer, picture, panel);
    panel->ConnectClose(boost::bind(&RemoveBlinkTimer, timer));
}

InstructionVideo FindInstructionVideo()
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(111), RT_RCDATA);
    if (found == nullptr) return {};
    const DWORD size = SizeofResource(module, found);
    const HGLOBAL loaded = LoadResource(module, found);
    if (size == 0 || loaded == nullptr) return {};
    const void* data = LockResource(loaded);
    if (data == nullptr) return {};
    return InstructionVideo{data, static_cast<int>(size)};
}
