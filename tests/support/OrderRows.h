/*
 * Reads the Firebird catalogue to see which ledger columns exist, adds those that do not, and
 * writes held rows with bound parameters. On a database that may lack the columns,
 * EnsureOrderColumns has to run first, since both insert helpers name columns from its list. A
 * header and its lines are joined only by the S_ID the caller passes to each.
 */
#pragma once
// Held stock orders for the order tests: the order columns the till reads
// (added to a stock database that lacks them) and one held order.
#include "platform/data/Database.h"

#include <QString>
#include <QVariantList>
#include <utility>

namespace order_rows {

inline void EnsureOrderColumns(TDatabase &stock) {
    const std::pair<const char *, const char *> columns[] = {
        {"STK_MLEDGER", "S_DOCUMENT VARCHAR(1)"},   {"STK_MLEDGER", "S_CUSTOMER VARCHAR(20)"},
        {"STK_SLEDGER", "S_PLULINKID VARCHAR(56)"}, {"STK_SLEDGER", "S_PRICE DOUBLE PRECISION"},
        {"STK_SLEDGER", "S_COST DOUBLE PRECISION"}, {"STK_SLEDGER", "S_QTY DOUBLE PRECISION"}};
    bool changed = false;
    for (const auto &[table, column] : columns) {
        // The catalogue holds bare names, so the type is cut off: "S_PRICE DOUBLE PRECISION" is
        // looked up as S_PRICE. The match is exact, so the entries stay in upper case.
        const QString name = QString::fromLatin1(column).section(QLatin1Char(' '), 0, 0);
        const bool has = stock
                             .SelectValue(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where "
                                                         "RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?"),
                                          {QString::fromLatin1(table), name})
                             .toInt() > 0;
        if (has) continue;
        stock.ExecSQL(QStringLiteral("alter table ") + QString::fromLatin1(table) + QStringLiteral(" add ") +
                      QString::fromLatin1(column));
        changed = true;
    }
    // Skipped when nothing was added, so a repeated call only reads the catalogue.
    if (changed) TDatabase::SchemaChanged();
}

inline void AddOrder(TDatabase &stock, const QString &id, const QString &customer) {
    stock.ExecSQL(QStringLiteral("insert into STK_MLEDGER (S_ID, S_DOCUMENT, S_STATUS, S_CUSTOMER) values (?, 'I', "
                                 "'H', ?)"),
                  {id, customer});
}

// The caller numbers the lines; seq is stored as given.
inline void AddOrderLine(TDatabase &stock, const QString &id, int seq, const QString &link, double price, double cost,
                         double qty) {
    stock.ExecSQL(QStringLiteral("insert into STK_SLEDGER (S_ID, S_SEQNO, S_STATUS, S_PLULINKID, S_PRICE, S_COST, "
                                 "S_QTY) values (?, ?, 'H', ?, ?, ?, ?)"),
                  {id, seq, link, price, cost, qty});
}

} // namespace order_rows
