#include "framework/video/IMAnimationBase.h"

#include "platform/win/Kernel.h"

namespace {

std::int64_t CounterNow()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

IMAnimationBase<IMTheoraView>::IMAnimationBase(IMDialogBase<IMEmptyView>* parent)
    : IMViewControl<IMTheoraView>(parent, 0)
{
}

IMAnimationBase<IMTheoraView>::~IMAnimationBase() = default;

void IMAnimationBase<IMTheoraView>::Start()
{
    IMEmit(m_onStart, IMEvent(this, IMEVENT_NONE));
    IMEmit(m_onFrame, IMEvent(this, IMEVENT_NONE));
    m_playing = true;
    m_forward = true;
    m_startTime = CounterNow();
}

void IMAnimationBase<IMTheoraView>::Stop()
{
    m_playing = false;
    IMEmit(m_onFinish, IMEvent(this, IMEVENT_NONE));
}

long IMAnimationBase<IMTheoraView>::Unload()
{
    m_playing = false;
    IMTheoraView::Unload();
    return 0;
}

long IMAnimationBase<IMTheoraView>::OnTick()
{
    if (!m_playing) return 0;
    const std::int64_t now = CounterNow();
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    // A period of 0 or less would divide by zero: such a play is over at once.
    if (m_framePeriod <= 0 || frequency.QuadPart <= 0) {
        Stop();
        return 0;
    }
    const std::int64_t offset = (now - m_startTime) * 60000 / frequency.QuadPart / m_framePeriod;
    const int first = GetFirstFrame();
    const int last = GetLastFrame();
    // With the last frame unknown the count wraps to a huge negative number, and the remainder is the offset.
    const auto count = static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(last) -
                                                                           static_cast<std::uint32_t>(first) + 1u));
    const std::int64_t r = count != 0 ? offset % count : offset;
    const std::int64_t frame = m_forward ? first + r : last - r;
    if (frame == GetCurrentFrame()) return 0;
    if (offset > static_cast<std::int64_t>(last) - first) {
        Stop();
        return 0;
    }
    IMEmit(m_onFrame, IMEvent(this, IMEVENT_NONE));
    GoToFrame(static_cast<int>(frame));
    return 0;
}
