#include "framework/views/IMStateView.h"

void IMStateView::SetStates(const std::wstring& normal, const std::wstring& disabled, const std::wstring& hover,
                            const std::wstring& pressed)
{
    m_stateTextures[0] = normal;
    m_stateTextures[1] = disabled.empty() ? normal : disabled;
    m_stateTextures[3] = hover.empty() ? normal : hover;
    m_stateTextures[4] = pressed.empty() ? normal : pressed;
    SetTexture(m_stateTextures[m_state]);
}
