// Test controls of the software Direct3D device: display loss, failing creation, a video-memory budget, and what
// the last draw was given.
#pragma once

#include <array>
#include <cstddef>

#include "platform/d3d9/TexturedFan.h"

namespace platform {

class SoftwareDeviceControl {
public:
    // Back to a fresh state: display available, nothing failing, no budget.
    static void Reset();

    // Taking the display away loses every device and makes new devices fail until it is given back; a device
    // made before the loss then answers D3DERR_DEVICENOTRESET for ever.
    static void SetDisplayAvailable(bool available);
    static bool DisplayAvailable();
    // The next `count` IDirect3D9::CreateDevice calls fail.
    static void FailDeviceCreations(int count);
    static void SetDisplayModeFails(bool fails);
    static void SetDirect3DCreateFails(bool fails);

    // Bytes of default-pool texture memory; 0 means unlimited. Creation beyond it answers D3DERR_OUTOFVIDEOMEMORY.
    static void SetVideoMemoryBudget(std::size_t bytes);
    static std::size_t VideoMemoryInUse();
    // The most in use since the last ResetVideoMemoryPeak (or Reset).
    static std::size_t VideoMemoryPeak();
    static void ResetVideoMemoryPeak();
    static int LiveTextures();
    static int LiveDevices();

    // Counts DrawPrimitive calls and keeps the first four vertices of the last one.
    static int DrawCalls();
    static std::array<d3d9::FanVertex, 4> LastVertices();

    // Used by the device itself.
    static unsigned Generation();
    static bool TakeDeviceCreationFailure();
    static bool DisplayModeFails();
    static bool Direct3DCreateFails();
    static bool ReserveVideoMemory(std::size_t bytes);
    static void ReturnVideoMemory(std::size_t bytes);
    static void CountTexture(int delta);
    static void CountDevice(int delta);
    static void RecordDraw(const d3d9::FanVertex* vertices, int count);
};

}  // namespace platform
