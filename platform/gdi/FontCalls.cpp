// The gdi32 font calls and user32's GetDC/ReleaseDC for the screen. Fonts are known by handle in a table, so a
// stale or foreign handle is refused instead of followed.
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/ScreenFont.h"

namespace {

// Selected into every new context; has no face and is never deleted.
HFONT__ g_defaultFont;

std::mutex g_fontsLock;
std::set<HGDIOBJ> g_fonts;

platform::ScreenFont* FindFont(HGDIOBJ object)
{
    std::lock_guard<std::mutex> lock(g_fontsLock);
    return g_fonts.count(object) != 0 ? static_cast<platform::ScreenFont*>(object) : nullptr;
}

platform::ScreenDC* ScreenContext(HDC dc) { return dynamic_cast<platform::ScreenDC*>(dc); }

// The selected font of a screen context, or null.
platform::ScreenFont* SelectedFont(HDC dc)
{
    platform::ScreenDC* screen = dc != nullptr ? ScreenContext(dc) : nullptr;
    return screen != nullptr ? screen->Selected() : nullptr;
}

bool IsIdentity(const MAT2& m)
{
    auto raw = [](const FIXED& f) { return (static_cast<int>(f.value) << 16) | f.fract; };
    return raw(m.eM11) == 0x10000 && raw(m.eM22) == 0x10000 && raw(m.eM12) == 0 && raw(m.eM21) == 0;
}

}  // namespace

HDC GetDC(HWND) { return new platform::ScreenDC; }

int ReleaseDC(HWND, HDC dc)
{
    platform::ScreenDC* screen = dc != nullptr ? ScreenContext(dc) : nullptr;
    if (screen == nullptr) return 0;
    delete screen;
    return 1;
}

HFONT CreateFontW(int height, int, int, int, int weight, DWORD italic, DWORD underline, DWORD, DWORD charSet, DWORD,
                  DWORD, DWORD, DWORD, LPCWSTR face)
{
    auto* font = new platform::ScreenFont(face != nullptr ? std::wstring(face) : std::wstring(), height, weight,
                                          italic != 0, underline != 0, static_cast<BYTE>(charSet));
    std::lock_guard<std::mutex> lock(g_fontsLock);
    g_fonts.insert(font);
    return font;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    platform::ScreenDC* screen = dc != nullptr ? ScreenContext(dc) : nullptr;
    if (screen == nullptr || object == nullptr) return nullptr;
    platform::ScreenFont* font = FindFont(object);
    if (font == nullptr && object != &g_defaultFont) return nullptr;
    HGDIOBJ previous = screen->Selected() != nullptr ? static_cast<HGDIOBJ>(screen->Selected()) : &g_defaultFont;
    screen->Select(font);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (object == &g_defaultFont) return TRUE;
    std::lock_guard<std::mutex> lock(g_fontsLock);
    auto it = g_fonts.find(object);
    if (it == g_fonts.end()) return FALSE;
    auto* font = static_cast<platform::ScreenFont*>(object);
    if (font->m_selections > 0) return FALSE;
    g_fonts.erase(it);
    delete font;
    return TRUE;
}

BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths)
{
    platform::ScreenFont* font = SelectedFont(dc);
    if (font == nullptr || widths == nullptr || last < first) return FALSE;
    // Counted from first, so a range that ends at the top of UINT still ends.
    for (UINT k = 0;; ++k) {
        widths[k] = font->Widths(first + k);
        if (k == last - first) break;
    }
    return TRUE;
}

DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer,
                       const MAT2* matrix)
{
    platform::ScreenFont* font = SelectedFont(dc);
    // Text is drawn upright only: other transformations are not offered.
    if (font == nullptr || format != GGO_NATIVE || metrics == nullptr || matrix == nullptr || !IsIdentity(*matrix)) {
        return GDI_ERROR;
    }
    GLYPHMETRICS gm{};
    std::vector<unsigned char> outline;
    if (!font->Outline(character, &gm, &outline)) return GDI_ERROR;
    const auto size = static_cast<DWORD>(outline.size());
    if (buffer != nullptr && bufferSize != 0) {
        if (bufferSize < size) return GDI_ERROR;
        std::copy(outline.begin(), outline.end(), static_cast<unsigned char*>(buffer));
    }
    *metrics = gm;
    return size;
}
