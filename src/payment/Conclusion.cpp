// The conclusion of a sale: checks of the amount typed, the outside
// programs of a payment type, one write of the payment and of what it
// changes in both databases, then the balance left or the completion.
#include "payment/Conclusion.h"

#include "payment/ChangeInTwoCurrencies.h"
#include "payment/CustomerBalance.h"
#include "payment/PaymentDb.h"
#include "payment/TenderActions.h"
#include "platform/Latin1.h"

#include "devices/PoleDisplay.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/SaleWrite.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/MainMenuLogic.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

namespace payment {

namespace {

// Only the left text is trimmed, so a blank-padded code from the database still matches; the
// literal must be written without blanks. Case does not count.
bool SameText(const QString &a, const char *b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Without a back-end module the entry is dropped, so the error paths below can log without
// checking for one.
void TenderLog(const QString &text) {
    if (dmFBackEnd) dmFBackEnd->WriteTenderLog(text);
}

TDatabase &Db(const char *alias) { return ConnectedDb(alias); }

// The pole text of two amounts: each caption on its own line with its
// amount at the right end of the line.
QString TwoLinePole(int width, const QString &caption1, const QString &amount1, const QString &caption2,
                    const QString &amount2) {
    // With a width of 20, "Tendered" (8) and "20.00" (5) get 7 blanks between them. The line break
    // is not counted in the width, and an amount too long for its line is kept whole.
    return LabelledAmount(caption1, amount1, width) + S("\r\n") + LabelledAmount(caption2, amount2, width);
}

} // namespace

// ---------------------------------------------------------------- settings

TConclusionSettings TConclusionSettings::Read() {
    // Starts from the defaults of the type and overwrites only what its source can supply, so a
    // missing Kelv.ini, SysUtil or Setup.ini leaves the defaults in place.
    TConclusionSettings s;
    if (SysSettings().Paths.KelvIniFile) {
        const QString sec = S("FRONT POS SETTING");
        s.TenderMustMoreThanSales = KelvBool(sec, S("TENDER MUST MORE THAN SALES FIGURE"), false);
        s.PromptCashLimit = Currency::FromDouble(
            SysSettings().Paths.KelvIniFile->ReadFloat(sec, S("PROMPT MESSAGE WHEN REACH AMOUNT"), 0));
        s.AvoidScanning = KelvBool(sec, S("AVOID SCANNING IN PAYMENT MODE"), false);
    }
    s.PoleWidth = devices::PoleDisplayWidth();
    if (SysUtil) {
        s.UseOnlineStock = SysUtil->UseOnlineStock;
        s.CustCalculate = SysUtil->CustCalculate;
        s.PointCalculation = SysUtil->PointCalculation;
        if (!SysUtil->SetupIni.isEmpty()) {
            TIniFile setup(SysUtil->SetupIni);
            // The amount and the points stay texts here; CalcPaymentPoints turns them into
            // numbers, where an unreadable text counts as 0.
            s.CustAmount = setup.ReadString(S("POS"), S("CUST_AMOUNT"), S("0"));
            s.CustPoint = setup.ReadString(S("POS"), S("CUST_POINT"), S("0"));
            s.CustCalculateFlag = setup.ReadString(S("POS"), S("CUST_CALCULATE"), S("Y"));
        }
    }
    // The counter's own point rule. CalcPaymentPoints takes it only when both values are non-zero
    // and otherwise uses CUST_AMOUNT and CUST_POINT from above.
    try {
        ReadCounterPoints(&s.CounterPointAmt, &s.CounterPoint);
    } catch (const std::exception &) {
        // Without the workstation row the office rule counts.
    }
    return s;
}

// ---------------------------------------------------------------- the run

TConclusion::TConclusion(TPaymentScreen &screen) : m_screen(screen), m_sale(screen.Sale()) {}

// Amounts go through this one rounding before they are compared or added to a balance, so that a
// fraction below the screen's decimals cannot decide a check.
Currency TConclusion::Round(Currency v) const { return RoundAmount(m_screen.AmountDecimals, v); }

void TConclusion::Pole(const QString &text) { m_screen.Devices().PoleDisplay(text); }

// Runs one tender in a fixed order: read the amount, Checks, RunOutsidePrograms, WritePayment,
// then AfterWrite and either BalanceLeft or Complete. Up to WritePayment a refusal stores no
// payment. An exception from WritePayment leaves Run, so none of the later steps sees a payment
// that was not stored.
TConclusion::TResult TConclusion::Run() {
    TenderLog(S("PAYMENT: Conclude Proceed"));
    // Taken down by the destructor, so the progress text goes away on each early return and when
    // an exception leaves Run.
    struct Progress {
        IPaymentView &view;
        explicit Progress(IPaymentView &v) : view(v) { view.ShowProgress(S("... PROCESSING ...")); }
        ~Progress() { view.ShowProgress(QString()); }
    } progress(m_screen.View());

    // The address the special lines need.
    if ((SwPwdLineFound || DiplomatLineFound) && AddressCancelled) {
        // Asked again only when the address was cancelled before. A second cancel ends the run
        // with PaymentReady untouched, so the cashier can simply press the key again.
        AddressCancelled = !m_screen.View().CustomerAddress();
        if (AddressCancelled) return TResult::NotRun;
    }
    m_screen.EscapePressed = 0;
    // Comes before PaymentReady is cleared: a turned-away key must not use up the screen's
    // readiness.
    if (Settings.AvoidScanning && KeyTicksRepeated()) return TResult::NotRun;
    MembershipExpired = false;
    m_screen.AppendNextSale = true;
    if (!m_screen.PaymentReady) return TResult::NotRun;
    // Cleared for as long as this run works. A second conclusion started meanwhile, for instance
    // from the messages Complete processes, stops at the check above instead of storing the
    // payment twice.
    m_screen.PaymentReady = false;

    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    // The sale's key is copied because the header can move on: Complete still writes the closing
    // log line with SaleTransNo after StartNextSale.
    SaleCounterNo = h.FieldByName(S("SALES_CTRNO"))->AsString();
    SaleTransNo = h.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    SaleStore = h.FieldByName(S("SALES_STORE"))->AsString();
    m_sale.ConcludedCtrNo = SaleCounterNo;
    m_sale.ConcludedTransNo = QString::number(SaleTransNo);

    if (m_sale.Settings.MultiCurrencyChange) m_screen.RecordForeignTender();

    // Keys that are no part of an amount make no amount, commas or not.
    const bool typedNotAmount = m_screen.TypedNotAmount();
    // The amount as typed: without commas, and with decimal entry a text
    // without a point is cents.
    QString text = m_screen.AmountText;
    text.remove(QLatin1Char(','));
    if (m_screen.DecimalEntry && !text.contains(QLatin1Char('.'))) {
        // With the picture "#0.00" and decimal entry, "1,250" has become "1250" and is written
        // back as "12.50"; "12.5" has its point and is left alone. A text that is no number is
        // also left alone, for IsValidAmount to refuse.
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        // Written with its decimals, so that nothing reads it as cents again.
        if (ok) text = FormatFloat(m_screen.AmountPicture, (Currency::FromDouble(v) / Currency(100)).ToDouble());
    }
    m_screen.AmountText = text;
    m_screen.View().AmountChanged();
    if (typedNotAmount) ui::ShowInfo(S("Invalid Amount !\nConversion Error"));
    // typedNotAmount was taken before the text was rewritten and is tested on its own, since the
    // rewritten text may look like a valid amount. Both refusals make the screen ready again.
    if (typedNotAmount || !IsValidAmount(text)) {
        m_sale.FillTenderAmount();
        m_screen.View().FocusList();
        m_screen.PaymentReady = true;
        return TResult::Refused;
    }
    const TPayTypeItem *item = m_screen.Current();
    TenderLog(S("PAYMENT: [") + (item ? item->Caption.trimmed().toUpper() : QString()) + S("] ") + text);
    // What the earlier payments cover, read before WritePayment adds this one. Checks subtracts it
    // from the net sales to get the part still due.
    const Currency paidBefore = h.FieldByName(S("SALES_PAID"))->AsCurrency();
    const Currency typed = ParseScreenAmount(text, m_screen.AmountDecimals).value_or(Currency());

    if (!Checks(typed, paidBefore)) return TResult::Refused;

    const QString payCode = p.FieldByName(S("PYMT_PAYBYCODE"))->AsString().trimmed();
    // The approval comes before the database write, so a declined or missing program leaves no
    // payment row behind.
    if (!RunOutsidePrograms(payCode)) {
        m_screen.ResetPaymentEntry();
        return TResult::Refused;
    }
    // The programs may have changed the amount.
    QString amountText = m_screen.AmountText;
    // Commas are removed again because a program may have put a new text into AmountText. If that
    // text cannot be read, the amount typed is kept.
    amountText.remove(QLatin1Char(','));
    const Currency amount = ParseScreenAmount(amountText, m_screen.AmountDecimals).value_or(typed);

    // Filled by WritePayment once the sale's totals are worked out; it decides between BalanceLeft
    // and Complete.
    bool settled = false;
    const TPosted posted = WritePayment(amount, settled);
    // The payment is stored: from here on nothing may undo it or leave the
    // screen waiting on a completed sale. A failure of what follows (logs,
    // slips, the display, the receipt) is shown and the conclusion goes on.
    auto orReport = [](const std::function<void()> &step) {
        // EAbort ends the step without a message, other standard exceptions are shown. Either way
        // only the rest of that one step is lost and Run carries on.
        try {
            step();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            ui::ShowError(S("The sale is stored. ") + QString::fromUtf8(e.what()));
        }
    };
    // The row that waits for a further payment proposes what is left of a
    // paid sale (its change, negative): the screen keeps the sale's figures.
    if (settled) m_screen.ShowPaidSale();
    orReport([&] { AfterWrite(posted, amountText); });
    // AfterWrite normally leaves a new row open. If it failed before its Append, the row is opened
    // here, so that the next tender has one to write into.
    if (p.State() != TDataSetState::dsInsert) p.Append();
    if (!settled) {
        orReport([&] { BalanceLeft(posted); });
        // Set here as well as in BalanceLeft, because BalanceLeft may fail before it gets that far
        // and the cashier must still be able to pay the rest.
        m_screen.PaymentReady = true;
        return TResult::BalanceLeft;
    }
    // PaymentReady is not set again on this path: the sale is paid and takes no further tender.
    orReport([&] { Complete(posted); });
    return TResult::Completed;
}

// ---------------------------------------------------------------- checks

bool TConclusion::Checks(Currency typed, Currency paidBefore) {
    // Tests the amount and the pay type in order and stops at the first rule broken. False means
    // the cashier has been told why; a pay type that cannot be applied raises instead. The
    // database is only read by the checks written out here, the payment itself is stored later by
    // WritePayment.
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    auto pf = [&p](const char *f) { return p.FieldByName(S(f)); };
    auto hf = [&h](const char *f) { return h.FieldByName(S(f)); };
    auto focusList = [this] { m_screen.View().FocusList(); };
    const QString status = hf("SALES_STATUS")->AsString();
    const Currency net = Round(hf("SALES_NETSALES")->AsCurrency());
    const Currency roundAdj = pf("PYMT_ROUND_ADJ")->AsCurrency();
    const Currency rowAmount = Round(pf("PYMT_PAYAMT")->AsCurrency());

    // Part payment of a normal sale.
    const Currency due = net - paidBefore;
    // The amount is refused only if it is short both as typed and after the rounding adjustment is
    // taken off. With 50.00 due and an adjustment of -0.02, 49.98 passes because 49.98 + 0.02 is
    // not below 50.00; with no adjustment it is refused. Part payments with VC are exempt.
    if (typed < due && status == QLatin1String("NS") && Settings.TenderMustMoreThanSales && typed - roundAdj < due &&
        pf("PYMT_PAYBYCODE")->AsString().trimmed() != QLatin1String("VC")) {
        ui::ShowInfo(S("Tender Amount Must More Than Sales Figure !"));
        m_screen.ResetPaymentEntry();
        return false;
    }

    // The type applied to the row, or applied now.
    const QString desc = pf("PYMT_PAYBYCODEDESC")->AsString().trimmed();
    const QString code = pf("PYMT_PAYBYCODE")->AsString().trimmed();
    const TPayTypeItem *item = m_screen.Current();
    const QString caption = item ? item->Caption.trimmed().toUpper() : QString();
    // The description is compared with the upper-case caption of the selected item. A difference
    // means the row does not carry the type now selected, so the type is applied before any rule
    // that depends on its code.
    if (desc.isEmpty() || code.isEmpty() || desc != caption) {
        if (!m_screen.ValidatePayType(false)) throw EPosError(S("Update Abort !"));
    }
    // Read again, since ValidatePayType may just have changed the code on the row.
    const QString payCode = pf("PYMT_PAYBYCODE")->AsString().trimmed();

    // Zero is refused only while the row itself holds an amount above zero. A row of 0 or below
    // lets a zero tender through.
    if (typed == Currency() && pf("PYMT_PAYAMT")->AsCurrency() > Currency()) {
        focusList();
        m_screen.ResetPaymentEntry();
        ui::ShowError(S("\"0\" Value Not Allow !"));
        m_screen.PaymentReady = true;
        return false;
    }

    // HB has to cover the whole net sales in one payment. The comparison is with net and not with
    // what is still due: on a sale of 100.00 with 30.00 already paid, typing 70.00 is refused.
    if (payCode == QLatin1String("HB")) {
        if (typed != net) {
            focusList();
            m_screen.ResetPaymentEntry();
            ui::ShowInfo(S("Invalid Amount !"));
            m_screen.PaymentReady = true;
            return false;
        }
        if (hf("SALES_PREMIUM")->AsCurrency() > Currency()) {
            focusList();
            m_screen.ResetPaymentEntry();
            ui::ShowError(S("Premium Not Allow For House Bon Tender Type !"));
            m_screen.PaymentReady = true;
            return false;
        }
    }

    // Neither CH nor PP, the two types that move a customer's account, can be used for a deposit.
    if (m_screen.DepositMode && (payCode == QLatin1String("CH") || payCode == QLatin1String("PP"))) {
        m_screen.ClearPaymentType();
        ui::ShowInfo(S("Payment Type Not Allow !"));
        m_screen.PaymentReady = true;
        return false;
    }

    const QString customer = hf("SALES_CUSTOMERID")->AsString().trimmed();
    const bool crm = m_sale.Settings.CrmOn;
    // Three cases: without a customer, PP and CH are refused because there is no account to book
    // them on; with a customer and CRM on, no local account check applies; otherwise the expiry
    // date and the debt are looked up below.
    if (customer.isEmpty() || crm) {
        if (customer.isEmpty() && (SameText(payCode, "PP") || SameText(payCode, "CH"))) {
            focusList();
            m_sale.FillTenderAmount();
            m_screen.ClearPaymentType();
            ui::ShowInfo(S("Invalid Paid Type !"));
            return false;
        }
    } else {
        TDatabase &app = Db("dbGavApp");
        const QVariant expire = app.SelectValue(S("Select M_EXPIRE from MAS_CUSTOMER Where M_CODE = ?"), {customer});
        // The expiry day itself already counts as expired. A customer without a row or without a
        // date is not expired. The result is kept for CustomerSalesTotal, which runs when the sale
        // is settled.
        MembershipExpired = expire.isValid() && !expire.isNull() && Clock::Today() >= expire.toDate();
        if (SameText(payCode, "CH")) {
            // A negative rounding adjustment counts as 0, so it never widens the limit. With a row
            // amount of 50.00 and an adjustment of 0.02, 49.98 is accepted and 49.99 is refused,
            // since it comes to 50.01.
            const Currency adj = roundAdj >= Currency() ? roundAdj : Currency();
            if (typed + adj > rowAmount) {
                m_screen.ResetPaymentEntry();
                ui::ShowInfo(S("Amount Exceed !"));
                return false;
            }
            // On a negative sale the amount typed lowers the debt, and the debt may not fall below
            // zero. With a debt of 30.00, -30.00 passes and -40.00 is refused. A customer without
            // a balance row counts as owing 0.
            if (net < Currency()) {
                const QVariant debt =
                    Db("dbGavStk")
                        .SelectValue(S("Select CB_TDEBTAMT from SAL_CUSTOMER_BAL Where CB_CODE = ?"), {customer});
                if (typed + Currency::FromDouble(debt.toDouble()) < Currency()) {
                    m_screen.ResetPaymentEntry();
                    ui::ShowInfo(S("Amount Exceed Negative(-) Value !"));
                    return false;
                }
            }
        }
    }

    if (Settings.UseOnlineStock) {
        const bool normal = status == QLatin1String("NS");
        // The serial numbers are checked before anything is stored, and the flag tells the check
        // whether this is a normal sale.
        if (!m_sale.ValidateSerialNos(SaleStore, SaleCounterNo, normal ? S("T") : S("F"), SaleTransNo)) {
            ui::ShowError(S("Serial Number Error !"));
            m_screen.PaymentReady = true;
            if (normal && (hf("SALES_SUBTOTALDISCPCN")->AsFloat() > 0 || hf("SALES_SUBTOTALDISCMNY")->AsFloat() > 0)) {
                m_sale.ClearSubtotalDisc();
                m_sale.TenderView().ClosePaymentScreen();
            }
            return false;
        }
    }
    return true;
}

// Returns true when the payment may be stored. Types other than EW and EF need no program and pass
// straight through.
bool TConclusion::RunOutsidePrograms(const QString &payCode) {
    bool proceed = true;
    if (payCode == QLatin1String("EW")) {
        // An empty result means the program could not be run, which is told here. A plain false is
        // a refusal and gets no message from this method. Both stop the payment.
        const std::optional<bool> approved = m_screen.Programs().RunEPayment();
        if (!approved)
            m_sale.ShowErrorDlg(m_sale.Settings.EpayUseApi ? S("E-Wallet") : S("E-pay"), S("Application not found !"));
        proceed = approved.value_or(false);
    }
    // An EF payment goes to the terminal only when both switches are on; otherwise it is accepted
    // without one.
    if (proceed && payCode == QLatin1String("EF") && Settings.CardTerminalChecked && m_screen.Validation.UseEdc) {
        const std::optional<bool> approved = m_screen.Programs().RunCardTerminal();
        if (!approved) m_sale.ShowErrorDlg(S("EDC"), S("Application not found !"));
        proceed = approved.value_or(false);
    }
    return proceed;
}

// ---------------------------------------------------------------- the write

TConclusion::TPosted TConclusion::WritePayment(Currency typed, bool &settled) {
    // Stores the payment, the customer's balances, the sale and the points under one TSaleWrite
    // over both databases, and commits them together at the end. If any part fails, none is kept,
    // the tender's own state is put back and the exception goes on to the caller. settled is valid
    // only after a normal return.
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    auto pf = [&p](const char *f) { return p.FieldByName(S(f)); };
    auto hf = [&h](const char *f) { return h.FieldByName(S(f)); };
    TDatabase &front = *m_sale.tblSales.Database();
    if (!front.Connected()) front.Open();
    TDatabase &stock = Db("dbGavStk");
    const QString customer = hf("SALES_CUSTOMERID")->AsString().trimmed();
    const bool crm = m_sale.Settings.CrmOn;
    TPosted posted;

    // The hook runs between the parts of the write. If it throws before "commit", that is handled
    // like a refused write; "commit" itself is announced after the try block, when the payment
    // already stands.
    auto step = [this](const char *name) {
        if (OnWriteStep) OnWriteStep(S(name));
    };
    // What is being written, for the cashier when the database refuses it.
    QString part = S("the payment");
    // Has to be called before each group of statements: the error handler names the last part set
    // here in the cashier's message.
    auto writing = [&part](const char *what) { part = S(what); };
    // The sale as it is before the attempt: a failure anywhere puts it back
    // (the write does the sale's rows, this the tender's own state).
    const Currency lastPostedPayAmount = LastPostedPayAmount;
    const int lastSplitLink = LastSplitLink;
    const bool depositSuspend = m_depositSuspend;
    auto restore = [&] {
        LastPostedPayAmount = lastPostedPayAmount;
        LastSplitLink = lastSplitLink;
        m_depositSuspend = depositSuspend;
        // The attempt may already have posted the row. ResetPaymentEntry needs one that can be
        // edited, so a new row is opened first.
        if (!Editing(p)) p.Append();
        m_screen.ResetPaymentEntry();
    };
    try {
        // Declared inside the try, so it is destroyed before either handler runs and restore works
        // after the rollback. The customer's balances are on the stock database, which is why both
        // databases are named.
        TSaleWrite write(m_sale, {&front, &stock});
        // The payment row.
        EnsureEdit(p);
        if (!customer.isEmpty()) pf("PYMT_CUSTID")->SetAsString(hf("SALES_CUSTOMERID")->AsString());
        pf("PYMT_DATETIME")->SetAsDateTime(Clock::Now());
        pf("PYMT_PAYAMT")->SetAsCurrency(typed);
        LastPostedPayAmount = pf("PYMT_PAYAMT")->AsCurrency();
        LastSplitLink = pf("PYMT_SPLINK")->AsInteger();
        p.Post();
        // Copied from the row after Post. AfterWrite opens a new row in the same data set, so
        // BalanceLeft and Complete could no longer read this payment there.
        posted.PayAmt = pf("PYMT_PAYAMT")->AsCurrency();
        posted.MastCode = pf("PYMT_MASTCODE")->AsString();
        posted.PayByCode = pf("PYMT_PAYBYCODE")->AsString();
        posted.PayDesc = pf("PYMT_PAYBYCODEDESC")->AsString();
        posted.Remark1 = pf("PYMT_REMARK1")->AsString();
        step("payment");

        // Creditor and prepaid balances.
        writing("the customer's balance");
        // Limit type "N" keeps no account balance, and with CRM on the local balances are left
        // alone. ReverseStoredPayments follows the same two conditions and must be changed along
        // with this one.
        if (!customer.isEmpty() && !crm && CustomerLimitType(customer) != QLatin1String("N"))
            CustomerPaymentBalance(stock, customer, posted.PayByCode, posted.PayAmt);
        step("balances");

        // Line marks, the sale's totals and its write: the header is written
        // with every payment, so a payment is never kept in memory only.
        writing("the sale");
        // The two flags ask for the PWP marks and the India GST marks. With neither setting on, no
        // marks are cleared at all.
        const bool indiaGst = m_sale.Settings.EnableIndiaGst;
        if (m_sale.Settings.CalculatePwp != 0)
            m_sale.ClearLineMarks(S("T"), indiaGst ? S("T") : S("F"));
        else if (indiaGst)
            m_sale.ClearLineMarks(S("F"), S("T"));
        const QString status = hf("SALES_STATUS")->AsString();
        // Has to run before the change field is read, because settled follows from its sign:
        // -40.00 means 40.00 is still owed, while 0 or a positive change settles the sale.
        m_sale.FinaliseSale(status);
        // A deposit is settled once the deposit step is paid; the sale
        // itself stays suspended for the rest.
        settled = h.FieldByName(m_screen.ChangeField())->AsCurrency() >= Currency();
        // Kept as a member because CustomerPoints and Complete ask for it later; restore puts the
        // old value back if the write fails.
        m_depositSuspend = m_sale.IsDepositSuspend();
        const bool normalOrDeposit = m_depositSuspend || status == QLatin1String("NS");

        // The operator who took the money (step of the completion; written
        // with the sale so the stored sale names the cashier who completed it).
        if (settled && normalOrDeposit && SysUtil && SaleStore == SysUtil->StoreCode &&
            SaleCounterNo == SysUtil->CounterCode)
            hf("SALES_OPERID")->SetAsString(SysUtil->UserID);
        write.WriteSale();
        step("sale");

        // Points.
        writing("the customer's points");
        // Comes after the sale's write on purpose: CalcPaymentPoints selects the payment back from
        // Pos_Payment and would otherwise not find it.
        if (!customer.isEmpty() && Settings.CustCalculate && !crm)
            CustomerPoints(stock, customer, posted.MastCode, settled);
        writing("the vouchers");
        m_sale.UpdateVoucherStatus();
        step("points");

        // Work done once per sale, with the payment that settles it. A sale paid in three parts
        // gets here only with the third, so its net sales are added to the customer once.
        if (settled) {
            writing("the customer's sales total");
            if (!customer.isEmpty() && !crm && normalOrDeposit) CustomerSalesTotal(stock, customer);
            writing("the serial numbers");
            if (Settings.UseOnlineStock) {
                // A suspended sale whose deposit is being paid meets both conditions and gets both
                // calls, "SP" first and then "NM".
                if (status == QLatin1String("SP"))
                    m_sale.UpdateSerialNoStatus(SaleStore, SaleCounterNo, S("SP"), SaleTransNo);
                if (normalOrDeposit) m_sale.UpdateSerialNoStatus(SaleStore, SaleCounterNo, S("NM"), SaleTransNo);
            }
            // The orders the sale was made from are delivered with it.
            if (OrderLoaded) {
                writing("the loaded orders");
                MarkLoadedOrders(write, SaleStore, SaleCounterNo, QString::number(SaleTransNo));
            }
        }
        // Announced for a part payment too, although nothing of the completion was done then.
        step("completion");
        writing("the sale");
        // The last statement that can still fail as a whole. Whatever must stand or fall with the
        // payment belongs above it.
        write.Commit();
    } catch (const EAbort &) {
        // A silent abort is passed on as it is, without a log entry or a new message, but the
        // tender's state is still put back.
        restore();
        throw;
    } catch (const std::exception &e) {
        // The transaction is rolled back by now; the database's own text is
        // for the log, the cashier gets what it means for the sale.
        TenderLog(S("PAYMENT: not stored: ") + QString::fromUtf8(e.what()));
        restore();
        throw EPosError(S("The payment was not stored: ") + SaleWriteRefusal(e, part) +
                        S(". The sale is as it was before this payment; please tender again."));
    }
    step("commit");
    if (customer.size() && !crm) m_screen.Programs().CalcCustomerBalance();
    return posted;
}

// Uses the customer query already loaded when it stands on this customer, and asks the database
// otherwise. An unknown customer gives an empty text, which is not "N", so callers treat it as a
// customer with balances.
QString TConclusion::CustomerLimitType(const QString &customer) const {
    if (dmFCustomer && dmFCustomer->qryCustomer.Active()) {
        TQuery &c = dmFCustomer->qryCustomer;
        TField *code = c.FindField(S("M_CODE"));
        TField *limit = c.FindField(S("M_LIMITTYPE"));
        if (code && limit && code->AsString().trimmed() == customer) return limit->AsString().trimmed().toUpper();
    }
    return Db("dbGavApp")
        .SelectValue(S("Select M_LIMITTYPE from MAS_CUSTOMER Where M_CODE = ?"), {customer})
        .toString()
        .trimmed()
        .toUpper();
}

void TConclusion::CustomerPaymentBalance(TDatabase &stock, const QString &customer, const QString &payCode,
                                         Currency amount) {
    if (SameText(payCode, "PP"))
        AddToCustomerAccount(stock, customer, TAccountKind::Prepaid, -Round(amount));
    else if (SameText(payCode, "CH"))
        AddToCustomerAccount(stock, customer, TAccountKind::Debt, Round(amount));
}

// PointCalculation 1 counts points by item and 0 by payment. In the remaining cases, such as an
// unsettled part payment under 1, the points stay 0 and the balance is updated with 0.
void TConclusion::CustomerPoints(TDatabase &stock, const QString &customer, const QString &mastCode, bool settled) {
    const QString status = m_sale.tblSales.FieldByName(S("SALES_STATUS"))->AsString();
    double points = 0;
    // Points by item belong to the sale, not to a payment: they are counted
    // with the payment that settles it, so a sale paid in parts earns them
    // once.
    if ((m_depositSuspend || status == QLatin1String("NS")) && Settings.PointCalculation == 1 && settled)
        points = m_sale.CalcPointsCollected(SaleCounterNo, QString::number(SaleTransNo), true);
    else if (Settings.PointCalculation == 0)
        points = CalcPaymentPoints(SaleCounterNo, SaleTransNo, mastCode);
    // Read before the points are added, so the customer log gets the balance as it stood before
    // this payment. No balance row counts as 0.
    const QVariant opening =
        stock.SelectValue(S("Select CB_OPOINT from SAL_CUSTOMER_BAL Where CB_CODE = ?"), {customer});
    const Currency x = Currency::FromDouble(points);
    // The same points go into all four columns in one call.
    AddToCustomerBalance(stock, customer, {"CB_TPOINT", "CB_POINT", "CB_MPOINT", "CB_YPOINT"}, x,
                         QVariant(Clock::Now()));
    if (dmFBackEnd)
        dmFBackEnd->UpdateCustomerBal(S("SAL_CUSTOMER_LOG"), customer, S("CB_POINT"), x,
                                      Currency::FromDouble(opening.toDouble()));
    // Only points by payment belong to a single payment, so only they are handed to the procedure;
    // points by item belong to the whole sale.
    if (Settings.PointCalculation == 0) {
        m_sale.spPymtPoint.ParamByName(S("ISTORE"))->SetAsString(SysUtil ? SysUtil->StoreCode : SaleStore);
        m_sale.spPymtPoint.ParamByName(S("ICTRNO"))->SetAsString(SysUtil ? SysUtil->CounterCode : SaleCounterNo);
        m_sale.spPymtPoint.ParamByName(S("ITRANSNO"))
            ->SetAsInteger(m_sale.tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger());
        m_sale.spPymtPoint.ParamByName(S("IPOINT"))->SetAsFloat(points);
        m_sale.spPymtPoint.ExecProc();
        m_sale.spPymtPoint.Close();
    }
}

// Adds the net sales of the whole sale, not the last payment, and therefore must run only once per
// sale.
void TConclusion::CustomerSalesTotal(TDatabase &stock, const QString &customer) {
    const Currency x = Round(m_sale.tblSales.FieldByName(S("SALES_NETSALES"))->AsCurrency());
    if (CustomerLimitType(customer) != QLatin1String("N")) {
        AddToCustomerBalance(stock, customer, {"CB_SALESAMT", "CB_MSALESAMT", "CB_YSALESAMT", "CB_TSALESAMT"}, x,
                             QVariant(QDateTime(Clock::Today(), QTime(0, 0))));
        // For an expired member the sale counts here as well as in the totals above: net sales of
        // 80.00 add 80.00 to both. For others this column gets 0.
        AddToCustomerBalance(stock, customer, {"CB_EXPSALESAMT"}, MembershipExpired ? x : Currency(), QVariant());
    }
    // The log entry is also written for limit type "N", whose balance columns are skipped above.
    if (dmFBackEnd) dmFBackEnd->UpdateCustomerBal(S("SAL_CUSTOMER_LOG"), customer, S("CB_SALESAMT"), x, Currency());
}

// Gives a number of points for each full step of money paid. With a step of 10 and 2 points, a
// payment of 57.80 is cut to 57, holds 5 full steps and earns 10 points.
double TConclusion::CalcPaymentPoints(const QString &ctrNo, int transNo, const QString &mastCode) {
    double amount = 0, points = 0;
    // The two counter values are used as a pair: if either is 0, both the step and the points come
    // from the office rule.
    if (Settings.CounterPointAmt != 0 && Settings.CounterPoint != 0) {
        amount = std::trunc(Settings.CounterPointAmt);
        points = Settings.CounterPoint;
    } else {
        amount = std::trunc(Settings.CustAmount.trimmed().toDouble());
        points = Settings.CustPoint.trimmed().toDouble();
    }
    // The step was cut to a whole number, so 0.50 has become 0 and ends here. From here on it is
    // at least 1, which the division at the end depends on.
    if (amount <= 0) return 0;
    // The office flag switches the points off for the counter's own rule as well.
    if (!SameText(Settings.CustCalculateFlag, "Y")) return 0;
    TDatabase &front = *m_sale.tblSales.Database();
    // Run fills SaleStore; when it is still empty, the store comes from the header.
    const QString store = SaleStore.isEmpty() ? m_sale.tblSales.FieldByName(S("SALES_STORE"))->AsString() : SaleStore;
    // The highest sequence number is the payment just written. No such payment, or one without a
    // paid amount, earns nothing.
    const QVariant actPaid = front.SelectValue(
        S("Select Pymt_ActPaid from Pos_Payment Where  Pymt_Store = ? and Pymt_CtrNo = ? and Pymt_TransNo = ? and "
          "Pymt_SeqNo = (Select Max(Pymt_SeqNo) from Pos_Payment Where  Pymt_Store = ? and Pymt_CtrNo = ? and "
          "Pymt_TransNo = ?)"),
        {store, ctrNo, transNo, store, ctrNo, transNo});
    if (actPaid.isNull()) return 0;
    const QVariant pointFlag = front.SelectValue(S("Select M_POINT from MAS_PAYMENT Where M_CODE = ?"), {mastCode});
    if (!pointFlag.isValid() || pointFlag.isNull()) {
        // An empty M_POINT and a missing pay type look the same in the first query, so the row is
        // counted. A type that exists with an empty flag earns points; only a missing one is
        // reported and earns none.
        const bool found =
            front.SelectValue(S("Select count(*) from MAS_PAYMENT Where M_CODE = ?"), {mastCode}).toInt() > 0;
        if (!found) {
            ui::ShowInfo(S("Payment File Does Not Match !"));
            return 0;
        }
    } else if (SameText(pointFlag.toString(), "F")) {
        return 0;
    }
    // Both the cut and the division go towards zero, so a refund takes back what the same payment
    // would earn: -57.80 gives -57, then -5 steps, and -10 points at 2 a step.
    const qint64 whole = qint64(std::trunc(actPaid.toDouble()));
    return double(whole / qint64(amount)) * points;
}

// Takes back what WritePayment booked for payments already stored: account balances first, then
// points. With CRM on nothing was booked locally, so nothing is reversed.
void TConclusion::ReverseStoredPayments(const std::vector<TStoredPayment> &stored, TDatabase &front, TDatabase &stock) {
    if (m_sale.Settings.CrmOn) return;
    TDataSet &h = m_sale.tblSales;
    const QVariant store = h.FieldByName(S("SALES_STORE"))->Value();
    const QVariant ctrNo = h.FieldByName(S("SALES_CTRNO"))->Value();
    const QVariant transNo = h.FieldByName(S("SALES_TRANSNO"))->Value();
    for (const TStoredPayment &p : stored) {
        const QString customer = p.CustomerId.trimmed();
        if (customer.isEmpty()) continue;
        // A stored PP payment of 25.00 is passed on as -25.00 and puts 25.00 back on the prepaid
        // balance; a CH payment lowers the debt by its amount.
        if (CustomerLimitType(customer) != QLatin1String("N")) {
            // The opposite of what the payment added.
            if (SameText(p.PayByCode, "PP"))
                CustomerPaymentBalance(stock, customer, S("PP"), -p.PayAmt);
            else if (SameText(p.PayByCode, "CH"))
                CustomerPaymentBalance(stock, customer, S("CH"), -p.PayAmt);
        }
        if (!Settings.CustCalculate) continue;
        // The points are taken from the payment row and not calculated again, so a point rule
        // changed since then does not matter. The rows must still be in POS_PAYMENT when this
        // runs; a missing one counts as 0 and is skipped.
        const double points =
            front
                .SelectValue(S("Select PYMT_POINT from POS_PAYMENT Where PYMT_STORE = ? and PYMT_CTRNO = ? and "
                               "PYMT_TRANSNO = ? and PYMT_SEQNO = ?"),
                             {store, ctrNo, transNo, p.SeqNo})
                .toDouble();
        if (points == 0) continue;
        const Currency x = -Currency::FromDouble(points);
        AddToCustomerBalance(stock, customer, {"CB_TPOINT", "CB_POINT", "CB_MPOINT", "CB_YPOINT"}, x, QVariant());
        if (dmFBackEnd) dmFBackEnd->UpdateCustomerBal(S("SAL_CUSTOMER_LOG"), customer, S("CB_POINT"), x, Currency());
    }
}

// ---------------------------------------------------------------- after the write

void TConclusion::AfterWrite(const TPosted &posted, const QString &amountText) {
    // Writes the traces and the validation slip, then opens the row for the next tender. Logs and
    // slip each catch their own errors, so a failing log does not cost the slip, nor either of
    // them the new row.
    TDataSet &p = m_sale.tblsPymt;
    // The trace of the payment: the TOV log and the PLU sales log.
    const QString payDesc = posted.PayDesc;
    const QString remark = posted.Remark1.trimmed();
    try {
        if (dmFBackEnd)
            dmFBackEnd->WriteTovLog(payDesc.trimmed() + S(" ") + Settings.DisplayCurrencySymbol + amountText);
        // Transaction 1234 is logged as 00001234.
        const QString number = PadLeft(QString::number(SaleTransNo), 8, S("0"));
        QString line = S("[") + number + S("][") + PadLeft(payDesc, 16) + S("][") + amountText + S("]");
        if (!remark.isEmpty()) line += S("[") + remark + S("]");
        m_sale.WritePluSalesLog(line);
        AppendLine(AppFile(S("Log/TraceTender.txt")), S("Trace Log # 20"), false);
    } catch (const std::exception &e) {
        // The logs are traces: the payment is stored whatever they say.
        TenderLog(S("PAYMENT: log not written: ") + QString::fromUtf8(e.what()));
    }
    try {
        m_sale.MakePymtValidation();
    } catch (const std::exception &e) {
        TenderLog(S("PAYMENT: validation slip not made: ") + QString::fromUtf8(e.what()));
    }
    // A new row for the next tender.
    TDataSet &h = m_sale.tblSales;
    p.Append();
    // While a suspended sale still owes part of its deposit, the next payment row carries the
    // sale's split link too.
    if (h.FieldByName(S("SALES_DEPCHANGE"))->AsCurrency() < Currency() &&
        h.FieldByName(S("SALES_STATUS"))->AsString() == QLatin1String("SP"))
        p.FieldByName(S("PYMT_SPLINK"))->SetAsInteger(m_sale.SplitLink);
}

// Prepares the screen for the rest of the payment and shows what was tendered and what is left.
// The row just stored is no longer current, so the tendered amount comes from posted.
void TConclusion::BalanceLeft(const TPosted &posted) {
    m_screen.View().FocusList();
    m_screen.PaymentReady = true;
    // Has to be taken before FillDueAmount, which replaces the amount text.
    m_screen.LastProposedAmount = m_screen.AmountText;
    // If the default pay type is not in the list, the first item is selected; an empty list gets
    // -1, no selection.
    if (!m_screen.SelectCaption(m_screen.DefaultPayTypeDesc)) m_screen.Select(m_screen.Items().empty() ? -1 : 0);
    m_screen.FillDueAmount();
    // With change in several currencies the screen shows the balance itself, so the two-line pole
    // text below is skipped.
    if (m_sale.Settings.MultiCurrencyChange) {
        m_sale.DisplayCaption = S("Balance");
        m_screen.View().ShowMultiCurrencyTotal();
        return;
    }
    const QString a = FormatFloat(m_screen.AmountPicture, posted.PayAmt.ToDouble());
    const QString b = m_screen.AmountText;
    Pole(TwoLinePole(Settings.PoleWidth, S("Tendered"), a, S("Balance"), b));
}

// Finishes a settled sale: change, stock update, completion mark, receipt, then the cash limit and
// the closing logs. The sale is already committed, and Run reports an exception from here without
// undoing anything.
void TConclusion::Complete(const TPosted &posted) {
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    auto hf = [&h](const char *f) { return h.FieldByName(S(f)); };
    // Taken before the header is refreshed and the sale is marked complete, so the later decisions
    // rest on the status the sale was paid with.
    const QString status = hf("SALES_STATUS")->AsString();

    // The change, shown only when the last payment was cash.
    ChangeDisplayText.clear();
    const Currency change = Round(h.FieldByName(m_screen.ChangeField())->AsCurrency());
    if (change > Currency()) {
        TDatabase &front = *m_sale.tblSales.Database();
        // Asks the database for the payment with the highest sequence number of this sale; the
        // current row of the data set is already the new, empty one.
        const QVariant last = front.SelectValue(
            S("Select Pymt_PayByCode from Pos_Payment Where  Pymt_Store = ? and Pymt_CtrNo = ? and Pymt_TransNo = ? "
              "and Pymt_SeqNo = (Select Max(Pymt_SeqNo) from Pos_Payment where  Pymt_Store = ? and Pymt_CtrNo = ? "
              "and Pymt_TransNo = ? )"),
            {SaleStore, SaleCounterNo, SaleTransNo, SaleStore, SaleCounterNo, SaleTransNo});
        // For a last payment of another type the block is skipped and ChangeDisplayText stays
        // empty.
        if (SameText(last.toString(), "CS")) {
            if (m_sale.Settings.MultiCurrencyChange) {
                ChangeDisplayText = m_screen.View().ShowTwoCurrencyChange(change);
            } else {
                // "Tendered" is the total of all payments: 20.00 and then 40.00 on a sale of 50.00
                // show 60.00 tendered and 10.00 changed.
                const QString paid = FormatFloat(m_screen.AmountPicture, hf("SALES_PAID")->AsFloat());
                const QString changeText = FormatFloat(m_screen.AmountPicture, change.ToDouble());
                Pole(TwoLinePole(Settings.PoleWidth, S("Tendered"), paid, S("Changed"), changeText));
                if (dmFBackEnd)
                    dmFBackEnd->WriteTovLog(ChangeDisplayText + S(" ") + Settings.DisplayCurrencySymbol + changeText);
                m_screen.Devices().CustomerDisplay(QString(), change.ToDouble());
                ChangeDisplayText = m_screen.BalanceText();
            }
            EntryPromptArmed = false;
        }
    }
    // No change handed out: the pole leaves the amount due and thanks the
    // customer.
    if (!(change > Currency())) Pole(S("THANK YOU !"));
    // The stock update below takes SALES_ONLINEBUFF from the header as read again here.
    h.Refresh();

    // The stock of the lines on the stock server.
    if (Settings.UseOnlineStock && (m_depositSuspend || status == QLatin1String("NS")))
        m_sale.StartStkUpdate(QString::number(SaleTransNo), hf("SALES_ONLINEBUFF"), S("-"));

    // The house-bon mark of the completion: the payment just taken.
    const bool houseBonSale = posted.PayByCode == QLatin1String("HB");
    // Waiting keys and clicks are handled here in the middle of the completion. PaymentReady is
    // still false, which keeps them from starting another conclusion.
    m_screen.View().ProcessPendingMessages();

    if (m_sale.Settings.EnableBir) m_sale.CalcGstSummary();
    if (m_sale.Settings.CrmOn && status == QLatin1String("NS")) m_screen.Programs().ReportSaleToCrm();
    if (m_sale.Settings.CalculatePwp != 0 && !RefundAtTender) m_sale.ReceiptPwpLinkId.clear();
    m_screen.UsedVoucherNumbers.clear();

    TenderLog(S("PAYMENT: DeletePromotionRecord"));
    try {
        if (dmFBackEnd) dmFBackEnd->ClearPromotion(SaleStore, SaleCounterNo, SaleTransNo, QString(), QString());
    } catch (const std::exception &e) {
        // Work rows of the promotions; the sale is stored.
        TenderLog(S("PAYMENT: promotion work rows not cleared: ") + QString::fromUtf8(e.what()));
    }
    // A paid deposit is marked differently from a finished sale, and a house-bon sale carries "HB"
    // in its mark.
    if (m_depositSuspend)
        m_sale.SetSaleCompleted(S("T"), QString());
    else if (!p.IsEmpty())
        m_sale.SetSaleCompleted(QString(), houseBonSale ? S("HB") : QString());

    // The row AfterWrite opened for a further tender is dropped rather than posted: the sale is
    // paid, and an extra row would count as a payment.
    if (Editing(p)) p.Cancel();
    p.Append();
    TenderLog(S("PAYMENT: Update Done"));
    // The receipt opens the drawer when a payment taken calls for it.
    m_sale.DrawerToOpen = m_screen.DrawerToOpen;
    // These values and DrawerToOpen are handed to the sale before the receipt is printed, not
    // after.
    m_sale.LastSplitLink = LastSplitLink;
    m_sale.DepositRequired = m_screen.DepositRequired;
    try {
        m_screen.Devices().PrintSaleReceipt();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // The sale is stored and complete; its receipt can be printed again.
        ui::ShowError(S("The sale is stored, but its receipt was not printed: ") + QString::fromUtf8(e.what()));
    }
    // Cleared even when printing failed, so the mark does not carry over to the next sale.
    m_screen.DrawerToOpen = false;
    TenderLog(S("RECEIPT: Printed"));
    // From here on the current header may belong to the next sale, so the lines below use the
    // saved SaleTransNo.
    if (m_depositSuspend) m_sale.StartNextSale();

    if (SysSettings().Paths.KelvIniFile)
        SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("SREWA_JOB"), S("KELV"));
    // A limit of 0 switches the warning off. The figure is asked for by store, counter and shift,
    // and a failing query only leaves a log entry.
    if (Settings.PromptCashLimit > Currency() && SysUtil) {
        try {
            const QVariant cash =
                m_sale.tblSales.Database()->SelectValue(S("Select * from prcCalCID ( ? , ? , ? ) "),
                                                        {SysUtil->StoreCode, SysUtil->CounterCode, SysUtil->ShiftCode});
            const Currency inDrawer = Round(Currency::FromDouble(cash.toDouble()));
            // Reaching the limit is enough: with a limit of 500.00 the warning comes at 500.00 but
            // not at 499.99.
            if (!(Settings.PromptCashLimit > inDrawer))
                ui::ShowWarning(QStringLiteral("Cash In Drawer Exceed Limit %1 !")
                                    .arg(FormatFloat(m_screen.AmountPicture, Settings.PromptCashLimit.ToDouble())));
        } catch (const std::exception &e) {
            TenderLog(S("PAYMENT: cash in drawer not read: ") + QString::fromUtf8(e.what()));
        }
    }
    if (dmFBackEnd) dmFBackEnd->WriteTovLog(S("[SalesClose]"), true);
    try {
        m_sale.WritePluSalesLog(S("#") + QString::number(SaleTransNo) + S(" Tender -> END"));
    } catch (const std::exception &) {
        // A trace only.
    }
    TenderLog(S("PAYMENT: Finish"));
}

} // namespace payment
