/*
 * Runs the cashier's side functions around the current sale: customer lookups, remarks, shift
 * change and the start of outside programs. Answers come through Dialogs and end up in the sale
 * header, in SysUtil or on the screen's view. A sale with lines stops CustomerDetails and
 * TopupRefund with an error while its header is being edited or inserted, whereas SalesRemark,
 * ChangeShift and EpayGateways just return. Launches read store, counter, shift and user from
 * SysUtil at that moment, so a shift set by ChangeShift is the one the next launch passes on.
 */
#include "screen/CashierFunctions.h"

#include "devices/PoleDisplay.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "shell/FunctionGate.h"
#include "shell/GenRoutines.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace screen {

namespace {

const QString kFrontPos = QStringLiteral("FRONT POS SETTING");

// Names a setting the way the error texts quote it, so the reader can find the key to correct.
QString SettingName(const QString &key) { return S("[FRONT POS SETTING] ") + key + S(" in Kelv.ini"); }

// This and the next three helpers give an empty text while SysUtil does not exist, so a launch can
// still build its arguments.
QString Store() { return SysUtil ? SysUtil->StoreCode : QString(); }
QString Counter() { return SysUtil ? SysUtil->CounterCode : QString(); }
QString Shift() { return SysUtil ? SysUtil->ShiftCode : QString(); }
QString User() { return SysUtil ? SysUtil->UserID : QString(); }

} // namespace

QStringList ClockerArguments(const QString &store, const QString &counter, const QString &shift) {
    // An empty value still yields a bare "-", which keeps the later arguments in their places:
    // store 01, counter 2 and no shift give -01, -2 and -.
    return {S("-") + store, S("-") + counter, S("-") + shift};
}

QStringList EpayGatewayArguments(const QString &dayToken, const QString &store, const QString &counter,
                                 const QString &user, const QString &shift) {
    return {S("-") + dayToken, S("-") + store, S("-") + counter, S("-") + user, S("-") + shift};
}

// With the codes A, B, C: closed A gives B, and closed C gives C again, because the index is
// capped at the last entry and does not wrap. An unknown or empty closed code gives A, and an
// empty list gives an empty text.
QString ShiftAfterClosed(const QStringList &shiftCodes, const QString &closed) {
    if (shiftCodes.isEmpty()) return QString();
    const qsizetype at = shiftCodes.indexOf(closed);
    if (at < 0) return shiftCodes.first();
    return shiftCodes.at(qMin(at + 1, shiftCodes.size() - 1));
}

// ---------------------------------------------------------------- the functions

bool TCashierFunctions::SaleHasLines() const {
    TDataSet &lines = m_screen.Sale.TblSalesDtl;
    // The Active test comes first, so a closed lines dataset counts as a sale without lines.
    return lines.Active() && !lines.IsEmpty();
}

void TCashierFunctions::RefuseOpenSaleWithLines() const {
    const TDataSetState state = m_screen.Sale.tblSales.State();
    // Both conditions must hold: lines under a header that is neither in edit nor in insert state
    // do not raise the error.
    if (SaleHasLines() && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert))
        throw EPosError(S("Incomplete Transaction !"));
}

void TCashierFunctions::CustomerDetails(bool fromAction) {
    EnterScreenFunction({S("Customer Details"), S("POS002")}, fromAction);
    TdmKELV &sale = m_screen.Sale;
    m_screen.CanCloseSale();
    RefuseOpenSaleWithLines();
    const std::optional<QString> picked = Dialogs.PickCustomer();
    // The order of the tests matters, as picked is only read once it is known to hold a value. A
    // cancelled pick, an absent customer module and a customer that cannot be opened all end the
    // same way, with the customer taken off the sale.
    if (!picked || !dmFCustomer || !dmFCustomer->OpenCustomer(picked->trimmed())) {
        sale.ResetCustomer();
        return;
    }
    TQuery &c = dmFCustomer->qryCustomer;
    const QString limitType = c.FieldByName(S("M_LIMITTYPE"))->AsString().trimmed().toUpper();
    // Without SysUtil the function behaves as if CustCalculate were on and skips the debt checks
    // below.
    const bool custCalculate = !SysUtil || SysUtil->CustCalculate;
    if (!custCalculate) {
        // This exit leaves the sale's customer as it was, unlike a cancelled pick or a dialog not
        // ended with OK.
        if (limitType != QLatin1String("D")) {
            ui::ShowInfo(S("Not A Debt Customer !"));
            return;
        }
        // The notice does not end the function; the details are still shown afterwards.
        if (!(c.FieldByName(S("DebtAmt"))->AsCurrency() > Currency())) ui::ShowInfo(S("No Previous Debt Found "));
    }
    TCustomerDetailsView view;
    view.LimitTypeText = limitType == QLatin1String("D")   ? S("DEBT LIMIT")
                         : limitType == QLatin1String("S") ? S("SALES LIMIT")
                                                           : S("NONE");
    view.PointsOnly = limitType == QLatin1String("N");
    view.HidePoints = view.PointsOnly && !custCalculate;
    const bool ok = Dialogs.ShowCustomerDetails(c, view);
    if (!ok) sale.ResetCustomer();
}

