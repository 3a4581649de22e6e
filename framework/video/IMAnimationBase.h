// The control that plays a video: the video view joined with a control, its frames following a clock of its own.
#pragma once

#include <cstdint>

#include "framework/controls/IMViewControl.h"
#include "framework/core/IMSignals.h"
#include "framework/video/IMTheoraView.h"

template <class V>
class IMAnimationBase;

template <>
class IMAnimationBase<IMTheoraView> : public IMViewControl<IMTheoraView> {
public:
    explicit IMAnimationBase(IMDialogBase<IMEmptyView>* parent);
    ~IMAnimationBase() override;

    template <class Slot>
    IMConnection ConnectFinish(const Slot& slot) { return m_onFinish.connect(slot); }
    template <class Slot>
    IMConnection ConnectStart(const Slot& slot) { return m_onStart.connect(slot); }
    template <class Slot>
    IMConnection ConnectFrame(const Slot& slot) { return m_onFrame.connect(slot); }

    // Starts the clock; the view keeps what it shows until the next frame is due.
    void Start();
    // Ends the play and fires the finish signal; the frame on show stays.
    void Stop();
    // Ends the play without the finish signal and frees the frames and the decoder (IMTheoraView::Unload).
    long Unload();
    // Once per idle pass: asks the view for the frame the clock has reached, or stops after the last one.
    long OnTick() override;

    bool IsPlaying() const { return m_playing; }

    std::int64_t m_startTime = 0;
    // Time per frame in 1/60000 s: 2400 is 25 frames a second. Must be greater than 0.
    int m_framePeriod = 2400;

protected:
    bool m_playing = false;
    bool m_forward = false;
    IMEventSignal m_onStart;
    IMEventSignal m_onFinish;
    IMEventSignal m_onFrame;
};
