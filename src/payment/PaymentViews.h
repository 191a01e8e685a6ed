#pragma once
// What the payment screen and its conclusion ask of the world around them,
// grouped by who answers: the payment form (its controls and the dialogs it
// opens), the devices (card reader, pole, the sales screen's customer
// display, the receipt) and the programs and modules outside the payment
// (the e-payment program, the card terminal, the CRM program, the order
// book, the customer module). The screen holds one of each at all times: the
// program's payment form puts in its own, a till without windows (the test
// harness, the benchmarks) hands it the null versions, which show nothing
// and give the answer of a form, device or program that is not there.
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace payment {

// A card read by the swipe reader.
struct TCardRead {
    QString Number, TypeLabel, Holder;
};

// The payment form while it is open.
class IPaymentView {
public:
    virtual ~IPaymentView() = default;

    virtual void FocusList() = 0;     // the focus on the payment-type list
    virtual void AmountChanged() = 0; // the screen's amount text (and the balance with it) changed
    virtual void ShowRemarkFields(bool r1, bool r2, bool r3) = 0;
    virtual void SetDetailCaption(const QString &text) = 0;   // "Detail" or "Payment REMARK"
    virtual void ShowGrid(bool on) = 0;                       // the payment rows
    virtual void ShowPaymentGrid() = 0;                       // after an accepted voucher entry
    virtual void ShowTotalDue(const QString &amountText) = 0; // on the pole and the customer display
    virtual void ShowStatusText(const QString &text) = 0;     // the steps of leaving the screen
    // The sales screen's entry field takes the focus back as the screen
    // leaves, so the next code typed goes to the sale.
    virtual void FocusSalesEntry() = 0;
    // The multi-currency change: the memo (the amount in the picked
    // currency) shown in place of the amount edit under its caption
    // ("TOTAL USD"); the memo's text; the amount it converts to (empty, with
    // the reason in message, when it cannot be converted).
    virtual void ShowMultiCurrencyEntry(const QString &caption) = 0;
    virtual void ShowMemoText(const QString &memoText) = 0;
    virtual void ShowConvertText(const QString &convertText, const QString &message) = 0;
    // The sale module's asks: the Deposit action enabled; the screen left as
    // Escape leaves it, once the step that asked has returned.
    virtual void SetDepositEnabled(bool on) = 0;
    virtual void CloseScreen() = 0;

    // ---- the dialogs the form opens
    // The voucher entry started by the validation: true when accepted.
    virtual bool ShowVoucherEntry() = 0;
    // The gift-voucher action that scans a voucher into the payment row;
    // false when the form has no such action (its message was shown).
    virtual bool GiftVoucherAction() = 0;
    // The customer address (or the BIR customer information): true when
    // one was given.
    virtual bool CustomerAddress() = 0;
    // The multi-currency total shown again for the balance left.
    virtual void ShowMultiCurrencyTotal() = 0;
    // The change in two currencies: shown, and the change text the sales
    // screen keeps returned.
    virtual QString ShowTwoCurrencyChange(Currency change) = 0;
    // The progress window; an empty text closes it.
    virtual void ShowProgress(const QString &text) = 0;
    // Lets pending window messages run.
    virtual void ProcessPendingMessages() = 0;
};

// How a text slip is printed: on the 80-column page printer
// ("40COL_RECEIPT_ON LPT"), else on the receipt printer, asked first
// ("ASKING FOR PRINT RECEIPT") and printed at once with on-line printing.
struct TSlipPrinting {
    bool OnPage = false;
    bool OnLine = false;
    bool AskFirst = false;
};

// The devices of the till.
class IPaymentDevices {
public:
    virtual ~IPaymentDevices() = default;

    // The swipe reader: the card read, or none when the swipe was cancelled.
    // Raises EPosError when the till has no reader.
    virtual std::optional<TCardRead> SwipeCreditCard() = 0;
    // The pole display: two lines joined by CR LF.
    virtual void PoleDisplay(const QString &text) = 0;
    // The sales screen's own customer display: a caption and an amount.
    virtual void CustomerDisplay(const QString &caption, double amount) = 0;
    // The receipt of the concluded sale (it kicks the drawer itself).
    virtual void PrintSaleReceipt() = 0;
    // The cashier's drawer opened.
    virtual void KickDrawer() = 0;
    // A slip of text lines, saved in that file, printed; false when it was
    // not printed.
    virtual bool PrintSlip(const QStringList &lines, const QString &file, const TSlipPrinting &how) = 0;
};

// The programs and modules outside the payment.
class IPaymentPrograms {
public:
    virtual ~IPaymentPrograms() = default;

    // The e-wallet or e-payment program (pay code "EW") and the card
    // terminal (pay code "EF"): true when the payment was approved and its
    // answer put into the payment row, false when declined; none when the
    // program is not there (the payment is then declined with a message:
    // it is never approved without the program).
    virtual std::optional<bool> RunEPayment() = 0;
    virtual std::optional<bool> RunCardTerminal() = 0;
    // The sale report to the CRM program.
    virtual void ReportSaleToCrm() = 0;
    // The customer module recomputes the loaded customer's balances.
    virtual void CalcCustomerBalance() = 0;
};

// ---- the null versions: nothing shown, the answer of a missing form,
// device or program

class TNullPaymentView : public IPaymentView {
public:
    void FocusList() override {}
    void AmountChanged() override {}
    void ShowRemarkFields(bool, bool, bool) override {}
    void SetDetailCaption(const QString &) override {}
    void ShowGrid(bool) override {}
    void ShowPaymentGrid() override {}
    void ShowTotalDue(const QString &) override {}
    void ShowStatusText(const QString &) override {}
    void FocusSalesEntry() override {}
    void ShowMultiCurrencyEntry(const QString &) override {}
    void ShowMemoText(const QString &) override {}
    void ShowConvertText(const QString &, const QString &) override {}
    void SetDepositEnabled(bool) override {}
    void CloseScreen() override {}
    // No voucher entry: the voucher is refused with a message.
    bool ShowVoucherEntry() override;
    bool GiftVoucherAction() override;
    bool CustomerAddress() override { return false; }
    void ShowMultiCurrencyTotal() override {}
    QString ShowTwoCurrencyChange(Currency) override { return {}; }
    void ShowProgress(const QString &) override {}
    void ProcessPendingMessages() override {}
};

class TNullPaymentDevices : public IPaymentDevices {
public:
    // No reader: raises EPosError (the card is refused).
    std::optional<TCardRead> SwipeCreditCard() override;
    void PoleDisplay(const QString &) override {}
    void CustomerDisplay(const QString &, double) override {}
    void PrintSaleReceipt() override {}
    void KickDrawer() override {}
    // No printer: nothing printed.
    bool PrintSlip(const QStringList &, const QString &, const TSlipPrinting &) override { return false; }
};

class TNullPaymentPrograms : public IPaymentPrograms {
public:
    std::optional<bool> RunEPayment() override { return std::nullopt; }
    std::optional<bool> RunCardTerminal() override { return std::nullopt; }
    void ReportSaleToCrm() override {}
    void CalcCustomerBalance() override {}
};

// The three the payment screen is built with; none may be null.
struct TPaymentViews {
    IPaymentView *View = nullptr;
    IPaymentDevices *Devices = nullptr;
    IPaymentPrograms *Programs = nullptr;

    // The null versions, for a till without windows.
    static TPaymentViews Headless();
};

} // namespace payment
