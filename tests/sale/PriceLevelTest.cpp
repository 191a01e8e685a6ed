// Prices by level, period offers and promotion windows of the customer
// module, on the demo catalogue and on price rows made per test.
#include "support/SaleCoreFixture.h"

#include "platform/data/Database.h"
#include "shell/u_SysUtil.h"

namespace {

using Columns = QList<QPair<QString, QVariant>>;

// Stored times carry the back office's day zero; only the time counts.
QString TimeOfDay(const char *hms) { return QStringLiteral("1899-12-30 ") + QString::fromLatin1(hms); }

} // namespace

// Gives the tests a customer module on the demo databases without starting a sale. Most price
// tests rewrite the single row of item T-1 through Row and read the answer back through Record.
class PriceLevel : public SaleCoreFixture {
protected:
    PriceLevel() { cust = std::make_unique<TdmFCustomer>(SysSettings()); }
    // The settings object is shared beyond this test, and one test sets the decimals to 0.
    // Restoring them here also covers a test that stops early.
    ~PriceLevel() override { SysSettings().Formats.AmtDecimals = m_amtDecimals; }

    TDatabase &AppDb() { return be->dbGavAppData; }

    // One price row of item T-1 at level 1 (break 1) with the given columns.
    void Row(const Columns &columns, const QString &link = "T-1", const QString &level = "1", double ofQty = 1) {
        // Removes the row with the same link, level and break first, so a loop can call this for
        // each case and the item still has one row there.
        AppDb().ExecSQL("delete from MAS_STOCK_PRICE where M_PLULINKID = ? and M_LEVEL = ? and M_OFQTY = ?",
                        {link, level, ofQty});
        QStringList names{"M_PLULINKID", "M_LEVEL", "M_OFQTY", "M_QTY"};
        // Kept in step with the names above: the nth value belongs to the nth column. The break
        // quantity fills both M_OFQTY and M_QTY.
        QVariantList values{link, level, ofQty, ofQty};
        for (const auto &c : columns) {
            names << c.first;
            values << c.second;
        }
        // One placeholder is made for each column. The names go into the statement as text while
        // the values are bound, so dates, numbers and nulls can be passed as they are.
        AppDb().ExecSQL("insert into MAS_STOCK_PRICE (" + names.join(", ") + ") values (" +
                            QStringList(QList<QString>(names.size(), "?")).join(", ") + ")",
                        values);
    }

    // Returns the price record as text. The flag is optional because most checks need the text
    // alone; it starts as false, so a true result must come from the call.
    QString Record(const QString &link, bool *found = nullptr) {
        bool f = false;
        QString text;
        cust->GetPeriodOfferPrice(link, f, text);
        if (found) *found = f;
        return text;
    }

    // Initialised while the fixture is being built, before the test body can change the setting.
    int m_amtDecimals = SysSettings().Formats.AmtDecimals;
};

// ---------------------------------------------------------------- demo items

