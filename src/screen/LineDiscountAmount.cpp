// Discount (-): an amount of money off the current line or, with "&Apply
// All", off every line, from the discount master's amount rows ("D", "A").
#include "platform/Latin1.h"
#include "screen/LineDiscounts.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "platform/data/LookupRoutines.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <cmath>

namespace screen {

namespace {

// Two decimals by the shared rounding by mode (nearest).
double R2(double x) { return RoundAmountByMode(-2, 0, true, x); }
// Two decimals half away from zero, as the limit is compared.
double Half2(double x) { return RoundAmount(2, Currency::FromDouble(x)).ToDouble(); }

// The chosen master row as the line takes it.
struct TChosenDiscount {
    QString code, desc, discType;
    double value = 0;
};

TChosenDiscount ChosenRow(TDataSet &disc) {
    return {disc.FieldByName(S("M_CODE"))->AsString(), disc.FieldByName(S("M_DESC"))->AsString(),
            disc.FieldByName(S("M_STATUS"))->AsString() + disc.FieldByName(S("M_DISCOUNT_TYPE"))->AsString(),
            disc.FieldByName(S("M_DISCOUNT"))->AsFloat()};
}

// The line's money discount: a refund line carries it negative.
double SignedByQty(TDataSet &l, double amount) {
    return l.FieldByName(S("SDTL_QTY"))->AsFloat() >= 0 ? amount : -amount;
}

} // namespace

double TLineDiscounts::LineAmountPcn(double amount) const {
    const TDataSet &l = Sale.TblSalesDtl;
    const double gross = l.FieldByName(S("SDTL_QTY"))->AsFloat() * l.FieldByName(S("SDTL_SELLPRICE"))->AsFloat();
    return gross == 0 ? 0 : amount / gross * 100.0;
}

bool TLineDiscounts::AmountWithinLimit(double amount, double limitPercent) const {
    const double net = Sale.TblSalesDtl.FieldByName(S("SDTL_NETPRICE"))->AsFloat();
    const double pcn = net == 0 ? 0 : Half2(std::fabs(amount / net * 100.0));
    return pcn <= Half2(limitPercent);
}

QString TLineDiscounts::DisplayAmountText(const QString &picture, double amount) const {
    // The symbol is quoted so that none of its characters is taken for a
    // digit place of the picture; without one the amount stands alone, so a
    // refund shows "-3.00" and not "- 3.00".
    const QString symbol = Screen.Settings.DisplayCurrencySymbol;
    if (symbol.isEmpty()) return FormatFloat(picture, amount);
    const QChar quote = symbol.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    return FormatFloat(quote + symbol + S(" ") + quote + picture, amount);
}

void TLineDiscounts::DiscountAmount(bool fromAction) {
    TdmKELV &sale = Sale;
    TDataSet &l = sale.TblSalesDtl;
    sale.CheckNotLoanSale();
    sale.CheckNotPromotionLine();
    if (sale.SaleHasTaxExempt()) {
        ui::ShowError(S("Tax Exempted !\r\nFunction Not Allow !"));
        return;
    }
    DiscEntryText = S("0");
    if (!HasCurrentLine()) return;
    if (l.FieldByName(S("SDTL_DISCOUNTABLE"))->AsString() == QLatin1String("F")) {
        ui::ShowInfo(S("Item Not Discountable !"));
        return;
    }
    if (l.FieldByName(S("SDTL_CHANGEPRICE"))->AsString() == QLatin1String("T")) return;
    // A BIR line takes one amount discount only.
    if (sale.Settings.EnableBir && l.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat() != 0) {
        ui::ShowInfo(S("Item Not Discountable !"));
        return;
    }
    sale.AllowedInPwpMode(false, false, S("Item Discount Not Allow !\r\nPurchase With Purchase Currently Active !"),
                          true);
    // A group without a limit may give nothing; it is told so before anyone
    // is asked for the right.
    const double limit = dmFBackEnd ? dmFBackEnd->UserGroupDiscLimit(SysUtil ? SysUtil->UserGroup : QString()) : 0;
    if (limit == 0) DiscountOverLimit(limit);
    EnterFunction(S("Discount (-)"), S("DISMIN"), fromAction);

    struct TQueryClose {
        TLineDiscounts &d;
        ~TQueryClose() { d.CloseDiscountQuery(); }
    } closeAtEnd{*this};
    OpenDiscountQuery({S("D")}, S("A"));
    TdmFCustomer &customer = *dmFCustomer;
    TLookupSpec &lookup = customer.ldDiscountPct;
    lookup.Settings.Caption = S("Discount -");
    if (!ChooseDiscount(lookup)) return;
    const TChosenDiscount row = ChosenRow(customer.qryDisc);

    if (row.value == 0) {
        const QStringList labels = AmountDialogLines();
        QString typed = DiscEntryText;
        // A cancelled entry changes nothing: going on with its "0" would wipe
        // the discounts the lines already carry.
        if (!Dialogs.AskAmount(S("Discount Dialog"), S("Enter Discount -"), typed, labels.value(0), labels.value(1),
                               labels.value(2)))
            return;
        DiscEntryText = typed;
    } else {
        DiscEntryText = QString::number(
            RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(row.value)).ToDouble(), 'g', 15);
    }
    const double amount = ParseAmount(DiscEntryText);
    if (amount < 0) ShowErrorAndAbort(S("Invalid Amount !"));

