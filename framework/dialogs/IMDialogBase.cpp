#include "framework/dialogs/IMDialogBase.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "framework/render/IMResourceManager.h"
#include "framework/render/IMViewportClip.h"

using namespace boost::placeholders;

namespace {

// Without a device (a tree built in a test) the whole window is 800x600.
RECT BackBufferRect()
{
    const IMResourceManager* rm = IMResourceManager::s_instance;
    if (rm == nullptr || rm->GetWidth() == 0) return RECT{0, 0, 800, 600};
    return RECT{0, 0, rm->GetWidth(), rm->GetHeight()};
}

bool Contains(const std::vector<IMControl*>& v, IMControl* c)
{
    return std::find(v.begin(), v.end(), c) != v.end();
}

}  // namespace

IMDialogBase<IMEmptyView>::IMDialogBase(IMDialogBase<IMEmptyView>* parent, const RECT* rect, int layer)
    : IMViewControl<IMEmptyView>(parent, layer)
{
    m_isFocusable = true;
    SetRect(rect != nullptr ? *rect : BackBufferRect());
}

IMDialogBase<IMEmptyView>::~IMDialogBase()
{
    DeletePendingChildren();
    DeleteAllChildren();
}

void IMDialogBase<IMEmptyView>::DeleteAllChildren()
{
    DeletePendingChildren();
    // Children that were never closed, merged or still waiting to join, are owned here all the same.
    for (Layers* layers : {&m_layers, &m_added}) {
        Layers taken;
        taken.swap(*layers);
        for (auto& [key, children] : taken) {
            for (IMControl* child : children) delete child;
        }
    }
    m_hovered = nullptr;
    m_focused = nullptr;
}

template <class F>
void IMDialogBase<IMEmptyView>::ForEachChild(F&& f) const
{
    // Indexes, not iterators: a slot may append to a layer while it is walked.
    for (auto it = m_layers.begin(); it != m_layers.end(); ++it) {
        const std::vector<IMControl*>& children = it->second;
        for (std::size_t i = 0; i < children.size(); ++i) f(children[i]);
    }
}

bool IMDialogBase<IMEmptyView>::IsMerged(IMControl* child) const
{
    for (const auto& [key, children] : m_layers) {
        if (Contains(children, child)) return true;
    }
    return false;
}

void IMDialogBase<IMEmptyView>::SetDirty(bool dirty)
{
    m_wholeDirty = dirty;
    if (!dirty) m_damage = RECT{0, 0, 0, 0};
    IMViewControl<IMEmptyView>::SetDirty(dirty);
    if (!dirty) ForEachChild([](IMControl* c) { c->SetDirty(false); });
}

void IMDialogBase<IMEmptyView>::SetDirtyForChild()
{
    const bool whole = m_wholeDirty;
    SetDirty(true);
    m_wholeDirty = whole;
}

void IMDialogBase<IMEmptyView>::AddDamage(RECT* damage, const RECT& clip, int x, int y)
{
    const RECT now = VisiblePart(clip, x, y);
    if (!m_shownKnown || !(now == m_shown) || m_wholeDirty) {
        UnionRect(damage, damage, &m_shown);
        UnionRect(damage, damage, &now);
        return;
    }
    UnionRect(damage, damage, &m_damage);
    if (IsRectEmpty(&now)) return;
    const int ox = x + m_rect.left;
    const int oy = y + m_rect.top;
    ForEachChild([&](IMControl* c) { c->AddDamage(damage, now, ox, oy); });
}

bool IMDialogBase<IMEmptyView>::IsDirty()
{
    if (m_dirty) return true;
    for (const auto& [key, children] : m_layers) {
        for (IMControl* c : children) {
            if (c->IsDirty()) return true;
        }
    }
    return false;
}

bool IMDialogBase<IMEmptyView>::HitTest(int x, int y)
{
    if (IsHidden()) return false;
    return PtInRect(&m_rect, POINT{x, y}) != FALSE;
}

long IMDialogBase<IMEmptyView>::OnMouseMove(const IMMouseEvent& e)
{
    IMControl::OnMouseMove(e);
    m_lastCursor = POINT{e.x - m_rect.left, e.y - m_rect.top};
    const IMMouseEvent ev(this, e.message, e.wParam, m_lastCursor.x, m_lastCursor.y);
    TrackHover(ev);
    if (m_hovered != nullptr) m_hovered->OnMouseMove(ev);
    return 0;
}

