// The view of dialogs and lists: it draws nothing.
#pragma once

#include "framework/views/IMView.h"

class IMEmptyView : public IMView {
public:
    void Draw() override { m_dirty = false; }
};
