// Rectangle helpers: right and bottom edges are outside.
#include <algorithm>

#include "platform/win/User.h"

BOOL PtInRect(const RECT* rect, POINT point)
{
    if (rect == nullptr) return FALSE;
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b)
{
    if (result == nullptr || a == nullptr || b == nullptr) return FALSE;
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (r.left >= r.right || r.top >= r.bottom) {
        *result = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *result = r;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    return rect == nullptr || rect->left >= rect->right || rect->top >= rect->bottom;
}

BOOL UnionRect(RECT* result, const RECT* a, const RECT* b)
{
    if (result == nullptr || a == nullptr || b == nullptr) return FALSE;
    const bool aEmpty = IsRectEmpty(a) != FALSE;
    const bool bEmpty = IsRectEmpty(b) != FALSE;
    if (aEmpty && bEmpty) {
        *result = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (aEmpty) {
        *result = *b;
    } else if (bEmpty) {
        *result = *a;
    } else {
        *result = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                       std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}
