// The texture table: handles, reference counts, lookup by name and id, copies, backup, copy and eviction.
#include <boost/function.hpp>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "platform/core/DebugLog.h"
#include "platform/resources/Embedded.h"
#include "platform/resources/ResourcePack.h"
#include "platform/text/Utf8.h"
#include "render/ImageFixtures.h"
#include "render/ManagerFixture.h"
#include "support/ScopedState.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes SolidPng(int w, int h, std::uint32_t argb) { return fixtures::RgbaPng(w, h, std::vector<std::uint32_t>(w * h, argb)); }

int LoadBytes(IMResourceManager& rm, const std::wstring& name, const Bytes& bytes)
{
    return rm.LoadTexture(name, bytes.data(), static_cast<unsigned>(bytes.size()));
}

std::filesystem::path TempDir()
{
    auto dir = std::filesystem::temp_directory_path() / ("im_rm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

using ResourceManager = ManagerTest;

TEST_F(ResourceManager, HandlesAreReusedLastFreedFirstAndCountsFollowEveryHolder)
{
    const int kNo = IMResourceManager::kNoTexture;
    struct Step {
        const char* what;
        std::function<int(IMResourceManager&)> op;
        int expected;
    };
    const std::vector<Step> steps = {
        {"create a", [](IMResourceManager& m) { return m.CreateTexture(L"a", 4, 4, D3DFMT_A8R8G8B8); }, 0},
        {"create b", [](IMResourceManager& m) { return m.CreateTexture(L"b", 4, 4, D3DFMT_A8R8G8B8); }, 1},
        {"create c", [](IMResourceManager& m) { return m.CreateTexture(L"c", 4, 4, D3DFMT_A8R8G8B8); }, 2},
        {"unknown name finds the table size", [](IMResourceManager& m) { return m.FindTexture(L"zzz"); }, 3},
        {"a again, other size: same texture", [](IMResourceManager& m) { return m.CreateTexture(L"a", 64, 64, D3DFMT_X8R8G8B8); }, 0},
        {"a keeps its size", [](IMResourceManager& m) { return m.GetTextureWidth(0); }, 4},
        {"addref a", [](IMResourceManager& m) { return m.AddRef(0); }, 0},
        {"release a (3 -> 2)", [](IMResourceManager& m) { return static_cast<int>(m.Release(0)); }, 0},
        {"release a by name (2 -> 1)", [](IMResourceManager& m) { return static_cast<int>(m.Release(std::wstring(L"a"))); }, 0},
        {"a still there", [](IMResourceManager& m) { return m.FindTexture(L"a"); }, 0},
        {"release a (1 -> 0)", [](IMResourceManager& m) { return static_cast<int>(m.Release(0)); }, 0},
        {"a is gone", [](IMResourceManager& m) { return m.FindTexture(L"a"); }, 3},
        {"addref of an empty slot", [](IMResourceManager& m) { return m.AddRef(0); }, kNo},
        {"addref of no texture", [](IMResourceManager& m) { return m.AddRef(kNo); }, kNo},
        {"release of an empty slot", [](IMResourceManager& m) { return static_cast<int>(m.Release(0)); }, 0},
        {"release beyond the table", [](IMResourceManager& m) { return static_cast<int>(m.Release(99)); }, 0},
        {"release of an unknown name", [](IMResourceManager& m) { return static_cast<int>(m.Release(std::wstring(L"q"))); }, 0},
        {"release c", [](IMResourceManager& m) { return static_cast<int>(m.Release(2)); }, 0},
        {"release b", [](IMResourceManager& m) { return static_cast<int>(m.Release(1)); }, 0},
        {"d takes the handle freed last", [](IMResourceManager& m) { return m.CreateTexture(L"d", 2, 2, D3DFMT_A8R8G8B8); }, 1},
        {"e the one before", [](IMResourceManager& m) { return m.CreateTexture(L"e", 2, 2, D3DFMT_A8R8G8B8); }, 2},
        {"f the first freed", [](IMResourceManager& m) { return m.CreateTexture(L"f", 2, 2, D3DFMT_A8R8G8B8); }, 0},
        {"g grows the table", [](IMResourceManager& m) { return m.CreateTexture(L"g", 2, 2, D3DFMT_A8R8G8B8); }, 3},
        {"the table size grew", [](IMResourceManager& m) { return m.FindTexture(L"zzz"); }, 4},
        {"b stayed released", [](IMResourceManager& m) { return m.FindTexture(L"b"); }, 4},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.op(*m_rm), s.expected) << s.what;
    }
}

TEST(ResourceManagerSkin, CompiledSkinPicturesAreRegisteredAndMissingOnesSkipped)
{
    static const Bytes exitButton = SolidPng(21, 21, 0xFFCC0000u);
    static const Bytes background = SolidPng(8, 6, 0xFFD8D9D9u);
    static const platform::EmbeddedResource table[] = {
        {"ExitButton", 0, 0, exitButton.data(), exitButton.size()},
        {"DefaultBackGround", 0, 0, background.data(), background.size()},
    };
    const testing_support::ScopedEmbedded skin(table, 2);
    platform::UseHeadless();
    platform::SoftwareDeviceControl::Reset();
    IMResourceManager::Create(nullptr, false);
    IMResourceManager& rm = *IMResourceManager::s_instance;

    EXPECT_EQ(rm.FindTexture(L"DefaultBackGround"), 0);
    const int exit = rm.LoadTexture(L"ExitButton");
    EXPECT_EQ(exit, 1) << "the skin's own entry, now counted twice";
    EXPECT_EQ(rm.GetTextureWidth(exit), 21);
    rm.Release(exit);
    EXPECT_EQ(rm.FindTexture(L"ExitButton"), exit) << "the registration keeps it";
    EXPECT_EQ(rm.LoadTexture(L"PrintButton"), IMResourceManager::kNoTexture) << "not compiled in: nothing";

    IMResourceManager::Destroy();
    EXPECT_EQ(IMResourceManager::s_instance, nullptr);
    EXPECT_EQ(platform::SoftwareDeviceControl::LiveTextures(), 0);
    platform::SoftwareDeviceControl::Reset();
}

// What a skin entry holds once registered: everything a caller can see of it.
struct SkinEntry {
    int handle = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<std::uint32_t> copy;
    std::vector<std::uint8_t> device;
    bool operator==(const SkinEntry&) const = default;
};

// The skin as Create registers it, decoded ahead on the worker or not.
std::vector<SkinEntry> RegisteredSkin(bool ahead, const std::vector<std::wstring>& names)
{
    platform::UseHeadless();
    platform::SoftwareDeviceControl::Reset();
    if (ahead) IMResourceManager::DecodeSkinAhead();
    IMResourceManager::Create(nullptr, false);
    IMResourceManager& rm = *IMResourceManager::s_instance;
    std::vector<SkinEntry> entries;
    for (const std::wstring& name : names) {
        SkinEntry e;
        e.handle = rm.FindTexture(name);
        e.width = rm.GetTextureWidth(e.handle);
        e.height = rm.GetTextureHeight(e.handle);
        e.pitch = rm.GetPitch(e.handle);
        D3DCOLOR t = 0;
        for (int y = 0; rm.ReadTexel(e.handle, 0, y, &t); ++y) {
            for (int x = 0; x < e.pitch / 4; ++x) {
                rm.ReadTexel(e.handle, x, y, &t);
                e.copy.push_back(t);
            }
        }
        rm.ProcessTexture(e.handle, [&](unsigned char* bits, int pitch, int) {
            e.device.assign(bits, bits + static_cast<std::size_t>(pitch) * std::bit_ceil(static_cast<unsigned>(e.height)));
        });
        entries.push_back(std::move(e));
    }
    IMResourceManager::Destroy();
    EXPECT_EQ(platform::SoftwareDeviceControl::LiveTextures(), 0);
    platform::SoftwareDeviceControl::Reset();
    return entries;
}

TEST(ResourceManagerSkin, ASkinDecodedAheadIsRegisteredAsTheLoadersWouldHaveIt)
{
    // Every kind of PNG the decoder turns into four bytes a pixel, a JPEG (left to the ordinary loaders) and
    // damaged data (no picture either way).
    fixtures::PngPicture palette;
    palette.width = 5;
    palette.height = 3;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 4;
    palette.rows = {0x01, 0x20, 0x10, 0x12, 0x01, 0x00, 0x22, 0x11, 0x00};
    palette.palette = {0, 0, 255, 200, 0, 0, 0, 200, 0};
    palette.transparency = {255, 10};
    fixtures::PngPicture grey;
    grey.width = 4;
    grey.height = 2;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.bitDepth = 16;
    grey.gamma = 0.45455;
    grey.rows.assign(4 * 2 * 2, 0);
    for (std::size_t i = 0; i < grey.rows.size(); ++i) grey.rows[i] = static_cast<std::uint8_t>(i * 37);
    std::vector<std::uint32_t> gradient(9 * 7);
    for (std::size_t i = 0; i < gradient.size(); ++i) gradient[i] = 0x80000000u | static_cast<std::uint32_t>(i * 4099);
    static const std::vector<Bytes> files = {
        fixtures::RgbaPng(9, 7, gradient), fixtures::EncodePng(palette), fixtures::EncodePng(grey),
        fixtures::EncodeJpeg(3, 3, 1, Bytes(9, 90)), Bytes{0x89, 'P', 'N', 'G', 0, 1, 2}};
    static const char* const names[] = {"DefaultBackGround", "ExitButton", "PrintButton", "SaveAsButton",
                                        "RetryButton"};
    static std::vector<platform::EmbeddedResource> table;
    table.clear();
    for (std::size_t i = 0; i < files.size(); ++i) table.push_back({names[i], 0, 0, files[i].data(), files[i].size()});
    const testing_support::ScopedEmbedded skin(table.data(), table.size());
    std::vector<std::wstring> wide;
    for (const char* name : names) wide.push_back(platform::FromUtf8(name));

    const std::vector<SkinEntry> loaded = RegisteredSkin(false, wide);
    const std::vector<SkinEntry> ahead = RegisteredSkin(true, wide);
    ASSERT_EQ(loaded.size(), ahead.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_TRUE(loaded[i] == ahead[i]) << names[i];
    }
    EXPECT_NE(loaded[0].handle, IMResourceManager::kNoTexture);
    EXPECT_EQ(loaded[3].width, 3) << "the JPEG is registered too";
    EXPECT_EQ(loaded[4].handle, 4) << "damaged data registers nothing: the table size";
}

TEST_F(ResourceManager, NumbersNameResourcesOfTheProgramThenOfTheDataModuleAndOtherNamesAreFiles)
{
    static const Bytes own = SolidPng(5, 4, 0xFF102030u);
    static const platform::EmbeddedResource table[] = {{"106", 10, 106, own.data(), own.size()}};
    const testing_support::ScopedEmbedded program(table, 1);
    const auto dir = TempDir();
    const auto pack = platform::ResourcePack::Build({{10, 107, fixtures::EncodeJpeg(3, 3, 1, Bytes(9, 200))},
                                                     {10, 106, SolidPng(1, 1, 0xFFFFFFFFu)}});
    std::ofstream(dir / "Animations.dll", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    const auto picture = dir / "picture.png";
    const Bytes file = SolidPng(7, 2, 0xFF00FF00u);
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const testing_support::WorkingFolder inside(dir);

    const int own106 = m_rm->LoadTexture(L"106");
    ASSERT_NE(own106, IMResourceManager::kNoTexture);
    EXPECT_EQ(m_rm->GetTextureWidth(own106), 5) << "the program's own resource comes first";
    const int zeros = m_rm->LoadTexture(L"00106");
    EXPECT_NE(zeros, own106) << "the same id under another name is a second entry";
    EXPECT_EQ(m_rm->GetTextureWidth(zeros), 5);
    const int module107 = m_rm->LoadTexture(L"107");
    ASSERT_NE(module107, IMResourceManager::kNoTexture);
    EXPECT_EQ(m_rm->GetTextureHeight(module107), 3) << "a JPEG from the data module";
    const int fromFile = m_rm->LoadTexture(platform::FromUtf8(picture.string()));
    EXPECT_EQ(m_rm->GetTextureWidth(fromFile), 7);

    for (const wchar_t* missing : {L"108", L"70000", L"", L"no such file.png"}) {
        SCOPED_TRACE(platform::ToUtf8(missing));
        const int handle = m_rm->LoadTexture(missing);
        EXPECT_EQ(handle, IMResourceManager::kNoTexture);
        EXPECT_EQ(m_rm->AddRef(handle), IMResourceManager::kNoTexture);
        EXPECT_EQ(m_rm->GetTextureWidth(handle), 0);
        EXPECT_EQ(m_rm->FindTexture(missing), 4) << "nothing was registered";
    }
}

TEST_F(ResourceManager, RestoreFromBackupGivesTheLastBackupBackByteForByte)
{
    const int canvas = m_rm->CreateTexture(L"canvas", 21, 21, D3DFMT_A8R8G8B8);
    EXPECT_EQ(m_rm->GetPitch(canvas), 32 * 4);
    EXPECT_EQ(DeviceTexels(canvas), std::vector<std::uint32_t>(32 * 32, 0u)) << "created cleared";
    m_rm->DrawLine(canvas, 1, 1, 19, 15);
    const auto drawn = DeviceTexels(canvas);
    EXPECT_EQ(CopyTexels(canvas), std::vector<std::uint32_t>(32 * 32, 0u)) << "drawing leaves the copy alone";
    m_rm->BackupTexture(canvas);
    EXPECT_EQ(CopyTexels(canvas), drawn);

    m_rm->DrawLine(canvas, 19, 1, 1, 15);
    m_rm->DrawDot(canvas, 10, 10, &canvas);
    EXPECT_NE(DeviceTexels(canvas), drawn);
    m_rm->RestoreFromBackup(canvas);
    EXPECT_EQ(DeviceTexels(canvas), drawn);

    // Invalid handles change nothing.
    for (int handle : {IMResourceManager::kNoTexture, 5, 1000}) {
        m_rm->BackupTexture(handle);
        m_rm->RestoreFromBackup(handle);
        m_rm->RestoreTexture(handle);
        m_rm->ReleaseDeviceTexture(handle);
    }
    D3DCOLOR texel = 0;
    EXPECT_FALSE(m_rm->ReadTexel(canvas, 32, 0, &texel));
    EXPECT_FALSE(m_rm->ReadTexel(canvas, 0, -1, &texel));
}

TEST_F(ResourceManager, CopyTakesTheSourcesCopyIntoTheDestinationAndItsCopy)
{
    std::vector<std::uint32_t> pixels(21 * 21);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 977);
    const int picture = LoadBytes(*m_rm, L"picture", fixtures::RgbaPng(21, 21, pixels));
    const auto pictureCopy = CopyTexels(picture);
    m_rm->DrawLine(picture, 0, 0, 20, 20);  // in the device texture only: not what a copy takes
    const int canvas = m_rm->CreateTexture(L"canvas", 21, 21, D3DFMT_A8R8G8B8);
    m_rm->ReleaseDeviceTexture(canvas);

    EXPECT_EQ(m_rm->CopyTexture(canvas, picture), 0);
    EXPECT_EQ(DeviceTexels(canvas), pictureCopy);
    EXPECT_EQ(CopyTexels(canvas), pictureCopy);

    // Another surface size would read past the source's copy: nothing happens.
    const int small = m_rm->CreateTexture(L"small", 4, 4, D3DFMT_A8R8G8B8);
    m_rm->CopyTexture(small, picture);
    m_rm->CopyTexture(canvas, small);
    EXPECT_EQ(CopyTexels(small), std::vector<std::uint32_t>(16, 0u));
    EXPECT_EQ(CopyTexels(canvas), pictureCopy);
}

TEST_F(ResourceManager, WhatIsPaintedPastThePictureIsBackedUpRestoredAndCopiedLikeThePicture)
{
    // A 21x21 picture in a 32x32 surface; lines and dots may reach past the picture into the rest of the surface.
    std::vector<std::uint32_t> pixels(21 * 21);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 4099);
    const Bytes png = fixtures::RgbaPng(21, 21, pixels);
    // The reference is worked on the whole surface at once: processing may write anywhere in it.
    const int reference = LoadBytes(*m_rm, L"reference", png);
    m_rm->ProcessTexture(reference, [](unsigned char*, int, int) {});
    m_rm->DrawLine(reference, 10, 10, 30, 28);
    const auto expected = DeviceTexels(reference);
    ASSERT_NE(expected[28 * 32 + 29], 0u) << "the line reaches past the picture";

    struct Case {
        const char* what;
        void (*change)(IMResourceManager& rm, int texture, int source);
    };
    const Case cases[] = {
        {"backed up, released and restored",
         [](IMResourceManager& rm, int texture, int) {
             rm.DrawLine(texture, 10, 10, 30, 28);
             rm.BackupTexture(texture);
             rm.ReleaseDeviceTexture(texture);
             rm.RestoreTexture(texture);
         }},
        {"restored from its backup over later strokes",
         [](IMResourceManager& rm, int texture, int) {
             rm.DrawLine(texture, 10, 10, 30, 28);
             rm.BackupTexture(texture);
             rm.DrawLine(texture, 2, 30, 31, 3);
             rm.DrawDot(texture, 27, 8, &rm);
             rm.RestoreFromBackup(texture);
         }},
        {"copied over a texture painted elsewhere",
         [](IMResourceManager& rm, int texture, int source) {
             rm.DrawLine(source, 10, 10, 30, 28);
             rm.BackupTexture(source);
             rm.DrawDot(texture, 26, 26, &rm);
             rm.DrawLine(texture, 0, 31, 31, 31);
             rm.CopyTexture(texture, source);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int picture = LoadBytes(*m_rm, L"picture", png);
        const int source = LoadBytes(*m_rm, L"source", png);
        c.change(*m_rm, picture, source);
        EXPECT_EQ(CopyTexels(picture), expected) << "the copy, read texel by texel";
        EXPECT_EQ(DeviceTexels(picture), expected);
        m_rm->Release(picture);
        m_rm->Release(source);
    }
    m_rm->Release(reference);
}

TEST_F(ResourceManager, APictureTakesMemoryForTheRowsItCoversNotForItsWholeSurface)
{
    // 1000x300 in a 1024x512 surface: a row is one page, and the 212 rows below the picture are never touched.
    const int picture = LoadBytes(*m_rm, L"wide", SolidPng(1000, 300, 0xFF204060u));
    const int blank = m_rm->CreateTexture(L"blank", 1000, 300, D3DFMT_A8R8G8B8);
    m_rm->DrawLine(blank, 0, 0, 999, 0);
    for (int texture : {picture, blank}) {
        m_rm->ReleaseDeviceTexture(texture);
        m_rm->RestoreTexture(texture);
        const RECT shown{0, 0, 1000, 300};
        m_rm->DrawTexture(texture, &shown, &shown, 0xFFFFFFFF, 0.0f);
    }
    const long pageSize = sysconf(_SC_PAGESIZE);
    ASSERT_EQ(pageSize, 4096);
    for (const auto& [texture, most] : {std::pair{picture, 300}, std::pair{blank, 300}}) {
        int resident = -1;
        m_rm->ProcessTexture(texture, [&](unsigned char* bits, int pitch, int) {
            std::vector<unsigned char> pages(static_cast<std::size_t>(pitch) * 512 / 4096);
            if (mincore(bits, static_cast<std::size_t>(pitch) * 512, pages.data()) != 0) return;
            resident = static_cast<int>(
                std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; }));
        });
        EXPECT_GE(resident, 1);
        EXPECT_LE(resident, most) << "of 512 pages";
    }
}

