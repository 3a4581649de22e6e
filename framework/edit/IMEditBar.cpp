#include "framework/edit/IMEditBar.h"

#include <boost/bind/bind.hpp>

using namespace boost::placeholders;

namespace {

IMStaticPictureBase<IMTextureView>* Piece(IMDialogBase<IMEmptyView>* bar, const wchar_t* texture)
{
    auto* piece = new IMStaticPictureBase<IMTextureView>(bar, 0);
    piece->SetTexture(texture);
    return piece;
}

void Place(IMControl* piece, int x, int y, int width, int height)
{
    piece->SetRect(RECT{x, y, x + width, y + height});
}

}  // namespace

IMEditBar::IMEditBar(IMDialogBase<IMEmptyView>* parent) : IMDialogBase<IMEmptyView>(parent, nullptr, 0)
{
    m_background = Piece(this, L"EditBarBackGround");
    for (std::size_t i = 0; i < m_frame.size(); ++i) {
        m_frame[i] = Piece(this, L"EditBarKaretka");
        if (i < 4) m_frame[i]->SetSize(1, 1);
    }
    m_edit = new IMTextEdit(this);
    ConnectSetFocus(boost::bind(&IMControl::SetFocus, m_edit, true));
    ConnectKillFocus(boost::bind(&IMControl::SetFocus, m_edit, false));
    m_edit->SetColor(0xFF000000);
    m_edit->ConnectKey(boost::bind(&IMEditBar::ScrollToCaret, this));
}

void IMEditBar::SetRect(const RECT& rect)
{
    IMDialogBase<IMEmptyView>::SetRect(rect);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (m_edit == nullptr) return;  // the base constructor's rectangle: no pieces yet
    Place(m_frame[0], 0, 0, 1, 1);
    Place(m_frame[1], w - 1, 0, 1, 1);
    Place(m_frame[2], 0, h - 1, 1, 1);
    Place(m_frame[3], w - 1, h - 1, 1, 1);
    Place(m_frame[4], 0, 1, 1, h - 2);
    Place(m_frame[5], 1, 0, w - 2, 1);
    Place(m_frame[6], w - 1, 1, 1, h - 2);
    Place(m_frame[7], 1, h - 1, w - 2, 1);
    m_background->SetRect(RECT{1, 1, w - 1, h - 1});
    m_edit->SetRect(RECT{3, 2, w - 1, h - 1});
}

long IMEditBar::ScrollToCaret()
{
    IMStaticPictureBase<IMTextureView>* caret = m_edit->GetCaret();
    if (caret == nullptr) return 0;
    const RECT r = caret->GetRect();
    const int w = GetWidth();
    if (r.right > w - 3) {
        const POINT at = m_edit->GetPosition();
        m_edit->SetPosition(at.x + (w - 3) - r.right, at.y);
        const RECT moved = m_edit->GetRect();
        if (r.right > moved.right) m_edit->SetRect(RECT{moved.left, moved.top, r.right, moved.bottom});
    }
    if (r.left < 0) {
        const POINT at = m_edit->GetPosition();
        m_edit->SetPosition(at.x + 2 - r.left, at.y);
    }
    const RECT text = m_edit->GetSourceRect();
    SetSourceRect(RECT{text.left, text.top, text.right + 6, text.bottom + 2});
    return 0;
}
