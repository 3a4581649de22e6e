// The printer panel as the program reaches it: in a module of its own, so that the printing libraries load only
// when a pupil's statistics are to be printed.
#pragma once

#include <boost/function.hpp>

#include "framework/dialogs/IMDialogBase.h"
#include "platform/win/Gdi.h"

// The command the panel's Print button runs with a context for the chosen printer (null with none).
using PrintCommand = boost::function<long(HDC)>;

inline constexpr const char* kPrintingModuleFile = "im_printing.so";
inline constexpr const char* kPrintingModuleEntry = "ImOpenPrinterDialog";

using OpenPrinterDialogFunction = IMDialogBase<IMEmptyView>* (*)(IMDialogBase<IMEmptyView>* parent,
                                                                  const PrintCommand& print);

// Opens the printer panel on parent; its Print button runs print with the chosen printer's context and closes the
// panel once the job went out, or keeps it open with the reason. Throws std::runtime_error when the printing module
// cannot be loaded.
IMDialogBase<IMEmptyView>* OpenPrinterDialog(IMDialogBase<IMEmptyView>* parent, const PrintCommand& print);
