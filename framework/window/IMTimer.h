// One periodic timer of the window: its period, its last firing and the signal it fires.
#pragma once

#include "framework/core/IMSignals.h"
#include "platform/win/Types.h"

struct IMTimer {
    unsigned interval = 0;   // milliseconds
    LONGLONG lastFire = 0;   // performance-counter reading of the creation or the last firing
    IMEventSignal signal;
};
