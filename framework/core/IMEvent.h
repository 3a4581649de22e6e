// The event objects that travel down the control tree, and the framework's own message codes.
#pragma once

#include "platform/win/Windows.h"

class IMControl;

inline constexpr UINT IMEVENT_NONE = 0x0000;
inline constexpr UINT IMEVENT_SETFOCUS = 0x0011;
inline constexpr UINT IMEVENT_KILLFOCUS = 0x0012;
inline constexpr UINT IMEVENT_MOUSEENTER = 0x020B;
inline constexpr UINT IMEVENT_LCLICK = 0x020C;
inline constexpr UINT IMEVENT_RCLICK = 0x020D;
inline constexpr UINT IMEVENT_MCLICK = 0x020E;

class IMEvent {
public:
    IMEvent(IMControl* sender, UINT message) : sender(sender), message(message) {}
    virtual bool Is(UINT msg) const { return message == msg; }

    IMControl* sender;
    UINT message;
};

class IMWindowsEvent : public IMEvent {
public:
    IMWindowsEvent(IMControl* sender, UINT message, WPARAM wParam, LPARAM lParam)
        : IMEvent(sender, message), wParam(wParam), lParam(lParam)
    {
    }

    WPARAM wParam;
    LPARAM lParam;
};

class IMKeyboardEvent : public IMWindowsEvent {
public:
    IMKeyboardEvent(IMControl* sender, UINT message, WPARAM wParam, LPARAM lParam)
        : IMWindowsEvent(sender, message, wParam, lParam)
    {
    }
    virtual bool IsMessage(UINT msg) const { return message == msg; }
};

class IMMouseEvent : public IMWindowsEvent {
public:
    // The point travels in x and y, so lParam stays 0.
    IMMouseEvent(IMControl* sender, UINT message, WPARAM wParam, int x, int y)
        : IMWindowsEvent(sender, message, wParam, 0), x(x), y(y)
    {
    }
    IMMouseEvent(const IMMouseEvent&) = default;
    IMMouseEvent& operator=(const IMMouseEvent&) = default;
    virtual bool IsMessage(UINT msg) const { return message == msg; }

    int x;
    int y;
};
