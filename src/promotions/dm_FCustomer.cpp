#include "promotions/dm_FCustomer.h"

TdmFCustomer *dmFCustomer = nullptr;
int TdmFCustomer::TaxMode = 0;

namespace {
const QString kApp = QStringLiteral("dbGavApp");
const QString kStock = QStringLiteral("dbGavStk");
} // namespace

TdmFCustomer::TdmFCustomer() {
    QryStock.DatabaseName = kApp;
    QryStock.SetSQL(QStringLiteral("Select * from Mas_Stock order by m_PluLinkID "));
    tblPriceLvl.DatabaseName = kApp;
    tblPriceLvl.TableName = QStringLiteral("MAS_PRICELEVEL");
    TblPromoter.DatabaseName = kApp;
    TblPromoter.TableName = QStringLiteral("MAS_USER");
    TblPromoter.ReadOnly = true;
    tblCustomer.DatabaseName = kApp;
    tblCustomer.TableName = QStringLiteral("MAS_CUSTOMER");
    tblCustomerSdw.DatabaseName = kApp;
    tblCustomerSdw.TableName = QStringLiteral("MAS_CUSTOMER");
    tblCustBalance.DatabaseName = kStock;
    tblCustBalance.TableName = QStringLiteral("SAL_CUSTOMER_BAL");
    for (TQuery *q : {&qryCustomer, &qryCustomerSdw}) q->DatabaseName = kApp;
    qryCustBalance.DatabaseName = kStock;
    qryTempStk.DatabaseName = kStock;
    qryTempStk2.DatabaseName = kStock;
    spUpdateSN.DatabaseName = kStock;
    spUpdateSN.StoredProcName = QStringLiteral("PRC_UPDATE_SN");
    for (const char *n : {"ISTORE", "IPLULINKID", "ISN", "ISTATUS"})
        spUpdateSN.Params.Add(QString::fromLatin1(n)).Value = QVariant(QMetaType::fromType<QString>());
    dmFCustomer = this;
}

TdmFCustomer::~TdmFCustomer() {
    try {
        for (TDataSet *ds : std::initializer_list<TDataSet *>{&QryStock, &tblPriceLvl, &TblPromoter, &qryTempStk,
                                                              &qryTempStk2})
            ds->Close();
        CloseCustomerTables();
    } catch (const std::exception &) {
        // Closing only drops what is held.
    }
    if (dmFCustomer == this) dmFCustomer = nullptr;
}

bool TdmFCustomer::FindPromoter(const QString &code) {
    TblPromoter.Close();
    TblPromoter.Open();
    TblPromoter.First();
    return TblPromoter.Locate(QStringLiteral("M_CODE"), code);
}

void TdmFCustomer::CloseCustomerTables() {
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&tblCustomer, &tblCustBalance, &tblCustomerSdw,
                                                          &qryCustomer, &qryCustBalance, &qryCustomerSdw})
        ds->Close();
}
