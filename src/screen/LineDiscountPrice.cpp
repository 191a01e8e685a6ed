// Price Change, Item Price Disc and Free Of Charge on the current line.
#include "platform/Latin1.h"
#include "screen/LineDiscounts.h"

#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace screen {

namespace {

const QString kPriceChanged = S("Price Have Been Change, Price Change Not Allow !");
const QString kTaxExempted = S("Tax Exempted !\r\nFunction Not Allow !");
const QString kPwpActive = S("Invalid Void Item !\r\nPurchase With Purchase Currently Active !");

QString LineText(const TdmKELV &sale, const char *field) { return sale.TblSalesDtl.FieldByName(S(field))->AsString(); }
double LineNumber(const TdmKELV &sale, const char *field) { return sale.TblSalesDtl.FieldByName(S(field))->AsFloat(); }

bool IsT(const QString &flag) { return flag.trimmed().compare(S("T"), Qt::CaseInsensitive) == 0; }

// Free of charge (1) or a promotion discount line (9): such a line keeps
// its price.
bool LineIsFreeOrPromotion(const TdmKELV &sale) {
    const QString flags = LineText(sale, "SDTL_FUNCSTATUS");
    return FlagIsOn(flags, 40, 1) || FlagIsOn(flags, 40, 9);
}

void PostLine(TdmKELV &sale) {
    if (Editing(sale.TblSalesDtl)) sale.TblSalesDtl.Post();
}

// The price change as the receipt printer gets it at once: the quantity
// taken back at the new price, then the line's discount and net.
QString PriceChangeText(const TdmKELV &sale) {
    const TSaleSettings &s = sale.Settings;
    const double qty = LineNumber(sale, "SDTL_QTY");
    const double price = LineNumber(sale, "SDTL_SELLPRICE");
    const double pcn = LineNumber(sale, "SDTL_DISCBYPCN");
    const double money = LineNumber(sale, "SDTL_DISCBYMNY");
    QStringList lines;
    lines << PadRight(S("Price Change :"), s.ReceiptLengthItemCode) +
                 PadLeft(FormatQuantity(S("-") + SysSettings().Formats.QtyPicture, qty), s.ReceiptLengthQty) + S(" X") +
                 PadLeft(FormatFloat(SysSettings().Formats.AmtPicture, price), s.ReceiptLengthItemPrice) + S(" ") +
                 PadLeft(FormatFloat(S("##0.00"), qty * price), s.ReceiptLengthItemTotal);
    if (pcn != 0)
        lines << PadLeft(FormatFloat(SysSettings().Formats.RatPicture, pcn) + S("%") + S(" Discount"), 30) +
                     PadLeft(FormatFloat(S("#,0.00"), -money), 10);
    if (money != 0) {
        const double net =
            RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(LineNumber(sale, "SDTL_NETPRICE")))
                .ToDouble();
        lines << Spaces(s.ReceiptLengthItemCode + s.ReceiptLengthQty + 2) +
                     PadRight(S(" @"), s.ReceiptLengthItemPrice) + S(" ") +
                     PadLeft(FormatFloat(SysSettings().Formats.AmtPicture, net), s.ReceiptLengthItemTotal);
    }
    return lines.join(S("\r\n")) + S("\r\n");
}

} // namespace

void TLineDiscounts::PriceChange(bool fromAction) {
    TdmKELV &sale = Sale;
    if (!HasCurrentLine()) return;
    // With on-line printing the lines before the last are on paper already.
    if (Screen.Settings.OnLinePrinting && !sale.IsLastLine()) return;
    if (LineIsFreeOrPromotion(sale)) return;
    if (IsT(LineText(sale, "SDTL_CHANGEPRICE"))) {
        ui::ShowInfo(kPriceChanged);
        return;
    }
    if (sale.SaleHasTaxExempt()) {
        sale.ShowErrorDlg(S("Tax Exempted !"), S("Function Not Allow !"));
        Abort();
    }
    sale.AllowedInPwpMode(false, false, kPwpActive, true);
    EnterFunction(S("Price Change"), S("PRICHG"), fromAction);

    // Cancelled: the dialog's caller takes the line's edit back and aborts.
    sale.AskOpenPrice(S("Price Change"));
    PostLine(sale);
    LogUse(S("PRICHG"), S("Price Change"));

    const int width = devices::PoleDisplayWidth();
    Screen.ShowPole(
        {S("PRC CHG") +
             PadLeft(FormatFloat(SysSettings().Formats.AmtPicture, LineNumber(sale, "SDTL_CHANGEPRC")), width - 7),
         PadLeft(FormatFloat(SysSettings().Formats.AmtPicture, LineNumber(sale, "SDTL_SELLPRICE")), width)});
    if (Screen.Settings.OnLinePrinting)
        devices::PrintTextBlock(PriceChangeText(sale), QString(), false, false, true, false);
    RefreshOffers();
}

void TLineDiscounts::ItemPriceDisc(bool fromAction) {
    TdmKELV &sale = Sale;
    sale.CheckNotLoanSale();
    sale.CheckNotPromotionLine();
    if (sale.SaleHasTaxExempt()) {
        ui::ShowError(kTaxExempted);
        Abort();
    }
    // The dialog works on a line rung up; without one there is nothing to
    // price.
    if (!HasCurrentLine()) return;
    // A line that takes no discount may still have its own item price
    // discount given again.
    if (LineText(sale, "SDTL_DISCOUNTABLE").trimmed() == QLatin1String("F") &&
        LineText(sale, "SDTL_DISCCODE").trimmed() != QLatin1String("PLUOFF")) {
        ui::ShowInfo(S("Item Not Discountable !"));
        return;
    }
    if (IsT(LineText(sale, "SDTL_CHANGEPRICE"))) {
        ui::ShowInfo(kPriceChanged);
        return;
    }
    sale.AllowedInPwpMode(false, false, kPwpActive, true);
    EnterFunction(S("Item Price Disc"), S("DISMIN"), fromAction);

    sale.AskItemPriceDisc(S("Item Price Discount"));
    PostLine(sale);
    LogUse(S("DISMIN"), S("Item Price Discount"));
    RefreshOffers();
}

void TLineDiscounts::FreeOfCharge(bool fromAction) {
    TdmKELV &sale = Sale;
    sale.CheckNotLoanSale();
    if (!HasCurrentLine() || LineIsFreeOrPromotion(sale)) Abort();
    if (sale.SaleHasTaxExempt()) {
        ui::ShowError(kTaxExempted);
        Abort();
    }
    EnterFunction(S("Free Of Charge"), S("POS003"), fromAction);
    // The form gives the line away and posts it on its OK.
    if (!Dialogs.ShowFocForm()) return;
    RefreshOffers();
}

} // namespace screen
