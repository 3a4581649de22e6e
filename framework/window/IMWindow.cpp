#include "framework/window/IMWindow.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "framework/render/IMResourceManager.h"
#include "platform/gdi/FaceMatch.h"

HWND IMWindow::s_hwnd = nullptr;
IMWindow* IMWindow::s_window = nullptr;
bool IMWindow::s_repaintWhole = false;

namespace {

constexpr wchar_t kClassName[] = L"IMguiWindowClass";

LONGLONG Counter()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

bool DeviceLost()
{
    return IMResourceManager::s_instance != nullptr && IMResourceManager::s_instance->IsDeviceLost();
}

}  // namespace

IMWindow::IMWindow() : IMDialogBase<IMEmptyView>(nullptr, nullptr, 0) {}

IMWindow* IMWindow::Create(HMENU menu, const RECT* position, std::wstring title, bool windowed, HINSTANCE instance)
{
    // Opening the display takes a while: meanwhile the skin is decoded and the font configuration read.
    IMResourceManager::DecodeSkinAhead();
    std::thread fonts;
    try {
        fonts = std::thread(platform::LoadFaceConfiguration);
    } catch (const std::system_error&) {
        // Without a thread the configuration is read by the first match instead.
    }
    if (instance == nullptr) instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &IMWindow::WndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(500));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    if (RegisterClassW(&wc) == 0) {
        if (fonts.joinable()) fonts.join();
        std::exit(static_cast<int>(GetLastError()));
    }

    const DWORD style = windowed ? (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) : WS_POPUP;
    RECT rect{0, 0, position->right - position->left, position->bottom - position->top};
    AdjustWindowRect(&rect, style, menu != nullptr ? TRUE : FALSE);
    s_hwnd = CreateWindowExW(0, kClassName, title.c_str(), style, position->left, position->top,
                             rect.right - rect.left, rect.bottom - rect.top, nullptr, menu, instance, nullptr);
    if (fonts.joinable()) fonts.join();
    if (s_hwnd == nullptr) std::exit(static_cast<int>(GetLastError()));

    IMResourceManager::Create(s_hwnd, windowed);
    s_window = new IMWindow();
    ShowWindow(s_hwnd, SW_SHOWDEFAULT);
    UpdateWindow(s_hwnd);
    return s_window;
}

IMWindow::~IMWindow()
{
    DeletePendingChildren();
    // Children still alive hold textures: they go while the resource manager can take them back.
    DeleteAllChildren();
    if (HMENU menu = GetMenu(s_hwnd)) DestroyMenu(menu);
    if (IMResourceManager::s_instance != nullptr) IMResourceManager::s_instance->Destroy();
    s_window = nullptr;
    DestroyWindow(s_hwnd);
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    m_timers.clear();
}

int IMWindow::Run(IMWindow*)
{
    MSG msg{};
    while (!RunPass(msg)) {
    }
    return 0;
}

bool IMWindow::RunPass(MSG& msg, int waitMilliseconds)
{
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return true;
        if (s_window != nullptr) s_window->NoteActivity();
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        return false;
    }
    if (s_window != nullptr && !DeviceLost()) {
        s_window->OnIdle(IMEvent(s_window, WM_CLOSE));
        s_window->Render();
    }
    if (s_window != nullptr && !s_window->m_timers.empty()) s_window->FireTimers();
    if (waitMilliseconds < 0) waitMilliseconds = s_window != nullptr ? s_window->NextWait() : 1;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(waitMilliseconds), QS_ALLEVENTS);
    return false;
}

void IMWindow::NoteActivity()
{
    m_lastActivity = Counter();
}

int IMWindow::NextWait() const
{
    LARGE_INTEGER freq{};
    QueryPerformanceFrequency(&freq);
    const LONGLONG now = Counter();
    LONGLONG wait = kLongestQuietWait;
    if ((now - m_lastActivity) * 1000 / freq.QuadPart < kQuietMillis) {
        // Something moves: the next look is due when the next frame can be shown. Input and posted messages end
        // the wait at once, so a move is still drawn in the frame that follows it.
        const IMResourceManager* manager = IMResourceManager::s_instance;
        const LONGLONG refresh = manager != nullptr && manager->GetRefresh() > 0 ? manager->GetRefresh() : kDefaultRefresh;
        const LONGLONG period = std::max<LONGLONG>(freq.QuadPart / refresh, 1);
        const LONGLONG sinceFrame = std::max<LONGLONG>(now - m_lastFrame, 0);
        wait = (period - sinceFrame % period) * 1000 / freq.QuadPart;
    }
    for (const auto& [id, timer] : m_timers) {
        const LONGLONG due = timer->lastFire + static_cast<LONGLONG>(timer->interval) * freq.QuadPart / 1000;
        const LONGLONG left = (due - now) * 1000 / freq.QuadPart;
        wait = std::min(wait, left);
    }
    return static_cast<int>(std::max<LONGLONG>(wait, 1));
}

