// The process-wide state behind the Windows-style calls: queue, translator, windows and cursor.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Backend.h"
#include "platform/core/InputTranslator.h"
#include "platform/core/MessageQueue.h"
#include "platform/win/User.h"

struct HWND__ {
    std::wstring className;
    std::wstring title;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    RECT windowRect{};   // screen coordinates of the client area
    HMENU menu = nullptr;
    bool visible = false;
    bool destroyed = false;
};

namespace platform {

struct WindowClass {
    WNDCLASSW wc{};
    std::wstring name;
};

struct PlatformState {
    MessageQueue queue;
    InputTranslator translator{queue};
    std::map<std::wstring, WindowClass> classes;
    std::vector<std::unique_ptr<HWND__>> windows;
    int cursorCount = 0;
};

PlatformState& State();
// The live window with this handle, or null.
HWND__* FindWindowRecord(HWND hwnd);

}  // namespace platform
