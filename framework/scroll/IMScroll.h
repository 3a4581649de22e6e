// The vertical scroll bar: step buttons at both ends, page areas around a slider, a range, a page and a position.
#pragma once

#include "framework/controls/IMButtonBase.h"
#include "framework/controls/IMStaticPictureBase.h"
#include "framework/dialogs/IMDialogBase.h"

class IMScroll : public IMDialogBase<IMEmptyView> {
public:
    using PositionSignal = boost::signals2::signal<long(const IMEvent&, int), boost::signals2::last_value<long>>;

    // Without a rectangle the bar takes the parent's right-hand 16 pixels at full height.
    IMScroll(IMDialogBase<IMEmptyView>* parent, const RECT* rect);
    ~IMScroll() override;

    void SetRect(const RECT& rect) override;
    virtual long OnSliderMouse(const IMMouseEvent& e);
    virtual long Layout();

    long SetPosition(int position);
    void SetRange(int minimum, int maximum);
    void SetPage(int page);
    template <class Slot>
    IMConnection ConnectPositionChanged(const Slot& slot)
    {
        return m_onPositionChanged.connect(slot, boost::signals2::at_back);
    }
    long OnStepButton(const IMMouseEvent& e);

    int GetPosition() const { return m_position; }
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    int GetPage() const { return m_page; }
    IMButtonBase<IMStateView>* GetUpButton() const { return m_upButton; }
    IMButtonBase<IMStateView>* GetDownButton() const { return m_downButton; }
    IMButtonBase<IMStateView>* GetPageUpArea() const { return m_pageUpArea; }
    IMButtonBase<IMStateView>* GetPageDownArea() const { return m_pageDownArea; }
    IMButtonBase<IMStateView>* GetSlider() const { return m_slider; }
    IMStaticPictureBase<IMTextureView>* GetBackground() const { return m_background; }
    unsigned GetRepeatTimer() const { return m_repeatTimer; }
    bool IsTracking() const { return m_trackConnection.connected(); }

protected:
    IMButtonBase<IMStateView>* m_upButton = nullptr;
    IMButtonBase<IMStateView>* m_downButton = nullptr;
    IMButtonBase<IMStateView>* m_pageUpArea = nullptr;
    IMButtonBase<IMStateView>* m_pageDownArea = nullptr;
    PositionSignal m_onPositionChanged;
    IMButtonBase<IMStateView>* m_slider = nullptr;
    IMStaticPictureBase<IMTextureView>* m_background = nullptr;
    IMConnection m_trackConnection;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_page = 10;
    POINT m_dragAnchor{0, 0};
    unsigned m_repeatTimer = 0;

private:
    // Q(x): a part of the range in pixels of the track.
    int TrackPixels(int value) const;
    void ArmRepeat(unsigned interval, const IMMouseEvent& tick);
    void StopRepeat();
};
