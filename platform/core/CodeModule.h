// Parts of the program that are loaded only when first needed: shared modules beside the program.
#pragma once

#include <string>

namespace platform {

// Opens the module of that file name once and keeps it loaded; looks beside the program, then in the build tree's
// module folder (where tests find it). Null when it cannot be loaded; CodeModuleFailure then says why.
void* OpenCodeModule(const std::string& fileName);
// The address of an exported name in an opened module, or null.
void* CodeModuleSymbol(void* module, const char* name);
// Why the last OpenCodeModule failed.
std::string CodeModuleFailure();

}  // namespace platform
