// The record behind an HDC: each kind of device context answers the GDI calls it supports.
#pragma once

#include <string_view>

#include "platform/win/Gdi.h"

struct HDC__ {
    virtual ~HDC__() = default;

    virtual int DeviceCaps(int index) const = 0;
    virtual TEXTMETRICW TextMetrics() const = 0;
    virtual SIZE TextExtent(std::wstring_view text) const = 0;
    virtual bool TextOut(int x, int y, std::wstring_view text) = 0;

    virtual int StartDoc(const DOCINFOW&) { return SP_ERROR; }
    virtual int StartPage() { return SP_ERROR; }
    virtual int EndPage() { return SP_ERROR; }
    virtual int EndDoc() { return SP_ERROR; }
};