TEST_F(ResourceManager, ProcessTextureUnlocksEvenWhenTheFunctionIsEmpty)
{
    const int canvas = m_rm->CreateTexture(L"video", 3, 2, D3DFMT_X8R8G8B8);
    EXPECT_THROW(m_rm->ProcessTexture(canvas, boost::function<void(unsigned char*, int, int)>()),
                 boost::bad_function_call);
    int seenPitch = 0;
    int seenHeight = 0;
    m_rm->ProcessTexture(canvas, [&](unsigned char* bits, int pitch, int height) {
        seenPitch = pitch;
        seenHeight = height;
        bits[0] = 0x42;
    });
    EXPECT_EQ(seenPitch, 16);
    EXPECT_EQ(seenHeight, 2) << "the image height, not the surface's";
    EXPECT_EQ(CopyTexels(canvas)[0], 0u) << "processing is not backed up";
    m_rm->BackupTexture(canvas);
    EXPECT_EQ(CopyTexels(canvas)[0], 0x42u);
}

TEST_F(ResourceManager, LackOfVideoMemoryEvictsTheLowestOtherTextureWhichReturnsWhenDrawn)
{
    constexpr std::size_t kTexture = 32 * 32 * 4;
    platform::SoftwareDeviceControl::SetVideoMemoryBudget(3 * kTexture);
    const int a = LoadBytes(*m_rm, L"a", SolidPng(32, 32, 0xFF0000FFu));
    const int b = m_rm->CreateTexture(L"b", 32, 32, D3DFMT_A8R8G8B8);
    const int c = m_rm->CreateTexture(L"c", 32, 32, D3DFMT_A8R8G8B8);
    m_rm->DrawLine(b, 0, 5, 31, 5);
    m_rm->BackupTexture(b);
    const auto bBackedUp = CopyTexels(b);
    m_rm->DrawLine(b, 0, 20, 31, 20);  // not backed up: lost with the eviction

    const int d = m_rm->CreateTexture(L"d", 32, 32, D3DFMT_A8R8G8B8);
    ASSERT_NE(d, IMResourceManager::kNoTexture);
    EXPECT_EQ(platform::SoftwareDeviceControl::VideoMemoryInUse(), 3 * kTexture);

    // a was evicted; drawing it brings it back and evicts b, the lowest other texture on the device.
    IDirect3DDevice9* device = m_rm->GetDevice();
    device->BeginScene();
    const RECT where{0, 0, 32, 32};
    m_rm->DrawTexture(a, &where, nullptr, 0xFFFFFFFFu, 0.0f);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(m_backend->PixelAt(10, 10), 0xFF0000FFu);
    EXPECT_EQ(platform::SoftwareDeviceControl::VideoMemoryInUse(), 3 * kTexture);

    // b comes back from its copy when it is next locked, without the line drawn after the backup.
    EXPECT_EQ(DeviceTexels(b), bBackedUp);
    EXPECT_EQ(m_rm->FindTexture(L"c"), c);
}

