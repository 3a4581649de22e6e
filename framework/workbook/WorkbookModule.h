// The entry point that the workbook module exports and the program looks up.
#pragma once

#include <string>

class IMWorkbookInterface;

// The module's file name beside the program.
inline constexpr const char* kWorkbookModuleFile = "im_workbook.so";
inline constexpr const char* kWorkbookModuleEntry = "ImCreateWorkbook";

// Returns a new workbook owned by the caller, or null with the reason in *failure.
using CreateWorkbookFunction = IMWorkbookInterface* (*)(const std::wstring& file, const std::wstring& sheet,
                                                        std::string* failure);