void TCashierFunctions::TopupRefund(bool fromAction) {
    EnterScreenFunction({S("Top-up Refund"), S("TOUPRF")}, fromAction);
    m_screen.CanCloseSale();
    RefuseOpenSaleWithLines();
    const int selection = KelvInt(kFrontPos, S("CUSTOMER PAYMENT SELECTION"), 2);
    // Tested before the picker opens, so the cashier is not asked for a customer when the setting
    // rules the function out. A missing setting reads as 2 and passes.
    if (selection != 1 && selection != 2) throw EPosError(S("Prepaid Not In Use !"));
    const std::optional<QString> picked = Dialogs.PickCustomer();
    // A cancelled or failed pick ends here without touching the sale's customer, where
    // CustomerDetails would reset it.
    if (!picked || !dmFCustomer || !dmFCustomer->OpenCustomer(picked->trimmed())) return;
    const QString prepaid = dmFCustomer->qryCustomer.FieldByName(S("M_PREPAID"))->AsString().trimmed();
    if (prepaid.compare(QLatin1String("T"), Qt::CaseInsensitive) != 0) ui::ShowInfo(S("Not A Prepaid Customer !"));
    // The refund itself is not carried out: starting the customer payment
    // from here would run a top-up, which raises the balance.
}

void TCashierFunctions::CreateWalkInCustomer() {
    const TOutsideProgram p = OutsideProgramFromSetting(kWalkInProgramKey, QString());
    // This program has no default, so a key that was not set and a program that was not found get
    // separate messages: the first names the key, the second the path looked for.
    if (p.NotSet)
        throw EPosError(S("Create Walk In Customer is not set up.\nSet ") + SettingName(kWalkInProgramKey) +
                        S(" to the program that creates a walk-in customer."));
    if (p.Program.isEmpty()) throw EPosError(QDir::toNativeSeparators(p.Missing) + S(" Not Found !"));
    int seconds = KelvInt(kFrontPos, kWalkInTimeoutKey, 600);
    // A zero or negative setting falls back to 600 seconds, so the wait always has a positive
    // limit.
    if (seconds <= 0) seconds = 600;
    process::Options options;
    options.workingFolder = SysSettings().Paths.AppPath;
    // The setting is in seconds and the option in milliseconds: 600 becomes 600000.
    options.timeoutMs = seconds * 1000;
    options.keepEventsFlowing = true;
    const process::Result r = process::RunAndWait(p.Program, {}, options);
    // The outcome is tested in the order not started, timed out, crashed, and each throws its own
    // text. A return without an exception means none of the three was reported.
    if (!r.started)
        throw EPosError(S("The walk-in customer program could not be started (") + r.error + S(").\nCheck ") +
                        SettingName(kWalkInProgramKey) + S("."));
    if (r.timedOut)
        throw EPosError(
            S("The walk-in customer program did not finish within %1 seconds and was stopped.").arg(seconds));
    if (r.crashed) throw EPosError(S("The walk-in customer program stopped abnormally."));
}

void TCashierFunctions::SalesRemark(bool fromAction) {
    if (SaleHasLines()) return;
    EnterScreenFunction({S("Sales Remark"), QString()}, fromAction);
    TDataSet &h = m_screen.Sale.tblSales;
    static const std::array<const char *, 3> fields = {"SALES_REMARK1", "SALES_REMARK2", "SALES_REMARK3"};
    std::array<QString, 3> kept;
    // The remarks are copied before the dialog opens, since these copies are what both restore
    // loops below write back.
    for (size_t i = 0; i < fields.size(); ++i) kept[i] = h.FieldByName(S(fields[i]))->AsString();
    EnsureEdit(h);
    bool ok = false;
    try {
        ok = Dialogs.EditSalesRemark();
    } catch (...) {
        ok = false;
        // The header is put into edit state again because the dialog may have left that state, and
        // the fields must be writable for the restore. The exception then goes on to the caller.
        EnsureEdit(h);
        for (size_t i = 0; i < fields.size(); ++i) h.FieldByName(S(fields[i]))->SetAsString(kept[i]);
        throw;
    }
    if (ok) return;
    EnsureEdit(h);
    for (size_t i = 0; i < fields.size(); ++i) h.FieldByName(S(fields[i]))->SetAsString(kept[i]);
}

