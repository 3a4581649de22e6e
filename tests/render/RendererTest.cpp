// DrawTexture pixel for pixel on the software device, device loss and re-creation, and the frame-rate line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/views/IMView.h"
#include "platform/core/DebugLog.h"
#include "platform/text/Utf8.h"
#include "platform/win/Windows.h"
#include "render/ImageFixtures.h"
#include "render/ManagerFixture.h"

namespace {

constexpr std::uint32_t kBackground = 0xFF204060u;

// Texel (x, y) of the test picture: opaque, every texel different.
std::uint32_t PictureTexel(int x, int y)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(x * 12) << 16) | (static_cast<std::uint32_t>(y * 12) << 8) | 0x55u;
}

std::uint32_t BlendExpected(std::uint32_t s, std::uint32_t d)
{
    const std::uint32_t a = s >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sc = (s >> shift) & 0xFF;
        const std::uint32_t dc = (d >> shift) & 0xFF;
        out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

class Renderer : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 21; ++y) {
            for (int x = 0; x < 21; ++x) pixels.push_back(PictureTexel(x, y));
        }
        const auto png = fixtures::RgbaPng(21, 21, pixels);
        m_picture = m_rm->LoadTexture(L"picture", png.data(), static_cast<unsigned>(png.size()));
        ASSERT_EQ(m_rm->GetPitch(m_picture), 32 * 4);
    }

    // Clears, runs `draw` inside a scene and presents to the headless frame.
    template <class Draw>
    void Frame(Draw draw)
    {
        IDirect3DDevice9* device = m_rm->GetDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        device->BeginScene();
        draw();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    void Draw(int handle, RECT destination, const RECT* source = nullptr, D3DCOLOR colour = 0xFFFFFFFFu,
              float angle = 0.0f)
    {
        m_rm->DrawTexture(handle, &destination, source, colour, angle);
    }

    int m_picture = 0;
};

}  // namespace

TEST_F(Renderer, AnImageAtItsOwnSizeIsCopiedPixelForPixel)
{
    Frame([&] { Draw(m_picture, {100, 50, 121, 71}); });
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) ASSERT_EQ(m_backend->PixelAt(100 + x, 50 + y), PictureTexel(x, y)) << x << "," << y;
    }
    for (int i = -1; i <= 21; ++i) {
        EXPECT_EQ(m_backend->PixelAt(99, 50 + i), kBackground);
        EXPECT_EQ(m_backend->PixelAt(121, 50 + i), kBackground);
        EXPECT_EQ(m_backend->PixelAt(100 + i, 49), kBackground);
        EXPECT_EQ(m_backend->PixelAt(100 + i, 71), kBackground);
    }
    const auto v = platform::SoftwareDeviceControl::LastVertices();
    EXPECT_EQ(v[0].x, 99.5f);
    EXPECT_EQ(v[0].y, 49.5f);
    EXPECT_EQ(v[1].u, 0.65625f) << "21 of the surface's 32 texels";
    EXPECT_EQ(v[2].v, 0.65625f);
    EXPECT_EQ(v[3].u, 0.0f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
}

TEST_F(Renderer, TheDrawOriginMovesEveryVertex)
{
    m_rm->SetOrigin(100, 50);
    Frame([&] { Draw(m_picture, {10, 20, 31, 41}); });
    const auto v = platform::SoftwareDeviceControl::LastVertices();
    EXPECT_EQ(v[0].x, 109.5f);
    EXPECT_EQ(v[0].y, 69.5f);
    EXPECT_EQ(m_backend->PixelAt(110, 70), PictureTexel(0, 0));
    EXPECT_EQ(m_backend->PixelAt(130, 90), PictureTexel(20, 20));
    EXPECT_EQ(m_backend->PixelAt(131, 90), kBackground);
}

