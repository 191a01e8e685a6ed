#pragma once
// What the writes of the sale share: a snapshot of the sale in memory taken
// before a write and put back when the write fails, and the error of a
// write that names the part of the sale the database refused.
#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/money/Currency.h"

#include <vector>

class TdmKELV;

// The sale as the module holds it: header, counter row, lines, payments,
// sub-details and point lines with their pending changes, the position and
// any edit under way on each, and the module's own numbers of the sale.
// A write that fails half-way may have posted, stamped, applied or dropped
// any of it; Restore brings back exactly what was held when the snapshot
// was taken, so the sale can be paid again (the database transaction is the
// caller's to roll back).
class TSaleSnapshot {
public:
    explicit TSaleSnapshot(TdmKELV &sale);
    void Restore();
    // The module's DeferSaleWrite when the snapshot was taken, for the
    // writer that set it for its own write.
    bool DeferSaleWrite() const { return m_deferSaleWrite; }

private:
    TdmKELV &m_sale;
    std::vector<std::pair<TDataSet *, TDataSetSnapshot>> m_dataSets;
    bool m_paidInFull = false;
    bool m_deferSaleWrite = false;
    int m_nextSeqNo = 1, m_nextPymtSeqNo = 0;
    Currency m_depositAmount, m_depositAmount2;
};

// A write of the sale's rows that the database refused: Part names what was
// being written ("the sale's lines", "the sale's payments", "the counter's
// numbers", "the sale's header"), the message is the database's own.
class ESaleWriteError : public EDatabaseError {
public:
    ESaleWriteError(const QString &part, const QString &message) : EDatabaseError(message), Part(part) {}
    QString Part;
};

// What the cashier is told of a write of the sale that failed while `part`
// was being written: "the database refused the sale's lines" for a database
// error (whose own text belongs in a log; a refused row write names its
// part itself), "the vouchers could not be written: " and the message for
// one of the sale's own errors, which are written for the cashier.
QString SaleWriteRefusal(const std::exception &e, const QString &part);
