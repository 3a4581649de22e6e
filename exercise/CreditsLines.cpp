#include "exercise/CreditsLines.h"

#include "platform/win/User.h"

// The people's names are not known yet: each name line holds a stand-in until they are given.
const CreditsLine kCredits[kCreditsLines] = {
    {18, 25, L"Ламбирель"},
    {90, 21, L"Авторы:"},
    {110, 20, L"Фамилия И. О."},
    {130, 20, L"Фамилия И. О."},
    {170, 21, L"Руководитель проекта:"},
    {190, 20, L"Фамилия И. О."},
    {230, 21, L"Программисты:"},
    {250, 20, L"Фамилия И. О."},
    {270, 20, L"Фамилия И. О."},
    {310, 21, L"Художник:"},
    {330, 20, L"Фамилия И. О."},
    {370, 21, L"Дизайнер-аниматор:"},
    {390, 20, L"Фамилия И. О."},
    {430, 21, L"Трёхмерная графика:"},
    {450, 20, L"Фамилия И. О."},
};

long HideCursorOnCreditsClosed(bool* open, int n)
{
    if (n >= 0) {
        for (int i = 0; i <= n; ++i) ShowCursor(FALSE);
    }
    if (open != nullptr) *open = false;
    return 0;
}
