#include "framework/edit/IMTextEdit.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "framework/dialogs/IMDialogBase.h"
#include "framework/render/IMResourceManager.h"
#include "framework/window/IMWindow.h"

using namespace boost::placeholders;

IMTextEdit::IMTextEdit(IMDialogBase<IMEmptyView>* parent) : IMStaticPictureBase<IMTextView>(parent, 0)
{
    m_isFocusable = true;
    ConnectKey(boost::bind(&IMTextEdit::OnKeyboard, this, _1));

    if (m_parent != nullptr) {
        m_caret = new IMStaticPictureBase<IMTextureView>(m_parent, 0);
        m_caret->SetTexture(L"EditBarKaretka");
        m_parent->SetChildLayer(m_caret);
        m_caret->Hide();
        ConnectSetFocus(boost::bind(&IMControl::Show, m_caret));
        ConnectKillFocus(boost::bind(&IMControl::Hide, m_caret));
    }
    ConnectDirty(boost::bind(&IMTextEdit::UpdateCaret, this));

    if (IMWindow* window = IMWindow::s_window) {
        m_blinkTimer = window->AddTimer(500);
        window->ConnectTimer(m_blinkTimer, boost::bind(&IMTextEdit::OnBlink, this));
    }
}

IMTextEdit::~IMTextEdit()
{
    // The caret belongs to the parent, which deletes it with its other children; only the timer is ours.
    if (IMWindow::s_window != nullptr) IMWindow::s_window->RemoveTimer(m_blinkTimer);
}

long IMTextEdit::Detach()
{
    ReleaseCaretAndTimer();
    return IMStaticPictureBase<IMTextView>::Detach();
}

void IMTextEdit::ReleaseCaretAndTimer()
{
    // A closed edit leaves neither a caret standing on the screen nor a timer firing for nobody.
    if (IMWindow::s_window != nullptr) IMWindow::s_window->RemoveTimer(m_blinkTimer);
    m_blinkTimer = 0;
    IMStaticPictureBase<IMTextureView>* caret = m_caret;
    m_caret = nullptr;
    if (caret != nullptr) {
        caret->Hide();
        caret->Close();
    }
}

std::wstring IMTextEdit::CharFromEvent(const IMKeyboardEvent& e)
{
    if (e.message != WM_CHAR) return std::wstring();
    const WPARAM code = e.wParam;
    // Control characters would end up in names that are shown, saved and printed: none is text.
    if (code < 0x20 || code == 0x7F) return std::wstring();
    return std::wstring(1, static_cast<wchar_t>(code));
}

long IMTextEdit::OnKeyboard(const IMKeyboardEvent& e)
{
    if (e.message == WM_CHAR) {
        if (e.wParam == VK_BACK) {
            if (m_caretPos >= 1) {
                Erase(m_caretPos - 1, 1);
                SetCaretPos(m_caretPos - 1);
            }
        } else {
            const std::wstring s = CharFromEvent(e);
            if (!s.empty()) {
                Insert(m_caretPos, s);
                SetCaretPos(m_caretPos + 1);
            }
        }
    } else if (e.message == WM_KEYDOWN) {
        switch (e.wParam) {
        case VK_LEFT:
            if (m_caret != nullptr) m_caret->Show();
            SetCaretPos(m_caretPos - 1);
            break;
        case VK_RIGHT:
            if (m_caret != nullptr) m_caret->Show();
            SetCaretPos(m_caretPos + 1);
            break;
        case VK_UP:
        case VK_DOWN:
            if (m_caret != nullptr) m_caret->Show();
            break;
        case VK_DELETE:
            if (m_caretPos < GlyphCount()) Erase(m_caretPos, 1);
            break;
        default: break;
        }
    }
    SetDirty(true);
    return 0;
}

void IMTextEdit::SetCaretPos(int position)
{
    m_caretPos = std::clamp(position, 0, GlyphCount());
    UpdateCaret();
}

int IMTextEdit::SpaceHeight()
{
    IMResourceManager* rm = IMResourceManager::s_instance;
    if (rm == nullptr) return 0;
    const wchar_t space = L' ';
    const int handle = rm->CreateGlyphTexture(L"TempSpaceBar", &space, m_color, m_height, m_face, m_italic, m_bold,
                                              m_underline, m_backColor);
    const int height = handle == IMResourceManager::kNoTexture ? 0 : rm->GetTextureHeight(handle);
    if (handle != IMResourceManager::kNoTexture) rm->Release(handle);
    return height;
}

long IMTextEdit::UpdateCaret()
{
    if (m_caret == nullptr) return 0;
    const RECT edit = GetRect();
    int height = 0;
    RECT before{0, 0, 0, 0};
    if (m_glyphs.empty()) {
        height = SpaceHeight();
    } else {
        const RECT first = GetCharRect(m_caretPos == 0 ? 0 : m_caretPos - 1);
        height = first.bottom - first.top;
        before = GetCharRect(m_caretPos - 1);
    }
    m_caret->SetSize(1, height);
    m_caret->SetPosition(edit.left + before.right, edit.top + before.top);
    return 0;
}

long IMTextEdit::OnBlink()
{
    if (m_caret == nullptr || !IsFocused()) return 0;
    if (m_caret->IsHidden()) {
        m_caret->Show();
    } else {
        m_caret->Hide();
    }
    return 0;
}