long IMDialogBase<IMEmptyView>::OnMouseButton(const IMMouseEvent& e)
{
    IMControl::OnMouseButton(e);
    if (m_hovered == nullptr) return 0;
    if (e.message == WM_LBUTTONDOWN && m_hovered != m_focused && m_hovered->IsFocusable()) {
        if (m_focused != nullptr) m_focused->SetFocus(false);
        if (m_hovered != nullptr) m_hovered->SetFocus(true);
    }
    if (m_hovered == nullptr) return 0;
    m_hovered->OnMouseButton(IMMouseEvent(this, e.message, e.wParam, e.x - m_rect.left, e.y - m_rect.top));
    return 0;
}

long IMDialogBase<IMEmptyView>::OnMouseLeave(const IMMouseEvent& e)
{
    IMControl::OnMouseLeave(e);
    if (m_hovered != nullptr) {
        IMControl* left = m_hovered;
        m_hovered = nullptr;
        left->OnMouseLeave(e);
    }
    return 0;
}

long IMDialogBase<IMEmptyView>::OnKey(const IMKeyboardEvent& e)
{
    const std::weak_ptr<bool> alive = m_alive;
    IMControl::OnKey(e);
    if (alive.expired()) return 0;
    if (m_focused != nullptr) m_focused->OnKey(e);
    return 0;
}

long IMDialogBase<IMEmptyView>::OnPaint(const IMEvent& e)
{
    IMResourceManager* rm = IMResourceManager::s_instance;
    IDirect3DDevice9* device = rm != nullptr ? rm->GetDevice() : nullptr;
    if (!IsHidden() && device != nullptr) {
        bool visible = false;
        {
            IMViewportClip clip(rm, device, m_rect);
            visible = clip.Visible();
            if (visible) {
                const IMEvent ev(e.sender, e.message);
                const int ox = rm->GetOriginX();
                const int oy = rm->GetOriginY();
                ForEachChild([&](IMControl* c) {
                    c->NoteShown(c->VisiblePart(clip.Clip(), ox, oy));
                    c->OnPaint(ev);
                });
            }
        }
        if (visible) {
            DrawView();
            SetDirty(false);
            IMEmit(m_onPaint, IMEvent(this, WM_PAINT));
        }
    }
    SetDirty(false);
    return 0;
}

long IMDialogBase<IMEmptyView>::OnIdle(const IMEvent& e)
{
    DeletePendingChildren();
    for (auto& [key, children] : m_added) {
        auto& layer = m_layers[key];
        layer.insert(layer.end(), children.begin(), children.end());
    }
    m_added.clear();
    OnTick();
    IMEmit(m_onIdle, IMEvent(this, WM_CLOSE));
    const IMEvent ev(e.sender, e.message);
    ForEachChild([&](IMControl* c) { c->OnIdle(ev); });
    DeletePendingChildren();
    return 0;
}

long IMDialogBase<IMEmptyView>::OnClose(const IMEvent& e)
{
    const IMEvent ev(e.sender, e.message);
    ForEachChild([&](IMControl* c) { c->OnClose(ev); });
    return Detach();
}

long IMDialogBase<IMEmptyView>::OnKillFocus(const IMEvent& e)
{
    IMControl::OnKillFocus(e);
    m_focused = nullptr;
    const IMEvent ev(e.sender, e.message);
    ForEachChild([&](IMControl* c) { c->OnKillFocus(ev); });
    return 0;
}

IMControl* IMDialogBase<IMEmptyView>::AddChild(IMControl* child, int layer)
{
    if (IsMerged(child)) return child;
    m_added[layer].push_back(child);
    child->ConnectSetFocus(boost::bind(&IMDialogBase<IMEmptyView>::OnChildFocus, this, _1));
    child->ConnectKillFocus(boost::bind(&IMDialogBase<IMEmptyView>::OnChildFocus, this, _1));
    SetDirtyForChild();
    return child;
}

