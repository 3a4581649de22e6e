// A framed list of text rows, one of which a click selects; a scroll bar appears when the rows outgrow the frame.
#pragma once

#include <string>
#include <vector>

#include "framework/controls/IMStaticPictureBase.h"
#include "framework/dialogs/IMDialogBase.h"
#include "framework/text/IMTextView.h"
#include "framework/views/IMTextureView.h"

class IMScroll;

class IMList : public IMViewControl<IMEmptyView> {
public:
    using Item = IMStaticPictureBase<IMTextView>;

    // The list itself draws nothing: its frame panel, a sibling on the same parent, shows the rows.
    explicit IMList(IMDialogBase<IMEmptyView>* parent);
    ~IMList() override;

    // Lays the frame out again; also reached through the view's SetPosition and SetSize.
    void SetRect(const RECT& rect) override;
    // Closing the list takes its frame panel with it, or the rows would stay on screen without their list.
    long Detach() override;

    Item* AddItem(std::wstring text);
    void SetSelection(Item* item);
    long OnItemClick(const IMMouseEvent& e);
    long OnScroll(const IMEvent& e, int position);

    Item* GetSelected() const { return m_selected; }
    const std::vector<Item*>& GetItems() const { return m_items; }
    IMDialogBase<IMEmptyView>* GetFramePanel() const { return m_framePanel; }
    IMDialogBase<IMEmptyView>* GetItemPanel() const { return m_itemPanel; }
    IMStaticPictureBase<IMTextureView>* GetSelectionBar() const { return m_selectionBar; }
    IMScroll* GetScroll() const { return m_scroll; }

protected:
    IMDialogBase<IMEmptyView>* m_framePanel = nullptr;
    IMDialogBase<IMEmptyView>* m_itemPanel = nullptr;
    IMStaticPictureBase<IMTextureView>* m_background = nullptr;
    IMStaticPictureBase<IMTextureView>* m_frameTop = nullptr;
    IMStaticPictureBase<IMTextureView>* m_frameBottom = nullptr;
    IMStaticPictureBase<IMTextureView>* m_frameLeft = nullptr;
    IMStaticPictureBase<IMTextureView>* m_frameRight = nullptr;
    IMStaticPictureBase<IMTextureView>* m_selectionBar = nullptr;
    std::vector<Item*> m_items;
    Item* m_selected = nullptr;
    IMScroll* m_scroll = nullptr;
    int m_offset = 0;

private:
    int ContentHeight();
    // Shows the scroll bar only while the rows are taller than the inner area, and places the rows at the offset.
    void LayoutRows();
};
