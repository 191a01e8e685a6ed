// Item entry through the promotion engine: units of promotion items become
// lines of their own with their unit rows, fractions and unpriced kind "O"
// items are sold without the promotion, price- and weight-coded entries,
// the line rewrites, and refusals that leave the sale as it was.
#include "NewDiscEntryFixture.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "support/SaleViewDoubles.h"

#include <QSqlQuery>

namespace {

const QString kSoapLink = QStringLiteral("7701-7701");

} // namespace

using NewDiscEntryTest = NewDiscEntryFixture;

TEST_F(NewDiscEntryTest, QuantityEntryOfAPromotionItemGivesOneLinePerUnitAndJoinsLaterEntries) {
    Enter("3*" + kSoap);

    auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].plu, "7701");
        EXPECT_DOUBLE_EQ(lines[i].qty, 1);
        EXPECT_DOUBLE_EQ(lines[i].sellPrice, 4.00); // the level price; the discount is written apart
        EXPECT_EQ(lines[i].survey4, QVariant(9001));
        EXPECT_EQ(lines[i].survey5.toInt(), i + 1);
    }
    auto rows = UnitRows();
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].rno, i + 1);
        EXPECT_EQ(rows[i].code, kSoapPromo);
        EXPECT_EQ(rows[i].link, kSoapLink);
        EXPECT_EQ(rows[i].type, "PO");
        EXPECT_DOUBLE_EQ(rows[i].qty, 1);
        EXPECT_DOUBLE_EQ(rows[i].sell, 4.00);
        EXPECT_DOUBLE_EQ(rows[i].net, 4.00);
        EXPECT_TRUE(rows[i].pluPrice.isEmpty());
    }
    QSqlQuery q(Front().Connection());
    ASSERT_TRUE(q.exec("select PM_PLULINKID, PM_PROMTYPE, PM_SALESDISCTYPE, PM_REWARDTYPE, PM_REWARDAMT, "
                       "PM_QUALIFYTYPE, PM_MINQTY, PM_LEVEL, PM_STATUS, PM_BALQTY, PM_PROMDESC from PRCS_SALESDISC "
                       "where PM_PROMCODE = '0000009001'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "");
    EXPECT_EQ(q.value(1).toString(), "PO");
    EXPECT_EQ(q.value(2).toString(), "I");
    EXPECT_EQ(q.value(3).toString(), "P");
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 10.00);
    EXPECT_EQ(q.value(5).toString(), "Q");
    EXPECT_EQ(q.value(6).toInt(), 3);
    EXPECT_EQ(q.value(7).toString(), "1");
    EXPECT_EQ(q.value(8).toString(), "NS");
    EXPECT_EQ(q.value(10).toString(), "PROMO 9001");
    EXPECT_FALSE(q.next()) << "one promotion row per promotion";
    ExpectHeaderEqualsLines();

    // The next day the promotion has ended; the item joins it all the same
    // and the row numbers go on.
    Clock::Set(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
    Enter(kSoap);
    rows = UnitRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].rno, 4);
    EXPECT_EQ(rows[3].code, kSoapPromo);
    lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].survey5.toInt(), 4);
    EXPECT_DOUBLE_EQ(lines[3].qty, 1) << "a unit is never added to another line";
    EXPECT_EQ(PromotionRows(kSoapPromo), 1);
    ExpectHeaderEqualsLines();
}

