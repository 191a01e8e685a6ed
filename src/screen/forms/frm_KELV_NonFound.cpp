#include "screen/forms/frm_KELV.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "screen/SalesScreen.h"
#include "screen/forms/dlg_NPLU.h"
#include "shell/RightsCheck.h"

#include <QLineEdit>

// A code the item master does not know becomes an item on the spot: the
// cashier (or a supervisor for him) creates it in the dialog, and the new
// code is then entered as if it had been keyed in and confirmed.
void TFrmKELV::WireNonFoundItem() {
    AddRunner(QStringLiteral("Non Found PLU"), [this] {
        // Items made at the till carry no tax code, which a GST shop must
        // have on every item.
        if (m_screen->Settings.StartGst) {
            ui::ShowInfo(QStringLiteral("NPLU not allow - GST Started."));
            Abort();
        }
        CheckFunctionAccess(QStringLiteral("NONPLU"), QStringLiteral("Non Found PLU"), true);
        TdlgNPLU dialog(this);
        if (dialog.exec() != QDialog::Accepted) return;
        EntryField()->setText(dialog.SkuCode());
        m_screen->EntryKey(screen::KeyEnter);
    });
}
