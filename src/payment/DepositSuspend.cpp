#include "payment/DepositSuspend.h"

#include "payment/Conclusion.h"
#include "payment/PaymentScreen.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

namespace payment {

namespace {

// What the deposit changes on the header before the amount is known, kept so
// that a refused deposit leaves the sale as it found it.
struct THeaderKeep {
    QString Status;
    QVariant SuspendDate;
    Currency DepChange;
    static THeaderKeep Take(TDataSet &h) {
        return {h.FieldByName(S("SALES_STATUS"))->AsString(), h.FieldByName(S("SALES_SUSPENDDATE"))->Value(),
                h.FieldByName(S("SALES_DEPCHANGE"))->AsCurrency()};
    }
    void Restore(TDataSet &h) const {
        EnsureEdit(h);
        h.FieldByName(S("SALES_STATUS"))->SetAsString(Status);
        h.FieldByName(S("SALES_SUSPENDDATE"))->SetValue(SuspendDate);
        h.FieldByName(S("SALES_DEPCHANGE"))->SetAsCurrency(DepChange);
    }
};

} // namespace

TDepositSettings TDepositSettings::Read() {
    TDepositSettings s;
    s.AllowOverTender = KelvBool(S("FRONT POS SETTING"), S("ALLOW OVER TERNDER IN DEPOSIT"), false);
    s.UseOnlineStock = SysUtil && SysUtil->UseOnlineStock;
    return s;
}

int NextSplitLink(TDatabase &front, const QString &store, const QString &ctrNo, int transNo) {
    const QVariant top = front.SelectValue(
        S("Select max(PYMT_SPLINK) from POS_PAYMENT Where PYMT_STORE = ? and PYMT_CTRNO = ? and PYMT_TRANSNO = ?"),
        {store, ctrNo, transNo});
    return top.isNull() ? 1 : top.toInt() + 1;
}

TDepositSuspend::TDepositSuspend(TPaymentScreen &screen, TConclusion &conclusion, IDepositView &view)
    : m_screen(screen), m_conclusion(conclusion), m_view(view), m_sale(screen.Sale()) {}

void TDepositSuspend::Enter(const QString &caption, const QString &right, bool fromAction) {
    if (!fromAction) return;
    const QString entry = S("Login To ") + caption;
    if (dmFBackEnd) {
        dmFBackEnd->WriteTovLog(entry);
        dmFBackEnd->WriteAuditRoll(entry);
    }
    if (!right.isEmpty()) CheckFunctionAccess(right, caption, true);
}

void TDepositSuspend::DiscardPaymentEntry() {
    TDataSet &p = m_sale.tblsPymt;
    if (Editing(p)) p.Cancel();
    p.CancelUpdates();
}

void TDepositSuspend::ValidateSerialNumbers() {
    if (!Settings.UseOnlineStock) return;
    TDataSet &h = m_sale.tblSales;
    const QString flag = h.FieldByName(S("SALES_STATUS"))->AsString() == QLatin1String("NS") ? S("T") : S("F");
    if (!m_sale.ValidateSerialNos(h.FieldByName(S("SALES_STORE"))->AsString(),
                                  h.FieldByName(S("SALES_CTRNO"))->AsString(), flag,
                                  h.FieldByName(S("SALES_TRANSNO"))->AsInteger())) {
        ui::ShowError(S("Serial Number Error !"));
        Abort();
    }
}

void TDepositSuspend::Deposit(bool fromAction) {
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    auto hf = [&h](const char *f) { return h.FieldByName(S(f)); };
    if (hf("SALES_SUBTOTALDISCMNY")->AsCurrency() > Currency()) Abort();
    if (hf("SALES_CHANGE")->AsCurrency() > Currency()) {
        DiscardPaymentEntry();
        m_screen.PreparePayment();
        ui::ShowInfo(S("Deposit Not Allow !"));
        Abort();
    }
    // The right is asked before anything of the sale changes.
    Enter(S("Deposit"), DepositRight(), fromAction);

    const QString store = hf("SALES_STORE")->AsString();
    const QString ctrNo = hf("SALES_CTRNO")->AsString();
    const int transNo = hf("SALES_TRANSNO")->AsInteger();
    m_sale.ExecChkPymt(store, ctrNo, transNo);
    ValidateSerialNumbers();

    const THeaderKeep keep = THeaderKeep::Take(h);
    // Every refusal from here on puts the sale and the screen back to where
    // they stood before the deposit.
    auto reset = [&] {
        m_sale.DepositAmount = m_sale.DepositAmount2 = Currency();
        m_sale.SplitLink = 0;
        DiscardPaymentEntry();
        keep.Restore(h);
        m_screen.PreparePayment();
        m_view.ShowDepositMode(false);
    };

    m_sale.DepositAmount = m_sale.DepositAmount2 = Currency();
    m_sale.SplitLink = 0;
    m_sale.LastSplitLink = 0;
    m_conclusion.LastSplitLink = 0;
    m_screen.DepositMode = true;
    m_view.ShowDepositMode(true);

    TDatabase &front = *m_sale.tblSales.Database();
    if (!front.Connected()) front.Open();
    try {
        m_sale.SplitLink = NextSplitLink(front, store, ctrNo, transNo);
    } catch (...) {
        reset();
        throw;
    }
    EnsureEdit(p);
    p.FieldByName(S("PYMT_STATUS"))->SetAsString(S("SP"));
    EnsureEdit(h);
    hf("SALES_STATUS")->SetAsString(S("SP"));
    hf("SALES_SUSPENDDATE")->SetAsDateTime(Clock::Now());
    hf("SALES_DEPCHANGE")->SetAsCurrency(Currency());

    double typed = -1;
    try {
        typed = m_view.ReadDepositAmount();
    } catch (...) {
        reset();
        throw;
    }
    const Currency deposit = RoundAmount(m_screen.AmountDecimals, Currency::FromDouble(typed));
    if (typed <= 0 || deposit <= Currency()) {
        reset();
        ui::ShowInfo(S("Invalid Deposit Amount Enter !\r\n...System Reset..."));
        Abort();
    }
    // The sale adds the first to its deposits at the conclusion of the
    // step; the second stays as what the step's payments must reach, so
    // the balance is what the deposit still lacks.
    m_sale.DepositAmount = m_sale.DepositAmount2 = deposit;
    m_screen.DepositRequired = deposit;
    if (hf("SALES_DEPAMT")->AsCurrency() + deposit > hf("SALES_NETSALES")->AsCurrency() && !Settings.AllowOverTender) {
        reset();
        throw EPosError(S("Deposit Over Tender Not Allow "));
    }
    // The screen's start state (above) re-read the header; the mode and the
    // row of the deposit step are set again on it.
    EnsureEdit(p);
    p.FieldByName(S("PYMT_STATUS"))->SetAsString(S("SP"));
    p.FieldByName(S("PYMT_PAYAMT"))->SetAsCurrency(deposit);
    p.FieldByName(S("PYMT_SPLINK"))->SetAsInteger(m_sale.SplitLink);
    EnsureEdit(h);
    hf("SALES_DEPCHANGE")->SetAsCurrency(-deposit);
    m_screen.DepositMode = true;
    // The amount proposed is the deposit, for the type highlighted.
    m_screen.FillDueAmount();
    m_screen.View().FocusList();
    m_screen.LastProposedAmount = m_screen.AmountText;
}

void TDepositSuspend::Suspend(bool fromAction) {
    if (!m_screen.CheckDepositComplete()) return;
    TDataSet &h = m_sale.tblSales;
    auto hf = [&h](const char *f) { return h.FieldByName(S(f)); };
    if (hf("SALES_SUBTOTALDISCMNY")->AsCurrency() > Currency()) Abort();
    if (hf("SALES_CHANGE")->AsCurrency() > Currency()) {
        DiscardPaymentEntry();
        m_screen.PreparePayment();
        ui::ShowInfo(S("Suspend Not Allow !"));
        Abort();
    }
    ValidateSerialNumbers();
    Enter(S("Suspend"), SuspendRight(), fromAction);

    const QString remarks[3] = {hf("SALES_REMARK1")->AsString(), hf("SALES_REMARK2")->AsString(),
                                hf("SALES_REMARK3")->AsString()};
    m_screen.PaymentReady = false;
    // Whatever happens after the form, the screen leaves: the sale is either
    // suspended or left as the failure found it, never half on the screen.
    struct CloseAtEnd {
        TDepositSuspend &self;
        bool suspended = false;
        ~CloseAtEnd() {
            self.m_conclusion.ChangeDisplayText.clear();
            self.m_view.CloseTender(suspended);
        }
    } closeAtEnd{*this};

    EnsureEdit(h);
    const bool ok = m_view.AskSuspendRemarks();
    if (!ok) {
        EnsureEdit(h);
        for (int i = 0; i < 3; ++i) h.FieldByName(QStringLiteral("SALES_REMARK%1").arg(i + 1))->SetAsString(remarks[i]);
    } else if (m_sale.tblsPymt.RecordCount() > 0) {
        if (Editing(h)) m_sale.WriteSale();
        DiscardPaymentEntry();
    }
    const int transNo = hf("SALES_TRANSNO")->AsInteger();
    const QString ctrNo = hf("SALES_CTRNO")->AsString();
    m_sale.SuspendSale();
    closeAtEnd.suspended = true;
    m_sale.UpdateSerialNoStatus(SysUtil ? SysUtil->StoreCode : hf("SALES_STORE")->AsString(), ctrNo, S("SP"), transNo);
    try {
        m_screen.Devices().PrintSaleReceipt();
    } catch (const EAbort &) {
        // A printer that is not set up was reported; the sale is suspended.
    } catch (const EPosError &e) {
        // The sale is stored as suspended; only its slip is missing.
        ui::ShowError(S("The sale is suspended, but its receipt was not printed:\r\n") + e.Message());
    }
    m_sale.StartNextSale();
}

void TDepositSuspend::CompleteDeposit(bool fromAction) {
    if (!m_screen.CheckDepositComplete()) return;
    TDataSet &h = m_sale.tblSales;
    auto hf = [&h](const char *f) { return h.FieldByName(S(f)); };
    if (hf("SALES_SUBTOTALDISCMNY")->AsCurrency() > Currency()) Abort();
    const QString status = hf("SALES_STATUS")->AsString();
    if (status == QLatin1String("NS")) {
        ui::ShowInfo(S("Transaction not in suspend mode."));
        Abort();
    }
    Enter(S("Complete Deposit"), QString(), fromAction);
    if (status.compare(QLatin1String("SP"), Qt::CaseInsensitive) == 0 && hf("SALES_CHANGE")->AsCurrency() != Currency())
        throw EPosError(S("Incomplete Payment !"));
    m_sale.DrawerToOpen = false;
    m_view.Conclude();
}

} // namespace payment
