// The cost of one frame of the instruction video: decoding and converting an 800x600 picture.
#include <benchmark/benchmark.h>

#include "framework/render/IMResourceManager.h"
#include "framework/video/IMTheoraView.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/resources/Embedded.h"

namespace {

void VideoFrame(benchmark::State& state)
{
    platform::UseHeadless();
    IMResourceManager::Create(nullptr, false);
    const platform::EmbeddedResource* video = platform::FindEmbeddedResource(10, 111);
    if (video == nullptr) {
        state.SkipWithError("video 111 is not compiled in");
        IMResourceManager::Destroy();
        return;
    }
    {
        IMTheoraView view;
        view.Open(video->data, static_cast<int>(video->size));
        int frame = 0;
        for (auto _ : state) {
            // Each request decodes and converts the next frame; the rewind at the end is left out of the timing.
            if (frame == 570) {
                state.PauseTiming();
                view.GoToFrame(0);
                frame = 1;
                state.ResumeTiming();
            }
            view.GoToFrame(frame++);
        }
    }
    IMResourceManager::Destroy();
}
BENCHMARK(VideoFrame)->Unit(benchmark::kMillisecond);

}  // namespace
