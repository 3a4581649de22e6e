// The printing module's entry: the printer panel wired to the opener's command.
#include "framework/dialogs/PrinterDialogModule.h"

#include <boost/bind/bind.hpp>

#include "framework/dialogs/IMSelectPrinterDialog.h"

extern "C" __attribute__((visibility("default"))) IMDialogBase<IMEmptyView>* ImOpenPrinterDialog(
    IMDialogBase<IMEmptyView>* parent, const PrintCommand& print)
{
    auto* dialog = new IMSelectPrinterDialog(parent);
    // The context is made at the moment of the click, for the printer selected then; the panel closes once the
    // job went out.
    dialog->ConnectOk(boost::bind(&IMSelectPrinterDialog::PrintSelected, dialog, print));
    return dialog;
}
