#include "framework/sound/CSoundStream.h"

#include <cstring>

#include "framework/sound/CSoundSource.h"
#include "framework/sound/CSoundSystem.h"
#include "framework/window/IMWindow.h"
#include "platform/core/Thread.h"
#include "platform/dsound/DSound.h"
#include "platform/win/Windows.h"

CSoundStream::CSoundStream(CSoundSystem* owner, CSoundSource* source, unsigned long id)
    : m_owner(owner), m_source(source), m_id(id)
{
    CreateBuffer();
    m_half = m_bufferBytes / 2;
}

CSoundStream::~CSoundStream()
{
    if (m_state != kStopped) {
        {
            std::lock_guard lock(m_lock);
            m_command = kStop;
        }
        m_event.Set();
    }
    JoinThread();
    KillLabelTimers();
    if (m_buffer != nullptr) m_buffer->Release();
}

int CSoundStream::CreateBuffer()
{
    IDirectSound8* ds = m_owner->DirectSound();
    if (ds == nullptr) return 1;
    const WORD blockAlign = static_cast<WORD>(2 * m_source->Channels());
    const DWORD rate = static_cast<DWORD>(m_source->Rate());
    WAVEFORMATEX format{WAVE_FORMAT_PCM, static_cast<WORD>(m_source->Channels()), rate, blockAlign * rate, blockAlign,
                        16, 0};
    // One second, but an even number of frames, so that neither half splits a frame at an odd rate.
    const DWORD bytes = (rate & ~1u) * blockAlign;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLPAN, bytes, 0, &format, {}};
    IDirectSoundBuffer* first = nullptr;
    if (FAILED(ds->CreateSoundBuffer(&desc, &first, nullptr))) return 1;
    void* second = nullptr;
    const HRESULT hr = first->QueryInterface(IID_IDirectSoundBuffer8, &second);
    first->Release();
    if (FAILED(hr)) return 1;
    m_buffer = static_cast<IDirectSoundBuffer8*>(second);
    m_bufferBytes = bytes;
    return 0;
}

boost::signals2::connection CSoundStream::ConnectFinished(const Signal::slot_type& slot)
{
    return m_onFinished.connect(slot);
}

bool CSoundStream::LockHalf(DWORD offset, void** data, DWORD* bytes)
{
    HRESULT hr = m_buffer->Lock(offset, m_half, data, bytes, nullptr, nullptr, 0);
    if (hr == DSERR_BUFFERLOST) {
        m_buffer->Restore();
        hr = m_buffer->Lock(offset, m_half, data, bytes, nullptr, nullptr, 0);
    }
    return SUCCEEDED(hr);
}

bool CSoundStream::FillFirstHalf()
{
    m_buffer->SetCurrentPosition(0);
    void* data = nullptr;
    DWORD bytes = 0;
    if (!LockHalf(0, &data, &bytes)) return false;
    m_source->Rewind();
    const unsigned long got = m_source->ReadPcm(data, bytes);
    if (got < bytes) std::memset(static_cast<char*>(data) + got, 0, bytes - got);
    // A short first half is not counted: the end shows in the refills that follow.
    m_endCount = 0;
    m_buffer->Unlock(data, bytes, nullptr, 0);
    return true;
}

void CSoundStream::JoinThread()
{
    if (m_thread.joinable()) m_thread.join();
}

bool CSoundStream::Play()
{
    if (m_buffer == nullptr) return false;
    {
        std::lock_guard lock(m_lock);
        m_loop = false;
        if (m_state == kPaused) {
            m_state = kPlaying;
            StartLabelTimers();
            m_buffer->Play(0, 0, DSBPLAY_LOOPING);
            PostMessageW(m_owner->Window(), m_owner->MsgOnSoundPlay(), m_id, 0);
            return true;
        }
        if (m_state != kStopped) return false;
    }
    // A thread that ended by itself may still be posting its end.
    JoinThread();
    m_secondHalfDue = true;
    OutputDebugStringW(L" звук играет\n");
    if (!FillFirstHalf()) return false;
    m_state = kPlaying;
    // Timers left by a playback that ended by itself would announce this one's labels on the old schedule.
    KillLabelTimers();
    StartLabelTimers();
    if (!platform::StartThread(m_thread, [this] { ThreadProc(); })) {
        m_state = kStopped;
        KillLabelTimers();
        return false;
    }
    PostMessageW(m_owner->Window(), m_owner->MsgOnSoundPlay(), m_id, 0);
    return true;
}

