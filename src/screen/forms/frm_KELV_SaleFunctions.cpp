// Sale-level functions of the sales screen: New Sales, Transaction Void and
// Recall, with the two pick lists they show.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "platform/data/DBDataSet.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/SaleFunctions.h"
#include "screen/SalesScreen.h"
#include "screen/forms/SaleFunctionPrograms.h"
#include "screen/SalesScreenSettings.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/u_SysUtil.h"

#include <memory>

namespace {

const QString kAmountFormat = QStringLiteral("###,##0.00");

// Picks a row of one of the sale module's lists; the list then stands on it.
// The search starts by the field the list is ordered by, when it shows it.
bool PickFromList(QWidget *parent, TTable &list, const QString &caption, const QStringList &columns,
                  std::initializer_list<const char *> amounts) {
    for (const char *name : amounts)
        if (TField *f = list.FindField(S(name))) f->DisplayFormat = kAmountFormat;
    TfrmLookupDlg dlg(parent);
    dlg.setWindowTitle(caption);
    dlg.SetDataSet(&list);
    dlg.SetColumns(columns);
    dlg.InitialSearchField = list.IndexFieldNames().section(QLatin1Char(';'), 0, 0);
    return dlg.exec() == QDialog::Accepted && !list.IsEmpty();
}

QString Column(const char *field, int width, const char *title) {
    return S(field) + QLatin1Char('\t') + QString::number(width) + QLatin1Char('\t') + S(title);
}

} // namespace

void TFrmKELV::WireSaleFunctions() {
    m_saleFunctionPrograms = std::make_unique<TSaleFunctionCrmPrograms>(*m_sale);
    m_saleFunctions = std::make_unique<screen::TSaleFunctions>(*m_screen, *this, *m_saleFunctionPrograms);
    screen::TSaleFunctions *functions = m_saleFunctions.get();

    AddRunner(S("New Sales"), [functions] { functions->NewSales(true); });
    AddRunner(S("Transaction Void"), [functions] { functions->TransactionVoid(true); });
    // No other function may start in the middle of a recall.
    AddRunner(S("Recall"), [this, functions] {
        struct Block {
            bool &flag;
            const bool was;
            explicit Block(bool &f) : flag(f), was(f) { flag = true; }
            ~Block() { flag = was; }
        } block(ActionsBlocked);
        functions->Recall(true);
    });
}

bool TFrmKELV::PickSaleToVoid(TdmKELV &sale) {
    return PickFromList(this, sale.tblvTranssdw, S("Void Sales Transaction"),
                        {Column("ReceiptNo", 20, "Receipt No."), Column("SALES_DATETIME", 18, "Date / Time"),
                         Column("SALES_OPERID", 10, "Cashier"), Column("ShiftDesc", 20, "Shift"),
                         Column("SALES_NETSALES", 15, "Net Sales"), Column("SALES_SUBTOTALDISCMNY", 10, "Sub-Discount"),
                         Column("SALES_SUMDISCBYMNY", 10, "Item Discount")},
                        {"SALES_NETSALES", "SALES_SUBTOTALDISCMNY", "SALES_SUMDISCBYMNY"});
}

bool TFrmKELV::PickSuspendedSale(TdmKELV &sale) {
    if (!PickFromList(this, sale.tblSalesSdw, S("Recall"),
                      {Column("SALES_CTRNO", 8, "Counter"), Column("SALES_OPERID", 8, "Cashier"),
                       Column("DisplayRcpt", 15, "Receipt~No."), Column("SALES_SUSPENDDATE", 20, "Suspend~Date"),
                       Column("SALES_CUSTOMERID", 6, "Customer"), Column("CustomerDesc", 40, "Customer Description"),
                       Column("SALES_NETSALES", 10, "Net~Sales"), Column("ActualPaid", 10, "Balance"),
                       Column("SALES_REMARK1", 15, "Remark1"), Column("SALES_REMARK2", 15, "Remark2"),
                       Column("SALES_REMARK3", 15, "Remark3")},
                      {"SALES_NETSALES", "ActualPaid"}))
        return false;
    // The recall works on tblRecall: put it on the bill picked in the list.
    TDataSet &list = sale.tblSalesSdw;
    const QVariantList key{list.FieldByName(S("SALES_STORE"))->Value(), list.FieldByName(S("SALES_CTRNO"))->Value(),
                           list.FieldByName(S("SALES_TRANSNO"))->Value()};
    return sale.tblRecall.Locate(S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO"), key);
}