TEST_F(Renderer, ALargerDestinationStretchesTheSource)
{
    const RECT source{2, 3, 9, 10};
    Frame([&] { Draw(m_picture, {0, 0, 14, 21}, &source); });
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 14; ++x) {
            ASSERT_EQ(m_backend->PixelAt(x, y), PictureTexel(2 + x / 2, 3 + y / 3)) << x << "," << y;
        }
    }
    EXPECT_EQ(m_backend->PixelAt(14, 0), kBackground);
}

TEST_F(Renderer, TheColourModulatesTextureColourAndAlpha)
{
    const std::vector<std::uint32_t> texels = {0xFFFFFFFFu, 0xC8804020u, 0x00FFFFFFu, 0x80FF0000u};
    const auto png = fixtures::RgbaPng(4, 1, texels);
    const int strip = m_rm->LoadTexture(L"strip", png.data(), static_cast<unsigned>(png.size()));
    Frame([&] {
        Draw(strip, {0, 0, 4, 1}, nullptr, 0x80FFFFFFu);
        Draw(strip, {0, 1, 4, 2}, nullptr, 0xFF000000u);
        Draw(strip, {0, 2, 4, 3}, nullptr, 0xFFFFFFFFu);
    });
    auto mul = [](std::uint32_t a, std::uint32_t b) { return (a * b + 127) / 255; };
    for (int x = 0; x < 4; ++x) {
        const std::uint32_t t = texels[static_cast<std::size_t>(x)];
        const std::uint32_t halfAlpha = (mul(t >> 24, 0x80) << 24) | (t & 0xFFFFFFu);
        EXPECT_EQ(m_backend->PixelAt(x, 0), BlendExpected(halfAlpha, kBackground)) << x;
        EXPECT_EQ(m_backend->PixelAt(x, 1), BlendExpected(t & 0xFF000000u, kBackground)) << x;
        EXPECT_EQ(m_backend->PixelAt(x, 2), BlendExpected(t, kBackground)) << x;
    }
    EXPECT_EQ(m_backend->PixelAt(2, 0), kBackground) << "a transparent texel leaves the pixel alone";

    // A frame texture without alpha: its fourth byte is 0 and it still shows opaque.
    const int video = m_rm->CreateTexture(L"video", 2, 1, D3DFMT_X8R8G8B8);
    m_rm->ProcessTexture(video, [](unsigned char* bits, int, int) {
        const unsigned char bgrx[8] = {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x00};
        std::memcpy(bits, bgrx, sizeof bgrx);
    });
    Frame([&] { Draw(video, {0, 0, 2, 1}); });
    EXPECT_EQ(m_backend->PixelAt(0, 0), 0xFF302010u);
    EXPECT_EQ(m_backend->PixelAt(1, 0), 0xFF605040u);
}

TEST_F(Renderer, TheViewportClipsAndAnEmptyDestinationDrawsNothing)
{
    IDirect3DDevice9* device = m_rm->GetDevice();
    Frame([&] {
        D3DVIEWPORT9 saved{};
        device->GetViewport(&saved);
        const D3DVIEWPORT9 clip{105, 55, 5, 4, 0.0f, 1.0f};
        device->SetViewport(&clip);
        Draw(m_picture, {100, 50, 121, 71});
        device->SetViewport(&saved);
    });
    for (int y = 45; y < 75; ++y) {
        for (int x = 95; x < 125; ++x) {
            const bool inside = x >= 105 && x < 110 && y >= 55 && y < 59;
            ASSERT_EQ(m_backend->PixelAt(x, y), inside ? PictureTexel(x - 100, y - 50) : kBackground) << x << "," << y;
        }
    }

    const int draws = platform::SoftwareDeviceControl::DrawCalls();
    Frame([&] {
        Draw(m_picture, {10, 10, 10, 30});
        Draw(m_picture, {10, 30, 40, 20});
        Draw(IMResourceManager::kNoTexture, {0, 0, 50, 50});
    });
    EXPECT_EQ(platform::SoftwareDeviceControl::DrawCalls(), draws);
    EXPECT_EQ(m_backend->PixelAt(10, 10), kBackground);
}

