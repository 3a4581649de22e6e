#include "platform/d3d9/SoftwareDeviceControl.h"

#include <algorithm>

namespace platform {

namespace {

struct ControlState {
    bool displayAvailable = true;
    unsigned generation = 1;
    int failCreations = 0;
    bool displayModeFails = false;
    bool createFails = false;
    std::size_t budget = 0;
    std::size_t inUse = 0;
    std::size_t peak = 0;
    int textures = 0;
    int devices = 0;
    int drawCalls = 0;
    std::array<d3d9::FanVertex, 4> lastVertices{};
};

ControlState& S()
{
    static ControlState state;
    return state;
}

}  // namespace

void SoftwareDeviceControl::Reset()
{
    // Live objects keep their accounting so that a reset in the middle of a test cannot unbalance it.
    ControlState& s = S();
    const std::size_t inUse = s.inUse;
    const int textures = s.textures;
    const int devices = s.devices;
    const unsigned generation = s.generation;
    s = ControlState{};
    s.inUse = inUse;
    s.peak = inUse;
    s.textures = textures;
    s.devices = devices;
    s.generation = generation;
}

void SoftwareDeviceControl::SetDisplayAvailable(bool available)
{
    if (!available && S().displayAvailable) ++S().generation;
    S().displayAvailable = available;
}

bool SoftwareDeviceControl::DisplayAvailable() { return S().displayAvailable; }
void SoftwareDeviceControl::FailDeviceCreations(int count) { S().failCreations = std::max(0, count); }
void SoftwareDeviceControl::SetDisplayModeFails(bool fails) { S().displayModeFails = fails; }
void SoftwareDeviceControl::SetDirect3DCreateFails(bool fails) { S().createFails = fails; }
void SoftwareDeviceControl::SetVideoMemoryBudget(std::size_t bytes) { S().budget = bytes; }
std::size_t SoftwareDeviceControl::VideoMemoryInUse() { return S().inUse; }
std::size_t SoftwareDeviceControl::VideoMemoryPeak() { return S().peak; }
void SoftwareDeviceControl::ResetVideoMemoryPeak() { S().peak = S().inUse; }
int SoftwareDeviceControl::LiveTextures() { return S().textures; }
int SoftwareDeviceControl::LiveDevices() { return S().devices; }
int SoftwareDeviceControl::DrawCalls() { return S().drawCalls; }
std::array<d3d9::FanVertex, 4> SoftwareDeviceControl::LastVertices() { return S().lastVertices; }
unsigned SoftwareDeviceControl::Generation() { return S().generation; }
bool SoftwareDeviceControl::DisplayModeFails() { return S().displayModeFails; }
bool SoftwareDeviceControl::Direct3DCreateFails() { return S().createFails; }

bool SoftwareDeviceControl::TakeDeviceCreationFailure()
{
    if (!S().displayAvailable) return true;
    if (S().failCreations == 0) return false;
    --S().failCreations;
    return true;
}

bool SoftwareDeviceControl::ReserveVideoMemory(std::size_t bytes)
{
    ControlState& s = S();
    if (s.budget != 0 && (bytes > s.budget || s.inUse > s.budget - bytes)) return false;
    s.inUse += bytes;
    s.peak = std::max(s.peak, s.inUse);
    return true;
}

void SoftwareDeviceControl::ReturnVideoMemory(std::size_t bytes) { S().inUse -= std::min(bytes, S().inUse); }
void SoftwareDeviceControl::CountTexture(int delta) { S().textures += delta; }
void SoftwareDeviceControl::CountDevice(int delta) { S().devices += delta; }

void SoftwareDeviceControl::RecordDraw(const d3d9::FanVertex* vertices, int count)
{
    ++S().drawCalls;
    S().lastVertices = {};
    std::copy_n(vertices, std::min(count, 4), S().lastVertices.begin());
}

}  // namespace platform
