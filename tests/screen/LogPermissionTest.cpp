// The activity log of guarded functions: the row PRCACTIVITIESLOG writes
// for each function code, on the embedded engine.
#include "GuardedTill.h"

#include "platform/Errors.h"
#include "screen/LogPermission.h"
#include "support/CaseName.h"

namespace {

struct ColourSizeCase {
    QString code;       // as the caller passes it
    QString memo;       // the line's note text
    QString colourSize; // logged
};

std::ostream &operator<<(std::ostream &os, const ColourSizeCase &c) {
    return os << c.code.toStdString() << " memo \"" << c.memo.toStdString() << '"';
}

class LogPermissionTest : public GuardedTill {
protected:
    // The one row of the log, its columns by name.
    QVariantMap OnlyRow() {
        TDatabase &db = till->be->DBGavo;
        EXPECT_EQ(db.SelectValue(QStringLiteral("select count(*) from POS_ACTIVITIESLOG"), {}).toInt(), 1);
        const QStringList columns = {
            "AL_CODE",          "AL_DATE",        "AL_DATETIME", "AL_STORE",        "AL_CTRNO",       "AL_OPERID",
            "AL_SHIFT",         "AL_TRANSNO",     "AL_SEQNO",    "AL_DESCRIPTION",  "AL_FRMPRICELVL", "AL_TOPRICELVL",
            "AL_GROSS",         "AL_PLUNO",       "AL_ITEMQTY",  "AL_ITEMNETPRICE", "AL_TOTAL",       "AL_ITEMUNITCOST",
            "AL_ITEMCOLORSIZE", "AL_AUTHORISEID", "AL_REMARK1",  "AL_SHORTDESC"};
        QVariantMap row;
        for (const QString &c : columns)
            row[c] = db.SelectValue(QStringLiteral("select ") + c + QStringLiteral(" from POS_ACTIVITIESLOG"), {});
        return row;
    }
};

class LogPermissionColourSize : public LogPermissionTest, public ::testing::WithParamInterface<ColourSizeCase> {};

} // namespace

// Only a void of the line logs its colour and size, the note text before its
// first ","; the code is matched ignoring case and kept as passed.
TEST_P(LogPermissionColourSize, IsLoggedForAVoidOfTheLineOnly) {
    const ColourSizeCase &c = GetParam();
    till->AppendLine(QStringLiteral("P7"), 1, 3.5);
    Lines().FieldByName("SDTL_MEMOMISC")->SetAsString(c.memo);
    Lines().Post();
    till->TotalFromLines();

    LogPermission(Sale(), QStringLiteral("SUP1"), c.code, QStringLiteral("ITEM VOID"));

    const QVariantMap row = OnlyRow();
    EXPECT_EQ(row["AL_CODE"].toString(), c.code);
    EXPECT_EQ(row["AL_ITEMCOLORSIZE"].toString(), c.colourSize);
    EXPECT_EQ(row["AL_PLUNO"].toString(), "P7");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LogPermissionColourSize,
    ::testing::Values(ColourSizeCase{"VOIDIT", "RED XL,2 PCS", "RED XL"},
                      ColourSizeCase{"voidit", "RED XL,2 PCS", "RED XL"},
                      ColourSizeCase{"VOIDIT", ",12.50", ""}, // embedded-price line
                      ColourSizeCase{"VOIDIT", "NO COMMA", ""}, ColourSizeCase{"VOIDIT", "", ""},
                      ColourSizeCase{"VOIDAL", "RED XL,2 PCS", ""}, ColourSizeCase{"REFUND", "RED XL,2 PCS", ""},
                      ColourSizeCase{"VvCaMt", "RED XL,2 PCS", ""}),
    [](const ::testing::TestParamInfo<ColourSizeCase> &info) {
        return CaseName({info.param.code, info.param.memo.isEmpty() ? QStringLiteral("NoMemo") : info.param.memo});
    });

