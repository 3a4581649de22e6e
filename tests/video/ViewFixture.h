// A resource manager around each video test, with readers for what a video view shows.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "VideoSupport.h"
#include "framework/video/IMTheoraView.h"
#include "render/ManagerFixture.h"

namespace video_test {

// Frame k of a numbered video is a flat grey of luma 40 + 6k, so the picture on show names its frame.
inline Bytes NumberedVideo(int frames)
{
    return MakeVideo(Geometry{32, 32, 0, 0, frames}, [](int k, Picture& p) {
        std::fill(p.y.begin(), p.y.end(), static_cast<unsigned char>(40 + 6 * k));
    });
}

class ViewTest : public ManagerTest {
protected:
    // The picture region of a texture: width x 4 bytes per row.
    std::vector<unsigned char> Pixels(int handle, int width, int height)
    {
        std::vector<unsigned char> out;
        m_rm->ProcessTexture(handle, [&](unsigned char* bits, int pitch, int) {
            for (int r = 0; r < height; ++r) out.insert(out.end(), bits + r * pitch, bits + r * pitch + width * 4);
        });
        return out;
    }
    std::vector<unsigned char> Shown(IMTheoraView& view)
    {
        const RECT s = view.GetSourceRect();
        return Pixels(view.GetTextureIndex(), s.right, s.bottom);
    }
    // The frame a numbered video shows, or -1 for black.
    int ShownFrame(IMTheoraView& view)
    {
        const auto pixels = Shown(view);
        const int blue = pixels.at(4 * 33);
        if (blue == 0) return -1;
        return static_cast<int>(std::lround((blue - 74.0 * 24 / 64) / (74.0 * 6 / 64)));
    }
};

}  // namespace video_test
