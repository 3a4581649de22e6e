// The default skin's pictures decoded on a worker thread, so that the decoding runs while the display opens.
#pragma once

#include <thread>
#include <vector>

#include "framework/render/ImageLoading.h"

class SkinDecodeAhead {
public:
    // Finds the compiled-in pictures here, then decodes them on a thread of its own.
    SkinDecodeAhead();
    ~SkinDecodeAhead();
    SkinDecodeAhead(const SkinDecodeAhead&) = delete;
    SkinDecodeAhead& operator=(const SkinDecodeAhead&) = delete;

    // Waits for the thread. One picture for each name of the skin, in its order; one without pixels was not
    // compiled in or is no PNG, and is left to the ordinary loaders.
    std::vector<DecodedPicture>& Pictures();

private:
    std::vector<DecodedPicture> m_pictures;
    std::thread m_thread;
};
