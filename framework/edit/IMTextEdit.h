// The one-line text entry: a text control with a caret position, a blinking caret picture and keyboard editing.
#pragma once

#include <string>

#include "framework/controls/IMStaticPictureBase.h"
#include "framework/text/IMTextView.h"
#include "framework/views/IMTextureView.h"

class IMTextEdit : public IMStaticPictureBase<IMTextView> {
public:
    explicit IMTextEdit(IMDialogBase<IMEmptyView>* parent);
    ~IMTextEdit() override;

    long Detach() override;
    virtual long OnKeyboard(const IMKeyboardEvent& e);

    // The character of a WM_CHAR message as a string; empty for control codes and for every other message.
    static std::wstring CharFromEvent(const IMKeyboardEvent& e);
    void SetCaretPos(int position);
    int GetCaretPos() const { return m_caretPos; }
    long UpdateCaret();
    long OnBlink();

    IMStaticPictureBase<IMTextureView>* GetCaret() const { return m_caret; }
    unsigned GetBlinkTimer() const { return m_blinkTimer; }

protected:
    int m_caretPos = 0;
    unsigned m_blinkTimer = 0;
    IMStaticPictureBase<IMTextureView>* m_caret = nullptr;

private:
    int GlyphCount() const { return static_cast<int>(m_glyphs.size()); }
    int SpaceHeight();
    void ReleaseCaretAndTimer();
};
