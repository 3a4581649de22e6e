// The process-wide owner of the Direct3D device and of every texture: named, reference-counted textures with
// system-memory copies that survive device loss and eviction, the renderer, and drawing into textures.
#pragma once

#include <boost/function.hpp>
#include <map>
#include <string>
#include <vector>

#include "framework/render/IMTextureEntry.h"
#include "framework/sound/CSoundSystem.h"
#include "framework/text/IMFontManager.h"
#include "platform/d3d9/D3D9.h"
#include "platform/win/Windows.h"

struct DecodedPicture;

class IMResourceManager : public CSoundSystem {
public:
    static IMResourceManager* s_instance;

    // The handle of a name that resolves to no picture: never valid, drawn as nothing.
    static constexpr int kNoTexture = -1;

    // Starts decoding the default skin on a worker thread for the next Create, which waits for it.
    static void DecodeSkinAhead();
    // Makes the manager and its device for the window and registers the default skin. Throws when the device
    // cannot be made (the manager is gone again then).
    static void Create(HWND hwnd, bool windowed);
    // Releases the skin, writes the average frame rate to the debug output and deletes the manager.
    static void Destroy();

    // Textures. A handle is an index into the table; FindTexture answers the table size for an unknown name.
    int LoadTexture(const std::wstring& name);
    int LoadTexture(const std::wstring& name, const void* data, unsigned size);
    int CreateTexture(const std::wstring& name, int width, int height, D3DFORMAT format);
    int AddRef(int handle);
    // A release that leaves other holders gives up the device texture when its copy holds all of it.
    long Release(int handle);
    long Release(const std::wstring& name);
    int FindTexture(const std::wstring& name) const;
    int GetTextureWidth(int handle) const;
    int GetTextureHeight(int handle) const;
    int GetPitch(int handle);
    void BackupTexture(int handle);
    void RestoreFromBackup(int handle);
    long CopyTexture(int destination, int source);
    long ProcessTexture(int handle, const boost::function<void(unsigned char* bits, int pitch, int height)>& function);
    void ReleaseDeviceTexture(int handle);
    void RestoreTexture(int handle);
    // A texel of the system-memory copy as 0xAARRGGBB (0 past the corner it holds); false outside the surface or
    // without a copy. Hit tests read this, so they never need the device.
    bool ReadTexel(int handle, int x, int y, D3DCOLOR* texel) const;
    // The texels changed since the device last drew the texture (empty: none); the whole surface while it has no
    // device texture. `identity` tells the device texture apart from an earlier one of the same handle.
    RECT ChangedTexels(int handle, const void** identity) const;

    // Renderer.
    int CreateDevice(HWND hwnd, bool windowed, int width, int height, int refresh);
    bool IsDeviceLost();
    bool ResetDevice();
    long DrawTexture(int handle, const RECT* destination, const RECT* source, D3DCOLOR colour, float angle);
    IDirect3DDevice9* GetDevice() const { return m_device; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetRefresh() const { return m_refresh; }
    int GetOriginX() const { return m_originX; }
    int GetOriginY() const { return m_originY; }
    void SetOrigin(int x, int y)
    {
        m_originX = x;
        m_originY = y;
    }
    void CountFrame() { ++m_frames; }
    DWORD GetFrameCount() const { return m_frames; }

    // Anti-aliased black strokes and dots painted into a texture's pixels (not into its copy).
    long DrawLine(int texture, int x1, int y1, int x2, int y2);
    long DrawDot(int texture, int x, int y, const void* fill);

    // Text: fonts, and one texture per glyph key, shared by reference count.
    IMFontManager& GetFontManager() { return m_fontManager; }
    int CreateGlyphTexture(const std::wstring& key, const wchar_t* character, D3DCOLOR colour, int height,
                           const std::wstring& face, bool italic, bool bold, bool underline, D3DCOLOR backColour);

private:
    IMResourceManager() = default;
    ~IMResourceManager();
    IMResourceManager(const IMResourceManager&) = delete;
    IMResourceManager& operator=(const IMResourceManager&) = delete;

    IMTextureEntry* Entry(int handle) const;
    // `blank`: nothing wrote to the texture yet, so its copy is made without reading it.
    int Register(const std::wstring& name, IDirect3DTexture9* texture, int width, int height, bool blank = false);
    // A registered name gains a reference; otherwise `decode` makes the texture and it is registered.
    template <class Decode>
    int LoadDecoded(const std::wstring& name, Decode decode);
    // Registers a picture decoded elsewhere as its system-memory copy alone.
    int LoadCopy(const std::wstring& name, DecodedPicture&& picture);
    bool DecodeByName(const std::wstring& name, IDirect3DTexture9** texture, int* width, int* height);
    // Runs `attempt` until it stops throwing std::bad_alloc, releasing one other device texture after each failure;
    // false when nothing was left to release.
    template <class Attempt>
    bool RetryEvicting(const std::wstring& keep, Attempt attempt);
    bool EvictOne(const std::wstring& keep);
    // A lock without flags marks the whole texture as changed.
    bool LockLevel0(IMTextureEntry& entry, D3DLOCKED_RECT* locked, DWORD flags = 0);
    // Restores the texture when it is missing and runs `paint` on its locked level 0 with the surface size; only
    // `reach` (texels, clipped to the surface) counts as changed.
    template <class Paint>
    void PaintLevel0(int texture, const RECT& reach, Paint paint);
    void WriteFrameRate();

    std::vector<IMTextureEntry*> m_textures;
    std::map<std::wstring, int> m_names;
    std::vector<int> m_freeHandles;
    DWORD m_count = 0;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    IDirect3DVertexBuffer9* m_quad = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_windowed = false;
    bool m_lost = false;
    int m_refresh = 0;
    HWND m_hwnd = nullptr;
    DWORD m_startTime = 0;
    DWORD m_frames = 0;
    int m_originX = 0;
    int m_originY = 0;
    IMFontManager m_fontManager;
};
