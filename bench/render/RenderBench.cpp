// The cost of a full 800x600 repaint on the software device, and of one traced stroke and its draw.
#include <benchmark/benchmark.h>

#include <cstring>

#include "framework/render/IMResourceManager.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Fills a texture through its lock: `texel(x, y)` gives 0xAARRGGBB.
template <class Texel>
int MakeTexture(IMResourceManager& rm, const wchar_t* name, int width, int height, Texel texel)
{
    const int handle = rm.CreateTexture(name, width, height, D3DFMT_A8R8G8B8);
    rm.ProcessTexture(handle, [&](unsigned char* bits, int pitch, int rows) {
        for (int y = 0; y < rows; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * pitch);
            for (int x = 0; x < width; ++x) row[x] = texel(x, y);
        }
    });
    rm.BackupTexture(handle);
    return handle;
}

struct Scene {
    Scene()
    {
        platform::UseHeadless();
        IMResourceManager::Create(nullptr, false);
        rm = IMResourceManager::s_instance;
        background = MakeTexture(*rm, L"background", 800, 600,
                                 [](int, int y) { return y < 64 ? 0xFFD8D9D9u : 0xFFE5E6E6u; });
        // Pictures: opaque paper with dark strokes and a transparent margin.
        auto picture = [](int x, int y) {
            if (x < 4 || y < 4) return 0x00000000u;
            return (x + y) % 17 == 0 ? 0xFF101010u : 0xFFFFFFFFu;
        };
        pictures[0] = MakeTexture(*rm, L"picture1", 351, 228, picture);
        pictures[1] = MakeTexture(*rm, L"picture2", 351, 228, picture);
        // Buttons with soft edges, glyphs mostly transparent with anti-aliased strokes.
        button = MakeTexture(*rm, L"button", 84, 47, [](int x, int y) {
            const bool edge = x < 2 || y < 2 || x > 81 || y > 44;
            return edge ? 0x8033AA33u : 0xFF33AA33u;
        });
        glyph = MakeTexture(*rm, L"glyph", 12, 18, [](int x, int y) {
            const int d = (x * 7 + y * 3) % 9;
            return d < 3 ? 0xFF000000u : d < 5 ? 0x80000000u : 0x00000000u;
        });
    }
    ~Scene() { IMResourceManager::Destroy(); }

    void Repaint()
    {
        IDirect3DDevice9* device = rm->GetDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        const RECT full{0, 0, 800, 600};
        rm->DrawTexture(background, &full, nullptr, 0xFFFFFFFFu, 0.0f);
        const RECT left{25, 120, 376, 348};
        const RECT right{425, 120, 776, 348};
        rm->DrawTexture(pictures[0], &left, nullptr, 0xFFFFFFFFu, 0.0f);
        rm->DrawTexture(pictures[1], &right, nullptr, 0xFFFFFFFFu, 0.0f);
        for (int i = 0; i < 8; ++i) {
            const RECT r{20 + i * 95, 480, 104 + i * 95, 527};
            rm->DrawTexture(button, &r, nullptr, 0xFFFFFFFFu, 0.0f);
        }
        for (int i = 0; i < 32; ++i) {
            const RECT r{100 + i * 13, 40, 112 + i * 13, 58};
            rm->DrawTexture(glyph, &r, nullptr, 0xFFFFFFFFu, 0.0f);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    IMResourceManager* rm = nullptr;
    int background = 0;
    int pictures[2] = {0, 0};
    int button = 0;
    int glyph = 0;
};

void FullRepaint(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) scene.Repaint();
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMicrosecond);

void StrokeSegment(benchmark::State& state)
{
    Scene scene;
    IDirect3DDevice9* device = scene.rm->GetDevice();
    const RECT where{425, 120, 776, 348};
    int step = 0;
    for (auto _ : state) {
        // 40 pixels along a diagonal that wanders over the picture.
        const int x = 20 + (step * 7) % 280;
        const int y = 20 + (step * 5) % 170;
        scene.rm->DrawLine(scene.pictures[1], x, y, x + 32, y + 24);
        device->BeginScene();
        scene.rm->DrawTexture(scene.pictures[1], &where, nullptr, 0xFFFFFFFFu, 0.0f);
        device->EndScene();
        if (++step % 64 == 0) scene.rm->RestoreFromBackup(scene.pictures[1]);
    }
}
BENCHMARK(StrokeSegment)->Unit(benchmark::kMicrosecond);

}  // namespace
