/*
 * Runs three functions of the sales screen: starting a new sale, voiding a finished one and
 * recalling a suspended one. A void goes from the cashier's choice through checks of status,
 * vouchers, serial numbers and deposits to WriteVoid, which changes the front and stock databases
 * in one distributed transaction; drawer, CRM, pole display, stock and receipt follow after the
 * commit. Void and recall both borrow the sale module's shared tables, and guard objects take the
 * filters and lookup columns off again when the function ends, also by an exception.
 */
#include "screen/SaleFunctions.h"

#include "platform/Latin1.h"
#include "screen/ItemFunctions.h"

#include "devices/PoleDisplay.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "sale/dm_NewSalesDisc.h"
#include "screen/ItemFunctions.h"
#include "screen/LogPermission.h"
#include "screen/SalesScreen.h"
#include "screen/ScreenDisplay.h"
#include "shell/FunctionGate.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <optional>

namespace screen {

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kNotAllow = QStringLiteral("Transaction Void Not Allow !");

// Without SysUtil the code is empty, so callers need no null check of their own.
QString LoginStore() { return SysUtil ? SysUtil->StoreCode : QString(); }
QString LoginCounter() { return SysUtil ? SysUtil->CounterCode : QString(); }

// Uses the connection tblSales is bound to, so direct statements reach the same database as the
// sale tables. It opens a closed connection and throws when there is none, so callers may use the
// reference unchecked.
TDatabase &FrontDb(TdmKELV &sale) {
    TDatabase *db = sale.tblSales.Database();
    if (!db) throw EDatabaseError(S("The front POS database is not connected."));
    if (!db->Connected()) db->Open();
    return *db;
}

TDatabase &StockDb() {
    TDatabase *db = TDatabase::FindByAlias(S("dbGavStk"));
    if (!db) throw EDatabaseError(S("The stock database is not connected."));
    if (!db->Connected()) db->Open();
    return *db;
}

// A sale with lines that is still being rung up must be finished or voided
// before a function that replaces it on the screen.
void RefuseSaleBeingRungUp(TdmKELV &sale) {
    // Both conditions count: a header in edit state without lines is a sale not yet begun, and may
    // be replaced without asking the cashier to finish it.
    if (Editing(sale.tblSales) && !sale.TblSalesDtl.IsEmpty()) throw EPosError(S("Incomplete Transaction !"));
}

double RoundedAmount(double x) {
    return RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(x)).ToDouble();
}

void TovLog(const QString &text) {
    if (dmFBackEnd) dmFBackEnd->WriteTovLog(text);
}

// The customer balance columns move together: day, month, year and total;
// each move is logged.
void AddToBalance(TDatabase &stock, const QString &customer, std::initializer_list<const char *> fields, double amount,
                  const char *logField) {
    // A zero amount leaves both the balance row and the log untouched, so callers can pass sums
    // without testing them first.
    if (amount == 0) return;
    AddToCustomerBalance(stock, customer, fields, Currency::FromDouble(amount));
    // The log takes one field name for the whole group, while the balance update moves every
    // column listed in fields. Without the back-end module the balance still moves and just the
    // log entry is left out.
    if (dmFBackEnd)
        dmFBackEnd->UpdateCustomerBal(S("SAL_CUSTOMER_LOG"), customer, S(logField), Currency::FromDouble(amount),
                                      Currency());
}

// Puts a filter on one of the module's lists for the time a function shows
// it, and takes it off again however the function ends.
struct ListFilter {
    TTable &table;
    ListFilter(TTable &t, std::function<void(TDataSet *, bool &)> accept) : table(t) {
        // The table stays closed after this; the caller opens it once the filter is set, so the
        // rows it reads have passed the filter.
        table.Close();
        table.OnFilterRecord = std::move(accept);
        table.Filtered = true;
    }
    ~ListFilter() {
        // A destructor must not let an exception out, least of all while another one is unwinding
        // the stack. A failed Close is therefore swallowed, and the filter is still taken off
        // below.
        try {
            table.Close();
        } catch (const std::exception &) {
            // Reopened by the next use.
        }
        table.OnFilterRecord = nullptr;
        table.Filtered = false;
    }
    ListFilter(const ListFilter &) = delete;
    ListFilter &operator=(const ListFilter &) = delete;
};

