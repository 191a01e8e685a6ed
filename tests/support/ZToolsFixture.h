#pragma once
// A till of the demo home (store S01, counter C01, cashier C01) on embedded
// Firebird for the closing data and counter detail tools, the user's answers
// scripted, and rows of the sale and closing tables made with only the
// columns a test cares about.
#include "devices/TillContext.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

class ZToolsFixture : public ::testing::Test {
public:
    ZToolsFixture();

    TDatabase &Front() { return till.be->DBGavo; }
    TDatabase &Stock() { return till.be->dbGavStkData; }
    TDatabase &History() { return till.be->dbFrontPosCtr; }

    // Inserts a row with the given columns; every other column that must
    // hold a value and has no default gets one (numbers and texts from a
    // running count, so keys stay apart).
    void Insert(TDatabase &db, const QString &table, const std::map<QString, QVariant> &values);

    int Count(TDatabase &db, const QString &sql, const QVariantList &params = {}) {
        return db.SelectValue(sql, params).toInt();
    }

    // Makes a statement on the table fail as a broken or locked table would.
    void FailOn(TDatabase &db, const QString &table);

    ui::ScriptedUi script;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;

private:
    int m_count = 1000;
};
