#pragma once
// The one road by which the sale reaches its databases (TSaleWrite), the
// snapshot of the sale in memory that a failed write puts back, and the
// error of a write that names the part of the sale the database refused.
#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/money/Currency.h"

#include <initializer_list>
#include <optional>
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

private:
    TdmKELV &m_sale;
    std::vector<std::pair<TDataSet *, TDataSetSnapshot>> m_dataSets;
    bool m_paidInFull = false;
    int m_nextSeqNo = 1, m_nextPymtSeqNo = 0;
    Currency m_depositAmount, m_depositAmount2;
};

// One write of the sale: every road that stores the sale (a posted header,
// a payment, the conclusion with the orders it delivers, a customer
// payment, a redemption, the take-back of stored payments, a void, a loan,
// a recalled bill) goes through one of these.
//
// Made, it takes a snapshot of the sale, marks the sale held (a write is
// under way) and opens one transaction over the databases given (two-phase
// over several). Posting the header writes nothing by itself, inside a
// write or outside one: the rows stay cached until a write puts them on
// its transaction. Inside it the writer posts what it changes, calls WriteSale or
// WriteRows to put the sale's cached rows on the transaction, runs its own
// statements, and calls Commit, which commits and marks the rows written.
// Left without Commit (a failure, an abort), the transaction is rolled back,
// the rows stay pending, and, with TOnFailure::Restore, the sale in memory
// is put back exactly as it was when the write began.
class TSaleWrite {
public:
    enum class TOnFailure { Restore, Keep };
    TSaleWrite(TdmKELV &sale, std::initializer_list<TDatabase *> databases, TOnFailure onFailure = TOnFailure::Restore);
    ~TSaleWrite();
    TSaleWrite(const TSaleWrite &) = delete;
    TSaleWrite &operator=(const TSaleWrite &) = delete;

    // Posts the header if it is being edited, then writes the sale's rows
    // with the header's values copied into them.
    void WriteSale();
    // Writes the sale's cached rows (lines, payments, counter row, header)
    // on the transaction; copyHeader: the header's values go into the lines,
    // sub-details and payments as they are written.
    void WriteRows(bool copyHeader);
    // Commits every database and marks the sale's rows written.
    void Commit();
    // Rolls the transaction back now (statements that must not be part of
    // it follow) and, with TOnFailure::Restore, puts the sale back.
    void Fail();
    bool Committed() const { return m_committed; }
    // The sale being written, and whether a database is one of the write's:
    // a statement on it runs on the write's transaction, and is committed
    // or rolled back with the sale.
    TdmKELV &Sale() const { return m_sale; }
    bool Covers(const TDatabase &db) const;

private:
    void Finish();
    TdmKELV &m_sale;
    std::vector<const TDatabase *> m_databases;
    TOnFailure m_onFailure;
    std::optional<TSaleSnapshot> m_before;
    bool m_heldBefore = false;
    std::optional<TTransaction> m_one;
    std::optional<TDistributedTransaction> m_several;
    bool m_committed = false, m_finished = false;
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
