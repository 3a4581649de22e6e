// The praise after a finished picture: a cloud framing one of five short videos with its sound, chosen at random.
#pragma once

#include <boost/bind/bind.hpp>

#include "exercise/IMApp.h"
#include "exercise/PraisePairs.h"
#include "exercise/RuntimeRandom.h"
#include "framework/controls/IMStaticPictureBase.h"
#include "framework/render/IMResourceManager.h"
#include "framework/video/IMAnimationBase.h"

template <class T>
IMAnimationBase<IMTheoraView>* IMApp<T>::OpenPraise(IMDialogBase<IMEmptyView>* panel, int x, int y,
                                                    IMStaticPictureBase<IMTextureView>** cloudPicture)
{
    IMResourceManager* rm = IMResourceManager::s_instance;
    auto* video = new IMAnimationBase<IMTheoraView>(panel);

    const PraiseBytes cloud = FindPraiseBytes("oblako_png");
    rm->LoadTexture(L"oblako_png", cloud.data, cloud.size);
    IMStaticPictureBase<IMTextureView>* picture = panel->AddPicture(x, y, L"oblako_png", 0, 0xFFFFFFFF);
    // The picture now holds the only reference: the cloud goes with the panel.
    rm->Release(rm->FindTexture(L"oblako_png"));
    if (cloudPicture != nullptr) *cloudPicture = picture;

    const PraisePair& pair = GetPraisePair(PraiseIndex(RuntimeRand()));
    const PraiseBytes sound = FindPraiseBytes(pair.soundName);
    // The sound plays to its end on its own; nothing keeps its id.
    rm->Play(rm->LoadSound(pair.soundName, sound.data, sound.size));

    const PraiseBytes clip = FindPraiseBytes(pair.videoArray);
    video->Open(clip.data, static_cast<int>(clip.size));
    video->m_framePeriod = 5000;  // 12 frames a second
    // The cloud's transparent middle lies inside this rectangle; the 320x240 frames are drawn into 320x200.
    video->SetPosition(x + 93, y + 76);
    video->SetSize(320, 200);
    return video;
}

template <class T>
long IMApp<T>::ShowPraise(int x, int y)
{
    auto* panel = new IMDialogBase<IMEmptyView>(m_window, nullptr, 0);
    IMAnimationBase<IMTheoraView>* video = OpenPraise(panel, x, y, nullptr);
    video->ConnectFinish(boost::bind(&IMControl::Close, panel));
    // Bound now: a stage abandoned meanwhile takes this slot with it when it is deleted.
    if (m_stagePanel != nullptr) video->ConnectFinish(boost::bind(&IMControl::Close, m_stagePanel));
    video->Start();
    return 0;
}

template <class T>
long IMApp<T>::ShowFinalPraise(IMDialogBase<IMEmptyView>* closing)
{
    auto* panel = new IMDialogBase<IMEmptyView>(m_window, nullptr, 0);
    IMStaticPictureBase<IMTextureView>* cloud = nullptr;
    IMAnimationBase<IMTheoraView>* video = OpenPraise(panel, 137, 100, &cloud);
    IMStaticPictureBase<IMTextureView>* exit = panel->AddPicture(770, 10, L"ExitButton", 901, 0xFFFFFFFF);
    exit->SetRect(RECT{740, 10, 780, 50});
    // The way out appears once the video is over.
    exit->Hide();
    if (closing != nullptr) exit->ConnectClick(boost::bind(&IMControl::Close, closing));
    video->ConnectFinish(boost::bind(&IMControl::Close, video));
    video->ConnectFinish(boost::bind(&IMControl::Close, cloud));
    video->ConnectFinish(boost::bind(&IMControl::Show, exit));
    video->Start();
    return 0;
}