TEST_F(PriceLevel, DemoCatalogueLoads) {
    // Eight plain items, the weighed, cut-to-order, unpriced and serial-numbered
    // ones, the gift hamper, and the T-shirt's matrix row with its five
    // variants, and the price checker's green tea.
    EXPECT_EQ(AppDb().SelectValue("select count(*) from MAS_STOCK").toInt(), 30);
    // The variants are told from the matrix row by a row number above 0, which gives the five
    // sizes or colours without the row they belong to.
    EXPECT_EQ(AppDb().SelectValue("select count(*) from MAS_STOCK where M_PLUCODE = '1012' and M_CS_ROW > 0").toInt(),
              5);
    // The unpriced item has no price row at all, unlike 1006, which has a row priced 0.
    EXPECT_EQ(AppDb().SelectValue("select count(*) from MAS_STOCK_PRICE where M_PLULINKID = '1011-1011'").toInt(), 0);
    EXPECT_EQ(AppDb().SelectValue("select M_PLULINKID from MAS_STOCK where M_BARCODE = '9555000010012'").toString(),
              "1001-1001");
    EXPECT_EQ(AppDb().SelectValue("select M_PLULINKID from MAS_STOCK where M_ALU = 'A1003'").toString(), "1003-1003");
    // A further bar code in its own table leads to the same link as the bar code in the item row,
    // so 1001 can be found by either.
    EXPECT_EQ(
        AppDb().SelectValue("select M_PLULINKID from MAS_STOCK_BARCODE where M_BARCODE = '9555000010999'").toString(),
        "1001-1001");
    EXPECT_EQ(AppDb().SelectValue("select M_QTY_PER_RCPT from MAS_STOCK where M_PLUCODE = '1005'").toInt(), 2);
    EXPECT_EQ(AppDb().SelectValue("select M_STATUS from MAS_STOCK where M_PLUCODE = '1006'").toString().left(1), "1");
    EXPECT_EQ(AppDb().SelectValue("select M_EXPIRE from MAS_STOCK where M_PLUCODE = '1007'").toDate(),
              QDate(2026, 3, 1));
    EXPECT_EQ(AppDb().SelectValue("select count(*) from MAS_STOCK where M_TAX1 = 'T'").toInt(), 27);
    EXPECT_EQ(AppDb().SelectValue("select count(*) from MAS_USER_PRICELEVEL where M_USER = 'SUP'").toInt(), 2);
    TDatabase &stk = be->dbGavStkData;
    EXPECT_EQ(stk.SelectValue("select S_BALANCE from STK_MOVEMENT where S_STORE = 'S01' and S_PLULINKID = '1001-1001'")
                  .toDouble(),
              100.0);
    EXPECT_EQ(stk.SelectValue("select M_STATUS from MAS_VOUCHER where M_ID = 'VC0002'").toString(), "C");

    // Bar code, ALU and PLU code lookups go through an index of their own.
    for (const char *column : {"M_BARCODE", "M_ALU", "M_PLUCODE"})
        EXPECT_GT(AppDb()
                      .SelectValue("select count(*) from RDB$INDICES i join RDB$INDEX_SEGMENTS s "
                                   "on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME where i.RDB$RELATION_NAME = 'MAS_STOCK' "
                                   "and trim(s.RDB$FIELD_NAME) = ? and s.RDB$FIELD_POSITION = 0",
                                   {QString::fromLatin1(column)})
                      .toInt(),
                  0)
            << column;
}

TEST_F(PriceLevel, DemoPricesAtBothLevels) {
    struct Case {
        const char *level, *link, *record;
    };
    // Eight fields, each ended by a bar: price, discount percent, discount amount, promotion type,
    // code, description, a 0 or 1 marking a promotion, and the offer price. Without an offer all
    // but the price are 0. For 1003 the offer takes 2.50, or 20 percent, off 12.50 and gives
    // 10.00.
    const Case cases[] = {
        {"1", "1001-1001", "1.5|0|0|0|0|0|0|"},
        {"2", "1001-1001", "1.4|0|0|0|0|0|0|"},
        {"1", "1003-1003", "12.50|20.00|2.50|PO|PERIOD|PERIOD OFFER|0|10.00|"}, // the offer runs through 2027
        {"2", "1003-1003", "11.9|0|0|0|0|0|0|"},
        {"1", "1004-1004", "4|0|0|0|0|0|0|"}, // the single-unit row, not the break of 3
        {"1", "1006-1006", "0|0|0|0|0|0|0|"}, // open price: a row priced 0
        {"1", "NO-SUCH", "0|0|0|0|0|0|0|"},
    };
    for (const Case &c : cases) {
        // The level is opened again for each case, because the cases switch between levels 1 and 2
        // and the lookup uses the level opened last.
        cust->OpenPriceLevel(c.level);
        EXPECT_EQ(Record(c.link), c.record) << c.level << " " << c.link;
    }
    // The record text is the same for an item priced 0 and for an unknown item. Only the found
    // flag separates them, and it starts out opposite to the last expected value.
    bool found = true;
    cust->OpenPriceLevel("1");
    Record("1006-1006", &found);
    EXPECT_TRUE(found);
    Record("NO-SUCH", &found);
    EXPECT_FALSE(found);

    // The offer is over after 2027.
    Clock::Set(QDateTime(QDate(2028, 1, 1), QTime(9, 0)));
    // The level is not opened again after the clock has moved, so the offer window must be tested
    // at each lookup and not when the level is opened.
    EXPECT_EQ(Record("1003-1003"), "12.5|0|0|0|0|0|0|");

    // The query is closed before its text is replaced, and the parameter can be set only once the
    // new text has named it.
    cust->QryStock.Close();
    cust->QryStock.SetSQL("Select * from Mas_Stock where M_PLULINKID = :link");
    cust->QryStock.ParamByName("link")->SetAsString("1008-1008");
    cust->QryStock.Open();
    EXPECT_EQ(cust->GetConsignmentRate(cust->QryStock), 25.0); // the supplier's rate
}

