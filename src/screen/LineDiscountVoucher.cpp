// The vendor vouchers on the current line: a percentage ("V", "P") or an
// amount ("V", "A") from the discount master. A voucher is the vendor's
// reduction, so it has no user-group limit, no minimum-price cap and no
// Apply All; it replaces the line's discount and is allowed on a line whose
// price was changed.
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
#include "shell/u_SysUtil.h"

#include <cmath>

namespace screen {

namespace {

const QString kPwpRefusal = QStringLiteral("Vendor Voucher Not Allow !\r\nPurchase With Purchase Currently Active !");

// What both vouchers refuse first, each with its own message and an abort.
void CheckVoucherSale(TdmKELV &sale) {
    sale.CheckNotLoanSale();
    sale.CheckNotPromotionLine();
    if (sale.SaleHasTaxExempt()) ShowErrorAndAbort(S("Tax Exempted !\r\nFunction Not Allow !"));
}

bool NotDiscountable(TdmKELV &sale) {
    if (sale.TblSalesDtl.FieldByName(S("SDTL_DISCOUNTABLE"))->AsString() != QLatin1String("F")) return false;
    ui::ShowInfo(S("Item Not Discountable !"));
    return true;
}

// The voucher list: ldDiscount's columns under the voucher's caption and
// without a user button, as a voucher is never given to all lines.
TLookupSpec VoucherLookup(const QString &caption) {
    TLookupSpec spec = dmFCustomer->ldDiscount;
    spec.LookupTable = &dmFCustomer->qryDisc;
    spec.Settings.Caption = caption;
    spec.Settings.UserButton1Caption.clear();
    spec.Settings.OnUserButton1Click = nullptr;
    return spec;
}

void PutVoucherOnLine(TDataSet &l, TDataSet &disc) {
    // The type first: a percent type still on the line would otherwise
    // recompute the money when the percentage changes.
    SetFitted(l.FieldByName(S("SDTL_DISCTYPE")),
              disc.FieldByName(S("M_STATUS"))->AsString() + disc.FieldByName(S("M_DISCOUNT_TYPE"))->AsString());
    SetFitted(l.FieldByName(S("SDTL_DISCCODE")), disc.FieldByName(S("M_CODE"))->AsString());
    SetFitted(l.FieldByName(S("SDTL_DISCDESC")), disc.FieldByName(S("M_DESC"))->AsString());
}

bool NormalSaleOnLine(TdmKELV &sale, bool onLinePrinting) {
    return onLinePrinting && sale.tblSales.FieldByName(S("SALES_STATUS"))->AsString() == QLatin1String("NS");
}

struct TQueryClose {
    TLineDiscounts &d;
    ~TQueryClose() { d.CloseDiscountQuery(); }
};

} // namespace

void TLineDiscounts::VendorVoucherPcn(bool fromAction) {
    TdmKELV &sale = Sale;
    TDataSet &l = sale.TblSalesDtl;
    CheckVoucherSale(sale);
    DiscEntryText.clear();
    if (NotDiscountable(sale)) return;
    sale.AllowedInPwpMode(false, false, kPwpRefusal, true);
    EnterFunction(S("Vendor Voucher ( % )"), S("VVCPCN"), fromAction);
    if (Screen.Settings.OnLinePrinting && !sale.IsLastLine()) return;

    TQueryClose closeAtEnd{*this};
    OpenDiscountQuery({S("V")}, S("P"));
    TLookupSpec lookup = VoucherLookup(S("Vendor Voucher %"));
    if (!ChooseDiscount(lookup)) return;
    TDataSet &disc = dmFCustomer->qryDisc;

    double pcn = l.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat();
    try {
        const double master = disc.FieldByName(S("M_DISCOUNT"))->AsFloat();
        if (master == 0) {
            const QStringList labels = AmountDialogLines();
            QString typed = DiscEntryText;
            // A cancelled entry keeps the line's percentage.
            if (Dialogs.AskAmount(S("Vendor Voucher Dialog"), S("Enter Discount %"), typed, labels.value(0),
                                  labels.value(1), labels.value(2)))
                pcn = ParseAmount(typed);
        } else {
            pcn = master;
        }
    } catch (const EConvertError &) {
        ShowErrorAndAbort(S("Invalid Amount !"));
    }
    if (pcn < 0 || pcn > 100) ShowErrorAndAbort(S("Invalid Amount !"));

    EnsureEdit(l);
    PutVoucherOnLine(l, disc);
    l.FieldByName(S("SDTL_DISCBYPCN"))->SetAsFloat(pcn);
    // The line posting takes the money of a voucher as it stands, so the
    // percentage is turned into money here, as the posting does for the
    // cashier's percent discount.
    const Currency gross = Currency::FromDouble(l.FieldByName(S("SDTL_QTY"))->AsFloat()) *
                           l.FieldByName(S("SDTL_SELLPRICE"))->AsCurrency();
    l.FieldByName(S("SDTL_DISCBYMNY"))
        ->SetAsCurrency(
            RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(pcn / 100.0 * gross.ToDouble())));
    l.Post();

