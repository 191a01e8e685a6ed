#pragma once
// Changes to the sale as a whole while it is on the tender screen and no
// payment has been stored yet: the subtotal discount by percent or by amount
// and its removal, the store voucher by percent or by amount (the same
// header fields, marked as a voucher), and the premium (a surcharge) by
// percent or by amount. Each writes the sale header, shows the result on the
// pole display and, for the subtotal discount, spreads it over the lines.
//
// Every road to these actions (shortcut, function-bar button, touch key)
// comes through Run, so each one writes its function-use entry and checks
// its right alike. The pick lists and the amount dialog are the form's; this
// unit only decides.
#include "payment/AmountEntry.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>

class TdmKELV;
class TField;
struct TLookupSpec;

namespace payment {

class TPaymentScreen;

// The seven action names, in the order the tender lists them.
const QStringList &SaleDiscountActionNames();

// Settings of the pole lines and the rounding of typed amounts.
struct TSaleDiscountSettings {
    QString AmountPicture = QStringLiteral("#0.00");
    int AmountDecimals = 2;
    QString RatePicture = QStringLiteral("#0.00%"); // the premium percentage, "%" included
    QString CurrencySymbol;                         // before amounts, with one blank
    int PoleWidth = 20;
    // From the system's pictures, Kelv.ini and the pole display.
    static TSaleDiscountSettings Read();
};

// The pick lists of the screen around the actions.
class ISaleDiscountLists {
public:
    virtual ~ISaleDiscountLists() = default;

    // Shows the lookup's pick list (its dataset is open on the rows to
    // offer, its caption set); true when a row was picked, which is then
    // current.
    virtual bool PickFromList(const TLookupSpec &spec) = 0;
};

// No lists: nothing is ever picked.
class TNoSaleDiscountLists : public ISaleDiscountLists {
public:
    bool PickFromList(const TLookupSpec &) override { return false; }
};

// The subtotal discount by amount against the cashier's limit: the amount as
// a percentage of the net sales, rounded half away from zero to the amount
// decimals, must not pass the limit rounded the same way. A sale without a
// net has nothing a limit could be taken of; the amount check refuses any
// discount there.
bool DiscountAmountWithinLimit(Currency amount, Currency netSales, double limitPercent, int decimals);

class TSaleDiscounts {
public:
    // Works on the screen's sale; the pole lines go to the screen's devices,
    // typed values are asked with payment::AskAmount and the picks with
    // lists. Keeps the premium-percentage watch on the header while it
    // lives.
    TSaleDiscounts(TPaymentScreen &screen, ISaleDiscountLists &lists);
    ~TSaleDiscounts();
    TSaleDiscounts(const TSaleDiscounts &) = delete;
    TSaleDiscounts &operator=(const TSaleDiscounts &) = delete;

    TSaleDiscountSettings Settings;
    ISaleDiscountLists &Lists() const { return m_lists; }

    // Runs the action of that name as its own action does: "Login To " and
    // its caption in the TOV log and the audit roll, the action's stops, its
    // right with the supervisor override, then the change. Stops abort
    // silently (EAbort) after any message; refused values raise EPosError.
    // False when the name is none of the seven.
    bool Run(const QString &name);

    void DiscountPcn();
    void DiscountAmt();
    void DiscountVoid();
    void StoreVoucherPcn();
    void StoreVoucherAmt();
    void Premium();
    void PremiumAmt();

    // The cashier's discount limit: the percentage of the logged-in user's
    // group, 0 when the group has none.
    static double CashierLimit();

private:
    struct TKind;
    static TKind Kind(bool voucher, bool percent);
    void PercentOff(const TKind &kind);
    void AmountOff(const TKind &kind);
    void CommonStops(const TKind &kind);
    void WatchPremiumPercent();
    void SetPremiumPercent(double percent);
    bool Ask(const QString &caption, const QString &prompt, QString &text);
    bool Pick(const TLookupSpec &spec);
    void Pole(const QString &line1, const QString &line2);
    QString TotalDueLine() const;
    QString Money(Currency amount) const;
    bool PaymentRowExists() const;
    TField *H(const char *field) const;
    void HeaderInEdit();

    TPaymentScreen &m_screen;
    TdmKELV &m_sale;
    ISaleDiscountLists &m_lists;
    bool m_premiumRefused = false;
};

} // namespace payment