// ---------------------------------------------------------------- price records

TEST_F(PriceLevel, RecordShapesAndNumberFormats) {
    const QString from = "2026-03-01 00:00:00", to = "2026-03-31 00:00:00";
    // A window that covers the test clock. The figures fit a price of 12.50: 10 percent is 1.25,
    // which leaves 11.25.
    const Columns window1{{"M_DATEACTIVE", "T"}, {"M_DATEFROM", from}, {"M_DATETO", to},
                          {"M_DISCPERC", 10},    {"M_DISCAMT", 1.25},  {"M_DISCPRICE", 11.25}};
    struct Case {
        const char *name;
        Columns columns;
        const char *record;
    };
    // Takes its first argument by value and extends the copy, so window1 can be reused by many
    // cases unchanged.
    auto with = [](Columns a, const Columns &b) {
        a += b;
        return a;
    };
    // A plain price drops trailing zeros (12.5), while a price under an offer keeps two decimals
    // (12.50). A period offer has flag 0 and ends with its offer price; a promotion such as QP has
    // flag 1 and no eighth field. Codes and descriptions lose outer blanks, and a bar inside them
    // becomes a blank, since a bar would otherwise split the field.
    const Case cases[] = {
        {"plain, trailing zero dropped", {{"M_PRICE", 12.5}}, "12.5|0|0|0|0|0|0|"},
        {"plain, whole", {{"M_PRICE", 10}}, "10|0|0|0|0|0|0|"},
        {"plain, rounded half away", {{"M_PRICE", 12.345}}, "12.35|0|0|0|0|0|0|"},
        {"period offer", with({{"M_PRICE", 12.5}}, window1), "12.50|10.00|1.25|PO|PERIOD|PERIOD OFFER|0|11.25|"},
        {"offer price not rounded first", with({{"M_PRICE", 12.345}}, window1),
         "12.35|10.00|1.25|PO|PERIOD|PERIOD OFFER|0|11.25|"},
        {"blank promotion type is a period offer", with({{"M_PRICE", 12.5}, {"M_PROMTYPE", "  "}}, window1),
         "12.50|10.00|1.25|PO|PERIOD|PERIOD OFFER|0|11.25|"},
        {"promotion",
         with({{"M_PRICE", 12.5}, {"M_PROMTYPE", "QP"}, {"M_PROMCODE", " P01 "}, {"M_PROMDESC", "BUY MORE "}}, window1),
         "12.50|10.00|1.25|QP|P01|BUY MORE|1|"},
        {"a separator in a text cannot shift the tokens",
         with({{"M_PRICE", 12.5}, {"M_PROMTYPE", "QP"}, {"M_PROMCODE", "P|1"}, {"M_PROMDESC", "A|B"}}, window1),
         "12.50|10.00|1.25|QP|P 1|A B|1|"},
        {"window 2 alone",
         {{"M_PRICE", 20},
          {"M_DATEACTIVE2", "T"},
          {"M_DATEFROM2", from},
          {"M_DATETO2", to},
          {"M_DISCPERC2", 25},
          {"M_DISCAMT2", 5},
          {"M_DISCPRICE2", 15}},
         "20.00|25.00|5.00|PO|PERIOD|PERIOD OFFER|0|15.00|"},
        {"both windows: window 2 wins",
         with({{"M_PRICE", 12.5},
               {"M_DATEACTIVE2", "T"},
               {"M_DATEFROM2", from},
               {"M_DATETO2", to},
               {"M_DISCPERC2", 50},
               {"M_DISCAMT2", 6.25},
               {"M_DISCPRICE2", 6.25}},
              window1),
         "12.50|50.00|6.25|PO|PERIOD|PERIOD OFFER|0|6.25|"},
        {"window 2 closed leaves window 1",
         with({{"M_PRICE", 12.5}, {"M_DATEACTIVE2", "T"}, {"M_DATEFROM2", "2026-04-01"}, {"M_DATETO2", "2026-04-30"}},
              window1),
         "12.50|10.00|1.25|PO|PERIOD|PERIOD OFFER|0|11.25|"},
        {"switch in lower case is off",
         {{"M_PRICE", 12.5}, {"M_DATEACTIVE", "t"}, {"M_DATEFROM", from}, {"M_DATETO", to}},
         "12.5|0|0|0|0|0|0|"},
        {"time switch without date switch never applies",
         {{"M_PRICE", 12.5},
          {"M_TIMEACTIVE", "T"},
          {"M_TIMEFROM", TimeOfDay("00:00:00")},
          {"M_TIMETO", TimeOfDay("23:59:59")},
          {"M_DISCPRICE", 9}},
         "12.5|0|0|0|0|0|0|"},
    };
    cust->OpenPriceLevel("1");
    for (const Case &c : cases) {
        Row(c.columns);
        bool found = false;
        EXPECT_EQ(Record("T-1", &found), c.record) << c.name;
        // Found means that a price row exists. It stays true where the offer is switched off or
        // outside its window.
        EXPECT_TRUE(found) << c.name;
    }

    // With no decimals 12.5 becomes 13, a half rounded away from zero. The fixture's destructor
    // puts the setting back.
    SysSettings().Formats.AmtDecimals = 0;
    Row({{"M_PRICE", 12.5}});
    EXPECT_EQ(Record("T-1"), "13|0|0|0|0|0|0|");
}

