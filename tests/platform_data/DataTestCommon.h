#pragma once
#include "platform/data/DBDataSet.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh database holding the data-layer test tables, reachable by the
// alias TESTDB.
class DataTest : public ::testing::Test {
protected:
    DataTest()
        : tdb(QStringLiteral("TESTDB"), {TempDatabase::DbScript(QStringLiteral("domains.sql")),
                                         QStringLiteral(POS_SOURCE_DIR "/tests/platform_data/schema.sql")}) {}
    TDatabase &db() { return tdb.Db(); }
    int Count(const QString &table) {
        return db().SelectValue(QStringLiteral("select count(*) from ") + table).toInt();
    }

    TempDatabase tdb;
};

// A table of the test database by dataset name and table name.
inline std::unique_ptr<TTable> Table(const char *name, const char *table) {
    auto t = std::make_unique<TTable>(QString::fromLatin1(name));
    t->DatabaseName = QStringLiteral("TESTDB");
    t->TableName = QString::fromLatin1(table);
    return t;
}

// A header row of T_HEAD, posted.
inline void AddHead(TTable &h, const QString &store, int no, const QString &name) {
    h.Append();
    h.FieldByName("H_STORE")->SetAsString(store);
    h.FieldByName("H_NO")->SetAsInteger(no);
    h.FieldByName("H_NAME")->SetAsString(name);
    h.Post();
}

// A line row of T_LINE under the current header, posted.
inline void AddLine(TDataSet &l, int line, const QString &item, double qty) {
    l.Append();
    l.FieldByName("L_LINE")->SetAsInteger(line);
    l.FieldByName("L_ITEM")->SetAsString(item);
    l.FieldByName("L_QTY")->SetAsFloat(qty);
    l.Post();
}
