#include "framework/scroll/IMScroll.h"

#include <cmath>

#include <boost/bind/bind.hpp>

#include "framework/window/IMWindow.h"

using namespace boost::placeholders;

namespace {

IMButtonBase<IMStateView>* StepChild(IMDialogBase<IMEmptyView>* bar, const wchar_t* image)
{
    auto* button = new IMButtonBase<IMStateView>(bar, 0);
    // Only the normal picture: the parts of the bar do not react to hover or press.
    button->SetImages(image, L"", L"", L"");
    return button;
}

}  // namespace

IMScroll::IMScroll(IMDialogBase<IMEmptyView>* parent, const RECT* rect) : IMDialogBase<IMEmptyView>(parent, rect, 0)
{
    m_background = new IMStaticPictureBase<IMTextureView>(this, 0);
    m_background->SetTexture(L"ScrollBackground");
    m_upButton = StepChild(this, L"ScrollButtonUp");
    m_downButton = StepChild(this, L"ScrollButtonDown");
    for (IMButtonBase<IMStateView>* step : {m_downButton, m_upButton}) {
        step->ConnectMouseButton(boost::bind(&IMScroll::OnStepButton, this, _1));
        step->ConnectMouseLeave(boost::bind(&IMScroll::OnStepButton, this, _1));
    }
    m_pageUpArea = StepChild(this, L"ScrollBackground");
    m_pageDownArea = StepChild(this, L"ScrollBackground");
    for (IMButtonBase<IMStateView>* area : {m_pageUpArea, m_pageDownArea}) {
        area->ConnectMouseButton(boost::bind(&IMScroll::OnStepButton, this, _1));
        area->ConnectMouseLeave(boost::bind(&IMScroll::OnStepButton, this, _1));
    }
    m_slider = StepChild(this, L"ScrollSlider");

    m_slider->ConnectMouseButton(boost::bind(&IMScroll::OnSliderMouse, this, _1));
    if (IMWindow* window = IMWindow::s_window) {
        window->ConnectMouseLeave(boost::bind(&IMScroll::OnSliderMouse, this, _1));
        window->ConnectMouseButton(boost::bind(&IMScroll::OnSliderMouse, this, _1));
    }

    if (rect == nullptr && m_parent != nullptr) {
        const RECT p = m_parent->GetRect();
        const int width = p.right - p.left;
        const int height = p.bottom - p.top;
        SetRect(RECT{width - 16, 0, width, height});
    }
}

IMScroll::~IMScroll()
{
    // The connections die with the bar; the repeat timer itself would go on firing for nobody.
    StopRepeat();
}

void IMScroll::SetRect(const RECT& rect)
{
    IMDialogBase<IMEmptyView>::SetRect(rect);
    Layout();
}

int IMScroll::TrackPixels(int value) const
{
    const int w = m_rect.right - m_rect.left;
    const int k = (m_rect.bottom - m_rect.top) - 2 * w;
    const int range = m_max - m_min;
    if (range == 0) return 0;  // outside what owners set; better an empty slider than a crash
    return static_cast<int>(static_cast<long long>(k) * value / range);
}

long IMScroll::Layout()
{
    const int w = m_rect.right - m_rect.left;
    const int h = m_rect.bottom - m_rect.top;
    const int k = h - 2 * w;
    const int above = TrackPixels(m_position);
    const int below = TrackPixels(m_position + m_page);
    m_upButton->SetRect(RECT{0, 0, w, w});
    m_pageUpArea->SetRect(RECT{0, w, w, w + above + w});
    m_downButton->SetRect(RECT{0, h - w, w, h});
    m_pageDownArea->SetRect(RECT{0, below + w, w, below + w + (k - below)});
    m_background->SetRect(RECT{0, 0, w, h});
    // While a drag or a repeat runs the slider stays where the drag put it.
    if (!m_trackConnection.connected()) {
        m_slider->SetRect(RECT{0, above + w, w, above + w + TrackPixels(m_page)});
    }
    return 0;
}

