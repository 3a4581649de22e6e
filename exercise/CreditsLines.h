// The credits panel's texts, and the handler that gives back the cursor shows when the panel closes.
#pragma once

#include <cstddef>

struct CreditsLine {
    int y;
    int height;
    const wchar_t* text;
};

constexpr std::size_t kCreditsLines = 15;
extern const CreditsLine kCredits[kCreditsLines];

// Lowers the cursor's display count by the n + 1 shows made at opening and marks the panel closed.
long HideCursorOnCreditsClosed(bool* open, int n);
