// Mixes the playing secondary buffers into the 44100 Hz 16-bit stereo output, each resampled from its own rate.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/win/Types.h"

namespace platform::dsound {

inline constexpr int kOutputRate = 44100;

// A secondary buffer as the mixer sees it. Every field is guarded by the mixer's mutex.
struct Voice {
    std::vector<std::int16_t> samples;  // the buffer's content, interleaved
    int channels = 2;
    DWORD frames = 0;
    std::uint64_t position = 0;  // in source frames, 32.32 fixed point
    std::uint64_t step = 0;      // source frames per output frame, 32.32 fixed point
    bool playing = false;
    bool looping = false;
};

class Mixer {
public:
    // A clocked mixer belongs to the virtual device: its output follows the backend's clock and is discarded.
    explicit Mixer(bool clocked);

    std::mutex& Mutex() { return m_mutex; }

    // The cooperative level set on the device (its buffers check it).
    DWORD CooperativeLevel() const { return m_level; }
    void SetCooperativeLevel(DWORD level) { m_level = level; }

    // The rest is called with the mutex held.
    // The output could not be opened: from now on the voices advance with the backend's clock, in silence.
    void StartClockLocked();
    void AddVoice(Voice* voice);
    void RemoveVoice(Voice* voice);
    // Adds frames of every playing voice into out (interleaved stereo), or only advances them when out is null.
    void MixLocked(std::int16_t* out, std::size_t frames);
    // Clocked: mixes up to the backend's clock, so that play cursors follow it.
    void CatchUpLocked();
    // Counts play-cursor reads, for tests that step the clock in time with a reader.
    void NoteCursorReadLocked();
    std::uint64_t CursorReadsLocked() const { return m_cursorReads; }
    int PlayingVoicesLocked() const;
    std::condition_variable& CursorReadSignal() { return m_cursorRead; }

    // The SDL2 audio callback; user data is the mixer.
    static void SdlCallback(void* mixer, std::uint8_t* stream, int bytes);

private:
    static void MixVoice(Voice& voice, std::int32_t* acc, std::size_t frames);

    std::mutex m_mutex;
    bool m_clocked;
    DWORD m_level = 0;
    std::vector<Voice*> m_voices;
    std::vector<std::int32_t> m_acc;
    std::int64_t m_startMicros = 0;
    std::int64_t m_mixedFrames = 0;
    std::uint64_t m_cursorReads = 0;
    std::condition_variable m_cursorRead;
};

}  // namespace platform::dsound
