#include "framework/sound/CSoundSystem.h"

#include "framework/sound/CSoundSource.h"
#include "platform/core/Notice.h"
#include "platform/dsound/DSound.h"
#include "platform/win/Windows.h"

CSoundSystem::CSoundSystem() = default;

CSoundSystem::~CSoundSystem()
{
    m_streams.clear();  // in id order, each joining its thread
    m_sources.clear();
    if (m_primaryBuffer != nullptr) {
        m_primaryBuffer->Stop();
        m_primaryBuffer->Release();
    }
    if (m_directSound != nullptr) m_directSound->Release();
}

HRESULT CSoundSystem::NoDevice(HRESULT result)
{
    platform::Notice(L"No sound device: the program runs without sound\n");
    return result;
}

HRESULT CSoundSystem::Init(HWND hwnd)
{
    m_hwnd = hwnd;
    const struct {
        const wchar_t* name;
        UINT* id;
    } messages[] = {{L"WM_IM_ONSOUNDPLAY", &m_msgOnSoundPlay},
                    {L"WM_IM_ONLABEL", &m_msgOnLabel},
                    {L"WM_IM_ONSOUNDSTOP", &m_msgOnSoundStop},
                    {L"WM_IM_ONSOUNDPOUSE", &m_msgOnSoundPouse}};
    for (const auto& m : messages) {
        const UINT id = RegisterWindowMessageW(m.name);
        if (id == 0) break;
        *m.id = id;
    }

    HRESULT hr = DirectSoundCreate8(&DSDEVID_DefaultPlayback, &m_directSound, nullptr);
    if (FAILED(hr)) {
        m_directSound = nullptr;
        return NoDevice(hr);
    }

    bool exclusive = SUCCEEDED(m_directSound->SetCooperativeLevel(hwnd, DSSCL_EXCLUSIVE));
    if (exclusive) {
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr, {}};
        exclusive = SUCCEEDED(m_directSound->CreateSoundBuffer(&desc, &m_primaryBuffer, nullptr));
    }
    if (exclusive) {
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
        exclusive = SUCCEEDED(m_primaryBuffer->SetFormat(&format)) &&
                    SUCCEEDED(m_primaryBuffer->Play(0, 0, DSBPLAY_LOOPING));
        if (!exclusive) {
            m_primaryBuffer->Release();
            m_primaryBuffer = nullptr;
        }
    }
    if (exclusive) return DS_OK;

    m_primaryBuffer = nullptr;
    hr = m_directSound->SetCooperativeLevel(hwnd, DSSCL_NORMAL);
    if (FAILED(hr)) {
        m_directSound->Release();
        m_directSound = nullptr;
        return NoDevice(hr);
    }
    return DS_OK;
}

unsigned long CSoundSystem::AddStream(CSoundSource* source)
{
    ++m_lastId;
    if (m_streams.count(m_lastId) != 0) return 0;
    m_streams[m_lastId] = std::make_unique<CSoundStream>(this, source, m_lastId);
    return m_lastId;
}

unsigned long CSoundSystem::Load(const std::wstring& name, const void* data, unsigned long size, bool fromMemory)
{
    // Nothing could play it.
    if (m_directSound == nullptr) return 0;
    for (auto& entry : m_sources) {
        if (entry.name != name) continue;
        for (auto& [id, stream] : m_streams) {
            if (stream->Source() == entry.source.get()) {
                stream->m_onFinished.disconnect_all_slots();
                return id;
            }
        }
        ++entry.refCount;
        return AddStream(entry.source.get());
    }
    auto source = std::make_unique<CSoundSource>();
    const bool opened = fromMemory ? source->OpenMemory(data, size) : source->OpenByName(name);
    if (!opened) return 0;
    m_sources.push_back(CSoundSourceEntry{std::move(source), 1, name});
    return AddStream(m_sources.back().source.get());
}

unsigned long CSoundSystem::LoadSound(const std::wstring& name) { return Load(name, nullptr, 0, false); }

unsigned long CSoundSystem::LoadSound(const std::wstring& name, const void* data, unsigned long size)
{
    return Load(name, data, size, true);
}

CSoundStream* CSoundSystem::FindStream(unsigned long id) const
{
    const auto it = m_streams.find(id);
    return it != m_streams.end() ? it->second.get() : nullptr;
}

bool CSoundSystem::Play(unsigned long id)
{
    CSoundStream* stream = id != 0 ? FindStream(id) : nullptr;
    if (stream == nullptr) return false;
    stream->Play();
    return true;
}

bool CSoundSystem::Stop(unsigned long id)
{
    CSoundStream* stream = id != 0 ? FindStream(id) : nullptr;
    if (stream == nullptr) return false;
    stream->Stop();
    return true;
}

boost::signals2::connection CSoundSystem::ConnectFinished(unsigned long id,
                                                          const CSoundStream::Signal::slot_type& slot)
{
    CSoundStream* stream = id != 0 ? FindStream(id) : nullptr;
    if (stream == nullptr) return {};
    return stream->ConnectFinished(slot);
}

void CSoundSystem::OnLabel(unsigned long id, unsigned long label)
{
    CSoundStream* stream = FindStream(id);
    if (stream == nullptr) return;
    const auto it = stream->m_labelSignals.find(label);
    if (it != stream->m_labelSignals.end() && it->second && !it->second->empty()) (*it->second)(id, label);
}

bool CSoundSystem::RouteMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 0) return false;
    const auto id = static_cast<unsigned long>(wParam);
    CSoundStream::Signal CSoundStream::*signal = nullptr;
    if (message == m_msgOnSoundPlay) {
        signal = &CSoundStream::m_onPlay;
    } else if (message == m_msgOnSoundPouse) {
        signal = &CSoundStream::m_onFinished;
    } else if (message == m_msgOnSoundStop) {
        signal = &CSoundStream::m_onStop;
    } else if (message == m_msgOnLabel) {
        OnLabel(id, static_cast<unsigned long>(lParam));
        return true;
    } else {
        return false;
    }
    if (CSoundStream* stream = FindStream(id)) {
        CSoundStream::Signal& s = stream->*signal;
        if (!s.empty()) s(id);
    }
    return true;
}