TEST_F(PriceLevel, DateRangeEnds) {
    // The clock stands at 10 March 2026, 09:00.
    struct Case {
        const char *name;
        // Variants, so that a case can store a null date by passing an empty one.
        QVariant from, to;
        bool open;
    };
    // Both ends are compared with today's midnight, not with the current time. An end of today
    // 00:00 is therefore still open at 09:00, while a start of today 08:00 is not yet reached
    // although the hour has passed. A missing start counts as long ago and leaves the offer open;
    // a missing end counts as long past and closes it.
    const Case cases[] = {
        {"whole days around today", "2026-03-01", "2026-03-31", true},
        {"ends today at midnight", "2026-03-01", "2026-03-10 00:00:00", true},
        {"ended yesterday", "2026-03-01", "2026-03-09 23:59:59", false},
        {"starts today at midnight", "2026-03-10 00:00:00", "2026-03-31", true},
        {"starts today with a time of day: from tomorrow", "2026-03-10 08:00:00", "2026-03-31", false},
        {"starts tomorrow", "2026-03-11", "2026-03-31", false},
        {"no end date", "2026-03-01", QVariant(), false},
        {"no start date", QVariant(), "2026-03-31", true},
    };
    cust->OpenPriceLevel("1");
    for (const Case &c : cases) {
        // No discount amount is given, so an open offer shows it as 0.00 in the record.
        Row({{"M_PRICE", 8},
             {"M_DATEACTIVE", "T"},
             {"M_DATEFROM", c.from},
             {"M_DATETO", c.to},
             {"M_DISCPERC", 50},
             {"M_DISCPRICE", 4}});
        EXPECT_EQ(Record("T-1"), c.open ? "8.00|50.00|0.00|PO|PERIOD|PERIOD OFFER|0|4.00|" : "8|0|0|0|0|0|0|")
            << c.name;
    }
    // A start with a time of day opens the next day.
    Row({{"M_PRICE", 8},
         {"M_DATEACTIVE", "T"},
         {"M_DATEFROM", "2026-03-10 08:00:00"},
         {"M_DATETO", "2026-03-31"},
         {"M_DISCPRICE", 4}});
    // The midnight of 11 March is the first one after the start at 08:00 on the 10th, so the offer
    // opens at the very beginning of that day.
    Clock::Set(QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
    EXPECT_EQ(Record("T-1"), "8.00|0.00|0.00|PO|PERIOD|PERIOD OFFER|0|4.00|");
}

TEST_F(PriceLevel, TimeRangeEnds) {
    struct Case {
        const char *from, *to;
        int h, m, s;
        bool open;
    };
    // Both ends belong to the range: 09:00:00 and 17:00:00 are open, one second outside is closed.
    // A range that runs over midnight never opens, because no time of day is both at or after
    // 22:00 and at or before 02:00.
    const Case cases[] = {
        {"09:00:00", "17:00:00", 9, 0, 0, true},   {"09:00:00", "17:00:00", 8, 59, 59, false},
        {"09:00:00", "17:00:00", 17, 0, 0, true},  {"09:00:00", "17:00:00", 17, 0, 1, false},
        {"22:00:00", "02:00:00", 23, 0, 0, false}, {"22:00:00", "02:00:00", 1, 0, 0, false},
        {"22:00:00", "02:00:00", 22, 0, 0, false},
    };
    cust->OpenPriceLevel("1");
    for (const Case &c : cases) {
        // The dates span the whole year and their switch is on, so the time range alone decides
        // each case.
        Row({{"M_PRICE", 8},
             {"M_DATEACTIVE", "T"},
             {"M_DATEFROM", "2026-01-01"},
             {"M_DATETO", "2026-12-31"},
             {"M_TIMEACTIVE", "T"},
             {"M_TIMEFROM", TimeOfDay(c.from)},
             {"M_TIMETO", TimeOfDay(c.to)},
             {"M_DISCPRICE", 6}});
        // The clock is set to the last millisecond of the second. At 17:00:00.999 the range ending
        // at 17:00:00 must still be open, so fractions of a second do not count.
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(c.h, c.m, c.s, 999)));
        EXPECT_EQ(Record("T-1"), c.open ? "8.00|0.00|0.00|PO|PERIOD|PERIOD OFFER|0|6.00|" : "8|0|0|0|0|0|0|")
            << c.from << "-" << c.to << " at " << c.h << ":" << c.m << ":" << c.s;
    }
}

