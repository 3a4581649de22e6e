// Decoding and mixing one second of three streams: the work the refill threads and the audio callback share.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/sound/CSoundSource.h"
#include "platform/dsound/DSound.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/support/VorbisEncoder.h"

namespace {

struct Stream {
    std::vector<unsigned char> ogg;
    std::unique_ptr<CSoundSource> source;
    IDirectSoundBuffer8* buffer = nullptr;
    DWORD half = 0;
};

Stream MakeStream(IDirectSound8* ds, long rate, int channels)
{
    Stream s;
    s.ogg = testing_support::EncodeTone(440, 3.0, rate, channels);
    s.source = std::make_unique<CSoundSource>();
    s.source->OpenMemory(s.ogg.data(), static_cast<unsigned long>(s.ogg.size()));
    const WORD align = static_cast<WORD>(2 * channels);
    const DWORD r = static_cast<DWORD>(rate);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, static_cast<WORD>(channels), r, align * r, align, 16, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLPAN, (r & ~1u) * align, 0, &format, {}};
    IDirectSoundBuffer* first = nullptr;
    ds->CreateSoundBuffer(&desc, &first, nullptr);
    void* second = nullptr;
    first->QueryInterface(IID_IDirectSoundBuffer8, &second);
    first->Release();
    s.buffer = static_cast<IDirectSoundBuffer8*>(second);
    s.half = desc.dwBufferBytes / 2;
    s.buffer->Play(0, 0, DSBPLAY_LOOPING);
    return s;
}

void Refill(Stream& s, DWORD offset)
{
    void* data = nullptr;
    DWORD bytes = 0;
    s.buffer->Lock(offset, s.half, &data, &bytes, nullptr, nullptr, 0);
    unsigned long got = s.source->ReadPcm(data, bytes);
    if (got < bytes) {
        s.source->Rewind();
        got += s.source->ReadPcm(static_cast<char*>(data) + got, bytes - got);
    }
    s.buffer->Unlock(data, bytes, nullptr, 0);
}

void MixSecond(benchmark::State& state)
{
    auto& backend = platform::UseHeadless();
    IDirectSound8* ds = nullptr;
    DirectSoundCreate8(nullptr, &ds, nullptr);
    std::vector<Stream> streams;
    streams.push_back(MakeStream(ds, 44100, 2));
    streams.push_back(MakeStream(ds, 22050, 2));
    streams.push_back(MakeStream(ds, 11025, 1));
    DWORD cursor = 0;
    for (auto _ : state) {
        for (auto& s : streams) {
            Refill(s, 0);
            Refill(s, s.half);
        }
        // The virtual device mixes up to the clock when a cursor is read.
        backend.AdvanceMillis(1000);
        streams[0].buffer->GetCurrentPosition(&cursor, nullptr);
        benchmark::DoNotOptimize(cursor);
    }
    // Seconds of sound made per second of one core.
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    for (auto& s : streams) s.buffer->Release();
    streams.clear();
    ds->Release();
}

}  // namespace

BENCHMARK(MixSecond)->Unit(benchmark::kMillisecond);
