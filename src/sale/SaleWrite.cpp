#include "sale/SaleWrite.h"

#include "sale/dm_KElv.h"

#include <algorithm>

TSaleSnapshot::TSaleSnapshot(TdmKELV &sale) : m_sale(sale) {
    // Masters before their details: a detail's restore then has the last
    // word on what it shows.
    for (TDataSet *ds : {static_cast<TDataSet *>(&sale.tblSales), static_cast<TDataSet *>(&sale.qryCounter),
                         static_cast<TDataSet *>(&sale.TblSalesDtl), static_cast<TDataSet *>(&sale.tblsPymt),
                         static_cast<TDataSet *>(&sale.tblSubDtl), static_cast<TDataSet *>(&sale.tblPointDtl)})
        m_dataSets.emplace_back(ds, ds->TakeSnapshot());
    m_paidInFull = sale.m_paidInFull;
    m_nextSeqNo = sale.NextSeqNo;
    m_nextPymtSeqNo = sale.NextPymtSeqNo;
    m_depositAmount = sale.DepositAmount;
    m_depositAmount2 = sale.DepositAmount2;
}

void TSaleSnapshot::Restore() {
    for (auto &[ds, snapshot] : m_dataSets) ds->RestoreSnapshot(snapshot);
    m_sale.m_paidInFull = m_paidInFull;
    m_sale.NextSeqNo = m_nextSeqNo;
    m_sale.NextPymtSeqNo = m_nextPymtSeqNo;
    m_sale.DepositAmount = m_depositAmount;
    m_sale.DepositAmount2 = m_depositAmount2;
}

TSaleWrite::TSaleWrite(TdmKELV &sale, std::initializer_list<TDatabase *> databases, TOnFailure onFailure)
    : m_sale(sale), m_onFailure(onFailure) {
    if (databases.size() == 0) throw EPosError(QStringLiteral("A write of the sale names no database"));
    for (TDatabase *db : databases) {
        if (!db->Connected()) db->Open();
        m_databases.push_back(db);
    }
    m_before.emplace(sale);
    m_heldBefore = sale.m_writeHeld;
    sale.m_writeHeld = true;
    try {
        if (databases.size() == 1)
            m_one.emplace(**databases.begin());
        else
            m_several.emplace(databases);
    } catch (...) {
        sale.m_writeHeld = m_heldBefore;
        throw;
    }
}

TSaleWrite::~TSaleWrite() {
    try {
        Finish();
    } catch (...) {
        // Putting datasets back from their snapshots raises nothing a caller
        // could act on here; the failure that ended the write goes on.
    }
}

void TSaleWrite::WriteSale() {
    if (Editing(m_sale.tblSales)) m_sale.tblSales.Post();
    WriteRows(true);
}

void TSaleWrite::WriteRows(bool copyHeader) { m_sale.WriteSaleRows(copyHeader); }

void TSaleWrite::Commit() {
    if (m_finished) throw EPosError(QStringLiteral("The write of the sale has ended already"));
    if (m_one) m_one->Commit();
    if (m_several) m_several->Commit();
    m_committed = true;
    m_sale.m_writeHeld = m_heldBefore;
    m_finished = true;
    m_sale.CommitSaleCache();
}

void TSaleWrite::Fail() { Finish(); }

bool TSaleWrite::Covers(const TDatabase &db) const {
    return !m_finished && std::find(m_databases.begin(), m_databases.end(), &db) != m_databases.end();
}

void TSaleWrite::Finish() {
    if (m_finished) return;
    m_finished = true;
    m_sale.m_writeHeld = m_heldBefore;
    // The databases first, then the sale in memory. A rollback that fails
    // (the connection gone) leaves nothing committed either: the engine
    // drops what a lost connection had under way.
    try {
        if (m_one) m_one->Rollback();
        if (m_several) m_several->Rollback();
    } catch (...) {}
    m_one.reset();
    m_several.reset();
    if (m_onFailure == TOnFailure::Restore) m_before->Restore();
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
