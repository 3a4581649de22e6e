// The exit menu on F12: a veil over everything and a small box with Retry, Close and Cancel.
#pragma once

#include <boost/bind/bind.hpp>

#include "exercise/IMApp.h"
#include "framework/controls/IMButtonBase.h"
#include "framework/controls/IMStaticPictureBase.h"
#include "framework/render/IMResourceManager.h"

namespace exit_menu {

// A picture stretched over a rectangle of its parent.
inline IMStaticPictureBase<IMTextureView>* AddStretched(IMDialogBase<IMEmptyView>* parent, const wchar_t* texture,
                                                       int x, int y, int width, int height)
{
    auto* picture = new IMStaticPictureBase<IMTextureView>(parent, 0);
    picture->SetTexture(texture);
    picture->SetSize(width, height);
    picture->SetPosition(x, y);
    return picture;
}

inline IMButtonBase<IMStateView>* AddSkinButton(IMDialogBase<IMEmptyView>* parent, int x, int y,
                                               const std::wstring& skin)
{
    return parent->AddButton(x, y, skin, skin, skin + L"Nuv", skin + L"Klick", 0);
}

}  // namespace exit_menu

template <class T>
long IMApp<T>::OnKeyDown(const IMKeyboardEvent& e)
{
    if (e.wParam == static_cast<WPARAM>(VK_F12)) ShowMenu();
    return 0;
}

template <class T>
long IMApp<T>::ShowMenu()
{
    using namespace exit_menu;
    if (m_menuPanel != nullptr) return 0;
    ShowCursor(TRUE);
    const IMResourceManager* rm = IMResourceManager::s_instance;
    const int W = rm->GetWidth();
    const int H = rm->GetHeight();
    m_menuPanel = IMDialogBase<IMEmptyView>::AddPanel(m_window, 0, 0, W, H, 1099);

    IMStaticPictureBase<IMTextureView>* veil = AddStretched(m_menuPanel, L"EditBarKaretka", 0, 0, W, H);
    veil->SetColor(0x4B000096);
    veil->SetDirty(true);

    IMDialogBase<IMEmptyView>* box = IMDialogBase<IMEmptyView>::AddPanel(m_menuPanel, 0, 0, W, H, 1);
    const int left = (W - 136) / 2;
    const int top = (H - 200) / 2;
    box->SetRect(RECT{left, top, left + 136, top + 200});
    box->AddPicture(0, 0, L"DefaultBackGround", 0, 0xFFFFFFFF)->SetRect(RECT{0, -100, 136, 300});

    AddSkinButton(box, 10, 20, L"RetryButton")->ConnectClick(boost::bind(&IMApp<T>::Restart, this));
    AddSkinButton(box, 10, 80, L"CloseButton")->ConnectClick(boost::bind(&IMControl::Close, m_window));
    AddSkinButton(box, 10, 140, L"CancelButton")->ConnectClick(boost::bind(&IMApp<T>::CloseMenu, this));

    AddStretched(box, L"EditBarKaretka", 0, 0, 1, 200);
    AddStretched(box, L"EditBarKaretka", 0, 0, 136, 1);
    AddStretched(box, L"EditBarKaretka", 135, 0, 1, 200);
    AddStretched(box, L"EditBarKaretka", 0, 199, 136, 1);
    return 0;
}

template <class T>
long IMApp<T>::CloseMenu()
{
    if (m_menuPanel == nullptr) return 0;
    m_menuPanel->Hide();
    m_menuPanel->Close();
    m_menuPanel = nullptr;
    return 0;
}
