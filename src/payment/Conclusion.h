#pragma once
// The conclusion of a sale: the amount typed for the highlighted payment
// type is checked against the sale, the payment is stored, and the sale is
// either left open for the balance or completed (customer balances and
// points, stock and serial numbers, promotions cleared, receipt, drawer).
//
// Everything the conclusion writes to the databases for one payment - the
// payment row, the sale header, the customer's balances and points, the
// serial numbers, the vouchers and the completion mark - goes into one
// transaction over the front and the stock database, committed in two
// phases: a till that dies or a database that goes away leaves the whole
// paid sale or none of this payment, never a payment without its balance.
// Logs, the pole display, slips, the receipt and the drawer come after the
// commit.
#include "payment/PaymentScreen.h"
#include "platform/money/Currency.h"

#include <QString>
#include <functional>
#include <optional>

class TdmKELV;
class TDatabase;
class TIniFile;

namespace payment {

// Settings of the conclusion, read from Kelv.ini, the office Setup.ini and
// the counter's workstation row.
struct TConclusionSettings {
    bool TenderMustMoreThanSales = false; // TENDER MUST MORE THAN SALES FIGURE
    Currency PromptCashLimit;             // PROMPT MESSAGE WHEN REACH AMOUNT (0 = off)
    bool AvoidScanning = false;           // scanner-speed keys on the tender screen are refused
    bool UseOnlineStock = false;
    bool CustCalculate = true;                       // customers collect points
    int PointCalculation = 0;                        // 1 by item, 0 by payment
    double CounterPointAmt = 0, CounterPoint = 0;    // the workstation's own point rule
    QString CustAmount, CustPoint;                   // Setup.ini [POS] CUST_AMOUNT, CUST_POINT
    QString CustCalculateFlag = QStringLiteral("Y"); // Setup.ini [POS] CUST_CALCULATE
    int PoleWidth = 20;
    QString DisplayCurrencySymbol;
    bool CardTerminalChecked = false; // the main menu's card-terminal item

    // From the settings files of the home; the workstation's rule from the
    // database when it can be read.
    static TConclusionSettings Read();
};

class TConclusion : public IStoredPaymentReversal {
public:
    explicit TConclusion(TPaymentScreen &screen);

    // The form, the devices and the programs it asks are the screen's.
    TConclusionSettings Settings;

    // How a conclusion ended.
    enum class TResult {
        NotRun,      // single entry, not ready, scanner speed or address cancelled
        Refused,     // a check refused the payment (its message was shown)
        BalanceLeft, // the payment is stored, a new row waits for the rest
        Completed    // the sale is paid and completed
    };
    // Runs the conclusion on the payment row in edit with the amount typed
    // (the screen's amount text). Throws EPosError for the refusals that
    // raise ("Update Abort !") and when the write failed; the write then
    // left nothing stored and the screen waits for the tender again.
    TResult Run();

    // Values kept from the last run.
    QString SaleStore, SaleCounterNo;
    int SaleTransNo = 0;
    bool MembershipExpired = false;
    Currency LastPostedPayAmount;
    int LastSplitLink = 0;
    QString ChangeDisplayText;    // the change text the sales screen keeps
    bool EntryPromptArmed = true; // the sales screen's entry prompt, cleared by a cash change
    // The sale's order lines were loaded from orders (the payment that
    // settles the sale marks them delivered in its write); the refund mode
    // of the sales screen at the tender. Set by the sales screen.
    bool OrderLoaded = false, RefundAtTender = false;
    // Lines the customer-address action needs before a sale may conclude.
    bool SwPwdLineFound = false, DiplomatLineFound = false, AddressCancelled = false;

    // Called after each step of the write of a payment ("payment",
    // "balances", "sale", "points", "completion") and with "commit" once
    // both databases have committed: the trace of the write.
    std::function<void(const QString &step)> OnWriteStep;

    // Takes back, inside the Escape's write, what stored payments had
    // changed in the customer's balances: the debt of a charge payment, the
    // prepaid amount of a prepaid payment and the points each payment
    // earned, each change logged. The screen's Escape calls it as its
    // reversal.
    void ReverseStoredPayments(const std::vector<TStoredPayment> &stored, TDatabase &front, TDatabase &stock);
    void ReverseCustomerBalances(const std::vector<TStoredPayment> &stored, TDatabase &front,
                                 TDatabase &stock) override {
        ReverseStoredPayments(stored, front, stock);
    }

    // The points of the sale's last payment by the payment rule.
    double CalcPaymentPoints(const QString &ctrNo, int transNo, const QString &mastCode);

private:
    struct TPosted {
        Currency PayAmt;
        QString MastCode, PayByCode, PayDesc, Remark1;
    };
    bool Checks(Currency typed, Currency paidBefore);
    bool RunOutsidePrograms(const QString &payCode);
    TPosted WritePayment(Currency typed, bool &settled);
    void CustomerPaymentBalance(TDatabase &stock, const QString &customer, const QString &payCode, Currency amount);
    void CustomerPoints(TDatabase &stock, const QString &customer, const QString &mastCode, bool settled);
    void CustomerSalesTotal(TDatabase &stock, const QString &customer);
    void AfterWrite(const TPosted &posted, const QString &amountText);
    void BalanceLeft(const TPosted &posted);
    void Complete(const TPosted &posted);
    QString CustomerLimitType(const QString &customer) const;
    void Pole(const QString &text);
    Currency Round(Currency v) const;

    TPaymentScreen &m_screen;
    TdmKELV &m_sale;
    bool m_depositSuspend = false;
};

} // namespace payment
