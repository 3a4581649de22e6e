// The screen's device context: it measures text and answers glyph outlines in the font selected into it; the
// screen itself is drawn through Direct3D, never through this context.
#pragma once

#include "platform/gdi/ScreenFont.h"
#include "platform/gdi/DeviceContext.h"

namespace platform {

class ScreenDC final : public HDC__ {
public:
    ~ScreenDC() override;

    // Null: the context's own default font, which has no face.
    ScreenFont* Selected() const { return m_font; }
    void Select(ScreenFont* font);

    int DeviceCaps(int index) const override;
    TEXTMETRICW TextMetrics() const override;
    SIZE TextExtent(std::wstring_view text) const override;
    bool TextOut(int, int, std::wstring_view) override { return false; }

private:
    ScreenFont* m_font = nullptr;
};

}  // namespace platform
