// A resource-only data file: checked from a file as the platform opens it, then every entry its index names is
// looked up and read whole.
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/resources/ResourcePack.h"

namespace {

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto pack = platform::ResourcePack::Open(fuzz::WriteInput("pack.dll", data, size).string());
    if (!pack) return 0;
    // The index follows the 12-byte head; a pack that opened holds all of it.
    const std::uint32_t count = ReadU32(data + 8);
    volatile std::uint8_t sum = 0;
    for (std::uint32_t i = 0; i < count && i < 256; ++i) {
        const std::uint8_t* entry = data + 12 + std::size_t{i} * 16;
        const auto found = pack->Find(ReadU32(entry), ReadU32(entry + 4));
        if (!found) continue;
        for (const std::uint8_t byte : *found) sum = static_cast<std::uint8_t>(sum + byte);
    }
    return 0;
}