// The snapshot: who, when, the header's level on both sides, the line's
// values, its cost rounded to the cost places.
TEST_F(LogPermissionTest, RowCarriesTheSessionTheHeaderAndTheCurrentLine) {
    SysSettings().Formats.CostPlaces = 2;
    till->AppendLine(QStringLiteral("P1"), 2, 6.25);
    Lines().FieldByName("SDTL_UNITCOST")->SetAsFloat(1.2351);
    Lines().Post();
    till->TotalFromLines();

    LogPermission(Sale(), QStringLiteral("SUP1"), QStringLiteral("PRICHG"), QStringLiteral("Price Change"));

    const QVariantMap row = OnlyRow();
    EXPECT_EQ(row["AL_AUTHORISEID"].toString(), "SUP1");
    EXPECT_EQ(row["AL_OPERID"].toString(), "C01");
    EXPECT_EQ(row["AL_SHIFT"].toString(), "S1");
    EXPECT_EQ(row["AL_CTRNO"].toString(), "C01");
    EXPECT_EQ(row["AL_STORE"].toString(), "S01");
    EXPECT_EQ(row["AL_DESCRIPTION"].toString(), "Price Change");
    EXPECT_EQ(row["AL_DATE"].toDateTime(), QDateTime(Now.date(), QTime(0, 0)));
    EXPECT_EQ(row["AL_DATETIME"].toDateTime(), Now);
    EXPECT_EQ(row["AL_TRANSNO"].toInt(), Header().FieldByName("SALES_TRANSNO")->AsInteger());
    EXPECT_EQ(row["AL_SEQNO"].toInt(), Lines().FieldByName("SDTL_SEQNO")->AsInteger());
    EXPECT_FALSE(row["AL_FRMPRICELVL"].toString().isEmpty());
    EXPECT_EQ(row["AL_FRMPRICELVL"].toString(), row["AL_TOPRICELVL"].toString());
    EXPECT_DOUBLE_EQ(row["AL_GROSS"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(row["AL_ITEMQTY"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(row["AL_ITEMNETPRICE"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(row["AL_TOTAL"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(row["AL_ITEMUNITCOST"].toDouble(), 1.24);
    EXPECT_EQ(row["AL_SHORTDESC"].toString(), "ITEM P1");
    EXPECT_TRUE(row["AL_REMARK1"].toString().isEmpty());
}

// A code outside the nine is a caller's mistake: named, and no row.
TEST_F(LogPermissionTest, UnknownCodeIsRefusedWithoutARow) {
    OneLine();
    try {
        LogPermission(Sale(), QStringLiteral("C01"), QStringLiteral("VOIDXX"), QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains("VOIDXX")) << e.Message().toStdString();
    }
    EXPECT_EQ(till->be->DBGavo.SelectValue(QStringLiteral("select count(*) from POS_ACTIVITIESLOG"), {}).toInt(), 0);
}

// The database's refusal reaches the calling action unchanged.
TEST_F(LogPermissionTest, DatabaseErrorPropagates) {
    OneLine();
    EXPECT_THROW(LogPermission(Sale(), QStringLiteral("C01"), QStringLiteral("TRVOID"), QString(300, QLatin1Char('x'))),
                 EDatabaseError);
    EXPECT_TRUE(script.messages.empty());
}

// A transaction void may leave no line to stand on: the row still carries
// the session and the header, with the line's values empty.
TEST_F(LogPermissionTest, SaleWithoutLinesLogsTheHeaderAlone) {
    ASSERT_TRUE(Lines().IsEmpty());

    LogPermission(Sale(), QStringLiteral("C01"), QStringLiteral("TRVOID"), QStringLiteral("Transaction Void"));

    const QVariantMap row = OnlyRow();
    EXPECT_EQ(row["AL_CODE"].toString(), "TRVOID");
    EXPECT_EQ(row["AL_OPERID"].toString(), "C01");
    EXPECT_TRUE(row["AL_PLUNO"].toString().isEmpty());
    EXPECT_DOUBLE_EQ(row["AL_TOTAL"].toDouble(), 0);
}
