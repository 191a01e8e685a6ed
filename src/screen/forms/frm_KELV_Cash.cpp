// The cash functions of the sales screen: no sale, safe drop, receive amount
// and paid out. Each works only while the sale has no lines; with a line rung
// up its key does nothing at all.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "devices/PoleDisplay.h"
#include "payment/CashMovement.h"
#include "payment/forms/frm_NoSales.h"
#include "payment/forms/frm_RcPaid.h"
#include "payment/forms/frm_SafeDrop.h"
#include "platform/data/DataSet.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/SalesScreen.h"
#include "shell/KwbLib.h"

#include <QDialog>

// Registers four runners by action name, sharing one lambda that tests for rung-up lines and one
// that builds the cash movement settings when the key is pressed. Past the test, a runner clears
// the slip-in-progress mark, enters its screen function and shows a modal form. No Sales posts its
// movement itself after the form is accepted, while the other three hand a movement to the form.
// The lambdas are captured by value because they are locals, gone by the time a key is pressed.
void TFrmKELV::WireCashFunctions() {
    // A closed detail table counts as a sale without lines; IsEmpty is asked only when the table
    // is open.
    const auto saleHasLines = [this] { return m_sale->TblSalesDtl.Active() && !m_sale->TblSalesDtl.IsEmpty(); };
    // The settings of the moment; those the screen read when it was made
    // are taken from it.
    const auto settings = [this] {
        payment::TCashMovementSettings s = payment::ReadCashMovementSettings();
        s.ReceiptColumn = m_screen->Settings.ReceiptColumn;
        s.OnLinePrinting = m_screen->Settings.OnLinePrinting;
        s.AskPrintReceipt = m_screen->Settings.AskPrintReceipt;
        s.EnableBir = m_sale->Settings.EnableBir;
        return s;
    };
    // The slip-in-progress mark goes back to "F" however the screen ends.
    struct ClearMarkAtEnd {
        bool clear;
        ~ClearMarkAtEnd() {
            if (clear) payment::SetSlipInProgress(false);
        }
    };

    AddRunner(S("No Sales (O.Drawer)"), [this, saleHasLines, settings] {
        if (saleHasLines()) return;
        payment::SetSlipInProgress(false);
        EnterScreenFunction({S("No Sales (O.Drawer)"), S("NOSALE")}, true);
        devices::ShowCustomerDisplay(S("NO SALES\r\n "), false);
        QString remark;
        int result = QDialog::Rejected;
        {
            // The inner block destroys the form and then the slip scope before anything is posted,
            // so the remark is copied out while the form still exists.
            payment::TCashMovementSlipScope slip;
            TfrmNoSales dlg(this);
            result = dlg.exec();
            remark = dlg.Remark();
        }
        if (result != QDialog::Accepted) return;
        payment::TCashMovement movement(*m_sale, settings());
        movement.PostNoSale(remark);
    });

    AddRunner(S("Safe Drop"), [this, saleHasLines, settings] {
        if (saleHasLines()) return;
        QAction *key = Action(S("Safe Drop"));
        // Declared before the movement and the form, so it is destroyed last: the key comes back
        // only when both are gone, even after an exception.
        struct EnableAgain {
            QAction *action;
            ~EnableAgain() {
                if (action) action->setEnabled(true);
            }
        } enableAgain{key};
        if (key) key->setEnabled(false);
        EnterScreenFunction({S("Safe Drop"), S("SAFEDP")}, true);
        payment::TCashMovement movement(*m_sale, settings());
        // Destroyed after the form and slip scope declared below it, so the mark is cleared once
        // both have ended.
        ClearMarkAtEnd clearAtEnd{true};
        payment::SetSlipInProgress(false);
        payment::TCashMovementSlipScope slip;
        TfrmSafeDrop dlg(nullptr, movement);
        dlg.SetAmount(payment::StartAmountText(Currency(), movement.Settings()));
        dlg.exec();
    });

    AddRunner(S("Receive Amount"), [this, saleHasLines, settings] {
        if (saleHasLines()) return;
        EnterScreenFunction({S("Receive Amount"), S("RECAMT")}, true);
        payment::TCashMovement movement(*m_sale, settings());
        ClearMarkAtEnd clearAtEnd{true};
        payment::SetSlipInProgress(false);
        TfrmRcPaid dlg(this, movement);
        // One form serves two keys: index 0 here, index 1 for Paid Out.
        dlg.SetItemIndex(0);
        // The proposed amount comes from the settings, rounded to 4 decimals, where Safe Drop and
        // Paid Out start from a default Currency.
        const Currency start = RoundAmount(4, Currency::FromDouble(movement.Settings().ReceiveAmount));
        dlg.SetAmount(payment::StartAmountText(start, movement.Settings()));
        payment::TCashMovementSlipScope slip;
        dlg.exec();
    });

    AddRunner(S("Paid Out"), [this, saleHasLines, settings] {
        if (saleHasLines()) return;
        payment::SetSlipInProgress(false);
        EnterScreenFunction({S("Paid Out"), S("PAIDOT")}, true);
        payment::TCashMovement movement(*m_sale, settings());
        TfrmRcPaid dlg(this, movement);
        payment::TCashMovementSlipScope slip;
        dlg.SetItemIndex(1);
        dlg.SetAmount(payment::StartAmountText(Currency(), movement.Settings()));
        dlg.exec();
    });
}
