#include "sale/SaleWrite.h"

#include "sale/dm_KElv.h"

TSaleSnapshot::TSaleSnapshot(TdmKELV &sale) : m_sale(sale) {
    // Masters before their details: a detail's restore then has the last
    // word on what it shows.
    for (TDataSet *ds : {static_cast<TDataSet *>(&sale.tblSales), static_cast<TDataSet *>(&sale.qryCounter),
                         static_cast<TDataSet *>(&sale.TblSalesDtl), static_cast<TDataSet *>(&sale.tblsPymt),
                         static_cast<TDataSet *>(&sale.tblSubDtl), static_cast<TDataSet *>(&sale.tblPointDtl)})
        m_dataSets.emplace_back(ds, ds->TakeSnapshot());
    m_paidInFull = sale.m_paidInFull;
    m_deferSaleWrite = sale.DeferSaleWrite;
    m_nextSeqNo = sale.NextSeqNo;
    m_nextPymtSeqNo = sale.NextPymtSeqNo;
    m_depositAmount = sale.DepositAmount;
    m_depositAmount2 = sale.DepositAmount2;
}

void TSaleSnapshot::Restore() {
    for (auto &[ds, snapshot] : m_dataSets) ds->RestoreSnapshot(snapshot);
    m_sale.m_paidInFull = m_paidInFull;
    m_sale.DeferSaleWrite = m_deferSaleWrite;
    m_sale.NextSeqNo = m_nextSeqNo;
    m_sale.NextPymtSeqNo = m_nextPymtSeqNo;
    m_sale.DepositAmount = m_depositAmount;
    m_sale.DepositAmount2 = m_depositAmount2;
}

QString SaleWriteRefusal(const std::exception &e, const QString &part) {
    if (const auto *w = dynamic_cast<const ESaleWriteError *>(&e))
        return QStringLiteral("the database refused ") + w->Part;
    if (dynamic_cast<const EDatabaseError *>(&e)) return QStringLiteral("the database refused ") + part;
    // The sale's own refusals are written for the cashier already.
    if (const auto *p = dynamic_cast<const EPosError *>(&e))
        return part + QStringLiteral(" could not be written: ") + p->Message();
    return part + QStringLiteral(" could not be written");
}
