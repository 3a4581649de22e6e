// The texture table: registration, reference counts, copies, backup and restore, eviction, the default skin.
#include "framework/render/IMResourceManager.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "framework/render/DefaultSkin.h"
#include "framework/render/IMResourceManagerRetry.h"
#include "framework/render/ImageLoading.h"
#include "framework/render/SkinDecodeAhead.h"
#include "platform/resources/Embedded.h"
#include "platform/text/Utf8.h"

IMResourceManager* IMResourceManager::s_instance = nullptr;

namespace {

// The skin being decoded for the next Create.
std::unique_ptr<SkinDecodeAhead> g_skinAhead;

// A name made only of decimal digits is a resource id; ids are 16 bits wide, larger numbers name no resource.
bool ParseResourceId(const std::wstring& name, bool* isNumber, WORD* id)
{
    *isNumber = !name.empty();
    unsigned long value = 0;
    for (wchar_t c : name) {
        if (c < L'0' || c > L'9') {
            *isNumber = false;
            return false;
        }
        if (value <= 0xFFFF) value = value * 10 + static_cast<unsigned long>(c - L'0');
    }
    if (!*isNumber || value > 0xFFFF) return false;
    *id = static_cast<WORD>(value);
    return true;
}

void Debug(const std::wstring& text) { OutputDebugStringW((text + L"\n").c_str()); }

// Writes a packed copy into the top-left corner of level 0 and zero over the rest of the `usedWidth` x `usedHeight`
// corner, so that level 0 then holds the copy alone. Nothing outside both corners is touched.
void WriteCopy(const IMTextureEntry& from, const D3DLOCKED_RECT& locked, int usedWidth, int usedHeight)
{
    auto* bits = static_cast<unsigned char*>(locked.pBits);
    const std::size_t copyRow = static_cast<std::size_t>(from.m_copyWidth) * 4;
    const int rows = std::max(from.m_copyHeight, usedHeight);
    for (int y = 0; y < rows; ++y) {
        unsigned char* row = bits + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
        int written = 0;
        if (y < from.m_copyHeight) {
            std::memcpy(row, from.m_copy.data() + static_cast<std::size_t>(y) * copyRow, copyRow);
            written = from.m_copyWidth;
        }
        if (y < usedHeight && usedWidth > written) {
            std::memset(row + static_cast<std::size_t>(written) * 4, 0,
                        static_cast<std::size_t>(usedWidth - written) * 4);
        }
    }
}

platform::ZeroPages Duplicate(const platform::ZeroPages& pages)
{
    platform::ZeroPages copy(pages.size());
    if (!pages.empty()) std::memcpy(copy.data(), pages.data(), pages.size());
    return copy;
}

}  // namespace

void IMResourceManager::DecodeSkinAhead()
{
    if (g_skinAhead == nullptr) g_skinAhead = std::make_unique<SkinDecodeAhead>();
}

void IMResourceManager::Create(HWND hwnd, bool windowed)
{
    const std::unique_ptr<SkinDecodeAhead> ahead = std::move(g_skinAhead);
    if (s_instance != nullptr) return;
    s_instance = new IMResourceManager;
    IMResourceManager& m = *s_instance;
    m.m_startTime = timeGetTime();
    m.m_frames = 0;
    m.m_hwnd = hwnd;
    // Without a sound device the program goes on silently: Init has said so on the debug output.
    m.CSoundSystem::Init(hwnd);
    try {
        if (m.CreateDevice(hwnd, windowed, 800, 600, 75) != 0) {
            throw std::runtime_error("Не могу создать устройство Direct3D");
        }
    } catch (...) {
        delete s_instance;
        s_instance = nullptr;
        throw;
    }
    // The skin's pictures are compiled in as named arrays; one that is missing is simply not registered.
    std::vector<DecodedPicture>* decoded = ahead != nullptr ? &ahead->Pictures() : nullptr;
    int missing = 0;
    for (std::size_t i = 0; i < kDefaultSkin.size(); ++i) {
        const wchar_t* name = kDefaultSkin[i];
        const platform::EmbeddedResource* array = platform::FindEmbeddedArray(platform::ToUtf8(name));
        if (array == nullptr) {
            ++missing;
            continue;
        }
        if (decoded != nullptr && !(*decoded)[i].pixels.empty()) {
            m.LoadCopy(name, std::move((*decoded)[i]));
        } else {
            m.LoadTexture(name, array->data, static_cast<unsigned>(array->size));
        }
    }
    if (missing != 0) {
        Debug(L"default skin: " + std::to_wstring(missing) + L" of " + std::to_wstring(kDefaultSkin.size()) +
              L" pictures are not compiled in");
    }
}