TEST_F(ResourceManager, TheRetryStopsWhenNothingIsLeftToEvict)
{
    const int keep = m_rm->CreateTexture(L"keep", 16, 16, D3DFMT_A8R8G8B8);
    m_rm->DrawDot(keep, 8, 8, &keep);
    m_rm->BackupTexture(keep);
    platform::SoftwareDeviceControl::SetVideoMemoryBudget(16 * 16 * 4 + 100);

    EXPECT_EQ(m_rm->CreateTexture(L"big", 64, 64, D3DFMT_A8R8G8B8), IMResourceManager::kNoTexture);
    EXPECT_EQ(LoadBytes(*m_rm, L"bigpicture", SolidPng(40, 40, 0xFFFFFFFFu)), IMResourceManager::kNoTexture);
    EXPECT_EQ(m_rm->FindTexture(L"big"), 1) << "nothing registered";
    EXPECT_EQ(platform::SoftwareDeviceControl::VideoMemoryInUse(), 0u) << "keep was evicted on the way";

    const auto keepCopy = CopyTexels(keep);
    EXPECT_EQ(DeviceTexels(keep), keepCopy) << "and comes back from its copy";
}

TEST_F(ResourceManager, AHolderLettingGoFreesTheDeviceTextureOnlyWhenItsCopyHoldsEverything)
{
    IDirect3DDevice9* device = m_rm->GetDevice();
    const RECT where{0, 0, 32, 32};
    auto draw = [&](int texture) {
        device->BeginScene();
        m_rm->DrawTexture(texture, &where, nullptr, 0xFFFFFFFFu, 0.0f);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    auto onDevice = [&](int texture) {
        const void* identity = nullptr;
        m_rm->ChangedTexels(texture, &identity);
        return identity != nullptr;
    };

    // A picture held by two (a skin and the screen that drew it): the screen closes, the picture stays and is drawn
    // again the same.
    const int picture = LoadBytes(*m_rm, L"picture", SolidPng(32, 32, 0xFF0000FFu));
    m_rm->AddRef(picture);
    draw(picture);
    ASSERT_TRUE(onDevice(picture));
    m_rm->Release(picture);
    EXPECT_FALSE(onDevice(picture));
    EXPECT_EQ(m_rm->FindTexture(L"picture"), picture);
    draw(picture);
    EXPECT_EQ(m_backend->PixelAt(10, 10), 0xFF0000FFu);

    struct Case {
        const char* what;
        void (*change)(IMResourceManager& rm, int texture);
    };
    const Case cases[] = {
        {"a stroke", [](IMResourceManager& rm, int texture) { rm.DrawLine(texture, 0, 5, 31, 5); }},
        {"a dot", [](IMResourceManager& rm, int texture) { rm.DrawDot(texture, 9, 9, &rm); }},
        {"processing", [](IMResourceManager& rm, int texture) {
             rm.ProcessTexture(texture, [](unsigned char* bits, int, int) { bits[0] = 0x42; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int reference = m_rm->CreateTexture(L"reference", 32, 32, D3DFMT_A8R8G8B8);
        const int canvas = m_rm->CreateTexture(L"canvas", 32, 32, D3DFMT_A8R8G8B8);
        m_rm->AddRef(canvas);
        c.change(*m_rm, reference);
        c.change(*m_rm, canvas);
        m_rm->Release(canvas);
        EXPECT_TRUE(onDevice(canvas)) << "its copy lacks the change";
        const auto changed = DeviceTexels(reference);
        ASSERT_NE(changed, std::vector<std::uint32_t>(32 * 32, 0u));
        EXPECT_EQ(DeviceTexels(canvas), changed);

        m_rm->BackupTexture(canvas);
        m_rm->AddRef(canvas);
        m_rm->Release(canvas);
        EXPECT_FALSE(onDevice(canvas)) << "backed up, it may go";
        EXPECT_EQ(DeviceTexels(canvas), changed) << "and comes back from its copy";
        m_rm->Release(canvas);
        m_rm->Release(reference);
    }
    m_rm->Release(picture);
}
