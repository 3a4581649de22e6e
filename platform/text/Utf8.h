// Conversions between wide strings (UTF-32 here) and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::wstring_view text);
// Malformed bytes become U+FFFD.
std::wstring FromUtf8(std::string_view text);

}  // namespace platform
