// Umbrella header of the Direct3D 9 subset: a software device whose frames go to the backend.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/IDirect3D9.h"
#include "platform/d3d9/IDirect3DDevice9.h"
#include "platform/d3d9/IDirect3DTexture9.h"
#include "platform/d3d9/IDirect3DVertexBuffer9.h"
