// Screen sizes the 800x600 frame meets in classrooms: its own, smaller, wider, taller, wide and portrait.
#pragma once

#include <ostream>
#include <string>

namespace testing_support {

struct ScreenSize {
    int width;
    int height;
};

inline constexpr ScreenSize kScreenSizes[] = {{800, 600},   {640, 480},  {1000, 700},  {1024, 768},
                                              {1280, 1024}, {1366, 768}, {1920, 1080}, {768, 1024}};

inline std::string SizeName(const ScreenSize& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

inline void PrintTo(const ScreenSize& size, std::ostream* out) { *out << SizeName(size); }

}  // namespace testing_support
