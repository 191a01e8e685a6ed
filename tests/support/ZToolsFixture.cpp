/*
 * Gives tests a demo till at a fixed time, fills in the columns a test row leaves out, and can
 * make writes to a table fail.
 */
#include "support/ZToolsFixture.h"

#include <QDateTime>

#include <algorithm>

// The context is built from the till's members, so the class must declare till before it.
ZToolsFixture::ZToolsFixture()
    : till([] {
          TillOptions o = TillOptions().DemoCashier();
          o.clock = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 0));
          return o;
      }()),
      context{*till.be, *till.su, till.su->Settings, noDevices} {}

// Names in values must match the table info's spelling exactly, or a required column is filled a
// second time.
void ZToolsFixture::Insert(TDatabase &db, const QString &table, const std::map<QString, QVariant> &values) {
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
        // Keeps the last digits that fit: count 123 in a two-character column gives "23", so
        // narrow columns repeat values sooner.
        case 37: v = count.right(std::max(1, c.charLength)); break;
        case 23: v = false; break;
        default: v = m_count; break;
        }
        names << c.name;
        marks << QStringLiteral("?");
        params << v;
    }
    db.ExecSQL(QStringLiteral("Insert Into %1 (%2) Values (%3)").arg(table, names.join(','), marks.join(',')), params);
}

// Works once per database, as the exception's name is fixed. The trigger fires per row, so an
// update or delete matching no row still succeeds.
void ZToolsFixture::FailOn(TDatabase &db, const QString &table) {
    db.ExecSQL(QStringLiteral("CREATE EXCEPTION ZT_INJECTED 'injected failure'"));
    db.ExecSQL(QStringLiteral("CREATE TRIGGER ZT_FAIL_%1 FOR %1 BEFORE INSERT OR UPDATE OR DELETE AS "
                              "BEGIN EXCEPTION ZT_INJECTED; END")
                   .arg(table));
    TDatabase::SchemaChanged();
}