// ---------------------------------------------------------------- level and open set

TEST_F(PriceLevel, LevelPriceReadsTheDatabaseEachTime) {
    EXPECT_EQ(cust->GetLevelPrice("1001-1001"), 0.0); // no level yet
    cust->OpenPriceLevel("1");
    EXPECT_EQ(cust->GetLevelPrice("1001-1001"), 1.5);
    EXPECT_EQ(cust->GetLevelPrice("1004-1004"), 4.0);
    EXPECT_EQ(cust->GetLevelPrice("NO-SUCH"), 0.0);
    Row({{"M_PRICE", 12.345}});
    // The price record would round this to 12.35; the level price hands back the stored figure.
    EXPECT_EQ(cust->GetLevelPrice("T-1"), 12.345); // as stored, not rounded

    // A price changed by the office counts at once: nothing of the level is
    // held back.
    AppDb().ExecSQL("update MAS_STOCK_PRICE set M_PRICE = 1.55 where M_PLULINKID = '1001-1001' and M_LEVEL = '1'");
    // The level is not opened again after the update, so the new price can only come from a fresh
    // read.
    EXPECT_EQ(cust->GetLevelPrice("1001-1001"), 1.55);
    cust->OpenPriceLevel("2");
    EXPECT_EQ(cust->GetLevelPrice("1001-1001"), 1.4);
}

TEST_F(PriceLevel, AnswersFromTheSetTheSaleOpened) {
    // Level 1 is kept on purpose while the sets below are opened at other levels, so a wrong
    // source shows up as a wrong price.
    cust->OpenPriceLevel("1");
    TQuery &p = cust->qryStockPrice;
    // Opens the module's own price query the way a sale does, for one item and one level. The
    // query is shared with the module, so its later answers depend on what is left open here.
    auto openSet = [&](const QString &link, const QString &level) {
        p.Close();
        p.SetSQL("Select * from Mas_Stock_Price Where M_PLULINKID  = :M_PLULINKID  and M_LEVEL = :lvl");
        p.ParamByName("M_PLULINKID")->SetAsString(link);
        p.ParamByName("lvl")->SetAsString(level);
        p.Open();
    };
    // The sale's level is 2: the set decides, whatever level was kept.
    openSet("1004-1004", "2");
    // Puts the set on its last row, so the position check below can tell whether the lookup moved
    // it.
    p.Last();
    const int recNo = p.RecNo();
    // 3.8 is the price at level 2; the kept level 1 would have given 4.
    EXPECT_EQ(Record("1004-1004"), "3.8|0|0|0|0|0|0|");
    EXPECT_EQ(p.RecNo(), recNo);                      // the set's position is left alone
    EXPECT_EQ(cust->GetLevelPrice("1001-1001"), 1.4); // another item: at the set's level

    // An item without a row at the sale's level has no price.
    openSet("1004-1004", "9");
    bool found = true;
    // Item 1004 does have a price at the kept level 1, but an open set without rows for the item
    // must not fall back to it.
    EXPECT_EQ(Record("1004-1004", &found), "0|0|0|0|0|0|0|");
    EXPECT_FALSE(found);

    // A level change drops the set of the level before.
    openSet("1001-1001", "2");
    cust->OpenPriceLevel("1");
    // Were the set still open, the next lookup would answer 1.4 from level 2 instead of 1.5.
    EXPECT_FALSE(p.Active());
    EXPECT_EQ(Record("1001-1001"), "1.5|0|0|0|0|0|0|");
}

