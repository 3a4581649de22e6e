// An Ogg Theora video in a video view: opened, stepped through its first frames, then back to the start, which
// rewinds the decoder.
#include <stdexcept>

#include "framework/render/IMResourceManager.h"
#include "framework/video/IMTheoraView.h"
#include "fuzz/FuzzTarget.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

constexpr int kFrames = 6;

void EnsureResourceManager()
{
    static const bool made = [] {
        platform::UseHeadless();
        IMResourceManager::Create(nullptr, false);
        return true;
    }();
    (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureResourceManager();
    IMTheoraView view;
    try {
        view.Open(data, static_cast<int>(size));
        for (int frame = 1; frame <= kFrames; ++frame) view.GoToFrame(frame);
        view.GoToFrame(0);
        view.GoToFrame(1);
    } catch (const std::runtime_error&) {
        // Damaged data: the view's documented refusal.
    }
    return 0;
}