bool CSoundStream::Stop()
{
    {
        std::lock_guard lock(m_lock);
        if (m_state != kPlaying && m_state != kPaused) return false;
        OutputDebugStringW(L" звук стой\n");
        KillLabelTimers();
        m_buffer->Stop();
        m_command = kStop;
    }
    m_event.Set();
    JoinThread();
    return true;
}

void CSoundStream::RefillHalf(DWORD offset)
{
    if (m_endCount == 2) {
        // The play cursor has left the half that held the end of the data. The window's timers belong to the UI
        // thread: the label timers are not removed here, they find the stream stopping and announce nothing.
        m_buffer->Stop();
        m_command = kStop;
        m_endCount = 0;
        m_event.Set();
    }
    void* data = nullptr;
    DWORD bytes = 0;
    if (!LockHalf(offset, &data, &bytes)) return;
    unsigned long got = m_source->ReadPcm(data, bytes);
    if (got < bytes) {
        auto* out = static_cast<char*>(data);
        if (m_loop) {
            m_source->Rewind();
            got += m_source->ReadPcm(out + got, bytes - got);
        } else {
            ++m_endCount;
        }
        if (got < bytes) std::memset(out + got, 0, bytes - got);
    }
    if (FAILED(m_buffer->Unlock(data, bytes, nullptr, 0))) m_endCount = 1;
}

void CSoundStream::ThreadProc()
{
    std::unique_lock lock(m_lock);
    // A Stop that came before this thread ran found the buffer not yet playing: started now, it would play for ever.
    if (m_command != kStop) m_buffer->Play(0, 0, DSBPLAY_LOOPING);
    lock.unlock();
    for (;;) {
        const bool woken = m_event.Wait(std::chrono::milliseconds(20));
        lock.lock();
        DWORD play = 0;
        if (SUCCEEDED(m_buffer->GetCurrentPosition(&play, nullptr))) {
            if (play < m_half && m_secondHalfDue) {
                RefillHalf(m_half);
                m_secondHalfDue = false;
            } else if (play > m_half && !m_secondHalfDue) {
                RefillHalf(0);
                m_secondHalfDue = true;
            }
        }
        if (woken && m_command == kStop) break;
        lock.unlock();
    }
    m_command = kNone;
    m_endCount = 0;
    m_state = kStopped;
    lock.unlock();
    OutputDebugStringW(L" звук остановился\n");
    PostMessageW(m_owner->Window(), m_owner->MsgOnSoundPouse(), m_id, 0);
}

void CSoundStream::StartLabelTimers()
{
    IMWindow* window = IMWindow::s_window;
    if (window == nullptr) return;
    for (const unsigned long label : m_labelTimes) {
        const unsigned timer = window->AddTimer(static_cast<unsigned>(label));
        window->ConnectTimer(timer, [this, timer, label](const IMEvent&) { return OnLabelTimer(timer, label); });
        m_labelTimers.push_back(timer);
    }
}

void CSoundStream::KillLabelTimers()
{
    IMWindow* window = IMWindow::s_window;
    if (window != nullptr) {
        for (const unsigned timer : m_labelTimers) window->RemoveTimer(timer);
    }
    m_labelTimers.clear();
}

long CSoundStream::OnLabelTimer(unsigned timerId, unsigned long label)
{
    // Each label is announced once per playback.
    std::erase(m_labelTimers, timerId);
    if (IMWindow::s_window != nullptr) IMWindow::s_window->RemoveTimer(timerId);
    bool announce = false;
    {
        std::lock_guard lock(m_lock);
        announce = m_state == kPlaying && m_command != kStop;
    }
    if (announce) PostMessageW(m_owner->Window(), m_owner->MsgOnLabel(), m_id, static_cast<LPARAM>(label));
    return 0;
}
