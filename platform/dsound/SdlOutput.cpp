#include "platform/dsound/SdlOutput.h"

#include <SDL.h>

#include <condition_variable>
#include <mutex>

#include "platform/core/Notice.h"
#include "platform/core/Thread.h"
#include "platform/dsound/AlsaQuiet.h"
#include "platform/dsound/Mixer.h"
#include "platform/win/Windows.h"

namespace platform::dsound {

namespace {

std::mutex g_holdMutex;
std::condition_variable g_holdReleased;
bool g_held = false;

void WaitWhileHeld()
{
    std::unique_lock lock(g_holdMutex);
    g_holdReleased.wait(lock, [] { return !g_held; });
}

}  // namespace

void HoldOutputOpening(bool held)
{
    {
        std::lock_guard lock(g_holdMutex);
        g_held = held;
    }
    g_holdReleased.notify_all();
}

SdlOutput::SdlOutput(std::shared_ptr<Mixer> mixer) : m_mixer(std::move(mixer))
{
    const auto body = [this] {
        Open();
        // SDL keeps per-thread state (its error text) that only its own threads free by themselves.
        SDL_TLSCleanup();
    };
    // Without a thread the window waits for the device, but the sound stays right.
    if (!StartThread(m_thread, body)) Open();
}

SdlOutput::~SdlOutput()
{
    if (m_thread.joinable()) m_thread.join();
    if (m_device != 0) {
        // Closing waits for a running callback, so the mixer outlives every use.
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlOutput::Open()
{
    WaitWhileHeld();
    SilenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = kOutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &Mixer::SdlCallback;
        want.userdata = m_mixer.get();
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes.
        const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id != 0) {
            m_device = id;
            SDL_PauseAudioDevice(id, 0);
            return;
        }
        // Slow (it waits for SDL's hot-plug thread), which is why this runs here and not on the window's thread.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Notice(L"No sound device: the program runs without sound\n");
    // Sounds started meanwhile, and those to come, still take their time and end.
    std::lock_guard lock(m_mixer->Mutex());
    m_mixer->StartClockLocked();
}

}  // namespace platform::dsound