LRESULT IMWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IMResourceManager::s_instance != nullptr) {
        IMResourceManager::s_instance->RouteMessage(message, wParam, lParam);
    }
    IMWindow* window = s_window;
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_SIZE:
        if (window != nullptr) window->m_paused = wParam == SIZE_MINIMIZED;
        break;
    case WM_PAINT:
        if (IMResourceManager::s_instance != nullptr) {
            if (DeviceLost() && !IMResourceManager::s_instance->ResetDevice()) break;
            if (window != nullptr) window->SetDirty(true);
        }
        break;
    case WM_CLOSE:
        if (window != nullptr) window->OnClose(IMEvent(window, WM_CLOSE));
        break;
    case WM_SHOWWINDOW:
        if (window != nullptr) window->m_paused = wParam == FALSE;
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (window != nullptr) window->OnKey(IMKeyboardEvent(window, message, wParam, lParam));
        break;
    case WM_MOUSEMOVE:
        if (window != nullptr && !DeviceLost()) window->OnMouseMove(IMMouseEvent(window, message, wParam, x, y));
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        if (window != nullptr) window->OnMouseButton(IMMouseEvent(window, message, wParam, x, y));
        break;
    case WM_ENTERSIZEMOVE:
        if (window != nullptr) window->m_paused = true;
        break;
    case WM_EXITSIZEMOVE:
        if (window != nullptr) window->m_paused = false;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

long IMWindow::Detach()
{
    PostQuitMessage(0);
    return 0;
}

long IMWindow::OnTick()
{
    RECT client{};
    GetClientRect(s_hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(s_hwnd, &origin);
    client.left += origin.x;
    client.right += origin.x;
    client.top += origin.y;
    client.bottom += origin.y;
    POINT cursor{};
    GetCursorPos(&cursor);
    const bool inside = PtInRect(&client, cursor) != FALSE;
    if (inside && !IsHovered()) {
        OnMouseEnter(IMMouseEvent(this, IMEVENT_MOUSEENTER, 0, cursor.x, cursor.y));
    } else if (!inside && IsHovered()) {
        OnMouseLeave(IMMouseEvent(this, WM_MOUSELEAVE, 0, cursor.x, cursor.y));
    }
    return 0;
}

long IMWindow::Render()
{
    if (m_paused) return 0;
    IMResourceManager* manager = IMResourceManager::s_instance;
    if (IsDirty()) {
        IDirect3DDevice9* device = manager->GetDevice();
        // Only what changed is cleared, painted and sent; the rest of the back buffer already holds the same pixels.
        const RECT frame{0, 0, manager->GetWidth(), manager->GetHeight()};
        RECT area = frame;
        if (!s_repaintWhole) {
            area = RECT{0, 0, 0, 0};
            AddDamage(&area, frame, 0, 0);
        }
        device->SetScissorRect(&area);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        OnPaint(IMEvent(this, WM_PAINT));
        NoteShown(VisiblePart(frame, 0, 0));
        manager->CountFrame();
        NoteActivity();
        m_lastFrame = m_lastActivity;
        device->EndScene();
        device->Present(&area, &area, nullptr, nullptr);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        SetDirty(false);
    } else {
        manager->CountFrame();
    }
    return 0;
}

unsigned IMWindow::AddTimer(unsigned interval)
{
    auto timer = std::make_shared<IMTimer>();
    timer->interval = interval;
    timer->lastFire = Counter();
    const unsigned id = ++m_lastTimerId;
    m_timers[id] = std::move(timer);
    return id;
}

long IMWindow::RemoveTimer(unsigned id)
{
    const auto found = m_timers.find(id);
    if (id == 0 || found == m_timers.end()) return 0;
    found->second->signal.disconnect_all_slots();
    m_timers.erase(found);
    return 0;
}

void IMWindow::FireTimers()
{
    LARGE_INTEGER freq{};
    QueryPerformanceFrequency(&freq);
    const LONGLONG now = Counter();
    // Timers added by a slot during this walk are not due in it, however coarse the clock.
    const unsigned lastBefore = m_lastTimerId;
    // The walk goes by id, not by iterator: a slot may remove any timer, its own included, or add new ones.
    unsigned nextId = 1;
    for (;;) {
        const auto it = m_timers.lower_bound(nextId);
        if (it == m_timers.end() || it->first > lastBefore) break;
        nextId = it->first + 1;
        std::shared_ptr<IMTimer> timer = it->second;
        const LONGLONG elapsed = (now - timer->lastFire) * 1000 / freq.QuadPart;
        if (static_cast<std::uint32_t>(elapsed) < timer->interval) continue;
        timer->lastFire = Counter();
        IMEmit(timer->signal, IMEvent(this, IMEVENT_NONE));
        if (nextId == 0) break;  // the highest id fired
    }
}
