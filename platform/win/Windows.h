// Umbrella header: everything of the Windows-style platform layer that the framework uses.
#pragma once

#include "platform/win/Kernel.h"
#include "platform/win/Messages.h"
#include "platform/win/Types.h"
#include "platform/win/User.h"
#include "platform/win/CodePage.h"
#include "platform/win/Gdi.h"
#include "platform/win/Printing.h"
