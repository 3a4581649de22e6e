#include "exercise/ScreenLabels.h"

void StyleScreenLabel(IMStaticPictureBase<IMTextView>* label, const std::wstring& text, int height, bool bold)
{
    label->SetStyle(nullptr, nullptr, nullptr, nullptr, &height, nullptr, nullptr);
    const D3DCOLOR colour = kScreenTextColour;
    label->SetStyle(&colour, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (bold) label->SetStyle(nullptr, nullptr, &bold, nullptr, nullptr, nullptr, nullptr);
    label->SetText(text);
    label->SetRect(label->GetSourceRect());
}

IMStaticPictureBase<IMTextView>* AddScreenLabel(IMDialogBase<IMEmptyView>* parent, const std::wstring& text,
                                                int height, bool bold, int x, int y)
{
    auto* label = new IMStaticPictureBase<IMTextView>(parent, 0);
    StyleScreenLabel(label, text, height, bold);
    label->SetPosition(x, y);
    return label;
}

IMStaticPictureBase<IMTextView>* AddCentredScreenLabel(IMDialogBase<IMEmptyView>* parent, const std::wstring& text,
                                                       int height, bool bold, int y)
{
    IMStaticPictureBase<IMTextView>* label = AddScreenLabel(parent, text, height, bold, 0, y);
    label->SetPosition(parent->GetWidth() / 2 - label->GetWidth() / 2, y);
    return label;
}

void AddSeriesCaptions(IMDialogBase<IMEmptyView>* panel)
{
    AddCentredScreenLabel(panel, L"Фестуга", 14, false, 10);
    AddCentredScreenLabel(panel, L"Ламбирель", 18, true, 35);
}

void AddIdentityRows(IMDialogBase<IMEmptyView>* panel, const std::wstring& number, const std::wstring& name, int numberY,
                     int nameY)
{
    AddScreenLabel(panel, L"Номер ЦОР:", 18, true, 30, numberY);
    AddScreenLabel(panel, number, 18, false, 135, numberY);
    AddScreenLabel(panel, L"Название:", 18, true, 30, nameY);
    AddScreenLabel(panel, name, 18, false, 135, nameY);
}