// ---------------------------------------------------------------- promotion windows

class PromoWindow : public PriceLevel {
protected:
    // Builds a table in memory with just the columns the window tests read, so any mix of switches
    // and ranges can be tried without a promotion in the database. The fields must be defined
    // before the table is created.
    PromoWindow() {
        for (const char *n : {"M_DATEACTIVE", "M_TIMEACTIVE", "M_DATEACTIVE2", "M_TIMEACTIVE2"})
            group.FieldDefs.push_back({QString::fromLatin1(n), TFieldType::ftString, 1});
        for (const char *n : {"M_DATEFROM", "M_DATETO", "M_TIMEFROM", "M_TIMETO", "M_DATEFROM2", "M_DATETO2",
                              "M_TIMEFROM2", "M_TIMETO2"})
            group.FieldDefs.push_back({QString::fromLatin1(n), TFieldType::ftDateTime});
        group.FieldDefs.push_back({"M_PROMDISCAMT", TFieldType::ftFloat});
        group.FieldDefs.push_back({"M_PROMDISCAMT2", TFieldType::ftFloat});
        group.CreateDataSet();
    }
    // A group row: date flags, time flags, whether each range is open now
    // (the clock stands at 10 March 2026, 09:00).
    void Set(const char *d1, const char *t1, bool date1, bool time1, const char *d2, const char *t2, bool date2,
             bool time2) {
        // Leaves exactly one row, on which the table then stands, so the module reads the row of
        // the current case.
        group.EmptyDataSet();
        group.Append();
        auto f = [&](const char *n) { return group.FieldByName(QString::fromLatin1(n)); };
        // The open range holds 10 March and the shut one starts in April, so a date flag of false
        // means a window that has not begun.
        const QDateTime open0(QDate(2026, 3, 1), QTime(0, 0)), open1(QDate(2026, 3, 31), QTime(0, 0));
        const QDateTime shut0(QDate(2026, 4, 1), QTime(0, 0)), shut1(QDate(2026, 4, 30), QTime(0, 0));
        // Times are stored on this fixed day, so only their time part matters to the comparison.
        const QDateTime day(QDate(1899, 12, 30), QTime(0, 0));
        f("M_DATEACTIVE")->SetAsString(d1);
        f("M_TIMEACTIVE")->SetAsString(t1);
        f("M_DATEACTIVE2")->SetAsString(d2);
        f("M_TIMEACTIVE2")->SetAsString(t2);
        f("M_DATEFROM")->SetAsDateTime(date1 ? open0 : shut0);
        f("M_DATETO")->SetAsDateTime(date1 ? open1 : shut1);
        f("M_DATEFROM2")->SetAsDateTime(date2 ? open0 : shut0);
        f("M_DATETO2")->SetAsDateTime(date2 ? open1 : shut1);
        // At 09:00 the range 08:00 to 12:00 is open and 13:00 to 14:00 is shut.
        f("M_TIMEFROM")->SetAsDateTime(day.addSecs(time1 ? 8 * 3600 : 13 * 3600));
        f("M_TIMETO")->SetAsDateTime(day.addSecs(time1 ? 12 * 3600 : 14 * 3600));
        f("M_TIMEFROM2")->SetAsDateTime(day.addSecs(time2 ? 8 * 3600 : 13 * 3600));
        f("M_TIMETO2")->SetAsDateTime(day.addSecs(time2 ? 12 * 3600 : 14 * 3600));
        // The two amounts differ, so the amount text also shows which window was chosen.
        f("M_PROMDISCAMT")->SetAsFloat(2.5);
        f("M_PROMDISCAMT2")->SetAsFloat(7);
        group.Post();
    }
    TMemTable group{QStringLiteral("group")};
};

