#pragma once
#include "platform/data/DBDataSet.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

// A fresh database holding the data-layer test tables, reachable by the
// alias TESTDB.
class DataTest : public ::testing::Test {
protected:
    DataTest()
        : tdb(QStringLiteral("TESTDB"), {TempDatabase::DbScript(QStringLiteral("domains.sql")),
                                         QStringLiteral(POS_SOURCE_DIR "/tests/data/schema.sql")}) {}
    TDatabase &db() { return tdb.Db(); }
    int Count(const QString &table) { return db().SelectValue(QStringLiteral("select count(*) from ") + table).toInt(); }

    TempDatabase tdb;
};
