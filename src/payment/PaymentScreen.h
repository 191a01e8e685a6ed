#pragma once
// The tender screen's decisions without its widgets: the counter's payment
// types, the amount proposed for the highlighted type (rounded by the type's
// cash rounding), the amount typed the way a cash register takes it, the
// balance, the start state of each sale and what leaving the screen undoes.
// The form shows what this holds and passes the cashier's keys to it.
#include "payment/MultiCurrencyEntry.h"
#include "payment/PaymentViews.h"
#include "platform/money/Currency.h"
#include "sale/SaleViews.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TdmKELV;
class TDatabase;

namespace payment {

// One entry of the payment-type list.
struct TPayTypeItem {
    QString Caption;      // M_DESC as the master holds it
    QString Code;         // M_CODE
    QString PayType;      // M_PAYTYPE, trimmed and in upper case
    QString Round;        // M_ROUND: "T" rounds the amount due
    QString RoundMethod;  // "U", "D" or "N"
    QString RoundAmtText; // the rounding step as text
    Currency RoundAmt;
    Currency DefaultValue;  // a fixed amount of the type; 0 = none
    QString ODesc;          // free text of the type
    bool IsDefault = false; // M_DEFAULT "T"

    // The six comma-separated fields the list keeps with the caption.
    QString ObjectText() const;
    // Field n of ObjectText, where the free text's own comma makes a seventh.
    QString Field(int n) const;
};

// A payment row that had been stored when the cashier left the screen with
// Escape: what undoing it has to put back outside the payment rows.
struct TStoredPayment {
    int SeqNo = 0;
    QString PayByCode, MastCode, CustomerId, VoucherId;
    Currency PayAmt, ActPaid;
};

// Settings of the payment validation and the devices it may need.
struct TValidationSettings {
    bool UseCardReader = false; // credit cards are read through the swipe reader
    bool UseEdc = false;        // the card terminal is used ...
    bool EdcTerminal = false;   // ... and attached
    bool CheckCardType = false; // the card's type label must match the type's name
    bool VoucherTracking = false;
    QString VoucherScanType; // "VC", "VST" or empty
};

// The sale module's tender view (amount due, list focus, balance text,
// amount text) is the payment screen's while it lives; the one it found
// answers again when it goes.
class TBorrowedTenderView {
public:
    TBorrowedTenderView(TdmKELV &sale, ITenderView &view);
    ~TBorrowedTenderView();
    TBorrowedTenderView(const TBorrowedTenderView &) = delete;
    TBorrowedTenderView &operator=(const TBorrowedTenderView &) = delete;

private:
    TdmKELV &m_sale;
    ITenderView *m_before;
};

// What takes back, inside the write of the Escape, what the stored payments
// had changed outside the payment rows (customer balances and points): the
// conclusion that stored them.
class IStoredPaymentReversal {
public:
    virtual ~IStoredPaymentReversal() = default;

    // Runs on open transactions of the front and the stock database;
    // throwing rolls the whole Escape back.
    virtual void ReverseCustomerBalances(const std::vector<TStoredPayment> &stored, TDatabase &front,
                                         TDatabase &stock) = 0;
};

// Payments that changed nothing outside their rows.
class TNoStoredPaymentReversal : public IStoredPaymentReversal {
public:
    void ReverseCustomerBalances(const std::vector<TStoredPayment> &, TDatabase &, TDatabase &) override {}
};

class TPaymentScreen : public ITenderView {
public:
    // Is the sale module's tender view (proposal, balance, amount text, list
    // focus); the destructor puts the old one back. Raises
    // std::invalid_argument when one of the views is missing.
    TPaymentScreen(TdmKELV &sale, const TPaymentViews &views);
    ~TPaymentScreen() override;
    TPaymentScreen(const TPaymentScreen &) = delete;
    TPaymentScreen &operator=(const TPaymentScreen &) = delete;

    TdmKELV &Sale() { return m_sale; }
    // The payment form, the devices and the outside programs it was built
    // with.
    IPaymentView &View() const { return *m_views.View; }
    IPaymentDevices &Devices() const { return *m_views.Devices; }
    IPaymentPrograms &Programs() const { return *m_views.Programs; }

    // ---- settings (read by the form's creation; defaults as the program's)
    bool DecimalEntry = true;                        // NUMBER WITH DECIMAL PLACES
    QString AmountPicture = QStringLiteral("#0.00"); // the amount picture
    int AmountDecimals = 2;
    bool PointCustPayType = false; // POINT CUST PAY TYPE
    TValidationSettings Validation;

    // Reads the screen's settings from Kelv.ini: the card reader, the card
    // terminal, the card-type check and the customer's pay type.
    void ReadSettings();

    // ---- the payment types
    // The store's types (all types in their order when the store has no list
    // of its own), "S+" types left out of the list; the front database's
    // copy of the master made again from them in one transaction.
    void LoadPaymentTypes(const QString &store);
    const std::vector<TPayTypeItem> &Items() const { return m_items; }
    int Selected() const { return m_selected; }
    void Select(int index);
    // Highlights the type of that caption; false when it is not listed.
    bool SelectCaption(const QString &caption);
    const TPayTypeItem *Current() const;
    QString DefaultPayTypeDesc, CreditPayTypeDesc, PrepaidPayTypeDesc, EdcPayTypeDesc;
    void SelectDefaultPayType();

