/*
 * Ties the promotion engine to the sale it is given, keeps the global pointer on the engine built
 * last, and reads the sale's store, counter and transaction number from the header row at each
 * call.
 */
#include "sale/dm_NewSalesDisc.h"

#include "sale/dm_KElv.h"

TdmNewSalesDisc *dmNewSalesDisc = nullptr;

TdmNewSalesDisc::TdmNewSalesDisc(TdmKELV &sale) : Sale(sale), m_sysSettings(sale.SystemSettings()) {
    qryBlank.DatabaseName = QStringLiteral("dbGavApp");
    dmNewSalesDisc = this;
}

Currency TdmNewSalesDisc::Rounded(Currency v) const { return Sale.Rounded(v); }

Currency TdmNewSalesDisc::Rounded(double v) const { return Sale.Rounded(v); }

TdmNewSalesDisc::~TdmNewSalesDisc() {
    // An engine built later has taken the pointer over, so only the engine it still names clears
    // it.
    if (dmNewSalesDisc == this) dmNewSalesDisc = nullptr;
}

QString TdmNewSalesDisc::SaleStore() const {
    return Sale.tblSales.FieldByName(QStringLiteral("SALES_STORE"))->AsString();
}
QString TdmNewSalesDisc::SaleCtrNo() const {
    return Sale.tblSales.FieldByName(QStringLiteral("SALES_CTRNO"))->AsString();
}
int TdmNewSalesDisc::SaleTransNo() const {
    return Sale.tblSales.FieldByName(QStringLiteral("SALES_TRANSNO"))->AsInteger();
}
