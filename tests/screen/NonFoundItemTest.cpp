// A new item made at the till on the demo shop's application database: what
// refuses it, the rows it writes (item, bar code, price with its margins),
// the office defaults it takes, and that a failure half way leaves nothing.
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "screen/NonFoundItem.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/TillHarness.h"

#include <gtest/gtest.h>

namespace {

using screen::TNonFoundEntry;
using screen::TNonFoundField;

// One fixed moment serves as both the till's clock and the time handed to the save, so the
// creation and update stamps can be compared exactly. The non-zero seconds would expose a stamp
// cut to the minute or the day.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 15, 30));

// Each test runs on its own fixture object: SetUp builds a till, Save sends one entry through the
// screen's code, and the result is read back from the tables through App and from the messages
// through script. Many tests create the same key, NEW1-NEW1, so they depend on starting without
// that item.
class NonFoundItem : public ::testing::Test {
protected:
    void SetUp() override {
        TillOptions options;
        // The clock goes in before DemoCashier, because the harness is built from what that call
        // returns.
        options.clock = kNow;
        till = std::make_unique<TillHarness>(options.DemoCashier());
    }

    // A complete entry that saves as it stands. Tests change just the field they are about, so a
    // refusal can be traced to that field. The bar code stays the same whatever SKU is passed.
    static TNonFoundEntry Entry(const QString &sku = QStringLiteral("NEW1")) {
        TNonFoundEntry e;
        e.sku = sku;
        e.barcode = QStringLiteral("8880000000011");
        e.description = QStringLiteral("NEW ITEM");
        e.department = QStringLiteral("D02");
        e.price = QStringLiteral("5.00");
        e.cost = QStringLiteral("4.00");
        return e;
    }
    // The settings path is read from SysUtil at the call, so a test that wants office defaults
    // must write them to that ini first. The default level matches the one Price reads; a save at
    // another level needs its own query.
    screen::TNonFoundOutcome Save(const TNonFoundEntry &e, const QString &level = QStringLiteral("1")) {
        return screen::SaveNonFoundItem(e, level, SysUtil->SetupIni, kNow);
    }
    // The lookup result is dereferenced at once, so this may be called only while a database is
    // registered under the alias.
    TDatabase &App() { return *TDatabase::FindByAlias(QStringLiteral("dbGavApp")); }
    QVariant Value(const QString &sql, const QVariantList &params = {}) { return App().SelectValue(sql, params); }
    // A table name cannot be a bound parameter, so it is joined into the text and must come from
    // the test's own literals. The link is bound, which lets a key with a quote in it, such as
    // O'K-O'K, work unescaped.
    int Rows(const QString &table, const QString &link) {
        return Value(QStringLiteral("Select count(*) from ") + table + QStringLiteral(" Where M_PLULINKID = ?"), {link})
            .toInt();
    }
    // The key carries the SKU on both sides of the dash, so NEW1 is found as NEW1-NEW1. A test
    // that enters another SKU has to pass its link.
    QVariant Item(const char *column, const QString &link = QStringLiteral("NEW1-NEW1")) {
        return Value(QStringLiteral("Select ") + QLatin1String(column) +
                         QStringLiteral(" from MAS_STOCK Where M_PLULINKID = ?"),
                     {link});
    }
    // Reads level 1 only; a row saved at any other level is not seen here.
    QVariant Price(const char *column, const QString &link = QStringLiteral("NEW1-NEW1")) {
        return Value(QStringLiteral("Select ") + QLatin1String(column) +
                         QStringLiteral(" from MAS_STOCK_PRICE Where M_PLULINKID = ? and M_LEVEL = '1'"),
                     {link});
    }
    // Looks under one link in the three tables a save fills. It cannot show rows written under a
    // different link, and a row the test planted under this link makes it false.
    bool NothingWritten(const QString &link = QStringLiteral("NEW1-NEW1")) {
        return Rows(QStringLiteral("MAS_STOCK"), link) == 0 && Rows(QStringLiteral("MAS_STOCK_BARCODE"), link) == 0 &&
               Rows(QStringLiteral("MAS_STOCK_PRICE"), link) == 0;
    }

