// The front database's copy of the payment types is written only where it
// differs from the office's types: a counter loading its tender while
// another counter holds a row of the copy writes nothing and so waits for
// nothing, and a change of the types still reaches the copy.
#include "platform/data/Database.h"
#include "shell/dm_FBackend.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QVariantList Type(const QString &code, const QString &desc, const QString &payType, double rounding, int seq) {
    return {code,
            desc,
            payType,
            QStringLiteral("T"),
            QString(),
            QString(),
            QString(),
            QStringLiteral("F"),
            QStringLiteral("T"),
            0.0,
            QStringLiteral("T"),
            QStringLiteral("N"),
            rounding,
            QString::number(seq) + QStringLiteral("|"),
            QString(),
            QString(),
            QString()};
}

class LocalPaymentCopy : public ::testing::Test {
protected:
    LocalPaymentCopy()
        : front(QStringLiteral("LOCALPAY"), {TempDatabase::DbScript(QStringLiteral("domains.sql")),
                                             TempDatabase::DbScript(QStringLiteral("sales.sql")),
                                             TempDatabase::DbScript(QStringLiteral("frontpos.sql"))}) {}
    // Another counter's connection to the same database.
    std::unique_ptr<TDatabase> Other(int lockTimeout) {
        auto db = std::make_unique<TDatabase>(QStringLiteral("OTHER"));
        db->SetParam(QStringLiteral("SERVER NAME"), front.Path());
        db->LockTimeout = lockTimeout;
        db->Open();
        return db;
    }
    std::vector<QVariantList> types{Type("CS", "CASH", "CS", 0.05, 1), Type("CC", "CREDIT CARD", "CR", 0, 2),
                                    Type("VC", "VOUCHER", "VC", 0, 3)};
    TempDatabase front;
};

TEST_F(LocalPaymentCopy, AnUnchangedLoadWritesNothingWhileAnotherCounterHoldsARow) {
    StoreLocalPayments(front.Db(), types);
    auto other = Other(0);
    TTransaction holding(*other);
    other->ExecSQL(QStringLiteral("update MAS_PAYMENT set M_DESC = M_DESC where M_CODE = 'CS'"));

    // The tender of this counter loads with the row held: nothing to wait for.
    front.Db().LockTimeout = 0;
    front.Db().Close();
    front.Db().Open();
    EXPECT_NO_THROW(StoreLocalPayments(front.Db(), types));
    holding.Rollback();
}

TEST_F(LocalPaymentCopy, ChangedNewAndGoneTypesReachTheCopy) {
    StoreLocalPayments(front.Db(), types);
    std::vector<QVariantList> changed = {Type("CS", "CASH", "CS", 0.10, 1), Type("VC", "VOUCHER", "VC", 0, 3),
                                         Type("EW", "E-WALLET", "EW", 0, 4)};
    StoreLocalPayments(front.Db(), changed);
    auto other = Other(5);
    auto value = [&](const char *sql) { return other->SelectValue(QString::fromLatin1(sql)); };
    EXPECT_EQ(value("select count(*) from MAS_PAYMENT").toInt(), 3);
    EXPECT_DOUBLE_EQ(value("select M_ROUND_AMT from MAS_PAYMENT where M_CODE = 'CS'").toDouble(), 0.10);
    EXPECT_EQ(value("select count(*) from MAS_PAYMENT where M_CODE = 'CC'").toInt(), 0);
    EXPECT_EQ(value("select trim(M_DESC) from MAS_PAYMENT where M_CODE = 'EW'").toString(), QStringLiteral("E-WALLET"));
    EXPECT_EQ(value("select M_ODESC from MAS_PAYMENT where M_CODE = 'EW'").toString(), QStringLiteral("4|"));
}

} // namespace
