#include "framework/dialogs/IMBackBuffer.h"

#include <algorithm>
#include <vector>

namespace {

struct PaintState {
    RECT clip;
    POINT origin;
};

std::vector<PaintState>& Stack()
{
    static std::vector<PaintState> stack{PaintState{RECT{0, 0, 800, 600}, POINT{0, 0}}};
    return stack;
}

}  // namespace

int IMBackBufferWidth() { return 800; }
int IMBackBufferHeight() { return 600; }

bool IMBeginDialogPaint(const RECT& r)
{
    const PaintState current = Stack().back();
    RECT clip{std::max(current.clip.left, r.left + current.origin.x), std::max(current.clip.top, r.top + current.origin.y),
              std::min(current.clip.right, r.right + current.origin.x),
              std::min(current.clip.bottom, r.bottom + current.origin.y)};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return false;
    Stack().push_back(PaintState{clip, POINT{current.origin.x + r.left, current.origin.y + r.top}});
    return true;
}

void IMEndDialogPaint()
{
    if (Stack().size() > 1) Stack().pop_back();
}
