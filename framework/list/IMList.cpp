#include "framework/list/IMList.h"

#include <boost/bind/bind.hpp>

#include "framework/scroll/IMScroll.h"

using namespace boost::placeholders;

namespace {

constexpr int kScrollWidth = 16;

void Place(IMView* piece, int x, int y, int width, int height)
{
    piece->SetPosition(x, y);
    piece->SetSize(width, height);
}

}  // namespace

IMList::IMList(IMDialogBase<IMEmptyView>* parent) : IMViewControl<IMEmptyView>(parent, 0)
{
    m_framePanel = new IMDialogBase<IMEmptyView>(parent, nullptr, 0);
    m_background = m_framePanel->AddPicture(0, 0, L"EditBarBackGround", 0, 0xFFFFFFFF);
    m_itemPanel = IMDialogBase<IMEmptyView>::AddPanel(m_framePanel, 0, 0, 0, 0, 0);
    m_frameTop = m_framePanel->AddPicture(0, 0, L"EditBarKaretka", 0, 0xFFFFFFFF);
    m_frameBottom = m_framePanel->AddPicture(0, 0, L"EditBarKaretka", 0, 0xFFFFFFFF);
    m_frameLeft = m_framePanel->AddPicture(0, 0, L"EditBarKaretka", 0, 0xFFFFFFFF);
    m_frameRight = m_framePanel->AddPicture(0, 0, L"EditBarKaretka", 0, 0xFFFFFFFF);
    m_selectionBar = m_itemPanel->AddPicture(0, 0, L"SelectionMask", 0, 0xFFFFFFFF);
    m_selectionBar->Hide();

    const RECT none{0, 0, 0, 0};
    m_scroll = new IMScroll(m_framePanel, &none);
    m_scroll->SetRange(0, 0);
    m_scroll->SetPage(0);
    m_scroll->Hide();
    m_scroll->ConnectPositionChanged(boost::bind(&IMList::OnScroll, this, _1, _2));
}

IMList::~IMList() = default;

void IMList::SetRect(const RECT& rect)
{
    IMViewControl<IMEmptyView>::SetRect(rect);
    if (m_framePanel == nullptr) return;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    m_framePanel->SetRect(rect);
    m_background->SetRect(RECT{1, 1, w - 1, h - 1});
    Place(m_frameLeft, 0, 0, 1, h);
    Place(m_frameTop, 0, 0, w, 1);
    Place(m_frameBottom, 0, h - 1, w, 1);
    Place(m_frameRight, w - 1, 0, 1, h);
    LayoutRows();
}

long IMList::Detach()
{
    if (m_framePanel != nullptr) {
        IMDialogBase<IMEmptyView>* panel = m_framePanel;
        m_framePanel = nullptr;
        // As a closing parent would: the panel's own close notice stays silent.
        panel->OnClose(IMEvent(panel, WM_CLOSE));
    }
    return IMViewControl<IMEmptyView>::Detach();
}

IMList::Item* IMList::AddItem(std::wstring text)
{
    const int y = ContentHeight() - m_offset;
    Item* item = m_itemPanel->AddLabel(0, y, text, 0);
    item->SetColor(0xFF000000);
    item->ConnectClick(boost::bind(&IMList::OnItemClick, this, _1));
    m_items.push_back(item);
    LayoutRows();
    return item;
}

void IMList::SetSelection(Item* item)
{
    m_selected = item;
    if (item == nullptr) {
        m_selectionBar->Hide();
        return;
    }
    m_selectionBar->Show();
    const RECT r = item->GetRect();
    m_selectionBar->SetRect(RECT{0, r.top, m_itemPanel->GetWidth(), r.bottom + 1});
}

long IMList::OnItemClick(const IMMouseEvent& e)
{
    for (Item* item : m_items) {
        if (item == e.sender) SetSelection(item);
    }
    return 0;
}

long IMList::OnScroll(const IMEvent&, int position)
{
    m_offset = position;
    LayoutRows();
    return 0;
}

int IMList::ContentHeight()
{
    int height = 0;
    for (Item* item : m_items) height += item->GetHeight();
    return height;
}

void IMList::LayoutRows()
{
    if (m_framePanel == nullptr) return;
    const RECT r = GetRect();
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int inner = h - 2;
    const int content = ContentHeight();
    const bool overflow = content > inner && inner > 0 && w - 2 > kScrollWidth;
    if (overflow) {
        m_scroll->SetRect(RECT{w - 1 - kScrollWidth, 1, w - 1, h - 1});
        m_scroll->SetRange(0, content);
        m_scroll->SetPage(inner);
        m_offset = m_scroll->GetPosition();
        m_scroll->Show();
    } else {
        m_scroll->Hide();
        m_offset = 0;
    }
    m_itemPanel->SetRect(RECT{1, 1, w - 1 - (overflow ? kScrollWidth : 0), h - 1});

    int y = -m_offset;
    for (Item* item : m_items) {
        item->SetPosition(0, y);
        y += item->GetHeight();
    }
    SetSelection(m_selected);
}