void IMDialogBase<IMEmptyView>::RemoveChild(IMControl* child)
{
    if (IsMerged(child)) {
        if (!Contains(m_pending, child)) {
            m_pending.push_back(child);
            SetDirtyForChild();
        }
        return;
    }
    for (auto it = m_added.begin(); it != m_added.end(); ++it) {
        auto& children = it->second;
        const auto found = std::find(children.begin(), children.end(), child);
        if (found == children.end()) continue;
        children.erase(found);
        if (children.empty()) m_added.erase(it);
        // Nothing may keep pointing at a child that is gone.
        if (m_hovered == child) m_hovered = nullptr;
        if (m_focused == child) m_focused = nullptr;
        delete child;
        return;
    }
}

int IMDialogBase<IMEmptyView>::FindChildLayer(IMControl* child)
{
    for (const auto& [key, children] : m_layers) {
        if (Contains(children, child)) return key;
    }
    return 0;
}

void IMDialogBase<IMEmptyView>::SetChildLayer(IMControl* child)
{
    for (Layers* layers : {&m_layers, &m_added}) {
        for (auto it = layers->begin(); it != layers->end(); ++it) {
            auto& children = it->second;
            const auto found = std::find(children.begin(), children.end(), child);
            if (found == children.end()) continue;
            if (it->first == 1) return;
            // Its place in the stacking changes what is seen where it lies.
            UnionRect(&m_damage, &m_damage, &child->GetShown());
            children.erase(found);
            if (children.empty()) layers->erase(it);
            (*layers)[1].push_back(child);
            return;
        }
    }
}

void IMDialogBase<IMEmptyView>::TrackHover(const IMMouseEvent& ev)
{
    IMControl* sender = ev.sender;
    const bool search = sender == this || (sender != nullptr && sender->HitTest(ev.x, ev.y)) ||
                        (sender != nullptr && sender == m_hovered && !m_hovered->HitTest(ev.x, ev.y));
    if (!search) return;

    IMControl* top = nullptr;
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend() && top == nullptr; ++layer) {
        const auto& children = layer->second;
        for (auto c = children.rbegin(); c != children.rend(); ++c) {
            if ((*c)->HitTest(ev.x, ev.y)) {
                top = *c;
                break;
            }
        }
    }
    IMControl* previous = m_hovered;
    if (top != nullptr && top != m_hovered) {
        m_hovered = top;
        top->OnMouseEnter(IMMouseEvent(this, IMEVENT_MOUSEENTER, ev.wParam, ev.x, ev.y));
    }
    if (previous != nullptr && previous != top) {
        m_hovered = top;
        previous->OnMouseLeave(IMMouseEvent(this, WM_MOUSELEAVE, ev.wParam, ev.x, ev.y));
    }
}

void IMDialogBase<IMEmptyView>::DeletePendingChildren()
{
    while (!m_pending.empty()) {
        IMControl* child = m_pending.back();
        const int key = FindChildLayer(child);
        auto layer = m_layers.find(key);
        if (layer != m_layers.end()) {
            auto& children = layer->second;
            const auto found = std::find(children.begin(), children.end(), child);
            if (found != children.end()) {
                if (m_hovered == child) m_hovered = nullptr;
                if (m_focused == child) m_focused = nullptr;
                children.erase(found);
                if (children.empty()) m_layers.erase(layer);
            }
        }
        m_pending.pop_back();
        UnionRect(&m_damage, &m_damage, &child->GetShown());
        delete child;
    }
}

long IMDialogBase<IMEmptyView>::OnChildFocus(const IMEvent& e)
{
    if (e.message == IMEVENT_SETFOCUS && e.sender != m_focused) {
        SetFocus(true);
        IMControl* previous = m_focused;
        if (previous != nullptr) previous->SetFocus(false);
        m_focused = e.sender;
    } else if (e.message == IMEVENT_KILLFOCUS && e.sender == m_focused) {
        m_focused = nullptr;
    }
    return 1;
}

IMMouseEvent IMDialogBase<IMEmptyView>::MakeHoverEvent(IMControl* sender)
{
    return IMMouseEvent(sender, WM_MOUSEMOVE, 0, m_lastCursor.x, m_lastCursor.y);
}

IMDialogBase<IMEmptyView>* IMDialogBase<IMEmptyView>::AddPanel(IMDialogBase<IMEmptyView>* parent, int x, int y,
                                                                 int width, int height, int layer)
{
    const RECT rect{x, y, x + width, y + height};
    return new IMDialogBase<IMEmptyView>(parent, &rect, layer);
}
