// The frame the cashier's line discounts share.
#include "screen/LineDiscounts.h"

#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/LogPermission.h"
#include "shell/DataRoutines.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "platform/data/LookupRoutines.h"
#include "shell/u_SysUtil.h"

namespace screen {

namespace {

// Throws rather than hand out a null module. CloseDiscountQuery tests the pointer itself instead,
// because it also runs from the vouchers' closing destructor, where an exception must not escape.
TdmFCustomer &Customer() {
    if (!dmFCustomer) throw EPosError(S("The customer module is not open."));
    return *dmFCustomer;
}

} // namespace

TLineDiscounts::TLineDiscounts(TSalesScreen &screen, ISalesScreenDialogs &dialogs)
    : Screen(screen), Sale(screen.Sale), Dialogs(dialogs) {}

// ApplyAllItems is cleared with each opening, so an "Apply All" chosen in an earlier run does not
// carry over into this one.
void TLineDiscounts::OpenDiscountQuery(const QStringList &statuses, const QString &discountType) {
    Customer().OpenDiscountList(statuses, discountType);
    Customer().ApplyAllItems = false;
}

void TLineDiscounts::CloseDiscountQuery() {
    if (dmFCustomer) dmFCustomer->qryDisc.Close();
}

// On true the callers read the chosen discount from the current row of the list, so the cursor
// must stand on it. That is why a single row is made current with First() before the dialog is
// skipped. An empty list still goes to the dialog.
bool TLineDiscounts::ChooseDiscount(TLookupSpec &lookup) {
    TDataSet *rows = lookup.LookupTable ? lookup.LookupTable : &Customer().qryDisc;
    if (HasCurrentLine() && rows->RecordCount() == 1) {
        rows->First();
        return true;
    }
    if (!HasCurrentLine()) return false;
    // With on-line printing the lines before the last are on paper already,
    // so the list offers no "Apply All".
    TLookupSpec shown = lookup;
    // Only the copy loses its button; the caller's lookup stays as it was passed.
    if (Screen.Settings.OnLinePrinting) shown.Settings.UserButton1Caption.clear();
    return Dialogs.PickFromLookup(shown);
}

// A line still being inserted does not count, so no discount lands on a half-entered item.
bool TLineDiscounts::HasCurrentLine() const {
    const TDataSet &l = Sale.TblSalesDtl;
    return l.Active() && !l.IsEmpty() && l.State() != TDataSetState::dsInsert;
}

// The offer balances come before the period offers. Only the value 1 of CalculatePwp switches the
// balances on; with PrintTotalSaving alone just the period offers are refreshed.
void TLineDiscounts::RefreshOffers() {
    const bool pwp = Sale.Settings.CalculatePwp == 1;
    if (pwp) Screen.Promotions.RecalcOfferBalance();
    if (pwp || Sale.Settings.PrintTotalSaving) {
        Screen.Promotions.RefreshPeriodOffers();
    }
}

// ApprovedBy is the user EnterFunction stored. When it is empty the logged-in user is recorded,
// and without SysUtil the name stays empty.
void TLineDiscounts::LogUse(const QString &code, const QString &description) {
    const QString by = ApprovedBy.isEmpty() && SysUtil ? SysUtil->UserID : ApprovedBy;
    LogPermission(Sale, by, code, description);
}

void TLineDiscounts::ShowOnPole(const QString &title, const QString &value) {
    const TDisplayLines lines{title, PadLeft(value, devices::PoleDisplayWidth())};
    Screen.ShowPole(lines);
    Screen.View.ShowDisplayLines(lines);
}

// Takes the net from the current line, so it has to run after the post that works the net out. The
// second row starts with item code width + quantity width + 2 blanks: widths of 13 and 5 put the "
// @" after 20 blanks.
void TLineDiscounts::PrintOnlineDiscount(const QString &description, const QString &amountText) {
    const TSaleSettings &s = Sale.Settings;
    const TDataSet &l = Sale.TblSalesDtl;
    const double net = l.FieldByName(S("SDTL_NETPRICE"))->AsFloat();
    const QString netText =
        FormatFloat(SysSettings().Formats.AmtPicture,
                    RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(net)).ToDouble());
    const QString block = PadLeft(description, 30) + PadLeft(amountText, 10) + S("\r\n") +
                          Spaces(s.ReceiptLengthItemCode + s.ReceiptLengthQty + 2) +
                          PadRight(S(" @"), s.ReceiptLengthItemPrice) + S(" ") +
                          PadLeft(netText, s.ReceiptLengthItemTotal) + S("\r\n");
    devices::PrintTextBlock(block, QString(), false, false, true, false);
}

// Gives three strings in every case, all empty when there is no line to describe.
QStringList TLineDiscounts::AmountDialogLines() const {
    const TDataSet &l = Sale.TblSalesDtl;
    if (!l.Active() || l.IsEmpty()) return {QString(), QString(), QString()};
    const QString shortDesc = l.FieldByName(S("SDTL_SHORTDESC"))->AsString();
    const TDisplayLines shown = CustomerDisplayLines(
        shortDesc, l.FieldByName(S("SDTL_NETPRICE"))->AsFloat(), l.FieldByName(S("SDTL_QTY"))->AsFloat(),
        Screen.Settings.CustomerDisplayWidth(), Screen.Settings.AmountPrefix(), Screen.CashierName,
        SysSettings().Formats.QtyPicture, SysSettings().Formats.AmtPicture);
    return {l.FieldByName(S("SDTL_BARCODE"))->AsString(), shortDesc, shown.line2};
}

// Both paths overwrite ApprovedBy, so the approval of an earlier run never reaches this run's log
// row.
void TLineDiscounts::EnterFunction(const QString &caption, const QString &right, bool fromAction) {
    if (fromAction) {
        ApprovedBy = EnterScreenFunction({caption, right}, true);
        return;
    }
    // Started by another routine: no entry and no check of its own.
    ApprovedBy = !BirApprovedBy.isEmpty() ? BirApprovedBy : SysUtil ? SysUtil->UserID : QString();
}

// The edit is cancelled before the abort, as nothing after Abort() runs and the line would
// otherwise stay open with the refused discount.
void TLineDiscounts::DiscountOverLimit(double limitPercent) {
    ui::ShowInfo(DiscountOverLimitText(limitPercent));
    if (Editing(Sale.TblSalesDtl)) Sale.TblSalesDtl.Cancel();
    Abort();
}

} // namespace screen
