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
    const RECT dest = GetRect();
    const RECT source = GetSourceRect();
    m_drawn = Drawn{true, m_hasTexture, m_textureIndex, nullptr, dest, source, m_color, m_angle};
    if (m_hasTexture) {
        Manager()->DrawTexture(m_textureIndex, &dest, &source, m_color, m_angle);
        Manager()->ChangedTexels(m_textureIndex, &m_drawn.identity);
    }
    m_dirty = false;
}

bool IMTextureView::ChangedArea(RECT* area)
{
    const RECT r = GetRect();
    const RECT s = GetSourceRect();
    if (!m_drawn.valid || m_drawn.hasTexture != m_hasTexture || m_drawn.texture != m_textureIndex ||
        !(m_drawn.rect == r) || !(m_drawn.source == s) || m_drawn.color != m_color || m_drawn.angle != m_angle) {
        return false;
    }
    *area = RECT{0, 0, 0, 0};
    if (!m_hasTexture) return true;
    const void* identity = nullptr;
    const RECT t = Manager()->ChangedTexels(m_textureIndex, &identity);
    if (identity != m_drawn.identity) return false;
    if (IsRectEmpty(&t)) return true;
    // Only a picture at its own size, unturned, shows each texel in one pixel of its own.
    if (m_angle != 0.0f || r.right - r.left != s.right - s.left || r.bottom - r.top != s.bottom - s.top) {
        return false;
    }
    const RECT shown{r.left + t.left - s.left - 1, r.top + t.top - s.top - 1, r.left + t.right - s.left + 1,
                     r.top + t.bottom - s.top + 1};
    IntersectRect(area, &shown, &r);
    return true;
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
