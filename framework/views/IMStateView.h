// A texture view that switches between the textures of a button's states: 0 normal, 1 disabled, 3 hover, 4 pressed.
#pragma once

#include <map>
#include <string>

#include "framework/views/IMTextureView.h"

class IMStateView : public IMTextureView {
public:
    void SetStates(const std::wstring& normal, const std::wstring& disabled, const std::wstring& hover,
                   const std::wstring& pressed);
    int GetState() const { return m_state; }

protected:
    int m_state = 0;
    std::map<int, std::wstring> m_stateTextures;
};
