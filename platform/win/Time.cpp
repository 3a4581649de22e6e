// The performance counter, the millisecond clocks and sleeping, all on the backend's clock.
#include <chrono>
#include <thread>

#include "platform/core/Backend.h"
#include "platform/win/Kernel.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (count == nullptr) return FALSE;
    count->QuadPart = platform::CurrentBackend().NowMicros();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr) return FALSE;
    frequency->QuadPart = 1000000;
    return TRUE;
}

DWORD timeGetTime() { return static_cast<DWORD>(platform::CurrentBackend().NowMicros() / 1000); }

DWORD GetTickCount() { return timeGetTime(); }

void Sleep(DWORD milliseconds)
{
    // Always real time: threads that sleep wait for each other, not for the clock a test drives.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