long IMScroll::SetPosition(int position)
{
    int p = position > m_min ? position : m_min;
    if (p > m_max - m_page) p = m_max - m_page;
    if (p == m_position) return 0;
    m_position = p;
    IMEmit(m_onPositionChanged, IMEvent(this, IMEVENT_NONE), p);
    Layout();
    return 0;
}

void IMScroll::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    if (m_position > m_max - m_page) m_position = m_max - m_page;
    if (m_position < m_min) m_position = m_min;
    Layout();
}

void IMScroll::SetPage(int page)
{
    if (m_position > m_max - page) m_position = m_max - page;
    m_page = page;
    Layout();
}

void IMScroll::StopRepeat()
{
    if (m_repeatTimer != 0 && IMWindow::s_window != nullptr) IMWindow::s_window->RemoveTimer(m_repeatTimer);
    m_repeatTimer = 0;
    m_trackConnection.disconnect();
}

void IMScroll::ArmRepeat(unsigned interval, const IMMouseEvent& tick)
{
    IMWindow* window = IMWindow::s_window;
    if (window == nullptr) return;
    m_repeatTimer = window->AddTimer(interval);
    m_trackConnection = window->ConnectTimer(m_repeatTimer, boost::bind(&IMScroll::OnStepButton, this, tick));
}

long IMScroll::OnStepButton(const IMMouseEvent& e)
{
    int step = 0;
    if (e.sender == m_upButton) {
        step = -(m_page / 10);
    } else if (e.sender == m_downButton) {
        step = m_page / 10;
    } else if (e.sender == m_pageUpArea) {
        step = -m_page;
    } else if (e.sender == m_pageDownArea) {
        step = m_page;
    }
    switch (e.message) {
    case WM_LBUTTONDOWN: {
        // A press that was never released here (no mouse capture) must not leave its timer behind.
        StopRepeat();
        SetPosition(m_position + step);
        IMMouseEvent tick(e);
        tick.message = IMEVENT_NONE;
        ArmRepeat(500, tick);
        break;
    }
    case IMEVENT_NONE: {
        // The timer that fired lives until its emission returns, so it may be removed from its own slot.
        StopRepeat();
        SetPosition(m_position + step);
        ArmRepeat(50, e);
        break;
    }
    case WM_LBUTTONUP:
    case WM_MOUSELEAVE:
        // Only a repeat ends here: hover moves among the parts while the slider is dragged, and a drag ends
        // with the release or when the cursor leaves the window.
        if (m_repeatTimer != 0) StopRepeat();
        break;
    default: break;
    }
    return 0;
}

long IMScroll::OnSliderMouse(const IMMouseEvent& e)
{
    if (e.sender == m_slider && e.message == WM_LBUTTONDOWN) {
        IMWindow* window = IMWindow::s_window;
        if (window == nullptr) return 0;
        StopRepeat();
        m_dragAnchor = window->GetLastCursor();
        m_trackConnection = window->ConnectMouseMove(boost::bind(&IMScroll::OnSliderMouse, this, _1));
        return 0;
    }
    if (e.message == WM_LBUTTONUP || e.message == WM_MOUSELEAVE) {
        // A release ends a step repeat as well: its timer must not stay behind without a slot.
        StopRepeat();
        return 0;
    }
    if (e.message != WM_MOUSEMOVE || !m_trackConnection.connected() || m_repeatTimer != 0) return 0;
    const int w = m_rect.right - m_rect.left;
    const int h = m_rect.bottom - m_rect.top;
    const int k = h - 2 * w;
    const int range = m_max - m_min;
    const int dy = e.y - m_dragAnchor.y;
    const int top = m_slider->GetPosition().y + dy;
    const int sliderHeight = m_slider->GetHeight();
    int t = top > w ? top : w;
    if (t > h - w - sliderHeight) t = h - w - sliderHeight;
    if (k > 0) {
        const int v = static_cast<int>(std::floor(static_cast<double>(t - w) * range / k + 0.5));
        if (v != m_position) SetPosition(v);
    }
    m_slider->SetPosition(0, t);
    m_dragAnchor = POINT{e.x, e.y};
    Layout();
    return 0;
}