// A column a list looks up in a table of another module for the time a
// function shows the list: that module may be gone by the list's next use.
struct ListLookup {
    TTable &table;
    const QString name;
    ListLookup(TTable &t, const QString &field, TDataSet *source, const QString &key, const QString &sourceKey,
               const QString &result)
        : table(t), name(field) {
        table.Close();
        // A column whose removal failed last time would still point at the earlier source, so it
        // goes before the new one is added.
        if (table.FindField(name)) table.RemoveCalcField(name);
        // With a null source no column is added, and the list opens without it.
        if (source) table.AddLookupField(name, TFieldType::ftString, source, key, sourceKey, result, 40);
    }
    ~ListLookup() {
        try {
            table.Close();
            if (table.FindField(name)) table.RemoveCalcField(name);
        } catch (const std::exception &) {
            // Replaced by the next use.
        }
    }
    ListLookup(const ListLookup &) = delete;
    ListLookup &operator=(const ListLookup &) = delete;
};

} // namespace

TSaleFunctions::TSaleFunctions(TSalesScreen &screen, ISalesScreenDialogs &dialogs, ISaleFunctionPrograms &programs)
    : Screen(screen), Sale(screen.Sale), Dialogs(dialogs), Programs(programs) {}

bool TSaleFunctions::CheckNoSaleInProgress() { return Screen.CanCloseSale(); }

void TSaleFunctions::NewSales(bool fromAction) {
    Sale.ClearTaxExemptActions();
    EnterScreenFunction({S("New Sales"), QString()}, fromAction);
    // The cashier may keep the sale being rung up: it stays as it is.
    if (!Screen.NewSales()) return;
    TDataSet &h = Sale.tblSales;
    // The status is written just when the header is being edited and holds something else, so a
    // header already at "NS" gets no needless field change.
    if (Editing(h) && h.FieldByName(S("SALES_STATUS"))->AsString().trimmed() != QLatin1String("NS"))
        h.FieldByName(S("SALES_STATUS"))->SetAsString(S("NS"));
    Sale.ScreenView().SetPurchaseWithPurchase(false);
}

// ---------------------------------------------------------------- transaction void

bool TSaleFunctions::VoidStatusAllowed(const TVoidTarget &t) {
    TDatabase &db = FrontDb(Sale);
    const QVariantList key{t.Store, t.CtrNo, t.TransNo};
    // Only "LO" and "LR" sales are tested for a close date and for the update mark; other statuses
    // go straight to the count of returned lines below.
    if (t.Status == QLatin1String("LO") || t.Status == QLatin1String("LR")) {
        const QVariant closed = db.SelectValue(
            S("Select SALES_CLOSEDATE from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and SALES_TRANSNO = ?"),
            key);
        if (closed.isValid() && !closed.isNull()) {
            ui::ShowError(S("Closing Already Done !") + S("\r\n") + kNotAllow);
            return false;
        }
        const QString updated =
            db.SelectValue(S("Select SALES_UPDATE from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and "
                             "SALES_TRANSNO = ?"),
                           key)
                .toString()
                .trimmed();
        if (updated == QLatin1String("T")) {
            ui::ShowError(S("Sales Already Updated !") + S("\r\n") + kNotAllow);
            return false;
        }
    }
    // Counted whatever the sale's own status is: a single line with status "LR" is enough to
    // refuse the void.
    const int returns = db.SelectValue(S("Select count(*) from Pos_SalesDtl Where sdtl_Store = ? and sdtl_CtrNo = ? "
                                         "and sdtl_TransNo = ? and sdtl_Status = 'LR'"),
                                       key)
                            .toInt();
    if (returns > 0) {
        ui::ShowError(S("Found Loan Return Item !") + S("\r\n") + kNotAllow);
        return false;
    }
    return true;
}