TEST_F(PromoWindow, KindsOfWindowOne) {
    struct Case {
        const char *name;
        const char *d1, *t1;
        bool date1, time1;
        const char *d2, *t2;
        bool date2, time2;
        int window;
        const char *amount;
    };
    // The switches of window 1 choose what is tested: dates, times or both. With neither on, the
    // row is closed even if window 2 is open. Window 2 is looked at only after window 1 has passed
    // and then takes its place. For the time kind it needs its own time switch and its dates are
    // ignored.
    const Case cases[] = {
        {"date kind open", "T", "F", true, false, "F", "F", true, true, 1, "2.5|1|"},
        {"date kind closed", "T", "F", false, true, "F", "F", true, true, 0, "0|0|"},
        {"date kind, window 2 open", "T", "F", true, false, "T", "F", true, false, 2, "7|2|"},
        {"date kind, window 2 open but window 1 closed", "T", "F", false, false, "T", "F", true, true, 0, "0|0|"},
        {"date kind, window 2 date closed", "T", "F", true, true, "T", "T", false, true, 1, "2.5|1|"},
        {"time kind open", "F", "T", false, true, "F", "F", true, true, 1, "2.5|1|"},
        {"time kind closed", "F", "T", true, false, "F", "F", true, true, 0, "0|0|"},
        {"time kind, window 2 time open, its dates not tested", "F", "T", false, true, "F", "T", false, true, 2,
         "7|2|"},
        {"time kind, window 2 needs its time switch", "F", "T", false, true, "T", "F", true, true, 1, "2.5|1|"},
        {"both kinds open", "T", "T", true, true, "F", "F", true, true, 1, "2.5|1|"},
        {"both kinds, time closed", "T", "T", true, false, "F", "F", true, true, 0, "0|0|"},
        {"both kinds, window 2 both open", "T", "T", true, true, "T", "F", true, true, 2, "7|2|"},
        {"both kinds, window 2 time closed", "T", "T", true, true, "T", "T", true, false, 1, "2.5|1|"},
        {"no switch", "F", "F", true, true, "T", "T", true, true, 0, "0|0|"},
    };
    for (const Case &c : cases) {
        Set(c.d1, c.t1, c.date1, c.time1, c.d2, c.t2, c.date2, c.time2);
        EXPECT_EQ(cust->GetPromoWindow(group), c.window) << c.name;
        QString text;
        // The text carries the amount and the window number, each ended by a bar. With no window
        // open both are 0.
        cust->GetPromoDiscAmount(group, text);
        EXPECT_EQ(text, c.amount) << c.name;
    }
    group.EmptyDataSet();
    // Without a row there is nothing to test, and the answer is 0 as for a closed window.
    EXPECT_EQ(cust->GetPromoWindow(group), 0);
}

TEST_F(PriceLevel, TimeSwitchAloneOpensAGroupRowButNotAPriceRow) {
    // Ten o'clock lies inside the range of 09:00 to 17:00, so the time itself is no reason for the
    // offer to be missing below.
    At(10, 0);
    cust->OpenPriceLevel("1");
    Row({{"M_PRICE", 5},
         {"M_TIMEACTIVE", "T"},
         {"M_TIMEFROM", TimeOfDay("09:00:00")},
         {"M_TIMETO", TimeOfDay("17:00:00")},
         {"M_DISCPRICE", 4}});
    // In a price row the time switch works only together with the date switch, so the plain price
    // of 5 comes back and not the 4 of the offer.
    EXPECT_EQ(Record("T-1"), "5|0|0|0|0|0|0|");
    // Reads the same row through a query of its own, so the two answers differ by the rule applied
    // and not by the data.
    TQuery q(QStringLiteral("row"));
    q.DatabaseName = QStringLiteral("dbGavApp");
    q.SetSQL("Select * from Mas_Stock_Price where M_PLULINKID = :link");
    q.ParamByName("link")->SetAsString("T-1");
    q.Open();
    // As a group row, the time switch alone is enough to open window 1.
    EXPECT_EQ(cust->GetPromoWindow(q), 1);
}

