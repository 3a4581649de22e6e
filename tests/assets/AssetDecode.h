// Reads compiled assets through libpng, vorbisfile and libtheora, the libraries the program decodes them with.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assets_test {

using Bytes = std::span<const unsigned char>;

// A named byte array or an RCDATA resource by id; empty when it is not compiled in.
Bytes Array(std::string_view name);
Bytes Resource(unsigned type, unsigned id);

struct Png {
    bool ok = false;
    int width = 0, height = 0;
    int bitDepth = 0, colourType = 0;   // as the IHDR chunk says
    std::vector<std::string> chunks;    // chunk types in file order
    std::vector<std::uint8_t> rgba;     // decoded, 4 bytes a pixel

    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    int Alpha(int x, int y) const { return At(x, y)[3]; }
    int Luma(int x, int y) const { return (299 * At(x, y)[0] + 587 * At(x, y)[1] + 114 * At(x, y)[2]) / 1000; }
};
Png DecodePng(Bytes data);

struct Sound {
    bool ok = false;
    long rate = 0;
    int channels = 0;
    long long frames = 0;   // samples per channel
    int peak = 0;           // largest absolute 16-bit sample
    long serial = 0;
};
Sound DecodeSound(Bytes data);

struct Video {
    bool ok = false;
    std::string error;
    int codedWidth = 0, codedHeight = 0, pictureWidth = 0, pictureHeight = 0, offsetX = 0, offsetY = 0;
    int fpsNumerator = 0, fpsDenominator = 0;
    int versionMajor = 0, versionMinor = 0;
    bool yuv420 = false;
    int packets = 0;          // data packets after the three headers
    int emptyPackets = 0;
    int decodedFrames = 0;    // packets that decoded into a frame
};
Video ReadVideo(Bytes data);

}  // namespace assets_test