TEST_F(Renderer, TheScissorTestLimitsClearAndDrawingAndPresentSendsOnlyTheSourceRectangle)
{
    IDirect3DDevice9* device = m_rm->GetDevice();
    Frame([&] { Draw(m_picture, {100, 50, 121, 71}); });
    const RECT scissor{105, 55, 110, 59};
    ASSERT_EQ(device->SetScissorRect(&scissor), D3D_OK);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    Draw(m_picture, {102, 52, 123, 73});
    device->EndScene();
    device->Present(&scissor, &scissor, nullptr, nullptr);
    EXPECT_EQ(m_backend->LastSentArea(), scissor);
    // The second drawing only inside the rectangle, the first frame all around it.
    const auto expectBothFrames = [&] {
        for (int y = 45; y < 80; ++y) {
            for (int x = 95; x < 130; ++x) {
                const bool inside = x >= 105 && x < 110 && y >= 55 && y < 59;
                const bool first = x >= 100 && x < 121 && y >= 50 && y < 71;
                const std::uint32_t expected =
                    inside ? PictureTexel(x - 102, y - 52) : first ? PictureTexel(x - 100, y - 50) : kBackground;
                ASSERT_EQ(m_backend->PixelAt(x, y), expected) << x << "," << y;
            }
        }
    };
    expectBothFrames();

    // A whole present without a clear shows the back buffer as the scissored clear and drawing left it, on every
    // side of the rectangle.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    expectBothFrames();

    // Off, the rectangle no longer counts; an empty one sends nothing.
    Frame([&] {});
    EXPECT_EQ(m_backend->PixelAt(0, 0), kBackground);
    EXPECT_EQ(m_backend->PixelAt(107, 57), kBackground);
    const int frames = m_backend->FramesPresented();
    const RECT none{0, 0, 0, 0};
    device->Present(&none, &none, nullptr, nullptr);
    EXPECT_EQ(m_backend->FramesPresented(), frames + 1);
    EXPECT_EQ(m_backend->LastSentArea(), none);
    const RECT reversed{10, 10, 5, 20};
    EXPECT_EQ(device->SetScissorRect(&reversed), D3DERR_INVALIDCALL);
}

TEST_F(Renderer, ATextureTellsWhatWasWrittenSinceTheDeviceLastDrewIt)
{
    const int canvas = m_rm->CreateTexture(L"canvas", 40, 20, D3DFMT_A8R8G8B8);
    auto changed = [&] { return m_rm->ChangedTexels(canvas, nullptr); };
    EXPECT_EQ(changed(), (RECT{0, 0, 64, 32})) << "a new texture is all new";
    Frame([&] { Draw(canvas, {0, 0, 40, 20}); });
    EXPECT_EQ(changed(), (RECT{0, 0, 0, 0}));

    // Reading changes nothing; writing through the manager marks the whole surface.
    m_rm->GetPitch(canvas);
    m_rm->BackupTexture(canvas);
    EXPECT_EQ(changed(), (RECT{0, 0, 0, 0}));
    m_rm->ProcessTexture(canvas, [](unsigned char*, int, int) {});
    EXPECT_EQ(changed(), (RECT{0, 0, 64, 32}));
    Frame([&] { Draw(canvas, {0, 0, 40, 20}); });

    // Strokes mark only what they may reach, anti-aliasing included, and the marks add up.
    m_rm->DrawLine(canvas, 10, 10, 20, 12);
    const RECT line = changed();
    EXPECT_LE(line.left, 8);
    EXPECT_LE(line.top, 8);
    EXPECT_GE(line.right, 23);
    EXPECT_GE(line.bottom, 15);
    EXPECT_LT(line.right - line.left, 25);
    m_rm->DrawDot(canvas, 30, 5, nullptr);
    const RECT both = changed();
    EXPECT_EQ(both.left, line.left);
    EXPECT_EQ(both.top, 0) << "clipped to the surface";
    EXPECT_GE(both.right, 37);

    // Without a device texture, and with a restored one, the whole surface counts as new.
    m_rm->ReleaseDeviceTexture(canvas);
    EXPECT_EQ(changed(), (RECT{0, 0, 64, 32}));
    m_rm->RestoreTexture(canvas);
    const void* after = nullptr;
    m_rm->ChangedTexels(canvas, &after);
    EXPECT_NE(after, nullptr);
    EXPECT_EQ(changed(), (RECT{0, 0, 64, 32}));
}