// Fills voucherIds with the IDs of the sale's "VST" payments for WriteVoid to change later. The
// list is emptied at the start and again on refusal, so the caller never keeps IDs from an earlier
// sale or a refused one.
bool TSaleFunctions::CollectVoidVouchers(const TVoidTarget &t, QStringList &voucherIds) {
    voucherIds.clear();
    TQuery q(S("qryVoidVouchers"));
    q.SetDatabase(&FrontDb(Sale));
    q.SetSQL(S("Select PYMT_VCID from Pos_Payment Where Pymt_Store = :store and Pymt_CtrNo = :ctr and "
               "Pymt_TransNo = :trans and Pymt_Status = 'NS' and PYMT_VCTYPE = 'VST'"));
    q.ParamByName(S("store"))->SetAsString(t.Store);
    q.ParamByName(S("ctr"))->SetAsString(t.CtrNo);
    q.ParamByName(S("trans"))->SetAsInteger(t.TransNo);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) voucherIds << q.FieldByName(S("PYMT_VCID"))->AsString();
    q.Close();
    // A sale paid without such vouchers passes even in backup mode, because the void then has no
    // voucher to update.
    if (voucherIds.isEmpty()) return true;
    if (SysSettings().Office.UsingBackupLocation) {
        ui::ShowError(S("Payment Contain Voucher !\r\nTransaction Void Under Backup Mode Not Allow !"));
        voucherIds.clear();
        return false;
    }
    return true;
}

// Asks the stock database's PRC_VLD_SN about each serial number line of the sale. An empty answer
// means no objection; the first text that comes back ends the loop and is shown to the cashier as
// the reason. Without on-line stock nothing is asked.
bool TSaleFunctions::VoidSerialsAllowed(const TVoidTarget &t) {
    if (!Sale.UseOnlineStock) return true;
    TQuery lines(S("qryVoidSerials"));
    lines.SetDatabase(&FrontDb(Sale));
    lines.SetSQL(S("Select * from Pos_SubDtl Where sd_Store = :store and sd_CtrNo = :ctr and sd_TransNo = :trans "
                   "and sd_Type = 'SNI'"));
    lines.ParamByName(S("store"))->SetAsString(t.Store);
    lines.ParamByName(S("ctr"))->SetAsString(t.CtrNo);
    lines.ParamByName(S("trans"))->SetAsInteger(t.TransNo);
    lines.Open();
    TDatabase &stock = StockDb();
    QString reason;
    for (lines.First(); !lines.Eof() && reason.isEmpty(); lines.Next()) {
        auto f = [&lines](const char *name) { return lines.FieldByName(S(name))->AsString(); };
        // SD_HMPLULINKID takes precedence when it is not blank. With "A1" there and "B2" in
        // SD_PLULINKID the check gets "A1"; with blanks in the first it gets "B2".
        const QString link = f("SD_HMPLULINKID").trimmed().isEmpty() ? f("SD_PLULINKID") : f("SD_HMPLULINKID");
        reason = stock
                     .SelectValue(
                         S("Select * from PRC_VLD_SN ( ?, ?, ?, ?, ?, ?, ?, ?, ? )"),
                         {S("VOID"), t.Store, link, f("SD_SN"), f("SD_QTY"), QString(), S("F"), QString(), QString()})
                     .toString()
                     .trimmed();
    }
    lines.Close();
    if (reason.isEmpty()) return true;
    ui::ShowError(S("Transaction Void Not Allow For Reason : ") + S("\r\n") + reason);
    return false;
}

// One payment that already carries a close date refuses the whole void, even if the sale's other
// payments are still open.
bool TSaleFunctions::VoidDepositAllowed(const TVoidTarget &t) {
    const int closed =
        FrontDb(Sale)
            .SelectValue(S("Select count(*) from Pos_Payment Where Pymt_Store = ? and Pymt_CtrNo = ? and "
                           "Pymt_TransNo = ? and Pymt_CloseDate is not null"),
                         {t.Store, t.CtrNo, t.TransNo})
            .toInt();
    if (closed == 0) return true;
    ui::ShowError(S("Transaction Consist Previous Day Deposit Payment !\r\nTransaction Void Not Allow !\r\nPlease use "
                    "refund or paid out."));
    return false;
}

