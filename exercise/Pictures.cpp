#include "exercise/Pictures.h"

namespace {

// One closed contour through every dot in index order.
std::vector<Segment> Contour(std::uint32_t count)
{
    std::vector<Segment> segments;
    for (std::uint32_t i = 0; i + 1 < count; ++i) segments.push_back(Segment{i, i + 1});
    segments.push_back(Segment{count - 1, 0});
    return segments;
}

}  // namespace

const PictureTable& FirTreePicture()
{
    static const PictureTable table{
        L"102",
        L"109",
        {{131, 33}, {62, 129}, {106, 129}, {48, 212}, {98, 212}, {33, 303}, {104, 303}, {104, 335}, {159, 335},
         {159, 303}, {230, 303}, {165, 212}, {215, 212}, {157, 129}, {201, 129}},
        Contour(15)};
    return table;
}

const PictureTable& HousePicture()
{
    static const PictureTable table{
        L"103",
        L"108",
        {{158, 34}, {34, 138}, {70, 138}, {70, 247}, {101, 247}, {101, 171}, {147, 171}, {147, 247}, {248, 247},
         {248, 138}, {282, 138}, {227, 92}, {227, 44}, {200, 44}, {200, 69}},
        Contour(15)};
    return table;
}

const PictureTable& ShipPicture()
{
    static const PictureTable table{
        L"104",
        L"107",
        {{181, 33}, {181, 85}, {119, 85}, {119, 135}, {35, 135}, {90, 194}, {262, 194}, {316, 135}, {237, 135},
         {237, 85}, {209, 85}, {209, 33}},
        Contour(12)};
    return table;
}

const PictureTable& UmbrellaPicture()
{
    static const PictureTable table{
        L"105",
        L"110",
        {{146, 33}, {67, 63}, {34, 112}, {96, 126}, {112, 74}, {146, 126}, {197, 126}, {180, 74}, {259, 112},
         {225, 63}, {146, 240}},
        {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {3, 5}, {5, 6}, {6, 7}, {7, 0}, {6, 8}, {8, 9}, {9, 0}, {5, 10}}};
    return table;
}
