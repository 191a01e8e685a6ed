#pragma once
// Money a customer pays outside a sale of goods: a debt payment ("D-")
// lowers what a creditor-account customer owes, a prepaid top-up ("P+")
// raises a prepaid customer's balance. The payment is a transaction of its
// own on the current sale header, which has no lines: the header takes the
// kind as its status, each payment row carries it, and each concluded row
// changes the customer's balance row and adds a customer log entry.
//
// Each concluded payment row is written together with the sale header, the
// balance row and the log entry in one transaction over the front and the
// stock database: a payment is never stored without its balance change, nor
// a balance changed for a payment that is not stored. A failed write leaves
// the entry usable and the rows stored before it in place.
#include "payment/PaymentScreen.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TdmKELV;

namespace payment {

// One entry of the customer-payment type list: the type's description and
// its rounding fields, which FillDueAmount reads back from ObjectText.
struct TCustPayType {
    QString Caption;      // M_DESC
    QString Round;        // M_ROUND
    QString RoundMethod;  // M_ROUND_METHOD
    QString RoundAmtText; // M_ROUND_AMT as text
    QString ObjectText() const { return Round + QLatin1Char(',') + RoundMethod + QLatin1Char(',') + RoundAmtText; }
};

// The payment master row of a type, as the entry rules read it.
struct TCustPayMaster {
    QString Code, Desc, PayType, Drawer, Round, RoundMethod;
    Currency LowLimit, HighLimit, RoundAmt;
    bool AsksRemark = false;
    // A rounding step below one cent cannot be kept in cash: such a type
    // is taken as one without rounding.
    bool Rounds() const;
};

struct TCustomerPaymentSettings {
    bool UseCardReader = false; // [HARDWARE SETTING] USE Magnetic Stripe Reader
    bool CheckCardType = false; // [HARDWARE SETTING] Check CreditCard Type
    int ReceiptColumn = 40;     // [RECEIPT SETTING] RECEIPT COLUMN
    bool AskPrintReceipt = false;
    bool OnLinePrinting = false;
    bool Receipt40ColOnLpt = false;
    bool KickDrawer = false;
    QString DisplayCurrencySymbol;
    int PoleWidth = 20;
    int AmountDecimals = 2;

    static TCustomerPaymentSettings Read();
};

// The customer-payment form while the payment runs.
class ICustomerPaymentView {
public:
    virtual ~ICustomerPaymentView() = default;

    virtual void FocusList() = 0;      // the focus on the payment-type list
    virtual void AmountChanged() = 0;  // AmountText changed
    virtual void ShowDetailGrid() = 0; // the rows paid, for a type that asks no remark
    virtual void HideForm() = 0;       // the form hidden while the change is shown
};

// A payment without a form: nothing shown.
class TNullCustomerPaymentView : public ICustomerPaymentView {
public:
    void FocusList() override {}
    void AmountChanged() override {}
    void ShowDetailGrid() override {}
    void HideForm() override {}
};

class TCustomerPayment {
public:
    // Is the sale module's tender view for its own run; the destructor puts
    // the one before back. The form and the devices (the swipe reader, the
    // pole, the sales screen's customer display, the drawer and the slip
    // printer) are the payment's for its lifetime.
    TCustomerPayment(TdmKELV &sale, ICustomerPaymentView &view, IPaymentDevices &devices);
    ~TCustomerPayment();
    TCustomerPayment(const TCustomerPayment &) = delete;
    TCustomerPayment &operator=(const TCustomerPayment &) = delete;

    TCustomerPaymentSettings Settings;
    ICustomerPaymentView &View() const { return m_view; }
    IPaymentDevices &Devices() const { return m_devices; }

    // The start of one payment: the kind ("D-" or "P+"), the refund flag
    // (it changes the caption only) and the amount asked. The caller has
    // loaded the customer into the customer module and written its code into
    // the sale header, which has no lines. Lists the types, appends the
    // payment row and proposes the amount.
    void Start(const QString &kind, bool refund, double amount);
    QString Caption() const;

    // ---- the type list (types of pay type "CH" and "PP" are never listed)
    void LoadPayTypes();
    const std::vector<TCustPayType> &Items() const { return m_items; }
    int Selected() const { return m_selected; }
    void Select(int index);
    bool SelectCaption(const QString &caption);
    const TCustPayType *Current() const;
    QString DefaultPayTypeDesc;

    // ---- the amount box
    QString AmountText;   // as shown
    QString ProposalText; // last put into the box by the payment itself
    // A digit or point typed on the list; cash-register entry over the
    // proposal. False for any other character.
    bool DigitKey(QChar key);
    // Delete or Backspace: the row's amount again.
    void DeleteKey();
    // The box's text changed: the point before the last two digits; a value
    // beyond the column falls back to the row's amount.
    void SetAmountText(const QString &text);
    // The amount due for the highlighted type in the box, the displays and
    // the TOV log.
    void FillDueAmount();
    // The list's start again: the rest as the row's amount and proposed.
    void ResetPaymentEntry();

    // ---- entry rules and the conclusion
    // Applies the highlighted type to the payment row; false after a refusal
    // (its message shown).
    bool ValidatePayType(bool fromList);

    enum class TResult {
        NotRun,   // not ready
        Refused,  // a check refused the payment (its message shown)
        PartPaid, // a row is stored, a new row waits for the rest
        Finished  // nothing remains; the slip or receipt is printed
    };
    // Runs the conclusion on the payment row. Throws EPosError when the write
    // failed: nothing of that row was stored and the entry waits again.
    TResult Conclude();

    // Closing the form: false (with "Incomplete Payment !") while part-paid;
    // otherwise the pending row is dropped.
    bool CloseQuery();

    // The slip of the payment as it is printed (entries may hold CR LF).
    QStringList ComposeSlip();

    // ---- state of the run
    QString Kind;
    bool Refund = false;
    Currency AmountAsked, AmountRemaining;
    Currency Change = Currency::FromDouble(-1);
    bool Ready = false;
    int StoredRows = 0; // payment rows written by this run
    int TransNo = 0;

    // Called after each step of the write of a row ("payment", "sale",
    // "balance") and "commit" once both databases have committed.
    std::function<void(const QString &step)> OnWriteStep;

private:
    std::optional<TCustPayMaster> Lookup(const QString &caption) const;
    bool RoundingRefused(const TCustPayMaster &m, Currency due, Currency typed, bool clearDiscount);
    // settles: the row pays the rest of what was asked, and the sale is
    // stored completed with it.
    void WriteRow(Currency tendered, Currency applied, Currency change, bool settles);
    void AfterRow(Currency tendered);
    void PrintPaymentSlip();
    void AppendRow(Currency amount);
    Currency Round(Currency v) const;
    Currency RowAmount() const;
    Currency BoxAmount() const;
    QString Fmt(const char *picture, Currency v) const;

    // The sale's tender view while the payment runs: the list focus is the
    // form's, nothing else is shown.
    class TTenderAnswers : public TNullTenderView {
    public:
        explicit TTenderAnswers(TCustomerPayment &payment) : m_payment(payment) {}
        void FocusPaymentList() override { m_payment.m_view.FocusList(); }

    private:
        TCustomerPayment &m_payment;
    };

    TdmKELV &m_sale;
    ICustomerPaymentView &m_view;
    IPaymentDevices &m_devices;
    TTenderAnswers m_tenderView{*this};
    TBorrowedTenderView m_borrowed{m_sale, m_tenderView};
    std::vector<TCustPayType> m_items;
    int m_selected = -1;
    std::optional<TCustPayMaster> m_located; // the type the entry rules located last
};

} // namespace payment