TEST_F(Renderer, MinifyingSamplesBilinearlyAndRotatedQuadsTurnThePicture)
{
    std::vector<std::uint32_t> stripes(32 * 2);
    for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu;
    const auto png = fixtures::RgbaPng(32, 2, stripes);
    const int striped = m_rm->LoadTexture(L"stripes", png.data(), static_cast<unsigned>(png.size()));
    const RECT square{0, 0, 16, 16};
    Frame([&] {
        Draw(striped, {0, 0, 16, 2});  // half size: black and white average
        Draw(m_picture, {200, 200, 216, 216}, &square, 0xFFFFFFFFu, 4.712389f);  // a quarter turn anticlockwise
    });
    EXPECT_EQ(m_backend->PixelAt(5, 0), 0xFF808080u);
    EXPECT_EQ(m_backend->PixelAt(15, 1), 0xFF808080u);
    // A rotated quad shows the source's size from the texture's corner: texel (15 - y, x) lands at (x, y).
    for (const auto& [x, y] : {std::pair{3, 5}, std::pair{8, 1}, std::pair{12, 14}, std::pair{1, 9}}) {
        EXPECT_EQ(m_backend->PixelAt(200 + x, 200 + y), PictureTexel(15 - y, x)) << x << "," << y;
    }
}

TEST_F(Renderer, ALostDeviceIsRecreatedNeverResetAndTexturesReturnFromTheirCopies)
{
    using Control = platform::SoftwareDeviceControl;
    const int canvas = m_rm->CreateTexture(L"canvas", 21, 21, D3DFMT_A8R8G8B8);
    m_rm->DrawLine(canvas, 0, 4, 21, 4);
    m_rm->BackupTexture(canvas);
    m_rm->DrawLine(canvas, 0, 14, 21, 14);  // after the backup: gone with the device
    EXPECT_FALSE(m_rm->IsDeviceLost());

    Control::SetDisplayAvailable(false);
    EXPECT_TRUE(m_rm->IsDeviceLost());
    EXPECT_FALSE(m_rm->ResetDevice()) << "the display is not back";
    EXPECT_EQ(m_rm->GetDevice(), nullptr);
    EXPECT_TRUE(m_rm->IsDeviceLost()) << "answered without a device";
    EXPECT_EQ(Control::VideoMemoryInUse(), 0u);

    // Without a device nothing touches one: hit tests read the copy, drawing and restoring do nothing.
    D3DCOLOR texel = 0;
    EXPECT_TRUE(m_rm->ReadTexel(canvas, 5, 4, &texel));
    EXPECT_EQ(texel, 0xFF000000u);
    m_rm->RestoreTexture(canvas);
    m_rm->DrawLine(canvas, 0, 0, 20, 20);
    m_rm->DrawDot(canvas, 5, 5, nullptr);
    const RECT somewhere{0, 0, 21, 21};
    EXPECT_EQ(m_rm->DrawTexture(canvas, &somewhere, nullptr, 0xFFFFFFFFu, 0.0f), 0);
    EXPECT_EQ(m_rm->CreateTexture(L"while lost", 8, 8, D3DFMT_A8R8G8B8), IMResourceManager::kNoTexture);
    EXPECT_EQ(m_rm->GetPitch(canvas), 32 * 4);

    Control::SetDisplayAvailable(true);
    Control::FailDeviceCreations(1);
    EXPECT_FALSE(m_rm->ResetDevice()) << "a failed re-creation leaves the device lost";
    Control::SetDisplayModeFails(true);
    EXPECT_NO_THROW(EXPECT_FALSE(m_rm->ResetDevice())) << "and so does a display mode that cannot be read";
    Control::SetDisplayModeFails(false);

    EXPECT_TRUE(m_rm->ResetDevice());
    EXPECT_FALSE(m_rm->IsDeviceLost());
    EXPECT_EQ(Control::LiveDevices(), 1);
    EXPECT_EQ(Control::VideoMemoryInUse(), 0u) << "textures come back lazily";
    Frame([&] { Draw(canvas, {0, 0, 21, 21}); });
    EXPECT_EQ(m_backend->PixelAt(5, 4), 0xFF000000u) << "the backed-up line";
    EXPECT_EQ(m_backend->PixelAt(5, 14), kBackground) << "the line drawn after the backup is gone";
    EXPECT_EQ(Control::VideoMemoryInUse(), 32u * 32u * 4u);
}

