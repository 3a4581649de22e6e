#include "framework/dialogs/DialogFrame.h"

#include <algorithm>

namespace im_dialogs {

namespace {

IMStaticPictureBase<IMTextureView>* Piece(IMDialogBase<IMEmptyView>* dialog, const wchar_t* texture, int x, int y,
                                          int width, int height)
{
    auto* piece = new IMStaticPictureBase<IMTextureView>(dialog, 0);
    piece->SetTexture(texture);
    piece->SetPosition(x, y);
    piece->SetSize(width, height);
    return piece;
}

}  // namespace

IMStaticPictureBase<IMTextureView>* AddBackgroundAndFrame(IMDialogBase<IMEmptyView>* dialog)
{
    const int w = dialog->GetWidth();
    const int h = dialog->GetHeight();
    auto* background = Piece(dialog, L"DefaultBackGround", 0, 0, w, h);
    Piece(dialog, L"EditBarKaretka", 0, 0, 1, h);
    Piece(dialog, L"EditBarKaretka", 0, 0, w, 1);
    Piece(dialog, L"EditBarKaretka", 0, h - 1, w, 1);
    Piece(dialog, L"EditBarKaretka", w - 1, 0, 1, h);
    return background;
}

void ShowMessage(IMDialogBase<IMEmptyView>* dialog, IMStaticPictureBase<IMTextView>** label, const RECT& room,
                 const std::wstring& text)
{
    constexpr int kHeight = 14;
    // Lines as tall as the font's cells, or two would not fit where the dialogs have room for two.
    const std::size_t lines = std::max<std::size_t>(1, static_cast<std::size_t>((room.bottom - room.top) / kHeight));
    const LONG width = room.right - room.left;
    IMStaticPictureBase<IMTextView>* message = *label;
    if (message == nullptr) {
        message = *label = dialog->AddLabel(room.left, room.top, L"", 0);
        const D3DCOLOR colour = 0xFFC00000;
        const int height = kHeight;
        message->SetStyle(&colour, nullptr, nullptr, nullptr, &height, nullptr, nullptr);
        message->m_wrap = true;
        message->m_lineHeight = kHeight;
    }
    // The lines wrap at the width the view has when the text is set.
    message->SetRect(RECT{0, 0, width, room.bottom - room.top});
    message->SetText(text);
    // A text that needs more lines keeps what fits of its start and says that it goes on.
    for (std::size_t keep = text.size(); message->m_lineStarts.size() > lines && keep > 0;) {
        keep = std::min(keep - 1, static_cast<std::size_t>(message->m_lineStarts[lines]));
        std::wstring shown = text.substr(0, keep);
        while (!shown.empty() && shown.back() == L' ') shown.pop_back();
        message->SetText(shown + L"\u2026");
    }
    const LONG height = message->GetSourceRect().bottom;
    message->SetRect(RECT{0, 0, width, height});
    message->SetPosition(room.left, room.top + (room.bottom - room.top - height) / 2);
    if (text.empty()) {
        message->Hide();
    } else {
        message->Show();
    }
}

}  // namespace im_dialogs