// Whatever is not a whole unit of a promotion is sold, without it.
TEST_F(NewDiscEntryTest, FractionsAndUnpricedKindORowsAreSoldWithoutThePromotion) {
    dm->Settings.AllowDecimalQty = true;
    const int qtyDecimals = SysSettings().Formats.QtyDecimals;
    SysSettings().Formats.QtyDecimals = 2;
    SysSettings().Paths.KelvIniFile->WriteBool("FRONT POS SETTING", "PLU NOT ALLOW CONSOLIDATE", true);
    struct Case {
        QString entry;
        std::vector<double> unitLines; // quantities of lines with a unit row
        std::vector<double> plainLines;
    };
    const Case cases[] = {
        {"2.5*" + kSoap, {1, 1}, {0.5}},
        {"0.5*" + kSoap, {}, {0.5}},
        {"2*" + kCup, {}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        Enter(c.entry);
        std::vector<double> units, plain;
        for (const auto &l : Lines()) (l.survey5.isNull() ? plain : units).push_back(l.qty);
        EXPECT_EQ(units, c.unitLines);
        EXPECT_EQ(plain, c.plainLines);
        for (const auto &l : Lines()) {
            if (l.survey5.isNull()) {
                EXPECT_TRUE(l.survey4.isNull());
            }
        }
        EXPECT_EQ(UnitRows().size(), c.unitLines.size());
        ExpectHeaderEqualsLines();
        ClearSale();
    }
    SysSettings().Formats.QtyDecimals = qtyDecimals;
    EXPECT_EQ(Count("select count(*) from PRCS_SALESDISC where PM_PROMCODE in ('0000009004')"), 0);
}

TEST_F(NewDiscEntryTest, KindORowIsKeptPerItemWithTheItemRowsPriceAndQuantity) {
    Enter("2*" + kMug);
    QSqlQuery q(Front().Connection());
    ASSERT_TRUE(q.exec("select PM_PLULINKID, PM_REWARDTYPE, PM_REWARDAMT, PM_MINQTY, PM_PLUDESC from PRCS_SALESDISC "
                       "where PM_PROMCODE = '0000009003'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "7705-7705");
    EXPECT_EQ(q.value(1).toString(), "P");
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 10.00);
    EXPECT_EQ(q.value(3).toInt(), 3);
    EXPECT_EQ(q.value(4).toString(), "GIFT MUG");
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(UnitRows().size(), 2u);
}

TEST_F(NewDiscEntryTest, PromotionPriceBelowCostSellsThePlainItemOnOneLine) {
    App("update MAS_STOCK set M_UNITCOST = 3.50 where M_PLUCODE = '7701'"); // above 10.00 / 3
    Enter("2*" + kSoap);
    Enter(kSoap);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << "a plain item adds to its line";
    EXPECT_DOUBLE_EQ(lines[0].qty, 3);
    EXPECT_TRUE(lines[0].survey4.isNull());
    EXPECT_TRUE(UnitRows().empty());
    EXPECT_EQ(PromotionRows(kSoapPromo), 0);
    ExpectHeaderEqualsLines();
}

// Price-coded: 12.50 at 5.00 a unit is 2.5 units; weight-coded: 1500 g at
// 8.00 a kilo is 1.5 kilos (12.00). One line each, whether or not the item
// is in a promotion; the promotion's 10 % comes off what the label charges,
// not off one unit or one kilo.
TEST_F(NewDiscEntryTest, PriceAndWeightCodedEntriesGiveOneLineAndOneUnitRow) {
    struct Case {
        QString code, plu;
        bool inPromotion;
        double qty, price, value, discount;
        const char *pluPrice, *pluWeight;
    };
    const Case cases[] = {
        {kCheese + "01250", "7703", true, 2.5, 5.00, 12.50, 1.25, "T", "F"},
        {kApple + "01500", "7704", true, 1.5, 8.00, 12.00, 1.20, "F", "T"},
        {kApple + "00750", "7704", true, 0.75, 8.00, 6.00, 0.60, "F", "T"},
        {kCheese + "01250", "7703", false, 2.5, 5.00, 12.50, 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString() + (c.inPromotion ? " in promotion" : " plain"));
        if (!c.inPromotion) App("delete from MAS_SALESDISC_ITEM where M_SALESDISC = '0000009002'");
        Enter(c.code);
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].plu, c.plu);
        EXPECT_NEAR(lines[0].qty, c.qty, 1e-9);
        EXPECT_DOUBLE_EQ(lines[0].sellPrice, c.price);
        EXPECT_DOUBLE_EQ(lines[0].net + lines[0].discount, c.value);
        EXPECT_DOUBLE_EQ(lines[0].discount, c.discount);
        if (!c.inPromotion) {
            EXPECT_EQ(lines[0].discCode, "000000");
        }
        const auto rows = UnitRows();
        if (c.inPromotion) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_NEAR(rows[0].qty, c.qty, 1e-9);
            EXPECT_DOUBLE_EQ(rows[0].sell, c.price);
            EXPECT_DOUBLE_EQ(rows[0].net, c.value);
            EXPECT_EQ(rows[0].pluPrice, c.pluPrice);
            EXPECT_EQ(rows[0].pluWeight, c.pluWeight);
            EXPECT_EQ(lines[0].survey4, QVariant(9002));
            EXPECT_EQ(lines[0].survey5, QVariant(1));
        } else {
            EXPECT_TRUE(rows.empty());
            EXPECT_TRUE(lines[0].survey4.isNull());
        }
        ExpectHeaderEqualsLines();
        ClearSale();
    }
}

