// The Firebird connection as Qt SQL sees it: values of every column type
// there and back, results read forward only and back and forth, rows
// affected, the engine's own error texts, and transactions.
#include "platform/data/Database.h"
#include "support/CaseName.h"
#include "support/TempDatabase.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Runs statements through QSqlQuery on the connection a TDatabase holds and checks what Qt SQL
// hands back. This script gives table T, with one column per type under test, and the procedure
// TWICE; only ID is not null, so an insert may name ID and just the column it needs. Two
// parameterised suites draw on tables of cases, one for values written and read back and one for
// statements that must fail, while the plain tests cover cursors, row counts, transactions and
// closing. The terminator is switched to ^ around the procedure because its body contains
// semicolons.
const char *kSchema = "sql:"
                      "create table T (ID integer not null primary key, SM smallint, BI bigint, "
                      "N4 numeric(15,4), N2 numeric(9,2), DE decimal(18,2), DP double precision, FL float, "
                      "CU char(5), CN char(4) character set none, VU varchar(10), VN varchar(6) character set none, "
                      "DT date, TM time, TS timestamp, BT blob sub_type text, BB blob sub_type 0, BO boolean);"
                      "set term ^ ;"
                      "create procedure TWICE (A integer) returns (R integer, S varchar(5)) as "
                      "begin R = A * 2; S = 'x'; suspend; end^"
                      "set term ; ^";

class FbDriver : public ::testing::Test {
protected:
    // gtest constructs the fixture anew for every test and every parameter, which is why so many
    // cases can insert ID 1 without meeting each other's rows.
    FbDriver() : tdb(QStringLiteral("FBDRV"), {QString::fromLatin1(kSchema)}) {}
    // A QSqlDatabase is a handle whose copies share one connection, so a transaction begun on one
    // copy also covers statements that Run() sends through another.
    QSqlDatabase Conn() { return tdb.Db().Connection(); }
    // Runs a statement and fails the test with the engine's text.
    QSqlQuery Run(const QString &sql, const QVariantList &params = {}, bool forwardOnly = true) {
        QSqlQuery q(Conn());
        // Qt wants the cursor mode set before the statement is prepared or run; afterwards it is
        // too late for that result.
        q.setForwardOnly(forwardOnly);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns a query. A failed prepare is therefore reported and the function
        // carries on.
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        // Binding is by position: the list must follow the order of the question marks in the
        // statement.
        for (const QVariant &v : params) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q;
    }
    // Gives the first column of the first row. Without a row the result is an invalid QVariant,
    // which toInt() turns into 0.
    QVariant One(const QString &sql, const QVariantList &params = {}) {
        QSqlQuery q = Run(sql, params);
        return q.next() ? q.value(0) : QVariant();
    }
    TempDatabase tdb;
};

// A value written through a parameter and read back from its column.
struct RoundTrip {
    const char *name;
    // Goes into the SQL text itself, as a column name cannot be a bound parameter; the value
    // always travels through one.
    const char *column;
    QVariant written;
    QVariant read; // as the column gives it back
};

class FbDriverRoundTrip : public FbDriver, public ::testing::WithParamInterface<RoundTrip> {};

// Each case writes one row holding the value, reads the column back, and compares type and value
// separately.
TEST_P(FbDriverRoundTrip, AValueComesBackAsItsColumnsType) {
    const RoundTrip &c = GetParam();
    const QString col = QString::fromLatin1(c.column);
    Run(QStringLiteral("insert into T (ID, %1) values (?, ?)").arg(col), {1, c.written});
    QSqlQuery q = Run(QStringLiteral("select %1 from T where ID = 1").arg(col));
    ASSERT_TRUE(q.next());
    const QVariant v = q.value(0);
    // The type needs its own check because QVariant's == converts between numeric types: an int 4
    // and a double 4.0 would count as equal.
    EXPECT_EQ(v.metaType(), c.read.metaType()) << v.metaType().name();
    // Doubles are compared with gtest's small tolerance, as a decimal such as 12.3456 has no exact
    // binary form and may differ in its last bits.
    if (c.read.typeId() == QMetaType::Double)
        EXPECT_DOUBLE_EQ(v.toDouble(), c.read.toDouble());
    else
        EXPECT_EQ(v, c.read) << v.toString().toStdString();
    // The field of the result says the same type.
    EXPECT_EQ(q.record().field(0).metaType(), c.read.metaType());
}

