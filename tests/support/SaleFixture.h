#pragma once
// A demo home with connected databases and the sale module's tables, for the
// sale data model tests.
#include "sale/dm_KElv.h"
#include "support/LoginFixture.h"

class SaleFixture : public LoginFixture {
protected:
    // The store's normal price level, which every new sale takes.
    static TillOptions Options() {
        TillOptions o = LoginFixture::Options();
        o.priceLevel = QStringLiteral("1");
        return o;
    }
    explicit SaleFixture(TillOptions options = Options()) : LoginFixture(std::move(options)) {}
    TDatabase &Front() { return be->DBGavo; }
    int Count(const QString &sql, const QVariantList &params = {}) { return Front().SelectValue(sql, params).toInt(); }
    // Input parameter names of a stored procedure, in call order.
    QStringList ProcInputs(const QString &proc) {
        QStringList names;
        QSqlQuery q(Front().Connection());
        q.prepare("select trim(RDB$PARAMETER_NAME) from RDB$PROCEDURE_PARAMETERS "
                  "where RDB$PROCEDURE_NAME = ? and RDB$PARAMETER_TYPE = 0 order by RDB$PARAMETER_NUMBER");
        q.addBindValue(proc);
        EXPECT_TRUE(q.exec());
        while (q.next()) names << q.value(0).toString();
        return names;
    }
};