    RefreshOffers();
    LogUse(S("VVCPCN"), S("Vendor Voucher %"));
    const double posted = l.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat();
    ShowOnPole(S("VENDOR VOUCHER"), FormatFloat(S("#0.00 %"), posted));
    if (NormalSaleOnLine(sale, Screen.Settings.OnLinePrinting) && posted != 0)
        PrintOnlineDiscount(l.FieldByName(S("SDTL_DISCDESC"))->AsString(),
                            FormatFloat(S("-#,0.00"), l.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat()));
}

void TLineDiscounts::VendorVoucherAmt(bool fromAction) {
    TdmKELV &sale = Sale;
    TDataSet &l = sale.TblSalesDtl;
    CheckVoucherSale(sale);
    DiscEntryText.clear();
    if (!HasCurrentLine()) Abort();
    if (NotDiscountable(sale)) return;
    sale.AllowedInPwpMode(false, false, kPwpRefusal, true);
    if (Screen.Settings.OnLinePrinting && !sale.IsLastLine()) return;
    EnterFunction(S("Vendor Voucher  ( - )"), S("VVCAMT"), fromAction);

    TQueryClose closeAtEnd{*this};
    OpenDiscountQuery({S("V")}, S("A"));
    TLookupSpec lookup = VoucherLookup(S("Vendor Voucher -"));
    if (!ChooseDiscount(lookup)) return;
    TDataSet &disc = dmFCustomer->qryDisc;

    const double master = disc.FieldByName(S("M_DISCOUNT"))->AsFloat();
    if (master == 0) {
        const QStringList labels = AmountDialogLines();
        QString typed;
        Dialogs.AskAmount(S("Vendor Voucher Dialog"), S("Enter Discount -"), typed, labels.value(0), labels.value(1),
                          labels.value(2));
        DiscEntryText = typed;
    } else {
        DiscEntryText = QString::number(
            RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(master)).ToDouble(), 'g', 15);
    }
    if (!IsValidAmount(DiscEntryText)) Abort();
    const double amount = ParseAmount(DiscEntryText);
    if (amount < 0) ShowErrorAndAbort(S("Invalid Amount !"));
    const Currency gross = Currency::FromDouble(l.FieldByName(S("SDTL_QTY"))->AsFloat()) *
                           l.FieldByName(S("SDTL_SELLPRICE"))->AsCurrency();
    if (Currency::FromDouble(std::fabs(gross.ToDouble())) < Currency::FromDouble(amount)) Abort();

    EnsureEdit(l);
    PutVoucherOnLine(l, disc);
    const double money = l.FieldByName(S("SDTL_QTY"))->AsFloat() >= 0 ? amount : -amount;
    l.FieldByName(S("SDTL_DISCBYMNY"))->SetAsCurrency(Currency::FromDouble(money));
    l.FieldByName(S("SDTL_DISCBYPCN"))->SetAsFloat(LineAmountPcn(money));
    l.Post();

    RefreshOffers();
    LogUse(S("VVCAMT"), S("Vendor Voucher -"));
    const double posted = l.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat();
    ShowOnPole(S("VENDOR VOUCHER"), DisplayAmountText(S("#,0.00"), posted));
    if (NormalSaleOnLine(sale, Screen.Settings.OnLinePrinting) && posted != 0)
        PrintOnlineDiscount(l.FieldByName(S("SDTL_DISCDESC"))->AsString(), FormatFloat(S("#,0.00"), 0 - posted));
}

} // namespace screen
