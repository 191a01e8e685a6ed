#pragma once
// The check the tender function runs before the tender form opens: refuses
// a sale that cannot be paid (completed, too large, empty, with invalid
// serial numbers), brings the discountable amount, the net and the spread of
// the subtotal discount up to date, checks the customer's sales limit, and
// traces each step in the tender log and the total in the TOV log.
#include <QString>

class TdmKELV;
class TIniFile;

struct TTenderCheckSettings {
    // [STOCK] USE ONLINE STOCK: validate the sale's serial numbers.
    bool UseOnlineStock = false;
    // [FRONT POS SETTING] ENABLE_ORDER_PURCHASE and ENJOY_CUSTDISC_FOR_ORDER:
    // a sale from a stock order is recalculated only with both on.
    bool EnableOrderPurchase = false;
    bool EnjoyCustDiscForOrder = false;
    // [RECEIPT SETTING] CHAR_TOTAL and [FRONT POS SETTING] DISPLAY CURRENCY
    // SYMBOL, for the TOV line of the total.
    QString CharTotal = QStringLiteral("TOTAL");
    QString CurrencySymbol;

    // The settings as the sales screen reads them at creation: Kelv.ini, and
    // the online-stock switch of the system object when there is one.
    static TTenderCheckSettings Read(const TIniFile &kelvIni);
};

// What the check needs of the sales screen and of the customer rules; the
// sales screen gives its own.
class ITenderCheckHooks {
public:
    virtual ~ITenderCheckHooks() = default;
    // The screen's recalculation of the sale's discountable amount.
    virtual void UpdateSalesDiscountableAmt() = 0;
    // Raises (with its own message, or silently after showing one) when the
    // customer's sales are over his limit.
    virtual void CheckCustomerSalesLimit(const QString &customerId, bool showOnly) = 0;
};

// No screen and no customer rules: nothing is recalculated beyond the
// check's own steps, no sales limit is checked.
class TNullTenderCheckHooks final : public ITenderCheckHooks {
public:
    void UpdateSalesDiscountableAmt() override {}
    void CheckCustomerSalesLimit(const QString &, bool) override {}
};

// The largest gross the tender accepts.
inline constexpr double kLargestTenderGross = 999999999.0;

// True when the tender may continue. Every refusal is logged and, except for
// an empty sale, shown; recalculations already made stay in the sale.
bool CheckSalesBeforeTender(TdmKELV &sale, const TTenderCheckSettings &settings, ITenderCheckHooks &hooks);
