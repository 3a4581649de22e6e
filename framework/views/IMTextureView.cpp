#include "framework/views/IMTextureView.h"

#include <cmath>

#include "framework/render/IMResourceManager.h"

namespace {

IMResourceManager* Manager() { return IMResourceManager::s_instance; }

}  // namespace

IMTextureView::~IMTextureView()
{
    if (m_hasTexture && Manager() != nullptr) Manager()->Release(m_textureIndex);
}

void IMTextureView::SetTexture(const std::wstring& name)
{
    IMResourceManager* rm = Manager();
    const int t = rm->LoadTexture(name);
    if (t != m_textureIndex || !m_hasTexture) {
        const int old = m_textureIndex;
        const bool hadTexture = m_hasTexture;
        m_textureIndex = rm->AddRef(t);
        if (hadTexture) rm->Release(old);
        m_hasTexture = true;
        SetSourceRect(RECT{0, 0, rm->GetTextureWidth(t), rm->GetTextureHeight(t)});
        m_dirty = true;
    }
    rm->Release(t);
}

void IMTextureView::SetTexture(int handle)
{
    if (handle == m_textureIndex && m_hasTexture) return;
    IMResourceManager* rm = Manager();
    rm->AddRef(handle);
    if (m_hasTexture) rm->Release(m_textureIndex);
    m_hasTexture = true;
    SetSourceRect(RECT{0, 0, rm->GetTextureWidth(handle), rm->GetTextureHeight(handle)});
    m_textureIndex = handle;
    m_dirty = true;
}

void IMTextureView::ReleaseTexture()
{
    if (m_hasTexture && Manager() != nullptr) Manager()->Release(m_textureIndex);
    m_hasTexture = false;
    m_dirty = true;
}

void IMTextureView::Draw()
{
    if (m_hasTexture) {
        const RECT dest = GetRect();
        const RECT source = GetSourceRect();
        Manager()->DrawTexture(m_textureIndex, &dest, &source, m_color, m_angle);
    }
    m_dirty = false;
}

bool IMTextureView::HitTest(const POINT& p)
{
    const RECT r = GetRect();
    const RECT s = GetSourceRect();
    const auto cx = static_cast<float>(r.left + (r.right - r.left) / 2);
    const auto cy = static_cast<float>(r.top + (r.bottom - r.top) / 2);
    const auto cosA = static_cast<float>(std::cos(-m_angle));
    const auto sinA = static_cast<float>(std::sin(-m_angle));
    const POINT rotated{static_cast<LONG>(cx + (p.x - cx) * cosA - (p.y - cy) * sinA),
                        static_cast<LONG>(cy + (p.x - cx) * sinA + (p.y - cy) * cosA)};
    if (!PtInRect(&r, rotated)) return false;
    const std::int32_t u = (s.right - s.left) * (rotated.x - r.left) / (r.right - r.left);
    const std::int32_t v = (s.bottom - s.top) * (rotated.y - r.top) / (r.bottom - r.top);
    if (!PtInRect(&s, POINT{u, v})) return false;
    // The system-memory copy answers even while the device is lost, so the device is never touched here.
    D3DCOLOR texel = 0;
    if (!Manager()->ReadTexel(m_textureIndex, u, v, &texel)) return false;
    const unsigned a = texel >> 24;
    return static_cast<int>((m_color >> 24) * a / 255) >= m_alphaThreshold;
}
