#pragma once
// The e-payment program's reconciliation database in a till's home
// ("Epay/EPAY.FDB"), as that outside program leaves it: the columns the
// closing reads, filled with the rows a test names. The demo-home till of
// ClosingFixture gets it connected as its e-payment database.
#include "ClosingFixture.h"
#include "platform/data/Database.h"
#include "support/TempDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <stdexcept>

namespace closing_test {

inline QString EpayDatabaseScript() {
    return QStringLiteral("sql:"
                          "CREATE TABLE POS_RECONCILIATION ("
                          "  EPAY_ID         VARCHAR(60) NOT NULL,"
                          "  EPAY_STORE      VARCHAR(6),"
                          "  EPAY_CTRNO      VARCHAR(6),"
                          "  EPAY_SHIFTNO    VARCHAR(6),"
                          "  EPAY_CLOSEDATE  DATE,"
                          "  EPAY_OPERSTATUS VARCHAR(20),"
                          "  EPAY_PLUNO      VARCHAR(20),"
                          "  EPAY_DESC       VARCHAR(60),"
                          "  EPAY_PMT_AMT    NUMERIC(18,4),"
                          "  EPAY_QTY        DOUBLE PRECISION,"
                          "  PRIMARY KEY (EPAY_ID));"
                          "CREATE TABLE MAS_PRODUCTS ("
                          "  M_PLUNO VARCHAR(20) NOT NULL,"
                          "  M_DESC  VARCHAR(60),"
                          "  PRIMARY KEY (M_PLUNO));");
}

// Where the till looks for the database; home with or without its
// trailing separator.
inline QString EpayDatabasePath(const QString &home) { return QDir(home).filePath(QStringLiteral("Epay/EPAY.FDB")); }

// Makes an empty reconciliation database in the home (replacing one there).
inline QString MakeEpayDatabase(const QString &home) {
    const QString path = EpayDatabasePath(home);
    QDir().mkpath(QDir(home).filePath(QStringLiteral("Epay")));
    QFile::remove(path);
    if (!QFile::copy(TempDatabase::TemplateFor({EpayDatabaseScript()}), path))
        throw std::runtime_error("cannot copy the e-payment database");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return path;
}

// One e-payment item sold (by default a sale of the demo till's shift S1).
struct TEpayRow {
    QDate closeDate;
    double amount = 0;
    double qty = 1;
    QString status = QStringLiteral("SALES");
    QString shift = QStringLiteral("S1");
    QString store = QStringLiteral("S01");
    QString counter = QStringLiteral("C01");
    QString plu = QStringLiteral("EP100");
    QString desc = QStringLiteral("E-WALLET TOP UP");
};

inline void AddEpayRow(TDatabase &epay, const TEpayRow &r) {
    const int n = epay.SelectValue(QStringLiteral("Select count(*) from POS_RECONCILIATION")).toInt() + 1;
    epay.ExecSQL(QStringLiteral("insert into POS_RECONCILIATION (EPAY_ID, EPAY_STORE, EPAY_CTRNO, EPAY_SHIFTNO, "
                                "EPAY_CLOSEDATE, EPAY_OPERSTATUS, EPAY_PLUNO, EPAY_DESC, EPAY_PMT_AMT, EPAY_QTY) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {QStringLiteral("EP-%1-%2-%3").arg(r.store, r.counter).arg(n), r.store, r.counter, r.shift,
                  r.closeDate, r.status, r.plu, r.desc, r.amount, r.qty});
}

// The closing fixture's till with an empty reconciliation database in its
// home, connected as the till's e-payment database.
class EpayFixture : public ClosingFixture {
protected:
    void SetUp() override {
        ClosingFixture::SetUp();
        MakeEpayDatabase(h->su->Settings.Paths.AppPath);
        Epay().Close();
        Epay().Open();
    }

    TDatabase &Epay() { return h->be->DBEpay; }
    void Row(const TEpayRow &r) { AddEpayRow(Epay(), r); }
};

} // namespace closing_test
