// The spoken instruction before the first picture, the keyboard hint after it, and its replay on F1.
#pragma once

#include <boost/bind/bind.hpp>

#include "exercise/IMApp.h"
#include "exercise/InstructionHandlers.h"
#include "exercise/PraisePairs.h"
#include "framework/controls/IMStaticPictureBase.h"
#include "framework/render/IMResourceManager.h"
#include "framework/text/IMTextView.h"

template <class T>
long IMApp<T>::StartExercise()
{
    using namespace boost::placeholders;
    m_instructionPlaying = true;
    auto* panel = new IMDialogBase<IMEmptyView>(m_window, nullptr, 0);
    m_window->ConnectKeyDown(boost::bind(&CloseInstructionOnEsc, _1, panel, &m_instructionPlaying));
    // The instruction's own close slots run first: what it frees there is gone before the first picture is made.
    ShowInstruction(panel);
    panel->ConnectClose(boost::bind(&IMApp<T>::NextStage, this));
    return 0;
}

template <class T>
long IMApp<T>::ShowKeyboardHint(IMDialogBase<IMEmptyView>* panel, bool withSound, bool withPictures)
{
    using namespace boost::placeholders;
    IMResourceManager* rm = IMResourceManager::s_instance;
    if (withSound) {
        const PraiseBytes bytes = FindPraiseBytes("ENDHELPSOUNDNOMOUSE");
        const unsigned long sound = rm->LoadSound(L"ENDHELPSOUNDNOMOUSE", bytes.data, bytes.size);
        panel->ConnectClose(boost::bind(&CSoundSystem::Stop, static_cast<CSoundSystem*>(rm), sound));
        rm->Play(sound);
        // A sound that never loaded never finishes: the panel would stay, and F1 with it; it closes at once instead.
        if (!withPictures && sound != 0) {
            const IMKeyboardEvent space(nullptr, 0, VK_SPACE, 0);
            rm->ConnectFinished(sound, boost::bind(&CloseInstructionOnSpace, space, panel, &m_instructionPlaying));
            return 0;
        }
    }
    if (withPictures) {
        for (const char* name : {"KEYBOARDPIC", "KEYSPACE"}) {
            const PraiseBytes bytes = FindPraiseBytes(name);
            rm->LoadTexture(std::wstring(name, name + std::char_traits<char>::length(name)), bytes.data, bytes.size);
        }
        panel->AddPicture(107, 347, L"KEYBOARDPIC", 1000, 0xFFFFFFFF);
        IMStaticPictureBase<IMTextureView>* space = panel->AddPicture(237, 502, L"KEYSPACE", 1000, 0xFFFFFFFF);
        // The pictures now hold the only references: the textures go with the panel.
        rm->Release(rm->FindTexture(L"KEYBOARDPIC"));
        rm->Release(rm->FindTexture(L"KEYSPACE"));
        StartBlinking(space, panel);
        m_window->ConnectKeyDown(boost::bind(&CloseInstructionOnSpace, _1, panel, &m_instructionPlaying));
        return 0;
    }
    m_instructionPlaying = false;
    panel->Close();
    return 0;
}

template <class T>
long IMApp<T>::OnKeyF1(const IMKeyboardEvent& e)
{
    if (m_anyKeyConnection.connected() && m_anyKeyConnection.blocked()) m_anyKeyBlock.unblock();
    if (m_instructionPlaying || e.wParam != static_cast<WPARAM>(VK_F1)) return 0;
    ++m_extraInstructionCalls;
    auto* panel = new IMDialogBase<IMEmptyView>(m_window, nullptr, 0);
    m_anyKeyConnection.disconnect();
    m_anyKeyConnection = m_window->ConnectKeyDown(boost::bind(&CloseInstruction, panel, &m_instructionPlaying));
    // The F1 that opened the replay is still on its way to the later handlers: it must not close it.
    m_anyKeyBlock = boost::signals2::shared_connection_block(m_anyKeyConnection);
    m_instructionPlaying = true;
    ShowInstruction(panel);
    return 0;
}

template <class T>
void IMApp<T>::ShowInstruction(IMDialogBase<IMEmptyView>* panel)
{
    panel->AddPicture(0, 0, L"DefaultBackGround", 0, 0xFFFFFFFF)->SetRect(panel->GetRect());
    const D3DCOLOR colour = 0xFF072134;
    const struct {
        const wchar_t* text;
        int height;
        int y;
    } lines[] = {{L"Фестуга", 18, 20}, {L"Справка", 24, 100}};
    const RECT area = panel->GetRect();
    for (const auto& line : lines) {
        auto* label = new IMStaticPictureBase<IMTextView>(panel, 0);
        label->SetStyle(&colour, nullptr, nullptr, nullptr, &line.height, nullptr, nullptr);
        label->SetText(line.text);
        const RECT size = label->GetSourceRect();
        label->SetRect(size);
        label->SetPosition((area.right - area.left) / 2 - (size.right - size.left) / 2, line.y);
    }
    // One tick closes the panel; the timer goes with the close, whoever closes it first.
    const unsigned timer = m_window->AddTimer(5000);
    m_window->ConnectTimer(timer, boost::bind(&IMControl::Close, panel));
    panel->ConnectClose(boost::bind(&IMWindow::RemoveTimer, m_window, timer));
}
