// One loaded sound as a playable stream: a one-second buffer that a thread of its own refills half by half.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/signals2.hpp>

#include "framework/sound/CSoundEvent.h"
#include "platform/win/Types.h"

class CSoundSystem;
class CSoundSource;
class IDirectSoundBuffer8;

class CSoundStream {
public:
    using Signal = boost::signals2::signal<long(unsigned long)>;
    using LabelSignal = boost::signals2::signal<long(unsigned long, unsigned long)>;

    enum State { kStopped = 0, kPlaying = 1, kPaused = 2 };

    CSoundStream(CSoundSystem* owner, CSoundSource* source, unsigned long id);
    // Ends a playing stream's thread first.
    ~CSoundStream();
    CSoundStream(const CSoundStream&) = delete;
    CSoundStream& operator=(const CSoundStream&) = delete;

    // From a stopped stream: starts from the beginning on a new thread and posts "WM_IM_ONSOUNDPLAY". False when it
    // already plays, has no buffer, or the start failed.
    bool Play();
    // Returns once the thread has ended (it posts "WM_IM_ONSOUNDPOUSE"); false when the stream was not playing.
    bool Stop();
    boost::signals2::connection ConnectFinished(const Signal::slot_type& slot);

    unsigned long Id() const { return m_id; }
    CSoundSource* Source() const { return m_source; }
    int GetState() const { return m_state; }

    // Fired on the UI thread by the window procedure, with the stream's id.
    Signal m_onPlay;
    Signal m_onFinished;
    Signal m_onStop;
    std::map<unsigned long, std::unique_ptr<LabelSignal>> m_labelSignals;
    // Milliseconds from the start at which a label is announced ("WM_IM_ONLABEL"); nothing in this program adds one.
    std::vector<unsigned long> m_labelTimes;

    // On the UI thread: removes the window timers armed for the labels.
    void KillLabelTimers();

private:
    enum Command { kNone = 0, kStop = 3 };

    int CreateBuffer();
    bool LockHalf(DWORD offset, void** data, DWORD* bytes);
    bool FillFirstHalf();
    void RefillHalf(DWORD offset);
    void ThreadProc();
    // One window timer per label time, armed on the UI thread as the stream starts.
    void StartLabelTimers();
    long OnLabelTimer(unsigned timerId, unsigned long label);
    void JoinThread();

    CSoundSystem* m_owner;
    CSoundSource* m_source;
    // Read without the lock by the UI thread, set by the refill thread as it ends.
    std::atomic<int> m_state{kStopped};
    int m_command = kNone;
    CSoundEvent m_event;
    std::thread m_thread;
    DWORD m_bufferBytes = 0;
    bool m_secondHalfDue = false;
    DWORD m_half = 0;
    IDirectSoundBuffer8* m_buffer = nullptr;
    bool m_loop = false;
    int m_endCount = 0;
    std::vector<unsigned> m_labelTimers;
    unsigned long m_id;
    std::mutex m_lock;
};