// The 890 milliseconds make a loss of the fraction of a second visible.
const QDateTime kStamp(QDate(2026, 3, 4), QTime(5, 6, 7, 890));

// CU is char(5) in UTF-8, up to 4 bytes a character, and comes padded to its full 20 bytes: "äb"
// takes 3, so 17 blanks follow. CN has one byte a character, so "xy" gets just 2. The fourth
// decimal rounds half away from zero, 0.00005 to 0.0001 and -0.00005 to -0.0001. A text blob
// returns as UTF-8 bytes, not as a string. BlobBinary passes its length because it begins with a
// zero byte. A null keeps its column's type.
INSTANTIATE_TEST_SUITE_P(
    Columns, FbDriverRoundTrip,
    ::testing::Values(
        RoundTrip{"Smallint", "SM", -7, -7}, RoundTrip{"SmallintFromText", "SM", QStringLiteral("4"), 4},
        RoundTrip{"Bigint", "BI", 1234567890123LL, 1234567890123LL}, RoundTrip{"Numeric4", "N4", 12.3456, 12.3456},
        RoundTrip{"Numeric4Rounded", "N4", 0.00005, 0.0001},
        RoundTrip{"Numeric4NegativeRounded", "N4", -0.00005, -0.0001},
        RoundTrip{"Numeric2OnInteger", "N2", -1.25, -1.25},
        RoundTrip{"Numeric2FromText", "N2", QStringLiteral("2.5"), 2.5}, RoundTrip{"Decimal18", "DE", 99.99, 99.99},
        RoundTrip{"Double", "DP", 3.5, 3.5}, RoundTrip{"Float", "FL", 1.25, 1.25},
        RoundTrip{"CharUtf8Padded", "CU", QStringLiteral("äb"), QStringLiteral("äb") + QString(17, QLatin1Char(' '))},
        RoundTrip{"CharNone", "CN", QStringLiteral("xy"), QStringLiteral("xy  ")},
        RoundTrip{"VarcharUtf8", "VU", QStringLiteral("héllo"), QStringLiteral("héllo")},
        RoundTrip{"VarcharFromNumber", "VU", 12, QStringLiteral("12")},
        RoundTrip{"VarcharNone", "VN", QStringLiteral("ab"), QStringLiteral("ab")},
        RoundTrip{"Date", "DT", QDate(2026, 1, 2), QDate(2026, 1, 2)},
        RoundTrip{"DateFromText", "DT", QStringLiteral("2026-01-02"), QDate(2026, 1, 2)},
        RoundTrip{"Time", "TM", QTime(10, 11, 12, 345), QTime(10, 11, 12, 345)},
        RoundTrip{"Timestamp", "TS", kStamp, kStamp},
        RoundTrip{"TimestampFromDate", "TS", QDate(2026, 1, 2), QDateTime(QDate(2026, 1, 2), QTime(0, 0))},
        RoundTrip{"BlobText", "BT", QStringLiteral("text ü blob"), QByteArray("text \xc3\xbc blob")},
        RoundTrip{"BlobBinary", "BB", QByteArray("\x00\x01\xff", 3), QByteArray("\x00\x01\xff", 3)},
        RoundTrip{"BlobLarge", "BB", QByteArray(100000, 'z'), QByteArray(100000, 'z')},
        RoundTrip{"Boolean", "BO", true, true},
        RoundTrip{"NullInteger", "SM", QVariant(), QVariant(QMetaType(QMetaType::Int))},
        RoundTrip{"NullText", "VU", QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::QString))},
        RoundTrip{"NullBlob", "BT", QVariant(), QVariant(QMetaType(QMetaType::QByteArray))}),
    [](const ::testing::TestParamInfo<RoundTrip> &i) { return CaseName({QString::fromLatin1(i.param.name)}); });

