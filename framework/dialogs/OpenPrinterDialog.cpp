#include <stdexcept>
#include <string>

#include "framework/dialogs/PrinterDialogModule.h"
#include "platform/core/CodeModule.h"

IMDialogBase<IMEmptyView>* OpenPrinterDialog(IMDialogBase<IMEmptyView>* parent, const PrintCommand& print)
{
    void* module = platform::OpenCodeModule(kPrintingModuleFile);
    if (module == nullptr) throw std::runtime_error("the printing module is missing: " + platform::CodeModuleFailure());
    auto open = reinterpret_cast<OpenPrinterDialogFunction>(platform::CodeModuleSymbol(module, kPrintingModuleEntry));
    if (open == nullptr) throw std::runtime_error(std::string(kPrintingModuleFile) + " has no printer panel entry");
    return open(parent, print);
}
