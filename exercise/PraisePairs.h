// The five praise pairs of a sound and a video, and the random choice among them.
#pragma once

#include <cstddef>
#include <string>

struct PraisePair {
    const wchar_t* soundName;  // the sound's name in the sound system, also its byte array's name
    const char* videoArray;    // the video's byte array; videos are never registered by name
};

constexpr int kPraisePairs = 5;

const PraisePair& GetPraisePair(int index);
// The pair for a value of the runtime generator (0 to 32767): floor(5r / 32768).
int PraiseIndex(int r);

// A compiled-in byte array by name; null data and size 0 when it is missing.
struct PraiseBytes {
    const unsigned char* data = nullptr;
    unsigned size = 0;
};
PraiseBytes FindPraiseBytes(const std::wstring& name);
PraiseBytes FindPraiseBytes(const char* name);