TEST_F(FbDriver, FieldsCarryWhatTheDataLayerReadsOfThem) {
    // T is empty here: the description of the fields has to be complete without a single row.
    QSqlQuery q = Run(QStringLiteral("select ID, SM, N4, CU, VU, count(*) over () as C from T"));
    const QSqlRecord r = q.record();
    ASSERT_EQ(r.count(), 6);
    EXPECT_EQ(r.field(0).name(), QStringLiteral("ID"));
    EXPECT_EQ(r.field(0).requiredStatus(), QSqlField::Required);
    EXPECT_EQ(r.field(1).length(), 2); // a smallint
    EXPECT_EQ(r.field(1).requiredStatus(), QSqlField::Optional);
    // For a numeric column precision() carries the digits after the point, 4 for numeric(15,4),
    // and not the total of 15.
    EXPECT_EQ(r.field(2).precision(), 4);     // the scale of a money column
    // Firebird marks a nullable column by setting the lowest bit of its type code. The mask clears
    // it, 453 & ~1 = 452, so the check holds for nullable and not null columns alike.
    EXPECT_EQ(r.field(3).typeID() & ~1, 452); // fixed width text: padded
    EXPECT_EQ(r.field(4).typeID() & ~1, 448);
    EXPECT_EQ(r.field(5).name(), QStringLiteral("C"));
    EXPECT_TRUE(q.isSelect());
}

TEST_F(FbDriver, ForwardOnlyAndBufferedResultsGiveEveryRow) {
    for (int i = 1; i <= 5; ++i) Run(QStringLiteral("insert into T (ID) values (?)"), {i});
    QSqlQuery fwd = Run(QStringLiteral("select ID from T order by ID"));
    QList<int> seen;
    while (fwd.next()) seen << fwd.value(0).toInt();
    EXPECT_EQ(seen, QList<int>({1, 2, 3, 4, 5}));

    // The third argument turns forward only off; last(), previous() and a seek backwards need such
    // a result.
    QSqlQuery buf = Run(QStringLiteral("select ID from T order by ID"), {}, false);
    ASSERT_TRUE(buf.last());
    EXPECT_EQ(buf.value(0).toInt(), 5);
    ASSERT_TRUE(buf.first());
    EXPECT_EQ(buf.value(0).toInt(), 1);
    // seek() counts rows from 0, so 2 is the third row, ID 3.
    ASSERT_TRUE(buf.seek(2));
    EXPECT_EQ(buf.value(0).toInt(), 3);
    ASSERT_TRUE(buf.previous());
    EXPECT_EQ(buf.value(0).toInt(), 2);
    // Five rows take positions 0 to 4; position 5 lies past the end.
    EXPECT_FALSE(buf.seek(5));
}

TEST_F(FbDriver, AKeptStatementRunsAgainWithNewValues) {
    for (int i = 1; i <= 3; ++i) Run(QStringLiteral("insert into T (ID, SM) values (?, ?)"), {i, i * 10});
    // Prepared once and run four times. Each run fetches one row and stops before the end, so the
    // next exec() also has to replace a result that is still open.
    QSqlQuery q(Conn());
    q.setForwardOnly(true);
    ASSERT_TRUE(q.prepare(QStringLiteral("select SM from T where ID = ?")));
    // The order differs from that of the inserts, so a result left over from the previous run
    // would give the wrong number: 3 must give 30, then 1 gives 10.
    for (int i : {3, 1, 2}) {
        q.bindValue(0, i);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), i * 10);
    }
    // A change committed meanwhile shows at the next run.
    Run(QStringLiteral("update T set SM = 99 where ID = 2"));
    q.bindValue(0, 2);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 99);
}