    // Declared ahead of the till so that it is constructed first and destroyed last: members go in
    // reverse order, and the scripted screen outlives the harness.
    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> till;
};

// Compared whole with the message shown, so the blank before each exclamation mark and the \r\n
// are part of what is expected.
const QString kItemExists = QStringLiteral("Unable To Update Stock !\r\nError : Item Code Already Exist !");
const QString kPriceExists =
    QStringLiteral("Unable To Update Stock Price !\r\nError : PLU Code and Price Level Found !");

TEST_F(NonFoundItem, WritesTheItemItsBarCodeAndItsPriceAtTheSaleLevel) {
    TIniFile setup(SysUtil->SetupIni);
    // The four quantities all differ, so a setting stored in the wrong column shows up below:
    // REORDER_LEVEL ends in M_ORDQTY, MIN_QTY in M_MINLEVEL, NORMAL_ORDER in M_NORMLEVEL and
    // MAX_QTY in M_MAXLEVEL.
    setup.WriteString("GENERAL", "REORDER_LEVEL", "2.5");
    setup.WriteString("GENERAL", "MIN_QTY", "3");
    setup.WriteString("GENERAL", "NORMAL_ORDER", "4.125");
    setup.WriteString("GENERAL", "MAX_QTY", "9");
    setup.WriteString("GENERAL", "DEFAULT_UOM", "PCS");
    setup.WriteString("GENERAL", "DEFAULT_NPLU_LINKAGE", "NPLU");

    TNonFoundEntry e = Entry();
    e.description = QStringLiteral("  ABCDEFGHIJKLMNOPQRSTUVWXYZ1234  "); // 30 characters within blanks
    const auto outcome = Save(e);
    ASSERT_TRUE(outcome.written) << script.Texts().join(" | ").toStdString();
    EXPECT_TRUE(script.messages.empty());

    EXPECT_EQ(Item("M_DESC").toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
    // The short description is the first 20 characters of the trimmed text, A to T. Cutting before
    // trimming would lose two letters to the leading blanks.
    EXPECT_EQ(Item("M_SHORTDESC").toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    for (const char *code : {"M_PLUCODE", "M_LINKCODE", "M_ALU"}) EXPECT_EQ(Item(code).toString(), "NEW1") << code;
    EXPECT_EQ(Item("M_BARCODE").toString(), QStringLiteral("8880000000011"));
    EXPECT_EQ(Item("M_DEPARTMENT").toString(), QStringLiteral("D02"));
    EXPECT_EQ(Item("M_TYPE").toString(), QStringLiteral("NF"));
    EXPECT_EQ(Item("M_ACTIVE").toString() + Item("M_DISCOUNT").toString(), QStringLiteral("TT"));
    EXPECT_EQ(Item("M_TAX1").toString() + Item("M_TAX2").toString() + Item("M_TAX3").toString() +
                  Item("M_TAX4").toString(),
              QStringLiteral("FFFF"));
    EXPECT_EQ(Item("M_STATUS").toString(), QString(20, QLatin1Char('0')));
    EXPECT_EQ(Item("M_EXPIRE").toDate(), QDate(2050, 1, 1));
    EXPECT_EQ(Item("M_CREATE").toDateTime(), kNow);
    EXPECT_EQ(Item("M_UPDATE").toDateTime(), kNow);
    EXPECT_EQ(Item("M_RECVUNIT").toDouble(), 1.0);
    EXPECT_EQ(Item("M_SALEUNIT").toDouble(), 1.0);
    // The office defaults, the quantities to two decimals.
    for (const char *pack : {"M_RECVPACK", "M_SALEPACK", "M_STOCKPACK"}) EXPECT_EQ(Item(pack).toString(), "PCS");
    for (const char *link : {"M_GROUP", "M_CATEGORY", "M_BRAND"}) EXPECT_EQ(Item(link).toString(), "NPLU");
    EXPECT_DOUBLE_EQ(Item("M_ORDQTY").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Item("M_MINLEVEL").toDouble(), 3.0);
    // 4.125 is exact in binary, so this is a true tie: it must round up to 4.13, where rounding
    // half to even would give 4.12.
    EXPECT_DOUBLE_EQ(Item("M_NORMLEVEL").toDouble(), 4.13);
    EXPECT_DOUBLE_EQ(Item("M_MAXLEVEL").toDouble(), 9.0);
    EXPECT_DOUBLE_EQ(Item("M_UNITCOST").toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(Item("M_ORDERCOST").toDouble(), 4.0);

    EXPECT_EQ(Value("Select M_BARCODE from MAS_STOCK_BARCODE Where M_PLULINKID = 'NEW1-NEW1'").toString(),
              QStringLiteral("8880000000011"));
    // Price fetches a single value, so the count is what proves that the save made no second price
    // row, at this level or another.
    EXPECT_EQ(Rows(QStringLiteral("MAS_STOCK_PRICE"), QStringLiteral("NEW1-NEW1")), 1);
    EXPECT_DOUBLE_EQ(Price("M_PRICE").toDouble(), 5.0);
    EXPECT_EQ(Price("M_PLUCODE").toString() + Price("M_LINKCODE").toString(), QStringLiteral("NEW1NEW1"));
    EXPECT_EQ(Price("M_QTY").toDouble(), 1.0);
    EXPECT_EQ(Price("M_OFQTY").toDouble(), 1.0);
}

TEST_F(NonFoundItem, WithoutOfficeSettingsTheDefaultsAreOneAndBlank) {
    ASSERT_TRUE(Save(Entry()).written) << script.Texts().join(" | ").toStdString();
    for (const char *qty : {"M_ORDQTY", "M_MINLEVEL", "M_NORMLEVEL", "M_MAXLEVEL"})
        EXPECT_EQ(Item(qty).toDouble(), 1.0) << qty;
    // A null QString equals an empty one, so this holds whether the column is NULL or an empty
    // text.
    EXPECT_EQ(Item("M_SALEPACK").toString(), QString());
    EXPECT_EQ(Item("M_GROUP").toString(), QString());
}

struct ExistingCase {
    const char *name;
    const char *sku;
    const char *barcode;
};

class ExistingCode : public NonFoundItem, public ::testing::WithParamInterface<ExistingCase> {};

// A refused entry may clash with an item stored under some other link, so whole tables are counted
// before and after instead of looking for the new link.
TEST_P(ExistingCode, IsRefusedAsAnExistingItemAndWritesNothing) {
    const QStringList tables{QStringLiteral("MAS_STOCK"), QStringLiteral("MAS_STOCK_BARCODE"),
                             QStringLiteral("MAS_STOCK_PRICE")};
    auto counts = [&] {
        QList<int> n;
        for (const QString &t : tables) n << Value(QStringLiteral("Select count(*) from ") + t).toInt();
        return n;
    };
    const QList<int> before = counts();
    TNonFoundEntry e = Entry(QString::fromLatin1(GetParam().sku));
    e.barcode = QString::fromLatin1(GetParam().barcode);
    const auto outcome = Save(e);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(script.Texts(), QStringList{kItemExists});
    EXPECT_EQ(script.messages.at(0).type, ui::MsgType::Warning);
    EXPECT_EQ(counts(), before);
}

// The first two cases keep the unused bar code and clash by SKU alone, once with an item's code
// and once with its ALU. The third keeps the new SKU, so the bar code alone must cause the
// refusal.
INSTANTIATE_TEST_SUITE_P(Codes, ExistingCode,
                         ::testing::Values(ExistingCase{"SkuOfAnItem", "1001", "8880000000011"},
                                           ExistingCase{"SkuEqualsTheAluOfAnItem", "A1002", "8880000000011"},
                                           ExistingCase{"BarCodeOfAnItem", "NEW1", "9555000010012"}),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

TEST_F(NonFoundItem, ALeftoverPriceRowForTheLevelRefusesTheItem) {
    // The link OLD-NEW1 differs from the new item's, and no item row goes with it, so the item
    // check passes and the price check has to find the row by its PLU code and level.
    App().ExecSQL("Insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_PLUCODE, M_PRICE) "
                  "Values ('OLD-NEW1', '1', 1, 'NEW1', 9)");
    EXPECT_FALSE(Save(Entry()).written);
    EXPECT_EQ(script.Texts(), QStringList{kPriceExists});
    EXPECT_EQ(Rows(QStringLiteral("MAS_STOCK"), QStringLiteral("NEW1-NEW1")), 0);

    // At another level the same leftover is no obstacle.
    script.Clear();
    // This save also needs the refused one to have left no item row behind, or it would be turned
    // away as an existing item.
    EXPECT_TRUE(Save(Entry(), QStringLiteral("2")).written) << script.Texts().join(" | ").toStdString();
}

// The unit cost is compared only where costWritten is true; otherwise the item's cost columns are
// left unchecked and unitCost means nothing.
struct MarginCase {
    const char *name;
    const char *price, *cost;
    double storedPrice, profit, markUp, markDown;
    bool costWritten;
    double unitCost;
};

class Margins : public NonFoundItem, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(Margins, PriceRowCarriesTheMarginsOfThePlainAmounts) {
    const MarginCase &c = GetParam();
    TNonFoundEntry e = Entry();
    e.price = QString::fromLatin1(c.price);
    e.cost = QString::fromLatin1(c.cost);
    ASSERT_TRUE(Save(e).written) << script.Texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(Price("M_PRICE").toDouble(), c.storedPrice);
    EXPECT_DOUBLE_EQ(Price("M_PROFIT").toDouble(), c.profit);
    EXPECT_DOUBLE_EQ(Price("M_MARKUP").toDouble(), c.markUp);
    EXPECT_DOUBLE_EQ(Price("M_MARKDOWN").toDouble(), c.markDown);
    if (c.costWritten) {
        EXPECT_DOUBLE_EQ(Item("M_UNITCOST").toDouble(), c.unitCost);
        EXPECT_DOUBLE_EQ(Item("M_ORDERCOST").toDouble(), c.unitCost);
    }
}

// Profit is price less cost, mark-up is profit over cost and mark-down is profit over price, both
// in percent. For 10.00 and 8.00: 2, then 2/8 = 25 and 2/10 = 20. For 10.00 and 3.00: 7/3 gives
// 233.33 after rounding. Below cost, 8.00 against 10.00, mark-up goes to -20 but mark-down stays
// 0. Without a cost above zero both percentages are 0 and the profit is the whole price.
INSTANTIATE_TEST_SUITE_P(
    Amounts, Margins,
    ::testing::Values(MarginCase{"BlankCost", "5.00", "", 5.0, 5.0, 0, 0, false, 0},
                      MarginCase{"BareZeroCost", "5.00", "0", 5.0, 5.0, 0, 0, false, 0},
                      MarginCase{"ZeroCostWithDecimals", "5.00", "0.00", 5.0, 5.0, 0, 0, true, 0},
                      MarginCase{"PriceBelowCost", "8.00", "10.00", 8.0, -2.0, -20.0, 0, true, 10.0},
                      MarginCase{"PriceAboveCost", "10.00", "8.00", 10.0, 2.0, 25.0, 20.0, true, 8.0},
                      MarginCase{"GroupedAmounts", "1,250.00", "1,000.00", 1250.0, 250.0, 25.0, 20.0, true, 1000.0},
                      MarginCase{"MarginsToTwoDecimals", "10.00", "3.00", 10.0, 7.0, 233.33, 70.0, true, 3.0}),
    [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// Up to two fields are blanked so that the order between them can be tested; None as the second
// leaves just one blank.
struct BlankCase {
    const char *name;
    TNonFoundField blank1, blank2;
    TNonFoundField focus;
};

class BlankField : public NonFoundItem, public ::testing::WithParamInterface<BlankCase> {};

// The first blank field in the order the cashier fills them gets the
// cursor, except the department, which is asked after the amounts.
TEST_P(BlankField, PutsTheCursorThereWithoutAMessage) {
    TNonFoundEntry e = Entry();
    for (TNonFoundField f : {GetParam().blank1, GetParam().blank2}) {
        switch (f) {
        // Blanks only, here and in the description, must count as empty just like the cleared
        // fields below.
        case TNonFoundField::Sku: e.sku = QStringLiteral("  "); break;
        case TNonFoundField::Barcode: e.barcode.clear(); break;
        case TNonFoundField::Description: e.description = QStringLiteral(" "); break;
        case TNonFoundField::Department: e.department.clear(); break;
        case TNonFoundField::Price: e.price.clear(); break;
        case TNonFoundField::Cost: e.cost.clear(); break;
        case TNonFoundField::None: break;
        }
    }
    const auto outcome = Save(e);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.focus, GetParam().focus);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_TRUE(NothingWritten());
}

// A blank department gives way to a blank price but comes before a blank cost. The cost never
// takes the cursor for being blank, since an entry without one can be saved.
INSTANTIATE_TEST_SUITE_P(Fields, BlankField,
                         ::testing::Values(BlankCase{"Sku", TNonFoundField::Sku, TNonFoundField::None,
                                                     TNonFoundField::Sku},
                                           BlankCase{"BarCodeBeforeDescription", TNonFoundField::Barcode,
                                                     TNonFoundField::Description, TNonFoundField::Barcode},
                                           BlankCase{"Description", TNonFoundField::Description, TNonFoundField::None,
                                                     TNonFoundField::Description},
                                           BlankCase{"PriceBeforeDepartment", TNonFoundField::Department,
                                                     TNonFoundField::Price, TNonFoundField::Price},
                                           BlankCase{"DepartmentWithBlankCost", TNonFoundField::Department,
                                                     TNonFoundField::Cost, TNonFoundField::Department}),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

TEST_F(NonFoundItem, AnAmountThatIsNoNumberIsRefusedWithAMessage) {
    TNonFoundEntry e = Entry();
    e.price = QStringLiteral("12A");
    auto outcome = Save(e);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.focus, TNonFoundField::Price);
    EXPECT_TRUE(script.LastText().startsWith(QStringLiteral("Invalid Amount !")));

    e = Entry();
    // A well-formed number below zero is refused as well. The script is not cleared between the
    // two tries, so this half relies on the outcome's focus and not on the last message.
    e.cost = QStringLiteral("-1.00");
    outcome = Save(e);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.focus, TNonFoundField::Cost);
    EXPECT_TRUE(NothingWritten());
}

TEST_F(NonFoundItem, AFailingStatementLeavesNoPartOfTheItem) {
    // A stray bar-code row for the new item's link makes the bar-code
    // insert fail after the item row and its cost are in.
    App().ExecSQL("Insert into MAS_STOCK_BARCODE (M_PLULINKID, M_BARCODE) Values ('NEW1-NEW1', '8880000000011')");
    EXPECT_FALSE(Save(Entry()).written);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    const QString shown = script.messages[0].text;
    // The engine's error, then the statement with its markers, not its values.
    const qsizetype at = shown.indexOf(QStringLiteral("\n\r"));
    // A missing separator gives -1 and an empty error text gives 0. Either one stops the test
    // here, as the two halves taken below would mean nothing.
    ASSERT_GT(at, 0) << shown.toStdString();
    EXPECT_TRUE(shown.left(at).contains(QStringLiteral("MAS_STOCK_BARCODE"))) << shown.toStdString();
    // Skips the two separator characters, which stand in the order \n\r, the reverse of the line
    // breaks in the refusal texts.
    EXPECT_EQ(shown.mid(at + 2),
              QStringLiteral("Insert Into Mas_Stock_Barcode (M_PluLinkId, M_Barcode) Values (?, ?)"));
    // The tables are checked one by one because the planted bar-code row is still there under this
    // link, and NothingWritten would report false.
    EXPECT_EQ(Rows(QStringLiteral("MAS_STOCK"), QStringLiteral("NEW1-NEW1")), 0);
    EXPECT_EQ(Rows(QStringLiteral("MAS_STOCK_PRICE"), QStringLiteral("NEW1-NEW1")), 0);

    // Put right, the same entry goes through: nothing of the first try is in
    // its way.
    App().ExecSQL("Delete from MAS_STOCK_BARCODE Where M_PLULINKID = 'NEW1-NEW1'");
    script.Clear();
    EXPECT_TRUE(Save(Entry()).written) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Rows(QStringLiteral("MAS_STOCK_PRICE"), QStringLiteral("NEW1-NEW1")), 1);
}

// When the check itself fails, the save cannot tell whether the item exists and takes the cautious
// answer. The cashier therefore sees two messages, the engine's error first and then the usual
// refusal, and nothing is inserted.
TEST_F(NonFoundItem, AFailingItemCheckShowsTheErrorAndTakesTheItemAsExisting) {
    TNonFoundEntry e = Entry();
    e.barcode = QString(41, QLatin1Char('9')); // longer than the bar-code column
    EXPECT_FALSE(Save(e).written);
    ASSERT_EQ(script.messages.size(), 2u) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    EXPECT_EQ(script.messages[1].text, kItemExists);
    EXPECT_TRUE(NothingWritten());
}

TEST_F(NonFoundItem, QuotesAreStoredAsTyped) {
    TNonFoundEntry e = Entry(QStringLiteral("O'K"));
    e.barcode = QStringLiteral("O'K");
    // Joined into the statement text, this would close the string early and turn the rest into a
    // comment. It must come back character for character, as must the quote in the SKU that also
    // forms the link.
    e.description = QStringLiteral("JOE'S \"BEST\" ', 'X');--");
    ASSERT_TRUE(Save(e).written) << script.Texts().join(" | ").toStdString();
    const QString link = QStringLiteral("O'K-O'K");
    EXPECT_EQ(Item("M_DESC", link).toString(), e.description);
    EXPECT_EQ(Item("M_PLUCODE", link).toString(), QStringLiteral("O'K"));
    EXPECT_EQ(Rows(QStringLiteral("MAS_STOCK_BARCODE"), link), 1);
    EXPECT_EQ(Rows(QStringLiteral("MAS_STOCK_PRICE"), link), 1);
}

// The demo shop has six departments, and the first and last codes pin the ascending order. D02,
// used by Entry, lies within that range.
TEST_F(NonFoundItem, TheDepartmentsComeByCode) {
    const QList<screen::TDepartment> list = screen::LoadDepartments();
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list.first().code, QStringLiteral("D01"));
    EXPECT_EQ(list.first().description, QStringLiteral("GROCERY"));
    EXPECT_EQ(list.last().code, QStringLiteral("D06"));
}

} // namespace
