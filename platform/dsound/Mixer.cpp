#include "platform/dsound/Mixer.h"

#include <algorithm>

#include "platform/core/Backend.h"

namespace platform::dsound {

namespace {
constexpr std::size_t kChunkFrames = 4096;
}

Mixer::Mixer(bool clocked) : m_clocked(clocked)
{
    if (m_clocked) m_startMicros = CurrentBackend().NowMicros();
}

void Mixer::StartClockLocked()
{
    m_clocked = true;
    m_startMicros = CurrentBackend().NowMicros();
    m_mixedFrames = 0;
}

void Mixer::AddVoice(Voice* voice) { m_voices.push_back(voice); }

void Mixer::RemoveVoice(Voice* voice) { std::erase(m_voices, voice); }

int Mixer::PlayingVoicesLocked() const
{
    return static_cast<int>(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice* v) { return v->playing; }));
}

void Mixer::MixVoice(Voice& v, std::int32_t* acc, std::size_t frames)
{
    if (v.frames == 0 || v.samples.empty()) {
        v.playing = false;
        return;
    }
    const std::int16_t* s = v.samples.data();
    const std::uint64_t end = static_cast<std::uint64_t>(v.frames) << 32;
    for (std::size_t i = 0; i < frames; ++i) {
        const DWORD index = static_cast<DWORD>(v.position >> 32);
        const DWORD next = index + 1 < v.frames ? index + 1 : 0;
        // 15 bits of fraction keep the interpolation product inside 32 bits.
        const std::int32_t frac = static_cast<std::int32_t>((v.position >> 17) & 0x7FFF);
        if (v.channels == 1) {
            const std::int32_t a = s[index];
            const std::int32_t x = a + (((s[next] - a) * frac) >> 15);
            acc[2 * i] += x;
            acc[2 * i + 1] += x;
        } else {
            const std::int32_t l = s[2 * index];
            const std::int32_t r = s[2 * index + 1];
            acc[2 * i] += l + (((s[2 * next] - l) * frac) >> 15);
            acc[2 * i + 1] += r + (((s[2 * next + 1] - r) * frac) >> 15);
        }
        v.position += v.step;
        if (v.position >= end) {
            if (v.looping) {
                v.position -= end;
            } else {
                v.position = 0;
                v.playing = false;
                return;
            }
        }
    }
}

void Mixer::MixLocked(std::int16_t* out, std::size_t frames)
{
    m_acc.assign(frames * 2, 0);
    for (Voice* v : m_voices) {
        if (v->playing) MixVoice(*v, m_acc.data(), frames);
    }
    if (out == nullptr) return;
    for (std::size_t i = 0; i < frames * 2; ++i) {
        out[i] = static_cast<std::int16_t>(std::clamp(m_acc[i], -32768, 32767));
    }
}

void Mixer::CatchUpLocked()
{
    if (!m_clocked) return;
    const std::int64_t target = (CurrentBackend().NowMicros() - m_startMicros) * kOutputRate / 1'000'000;
    while (m_mixedFrames < target) {
        if (PlayingVoicesLocked() == 0) {
            m_mixedFrames = target;
            break;
        }
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(target - m_mixedFrames, kChunkFrames));
        MixLocked(nullptr, n);
        m_mixedFrames += static_cast<std::int64_t>(n);
    }
}

void Mixer::NoteCursorReadLocked()
{
    ++m_cursorReads;
    if (m_clocked) m_cursorRead.notify_all();
}

void Mixer::SdlCallback(void* user, std::uint8_t* stream, int bytes)
{
    auto* mixer = static_cast<Mixer*>(user);
    std::lock_guard lock(mixer->m_mutex);
    mixer->MixLocked(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 4);
}

}  // namespace platform::dsound
