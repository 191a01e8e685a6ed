/*
 * Holds the table of tender actions with their shortcut keys, and the work behind several tender
 * functions: fast cash, tax exemption, customer details, marking loaded orders and the Escape
 * decision. The table's order ties captions, Kelv.ini keys and shortcuts together, so the lookup
 * and the key loading both depend on it. The other functions stand alone and work on the screen or
 * sale they are given. Those that refuse a step at the tender show a message and leave by Abort,
 * so their callers must let that exception pass.
 */
#include "payment/TenderActions.h"

#include "payment/PaymentDb.h"
#include "payment/PaymentScreen.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/data/DataSet.h"
#include "platform/data/DBDataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "sale/SaleWrite.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"

namespace payment {

// The order is binding: ShortcutOf pairs the shortcut at a position with the action at the same
// position. The captions double as key names in the ini section, down to the double blank in
// "Store Voucher  ( % )", so a changed caption no longer finds its stored key. The last value is
// the tax exemption code, 0 for actions that exempt nothing; 12 stands for taxes 1 and 2, 7 for
// all.
const std::vector<TTenderAction> &TenderActions() {
    static const std::vector<TTenderAction> actions = {
        {S("acPymtDeposit"), S("Deposit"), S("Deposit"), 0},
        {S("acPymtSuspend"), S("Suspend"), S("Suspend"), 0},
        {S("acPymtConclude"), S("Conclude"), S("Confirm"), 0},
        {S("acPymtCompleteDep"), S("Complete Deposit"), S("Complete Deposit"), 0},
        {S("acPymtDiscountPcn"), S("Subtotal Discount (%)"), S("Sub Disc %"), 0},
        {S("acPymtDiscountAmt"), S("Subtotal Discount (-)"), S("Sub Disc -"), 0},
        {S("acPymtDiscountVoid"), S("Subtotal Discount Void"), S("Void Disc"), 0},
        {S("acPymtPremium"), S("Premium"), S("Premium %"), 0},
        {S("acPymtPremiumAmt"), S("Premium Amount"), S("Premium -"), 0},
        {S("acPymtViewRcpt"), S("ViewRcpt"), S("Rcpt"), 0},
        {S("acPymtSelect_Customer"), S("Select Customer"), S("Customer"), 0},
        {S("acHelpScreen"), S("Help Screen"), S("Help"), 0},
        {S("AcFastTender5"), S("Fast Tender 5.00"), QString(), 0},
        {S("AcFastTender10"), S("Fast Tender 10.00"), QString(), 0},
        {S("acFastTender50"), S("Fast Tender 50.00"), QString(), 0},
        {S("AcFastTender100"), S("Fast Tender 100.00"), QString(), 0},
        {S("acForeignCurr"), S("Foreign Currency"), S("Foreign Curr"), 0},
        {S("acPymtStoreVoucherPcn"), S("Store Voucher  ( % )"), S("Store Voucher %"), 0},
        {S("acPymtStoreVoucherAmt"), S("Store Voucher  ( - )"), S("Store Voucher -"), 0},
        {S("acTaxExemptAll"), S("Tax Exempt All"), QString(), 7},
        {S("acTaxExempt1"), S("Tax Exempt 1"), QString(), 1},
        {S("acTaxExempt2"), S("Tax Exempt 2"), QString(), 2},
        {S("acTaxExempt3"), S("Tax Exempt 3"), QString(), 3},
        {S("acTaxExempt4"), S("Tax Exempt 4"), QString(), 4},
        {S("acTaxExempt12"), S("Tax Exempt 1,2"), QString(), 12},
        {S("acTaxExempt13"), S("Tax Exempt 1,3"), QString(), 13},
        {S("acTaxExempt14"), S("Tax Exempt 1,4"), QString(), 14},
        {S("acTaxExempt23"), S("Tax Exempt 2,3"), QString(), 23},
        {S("acPymtGiftVoucher"), S("Gift Voucher"), S("Gift Voucher"), 0},
        {S("acCustomerAddress"), S("Customer Address"), S("Customer Address"), 0},
    };
    return actions;
}

// The comparison is case-sensitive and the table mixes both spellings: "AcFastTender10" is found,
// "acFastTender10" gives null. The pointer leads into the static table and stays valid while the
// program runs.
const TTenderAction *FindTenderAction(const QString &name) {
    for (const TTenderAction &a : TenderActions())
        if (a.Name == name) return &a;
    return nullptr;
}

// The loop is bounded by both lists, so an action beyond the end of a shorter shortcut list gets
// 0, the same as an unknown name.
int TTenderKeys::ShortcutOf(const QString &name) const {
    const auto &all = TenderActions();
    for (size_t i = 0; i < all.size() && i < size_t(Shortcuts.size()); ++i)
        if (all[i].Name == name) return Shortcuts[int(i)];
    return 0;
}

namespace {

QStringList TenderActionCaptions() {
    QStringList captions;
    for (const TTenderAction &a : TenderActions()) captions << a.Caption;
    return captions;
}

// Every caption as 0 in the actions' order and nothing besides: what the
// first start of an earlier version wrote. The setup writes more keys (the
// currency picks), so a section the shop set itself is never taken for it.
bool OnlyFirstStartZeros(const TIniFile &kelv, const QStringList &captions) {
    // Compares order and number as well as names, so one extra, absent or moved key is enough to
    // keep the section as it is.
    if (kelv.ReadSection(kTenderKeySection) != captions) return false;
    for (const QString &caption : captions)
        if (kelv.ReadString(kTenderKeySection, caption, QString()) != QLatin1String("0")) return false;
    return true;
}

} // namespace

// Reads the shop's keys, or writes the defaults when the section is absent or holds nothing but
// zeros. The captions are handed over in table order, which is the order ShortcutOf counts on.
TTenderKeys LoadTenderKeys(TIniFile &kelv) {
    TTenderKeys keys;
    const QStringList captions = TenderActionCaptions();
    const bool exists = kelv.SectionExists(kTenderKeySection);
    if (!exists || OnlyFirstStartZeros(kelv, captions)) {
        keys.Shortcuts = WriteDefaultFunctionKeys(kelv, kTenderKeySection, captions);
        kelv.UpdateFile();
        // Tells the caller about a section that was not there before; replacing one full of zeros
        // reports false.
        keys.DefaultsWritten = !exists;
        return keys;
    }
    keys.Shortcuts = ReadFunctionKeys(kelv, kTenderKeySection, captions);
    return keys;
}

// Decides which buttons the bar offers by the function codes held. The void follows the percent
// discount because DiscountVoid checks that same right.
TFunctionBar FunctionBarFor(bool edcTerminalChecked, bool useEdc) {
    TFunctionBar bar;
    bar.Suspend = HoldsFunctionCode(S("SUSPEN"));
    bar.Deposit = HoldsFunctionCode(S("DEPOST"));
    bar.DiscountPcn = HoldsFunctionCode(S("SUBDSP"));
    bar.DiscountAmt = HoldsFunctionCode(S("SUBDSM"));
    bar.DiscountVoid = bar.DiscountPcn;
    bar.Edc = edcTerminalChecked && useEdc;
    return bar;
}

void RequirePositiveAmount(TPaymentScreen &screen, const QString &message) {
    const std::optional<Currency> typed = screen.TypedAmountValue();
    // No value, zero and a negative amount all end the same way, with the caller's message and an
    // abort.
    if (typed && *typed > Currency()) return;
    ui::ShowInfo(message);
    Abort();
}

// Pays the given amount in cash: finds the cash type, highlights and validates it, fills in the
// amount and then runs conclude. Conclude is called on the full path alone; a type that fails
// validation returns quietly before the amount is written.
void FastTender(TPaymentScreen &screen, Currency amount, const std::function<void()> &conclude) {
    if (amount <= Currency()) {
        ui::ShowInfo(S("Operation Not Allow !"));
        Abort();
    }
    // Among several types marked CS the one with the lowest sequence number comes first.
    const QVariant cash =
        ConnectedDb("dbGavApp")
            .SelectValue(S("Select M_DESC from MAS_PAYMENT where M_PAYTYPE = ? order by M_SEQNO"), {S("CS")});
    // A cash type that is not defined and one the screen's list does not offer are treated alike.
    if (cash.isNull() || !screen.SelectCaption(cash.toString())) {
        screen.View().FocusList();
        ui::ShowWarning(S("[CASH] Payment Type Not Define !"));
        Abort();
    }
    // The cash type is highlighted before it is validated, so the payment row
    // takes the type it is paid with.
    if (!screen.ValidatePayType(false)) return;
    TDataSet &p = screen.Sale().tblsPymt;
    if (p.State() == TDataSetState::dsBrowse) p.Edit();
    // The payment row and the entry text both get the amount before conclude runs, so the two
    // agree: 50 is written to the row and shown as "50.00" under a "#0.00" picture.
    p.FieldByName(S("PYMT_PAYAMT"))->SetAsCurrency(amount);
    screen.AmountText = FormatFloat(screen.AmountPicture, amount.ToDouble());
    screen.View().AmountChanged();
    conclude();
}

// An unknown store gives an empty code, which IsInterStateGstNo answers with false.
QString GetStoreStateCode(const QString &store) {
    const QVariant code =
        ConnectedDb("dbGavSys").SelectValue(S("Select M_STATECODE from MAS_STORE where M_CODE = ?"), {store});
    return code.isNull() ? QString() : code.toString().trimmed();
}

// Compares the start of the tax number with the state code, over the code's own length. For state
// "27" a number starting with "27" gives false and one starting with "29" gives true; a blank
// number also gives true, as its start is not "27".
bool IsInterStateGstNo(const QString &stateCode, const QString &gstNo) {
    const QString state = stateCode.trimmed();
    if (state.isEmpty()) return false;
    return gstNo.trimmed().left(int(state.size())) != state;
}

// Pads the code to two digits: 7 gives "EXMP07" and 12 gives "EXMP12".
QString TaxExemptRight(int code) { return S("EXMP") + QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')); }

// Goes through the sale's lines from the first to the last, reapplies the exemption at each and
// prints the exemption line once afterwards. The log entry and the right check belong to calls
// from an action; other callers get neither. Both come before the controls are disabled, so a
// refused right leaves the display alone.
void ApplyTaxExemptKey(TdmKELV &sale, int code, const QString &caption, bool fromAction) {
    if (fromAction) {
        if (dmFBackEnd) dmFBackEnd->WriteAuditRoll(S("Login To ") + caption);
        CheckFunctionAccess(TaxExemptRight(code), caption, true);
    }
    TDataSet &lines = sale.TblSalesDtl;
    lines.DisableControls();
    try {
        lines.First();
        while (!lines.Eof()) {
            sale.ReapplyTaxExempt(1, code);
            lines.Next();
        }
        sale.PrintTaxExemptLine(0);
    } catch (...) {
        // The controls have to be enabled again on the failing path too, or the display of the
        // lines would stay frozen after the error.
        lines.EnableControls();
        throw;
    }
    lines.EnableControls();
}

// Take and Restore match values to fields by position in this list, so a kept set is meaningful
// only against the same order.
const QStringList &TCustomerAddressKeep::CustomerAddressFields() {
    static const QStringList fields = {S("SALES_LOCKER"),        S("SALES_CUSTOMERDESC"),  S("SALES_OPENMEMB_NAME"),
                                       S("SALES_CUSTOMERADD1"),  S("SALES_CUSTOMERADD2"),  S("SALES_CUSTOMERADD3"),
                                       S("SALES_CUSTOMERADD4"),  S("SALES_CUSTOMERTEL"),   S("SALES_CUSTOMERPTC"),
                                       S("SALES_CUSTOMERREGNO"), S("SALES_CUSTOMERGSTNO"), S("SALES_OPENMEMB_CODE"),
                                       S("SALES_OPENMEMB_TYPE")};
    return fields;
}

TCustomerAddressKeep TCustomerAddressKeep::Take(TdmKELV &sale) {
    TCustomerAddressKeep keep;
    for (const QString &f : CustomerAddressFields()) keep.Values << sale.tblSales.FieldByName(f)->AsString();
    // The position is looked up by name, so fields can be added to the list without touching this
    // rule: a blank member code is kept as "COMPANY".
    const int code = int(CustomerAddressFields().indexOf(S("SALES_OPENMEMB_CODE")));
    if (keep.Values[code].trimmed().isEmpty()) keep.Values[code] = S("COMPANY");
    return keep;
}

void TCustomerAddressKeep::Restore(TdmKELV &sale, bool bir) const {
    TDataSet &h = sale.tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    const QStringList &fields = CustomerAddressFields();
    // Stops at the shorter of the two lists, so an empty keep writes no field.
    for (int i = 0; i < fields.size() && i < Values.size(); ++i) {
        QString v = Values[i];
        // Take does not leave this code blank, so a blank one comes from values set outside it.
        if (bir && fields[i] == QLatin1String("SALES_OPENMEMB_CODE") && v.trimmed().isEmpty()) v = S("-");
        h.FieldByName(fields[i])->SetAsString(v);
    }
}

// Overwrites the whole function status with 40 characters, all "0" but for the customer kind at
// index 32, and returns the label for the matching ID number. "PWD" puts "2" there and returns
// "PWD ID:"; an empty or unknown kind, or one in lower case, leaves "0" and returns "TIN:".
QString PrepareCustomerInformation(TdmKELV &sale, const QString &birDiscountKind) {
    QString kind = S("0"), caption = S("TIN:");
    if (birDiscountKind == QLatin1String("SC")) {
        kind = S("1");
        caption = S("OSCA ID:");
    } else if (birDiscountKind == QLatin1String("PWD")) {
        kind = S("2");
        caption = S("PWD ID:");
    } else if (birDiscountKind == QLatin1String("DIPLOMAT")) {
        kind = S("3");
        caption = S("DIPLOMAT ID:");
    }
    QString status(40, QLatin1Char('0'));
    status[32] = kind[0];
    TDataSet &h = sale.tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName(S("SALES_FUNCSTATUS"))->SetAsString(status);
    return caption;
}

// Collects the distinct order numbers from the sale's stored lines, marks each in both stock
// ledgers and notes up to three on the sale header. The lines must therefore be in the front
// database before this is called.
void MarkLoadedOrders(TSaleWrite &write, const QString &store, const QString &ctrNo, const QString &transNo) {
    TDatabase &front = *write.Sale().tblSales.Database();
    TDatabase &stock = ConnectedDb("dbGavStk");
    // Checked before the first update, so a call outside such a write changes nothing in either
    // database.
    if (!write.Covers(front) || !write.Covers(stock))
        throw EPosError(S("The loaded orders are marked only in a write of the sale over the front and the stock "
                          "database"));
    // The number is padded to ten digits here but passed as an integer to the queries. Store "01",
    // counter "02" and transaction "123" give "01/02/0000000123".
    const QString invoice = store + S("/") + ctrNo + S("/") + transNo.rightJustified(10, QLatin1Char('0'));

    QStringList orders;
    {
        TQuery q(S("qryLoadedOrders"));
        q.DatabaseName = front.AliasName();
        q.SetSQL(S("Select distinct SDTL_STATUSDESC from pos_salesdtl Where sdtl_store = :store AND sdtl_ctrno = "
                   ":ctrno AND sdtl_transno = :transno AND coalesce(SDTL_STATUSDESC,'') <> ''"));
        q.ParamByName(S("store"))->SetAsString(store);
        q.ParamByName(S("ctrno"))->SetAsString(ctrNo);
        q.ParamByName(S("transno"))->SetAsInteger(transNo.toInt());
        q.Open();
        // The numbers are read out in full and the query closed before the updates begin.
        for (; !q.Eof(); q.Next()) orders << q.Fields(0)->AsString();
        q.Close();
    }
    // A fourth order and those after it are still marked in the ledgers but get no remark. The
    // index picks the column, so orders 0 to 2 go to SALES_REMARK1 to SALES_REMARK3.
    for (int i = 0; i < orders.size(); ++i) {
        const QString &id = orders[i];
        stock.ExecSQL(S("Update STK_MLEDGER Set S_STATUS = 'P', S_INVOICENO = ? Where S_ID = ?"), {invoice, id});
        stock.ExecSQL(S("Update STK_SLEDGER Set S_STATUS = 'P' Where S_ID = ?"), {id});
        // The header names the first three orders.
        if (i < 3)
            front.ExecSQL(QStringLiteral("Update Pos_Sales set SALES_REMARK%1 = ? where sales_Store = ? and "
                                         "sales_CtrNo = ? and sales_TransNo = ?")
                              .arg(i + 1),
                          {id, store, ctrNo, transNo.toInt()});
    }
}

// A sale with a net of zero skips the balance test and goes straight to the choice at the end.
// Otherwise a settled balance, or one above zero with neither refund setting on, returns the
// decision as it was constructed.
TEscapeDecision DecideEscape(Currency netSales, const QString &balanceText, bool paymentReady, bool refundAtTender,
                             bool refundOnSingleItem) {
    TEscapeDecision d;
    if (netSales != Currency()) {
        QString text = balanceText;
        text.remove(QLatin1Char(','));
        bool ok = false;
        const double balance = text.trimmed().toDouble(&ok);
        // Text that is no number counts as 0 and so ends like a settled balance.
        const Currency b = Currency::FromDouble(ok ? balance : 0.0);
        if (b == Currency()) return d;
        if (b > Currency() && !refundAtTender && !refundOnSingleItem) return d;
    }
    // Reached with a zero net, a balance below zero, or one above zero under a refund setting.
    // With "-5.00", a payment that is not ready and refundAtTender on, the result is the switch to
    // refund only, not a close.
    if (paymentReady)
        d.Close = true;
    else
        d.SwitchRefundOnly = refundAtTender;
    return d;
}

} // namespace payment
