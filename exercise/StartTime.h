// The start-time text of a statistics row: "%d-%B-%Y %H:%M" in the classic locale, English month names.
#pragma once

#include <ctime>
#include <string>

std::wstring FormatStartTime(std::time_t when);