// Takes the sale's effect on its customer back out of the balances. WriteVoid calls it inside the
// transaction and before the void procedure, so the header and payments are read as they stood
// before the void. A sale without a customer changes nothing.
void TSaleFunctions::UpdateCustomerBalances(TDatabase &front, TDatabase &stock, const QString &store,
                                            const QString &ctrNo, int transNo) {
    const QVariantList key{store, ctrNo, transNo};
    const QString customer =
        front
            .SelectValue(S("Select SALES_CUSTOMERID from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and "
                           "SALES_TRANSNO = ?"),
                         key)
            .toString()
            .trimmed();
    if (customer.isEmpty()) return;
    // With CRM on, the local balances stay as they are; TransactionVoid reports the void to the
    // CRM program after the commit.
    if (Sale.Settings.CrmOn) {
        Sale.ScreenView().ClearCustomerLabels();
        return;
    }
    TDatabase *app = TDatabase::FindByAlias(S("dbGavApp"));
    // Throwing here, unlike the return for an unknown customer below, stops the void: the
    // exception leaves WriteVoid before its Commit.
    if (!app) throw EPosError(S("The application database is not open"));
    TQuery master(S("qryVoidCustomer"));
    master.DatabaseName = S("dbGavApp");
    master.SetSQL(S("Select M_LIMITTYPE, M_EXPIRE from MAS_CUSTOMER Where M_CODE = :Code"));
    master.ParamByName(S("Code"))->SetAsString(customer);
    master.Open();
    if (master.IsEmpty()) {
        // Nothing to take back from: the void itself goes on.
        ui::ShowError(S("Customer Not Found !") + S("\r\n") + S("System Abort"));
        return;
    }
    const QString limitType = master.FieldByName(S("M_LIMITTYPE"))->AsString().trimmed().toUpper();
    const TField *expire = master.FieldByName(S("M_EXPIRE"));
    // The expiry day itself already counts as expired: with an expiry of 10 March, a void on 10
    // March is treated as expired and one on 9 March is not. A customer without a date never
    // expires.
    const bool expired = !expire->IsNull() && Clock::Today() >= expire->AsDateTime().date();
    const double net = RoundedAmount(
        front
            .SelectValue(S("Select SALES_NETSALES from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and "
                           "SALES_TRANSNO = ?"),
                         key)
            .toDouble());
    // What the sale's payments added on account or took from the prepaid
    // balance goes back, as the conclusion put it there.
    if (limitType != QLatin1String("N")) {
        const QString sumOf = S("Select coalesce(sum(Pymt_PayAmt), 0) from Pos_Payment Where Pymt_Store = ? and "
                                "Pymt_CtrNo = ? and Pymt_TransNo = ? and Pymt_PayByCode = ?");
        // The signs differ by payment kind. For a net sale of 80 paid with 50 by "CH" and 30 by
        // "PP", the debt columns get -50, the prepaid columns +30 and the sales columns -80.
        const double debt = front.SelectValue(sumOf, key + QVariantList{S("CH")}).toDouble();
        const double prepaid = front.SelectValue(sumOf, key + QVariantList{S("PP")}).toDouble();
        AddToBalance(stock, customer, {"CB_DEBTAMT", "CB_MDEBTAMT", "CB_YDEBTAMT", "CB_TDEBTAMT"}, -debt, "CB_DEBTAMT");
        AddToBalance(stock, customer, {"CB_PREPAIDAMT", "CB_MPREPAIDAMT", "CB_YPREPAIDAMT", "CB_TPREPAIDAMT"}, prepaid,
                     "CB_PREPAIDAMT");
        AddToBalance(stock, customer, {"CB_SALESAMT", "CB_MSALESAMT", "CB_YSALESAMT", "CB_TSALESAMT"}, -net,
                     "CB_SALESAMT");
        // Calls AddToCustomerBalance directly, so it needs its own test for zero, and this column
        // gets no log entry.
        if (expired && net != 0) AddToCustomerBalance(stock, customer, {"CB_EXPSALESAMT"}, Currency::FromDouble(-net));
    } else if (net != 0 && dmFBackEnd) {
        // A member without a limit keeps no sales in the balance row, but
        // the conclusion logged the sale: the log takes it back.
        dmFBackEnd->UpdateCustomerBal(S("SAL_CUSTOMER_LOG"), customer, S("CB_SALESAMT"), Currency::FromDouble(-net),
                                      Currency());
    }
    if (SysUtil && SysUtil->CustCalculate) {
        // The points the sale earned, counted the way the conclusion counted
        // them: by payment, or by item.
        double points = 0;
        // Mode 0 adds up the points stored on the payments and mode 1 has the sale module count
        // them. For any other mode points stays 0, and AddToBalance then does nothing.
        if (SysUtil->PointCalculation == 0)
            points = front
                         .SelectValue(S("Select coalesce(sum(PYMT_POINT), 0) from Pos_Payment Where Pymt_Store = ? "
                                        "and Pymt_CtrNo = ? and Pymt_TransNo = ?"),
                                      key)
                         .toDouble();
        else if (SysUtil->PointCalculation == 1)
            points = Sale.CalcPointsCollected(ctrNo, QString::number(transNo), false);
        AddToBalance(stock, customer, {"CB_TPOINT", "CB_POINT", "CB_MPOINT", "CB_YPOINT"}, -points, "CB_POINT");
    }
}

