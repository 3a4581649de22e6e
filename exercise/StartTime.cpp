#include "exercise/StartTime.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "platform/win/Kernel.h"

std::wstring FormatStartTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&local, L"%d-%B-%Y %H:%M");
    std::wstring text = out.str();
    if (text.size() > 127) text.resize(127);  // the row's buffer holds 128 characters with the terminator
    return text;
}

std::int64_t RunMicros()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}