void TCashierFunctions::ChangeShift(bool fromAction) {
    if (SaleHasLines()) return;
    EnterScreenFunction({S("Change Shift"), QString()}, fromAction);
    const auto picked = Dialogs.PickShift();
    if (!picked) return;
    QString code = picked->first.trimmed();
    QString label = picked->second;
    // With this switch on, the cashier's pick only confirms the change and the code comes from the
    // shift order. If shift 2 was closed last among 1, 2 and 3, the result is 3 even when 1 was
    // picked.
    if (KelvBool(S("CLOSING REPORT"), S("AUTO_SHIFT_RUNNING"), false)) {
        // The shifts run in their order after the one closed last, whichever
        // the cashier picked.
        TQuery q(S("qryShiftOrder"));
        q.DatabaseName = S("dbGavApp");
        q.SetSQL(S("Select M_CODE from MAS_SHIFT Order by M_CODE"));
        q.Open();
        QStringList codes;
        for (q.First(); !q.Eof(); q.Next()) codes << q.FieldByName(S("M_CODE"))->AsString().trimmed();
        code = ShiftAfterClosed(codes, KelvString(S("EOS"), S("EOS_SHIFT_CLOSED"), QString()).trimmed());
        // The picked label belongs to the picked shift, so the computed code takes its place on
        // the screen.
        label = code;
    }
    if (SysUtil) SysUtil->ShiftCode = code;
    // Only the displayed label is cut to 16 characters; the code is stored in full.
    m_screen.View.ShowShift(label.left(16));
    TDataSet &h = m_screen.Sale.tblSales;
    // SysUtil carries the new shift in any case; the header takes it only while its dataset is
    // open, and is left in edit state without a post.
    if (h.Active()) {
        EnsureEdit(h);
        h.FieldByName(S("SALES_SHIFT"))->SetAsString(code);
    }
}

void TCashierFunctions::AttendanceClocker() {
    const TOutsideProgram p = OutsideProgramFromSetting(kClockerProgramKey, S("pjtClocker.EXE"));
    // Program is empty both for an unset key and for a file that is not there. The message gives a
    // path only in the second case.
    if (p.Program.isEmpty()) {
        ui::ShowWarning(S("The attendance clocker program is not there: ") +
                        QDir::toNativeSeparators(p.NotSet ? QString() : p.Missing) + S("\nCheck ") +
                        SettingName(kClockerProgramKey) + S("."));
        return;
    }
    QString error;
    // The clocker works in the program folder, and success here means only that it started, as
    // nobody waits for its end.
    if (!process::StartDetached(p.Program, ClockerArguments(Store(), Counter(), Shift()), SysSettings().Paths.AppPath,
                                &error))
        ui::ShowWarning(S("The attendance clocker could not be started: ") + error);
}

bool TCashierFunctions::EpayGateways(bool fromAction) {
    if (SaleHasLines()) return false;
    EnterScreenFunction({S("Epay_Gateways"), QString()}, fromAction);
    // The customer display changes before the program is looked up, so it shows this text even
    // when the function then returns false.
    devices::ShowCustomerDisplay(S("EPAY_GATEWAYS\r\n "), false);
    const TOutsideProgram p = OutsideProgramFromSetting(kEpayGatewayProgramKey, S("Epay/Epay.exe"));
    if (p.Program.isEmpty()) return false;
    const QStringList arguments = EpayGatewayArguments(DailyLaunchTokenText(), Store(), Counter(), User(), Shift());
    QString error;
    // The gateway runs with its own folder as working folder, unlike the clocker.
    if (process::StartDetached(p.Program, arguments, QFileInfo(p.Program).absolutePath(), &error)) return true;
    ui::ShowWarning(S("The e-payment gateway could not be started: ") + error);
    return false;
}

} // namespace screen
