#include "exercise/DrawingCheck.h"

#include <cmath>

std::optional<int> FindDot(const std::vector<Dot>& dots, double x, double y)
{
    const double reach = std::pow(DotRadius, 2.0);
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const double dx = dots[i].x - x;
        const double dy = dots[i].y - y;
        if (dx * dx + dy * dy < reach) return static_cast<int>(i);
    }
    return std::nullopt;
}

bool InCorridor(const Dot& a, const Dot& b, double x, double y)
{
    // Heron's formula: the squared triangle area over the squared base is a quarter of the squared distance
    // from the line, so comparing it with DotRadius squared keeps the cursor under 2 * DotRadius from the line.
    const double len2 = std::pow(a.x - b.x, 2.0) + std::pow(a.y - b.y, 2.0);
    const double len = std::sqrt(len2);
    const double dA = std::hypot(x - a.x, y - a.y);
    const double dB = std::hypot(x - b.x, y - b.y);
    const double s = (dA + dB + len) * 0.5;
    const double q = s * (s - dA) * (s - dB) * (s - len) / len2;
    return q < std::pow(DotRadius, 2.0);  // a zero-length line gives NaN: never inside
}
