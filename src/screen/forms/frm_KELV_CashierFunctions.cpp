// Customer and cashier functions of the sales screen: the forms behind the
// launchers of TCashierFunctions, and the customer maintenance key.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "payment/forms/frm_DebtPd.h"
#include "payment/forms/frm_Deposit.h"
#include "platform/data/DBDataSet.h"
#include "sale/dm_KElv.h"
#include "screen/CashierFunctions.h"
#include "screen/CustomerFunctions.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "shell/KwbLib.h"
#include "platform/forms/LookupComp.h"

#include <QAction>
#include <QLabel>
#include <memory>

// Ties the customer and cashier keys to a TCashierFunctions object that the form owns and that
// gets the form itself as its second argument. The remaining methods show the dialogs and hand
// back plain results, so a cancelled dialog comes back as an empty optional or false. The runners
// hold a raw pointer to the object, which must therefore stay in place as long as they can be run.
void TFrmKELV::WireCashierFunctions() {
    m_cashierFunctions = std::make_unique<screen::TCashierFunctions>(*m_screen, *this);
    screen::TCashierFunctions *functions = m_cashierFunctions.get();

    // Customer Details is checked on every road, menu item and touch key
    // alike.
    if (Action(S("Customer Details")))
        AddRunner(S("Customer Details"), [functions] { functions->CustomerDetails(true); });
    AddRunner(S("Customer Maintenance"), [this] { screen::CustomerMaintenance(*m_screen, true); });
    AddRunner(S("Top-up Refund"), [functions] { functions->TopupRefund(true); });
    AddRunner(S("Create Walk In Customer"), [functions] { functions->CreateWalkInCustomer(); });
    AddRunner(S("Sales Remark"), [functions] { functions->SalesRemark(true); });
    AddRunner(S("Change Shift"), [functions] { functions->ChangeShift(true); });
    AddRunner(S("Attendance Clocker"), [functions] { functions->AttendanceClocker(); });
    AddRunner(S("Epay_Gateways"), [functions] { functions->EpayGateways(true); });
}

// The empty optional means the picker was cancelled; an accepted code is passed on without a
// check.
std::optional<QString> TFrmKELV::PickCustomer() {
    TfrmSelectCustomer dlg(this, m_screen->Settings.ItemSearchPartial());
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Code();
}

// True needs both an accepted form and an amount text that parses as valid; the amount itself is
// not returned.
bool TFrmKELV::ShowCustomerDetails(TDataSet &customer, const screen::TCustomerDetailsView &view) {
    TfrmDebtPd form(this, customer, S("Customer Details"));
    form.SetLimitType(view.LimitTypeText);
    form.ShowAsDetails(view.PointsOnly, view.HidePoints);
    return form.exec() == QDialog::Accepted && IsValidAmount(form.PayAmount());
}

// Borrows the deposit form with its amount hidden; the result tells only whether it was accepted,
// not what was typed.
bool TFrmKELV::EditSalesRemark() {
    TfrmDeposit form(this, *m_sale, payment::CustomerModuleTaxNumbers());
    form.HideAmount();
    form.SetCaption(S("Sales Remark"));
    form.SetHeading(S("Sales Remark"));
    return form.exec() == QDialog::Accepted;
}

std::optional<std::pair<QString, QString>> TFrmKELV::PickShift() {
    TQuery shifts(S("qryShift_Change"));
    shifts.DatabaseName = S("dbGavApp");
    shifts.SetSQL(S("Select M_Code, M_Desc, M_Odesc From Mas_Shift"));
    shifts.Open();
    TLookupDialog lookup;
    // The lookup gets the address of the query, so the query is declared first and outlives it.
    lookup.LookupTable = &shifts;
    lookup.SetCaption(S("Change Shift"));
    if (!lookup.Execute(this)) return std::nullopt;
    // The pair holds the shift's code first and its description second.
    return std::make_pair(lookup.ResultValue(S("M_CODE")).toString(), lookup.ResultValue(S("M_DESC")).toString());
}

void TFrmKELV::ShowShift(const QString &label) {
    // Either label may be null and is then skipped.
    for (QLabel *l : {lblSalesShift, lblTS_SalesShift})
        if (l) l->setText(label);
}
