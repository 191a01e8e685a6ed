// The sales screen's Sales Discount function: the sales value discounts the
// sale qualifies for, and the one whose code follows the two-character
// prefix in the code field applied to the sale.
#include "screen/SalesScreen.h"

#include "devices/PoleDisplay.h"
#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "screen/SalesValueDiscount.h"
#include "shell/KwbLib.h"

namespace screen {

void TSalesScreen::SalesDiscount() { SalesDiscount(View.EntryText()); }

void TSalesScreen::SalesDiscount(const QString &entry) {
    TDataSet &lines = Sale.TblSalesDtl;
    if (!lines.Active() || lines.IsEmpty() || Settings.OnLinePrinting) return;
    Sale.CheckNotLoanSale();
    Sale.CheckNotPromotionLine();
    if (Sale.SaleHasTaxExempt()) {
        ui::ShowError(QStringLiteral("Tax Exempted !\r\nFunction Not Allow !"));
        Abort();
    }

    TSalesValueDiscount discounts(Sale);
    discounts.OpenDiscountList();
    // The form finds the discounts as it is shown; without one they are
    // found here.
    const std::shared_ptr<void> form = View.ShowSalesDiscountForm(discounts);
    if (!form) discounts.FindQualifyingDiscounts();

    const TDisplayLines display{
        QStringLiteral("Sales-Discount"),
        PadLeft(lines.FieldByName(QStringLiteral("SDTL_DISCDESC"))->AsString(), devices::PoleDisplayWidth())};
    ShowPole(display);
    View.ShowDisplayLines(display);

    if (entry.trimmed().isEmpty()) return;
    if (discounts.LocateCode(entry.mid(2, 6)))
        discounts.Apply();
    else
        Sale.ShowErrorDlg(QStringLiteral("Sales Discount Denied."), entry);
    ClearEntry();
}

} // namespace screen
