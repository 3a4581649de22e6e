// A font file as the platform's screen fonts load it: the face read with FreeType, scaled to a cell, then the
// widths and native outlines of a few characters the program draws.
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/gdi/ScreenFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::WriteInput("font.ttf", data, size);
    for (const int height : {-16, 24}) {
        platform::ScreenFont font(platform::MatchedFace{file.string(), 0, "Fuzz"}, height, FW_BOLD, false, false, 204);
        if (!font.Valid()) return 0;
        for (const UINT character : {UINT{'A'}, UINT{' '}, UINT{0x44F}, UINT{0x1F}, UINT{0xFFFF}}) {
            font.Widths(character);
            GLYPHMETRICS metrics{};
            std::vector<unsigned char> outline;
            font.Outline(character, &metrics, &outline);
        }
    }
    return 0;
}
