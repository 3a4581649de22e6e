#include "exercise/ScrollPanel.h"

long ScrollPanel(int position, IMDialogBase<IMEmptyView>* panel)
{
    RECT r = panel->GetRect();
    r.top = -position;
    panel->SetRect(r);
    return 0;
}
