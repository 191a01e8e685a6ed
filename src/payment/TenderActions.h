#pragma once
// The tender screen's actions that work on the sale rather than on the
// screen's widgets: the action list and its keys, fast tender, the
// tax-exemption keys, the customer address and customer information entry,
// leaving the screen with Escape, and the marking of the stock orders a
// sale was made from (part of the conclusion's write). The form binds the
// others to its buttons and shortcuts.
#include "platform/money/Currency.h"
#include "shell/KelvKeys.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TdmKELV;
class TIniFile;
class TSaleWrite;

namespace payment {

class TPaymentScreen;

inline const QString &kTenderKeySection = kTenderFunctionKeySection;

// One action of the tender screen: its caption (also its key in
// [TENDER FUNCTION KEY], whose defaults KelvFunctionKeys() holds), its hint
// (the function bar's caption), and the exemption code of a tax-exemption
// action (0 otherwise).
struct TTenderAction {
    QString Name, Caption, Hint;
    int Tag = 0;
};
const std::vector<TTenderAction> &TenderActions();
const TTenderAction *FindTenderAction(const QString &name);

// The shortcuts of the actions by caption. Without the section every
// caption is written with its default key and the actions take those
// (DefaultsWritten); with it each is read as ReadFunctionKeys() reads. A
// section that holds nothing but every caption as 0, as the first start of
// an earlier version wrote it, is no choice of the shop and is written
// afresh with the defaults.
struct TTenderKeys {
    QList<int> Shortcuts; // in the order of TenderActions()
    bool DefaultsWritten = false;
    int ShortcutOf(const QString &name) const;
};
TTenderKeys LoadTenderKeys(TIniFile &kelv);

// The function bar of the keyboard layout: which of TButton3..TButton8 show
// for the cashier's rights and the card terminal.
struct TFunctionBar {
    bool Suspend = false, Deposit = false, DiscountPcn = false, DiscountAmt = false, DiscountVoid = false, Edc = false;
};
TFunctionBar FunctionBarFor(bool edcTerminalChecked, bool useEdc);

// The amount on the screen (the payment row's amount) must be above 0: otherwise the text shows as
// information and the action stops silently (EAbort).
void RequirePositiveAmount(TPaymentScreen &screen, const QString &message);

// Pays the amount in cash and runs the conclusion: the cash type of the
// application's payment master ("[CASH] Payment Type Not Define !" when
// there is none), its validation, the amount into the payment row and the
// cash type highlighted. Stops silently when a step refuses.
void FastTender(TPaymentScreen &screen, Currency amount, const std::function<void()> &conclude);

// The trimmed state code of the store (MAS_STORE.M_STATECODE of the system
// database); empty when the store has no row or no code.
QString GetStoreStateCode(const QString &store);
// An India GST sale is inter-state when the customer's GST number does not
// begin with the store's state code; a store without a state code never
// makes a sale inter-state.
bool IsInterStateGstNo(const QString &stateCode, const QString &gstNo);

// A tax-exemption key: from its own action the function-use entry and the
// right (EXMPnn, with the supervisor override; a refusal aborts before any
// line is changed), then every line of the sale takes the exemption the tax
// mode allows, and the exemption line is printed.
QString TaxExemptRight(int code);
void ApplyTaxExemptKey(TdmKELV &sale, int code, const QString &caption, bool fromAction);

// The customer fields of the header that the customer-address entry may
// change, kept before the form opens and put back when it is cancelled.
struct TCustomerAddressKeep {
    QStringList Values; // in the order of CustomerAddressFields()
    static const QStringList &CustomerAddressFields();
    static TCustomerAddressKeep Take(TdmKELV &sale);
    // Cancel: the kept values go back; in BIR mode an empty open-member code
    // becomes "-".
    void Restore(TdmKELV &sale, bool bir) const;
};

// The customer-information entry of BIR mode: SALES_FUNCSTATUS becomes
// forty "0" with the kind of customer at position 33 ("1" senior citizen,
// "2" disability, "3" diplomat, "0" other); returns the caption of the
// second box ("OSCA ID:", "PWD ID:", "DIPLOMAT ID:" or "TIN:").
QString PrepareCustomerInformation(TdmKELV &sale, const QString &birDiscountKind);

// The orders loaded into the sale marked delivered: their stock ledger rows
// take status "P" (the master ledger also the sale's invoice number
// store/counter/0000000042) and the first three order IDs go into the
// sale's remarks. Part of the sale's write, which must be over the front
// and the stock database and have the sale's lines written: the orders are
// marked when the sale is stored, and not at all when its write fails.
void MarkLoadedOrders(TSaleWrite &write, const QString &store, const QString &ctrNo, const QString &transNo);

// Escape on the tender screen: whether it leaves the screen (true), only
// switches the refund mode back (switchRefundOnly), or does nothing. A sale
// with lines and a zero balance stays; a balance still due stays unless
// the sale is a refund at the tender or single-item refunds are on.
struct TEscapeDecision {
    bool Close = false;
    bool SwitchRefundOnly = false;
};
TEscapeDecision DecideEscape(Currency netSales, const QString &balanceText, bool paymentReady, bool refundAtTender,
                             bool refundOnSingleItem);

} // namespace payment
