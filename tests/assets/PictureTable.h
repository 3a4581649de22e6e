// The four pictures' dots and segments, canvas and finished resource ids, as the exercise draws them.
#pragma once

#include <utility>
#include <vector>

namespace assets_test {

struct PictureCase {
    const char* subject;
    unsigned canvas, finished;
    int width, height;
    std::vector<std::pair<int, int>> dots;
    std::vector<std::pair<int, int>> segments;
};

inline std::vector<std::pair<int, int>> Ring(int n)
{
    std::vector<std::pair<int, int>> s;
    for (int i = 0; i + 1 < n; ++i)
        s.emplace_back(i, i + 1);
    s.emplace_back(n - 1, 0);
    return s;
}

inline const std::vector<PictureCase>& Pictures()
{
    static const std::vector<PictureCase> table = {
        {"fir tree", 102, 109, 264, 369,
         {{131, 33}, {62, 129}, {106, 129}, {48, 212}, {98, 212}, {33, 303}, {104, 303}, {104, 335}, {159, 335},
          {159, 303}, {230, 303}, {165, 212}, {215, 212}, {157, 129}, {201, 129}},
         Ring(15)},
        {"house", 103, 108, 317, 281,
         {{158, 34}, {34, 138}, {70, 138}, {70, 247}, {101, 247}, {101, 171}, {147, 171}, {147, 247}, {248, 247},
          {248, 138}, {282, 138}, {227, 92}, {227, 44}, {200, 44}, {200, 69}},
         Ring(15)},
        {"ship", 104, 107, 351, 228,
         {{181, 33}, {181, 85}, {119, 85}, {119, 135}, {35, 135}, {90, 194}, {262, 194}, {316, 135}, {237, 135},
          {237, 85}, {209, 85}, {209, 33}},
         Ring(12)},
        {"umbrella", 105, 110, 293, 305,
         {{146, 33}, {67, 63}, {34, 112}, {96, 126}, {112, 74}, {146, 126}, {197, 126}, {180, 74}, {259, 112},
          {225, 63}, {146, 240}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {3, 5}, {5, 6}, {6, 7}, {7, 0}, {6, 8}, {8, 9}, {9, 0}, {5, 10}}},
    };
    return table;
}

}  // namespace assets_test
