// Window classes and the window itself; the real window belongs to the backend.
#include <cstring>
#include <list>

#include "platform/core/PlatformState.h"
#include "platform/win/Kernel.h"
#include "platform/win/User.h"

using platform::State;

// An icon stays the module's resource: the backend decodes it for the window.
struct HICON__ {
    HRSRC resource;
};

namespace {

// Handles for objects that have no state of their own here.
HCURSOR__* const kArrow = reinterpret_cast<HCURSOR__*>(static_cast<UINT_PTR>(0x10002));
HGDIOBJ__* const kBlackBrush = reinterpret_cast<HGDIOBJ__*>(static_cast<UINT_PTR>(0x10003));

std::wstring ClassKey(LPCWSTR name)
{
    if (name == nullptr) return {};
    if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<UINT_PTR>(name));
    return name;
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* wc)
{
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = State().classes;
    const std::wstring key = ClassKey(wc->lpszClassName);
    if (classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    platform::WindowClass& entry = classes[key];
    entry.wc = *wc;
    entry.name = key;
    entry.wc.lpszClassName = entry.name.c_str();
    entry.wc.lpszMenuName = nullptr;
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    return State().classes.erase(ClassKey(className)) != 0 ? TRUE : FALSE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL)
{
    if (rect == nullptr) return FALSE;
    // The backend draws any frame itself: the window rectangle is the client rectangle.
    (void)style;
    return TRUE;
}

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                     HWND, HMENU menu, HINSTANCE, LPVOID)
{
    auto& state = State();
    const auto found = state.classes.find(ClassKey(className));
    if (found == state.classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    auto record = std::make_unique<HWND__>();
    record->className = found->first;
    record->title = title != nullptr ? title : L"";
    record->proc = found->second.wc.lpfnWndProc;
    record->style = style;
    record->menu = menu;
    const bool popup = (style & WS_POPUP) != 0;
    record->windowRect = popup ? RECT{0, 0, width, height} : RECT{x, y, x + width, y + height};
    const WNDCLASSW& wc = found->second.wc;
    platform::WindowLook look;
    if (wc.hIcon != nullptr) {
        const HRSRC icon = wc.hIcon->resource;
        look.iconPng = {static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, icon))),
                        SizeofResource(nullptr, icon)};
    }
    look.arrowCursor = wc.hCursor == kArrow;
    if (!platform::CurrentBackend().CreateWindow(record->title, record->windowRect.left, record->windowRect.top, width,
                                                 height, popup, look)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HWND hwnd = record.get();
    state.windows.push_back(std::move(record));
    state.translator.SetTarget(hwnd, (found->second.wc.style & CS_DBLCLKS) != 0);
    SendMessageW(hwnd, WM_CREATE, 0, 0);
    return hwnd;
}

BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    HWND__* w = platform::FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    const bool wasVisible = w->visible;
    const bool show = cmdShow != SW_HIDE;
    w->visible = show;
    platform::CurrentBackend().ShowWindow(show);
    if (show != wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (show && !wasVisible) {
        const RECT& r = w->windowRect;
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (platform::FindWindowRecord(hwnd) == nullptr) return FALSE;
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL DestroyWindow(HWND hwnd)
{
    HWND__* w = platform::FindWindowRecord(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    w->destroyed = true;
    w->visible = false;
    auto& state = State();
    if (state.translator.Target() == hwnd) state.translator.SetTarget(nullptr, false);
    platform::CurrentBackend().DestroyWindow();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return platform::FindWindowRecord(hwnd) != nullptr ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd)
{
    HWND__* w = platform::FindWindowRecord(hwnd);
    return w != nullptr && w->visible ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    HWND__* w = platform::FindWindowRecord(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, w->windowRect.right - w->windowRect.left, w->windowRect.bottom - w->windowRect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    HWND__* w = platform::FindWindowRecord(hwnd);
    if (w == nullptr || point == nullptr) return FALSE;
    point->x += w->windowRect.left;
    point->y += w->windowRect.top;
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    HWND__* w = platform::FindWindowRecord(hwnd);
    return w != nullptr ? w->menu : nullptr;
}

BOOL DestroyMenu(HMENU menu) { return menu != nullptr ? TRUE : FALSE; }

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    if (instance == nullptr) return nullptr;
    const HRSRC resource = FindResourceW(instance, name, RT_GROUP_ICON);
    if (resource == nullptr) return nullptr;
    // One handle per resource, kept for the program's life as a class keeps it.
    static std::list<HICON__> icons;
    for (HICON__& icon : icons) {
        if (icon.resource == resource) return &icon;
    }
    icons.push_back(HICON__{resource});
    return &icons.back();
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) { return name == IDC_ARROW ? kArrow : nullptr; }

HGDIOBJ GetStockObject(int which) { return which == BLACK_BRUSH ? kBlackBrush : nullptr; }
