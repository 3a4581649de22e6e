// The framed entry box of the screens: white background, one-pixel black frame and an edit scrolled to its caret.
#pragma once

#include <array>
#include <string>

#include "framework/dialogs/IMDialogBase.h"
#include "framework/edit/IMTextEdit.h"

class IMEditBar : public IMDialogBase<IMEmptyView> {
public:
    explicit IMEditBar(IMDialogBase<IMEmptyView>* parent);

    // Lays the pieces out again; also reached through the view's SetSize and SetPosition.
    void SetRect(const RECT& rect) override;
    std::wstring GetText() const { return m_edit->GetText(); }
    long ScrollToCaret();

    IMTextEdit* GetEdit() const { return m_edit; }
    IMStaticPictureBase<IMTextureView>* GetBackground() const { return m_background; }
    // The four corners (left-top, right-top, left-bottom, right-bottom), then the left, top, right, bottom sides.
    const std::array<IMStaticPictureBase<IMTextureView>*, 8>& GetFrame() const { return m_frame; }

protected:
    IMTextEdit* m_edit = nullptr;
    IMStaticPictureBase<IMTextureView>* m_background = nullptr;
    std::array<IMStaticPictureBase<IMTextureView>*, 8> m_frame{};
};
