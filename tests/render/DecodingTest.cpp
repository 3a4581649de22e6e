// PNG and JPEG decoding into power-of-two A8R8G8B8 textures, and clean failure on damaged input.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/render/ImageLoading.h"
#include "platform/d3d9/SoftwareDeviceControl.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/text/Utf8.h"
#include "render/ImageFixtures.h"
#include "support/AllocationMeter.h"
#include "support/FixtureFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class Decoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::UseHeadless();
        // A budget or a lost display left by an earlier test in this process starts over.
        platform::SoftwareDeviceControl::Reset();
        m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &m_device), D3D_OK);
    }
    void TearDown() override
    {
        Release();
        m_device->Release();
        m_d3d->Release();
        EXPECT_EQ(platform::SoftwareDeviceControl::LiveTextures(), 0) << "a decode leaked a texture";
        platform::SoftwareDeviceControl::Reset();
    }

    // PNG, else JPEG, as the resource manager does for data in memory.
    bool Decode(const Bytes& data)
    {
        Release();
        const auto size = static_cast<unsigned>(data.size());
        return LoadPngFromMemory(m_device, data.data(), size, &m_texture, &m_width, &m_height) ||
               LoadJpegFromMemory(m_device, data.data(), size, &m_texture, &m_width, &m_height);
    }

    D3DSURFACE_DESC Surface() const
    {
        D3DSURFACE_DESC desc{};
        m_texture->GetLevelDesc(0, &desc);
        return desc;
    }

    // Texel (x, y) of level 0 as 0xAARRGGBB.
    std::uint32_t Texel(int x, int y) const
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(m_texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const auto* p = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
        const std::uint32_t value = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                                    (std::uint32_t{p[1]} << 8) | p[0];
        m_texture->UnlockRect(0);
        return value;
    }

    void Release()
    {
        if (m_texture != nullptr) m_texture->Release();
        m_texture = nullptr;
    }

    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    IDirect3DTexture9* m_texture = nullptr;
    int m_width = 0;
    int m_height = 0;

public:
    ~Decoding() override { Release(); }
};

struct Probe {
    int x;
    int y;
    std::uint32_t argb;
};

struct DecodeCase {
    const char* name;
    Bytes data;
    int width;
    int height;
    UINT surfaceWidth;
    UINT surfaceHeight;
    std::vector<Probe> probes;
    int tolerance;  // per channel, for the lossy JPEG cases
};

fixtures::PngPicture Picture(int w, int h, int type, int depth, Bytes rows)
{
    fixtures::PngPicture p;
    p.width = w;
    p.height = h;
    p.colourType = type;
    p.bitDepth = depth;
    p.rows = std::move(rows);
    return p;
}

std::vector<DecodeCase> Cases()
{
    std::vector<DecodeCase> cases;

    std::vector<std::uint32_t> rgba(21 * 21);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            rgba[y * 21 + x] = (static_cast<std::uint32_t>(40 + x) << 24) | (static_cast<std::uint32_t>(x * 10) << 16) |
                               (static_cast<std::uint32_t>(y * 10) << 8) | 7u;
        }
    }
    cases.push_back({"rgba 21x21 on a 32x32 surface", fixtures::RgbaPng(21, 21, rgba), 21, 21, 32, 32,
                     {{0, 0, 0x28000000u | 7u}, {20, 0, 0x3CC80007u}, {3, 20, 0x2B1EC807u}, {20, 20, 0x3CC8C807u}}, 0});

    cases.push_back({"rgb gets opaque alpha",
                     fixtures::EncodePng(Picture(3, 2, PNG_COLOR_TYPE_RGB, 8,
                                                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})),
                     3, 2, 4, 2, {{0, 0, 0xFF010203u}, {2, 1, 0xFF101112u}}, 0});

    {
        auto p = Picture(4, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x20});
        p.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
        cases.push_back({"4-bit palette without tRNS is opaque", fixtures::EncodePng(p), 4, 1, 4, 1,
                         {{0, 0, 0xFF0A141Eu}, {1, 0, 0xFF28323Cu}, {2, 0, 0xFF46505Au}, {3, 0, 0xFF0A141Eu}}, 0});
    }
    {
        auto p = Picture(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
        p.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        p.transparency = {0, 128};
        cases.push_back({"palette with tRNS keeps its transparency", fixtures::EncodePng(p), 3, 1, 4, 1,
                         {{0, 0, 0x00FF0000u}, {1, 0, 0x8000FF00u}, {2, 0, 0xFF0000FFu}}, 0});
    }
    cases.push_back({"grey becomes B=G=R opaque",
                     fixtures::EncodePng(Picture(2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 77, 200, 255})), 2, 2, 2, 2,
                     {{1, 0, 0xFF4D4D4Du}, {0, 1, 0xFFC8C8C8u}}, 0});
    cases.push_back({"1-bit grey expands to 0 and 255",
                     fixtures::EncodePng(Picture(5, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA8})), 5, 1, 8, 1,
                     {{0, 0, 0xFFFFFFFFu}, {1, 0, 0xFF000000u}, {4, 0, 0xFFFFFFFFu}}, 0});
    cases.push_back({"grey with alpha",
                     fixtures::EncodePng(Picture(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {90, 30, 250, 255})), 2, 1, 2, 1,
                     {{0, 0, 0x1E5A5A5Au}, {1, 0, 0xFFFAFAFAu}}, 0});
    cases.push_back({"16-bit rgba is reduced to 8 bits",
                     fixtures::EncodePng(Picture(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16,
                                                 {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0})),
                     1, 1, 1, 1, {{0, 0, 0xDE12569Au}}, 0});
    cases.push_back({"1x1 gives a 1x1 surface", fixtures::RgbaPng(1, 1, {0x80402010u}), 1, 1, 1, 1,
                     {{0, 0, 0x80402010u}}, 0});
    {
        auto p = Picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {120, 60, 30});
        p.gamma = 0.45455;
        cases.push_back({"gAMA of the shipped pictures leaves values alone", fixtures::EncodePng(p), 1, 1, 1, 1,
                         {{0, 0, 0xFF783C1Eu}}, 0});
    }

    Bytes rgb(17 * 9 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 100;
        rgb[i + 2] = 50;
    }
    cases.push_back({"JPEG when the data is not PNG", fixtures::EncodeJpeg(17, 9, 3, rgb), 17, 9, 32, 16,
                     {{0, 0, 0xFFC86432u}, {16, 8, 0xFFC86432u}}, 3});
    cases.push_back({"grey JPEG rows are written", fixtures::EncodeJpeg(5, 3, 1, Bytes(15, 90)), 5, 3, 8, 4,
                     {{0, 0, 0xFF5A5A5Au}, {4, 2, 0xFF5A5A5Au}}, 2});
    return cases;
}

