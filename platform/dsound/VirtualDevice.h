// Test controls of the headless backend's virtual sound device, whose play cursors follow the manual clock.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/headless/HeadlessBackend.h"

namespace platform::dsound {

class Mixer;

// While set, DirectSoundCreate8 fails as on a machine without a sound device.
void SetVirtualDeviceMissing(bool missing);
bool VirtualDeviceMissing();

// Secondary buffers of the newest virtual device that are playing now.
int VirtualPlayingBuffers();

// Advances the manual clock, then waits (real time, at most timeoutMillis) until the play cursor has been read twice
// at the new time, so that a refill thread has finished the pass that saw the step, or until nothing plays.
// False on time-out.
bool StepVirtualClock(HeadlessBackend& backend, std::int64_t micros, int timeoutMillis = 2000);

// Called by DirectSoundCreate8 for each virtual device.
void RegisterVirtualMixer(const std::shared_ptr<Mixer>& mixer);

}  // namespace platform::dsound
