// The customer redemption: points exchanged for items on a sale of its own.
#include "screen/forms/frm_KELV.h"

#include "payment/forms/fm_Redeem.h"
#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/SalesScreen.h"

void TFrmKELV::WireRedemption() {
    // Started only on an empty sale; the redemption becomes that sale.
    AddRunner(QStringLiteral("Customer Redemption"), [this] {
        EnterScreenFunction({QStringLiteral("Customer Redemption"), QStringLiteral("POS004")}, true);
        TdmKELV &sale = *m_sale;
        m_screen->CanCloseSale();
        TDataSet &h = sale.tblSales;
        if (h.Active() && h.FieldByName(QStringLiteral("SALES_STATUS"))->AsString().trimmed() == QLatin1String("SP")) {
            ui::ShowInfo(QStringLiteral("Suspend Receipt Cannot be Reuse !"));
            Abort();
        }
        if (sale.TblSalesDtl.Active() && !sale.TblSalesDtl.IsEmpty()) {
            ui::ShowInfo(QStringLiteral("Incomplete Transaction !"));
            Abort();
        }
        if (h.Active() && !h.FieldByName(QStringLiteral("SALES_CUSTOMERID"))->AsString().trimmed().isEmpty())
            sale.ResetCustomer();
        Tfm_Redeem redeem(this, sale);
        redeem.ExecuteForCustomer(QString());
    });
}
