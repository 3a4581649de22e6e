// Videos for the video tests: the compiled ones, small ones made here, damaged copies, and an independent decode.
#pragma once

#include <theora/theoradec.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace video_test {

using Bytes = std::vector<unsigned char>;

// A compiled video: a byte array by name, or the RCDATA resource given by a decimal id.
Bytes Compiled(const std::string& name);

// Y'CbCr 4:2:0 picture samples of one frame, picture-sized planes (chroma rounded up).
struct Picture {
    std::vector<unsigned char> y, u, v;
};

struct Geometry {
    int pictureWidth, pictureHeight, pictureX, pictureY;  // the offset counted from the top-left corner
    int frames;
    int fps = 25;
};

// Encodes `geometry.frames` frames, frame k drawn by paint(k, picture), at the highest quality.
Bytes MakeVideo(const Geometry& geometry, const std::function<void(int, Picture&)>& paint);

// A copy of an Ogg Theora file whose packets (headers first, counted from 0) pass through `edit`, in new pages with
// valid checksums, each header on a page of its own; an edit that empties a packet's vector drops that packet.
Bytes EditPackets(const Bytes& video, const std::function<void(int, std::vector<unsigned char>&)>& edit);

// What an independent decode finds: the header and, for one frame, the picture's expected texture rows
// (B, G, R, 0 per pixel) by the converter's formula.
struct Reference {
    th_info info{};
    int frames = 0;
    std::vector<unsigned char> pixels;
};
Reference DecodeReference(const Bytes& video, int frame);

}  // namespace video_test
