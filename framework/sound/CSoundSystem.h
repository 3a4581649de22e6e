// The sound system: Ogg Vorbis sounds loaded once by name and played by id, each on its own refill thread, with
// their start and end brought to the UI thread as registered window messages.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2.hpp>

#include "framework/sound/CSoundStream.h"
#include "platform/win/Types.h"

class CSoundSource;
class IDirectSound8;
class IDirectSoundBuffer;

struct CSoundSourceEntry {
    std::unique_ptr<CSoundSource> source;
    int refCount = 1;
    std::wstring name;
};

// No virtual operations: the resource manager derives from it and is deleted as itself.
class CSoundSystem {
public:
    CSoundSystem();
    // Waits for every stream's thread.
    ~CSoundSystem();
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;

    // Registers the four messages and opens the sound device; without a device the system stays silent.
    HRESULT Init(HWND hwnd);

    // A resource (decimal name) or a file; 0 on failure or without a sound device. A name loaded before gives its
    // stream again, with the finished slots removed.
    unsigned long LoadSound(const std::wstring& name);
    // A byte array that outlives the system.
    unsigned long LoadSound(const std::wstring& name, const void* data, unsigned long size);

    // True when id names a stream, whatever the stream did.
    bool Play(unsigned long id);
    bool Stop(unsigned long id);
    boost::signals2::connection ConnectFinished(unsigned long id, const CSoundStream::Signal::slot_type& slot);
    void OnLabel(unsigned long id, unsigned long label);

    // For the window procedure: null for an id that names no stream.
    CSoundStream* FindStream(unsigned long id) const;
    // Turns one of the four registered messages into the stream's signal (or OnLabel); false for other messages.
    bool RouteMessage(UINT message, WPARAM wParam, LPARAM lParam);

    IDirectSound8* DirectSound() const { return m_directSound; }
    HWND Window() const { return m_hwnd; }
    UINT MsgOnSoundPlay() const { return m_msgOnSoundPlay; }
    UINT MsgOnSoundStop() const { return m_msgOnSoundStop; }
    UINT MsgOnSoundPouse() const { return m_msgOnSoundPouse; }
    UINT MsgOnLabel() const { return m_msgOnLabel; }

private:
    unsigned long AddStream(CSoundSource* source);
    unsigned long Load(const std::wstring& name, const void* data, unsigned long size, bool fromMemory);
    HRESULT NoDevice(HRESULT result);

    std::map<unsigned long, std::unique_ptr<CSoundStream>> m_streams;
    std::vector<CSoundSourceEntry> m_sources;
    IDirectSound8* m_directSound = nullptr;
    IDirectSoundBuffer* m_primaryBuffer = nullptr;
    unsigned long m_lastId = 0;
    HWND m_hwnd = nullptr;
    UINT m_msgOnSoundPlay = 0;
    UINT m_msgOnSoundStop = 0;
    UINT m_msgOnSoundPouse = 0;
    UINT m_msgOnLabel = 0;
};
