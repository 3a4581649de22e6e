// The two geometric tests of the drawing check: reaching a dot, and staying in a line's corridor.
#pragma once

#include <optional>
#include <vector>

#include "exercise/Pictures.h"

// A dot is reached closer than this; a line's corridor is twice as wide on each side.
inline constexpr double DotRadius = 5.0;

// The first dot, in index order, that the point (in picture pixels) reaches.
std::optional<int> FindDot(const std::vector<Dot>& dots, double x, double y);

// Whether the point (in picture pixels) lies within the corridor around the straight line through a and b.
bool InCorridor(const Dot& a, const Dot& b, double x, double y);