TEST_F(FbDriver, RowsAffectedCountWhatEachStatementChanged) {
    for (int i = 1; i <= 4; ++i) Run(QStringLiteral("insert into T (ID) values (?)"), {i});
    EXPECT_EQ(Run(QStringLiteral("update T set SM = 1 where ID < 4")).numRowsAffected(), 3);
    // A statement that matches nothing must report 0; Qt keeps -1 for a count that cannot be
    // determined.
    EXPECT_EQ(Run(QStringLiteral("delete from T where ID = 99")).numRowsAffected(), 0);
    EXPECT_EQ(Run(QStringLiteral("delete from T where ID >= 3")).numRowsAffected(), 2);
}

TEST_F(FbDriver, ReturningAndProceduresGiveOneRow) {
    // SM is not named in the insert, so the returned row shows it as null.
    QSqlQuery ins = Run(QStringLiteral("insert into T (ID, VU) values (?, ?) returning ID, VU, SM"), {7, "r"});
    ASSERT_TRUE(ins.next());
    EXPECT_EQ(ins.value(0).toInt(), 7);
    EXPECT_EQ(ins.value(1).toString(), QStringLiteral("r"));
    EXPECT_TRUE(ins.isNull(2));
    EXPECT_FALSE(ins.next());
    // The count has to survive alongside the returned row: one statement delivers both.
    EXPECT_EQ(ins.numRowsAffected(), 1);

    QSqlQuery proc = Run(QStringLiteral("execute procedure TWICE(?)"), {21});
    ASSERT_TRUE(proc.next());
    EXPECT_EQ(proc.value(0).toInt(), 42);
    EXPECT_FALSE(proc.next());
    // The procedure can also be read with a select, since its body ends in suspend; 4 doubled is
    // 8.
    EXPECT_EQ(One(QStringLiteral("select R from TWICE(?)"), {4}).toInt(), 8);
}

