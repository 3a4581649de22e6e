// The signal types every control and timer carries, and the one rule for emitting them.
#pragma once

#include <boost/signals2.hpp>

#include "framework/core/IMEvent.h"

// Slots return long; the last slot's result is the signal's, and nobody reads it.
template <class E>
using IMSignal = boost::signals2::signal<long(const E&), boost::signals2::last_value<long>>;

using IMEventSignal = IMSignal<IMEvent>;
using IMMouseSignal = IMSignal<IMMouseEvent>;
using IMKeyboardSignal = IMSignal<IMKeyboardEvent>;
using IMConnection = boost::signals2::connection;

// A signal without slots is never invoked: last_value has no result to give then.
template <class Signal, class... Args>
inline void IMEmit(Signal& signal, const Args&... args)
{
    if (!signal.empty()) signal(args...);
}
