// The one top-level window: the root dialog, the window procedure, the main loop and the timers.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/dialogs/IMDialogBase.h"
#include "framework/window/IMTimer.h"

class IMWindow : public IMDialogBase<IMEmptyView> {
public:
    static HWND s_hwnd;
    static IMWindow* s_window;
    // Every frame paints the whole window, not only what changed: the reference that partial frames must equal.
    static bool s_repaintWhole;

    // Registers the class, creates the window, the resource manager and the window object, and shows it.
    static IMWindow* Create(HMENU menu, const RECT* position, std::wstring title, bool windowed, HINSTANCE instance);
    // The main loop: passes until the quit message; returns 0.
    static int Run(IMWindow* window);
    // One pass of the main loop; true once the quit message was taken. Tests step the loop with it and give the
    // wait; by default the loop waits as NextWait says. msg receives the message taken; a pass that found the queue
    // empty and idled leaves it as it was.
    static bool RunPass(MSG& msg, int waitMilliseconds = -1);
    static LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    ~IMWindow() override;

    long Detach() override;
    long OnTick() override;
    virtual long Render();

    unsigned AddTimer(unsigned interval);
    template <class Slot>
    IMConnection ConnectTimer(unsigned id, const Slot& slot)
    {
        const auto found = m_timers.find(id);
        if (id == 0 || found == m_timers.end()) return IMConnection();
        return found->second->signal.connect(slot);
    }
    long RemoveTimer(unsigned id);

    bool IsPaused() const { return m_paused; }
    // How long the next pass may wait for input: until the next frame can be shown while things happen, else until
    // the next timer is due; at least 1 ms.
    int NextWait() const;
    std::size_t TimerCount() const { return m_timers.size(); }

private:
    // Waking a thousand times a second costs a few percent of a core on its own. While messages or frames come,
    // the loop looks once per frame of the display (video frames fall due without a message); after this long
    // without either nothing is moving, so the wait may run until the next timer is due, up to a bound.
    static constexpr LONGLONG kQuietMillis = 250;
    static constexpr LONGLONG kLongestQuietWait = 100;
    // Frames per second when the device does not say (a windowed device).
    static constexpr LONGLONG kDefaultRefresh = 60;

    IMWindow();
    void FireTimers();
    void NoteActivity();

    bool m_paused = false;
    unsigned m_lastTimerId = 0;
    // Shared so that a timer removed by its own slot lives until its emission returns.
    std::map<unsigned, std::shared_ptr<IMTimer>> m_timers;
    LONGLONG m_lastActivity = 0;
    LONGLONG m_lastFrame = 0;
};
