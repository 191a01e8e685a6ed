// The sale's customer: the customer function and its reset.
#include "screen/forms/frm_KELV.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/FunctionGate.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_SelectCustomer.h"

#include <QLabel>

namespace {

QString HeaderText(TdmKELV &sale, const char *field) {
    return sale.tblSales.Active() ? sale.tblSales.FieldByName(QString::fromLatin1(field))->AsString().trimmed()
                                  : QString();
}

} // namespace

void TFrmKELV::WireCustomer() {
    m_sale->Hooks.SelectCustomerForm = [this]() -> std::optional<QString> {
        TfrmSelectCustomer dlg(this, m_screen->Settings.ItemSearchPartial());
        if (dlg.exec() != QDialog::Accepted) return std::nullopt;
        return dlg.Code();
    };
    m_sale->Hooks.PurchaseWithPurchaseOn = [this] { return m_screen->PwpActionEnabled && m_screen->PwpActionChecked; };

    // The screen's customer-display labels: name over code, or a line of
    // text over an empty one.
    const auto showOnDisplay = [this](const QString &first, const QString &second) {
        QLabel *top = m_touch ? lblTS_DispDesc : lblDispDesc;
        QLabel *bottom = m_touch ? lblTS_DispChange : lblDispQty;
        if (top) top->setText(first);
        if (bottom) bottom->setText(second);
    };

    // A customer is picked for a sale that has no lines yet; the customer
    // before it is taken off first.
    AddRunner(QStringLiteral("Select Customer"), [this, showOnDisplay] {
        TdmKELV &sale = *m_sale;
        if (sale.TblSalesDtl.Active() && !sale.TblSalesDtl.IsEmpty()) return;
        struct ShowCustomer {
            TdmKELV &sale;
            std::function<void(const QString &, const QString &)> show;
            ~ShowCustomer() { show(HeaderText(sale, "SALES_CUSTOMERDESC"), HeaderText(sale, "SALES_CUSTOMERID")); }
        } atEnd{sale, showOnDisplay};
        EnterScreenFunction({QStringLiteral("Select Customer"), QStringLiteral("POS001")}, true);
        sale.ResetCustomer();
        if (dmFCustomer) dmFCustomer->CloseCustomerTables();
        sale.SelectSaleCustomer(m_screen->Settings.OnLinePrinting);
    });

    AddRunner(QStringLiteral("Reset Customer Details"), [this, showOnDisplay] {
        EnterScreenFunction({QStringLiteral("Reset Customer Details"), QString()}, true);
        if (HeaderText(*m_sale, "SALES_CUSTOMERID").isEmpty()) return;
        m_sale->ResetCustomer();
        showOnDisplay(QStringLiteral("RESET CUSTOMER"), QString());
    });
}
