// Posting, peeking, translating and dispatching messages, and the default window procedure.
#include <map>
#include <mutex>

#include "platform/core/PlatformState.h"
#include "platform/win/Kernel.h"
#include "platform/win/User.h"

using platform::State;

namespace {

std::mutex g_registeredMutex;

void Pump()
{
    platform::CurrentBackend().PumpEvents(State().translator);
}

}  // namespace

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (msg == nullptr) return FALSE;
    Pump();
    auto& queue = State().queue;
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    if (auto taken = queue.Take(hwnd, filterMin, filterMax, remove)) {
        *msg = *taken;
        return TRUE;
    }
    const bool wantsQuit = (filterMin == 0 && filterMax == 0) || (filterMin <= WM_QUIT && WM_QUIT <= filterMax);
    if (wantsQuit) {
        if (auto code = queue.TakeQuit(remove)) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(*code);
            msg->time = timeGetTime();
            return TRUE;
        }
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
    const auto& translator = State().translator;
    const int vk = static_cast<int>(msg->wParam);
    WPARAM ch = 0;
    switch (vk) {
    case VK_BACK: ch = 0x08; break;
    case VK_TAB: ch = 0x09; break;
    case VK_RETURN: ch = 0x0D; break;
    case VK_ESCAPE: ch = 0x1B; break;
    default:
        if (translator.IsKeyDown(VK_CONTROL) && !translator.IsKeyDown(VK_MENU) && vk >= 'A' && vk <= 'Z') {
            ch = static_cast<WPARAM>(vk - 'A' + 1);
        }
        break;
    }
    if (ch == 0) return FALSE;
    // The character is taken right after the key press that made it.
    MSG out = *msg;
    out.message = WM_CHAR;
    out.wParam = ch;
    State().queue.PostFront(out);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (msg == nullptr) return 0;
    HWND__* w = platform::FindWindowRecord(msg->hwnd);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__* w = platform::FindWindowRecord(hwnd);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & KF_ALTDOWN_BIT) != 0) {
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    default:
        return 0;
    }
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!State().queue.Post(platform::MakeMessage(hwnd, message, wParam, lParam))) return FALSE;
    platform::CurrentBackend().Wake();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    State().queue.SetQuit(exitCode);
    platform::CurrentBackend().Wake();
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (name == nullptr || *name == L'\0') return 0;
    std::lock_guard lock(g_registeredMutex);
    static std::map<std::wstring, UINT> ids;
    const auto [it, inserted] = ids.emplace(name, static_cast<UINT>(0xC000 + ids.size()));
    return it->second;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD)
{
    if (count != 0) return WAIT_TIMEOUT;  // waiting on handles is not supported
    Pump();
    if (!State().queue.Empty()) return WAIT_OBJECT_0;
    platform::CurrentBackend().WaitForEvents(milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds));
    Pump();
    return State().queue.Empty() ? WAIT_TIMEOUT : WAIT_OBJECT_0;
}
