// The out-of-video-memory retry, shared by every unit of the manager that makes device textures.
#pragma once

#include <new>
#include <string>

#include "framework/render/IMResourceManager.h"

template <class Attempt>
bool IMResourceManager::RetryEvicting(const std::wstring& keep, Attempt attempt)
{
    for (;;) {
        try {
            attempt();
            return true;
        } catch (const std::bad_alloc&) {
            if (!EvictOne(keep)) {
                OutputDebugStringW((L"out of video memory with nothing left to evict: " + keep + L"\n").c_str());
                return false;
            }
        }
    }
}
