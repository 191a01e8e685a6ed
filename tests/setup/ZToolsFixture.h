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

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

class ZToolsFixture : public ::testing::Test {
public:
    ZToolsFixture()
        : till([] {
              TillOptions o = TillOptions().DemoCashier();
              o.clock = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 0));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, noDevices} {}

    TDatabase &Front() { return till.be->DBGavo; }
    TDatabase &Stock() { return till.be->dbGavStkData; }
    TDatabase &History() { return till.be->dbFrontPosCtr; }

    // Inserts a row with the given columns; every other column that must
    // hold a value and has no default gets one (numbers and texts from a
    // running count, so keys stay apart).
    void Insert(TDatabase &db, const QString &table, const std::map<QString, QVariant> &values) {
        const TDatabase::TableInfo &info = db.GetTableInfo(table);
        QStringList names, marks;
        QVariantList params;
        for (const auto &[name, value] : values) {
            names << name;
            marks << QStringLiteral("?");
            params << value;
        }
        for (const TDatabase::ColumnInfo &c : info.columns) {
            if (values.count(c.name) || !c.notNull || c.hasDefault || c.computed) continue;
            const QString count = QString::number(++m_count);
            QVariant v;
            switch (c.fbType) {
            case 12: v = QDate(2026, 1, 1); break;
            case 13: v = QTime(0, 0); break;
            case 35: v = QDateTime(QDate(2026, 1, 1), QTime(0, 0)); break;
            case 14:
            case 37: v = count.right(std::max(1, c.charLength)); break;
            case 23: v = false; break;
            default: v = m_count; break;
            }
            names << c.name;
            marks << QStringLiteral("?");
            params << v;
        }
        db.ExecSQL(QStringLiteral("Insert Into %1 (%2) Values (%3)").arg(table, names.join(','), marks.join(',')),
                   params);
    }

    int Count(TDatabase &db, const QString &sql, const QVariantList &params = {}) {
        return db.SelectValue(sql, params).toInt();
    }

    // Makes a statement on the table fail as a broken or locked table would.
    void FailOn(TDatabase &db, const QString &table) {
        db.ExecSQL(QStringLiteral("CREATE EXCEPTION ZT_INJECTED 'injected failure'"));
        db.ExecSQL(QStringLiteral("CREATE TRIGGER ZT_FAIL_%1 FOR %1 BEFORE INSERT OR UPDATE OR DELETE AS "
                                  "BEGIN EXCEPTION ZT_INJECTED; END")
                       .arg(table));
        TDatabase::SchemaChanged();
    }

    ui::ScriptedUi script;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;

private:
    int m_count = 1000;
};
