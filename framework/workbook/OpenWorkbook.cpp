#include <stdexcept>

#include "framework/workbook/IMWorkbookInterface.h"
#include "framework/workbook/WorkbookModule.h"
#include "platform/core/CodeModule.h"

std::unique_ptr<IMWorkbookInterface> OpenWorkbook(const std::wstring& file, const std::wstring& sheet)
{
    void* module = platform::OpenCodeModule(kWorkbookModuleFile);
    if (module == nullptr) throw std::runtime_error("the workbook module is missing: " + platform::CodeModuleFailure());
    auto create = reinterpret_cast<CreateWorkbookFunction>(platform::CodeModuleSymbol(module, kWorkbookModuleEntry));
    if (create == nullptr) throw std::runtime_error(std::string(kWorkbookModuleFile) + " has no workbook entry");
    std::string failure;
    std::unique_ptr<IMWorkbookInterface> workbook(create(file, sheet, &failure));
    if (workbook == nullptr) throw std::runtime_error(failure);
    return workbook;
}
