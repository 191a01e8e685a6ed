#pragma once
// Rows read and copied by plain statements over a database: the rows of a
// select as values, and the rows of one table copied into another
// database's table by the columns both have.
#include "platform/data/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// True when the table has the column (any case).
bool HasColumn(const TDatabase::TableInfo &info, const QString &name);

// Every row of a select with bound values, inside whatever transaction the
// database is in.
std::vector<QVariantList> SelectRows(TDatabase &db, const QString &sql, const QVariantList &params = {});

// Copies the rows of the source table that the condition selects (a text
// with "?" for the values) into the destination table of the other
// database: the columns both tables have but those left out, each
// statement prepared once. Append refuses a row whose key the destination
// holds already; append or update replaces the row that matches on the
// given columns (none given: the destination's key). Returns the rows
// copied.
int CopyTableRows(TDatabase &source, const QString &sourceTable, TDatabase &dest, const QString &destTable,
                  const QString &condition, const QVariantList &params, bool appendOrUpdate,
                  const QStringList &leaveOut = {}, const QStringList &matching = {});