TEST_F(Renderer, ADeviceLostWhileTheDisplayStaysAnswersNotResetAndIsRecreated)
{
    platform::SoftwareDeviceControl::SetDisplayAvailable(false);
    platform::SoftwareDeviceControl::SetDisplayAvailable(true);
    EXPECT_EQ(m_rm->GetDevice()->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_rm->GetDevice()->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_TRUE(m_rm->IsDeviceLost());
    IDirect3DDevice9* old = m_rm->GetDevice();
    EXPECT_TRUE(m_rm->ResetDevice());
    EXPECT_NE(m_rm->GetDevice(), nullptr);
    EXPECT_EQ(m_rm->GetDevice()->TestCooperativeLevel(), D3D_OK);
    (void)old;
    Frame([&] { Draw(m_picture, {0, 0, 21, 21}); });
    EXPECT_EQ(m_backend->PixelAt(20, 20), PictureTexel(20, 20));
}

TEST(RendererStartUp, FailuresToMakeTheDeviceAreThrownAndLeaveNoManager)
{
    using Control = platform::SoftwareDeviceControl;
    platform::UseHeadless();
    struct Case {
        void (*arrange)();
        const char* message;
    };
    const Case cases[] = {
        {[] { Control::SetDirect3DCreateFails(true); }, "Can't init Direct3D"},
        {[] { Control::SetDisplayModeFails(true); }, "Can't init DisplayMode"},
        {[] { Control::FailDeviceCreations(1); }, "Не могу создать устройство Direct3D"},
    };
    for (const Case& c : cases) {
        Control::Reset();
        c.arrange();
        try {
            IMResourceManager::Create(nullptr, false);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(IMResourceManager::s_instance, nullptr);
        EXPECT_EQ(Control::LiveDevices(), 0);
    }
}

TEST(RendererFrameRate, TheFpsLineUses64BitsAndIsZeroWhenNoTimePassed)
{
    auto& backend = platform::UseHeadless();
    IMResourceManager::Create(nullptr, false);
    for (int i = 0; i < 10; ++i) IMResourceManager::s_instance->CountFrame();
    platform::DebugLog::Instance().Clear();
    IMResourceManager::Destroy();
    EXPECT_NE(platform::DebugLog::Instance().Text().find(L"FPS: 0\n"), std::wstring::npos);

    IMResourceManager::Create(nullptr, false);
    // 5,000,000 frames x 1000 does not fit in 32 bits.
    for (int i = 0; i < 5'000'000; ++i) IMResourceManager::s_instance->CountFrame();
    backend.AdvanceMillis(2000);
    platform::DebugLog::Instance().Clear();
    IMResourceManager::Destroy();
    EXPECT_NE(platform::DebugLog::Instance().Text().find(L"FPS: 2500000\n"), std::wstring::npos)
        << platform::ToUtf8(platform::DebugLog::Instance().Text());
}