int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

std::filesystem::path TempPath(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("im_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST_F(Decoding, EveryKindOfPictureArrivesAsBgraOnAPowerOfTwoSurface)
{
    for (const DecodeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Decode(c.data));
        EXPECT_EQ(m_width, c.width);
        EXPECT_EQ(m_height, c.height);
        const D3DSURFACE_DESC desc = Surface();
        EXPECT_EQ(desc.Width, c.surfaceWidth);
        EXPECT_EQ(desc.Height, c.surfaceHeight);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        for (const Probe& p : c.probes) {
            EXPECT_LE(ChannelDistance(Texel(p.x, p.y), p.argb), c.tolerance)
                << std::hex << "at " << p.x << "," << p.y << ": " << Texel(p.x, p.y) << " want " << p.argb;
        }
        // The rest of the surface stays clear.
        if (c.surfaceWidth > static_cast<UINT>(c.width)) {
            EXPECT_EQ(Texel(c.width, 0), 0u);
        }
    }
}

TEST_F(Decoding, AnRgbScreenPictureFillsAMegapixelSurfaceOpaquely)
{
    fixtures::PngPicture p;
    p.width = 800;
    p.height = 600;
    p.colourType = PNG_COLOR_TYPE_RGB;
    p.rows.assign(800 * 600 * 3, 0x40);
    ASSERT_TRUE(Decode(fixtures::EncodePng(p)));
    EXPECT_EQ(Surface().Width, 1024u);
    EXPECT_EQ(Surface().Height, 1024u);
    EXPECT_EQ(Texel(0, 0), 0xFF404040u);
    EXPECT_EQ(Texel(799, 599), 0xFF404040u);
    EXPECT_EQ(Texel(800, 599), 0u);
}

TEST_F(Decoding, TinyTruncatedAndDamagedInputFailsWithoutATexture)
{
    const Bytes png = fixtures::RgbaPng(6, 5, std::vector<std::uint32_t>(30, 0xFF336699u));
    const Bytes jpeg = fixtures::EncodeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 128));
    std::vector<std::pair<std::string, Bytes>> inputs = {
        {"empty", {}},
        {"one byte", {0x89}},
        {"seven signature bytes", Bytes(png.begin(), png.begin() + 7)},
        {"signature only", Bytes(png.begin(), png.begin() + 8)},
        {"not an image", Bytes(300, 0x5A)},
        {"JPEG start marker only", {0xFF, 0xD8, 0xFF}},
    };
    for (std::size_t cut = 9; cut < png.size(); cut += 3) {
        inputs.push_back({"png cut at " + std::to_string(cut), Bytes(png.begin(), png.begin() + static_cast<long>(cut))});
    }
    Bytes damaged = png;
    damaged[damaged.size() / 2] ^= 0xFF;
    inputs.push_back({"png with a flipped byte", damaged});
    inputs.push_back({"png wider than any texture",
                      fixtures::EncodePng(Picture(5000, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes(5000, 1)))});

    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Decode(bytes));
        EXPECT_EQ(m_texture, nullptr);
    }
    EXPECT_EQ(platform::SoftwareDeviceControl::LiveTextures(), 0);

    // A JPEG cut short is completed by the decoder; it must never read beyond the block.
    for (std::size_t cut = 2; cut < jpeg.size(); cut += 7) {
        SCOPED_TRACE("jpeg cut at " + std::to_string(cut));
        Bytes part(jpeg.begin(), jpeg.begin() + static_cast<long>(cut));
        if (Decode(part)) {
            EXPECT_EQ(m_width, 8);
            EXPECT_EQ(m_height, 8);
        }
        Release();
    }
}

