// The reference count every Direct3D object carries: the last Release deletes it.
#pragma once

#include "platform/win/Types.h"

namespace platform::d3d9 {

class D3DObject {
public:
    D3DObject() = default;
    D3DObject(const D3DObject&) = delete;
    D3DObject& operator=(const D3DObject&) = delete;

    ULONG AddRef() { return ++m_refs; }
    ULONG Release()
    {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~D3DObject() = default;

private:
    ULONG m_refs = 1;
};

}  // namespace platform::d3d9
