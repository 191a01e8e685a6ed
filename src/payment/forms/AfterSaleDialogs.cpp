/*
 * Opens the two after-sale dialogs for a sale that was already found. Both functions turn the
 * found sale into a numeric key and read its stored data before building a dialog, and both return
 * what the dialog reports as changed. EAbort ends either one silently with false, while EPosError
 * is shown as a message first. The payment type road settles the right before it looks at the key.
 */
#include "payment/forms/AfterSaleDialogs.h"

#include "payment/forms/dlg_SelctPymt.h"
#include "payment/forms/frm_CustGSTChange.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "shell/FunctionGate.h"
#include "shell/u_SysUtil.h"

namespace {

// The transaction number arrives as text: " 42 " gives 42, an empty or non-numeric one gives
// false. The other fields are filled even then, so the key may be used only after true.
bool KeyOf(const TFoundSale &sale, payment::TAfterSaleKey &key) {
    bool ok = false;
    key.source = sale.source;
    key.store = sale.store;
    key.ctrNo = sale.ctrNo;
    key.transNo = sale.transNo.trimmed().toInt(&ok);
    return ok;
}

} // namespace

bool OpenCustGstChange(QWidget *owner, const TFoundSale &sale) {
    payment::TAfterSaleKey key;
    if (!KeyOf(sale, key)) {
        ui::ShowInfo(S("Record Not Found !"));
        return false;
    }
    try {
        const bool bir = KelvBool(S("FRONT POS SETTING"), S("ENABLE_BIR"), false);
        const std::optional<payment::TSaleCustomer> customer = payment::ReadSaleCustomer(key, bir);
        if (!customer) {
            ui::ShowInfo(S("Record Not Found !"));
            return false;
        }
        TfrmCustGSTChange form(owner);
        form.Fill(sale, *customer);
        form.exec();
        // The result code of exec is not used; the form itself knows whether the sale was changed.
        return form.Changed();
    } catch (const EAbort &) {
        return false;
    } catch (const EPosError &e) {
        ui::MessageBox(e.Message(), ui::MsgType::Information, ui::mbOK);
        return false;
    }
}

bool OpenPaymentTypeChange(QWidget *owner, const TFoundSale &sale, const QString &allowedBy) {
    // Every road here (the re-print form's button and Ctrl+2, the sales
    // screen's function) passes this check; no setting stands in for it.
    QString authorisedBy = allowedBy;
    if (authorisedBy.isEmpty()) {
        try {
            authorisedBy = EnterScreenFunction({S("Chg Payment Detail"), S("CHGPAY")}, true);
        } catch (const EAbort &) {
            return false;
        }
    }
    payment::TAfterSaleKey key;
    if (!KeyOf(sale, key)) {
        ui::MessageBox(S("ERROR. No payment record"), ui::MsgType::Error, ui::mbOK);
        return false;
    }
    try {
        // Stops here so that the dialog does not open on an empty list; ShowForReceipt reads the
        // lines again for itself.
        if (payment::ReadPaymentLines(key).empty()) {
            ui::MessageBox(S("ERROR. No payment record"), ui::MsgType::Error, ui::mbOK);
            return false;
        }
        TdlgSelctPymt dialog(owner);
        // Has to be set before ShowForReceipt, which runs the dialog modally and uses the name
        // while it is open.
        dialog.AuthorisedBy = authorisedBy;
        return dialog.ShowForReceipt(sale);
    } catch (const EAbort &) {
        return false;
    } catch (const EPosError &e) {
        ui::MessageBox(e.Message(), ui::MsgType::Error, ui::mbOK);
        return false;
    }
}
