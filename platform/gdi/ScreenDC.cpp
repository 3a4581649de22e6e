#include "platform/gdi/ScreenDC.h"

namespace platform {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

}  // namespace

ScreenDC::~ScreenDC() { Select(nullptr); }

void ScreenDC::Select(ScreenFont* font)
{
    if (m_font != nullptr) --m_font->m_selections;
    m_font = font;
    if (m_font != nullptr) ++m_font->m_selections;
}

int ScreenDC::DeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return kScreenDpi;
    case HORZRES: return kScreenWidth;
    case VERTRES: return kScreenHeight;
    default: return 0;
    }
}

TEXTMETRICW ScreenDC::TextMetrics() const { return m_font != nullptr ? m_font->Metrics() : TEXTMETRICW{}; }

SIZE ScreenDC::TextExtent(std::wstring_view text) const
{
    if (m_font == nullptr) return SIZE{0, 0};
    LONG width = 0;
    for (wchar_t c : text) {
        const ABC abc = m_font->Widths(static_cast<UINT>(c));
        width += abc.abcA + static_cast<LONG>(abc.abcB) + abc.abcC;
    }
    return SIZE{width, m_font->Metrics().tmHeight};
}

}  // namespace platform
