// The gdi32 subset for printer device contexts: device capabilities, text metrics and extents, text output and
// the document and page calls of a print job.
#pragma once

#include "platform/win/Types.h"

struct HDC__;
using HDC = HDC__*;
struct DEVMODEW;

struct SIZE {
    LONG cx;
    LONG cy;
};

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
};

// GetDeviceCaps indices.
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

// The failure result of the document and page calls.
inline constexpr int SP_ERROR = -1;

// A device context for the printer named by device (a destination of the local print server), or null.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* initData);
// Abandons a document that was started and not ended: nothing of it is printed.
BOOL DeleteDC(HDC dc);

int GetDeviceCaps(HDC dc, int index);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
// Narrow text is in the ANSI code page.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
// (x, y) is the top left corner of the first character's cell.
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);

// A positive value on success, SP_ERROR (or 0) on failure.
int StartDocW(HDC dc, const DOCINFOW* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);

// ---- Fonts on the screen's device context: the calls text rendering makes (fontconfig and FreeType behind them).

// Objects selected into a device context. Fonts are the only kind the layer makes.
struct HGDIOBJ__ {
    virtual ~HGDIOBJ__() = default;
};
struct HFONT__ : HGDIOBJ__ {};
using HFONT = HFONT__*;

struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};

// 16.16 fixed point: the integer part signed, the fraction unsigned.
struct FIXED {
    WORD fract;
    short value;
};

struct POINTFX {
    FIXED x;
    FIXED y;
};

struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;
    short gmCellIncX;
    short gmCellIncY;
};

// The native outline buffer: per contour a header followed by curve records, cb bytes in all.
struct TTPOLYGONHEADER {
    DWORD cb;
    DWORD dwType;
    POINTFX pfxStart;
};

struct TTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
};

inline constexpr UINT GGO_NATIVE = 2;
inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;
inline constexpr WORD TT_PRIM_CSPLINE = 3;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr DWORD RUSSIAN_CHARSET = 204;

// user32: the screen's device context (any window answers the same one kind of context).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// A positive height is the character cell's height in pixels, a negative one the em height.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face);
// Answers the object selected before, or null (nothing changes) for an object the context cannot take.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails for an object that is still selected into a context.
BOOL DeleteObject(HGDIOBJ object);
BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths);
// GGO_NATIVE only: the outline in the native buffer layout (16.16 pixels, y up from the baseline). With no buffer,
// the size it needs; GDI_ERROR when the buffer is too small or the call fails.
DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer,
                       const MAT2* matrix);
