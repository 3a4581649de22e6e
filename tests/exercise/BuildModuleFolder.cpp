// Test programs run neither beside the modules nor installed: they load them from the build's module folder.
#include "platform/core/CodeModule.h"

namespace {

[[maybe_unused]] const bool g_added = (platform::AddCodeModuleFolder(IM_MODULE_DIR), true);

}  // namespace
