// Goods on loan: out, back line by line or all at once, and posted.
#include "screen/Loans.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "sale/SaleWrite.h"
#include "shell/FunctionGate.h"
#include "screen/SaleFunctions.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/u_SysUtil.h"

namespace screen {

namespace {

// The same codes serve the header's SALES_STATUS and the lines' SDTL_STATUS. A loan can be "LO"
// while some of its lines are already "LR"; PostLoan turns the header once no line is "LO".
const QString kLoanOut = S("LO");
const QString kLoanReturn = S("LR");

// Holds the screen's action-list block for a scope.
class TActionsBlock {
public:
    // The former state is not remembered: the end of a scope lifts the block outright. Blocks are
    // therefore not nested, and PostLoan leaves it to its callers to hold one.
    explicit TActionsBlock(ISalesScreenView &view) : m_view(view) { m_view.SetActionsBlocked(true); }
    ~TActionsBlock() { m_view.SetActionsBlocked(false); }
    TActionsBlock(const TActionsBlock &) = delete;
    TActionsBlock &operator=(const TActionsBlock &) = delete;

private:
    ISalesScreenView &m_view;
};

} // namespace

// The logged-in store, whose loans the cashier may take back.
QString TLoans::StoreCode() const {
    // Without SysUtil the store of the current sale header is used.
    return SysUtil ? SysUtil->StoreCode : Sale.tblSales.FieldByName(S("SALES_STORE"))->AsString();
}

TLoans::TLoans(TSalesScreen &screen, ISalesScreenDialogs &dialogs)
    : Screen(screen), Sale(screen.Sale), Dialogs(dialogs) {}

// A header being inserted counts although the table may still be empty, so a loan just started by
// LoanOut is recognised before it is stored.
bool TLoans::IsLoan() const {
    const TDataSet &h = Sale.tblSales;
    if (!h.Active() || (h.IsEmpty() && h.State() != TDataSetState::dsInsert)) return false;
    return h.FieldByName(S("SALES_STATUS"))->AsString().trimmed() == kLoanOut;
}

// True until the header is first stored. It tells a loan going out from a recalled one, and with
// that which buttons LoanConclude offers and whether PostLoan runs the loan insert.
bool TLoans::HeaderIsNew() const { return Sale.tblSales.State() == TDataSetState::dsInsert; }

// The sales screen's guard against an unfinished sale: "Incomplete Payment !".
void TLoans::CheckNoSaleInProgress() { Screen.CanCloseSale(); }

// Only possible before the first item. The status is set on the header but not posted here; it is
// stored with the sale in PostLoan.
void TLoans::LoanOut(bool fromAction) {
    EnterScreenFunction({S("Loan Out"), QString()}, fromAction);
    TDataSet &lines = Sale.TblSalesDtl;
    if (lines.Active() && !lines.IsEmpty()) {
        ui::ShowError(S("Loan Out Not Allow !"));
        Abort();
    }
    TDataSet &h = Sale.tblSales;
    if (!Editing(h)) h.Edit();
    h.FieldByName(S("SALES_STATUS"))->SetAsString(kLoanOut);
}

// Works in two stages. On an empty screen it recalls a loan; once the loan's lines are shown, each
// further call marks the current line as returned. Nothing is final until the loan is posted.
void TLoans::LoanReturn(bool fromAction) {
    EnterScreenFunction({S("Loan Return"), QString()}, fromAction);
    TActionsBlock block(Screen.View);
    CheckNoSaleInProgress();
    const QString store = StoreCode();
    // Counts the loans of the whole store, whatever the counter, so RecallLoan may still list a
    // loan that this screen cannot open.
    const int open = Sale.tblSales.Database()
                         ->SelectValue(S("Select Count(*) From Pos_Sales Where Sales_Store = ? and Sales_Status = ?"),
                                       {store, kLoanOut})
                         .toInt();
    if (open == 0) {
        ui::ShowInfo(S("Loan Out Record Not Found !"));
        Abort();
    }
    TDataSet &lines = Sale.TblSalesDtl;
    const bool hasLines = lines.Active() && !lines.IsEmpty();
    if (hasLines) {
        // Lines under a header that was never stored are left alone, as they cannot be a recalled
        // loan.
        if (!HeaderIsNew()) ReturnCurrentLine();
        return;
    }
    RecallLoan();
}

void TLoans::ReturnCurrentLine() {
    TDataSet &lines = Sale.TblSalesDtl;
    auto l = [&lines](const char *f) { return lines.FieldByName(S(f)); };
    // A line already marked is skipped, so it keeps its first return date when OverallLoanReturn
    // passes over it again.
    if (l("SDTL_STATUS")->AsString().trimmed() == kLoanReturn || !l("SDTL_LRDATE")->IsNull()) return;
    if (!Editing(lines)) lines.Edit();
    l("SDTL_STATUS")->SetAsString(kLoanReturn);
    l("SDTL_LRDATE")->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
    lines.Post();
}

// Borrows the shadow table to list the store's open loans, lets the cashier pick one and moves the
// sale header to it. Pending changes are dropped before caching is switched off, as the header
// must be read directly while the loan is located. On success caching returns when Restore runs at
// the end, so the return marks made afterwards are cached until PostLoan.
void TLoans::RecallLoan() {
    TDataSet &h = Sale.tblSales;
    const QString store = StoreCode();
    Sale.CancelSaleUpdates();
    h.SetCachedUpdates(false);
    // Whatever happens the header caches again and the shadow table lists
    // the suspended sales as before.
    struct Restore {
        TdmKELV &sale;
        QString filter;
        QVariantList params;
        QString index;
        ~Restore() {
            // Nothing may escape from here, as the destructor also runs while the abort for
            // another counter's loan is under way.
            try {
                TTable &sdw = sale.tblSalesSdw;
                sdw.Close();
                sdw.ServerFilter = filter;
                sdw.ServerFilterParams = params;
                sdw.SetIndexFieldNames(index);
                sale.tblSales.SetCachedUpdates(true);
                sale.tblRecall.Close();
            } catch (const std::exception &) {
                // The shadow table is opened afresh by its next user.
            }
        }
    } restore{Sale, Sale.tblSalesSdw.ServerFilter, Sale.tblSalesSdw.ServerFilterParams,
              Sale.tblSalesSdw.IndexFieldNames()};

    TTable &shadow = Sale.tblSalesSdw;
    // Closed first, so that the new filter and index take effect with the Open() below. The
    // parameters follow the order of the question marks.
    shadow.Close();
    shadow.ServerFilter = S("SALES_STORE = ? and SALES_STATUS = ?");
    shadow.ServerFilterParams = {store, kLoanOut};
    shadow.SetIndexFieldNames(S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO;SALES_OPERID"));
    shadow.Open();
    // A copy, so the caption of the suspended-sales dialog itself is not changed.
    TSearchDialogDef dialog = Sale.SDlgSuspend;
    dialog.Caption = S("Recall On Loan");
    // With no loan to show the dialog is skipped, and the case is handled like a cancelled pick.
    const bool picked = !shadow.IsEmpty() && Dialogs.PickLoan(dialog);
    if (!picked) {
        // Switched on here already, because Restore runs only after StartNextSale and the new sale
        // would begin uncached.
        h.SetCachedUpdates(true);
        Sale.StartNextSale();
        return;
    }
    const QString keys = S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO");
    const QVariantList values = {shadow.FieldByName(S("SALES_STORE"))->Value(),
                                 shadow.FieldByName(S("SALES_CTRNO"))->Value(),
                                 shadow.FieldByName(S("SALES_TRANSNO"))->Value()};
    // A loan stored after the header table was read is not among its rows yet, so one refresh and
    // a second search come before giving up.
    if (!h.Locate(keys, values)) {
        h.Refresh();
        if (!h.Locate(keys, values)) {
            // The screen holds the open sales of its own counter only.
            h.SetCachedUpdates(true);
            Sale.StartNextSale();
            ShowErrorAndAbort(S("This loan was made on counter ") + values.at(1).toString().trimmed() +
                              S("; take it back there."));
        }
    }
    // Rereads the found loan, then loads the customer that belongs to it.
    h.Refresh();
    TSaleFunctions::ReloadSaleCustomer(Sale);
}

// Marks every line as returned and posts the loan in one go. It needs a recalled loan; a new one
// ends in a silent abort before the question is asked.
void TLoans::OverallLoanReturn(bool fromAction) {
    EnterScreenFunction({S("Overall Loan Return"), QString()}, fromAction);
    if (!IsLoan() || HeaderIsNew()) Abort();
    if (ui::MessageBox(S("Confirm Overall Loan Return ?"), ui::MsgType::Confirmation, ui::mbYes | ui::mbNo) !=
        ui::mbYes)
        Abort();
    // The block holds until the loan is posted: a key pressed meanwhile must
    // not act on a loan half marked or half written.
    TActionsBlock block(Screen.View);
    {
        TDataSet &lines = Sale.TblSalesDtl;
        lines.CheckBrowseMode();
        struct LineDisplay {
            ISalesScreenView &view;
            // The line display is off during the pass, which moves through all lines. The inner
            // scope switches it on again before PostLoan starts.
            explicit LineDisplay(ISalesScreenView &v) : view(v) { view.SetLineDisplay(false); }
            ~LineDisplay() { view.SetLineDisplay(true); }
        } lineDisplay{Screen.View};
        for (lines.First(); !lines.Eof(); lines.Next()) ReturnCurrentLine();
    }
    PostLoan();
}

// A new loan is confirmed with OK or Cancel. A recalled one also offers No, which drops the return
// marks and starts the next sale; Cancel leaves the loan on the screen as it is.
void TLoans::LoanConclude(bool fromAction) {
    EnterScreenFunction({S("Loan Conclude"), QString()}, fromAction);
    if (!IsLoan()) return;
    const bool fresh = HeaderIsNew();
    const ui::Button answer = ui::MessageBox(S("Confirm Loan Posting !"), ui::MsgType::Confirmation,
                                             fresh ? (ui::mbOK | ui::mbCancel) : (ui::mbYes | ui::mbNo | ui::mbCancel));
    if (answer == ui::mbOK || answer == ui::mbYes) {
        TActionsBlock block(Screen.View);
        PostLoan();
    } else if (answer == ui::mbNo) {
        // The return marks go with the recalled loan's cached changes.
        Sale.CancelSaleUpdates();
        Sale.StartNextSale();
    }
}

// Writes the sale, closes the loan if everything is back, and only after the commit prints the
// receipt and starts the next sale. Callers hold the actions block and have asked the cashier.
void TLoans::PostLoan() {
    TTable &h = Sale.tblSales;
    TDataSet &lines = Sale.TblSalesDtl;
    lines.CheckBrowseMode();
    // Set before the write, so that it is stored with the sale.
    Sale.SetSaleFuncFlag(1, u'1');
    // Read before the write, which may end the header's insert state; the answer is needed again
    // for the loan insert and the receipt. The keys below are kept to find the sale again after
    // the refresh.
    const bool fresh = HeaderIsNew();
    const QString store = h.FieldByName(S("SALES_STORE"))->AsString();
    const QString ctrNo = h.FieldByName(S("SALES_CTRNO"))->AsString();
    const int transNo = h.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    TDatabase &db = *h.Database();
    if (!db.Connected()) db.Open();

    // The sale, its completion and the loan insert are stored together or
    // not at all: a loan half written would show lines back that the stock
    // never saw, or keep a finished loan open.
    {
        TSaleWrite write(Sale, {&db}, TSaleWrite::TOnFailure::Keep);
        write.WriteSale();
        // Counted after WriteSale, so the marks just written are included. Of three lent lines
        // with two returned, 1 remains and the loan stays open; with the third returned the count
        // is 0 and it is closed.
        const int out = db.SelectValue(S("Select count(*) from Pos_SalesDtl Where sdtl_Store = ? and sdtl_CtrNo = ? "
                                         "and sdtl_TransNo = ? and sdtl_Status = ?"),
                                       {store, ctrNo, transNo, kLoanOut})
                            .toInt();
        if (out == 0) {
            // A loan with every line back is a loan return: it leaves the
            // open loans of the store.
            db.ExecSQL(S("Update Pos_Sales set Sales_Status = ? Where Sales_Store = ? and Sales_CtrNo = ? and "
                         "Sales_TransNo = ?"),
                       {kLoanReturn, store, ctrNo, transNo});
            TStoredProc &sp = Sale.spSetCompleted;
            sp.ParamByName(S("ISTORE"))->SetAsString(store);
            sp.ParamByName(S("ICTRNO"))->SetAsString(ctrNo);
            sp.ParamByName(S("ITRANSNO"))->SetAsInteger(transNo);
            sp.ParamByName(S("IEXCLUSIVEFLAG"))->SetAsString(QString());
            sp.ParamByName(S("ISTATUS"))->SetAsString(kLoanReturn);
            sp.ExecProc();
            sp.Close();
        }
        // Just a recalled loan goes through here; one going out for the first time is covered by
        // the sale itself.
        if (!fresh) {
            TStoredProc &sp = Sale.spOnLoanInsert;
            sp.ParamByName(S("iStore"))->SetAsString(store);
            sp.ParamByName(S("iCtrNo"))->SetAsString(ctrNo);
            sp.ParamByName(S("iTransNo"))->SetAsInteger(transNo);
            sp.ExecProc();
            sp.Close();
        }
        write.Commit();
    }
    // The status may have been changed by SQL past the dataset, so the header is reread and placed
    // on this sale again for the receipt.
    h.Refresh();
    h.Locate(S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO"), QVariantList{store, ctrNo, transNo});
    try {
        // The kind follows from how the loan was started: a recalled loan prints as a return even
        // while some of its lines are still out.
        Sale.PrintSaleReceipt(fresh ? kLoanOut : kLoanReturn);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // The loan is committed by now, so a printing error is only reported and the next sale
        // starts all the same. An abort during printing passes without a message.
        ui::ShowError(S("The loan is stored; its receipt was not printed.\n") + QString::fromUtf8(e.what()));
    }
    Sale.StartNextSale();
}

} // namespace screen
