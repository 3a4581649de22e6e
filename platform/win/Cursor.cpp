// The cursor's display count and position, and the key state.
#include "platform/core/PlatformState.h"
#include "platform/win/User.h"

using platform::State;

int ShowCursor(BOOL show)
{
    auto& state = State();
    state.cursorCount += show ? 1 : -1;
    platform::CurrentBackend().SetCursorVisible(state.cursorCount >= 0);
    return state.cursorCount;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr) return FALSE;
    *point = State().translator.Cursor();
    if (HWND__* w = platform::FindWindowRecord(State().translator.Target())) {
        point->x += w->windowRect.left;
        point->y += w->windowRect.top;
    }
    return TRUE;
}

short GetAsyncKeyState(int vk)
{
    return State().translator.IsKeyDown(vk) ? static_cast<short>(0x8000) : 0;
}

UINT GetDoubleClickTime() { return static_cast<UINT>(platform::InputTranslator::kDoubleClickMillis); }