    // ---- one sale on the screen
    // Start state: the net recomputed, one new payment row, the default type
    // highlighted and its amount proposed.
    void PreparePayment();
    // Proposes the amount of the highlighted type from the row's amount due.
    void FillDueAmount() override;
    // Focus on the list, the amount due proposed again, the row's type cleared.
    void ResetPaymentEntry();
    // The sale is paid: until the next sale's start state the screen shows
    // the sale's total (with the payment's rounding) and its change, and no
    // longer the amount of the row that waits for a further payment, while
    // the completion stores, prints and asks.
    void ShowPaidSale();
    bool PaidSaleShown() const { return m_paidSaleShown; }
    // Empties the type, voucher and rounding fields of the payment row.
    void ClearPaymentType();

    // The amount edit's text, as shown.
    QString AmountText;
    QString LastProposedAmount;
    QString TypedAmount;
    // A key typed for the amount: "0".."9" or "." as the amount rules take
    // them; any other printable key but a blank is shown in the amount edit
    // as typed, and the amount is then no number (TypedNotAmount) until one
    // is proposed again. True when the key was taken.
    bool AmountKey(QChar key);
    // The amount edit holds keys typed that are no part of an amount.
    bool TypedNotAmount() const { return !m_notAmountText.isEmpty() && AmountText == m_notAmountText; }
    // Delete or Backspace: the tender starts again while no payment row has
    // been stored yet. With the multi-currency change on, amount keys go into
    // the memo and Delete shows the picked amount again instead.
    void DeleteKey();
    // ---- the multi-currency change (the sale module's setting)
    TMultiCurrencyEntry &MultiCurrency() { return m_multi; }
    // After the multi-currency dialog's pick: the memo takes the picked
    // amount and converts each change from now on.
    void MultiCurrencyPicked();
    // The cashier changed the memo's text: tidied, converted, and the amount
    // edit takes the converted amount.
    void MultiCurrencyMemoChanged(const QString &text);
    // Before the highlighted type is applied: a tender in a currency other
    // than the till's own is written into the payment row and the amount
    // edit takes the converted amount. Raises EPosError when the amount
    // cannot be converted (a rate missing); nothing is written then.
    void RecordForeignTender();
    // The highlight moved on the list (key-up or mouse-up): with a foreign
    // currency picked only the first type is taken (the message shown and
    // the first type highlighted again, false); otherwise the amount due is
    // proposed for the highlighted type.
    bool ListHighlightMoved();

    // The amount typed as a value: without commas, and with decimal entry a
    // text without "." holds cents (1250 is 12.50). None when it is no number.
    std::optional<Currency> TypedAmountValue() const;

    // The balance edit's text: the header's change (negative while due).
    QString BalanceText() const;
    // The sale has lines and is not settled: the list keys and the
    // validation act only then.
    bool SaleHasLines() const;
    bool SaleSettled() const;
    bool EntryOpen() const { return SaleHasLines() && !SaleSettled(); }

    // ---- validation of the highlighted type (PaymentValidation.cpp)
    // Applies the highlighted type to the payment row; true when applied.
    // Refusals show their message and abort silently, or raise EPosError.
    bool ValidatePayType(bool fromList);

    // What Enter on the list leads to once the type was applied.
    enum class TAfterEnter { Nothing, FocusRemark1, FocusRemark2, FocusRemark3, Conclude };
    TAfterEnter Enter();
    bool RemarkVisible[3] = {false, false, false};
    // The captions of the remark edits: what the type names each remark.
    QString RemarkCaption[3] = {QStringLiteral("Remark 1"), QStringLiteral("Remark 2"), QStringLiteral("Remark 3")};
    // Shows or hides the remark edits; hiding all three empties the row's
    // remarks while it is being edited.
    void ShowRemarkFields(bool r1, bool r2, bool r3);
    QString RemarkText(int n) const;

    // ---- state the conclusion and the actions share
    bool PaymentReady = false;
    bool AppendNextSale = false;
    int EscapePressed = 0;
    bool DepositMode = false;
    // The header field the balance shows and a payment is settled by: the
    // deposit's change while a deposit is taken, else the sale's change.
    QString ChangeField() const;
    bool DrawerToOpen = false;
    bool NeedRemarks = false;
    Currency DepositRequired;
    QStringList UsedVoucherNumbers;

    // ---- leaving the screen
    // The deposit of a suspended sale is paid in full (always true for a
    // normal sale).
    bool CheckDepositComplete();
    // What closing the screen does: with Escape the stored payment rows are
    // deleted, their vouchers released, what they changed outside the rows
    // taken back by reversal and the header's paid, change and subtotal
    // discount zeroed, all in one transaction; then the next sale is
    // appended when AppendNextSale is set. False when the close is refused.
    bool CloseScreen(IStoredPaymentReversal &reversal);

private:
    // The amount edit's text when a key no part of an amount went into it.
    QString m_notAmountText;
    bool m_paidSaleShown = false;
    void SetAmountText(const QString &text);
    void ShowMultiCurrency();
    void SetDueAmount(const QString &picture, Currency defaultValue);
    void EscapeStoredPayments(IStoredPaymentReversal &reversal);
    Currency RowAmount() const;

    TdmKELV &m_sale;
    TPaymentViews m_views;
    TMultiCurrencyEntry m_multi;
    std::vector<TPayTypeItem> m_items;
    int m_selected = -1;
    // The sale's tender view.
    void SetDepositEnabled(bool on) override;
    std::optional<QString> ShownBalance() const override { return BalanceText(); }
    bool BalanceShowsChange() const override { return !DepositMode; }
    void ClosePaymentScreen() override;
    void FocusPaymentList() override;
    void SetPaymentAmountText(const QString &text) override { SetAmountText(text); }

    TBorrowedTenderView m_borrowed{m_sale, *this};
};

// The amount of a text as the screen compares amounts: to the decimals of
// the amount picture, none when it is no number or beyond any amount.
std::optional<Currency> ParseScreenAmount(const QString &text, int decimals);

} // namespace payment
