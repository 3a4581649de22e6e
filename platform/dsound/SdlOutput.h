// The SDL2 audio output behind a device, opened on a thread of its own so that a slow or missing sound device never
// holds up the window. Until it is open the voices wait where they are; without a device they go on in silence.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

namespace platform::dsound {

class Mixer;

class SdlOutput {
public:
    explicit SdlOutput(std::shared_ptr<Mixer> mixer);
    // Waits for the opening to end, then closes the output.
    ~SdlOutput();
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

private:
    void Open();

    std::shared_ptr<Mixer> m_mixer;
    // Written by the opening thread, read after it is joined.
    std::uint32_t m_device = 0;
    std::thread m_thread;
};

// Test control: while held, outputs wait before they open, as behind a slow device.
void HoldOutputOpening(bool held);

}  // namespace platform::dsound