    if (!customer.ApplyAllItems) {
        const Currency gross = Currency::FromDouble(l.FieldByName(S("SDTL_QTY"))->AsFloat()) *
                               l.FieldByName(S("SDTL_SELLPRICE"))->AsCurrency();
        if (Currency::FromDouble(std::fabs(gross.ToDouble())) < Currency::FromDouble(amount)) Abort();
        if (!AmountWithinLimit(amount, limit)) DiscountOverLimit(limit);
        EnsureEdit(l);
        SetFitted(l.FieldByName(S("SDTL_DISCCODE")), row.code);
        SetFitted(l.FieldByName(S("SDTL_DISCDESC")), row.desc);
        SetFitted(l.FieldByName(S("SDTL_DISCTYPE")), row.discType);
        l.FieldByName(S("SDTL_DISCBYPCN"))->SetAsFloat(R2(LineAmountPcn(amount)));
        l.FieldByName(S("SDTL_DISCBYMNY"))->SetAsCurrency(Currency::FromDouble(SignedByQty(l, amount)));
        l.Post();
        RefreshOffers();
        LogUse(S("DISMIN"), S("Discount Amount"));
        const double money = l.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat();
        ShowOnPole(S("ITEM DISCOUNT"), DisplayAmountText(SysSettings().Formats.AmtPicture, money));
        if (Screen.Settings.OnLinePrinting &&
            sale.tblSales.FieldByName(S("SALES_STATUS"))->AsString() == QLatin1String("NS") && money != 0)
            PrintOnlineDiscount(l.FieldByName(S("SDTL_DISCDESC"))->AsString(), FormatFloat(S("#,0.00"), 0 - money));
        return;
    }

    // Every line that may take a discount gets the amount, each held to the
    // group's limit and to the room its minimum price leaves on its
    // quantity; a line over the limit keeps what it has.
    for (l.First(); !l.Eof(); l.Next()) {
        if (l.FieldByName(S("SDTL_DISCOUNTABLE"))->AsString() != QLatin1String("T") ||
            l.FieldByName(S("SDTL_CHANGEPRICE"))->AsString() != QLatin1String("F"))
            continue;
        const double qty = l.FieldByName(S("SDTL_QTY"))->AsFloat();
        const double room = std::max(
            0.0, (l.FieldByName(S("SDTL_SELLPRICE"))->AsFloat() - l.FieldByName(S("SDTL_MIN_PRICE"))->AsFloat()) *
                     std::fabs(qty));
        const bool capped = amount > room;
        const double given = R2(capped ? room : amount);
        if (!AmountWithinLimit(given, limit)) continue;
        EnsureEdit(l);
        SetFitted(l.FieldByName(S("SDTL_DISCTYPE")), row.discType);
        SetFitted(l.FieldByName(S("SDTL_DISCDESC")), capped ? S("DISCOUNT-") : row.desc);
        l.FieldByName(S("SDTL_DISCBYPCN"))->SetAsFloat(R2(LineAmountPcn(given)));
        l.FieldByName(S("SDTL_DISCBYMNY"))->SetAsCurrency(Currency::FromDouble(SignedByQty(l, given)));
        SetFitted(l.FieldByName(S("SDTL_DISCCODE")), row.code);
        l.Post();
    }
    l.Last();
    const double lastMoney = l.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat();
    RefreshOffers();
    LogUse(S("DISMIN"), S("Discount Amount"));
    ShowOnPole(S("ALL ITEM DISCOUNT"), DisplayAmountText(SysSettings().Formats.AmtPicture, lastMoney));
}

} // namespace screen
