// An Ogg Vorbis sound opened from memory as the sound system opens byte arrays and resources, decoded for a
// while, rewound as every play does, and decoded again.
#include <vector>

#include "framework/sound/CSoundSource.h"
#include "fuzz/FuzzTarget.h"

namespace {

// Enough to cross several pages and a rewind, little enough to keep each run short.
constexpr unsigned long kDecodeBytes = 1 << 18;

void Decode(CSoundSource& source)
{
    static std::vector<char> pcm(1 << 16);
    for (unsigned long total = 0; total < kDecodeBytes;) {
        const unsigned long got = source.ReadPcm(pcm.data(), static_cast<unsigned long>(pcm.size()));
        if (got == 0) break;
        total += got;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSoundSource source;
    if (!source.OpenMemory(data, static_cast<unsigned long>(size))) return 0;
    Decode(source);
    source.Rewind();
    Decode(source);
    return 0;
}
