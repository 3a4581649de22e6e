// Parts of the program that are loaded only when first needed: shared modules beside the program.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Opens the module of that file name once and keeps it loaded; looks beside the program, then in the module folder
// of an installed program (found from the program's own place, so an installed tree works wherever it lies), then in
// the folders added below. Null when it cannot be loaded; CodeModuleFailure then says why.
void* OpenCodeModule(const std::string& fileName);
// The address of an exported name in an opened module, or null.
void* CodeModuleSymbol(void* module, const char* name);
// Why the last OpenCodeModule failed.
std::string CodeModuleFailure();
// One more folder to look in, for programs that run neither beside the modules nor installed (tests).
void AddCodeModuleFolder(const std::filesystem::path& folder);

}  // namespace platform
