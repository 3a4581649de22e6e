// The four pictures the pupil copies: their dots, their lines and the resources they are drawn from.
#pragma once

#include <cstdint>
#include <vector>

struct Dot {
    std::int32_t x;
    std::int32_t y;
};

// A line between two dots, by index; it has no direction.
struct Segment {
    std::uint32_t a;
    std::uint32_t b;
};

struct PictureTable {
    const wchar_t* canvas;    // resource id of the blank canvas
    const wchar_t* finished;  // resource id of the finished colour picture
    std::vector<Dot> dots;
    std::vector<Segment> segments;
};

const PictureTable& FirTreePicture();
const PictureTable& HousePicture();
const PictureTable& ShipPicture();
const PictureTable& UmbrellaPicture();
