// A view that shows one texture of the resource manager, tinted and optionally turned, hit by its opaque pixels.
#pragma once

#include <string>

#include "framework/views/IMView.h"
#include "platform/d3d9/D3D9.h"

class IMTextureView : public IMView {
public:
    IMTextureView() = default;
    ~IMTextureView() override;

    void SetTexture(const std::wstring& name);
    void SetTexture(int handle);
    // Lets the texture go; the view draws nothing until it is given another.
    void ReleaseTexture();
    void Draw() override;
    bool HitTest(const POINT& point) override;
    // With the same texture, rectangles, colour and angle as last drawn, only the texels changed since can differ.
    bool ChangedArea(RECT* area) override;

    int GetTextureIndex() const { return m_textureIndex; }
    bool HasTexture() const { return m_hasTexture; }
    D3DCOLOR GetColor() const { return m_color; }
    void SetColor(D3DCOLOR color) { m_color = color; }
    float GetAngle() const { return m_angle; }
    void SetAngle(float angle) { m_angle = angle; }

protected:
    int m_textureIndex = 0;
    D3DCOLOR m_color = 0xFFFFFFFF;
    float m_angle = 0.0f;
    int m_alphaThreshold = 255;
    bool m_hasTexture = false;

private:
    // What the last Draw was given.
    struct Drawn {
        bool valid = false;
        bool hasTexture = false;
        int texture = 0;
        const void* identity = nullptr;
        RECT rect{0, 0, 0, 0};
        RECT source{0, 0, 0, 0};
        D3DCOLOR color = 0;
        float angle = 0.0f;
    };
    Drawn m_drawn;
};
