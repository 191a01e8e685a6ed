// The serial numbers of a hamper's component as the sale writes them: the
// demo's phone gift hamper (bar code 9555000010173) holds one serial-numbered
// phone (1013), so a hamper line of quantity 2 has two phone units to number.
// The entry's packaging rows and its check run on those rows.
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "screen/SerialNumbers.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace screen;

const QString kHamper = QStringLiteral("9555000010173");

// Each test runs a whole demo till with a started sale. Serial numbers are written straight into
// POS_SUBDTL, the check runs over the line's rows, and its verdict is read back from the same
// table.
class HamperSerialNumbers : public ::testing::Test {
public:
    void SetUp() override {
        TillOptions options;
        // The hook must be set before the harness is built from these options, as it puts the
        // stock setting into the Kelv.ini of the home directory it is given.
        options.prepareHome = [](const QString &home) {
            TIniFile kelv(home + QStringLiteral("/Kelv.ini"));
            kelv.WriteString(QStringLiteral("STOCK"), QStringLiteral("USE ONLINE STOCK"), QStringLiteral("1"));
        };
        till = std::make_unique<TillHarness>(options.DemoCashier());
        sale = &till->CreateSale();
        sale->StartNextSale();
    }
    void TearDown() override { till.reset(); }

    // Dereferenced without a test, so it may only be called while the till is up and DBData is
    // registered.
    TDatabase &Front() { return *TDatabase::FindByAlias(QStringLiteral("DBData")); }

    // Sells the hamper and returns its line key.
    QString SellHamper(double qty) {
        const std::optional<TStockItem> item = sale->FindItemWithPrices(QStringLiteral("M_BARCODE"), kHamper);
        // A fatal assertion cannot be used in a function that returns a value, so the test goes on
        // after a failure here and the next line guards against an empty item.
        EXPECT_TRUE(item && item->HasLevelPrice);
        if (item) sale->AddItemLine(*item, qty, QStringLiteral("F"), QString(), 0, 0, true, true);
        // Read from the row the sales table stands on after the add, so nothing may move that
        // table in between.
        return sale->TblSalesDtl.FieldByName(QStringLiteral("SDTL_DTLLINK"))->AsString();
    }
    // Stands in for the cashier's typing. Units count from 1, and an update that matches no row
    // changes nothing and reports nothing.
    void Type(const QString &line, int unit, const QString &serial) {
        Front().ExecSQL(QStringLiteral("update POS_SUBDTL set SD_SN = ? where SD_DTLLINK = ? and SD_TYPE = 'SNI' "
                                       "and SD_SNSEQNO = ?"),
                        {serial, line, unit});
    }
    // Opens a new query each time, so serial numbers typed since the last check are seen. The
    // result is false as soon as one unit fails, even if the others pass.
    bool CheckLine(const QString &line) {
        TQuery rows(QStringLiteral("rows"));
        PrepareSerialRows(rows, TSerialLayout::Packaging, 1, line);
        rows.Open();
        return TSerialNumberCheck::ForCurrentStore(QStringLiteral("NS")).CheckRows(rows);
    }
    // Joins the mark and its message with a bar: "F|" is a unit that passed, with no message, and
    // "E|" comes before the reason of a failure.
    QString Mark(const QString &line, int unit) {
        return Front()
            .SelectValue(QStringLiteral("select SD_VALIDATE || '|' || SD_VALIDATEMSG from POS_SUBDTL "
                                        "where SD_DTLLINK = ? and SD_TYPE = 'SNI' and SD_SNSEQNO = ?"),
                         {line, unit})
            .toString();
    }

    std::unique_ptr<TillHarness> till;
    // Set from the reference CreateSale returns and not freed here; it must not be used after
    // TearDown has reset the till.
    TdmKELV *sale = nullptr;
};

} // namespace

TEST_F(HamperSerialNumbers, TheEntryShowsTheComponentsUnitsWithTheirCodes) {
    const QString line = SellHamper(2);
    TQuery rows(QStringLiteral("rows"));
    PrepareSerialRows(rows, TSerialLayout::Packaging, 1, line);
    rows.Open();
    // Two hampers with one phone each make two rows. The test stops here on another count, since
    // the loop below would pass on an empty set without checking anything.
    ASSERT_EQ(rows.RecordCount(), 2);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        EXPECT_EQ(rows.FieldByName(QStringLiteral("SD_HMSEQNO"))->AsInteger(), 3) << "the phone is the third sub-item";
        EXPECT_EQ(rows.FieldByName(QStringLiteral("SD_SHORTDESC"))->AsString(), "MOBILE PHONE 128GB");
        EXPECT_EQ(rows.FieldByName(QStringLiteral("SD_BARCODE"))->AsString(), "9555000010135");
        EXPECT_EQ(rows.FieldByName(QStringLiteral("SD_HMPLULINKID"))->AsString(), "1013-1013");
    }
}

TEST_F(HamperSerialNumbers, NumbersInStockPassAndRepeatedOnesFail) {
    const QString line = SellHamper(2);
    Type(line, 1, QStringLiteral("PH0001"));
    Type(line, 2, QStringLiteral("PH0001"));
    EXPECT_FALSE(CheckLine(line));
    // Both units are marked, not just the second one entered.
    EXPECT_EQ(Mark(line, 1), "E|Duplicated Enter !");
    EXPECT_EQ(Mark(line, 2), "E|Duplicated Enter !");

    Type(line, 2, QStringLiteral("PH0003"));
    EXPECT_FALSE(CheckLine(line));
    // Unit 1 was not retyped, yet its earlier error is gone: each check marks every row of the
    // line afresh.
    EXPECT_EQ(Mark(line, 1), "F|");
    EXPECT_EQ(Mark(line, 2), "E|Serial Number Sold !");

    Type(line, 2, QStringLiteral("PH0002"));
    EXPECT_TRUE(CheckLine(line));

    // The same phone in a second hamper of the receipt.
    const QString second = SellHamper(1);
    Type(second, 1, QStringLiteral("PH0002"));
    // The checked rows hold only the second hamper's single unit, so the repeat has to be found
    // among the other lines of the receipt. It gets a message of its own, distinct from a repeat
    // within one line.
    EXPECT_FALSE(CheckLine(second));
    EXPECT_EQ(Mark(second, 1), "E|Duplicated At Same Rcpt !");
}