// Writes the whole void or nothing, in the order vouchers, balances, void procedure, void number.
// Returns the new void number in BIR mode and 0 otherwise. The caller must have run the checks
// already; none are repeated here.
int TSaleFunctions::WriteVoid(const TVoidTarget &t, const QStringList &voucherIds, const QString &authoriser) {
    TDatabase &front = FrontDb(Sale);
    TDatabase &stock = StockDb();
    // OnVoidStep, when set, is called after each stage while the transaction is still open, so an
    // exception thrown from it also keeps the Commit from being reached.
    auto step = [this](const char *name) {
        if (OnVoidStep) OnVoidStep(S(name));
    };
    const bool bir = Sale.Settings.EnableBir;
    int voidNo = 0;
    {
        // Covers the front and stock databases together, so a voucher or balance change cannot
        // stay behind without the void itself. The inner block ends the transaction before the ini
        // file is written.
        TDistributedTransaction both({&front, &stock});
        // One statement per voucher: the IDs are values, never statement text.
        for (const QString &id : voucherIds)
            stock.ExecSQL(S("Update mas_Voucher set m_Status = 'T' Where m_ID = ?"), {id});
        step("vouchers");
        UpdateCustomerBalances(front, stock, t.Store, t.CtrNo, t.TransNo);
        step("balances");
        TStoredProc &sp = Sale.spTransVoid;
        sp.ParamByName(S("ICTRNO"))->SetAsString(t.CtrNo);
        sp.ParamByName(S("ITRANSNO"))->SetAsInteger(t.TransNo);
        sp.ParamByName(S("IVOIDCODE"))->SetAsString(S("TV"));
        sp.ParamByName(S("IOPERID"))->SetAsString(SysUtil ? SysUtil->UserID : QString());
        sp.ParamByName(S("ISHIFT"))->SetAsString(SysUtil ? SysUtil->ShiftCode : QString());
        sp.ParamByName(S("ISTORE"))->SetAsString(t.Store);
        sp.ExecProc();
        sp.Close();
        // Must follow ExecProc, as it sets the time on the POS_TRANSVOID row found by store,
        // counter and transaction number. The time is this program's clock.
        front.ExecSQL(S("Update POS_TRANSVOID set TV_DATETIME = ? Where TV_STORE = ? and TV_CTRNO = ? and "
                        "TV_TRANSNO = ?"),
                      {Clock::Now(), t.Store, t.CtrNo, t.TransNo});
        if (Sale.UseOnlineStock) Sale.UpdateSerialNoStatus(t.Store, t.CtrNo, S("TV"), t.TransNo);
        LogPermission(Sale, authoriser, S("TRVOID"), S("Transaction Void"));
        step("void");
        if (bir) {
            // The ini file holds the last number used: 41 there makes this void 42, and a missing
            // entry starts at 1. Since the file is written after the commit, a void that fails
            // leaves 41 in place and the next attempt takes 42 again.
            voidNo = KelvInt(S("RECEIPT SETTING"), S("TRANSACTION VOID NO"), 0) + 1;
            front.ExecSQL(S("Update POS_TRANSVOID set TV_REMARK1 = ? Where TV_STORE = ? and TV_CTRNO = ? and "
                            "TV_TRANSNO = ?"),
                          {QString::number(voidNo), t.Store, t.CtrNo, t.TransNo});
            step("number");
        }
        both.Commit();
    }
    // The counter's number follows the committed void only.
    if (bir && SysSettings().Paths.KelvIniFile)
        SysSettings().Paths.KelvIniFile->WriteInteger(S("RECEIPT SETTING"), S("TRANSACTION VOID NO"), voidNo);
    return voidNo;
}