// ---------------------------------------------------------------- stores

TEST_F(PriceLevel, PromotionValidInStore) {
    App("insert into MAS_PROMOTION (M_PROMTYPE, M_LEVEL, M_CODE, M_ALL_STORE) values ('QP', '1', 'ALL', 'T')");
    App("insert into MAS_PROMOTION (M_PROMTYPE, M_LEVEL, M_CODE, M_ALL_STORE) values ('QP', '1', 'MINE', 'F')");
    App("insert into MAS_PROMOTION (M_PROMTYPE, M_LEVEL, M_CODE, M_ALL_STORE) values ('QP', '1', 'OTHER', 'F')");
    // The store list holds no level, which is why a promotion listed for S01 is expected to be
    // valid at level 2 as well.
    App("insert into MAS_PROMOTION_STORE (M_PROMTYPE, M_CODE, M_STORE) values ('QP', 'MINE', 'S01')");
    App("insert into MAS_PROMOTION_STORE (M_PROMTYPE, M_CODE, M_STORE) values ('QP', 'OTHER', 'S02')");
    // This code has no promotion row on purpose: a store row must be enough by itself.
    App("insert into MAS_PROMOTION_STORE (M_PROMTYPE, M_CODE, M_STORE) values ('QP', 'NOHEAD', 'S01')");
    struct Case {
        const char *type, *code, *level;
        bool valid;
    };
    const Case cases[] = {
        {"QP", "ALL", "1", true},    // every store, no store rows needed
        {"QP", "ALL", "2", false},   // every store only at its own level
        {"QP", "MINE", "1", true},   // listed for S01
        {"QP", "MINE", "2", true},   // the store list holds for every level
        {"QP", "OTHER", "1", false}, // listed for another store
        {"QP", "NOHEAD", "1", true}, // store row without a promotion row
        {"PD", "MINE", "1", false},  // another type
        {"QP", "NONE", "1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cust->PromotionValidInStore(c.type, c.code, c.level), c.valid) << c.code << " " << c.level;
    // The two checks behind the combined answer, taken singly. ALL passes through its all-stores
    // mark at level 1 and has no store row, so the second check must say no.
    EXPECT_TRUE(cust->PromotionForAllStores("QP", "ALL", "1"));
    EXPECT_FALSE(cust->PromotionInStore("QP", "ALL"));
}

// ---------------------------------------------------------------- consignment

TEST_F(PriceLevel, ConsignmentRate) {
    // An item row in memory with the three fields the rate is worked out from; only the suppliers
    // come from the demo data.
    TMemTable item(QStringLiteral("item"));
    item.FieldDefs = {{"M_CONS_FLAG", TFieldType::ftString, 1},
                      {"M_CONS_RATE", TFieldType::ftFloat},
                      {"M_DEFAULT_SUPPLIER", TFieldType::ftString, 6}};
    item.CreateDataSet();
    struct Case {
        const char *flag;
        double rate;
        const char *supplier;
        double expected;
    };
    // The item's own rate comes first, so 10 wins over the supplier's 25. A rate of 0 falls back
    // to the default supplier, and an unknown or blank supplier gives 0. Any flag other than a
    // capital T, including a small t, gives 0 whatever the rates are.
    const Case cases[] = {
        {"T", 10, "SUP01", 10}, {"T", 0, "SUP01", 25}, {"T", 0, "NOSUP", 0},
        {"T", 0, "", 0},        {"F", 10, "SUP01", 0}, {"t", 10, "", 0},
    };
    for (const Case &c : cases) {
        // Each case replaces the row of the case before, so the table holds one item when the rate
        // is asked for.
        item.EmptyDataSet();
        item.Append();
        item.FieldByName("M_CONS_FLAG")->SetAsString(c.flag);
        item.FieldByName("M_CONS_RATE")->SetAsFloat(c.rate);
        item.FieldByName("M_DEFAULT_SUPPLIER")->SetAsString(c.supplier);
        item.Post();
        EXPECT_EQ(cust->GetConsignmentRate(item), c.expected) << c.flag << " " << c.rate << " " << c.supplier;
    }
}
