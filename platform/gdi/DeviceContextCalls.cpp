// The gdi32 calls on device contexts, screen or printer alike; every call checks its handle.
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/win/CodePage.h"
#include "platform/win/Gdi.h"

namespace {

std::wstring WideText(LPCWSTR text, int length)
{
    if (text == nullptr || length <= 0) return {};
    return std::wstring(text, static_cast<std::size_t>(length));
}

std::wstring AnsiText(LPCSTR text, int length)
{
    if (text == nullptr || length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), length);
    return wide;
}

}  // namespace

BOOL DeleteDC(HDC dc)
{
    if (dc == nullptr) return FALSE;
    delete dc;
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) { return dc != nullptr ? dc->DeviceCaps(index) : 0; }

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    if (dc == nullptr || metrics == nullptr) return FALSE;
    *metrics = dc->TextMetrics();
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size)
{
    if (dc == nullptr || size == nullptr || length < 0 || (text == nullptr && length > 0)) return FALSE;
    *size = dc->TextExtent(WideText(text, length));
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size)
{
    if (dc == nullptr || size == nullptr || length < 0 || (text == nullptr && length > 0)) return FALSE;
    *size = dc->TextExtent(AnsiText(text, length));
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length)
{
    if (dc == nullptr || length < 0 || (text == nullptr && length > 0)) return FALSE;
    return dc->TextOut(x, y, WideText(text, length)) ? TRUE : FALSE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length)
{
    if (dc == nullptr || length < 0 || (text == nullptr && length > 0)) return FALSE;
    return dc->TextOut(x, y, AnsiText(text, length)) ? TRUE : FALSE;
}

int StartDocW(HDC dc, const DOCINFOW* info) { return dc != nullptr && info != nullptr ? dc->StartDoc(*info) : SP_ERROR; }

int StartPage(HDC dc) { return dc != nullptr ? dc->StartPage() : SP_ERROR; }

int EndPage(HDC dc) { return dc != nullptr ? dc->EndPage() : SP_ERROR; }

int EndDoc(HDC dc) { return dc != nullptr ? dc->EndDoc() : SP_ERROR; }
