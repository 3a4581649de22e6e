// The container of the control tree: children in layers, hover and focus tracking, deferred merging and deletion.
#pragma once

#include <map>
#include <vector>

#include "framework/controls/IMViewControl.h"
#include "framework/views/IMEmptyView.h"
#include "platform/d3d9/D3D9.h"

template <class V>
class IMStaticPictureBase;
template <class V>
class IMButtonBase;
class IMTextureView;
class IMStateView;
class IMTextView;

template <class V>
class IMDialogBase;

template <>
class IMDialogBase<IMEmptyView> : public IMViewControl<IMEmptyView> {
public:
    using Layers = std::map<int, std::vector<IMControl*>>;

    // Without a rectangle the dialog covers the whole back buffer.
    IMDialogBase(IMDialogBase<IMEmptyView>* parent, const RECT* rect, int layer);
    ~IMDialogBase() override;

    void SetDirty(bool dirty) override;
    bool IsDirty() override;
    bool HitTest(int x, int y) override;
    long OnMouseMove(const IMMouseEvent& e) override;
    long OnMouseButton(const IMMouseEvent& e) override;
    long OnMouseLeave(const IMMouseEvent& e) override;
    long OnKey(const IMKeyboardEvent& e) override;
    long OnPaint(const IMEvent& e) override;
    long OnIdle(const IMEvent& e) override;
    long OnClose(const IMEvent& e) override;
    long OnKillFocus(const IMEvent& e) override;
    void AddDamage(RECT* damage, const RECT& clip, int x, int y) override;

    IMControl* AddChild(IMControl* child, int layer);
    void RemoveChild(IMControl* child);
    int FindChildLayer(IMControl* child);
    void SetChildLayer(IMControl* child);
    void TrackHover(const IMMouseEvent& ev);
    void DeletePendingChildren();
    long OnChildFocus(const IMEvent& e);
    IMMouseEvent MakeHoverEvent(IMControl* sender);

    // Factories: each creates a child that joins this dialog's layers at its next idle pass.
    IMStaticPictureBase<IMTextureView>* AddPicture(int x, int y, std::wstring name, int layer, D3DCOLOR color);
    // The label takes the size of its laid-out text, in the text view's default style.
    IMStaticPictureBase<IMTextView>* AddLabel(int x, int y, std::wstring text, int layer);
    IMButtonBase<IMStateView>* AddButton(int x, int y, std::wstring normal, std::wstring disabled, std::wstring hover,
                                         std::wstring pressed, int layer);
    static IMDialogBase<IMEmptyView>* AddPanel(IMDialogBase<IMEmptyView>* parent, int x, int y, int width, int height,
                                               int layer);

    IMControl* GetHovered() const { return m_hovered; }
    IMControl* GetFocused() const { return m_focused; }
    const Layers& GetLayers() const { return m_layers; }
    POINT GetLastCursor() const { return m_lastCursor; }

protected:
    // Deletes every child, merged or not yet merged; the window does this while textures can still be released.
    void DeleteAllChildren();

    Layers m_layers;
    Layers m_added;
    std::vector<IMControl*> m_pending;
    IMControl* m_hovered = nullptr;
    IMControl* m_focused = nullptr;
    POINT m_lastCursor{0, 0};

private:
    // Marks the dialog dirty for a child that joins or leaves: only that child's place needs painting.
    void SetDirtyForChild();

    // The whole dialog must be painted again (it was set dirty from outside, moved, hidden or shown).
    bool m_wholeDirty = false;
    // Window pixels of children that left or changed layer since the last frame.
    RECT m_damage{0, 0, 0, 0};

    bool IsMerged(IMControl* child) const;
    template <class F>
    void ForEachChild(F&& f) const;
};

using IMDialog = IMDialogBase<IMEmptyView>;
