// The times of the statistics rows: the start-time text, "%d-%B-%Y %H:%M" in the classic locale with English month
// names, and the clock that a run's length is measured on.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

std::wstring FormatStartTime(std::time_t when);

// Microseconds on the performance counter, which only goes forward (and follows the clock that tests drive).
std::int64_t RunMicros();
