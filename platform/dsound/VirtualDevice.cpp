#include "platform/dsound/VirtualDevice.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/dsound/Mixer.h"

namespace platform::dsound {

namespace {

std::atomic<bool> g_missing{false};
std::mutex g_latestMutex;
std::weak_ptr<Mixer> g_latest;

std::shared_ptr<Mixer> Latest()
{
    std::lock_guard lock(g_latestMutex);
    return g_latest.lock();
}

}  // namespace

void SetVirtualDeviceMissing(bool missing) { g_missing = missing; }

bool VirtualDeviceMissing() { return g_missing; }

void RegisterVirtualMixer(const std::shared_ptr<Mixer>& mixer)
{
    std::lock_guard lock(g_latestMutex);
    g_latest = mixer;
}

int VirtualPlayingBuffers()
{
    auto mixer = Latest();
    if (!mixer) return 0;
    std::lock_guard lock(mixer->Mutex());
    mixer->CatchUpLocked();
    return mixer->PlayingVoicesLocked();
}

bool StepVirtualClock(HeadlessBackend& backend, std::int64_t micros, int timeoutMillis)
{
    auto mixer = Latest();
    if (!mixer) {
        backend.AdvanceMicros(micros);
        return false;
    }
    std::unique_lock lock(mixer->Mutex());
    // Under the mixer's lock no reader can see the old time after this.
    backend.AdvanceMicros(micros);
    const std::uint64_t reads = mixer->CursorReadsLocked();
    return mixer->CursorReadSignal().wait_for(lock, std::chrono::milliseconds(timeoutMillis), [&] {
        mixer->CatchUpLocked();
        return mixer->CursorReadsLocked() >= reads + 2 || mixer->PlayingVoicesLocked() == 0;
    });
}

}  // namespace platform::dsound