// The value a promotion gives a coded line is a discount on it: its unit
// price stays and the line posting works out net, tax and totals.
TEST_F(NewDiscEntryTest, RewritingACodedLineWritesItsNewValueAsADiscount) {
    App("delete from MAS_SALESDISC_ITEM where M_SALESDISC = '0000009002'");
    Enter(kCheese + "01250");
    TDataSet &l = dm->TblSalesDtl;
    // A unit row of the line, as the count of a promotion reads it.
    l.First();
    l.Edit();
    l.FieldByName("SDTL_SURVEY4")->SetAsInteger(9002);
    l.FieldByName("SDTL_SURVEY5")->SetAsInteger(1);
    l.Post();

    engine->updateSalesDtl("U_SP", "7703-7703", "009002", "PROMO 9002", "PO", 2.5, 10.00, 0, 0, kCodedPromo, 1, "T",
                           "F");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].sellPrice, 5.00);
    EXPECT_DOUBLE_EQ(lines[0].net, 10.00);
    EXPECT_DOUBLE_EQ(lines[0].discount, 2.50);
    EXPECT_EQ(lines[0].discCode, "009002");
    ExpectHeaderEqualsLines();

    // A purchase-with-purchase discount goes to its own column; the
    // discount code stays.
    engine->updateSalesDtl("U_DC", "7703-7703", "009002", "PROMO 9002", "PWP", 2.5, 5.00, 1.25, 10, kCodedPromo, 1, "T",
                           "F");
    lines = Lines();
    EXPECT_EQ(lines[0].withPurchase, "009002");
    EXPECT_EQ(lines[0].discCode, "009002");
    EXPECT_DOUBLE_EQ(lines[0].net, 11.25);
    ExpectHeaderEqualsLines();

    // A reset gives the line back its whole value.
    engine->updateSalesDtl("U_SP", "7703-7703", "", "", "", 2.5, 12.50, 0, 0, kCodedPromo, 1, "T", "F");
    lines = Lines();
    EXPECT_DOUBLE_EQ(lines[0].net, 12.50);
    EXPECT_DOUBLE_EQ(lines[0].discount, 0);
    EXPECT_TRUE(lines[0].withPurchase.isEmpty());
    EXPECT_EQ(lines[0].survey5, QVariant(1));
    ExpectHeaderEqualsLines();
}

TEST_F(NewDiscEntryTest, RefusedEntriesLeaveTheSaleAsItWas) {
    Enter(kPen);
    const auto before = Lines();
    const qint64 grossBefore = dm->tblSales.FieldByName("SALES_GROSS")->AsCurrency().Raw();
    App("delete from MAS_STOCK_PRICE where M_PLULINKID = '7703-7703'");
    // The second unit's open price is cancelled after the first was posted.
    App("update MAS_STOCK set M_STATUS = '10000000000000000000' where M_PLUCODE = '7701'");
    SysSettings().Session.UserRights << "COPNPC";
    int asked = 0;
    TestSaleViews views(*dm);
    views.OnPriceChangeDialog = [&](const QString &) { return ++asked < 2; };

    struct Case {
        QString entry, message;
    };
    const Case cases[] = {
        {"99999", "Item Not Found !"},
        {kCheese + "01250", "Value Devided By Zero !\nPrice Level Not Found !"},
        {kApple + "0X500", "Weight Conversion Error"},
        {kApple + "01500", "Stock's Unit Measurement not define yet !"},
        {"3*" + kSoap, ""},
        // More than a line holds: refused before a unit is recorded, where
        // the promotion's one line a unit kept the till writing for hours.
        {"100000*" + kMug, "Invalid Quantity For 100000"},
        {"3000000000*" + kMug, "Invalid Quantity For 3000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        if (c.message.startsWith("Stock's")) App("delete from MAS_MEASUREMENT_LINK where M_CODE = 'KGX'");
        script.Clear();
        EXPECT_THROW(Enter(c.entry), EAbort);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(script.Texts().join("|").contains(c.message)) << script.Texts().join("|").toStdString();
        }
        const auto after = Lines();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[0].plu, "7702");
        EXPECT_DOUBLE_EQ(after[0].qty, 1);
        EXPECT_EQ(dm->tblSales.FieldByName("SALES_GROSS")->AsCurrency().Raw(), grossBefore);
        EXPECT_TRUE(UnitRows().empty());
        EXPECT_EQ(Count("select count(*) from PRCS_SALESDISC where PM_TRANSNO = ?", {engine->SaleTransNo()}), 0);
        ExpectHeaderEqualsLines();
    }
    EXPECT_EQ(asked, 2);
}