// Both outcomes of a void end here. Reopening tblSales drops the rows it held before the void, and
// only then does NewSales start on it. The next receipt's header is printed just after a real void
// and with on-line printing on.
void TSaleFunctions::FinishVoid(bool voided) {
    TTable &h = Sale.tblSales;
    h.Close();
    h.Open();
    NewSales(false);
    if (voided && KelvBool(kFront, S("ON-LINE PRINTING"), false)) Sale.PrintReceiptHeader(true, false);
}

// Leads a void from choice to receipt. Everything up to WriteVoid can still refuse and leave the
// sale standing; everything after it deals with a void already committed, so later failures are
// reported and do not undo it.
void TSaleFunctions::TransactionVoid(bool fromAction) {
    Sale.AddOnItemsPrinted = false;
    const QString authoriser = EnterScreenFunction({S("Transaction Void"), S("TRVOID")}, fromAction);
    CheckNoSaleInProgress();
    const QString store = LoginStore(), counter = LoginCounter();
    TDatabase &front = FrontDb(Sale);
    const int voidable = front
                             .SelectValue(S("Select count(*) from Pos_Sales Where Sales_Store = ? and Sales_CtrNo = ? "
                                            "and Sales_Status in ('NS', 'HB')"),
                                          {store, counter})
                             .toInt();
    if (voidable <= 0) {
        ui::ShowInfo(S("No Transaction To Void !"));
        // Abort leaves by an exception, so the open sale is not cancelled when there is nothing to
        // choose from.
        Abort();
    }
    RefuseSaleBeingRungUp(Sale);

    // The choice, the question and the two checks that need no progress
    // window.
    std::optional<TVoidTarget> target;
    QStringList vouchers;
    {
        Sale.CancelSaleUpdates();
        TTable &list = Sale.tblvTranssdw;
        // Store and counter are captured by value and compared trimmed on both sides, so blanks
        // padding a code do not hide a sale.
        ListFilter filter(list, [store, counter](TDataSet *ds, bool &accept) {
            const QString status = ds->FieldByName(S("SALES_STATUS"))->AsString().trimmed();
            accept = ds->FieldByName(S("SALES_STORE"))->AsString().trimmed() == store.trimmed() &&
                     ds->FieldByName(S("SALES_CTRNO"))->AsString().trimmed() == counter.trimmed() &&
                     (status == QLatin1String("NS") || status == QLatin1String("LO") || status == QLatin1String("HB"));
        });
        // The list names each sale's shift by its description, read afresh.
        TDataSet *shifts = dmFCustomer ? &dmFCustomer->tblShift : nullptr;
        if (shifts) {
            shifts->Close();
            shifts->Open();
        }
        // Declared after the filter and so destroyed before it: the column is removed first, then
        // the filter, with the list closed by both.
        ListLookup shiftColumn(list, S("ShiftDesc"), shifts, S("SALES_SHIFT"), S("M_CODE"), S("M_DESC"));
        list.Open();
        if (Dialogs.PickSaleToVoid(Sale) && !list.IsEmpty()) {
            auto f = [&list](const char *name) { return list.FieldByName(S(name)); };
            // The values are copied out while the list stands on the chosen row, because the list
            // is closed at the end of this block, before the void is written.
            TVoidTarget t;
            t.Store = store;
            t.CtrNo = f("SALES_CTRNO")->AsString();
            t.TransNo = f("SALES_TRANSNO")->AsInteger();
            // RcptNo is the number as people see it, for messages and the pole; the sale is found
            // by store, counter and transaction number.
            t.RcptNo = Sale.DisplayReceiptNo(f("SALES_RCPTNO")->AsInteger());
            t.Status = f("SALES_STATUS")->AsString().trimmed();
            t.CustomerId = f("SALES_CUSTOMERID")->AsString();
            t.DateTime = f("SALES_DATETIME")->AsDateTime();
            t.NetSales = f("SALES_NETSALES")->AsFloat();
            t.OnlineBuff = f("SALES_ONLINEBUFF")->AsString();
            // The order matters: no check runs before the cashier has confirmed, and vouchers are
            // collected only for a sale whose status allows the void.
            if (ui::Confirm(S("Confirm Void Transaction -Receipt No \"") + t.RcptNo + S("\"")) &&
                VoidStatusAllowed(t) && CollectVoidVouchers(t, vouchers))
                target = t;
        }
    }

    // Keeps the progress text up until the function returns or throws; the empty text in the
    // destructor takes it down.
    struct Progress {
        ISalesScreenView &v;
        explicit Progress(ISalesScreenView &view) : v(view) { v.ShowProgress(S("* TRANSACTION VOID *")); }
        ~Progress() { v.ShowProgress(QString()); }
    } progress(Screen.View);

    // The empty target is tested first, since the two checks after it dereference it. A refused or
    // cancelled void also ends in FinishVoid, because CancelSaleUpdates has already dropped the
    // open sale's changes.
    if (!target || !VoidSerialsAllowed(*target) || !VoidDepositAllowed(*target)) {
        FinishVoid(false);
        return;
    }
    const TVoidTarget &t = *target;
    Screen.TargetCtrNo = t.CtrNo;
    Screen.TargetTransNo = QString::number(t.TransNo);
    try {
        WriteVoid(t, vouchers, authoriser);
    } catch (...) {
        // Nothing of the void was kept; the screen still goes on to a new sale.
        ui::RunReportingFailures([this] { FinishVoid(false); });
        throw;
    }
    if (KelvBool(kFront, S("OPEN DRAWER FOR TRANSACTION VOID"), false))
        Sale.DrawerToOpen = Sale.SaleOpensDrawer(t.Store, t.CtrNo, t.TransNo);
    if (Sale.Settings.CrmOn) {
        // The void stands whatever the program does; the cashier is told.
        const QString problem = Programs.ReportVoidToCrm(t);
        if (!problem.isEmpty()) ui::ShowError(problem);
    }

    TDisplayLines pole = PoleAllVoid(t.RcptNo.trimmed(), devices::PoleDisplayWidth());
    // Replaces the first line that PoleAllVoid made; the rest of its text, built from the receipt
    // number, stays.
    pole.line1 = S("VOID");
    Screen.ShowPole(pole);
    TovLog(S("Transaction Void") + S(" #") + t.RcptNo);
    TTable &h = Sale.tblSales;
    // A pending edit of the header is cancelled before the refresh, which has to bring in the
    // voided status from the database.
    if (Editing(h)) h.Cancel();
    h.Refresh();
    // Puts the header on the voided sale, because the on-line stock text and the receipt below are
    // taken from the current record. The payments and lines are refreshed after the move for the
    // same reason.
    if (h.Locate(S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO"), QVariantList{t.Store, t.CtrNo, t.TransNo})) {
        // The voided sale's stock goes back on the shelf.
        if (Sale.UseOnlineStock)
            Sale.StartStkUpdate(QString::number(t.TransNo), h.FieldByName(S("SALES_ONLINEBUFF")), S("+"));
        Sale.tblsPymt.Refresh();
        Sale.TblSalesDtl.Refresh();
        // A printer failure is reported without leaving the function, so FinishVoid still brings
        // the screen to a new sale.
        ui::RunReportingFailures([this] { Sale.PrintSaleReceipt(QString()); });
    }
    FinishVoid(true);
}

// ---------------------------------------------------------------- recall

void TSaleFunctions::ReloadSaleCustomer(TdmKELV &sale) {
    // A sale without a customer is fine as it is. One that names a customer must get it loaded: a
    // missing customer module counts as a failure just like an unknown code, and the exception
    // ends the recall.
    const QString code = sale.tblSales.FieldByName(S("SALES_CUSTOMERID"))->AsString().trimmed();
    if (code.isEmpty()) return;
    const bool loaded = dmFCustomer && dmFCustomer->OpenCustomer(code);
    if (!loaded) {
        ui::Beep();
        throw EPosError(S("Error Loading Customer Info"));
    }
}

// Brings a suspended sale back onto the screen. The flag and the lists are restored by guards, so
// an Abort, a refusal or a failed customer load leaves them as they were before the call.
void TSaleFunctions::Recall(bool fromAction) {
    EnterScreenFunction({S("Recall"), QString()}, fromAction);
    struct Running {
        bool &flag;
        explicit Running(bool &f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_recallRunning);
    CheckNoSaleInProgress();
    const QString store = LoginStore();
    // Counts by store alone, without the counter, so a sale suspended at another counter of the
    // store is enough to go on.
    const int suspended =
        FrontDb(Sale)
            .SelectValue(S("Select count(*) from Pos_Sales Where Sales_Store = ? and Sales_Status = 'SP'"), {store})
            .toInt();
    if (suspended <= 0) {
        ui::ShowInfo(S("Suspended Record Not Found !"));
        Abort();
    }
    RefuseSaleBeingRungUp(Sale);

    // Remembers the index order tblSalesSdw has now and puts it back when the function ends. The
    // order is read when the object is made, which must happen before the list is sorted by
    // SALES_REMARK1 below.
    struct Lists {
        TdmKELV &s;
        const QString order;
        ~Lists() {
            try {
                s.tblRecall.Close();
                s.tblCustLookup.Close();
                s.tblSalesSdw.Close();
                s.tblSalesSdw.SetIndexFieldNames(order);
                s.tblSalesSdw.Open();
            } catch (const std::exception &) {
                // Opened again by the next recall.
            }
        }
    } lists{Sale, Sale.tblSalesSdw.IndexFieldNames()};
    // Opened before the list, since the list's customer column reads its descriptions from this
    // table.
    Sale.tblCustLookup.Open();
    Sale.CancelSaleUpdates();
    // Destroyed before lists, so the column is gone by the time that guard reopens tblSalesSdw in
    // its old order.
    ListLookup customerColumn(Sale.tblSalesSdw, S("CustomerDesc"), &Sale.tblCustLookup, S("SALES_CUSTOMERID"),
                              S("M_CODE"), S("M_DESC"));
    // Ordered by the first remark, the list is searched by it.
    Sale.tblSalesSdw.SetIndexFieldNames(S("SALES_REMARK1"));
    Sale.tblSalesSdw.Open();
    // Closed and opened again so that the choice is made from rows read now, not from those of an
    // earlier recall.
    Sale.tblRecall.Close();
    Sale.tblRecall.Open();
    const bool chosen = Dialogs.PickSuspendedSale(Sale) && !Sale.tblRecall.IsEmpty();
    if (chosen) {
        // When the recall does not succeed, the screen gets a new sale instead; customer,
        // promotion mode and stock lines are loaded only for a recalled one.
        if (Sale.RecallSale()) {
            ReloadSaleCustomer(Sale);
            // Its with-purchase lines come back with the band of what was bought.
            StartPwpMode(Screen, 0, true);
            int rows = 0;
            // Loads the recalled sale's on-line stock lines into OnlineStk with "-", where the
            // void above returns stock with "+". The row count is required by the call and not
            // used afterwards.
            Sale.LoadOnlineStkLines(Sale.tblSales.FieldByName(S("SALES_ONLINEBUFF")), rows, S("-"), S("NONE"), false,
                                    Sale.OnlineStk);
        } else {
            NewSales(false);
        }
        Sale.AddOnItemsPrinted = false;
    } else {
        // CancelSaleUpdates has already dropped the previous open sale, so leaving the list
        // without a choice has to start the next one.
        Sale.StartNextSale();
    }
    // Runs whether or not a sale was chosen. The temporary discount data is renamed from "sp" to
    // "db" first, then checked, and the board is refreshed last so that it shows the result.
    if (Screen.Settings.NewSalesDisc && dmNewSalesDisc) {
        dmNewSalesDisc->RenameTemp(S("sp"), S("db"));
        dmNewSalesDisc->CheckValidTemp();
        Screen.Promotions.RefreshDiscBoard();
    }
}

} // namespace screen
