// Laying out and drawing a 40-character Russian label whose glyph textures are already made (warm caches).
#include <benchmark/benchmark.h>

#include <string>

#include "framework/render/IMResourceManager.h"
#include "framework/text/IMTextView.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

const std::wstring kLabel = L"Соедини точки рисунка одной линией мышью";  // 40 characters

struct Scene {
    Scene()
    {
        platform::UseHeadless();
        IMResourceManager::Create(nullptr, false);
        // Another view holds the glyphs, as other labels on screen do: SetText finds every key in the table.
        holder.SetText(kLabel);
        view.SetSize(600, 16);
    }
    ~Scene()
    {
        view.SetText(L"");
        holder.SetText(L"");
        IMResourceManager::Destroy();
    }
    IMTextView holder;
    IMTextView view;
};

void LabelLayout(benchmark::State& state)
{
    Scene scene;
    IDirect3DDevice9* device = IMResourceManager::s_instance->GetDevice();
    for (auto _ : state) {
        scene.view.SetText(kLabel);
        device->BeginScene();
        scene.view.Draw();
        device->EndScene();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kLabel.size()));
}
BENCHMARK(LabelLayout);

void LabelRelayoutWrapped(benchmark::State& state)
{
    Scene scene;
    scene.view.m_wrap = true;
    scene.view.SetSize(150, 100);
    scene.view.SetText(kLabel);
    for (auto _ : state) scene.view.Layout(0);
}
BENCHMARK(LabelRelayoutWrapped);

}  // namespace