// In "? is null" no column lends the parameter a type, so the driver has to pass both a bare null
// and a 5. T holds one row, which makes the count 1 when the condition is true and 0 when it is
// not.
TEST_F(FbDriver, ANullParameterComparesAsNull) {
    Run(QStringLiteral("insert into T (ID) values (1)"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from T where ? is null"), {QVariant()}).toInt(), 1);
    EXPECT_EQ(One(QStringLiteral("select count(*) from T where ? is null"), {5}).toInt(), 0);
}

struct Failing {
    const char *name;
    const char *sql;
    QVariantList params;
    // Compared as a substring, so the message may carry more around it.
    const char *text; // part of the engine's message
};

class FbDriverErrors : public FbDriver, public ::testing::WithParamInterface<Failing> {};

TEST_P(FbDriverErrors, TheEnginesMessageReachesTheCaller) {
    const Failing &c = GetParam();
    // This row is what DuplicateKey collides with, and the one row that must still be there at the
    // end.
    Run(QStringLiteral("insert into T (ID) values (1)"));
    QSqlQuery q(Conn());
    // A bad statement may be refused when it is prepared or only when it runs; either counts as
    // the expected failure.
    bool ok = q.prepare(QString::fromLatin1(c.sql));
    if (ok) {
        for (const QVariant &v : c.params) q.addBindValue(v);
        ok = q.exec();
    }
    ASSERT_FALSE(ok);
    EXPECT_TRUE(q.lastError().databaseText().contains(QString::fromUtf8(c.text)))
        << q.lastError().databaseText().toStdString();
    // text() joins the driver's and the database's text, so the engine's words must show there as
    // well.
    EXPECT_TRUE(q.lastError().text().contains(QString::fromUtf8(c.text)));
    // The connection goes on working after the failure.
    EXPECT_EQ(One(QStringLiteral("select count(*) from T")).toInt(), 1);
}

// The text for VU has 23 characters where the column takes 10. NotNull binds a null to the primary
// key.
INSTANTIATE_TEST_SUITE_P(
    Statements, FbDriverErrors,
    ::testing::Values(
        Failing{"DuplicateKey", "insert into T (ID) values (?)", {1}, "violation of PRIMARY or UNIQUE KEY constraint"},
        Failing{"TextTooLong",
                "insert into T (ID, VU) values (?, ?)",
                {2, QStringLiteral("this is too long for it")},
                "string right truncation"},
        Failing{"UnknownTable", "select * from NOPE", {}, "Table unknown"},
        Failing{"NotNull", "insert into T (ID) values (?)", {QVariant()}, "validation error"}),
    [](const ::testing::TestParamInfo<Failing> &i) { return CaseName({QString::fromLatin1(i.param.name)}); });

TEST_F(FbDriver, TransactionsOfTheConnectionCommitAndRollBack) {
    QSqlDatabase c = Conn();
    ASSERT_TRUE(c.transaction());
    // Run() makes its own query, yet joins the transaction because it uses the same connection.
    Run(QStringLiteral("insert into T (ID) values (1)"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from T")).toInt(), 1); // its own write
    ASSERT_TRUE(c.rollback());
    EXPECT_EQ(One(QStringLiteral("select count(*) from T")).toInt(), 0);
    ASSERT_TRUE(c.transaction());
    Run(QStringLiteral("insert into T (ID) values (2)"));
    ASSERT_TRUE(c.commit());
    // The one row is ID 2; ID 1 went with the rollback.
    EXPECT_EQ(One(QStringLiteral("select count(*) from T")).toInt(), 1);
}

// The statement is prepared while no transaction is open and run inside one. Had it kept a
// transaction of its own, the row would outlive the rollback and the count would be 1.
TEST_F(FbDriver, AStatementPreparedBeforeATransactionRunsInIt) {
    QSqlQuery q(Conn());
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into T (ID) values (?)")));
    QSqlDatabase c = Conn();
    ASSERT_TRUE(c.transaction());
    q.addBindValue(5);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(c.rollback());
    EXPECT_EQ(One(QStringLiteral("select count(*) from T")).toInt(), 0);
}

TEST_F(FbDriver, TablesListsTheUserTables) {
    EXPECT_EQ(Conn().tables(), QStringList{QStringLiteral("T")});
    // The table is found by its lower case name too, and its 18 columns come in the order of the
    // create statement.
    const QSqlRecord r = Conn().record(QStringLiteral("t"));
    EXPECT_EQ(r.count(), 18);
    EXPECT_EQ(r.fieldName(1), QStringLiteral("SM"));
}

TEST_F(FbDriver, ClosingWithResultsStillOpenDetachesCleanly) {
    Run(QStringLiteral("insert into T (ID) values (1)"));
    QSqlQuery open = Run(QStringLiteral("select ID from T"));
    ASSERT_TRUE(open.next());
    // The query still holds an unfinished result at this point, and its object lives on until the
    // test ends, after the database was opened again.
    tdb.Db().Close();
    EXPECT_FALSE(tdb.Db().Connected());
    tdb.Db().Open();
    EXPECT_EQ(One(QStringLiteral("select count(*) from T")).toInt(), 1);
}

TEST(FbDriverOpen, AMissingDatabaseSaysWhereItLooked) {
    TDatabase db(QStringLiteral("NOWHERE"));
    db.SetParam(QStringLiteral("SERVER NAME"), QStringLiteral("/nonexistent/folder/none.fdb"));
    try {
        db.Open();
        // FAIL() records the failure and returns; it throws nothing, so the handler below cannot
        // swallow it.
        FAIL() << "opened a missing database";
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        EXPECT_TRUE(msg.contains(QStringLiteral("/nonexistent/folder/none.fdb"))) << e.what();
        // A failed Open() must leave the object closed, not half connected.
        EXPECT_FALSE(db.Connected());
    }
}

} // namespace