void IMResourceManager::Destroy()
{
    if (s_instance == nullptr) return;
    for (const wchar_t* name : kDefaultSkin) s_instance->Release(std::wstring(name));
    s_instance->WriteFrameRate();
    delete s_instance;
    s_instance = nullptr;
}

IMResourceManager::~IMResourceManager()
{
    for (IMTextureEntry* entry : m_textures) {
        if (entry == nullptr) continue;
        if (entry->m_texture != nullptr) entry->m_texture->Release();
        delete entry;
    }
    m_textures.clear();
    if (m_quad != nullptr) m_quad->Release();
    if (m_device != nullptr) m_device->Release();
    if (m_d3d != nullptr) m_d3d->Release();
}

IMTextureEntry* IMResourceManager::Entry(int handle) const
{
    if (static_cast<DWORD>(handle) >= m_count) return nullptr;
    return m_textures[static_cast<std::size_t>(handle)];
}

int IMResourceManager::Register(const std::wstring& name, IDirect3DTexture9* texture, int width, int height,
                                bool blank)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    auto entry = std::make_unique<IMTextureEntry>();
    entry->m_texture = texture;
    entry->m_image = RECT{0, 0, width, height};
    entry->m_surfaceWidth = static_cast<int>(desc.Width);
    entry->m_surfaceHeight = static_cast<int>(desc.Height);
    entry->m_format = desc.Format;
    entry->m_name = name;
    entry->m_refCount = 1;
    entry->m_pitch = static_cast<int>(desc.Width) * 4;
    entry->m_usedWidth = std::clamp(width, 1, entry->m_surfaceWidth);
    entry->m_usedHeight = std::clamp(height, 1, entry->m_surfaceHeight);

    int handle;
    if (!m_freeHandles.empty()) {
        handle = m_freeHandles.back();
        m_freeHandles.pop_back();
    } else {
        m_textures.push_back(nullptr);
        handle = static_cast<int>(m_count++);
    }
    m_textures[static_cast<std::size_t>(handle)] = entry.release();
    m_names[name] = handle;
    if (blank) {
        // A texture nobody wrote to yet: its copy is zero as made.
        IMTextureEntry& e = *m_textures[static_cast<std::size_t>(handle)];
        e.m_copy = platform::ZeroPages(static_cast<std::size_t>(e.m_usedWidth) *
                                       static_cast<std::size_t>(e.m_usedHeight) * 4);
        e.m_copyWidth = e.m_usedWidth;
        e.m_copyHeight = e.m_usedHeight;
    } else {
        BackupTexture(handle);
    }
    return handle;
}

bool IMResourceManager::EvictOne(const std::wstring& keep)
{
    for (IMTextureEntry* entry : m_textures) {
        if (entry != nullptr && entry->m_texture != nullptr && entry->m_name != keep) {
            entry->m_texture->Release();
            entry->m_texture = nullptr;
            return true;
        }
    }
    return false;
}