TEST_F(Decoding, LackOfVideoMemoryIsThrownAfterTheDecodeCleanedUp)
{
    platform::SoftwareDeviceControl::SetVideoMemoryBudget(16);
    const Bytes png = fixtures::RgbaPng(4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFFu));
    const Bytes jpeg = fixtures::EncodeJpeg(4, 4, 1, Bytes(16, 9));
    EXPECT_THROW(LoadPngFromMemory(m_device, png.data(), static_cast<unsigned>(png.size()), &m_texture, &m_width,
                                   &m_height),
                 std::bad_alloc);
    EXPECT_THROW(LoadJpegFromMemory(m_device, jpeg.data(), static_cast<unsigned>(jpeg.size()), &m_texture, &m_width,
                                    &m_height),
                 std::bad_alloc);
    EXPECT_EQ(m_texture, nullptr);
    EXPECT_EQ(platform::SoftwareDeviceControl::VideoMemoryInUse(), 0u);
}

TEST_F(Decoding, FilesLoadAsPngElseJpegAndMissingFilesFail)
{
    const auto png = TempPath("picture.png");
    const auto jpeg = TempPath("фото.jpg");
    WriteFile(png, fixtures::RgbaPng(2, 3, std::vector<std::uint32_t>(6, 0xFF00FF00u)));
    WriteFile(jpeg, fixtures::EncodeJpeg(3, 2, 3, Bytes(18, 255)));

    ASSERT_TRUE(LoadTextureFromFile(m_device, platform::FromUtf8(png.string()), &m_texture, &m_width, &m_height));
    EXPECT_EQ(m_width, 2);
    EXPECT_EQ(Texel(1, 2), 0xFF00FF00u);
    Release();
    ASSERT_TRUE(LoadTextureFromFile(m_device, platform::FromUtf8(jpeg.string()), &m_texture, &m_width, &m_height));
    EXPECT_EQ(m_width, 3);
    EXPECT_EQ(m_height, 2);
    Release();
    EXPECT_FALSE(LoadPngFromFile(m_device, platform::FromUtf8(jpeg.string()), &m_texture, &m_width, &m_height));
    EXPECT_FALSE(LoadTextureFromFile(m_device, L"/nonexistent/picture.png", &m_texture, &m_width, &m_height));
    WriteFile(TempPath("empty.png"), {});
    EXPECT_FALSE(LoadTextureFromFile(m_device, platform::FromUtf8(TempPath("empty.png").string()), &m_texture,
                                     &m_width, &m_height));
    std::filesystem::remove_all(png.parent_path());
}

TEST_F(Decoding, PicturesClaimingMoreThanATextureAreRefusedFromTheirHeader)
{
    const std::pair<const char*, Bytes> inputs[] = {
        {"grey progressive JPEG of 65500 x 65500", FixtureFile("jpeg-claims-65500x65500.jpg")},
        {"colour progressive JPEG of 65500 x 65500", FixtureFile("jpeg-colour-claims-65500x65500.jpg")},
        {"JPEG of 63997 x 32812 in 278 bytes", FixtureFile("jpeg-oversized-278-bytes.jpg")},
        {"PNG one column wider than a texture", fixtures::PngClaiming(IDirect3DDevice9::kMaxTextureSize + 1, 1)},
        {"PNG of 1000000 x 1000000", fixtures::PngClaiming(1000000, 1000000)},
    };
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        bool loaded = true;
        const meter::Usage usage = meter::Measure([&] { loaded = Decode(bytes); });
        EXPECT_FALSE(loaded);
        EXPECT_EQ(m_texture, nullptr);
        // Nothing the size of a picture row is buffered, let alone the picture.
        EXPECT_LT(usage.peakBytes, 1u << 20);
        EXPECT_LT(usage.milliseconds, 100.0);
    }
    EXPECT_EQ(platform::SoftwareDeviceControl::VideoMemoryInUse(), 0u);
}