bool IMResourceManager::DecodeByName(const std::wstring& name, IDirect3DTexture9** texture, int* width, int* height)
{
    bool isNumber = false;
    WORD id = 0;
    const bool isId = ParseResourceId(name, &isNumber, &id);
    if (!isNumber) return LoadTextureFromFile(m_device, name, texture, width, height);
    if (!isId) return false;

    HMODULE module = GetModuleHandleW(nullptr);
    std::unique_ptr<HINSTANCE__, BOOL (*)(HMODULE)> library(nullptr, FreeLibrary);
    if (FindResourceW(module, MAKEINTRESOURCEW(id), RT_RCDATA) == nullptr) {
        library.reset(LoadLibraryExW(L"Animations.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (!library) return false;
        module = library.get();
    }
    return LoadPngFromResource(m_device, id, module, texture, width, height) ||
           LoadJpegFromResource(m_device, id, module, texture, width, height);
}

int IMResourceManager::LoadTexture(const std::wstring& name)
{
    return LoadDecoded(name, [&](IDirect3DTexture9** texture, int* width, int* height) {
        return DecodeByName(name, texture, width, height);
    });
}

int IMResourceManager::LoadTexture(const std::wstring& name, const void* data, unsigned size)
{
    return LoadDecoded(name, [&](IDirect3DTexture9** texture, int* width, int* height) {
        return LoadPngFromMemory(m_device, data, size, texture, width, height) ||
               LoadJpegFromMemory(m_device, data, size, texture, width, height);
    });
}

template <class Decode>
int IMResourceManager::LoadDecoded(const std::wstring& name, Decode decode)
{
    if (auto it = m_names.find(name); it != m_names.end()) {
        ++m_textures[static_cast<std::size_t>(it->second)]->m_refCount;
        return it->second;
    }
    IDirect3DTexture9* texture = nullptr;
    int width = 0;
    int height = 0;
    bool decoded = false;
    if (m_device != nullptr) {
        RetryEvicting(name, [&] { decoded = decode(&texture, &width, &height); });
    }
    if (!decoded) {
        Debug(L"no picture for \"" + name + L"\"");
        return kNoTexture;
    }
    const int handle = Register(name, texture, width, height);
    // A decoded picture's copy holds all of it: the device texture comes back from the copy when it is first
    // drawn. Most skin pictures and every canvas (only ever copied from) then never take memory twice.
    ReleaseDeviceTexture(handle);
    return handle;
}

int IMResourceManager::LoadCopy(const std::wstring& name, DecodedPicture&& picture)
{
    const bool known = m_names.count(name) != 0;
    const int handle = CreateTexture(name, picture.width, picture.height, D3DFMT_A8R8G8B8);
    if (known || handle == kNoTexture) return handle;
    // What a load leaves behind: the copy alone, the device texture made when first drawn. The blank texture made
    // here only gave the entry its surface's layout; none of its pages was written.
    m_textures[static_cast<std::size_t>(handle)]->m_copy = std::move(picture.pixels);
    ReleaseDeviceTexture(handle);
    return handle;
}

int IMResourceManager::CreateTexture(const std::wstring& name, int width, int height, D3DFORMAT format)
{
    if (auto it = m_names.find(name); it != m_names.end()) {
        ++m_textures[static_cast<std::size_t>(it->second)]->m_refCount;
        return it->second;
    }
    IDirect3DTexture9* texture = nullptr;
    bool created = false;
    if (m_device != nullptr) {
        RetryEvicting(name, [&] { created = CreatePowerOfTwoTexture(m_device, &texture, width, height, format); });
    }
    if (!created) {
        Debug(L"cannot create texture \"" + name + L"\"");
        return kNoTexture;
    }
    // A new device texture reads zero already.
    return Register(name, texture, width, height, true);
}

int IMResourceManager::AddRef(int handle)
{
    IMTextureEntry* entry = Entry(handle);
    // An invalid handle stays invalid: a later texture may take the table's next slot.
    if (entry == nullptr) return kNoTexture;
    ++entry->m_refCount;
    return handle;
}

long IMResourceManager::Release(int handle)
{
    IMTextureEntry* entry = Entry(handle);
    if (entry == nullptr) return 0;
    if (--entry->m_refCount > 0) {
        // The holder that let go may have been the one that drew it (a closed screen's background, while the skin
        // keeps the picture): the copy brings the device texture back when it is drawn again.
        if (!entry->m_deviceAhead && !entry->m_copy.empty()) ReleaseDeviceTexture(handle);
        return 0;
    }
    m_names.erase(entry->m_name);
    if (entry->m_texture != nullptr) entry->m_texture->Release();
    delete entry;
    m_textures[static_cast<std::size_t>(handle)] = nullptr;
    m_freeHandles.push_back(handle);
    return 0;
}

long IMResourceManager::Release(const std::wstring& name) { return Release(FindTexture(name)); }

int IMResourceManager::FindTexture(const std::wstring& name) const
{
    auto it = m_names.find(name);
    return it != m_names.end() ? it->second : static_cast<int>(m_count);
}

int IMResourceManager::GetTextureWidth(int handle) const
{
    const IMTextureEntry* entry = Entry(handle);
    return entry != nullptr ? entry->m_image.right : 0;
}

int IMResourceManager::GetTextureHeight(int handle) const
{
    const IMTextureEntry* entry = Entry(handle);
    return entry != nullptr ? entry->m_image.bottom : 0;
}

bool IMResourceManager::LockLevel0(IMTextureEntry& entry, D3DLOCKED_RECT* locked, DWORD flags)
{
    return entry.m_texture != nullptr && SUCCEEDED(entry.m_texture->LockRect(0, locked, nullptr, flags));
}

RECT IMResourceManager::ChangedTexels(int handle, const void** identity) const
{
    const IMTextureEntry* entry = Entry(handle);
    if (identity != nullptr) *identity = entry != nullptr ? entry->m_texture : nullptr;
    if (entry == nullptr) return RECT{0, 0, 0, 0};
    if (entry->m_texture == nullptr) return RECT{0, 0, entry->m_surfaceWidth, entry->m_surfaceHeight};
    return entry->m_texture->DirtyRect();
}

int IMResourceManager::GetPitch(int handle)
{
    IMTextureEntry* entry = Entry(handle);
    if (entry == nullptr) return 0;
    RestoreTexture(handle);
    D3DLOCKED_RECT locked{};
    if (!LockLevel0(*entry, &locked, D3DLOCK_READONLY)) return entry->m_pitch;
    entry->m_texture->UnlockRect(0);
    return locked.Pitch;
}

void IMResourceManager::BackupTexture(int handle)
{
    IMTextureEntry* entry = Entry(handle);
    D3DLOCKED_RECT locked{};
    if (entry == nullptr || !LockLevel0(*entry, &locked, D3DLOCK_READONLY)) return;
    const int width = entry->m_usedWidth;
    const int height = entry->m_usedHeight;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (entry->m_copyWidth != width || entry->m_copyHeight != height || entry->m_copy.size() != row * height) {
        try {
            entry->m_copy = platform::ZeroPages(row * static_cast<std::size_t>(height));
        } catch (const std::bad_alloc&) {
            entry->m_texture->UnlockRect(0);
            throw;
        }
        entry->m_copyWidth = width;
        entry->m_copyHeight = height;
    }
    for (int y = 0; y < height; ++y) {
        const auto* from =
            static_cast<const unsigned char*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
        std::memcpy(entry->m_copy.data() + static_cast<std::size_t>(y) * row, from, row);
    }
    entry->m_pitch = locked.Pitch;
    entry->m_deviceAhead = false;
    entry->m_texture->UnlockRect(0);
}

void IMResourceManager::RestoreFromBackup(int handle)
{
    IMTextureEntry* entry = Entry(handle);
    if (entry == nullptr || entry->m_copy.empty()) return;
    D3DLOCKED_RECT locked{};
    if (!LockLevel0(*entry, &locked)) return;
    WriteCopy(*entry, locked, entry->m_usedWidth, entry->m_usedHeight);
    entry->m_usedWidth = entry->m_copyWidth;
    entry->m_usedHeight = entry->m_copyHeight;
    entry->m_deviceAhead = false;
    entry->m_texture->UnlockRect(0);
}

long IMResourceManager::CopyTexture(int destination, int source)
{
    IMTextureEntry* to = Entry(destination);
    const IMTextureEntry* from = Entry(source);
    if (to == nullptr || from == nullptr || from->m_copy.empty() || to == from) return 0;
    // Only textures of one surface layout can be copied byte for byte.
    if (to->m_surfaceWidth != from->m_surfaceWidth || to->m_surfaceHeight != from->m_surfaceHeight ||
        to->m_format != from->m_format || to->m_pitch != from->m_pitch) {
        return 0;
    }
    RestoreTexture(destination);
    D3DLOCKED_RECT locked{};
    if (!LockLevel0(*to, &locked)) {
        // Without a device texture the copy alone carries the pixels back later.
        if (to->m_texture == nullptr) {
            to->m_copy = Duplicate(from->m_copy);
            to->m_copyWidth = to->m_usedWidth = from->m_copyWidth;
            to->m_copyHeight = to->m_usedHeight = from->m_copyHeight;
        }
        return 0;
    }
    WriteCopy(*from, locked, to->m_usedWidth, to->m_usedHeight);
    to->m_usedWidth = from->m_copyWidth;
    to->m_usedHeight = from->m_copyHeight;
    to->m_texture->UnlockRect(0);
    BackupTexture(destination);
    return 0;
}

long IMResourceManager::ProcessTexture(int handle,
                                       const boost::function<void(unsigned char* bits, int pitch, int height)>& function)
{
    IMTextureEntry* entry = Entry(handle);
    if (entry == nullptr) return 0;
    RestoreTexture(handle);
    D3DLOCKED_RECT locked{};
    if (!LockLevel0(*entry, &locked)) {
        Debug(L"ProcessTexture: cannot lock \"" + entry->m_name + L"\"");
        return 0;
    }
    // The texture is unlocked even when the function throws (an empty one throws boost::bad_function_call).
    struct Unlock {
        IDirect3DTexture9* texture;
        ~Unlock() { texture->UnlockRect(0); }
    } unlock{entry->m_texture};
    // The function may write anywhere in the surface.
    entry->m_usedWidth = entry->m_surfaceWidth;
    entry->m_usedHeight = entry->m_surfaceHeight;
    entry->m_deviceAhead = true;
    function(static_cast<unsigned char*>(locked.pBits), locked.Pitch, entry->m_image.bottom);
    return 0;
}

void IMResourceManager::ReleaseDeviceTexture(int handle)
{
    IMTextureEntry* entry = Entry(handle);
    if (entry == nullptr || entry->m_texture == nullptr) return;
    entry->m_texture->Release();
    entry->m_texture = nullptr;
}

void IMResourceManager::RestoreTexture(int handle)
{
    IMTextureEntry* entry = Entry(handle);
    // Nothing touches the device while there is none (a failed re-creation).
    if (entry == nullptr || entry->m_copy.empty() || entry->m_texture != nullptr || m_device == nullptr) return;
    IDirect3DTexture9* texture = nullptr;
    bool created = false;
    RetryEvicting(entry->m_name, [&] {
        created = CreatePowerOfTwoTexture(m_device, &texture, entry->m_surfaceWidth, entry->m_surfaceHeight,
                                          entry->m_format);
    });
    if (!created) return;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return;
    }
    // A new texture is zero: the copy is all it needs.
    WriteCopy(*entry, locked, 0, 0);
    texture->UnlockRect(0);
    entry->m_texture = texture;
    entry->m_usedWidth = entry->m_copyWidth;
    entry->m_usedHeight = entry->m_copyHeight;
    entry->m_deviceAhead = false;
}

bool IMResourceManager::ReadTexel(int handle, int x, int y, D3DCOLOR* texel) const
{
    const IMTextureEntry* entry = Entry(handle);
    if (entry == nullptr || texel == nullptr || x < 0 || y < 0 || x >= entry->m_surfaceWidth ||
        y >= entry->m_surfaceHeight) {
        return false;
    }
    if (entry->m_copy.empty()) return false;
    if (x >= entry->m_copyWidth || y >= entry->m_copyHeight) {
        *texel = 0;
        return true;
    }
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(entry->m_copyWidth) +
                            static_cast<std::size_t>(x)) * 4;
    std::memcpy(texel, entry->m_copy.data() + at, 4);
    return true;
}
