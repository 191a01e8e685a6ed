// The stock balance enquiry on the demo till (store S01, level 1) with a
// few items of its own: each search option and range, the sort orders, a
// quote and the wildcards in the typed text, the refusals, items with
// several price rows or none, blank, zero and negative balances on the
// slip (compared with the slip of tests/golden/stock worked out by hand),
// the row the cashier chose kept through printing, and the grid's column
// list file.
#include "StockFixture.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/money/NumberPicture.h"
#include "stock/StockBalanceEnquiry.h"
#include "support/CaseName.h"
#include "support/EscPos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <ostream>

namespace {

// Ends every line of the text expected in Log/TmpSku.Txt, the last one too, so a kept slip without
// its final line break fails the comparison.
const QString kCrLf = QStringLiteral("\r\n");

// The lines of a hand-made slip, compared one to one with SlipLines(). CR is dropped first, so the
// file gives the same list with either kind of line ending. A missing file is recorded as a
// failure and returns an empty list; the test goes on, since a gtest ASSERT cannot be used in a
// function that returns a value.
QStringList GoldenSlip(const QString &name) {
    QFile f(QStringLiteral(POS_SOURCE_DIR "/tests/golden/stock/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name.toStdString();
        return {};
    }
    QStringList lines = QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // A final line break leaves one empty piece: "a\nb\n" splits into "a", "b" and "". One piece
    // at most is dropped, so blank lines that belong to the end of the slip still count.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// A file that cannot be opened gives the same empty bytes as an empty one. The callers compare
// with text that is not empty, so a file that was never written still fails them.
QByteArray FileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Seeds the till anew for each test, as gtest builds a fixture object per test. Items and prices
// go into dbGavAppData and balances into Stock(); the enquiry has to bring them together by the
// item key. The builders of search requests are static and public because the parameter table
// below calls them without a fixture object.
class StockBalanceEnquiryTest : public StockFixture {
public:
    StockBalanceEnquiryTest() {
        till.su->ReportHeader = QStringLiteral("GAVO DEMO MART (REG 0000001-X)");
        till.su->UserName = QStringLiteral("CASHIER 1");
        till.su->DefaultPriceLevel = QStringLiteral("1");
        // Items whose descriptions all hold "ZEBRA": a wildcard and a quote
        // in them, one in lower case; their codes sort differently by PLU,
        // bar and ALU code.
        Item("Z901", "8880009013", "ZA-903", "ZEBRA 50% CANDY", "G01", "D01", "C01", "B98");
        // The first three items run Z901, Z902, Z903 by PLU code, Z903, Z902, Z901 by bar code and
        // Z902, Z903, Z901 by ALU code, so a wrong sort column shows. The codes in the nineties
        // (G99, D98, C98, B98, B99) give the range searches a few items of their own.
        Item("Z902", "8880009012", "ZA-901", "ZEBRA O'NEIL MUG", "G99", "D01", "C01", "B99");
        Item("Z903", "8880009011", "ZA-902", "ZEBRA_5 TOY", "G01", "D98", "C98", "B01");
        Item("Z904", "8880009014", "ZA-904", "zebra 5x candy", "G01", "D01", "C01", "B01");
        // This description is 40 characters long; one search types it in full and another adds a
        // character to it.
        Item("Z905", "8880009015", "ZA-905", "ZEBRA CHEESE WHEEL EXTRA MATURE AGED 2KG", "G01", "D01", "C01", "B01");
        Item("Z906", "8880009016", "ZA-906", "ZEBRA SAMPLE", "G01", "D01", "C01", "B01");
        // Two price rows at level 1 (one for a pack of six), one at level 2.
        Price("Z901", "1", 1, 2.5);
        // The second level 1 row makes Z901 come out twice in every result that holds it, which is
        // why the expected lists repeat its code.
        Price("Z901", "1", 6, 13.8);
        Price("Z902", "2", 1, 9.9);
        Price("Z903", "1", 1, 4.0);
        // No movement row for Z904.
        Balance("Z901", 7);
        Balance("Z902", 0);
        // Zero, negative and part-unit balances stand beside the missing one of Z904, so that a
        // zero and no balance at all can be told apart.
        Balance("Z903", -3);
        Balance("Z905", 2.5);
        Balance("Z906", 0.4);
        // The row of another store: a search that joined on the item key alone would show 55 for
        // Z904.
        Stock().ExecSQL(QStringLiteral("insert into STK_MOVEMENT (S_STORE, S_PLULINKID, S_BALANCE) values "
                                       "('S02', 'Z904-Z904', 55)"));
        // A print left by an earlier test would otherwise be read as this test's own, and the
        // check that nothing was printed would fail.
        QFile::remove(Home() + QStringLiteral("printer.txt"));
    }

    // Adds one item under the key "code-code", so Z901 is stored as Z901-Z901. Price() and
    // Balance() build the same key; if one of the three changes alone, prices or balances no
    // longer meet their item. The texts travel as bound values, so the quote in O'NEIL needs no
    // doubling.
    void Item(const char *plu, const char *bar, const char *alu, const char *desc, const char *group, const char *dept,
              const char *cat, const char *brand) {
        const QString code = QString::fromLatin1(plu);
        till.be->dbGavAppData.ExecSQL(
            QStringLiteral("insert into MAS_STOCK (M_PLULINKID, M_PLUCODE, M_BARCODE, M_ALU, M_LINKCODE, M_TYPE, "
                           "M_DESC, M_GROUP, M_DEPARTMENT, M_CATEGORY, M_BRAND, M_UNITCOST, M_COLOR, M_SIZE) "
                           "values (?, ?, ?, ?, ?, 'NM', ?, ?, ?, ?, ?, 1.25, 'RED', 'XL')"),
            {code + QLatin1Char('-') + code, code, QString::fromLatin1(bar), QString::fromLatin1(alu), code,
             QString::fromLatin1(desc), QString::fromLatin1(group), QString::fromLatin1(dept), QString::fromLatin1(cat),
             QString::fromLatin1(brand)});
    }
    // Adds one price row for a level and a pack quantity. Calling it again with another quantity
    // adds a row beside the first; an item it is never called for has no price in the result.
    void Price(const char *plu, const char *level, double ofQty, double price) {
        const QString code = QString::fromLatin1(plu);
        till.be->dbGavAppData.ExecSQL(
            QStringLiteral("insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_PLUCODE, M_PRICE) values "
                           "(?, ?, ?, ?, ?)"),
            {code + QLatin1Char('-') + code, QString::fromLatin1(level), ofQty, code, price});
    }
    // Writes to the stock database, not the one that holds the items, and always for store S01,
    // the store the searches run for.
    void Balance(const char *plu, double balance) {
        const QString code = QString::fromLatin1(plu);
        Stock().ExecSQL(
            QStringLiteral("insert into STK_MOVEMENT (S_STORE, S_PLULINKID, S_BALANCE) values ('S01', ?, ?)"),
            {code + QLatin1Char('-') + code, balance});
    }

    QString Home() const { return till.su->Settings.Paths.AppPath; }

    // The PLU codes of the result in its order.
    static QStringList Codes(TStockBalanceEnquiry &e) {
        // The walk leaves the cursor behind the last row, so a test of the chosen row must not
        // call this between SetRecNo() and its check.
        QStringList codes;
        for (e.qryStkBalance.First(); !e.qryStkBalance.Eof(); e.qryStkBalance.Next())
            codes << e.qryStkBalance.FieldByName("M_PLUCODE")->AsString();
        return codes;
    }
    // Options 0 to 3 search the PLU code, bar code, ALU code and description; sorts 0 to 2 take
    // the first three of these columns in the same order.
    static TStkBalSearch Text(int option, const QString &text, int sort = 0) {
        TStkBalSearch s;
        s.Option = option;
        s.Text = text;
        s.Sort = sort;
        return s;
    }
    // Ranges 0 to 3 are group, department, category and brand. Text stays empty, because a range
    // search that also carries typed text is refused.
    static TStkBalSearch Range(int range, const QString &from, const QString &to, int sort = 0) {
        TStkBalSearch s;
        s.Option = kStkBalRangeOption;
        s.Range = range;
        s.From = from;
        s.To = to;
        s.Sort = sort;
        return s;
    }
    // The result's Z9 items (the demo's own items aside).
    QStringList Found(const TStkBalSearch &search) {
        // A search that finds nothing still succeeds, so false here means a refusal or a failure,
        // and the messages the script caught are shown with it.
        TStockBalanceEnquiry e(context);
        EXPECT_TRUE(e.Search(search)) << script.Texts().join(" / ").toStdString();
        QStringList codes = Codes(e);
        // Removing the other items keeps the order of the rest and their repeats, so the sort and
        // the row per price are still compared.
        codes.removeIf([](const QString &c) { return !c.startsWith(QLatin1String("Z9")); });
        return codes;
    }
};

// ---------------------------------------------------------------- searches

struct SearchCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    TStkBalSearch search;
    QStringList codes;
};

// gtest finds this through the namespace of SearchCase and prints the name when a case fails;
// without it the raw bytes of the struct are shown.
void PrintTo(const SearchCase &c, std::ostream *os) { *os << c.name; }

class StockBalanceSearchTest : public StockBalanceEnquiryTest, public ::testing::WithParamInterface<SearchCase> {};

// Compares the codes with their order and repeats. An empty list in the table means a search that
// succeeds without rows, not one that is refused.
TEST_P(StockBalanceSearchTest, FindsTheItemsOfTheOptionInTheSortOrder) {
    EXPECT_EQ(Found(GetParam().search), GetParam().codes);
}

// Every seeded row in PLU order, the order of sort 0: six items, seven rows.
const QStringList kAll = {"Z901", "Z901", "Z902", "Z903", "Z904", "Z905", "Z906"};

// The typed text is trimmed, put in capitals and set between two "%". So " z90 " becomes "%Z90%".
// In "ZEBRA_5" the "_" stands for any one character and matches "ZEBRA 50%" and "zebra 5x" as well
// as "ZEBRA_5", while the space in "ZEBRA 5%" leaves "ZEBRA_5 TOY" out. Text far longer than any
// column must end in an empty result and not in a database error. A range whose ends are swapped
// is not refused either: nothing lies between B99 and B98.
INSTANTIATE_TEST_SUITE_P(
    Options, StockBalanceSearchTest,
    ::testing::Values(
        // Anywhere in the column, whatever the case; one row per price row.
        SearchCase{"SkuCode", StockBalanceEnquiryTest::Text(0, " z90 "), kAll},
        SearchCase{"SkuCodePart", StockBalanceEnquiryTest::Text(0, "903"), {"Z903"}},
        SearchCase{"BarCode", StockBalanceEnquiryTest::Text(1, "800090"), kAll},
        SearchCase{"BarCodeSortedByBarCode",
                   StockBalanceEnquiryTest::Text(1, "88800090", 1),
                   {"Z903", "Z902", "Z901", "Z901", "Z904", "Z905", "Z906"}},
        SearchCase{"AluCodeSortedByAlu",
                   StockBalanceEnquiryTest::Text(2, "za-90", 2),
                   {"Z902", "Z903", "Z901", "Z901", "Z904", "Z905", "Z906"}},
        SearchCase{"DescriptionAnyCase", StockBalanceEnquiryTest::Text(3, "Candy"), {"Z901", "Z901", "Z904"}},
        // A quote is a character of the text.
        SearchCase{"Quote", StockBalanceEnquiryTest::Text(3, "o'neil"), {"Z902"}},
        SearchCase{"QuoteAlone", StockBalanceEnquiryTest::Text(3, "'"), {"Z902"}},
        // "%" and "_" are wildcards of the pattern.
        SearchCase{"Percent", StockBalanceEnquiryTest::Text(3, "ZEBRA 5%"), {"Z901", "Z901", "Z904"}},
        SearchCase{"Underscore", StockBalanceEnquiryTest::Text(3, "ZEBRA_5"), {"Z901", "Z901", "Z903", "Z904"}},
        SearchCase{"Nothing", StockBalanceEnquiryTest::Text(3, "ZEBRA 5X CANDY!"), {}},
        // As long as the column, or longer: found whole, or nothing found.
        SearchCase{
            "TheWholeColumn", StockBalanceEnquiryTest::Text(3, "zebra cheese wheel extra mature aged 2kg"), {"Z905"}},
        SearchCase{
            "LongerThanTheColumn", StockBalanceEnquiryTest::Text(3, "ZEBRA CHEESE WHEEL EXTRA MATURE AGED 2KG!"), {}},
        SearchCase{"LongerThanTheSkuCode", StockBalanceEnquiryTest::Text(0, "Z905Z905Z905Z905"), {}},
        SearchCase{"PastedLines", StockBalanceEnquiryTest::Text(1, QString(8189, QLatin1Char('8'))), {}},
        SearchCase{"PastedPage", StockBalanceEnquiryTest::Text(1, QString(20000, QLatin1Char('8'))), {}},
        // Ranges: both ends included, the range's own column compared.
        SearchCase{"GroupRange", StockBalanceEnquiryTest::Range(0, "G98", "G99"), {"Z902"}},
        SearchCase{"DepartmentRange", StockBalanceEnquiryTest::Range(1, "D98", "D98"), {"Z903"}},
        SearchCase{"CategoryRange", StockBalanceEnquiryTest::Range(2, "C98", "C99"), {"Z903"}},
        SearchCase{"BrandRange", StockBalanceEnquiryTest::Range(3, "B98", "B99"), {"Z901", "Z901", "Z902"}},
        SearchCase{
            "BrandRangeSortedByAlu", StockBalanceEnquiryTest::Range(3, "B98", "B99", 2), {"Z902", "Z901", "Z901"}},
        SearchCase{"RangeBackwards", StockBalanceEnquiryTest::Range(3, "B99", "B98"), {}}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

// Walks the whole result and notes each row as text, with "-" for a null. A missing price or
// balance thus differs from a zero one: Z902 has balance "0", Z904 has "-".
TEST_F(StockBalanceEnquiryTest, TheResultCarriesPriceAtTheStoreLevelAndTheStoreBalance) {
    TStockBalanceEnquiry e(context);
    ASSERT_TRUE(e.Search(Text(3, "zebra")));
    struct Row {
        QString code, price, balance;
        // The defaulted comparison lets gtest compare the two vectors member by member.
        bool operator==(const Row &) const = default;
    };
    std::vector<Row> rows;
    for (e.qryStkBalance.First(); !e.qryStkBalance.Eof(); e.qryStkBalance.Next()) {
        const TField *price = e.qryStkBalance.FieldByName("M_PRICE");
        const TField *balance = e.qryStkBalance.FieldByName("StkBalance");
        rows.push_back({e.qryStkBalance.FieldByName("M_PLUCODE")->AsString(),
                        price->IsNull() ? QStringLiteral("-") : QString::number(price->AsFloat()),
                        balance->IsNull() ? QStringLiteral("-") : QString::number(balance->AsFloat())});
    }
    // Both rows of Z901 have the same sort key in the query, so their order is not fixed and is
    // settled here. Prices compare as text: "13.8" comes before "2.5" because "1" is less than
    // "2".
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return a.code != b.code ? a.code < b.code : a.price < b.price; });
    // Z902's only price is at level 2; Z904 has no balance in S01 (its S02
    // row is another store's).
    const std::vector<Row> expected = {{"Z901", "13.8", "7"}, {"Z901", "2.5", "7"}, {"Z902", "-", "0"},
                                       {"Z903", "4", "-3"},   {"Z904", "-", "-"},   {"Z905", "-", "2.5"},
                                       {"Z906", "-", "0.4"}};
    EXPECT_EQ(rows, expected);
    // The total counts rows, not items: Z901 adds two, the other five items one each.
    EXPECT_EQ(e.TotalText(), "Total Record : 7");
}

TEST_F(StockBalanceEnquiryTest, TheGroupRangeOfTheDemoListsItsItemsWithThousandsInTheTotal) {
    TStockBalanceEnquiry e(context);
    const std::vector<TStkBalRangeCode> groups = e.RangeCodes(0);
    // Stops the test here on a short list, since front() and back() below need an element.
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups.front().Code, "G01");
    EXPECT_EQ(groups.front().Desc, "GROCERY");
    // The first and last codes serve as the ends of the range below, which spans the whole list
    // because it is sorted.
    EXPECT_TRUE(
        std::is_sorted(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.Code < b.Code; }));
    // From the first code to the last: every item with a group.
    ASSERT_TRUE(e.Search(Range(0, groups.front().Code, groups.back().Code)));
    // Counts with the same left join as the result needs: an item with two level 1 prices counts
    // twice, one without a price still counts once.
    const int withGroup = till.be->dbGavAppData
                              .SelectValue("select count(*) from MAS_STOCK s left join MAS_STOCK_PRICE p on "
                                           "p.M_PLULINKID = s.M_PLULINKID and p.M_LEVEL = '1' where s.M_GROUP "
                                           "between ? and ?",
                                           {groups.front().Code, groups.back().Code})
                              .toInt();
    EXPECT_EQ(e.qryStkBalance.RecordCount(), withGroup);
    // The thousands picture is tried directly on a number of seven digits, whatever the demo's own
    // row count is.
    EXPECT_EQ(FormatFloat("#,##0", 1234567), "1,234,567");
    // Ranges end at 3; a number beyond gives an empty list rather than the codes of some other
    // range.
    EXPECT_TRUE(e.RangeCodes(4).empty());
}

// ---------------------------------------------------------------- refusals

TEST_F(StockBalanceEnquiryTest, RefusalsAskNothingOfTheDatabase) {
    struct Case {
        TStkBalSearch search;
        QString message;
        ui::MsgType type;
    };
    // The range is a good one by itself; the text typed along with it is what gets it refused.
    TStkBalSearch rangeWithText = Range(3, "B01", "B99");
    rangeWithText.Text = QStringLiteral("ZEBRA");
    const Case cases[] = {{Text(0, "   "), "Invalid Input !", ui::MsgType::Error},
                          {Text(3, ""), "Invalid Input !", ui::MsgType::Error},
                          {rangeWithText, "Invalid Range Enter !", ui::MsgType::Information}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TStockBalanceEnquiry e(context);
        // Puts seven rows on show first, so that the last check can tell that a refused search
        // left them open.
        ASSERT_TRUE(e.Search(Text(3, "zebra")));
        // Forgets anything said so far, so the one message compared below belongs to the refusal.
        script.Clear();
        EXPECT_FALSE(e.Search(c.search));
        ASSERT_EQ(script.Texts(), QStringList{c.message});
        EXPECT_EQ(script.messages.at(0).type, c.type);
        EXPECT_EQ(e.qryStkBalance.RecordCount(), 7) << "the last result stays";
    }
}

TEST_F(StockBalanceEnquiryTest, WithoutAStoreTheSearchStopsAfterTheWorkTablesAreCleared) {
    // A store code of spaces counts as no store.
    context.System.StoreCode = QStringLiteral("  ");
    TStockBalanceEnquiry e(context);
    EXPECT_FALSE(e.Search(Text(3, "zebra")));
    EXPECT_EQ(script.Texts(), QStringList{"Store Not Define Yet !"});
    EXPECT_FALSE(e.qryStkBalance.Active());
    // Put back by hand. The checks above are all EXPECT, so this line is reached even when one of
    // them fails.
    context.System.StoreCode = QStringLiteral("S01");
}

TEST_F(StockBalanceEnquiryTest, ADatabaseFailureIsToldAndLeavesNoResult) {
    TStockBalanceEnquiry e(context);
    // A good search comes first, so the closed query at the end shows that the failure took the
    // earlier result away, unlike a refusal, which keeps it.
    ASSERT_TRUE(e.Search(Text(3, "zebra")));
    // A price level longer than the column holds.
    till.su->DefaultPriceLevel = QStringLiteral("LEVEL-TOO-LONG");
    script.Clear();
    EXPECT_FALSE(e.Search(Text(3, "zebra")));
    // The number and type of the messages are checked but not the wording. The size is an ASSERT
    // because at(0) follows.
    ASSERT_EQ(script.Texts().size(), 1);
    EXPECT_EQ(script.messages.at(0).type, ui::MsgType::Error);
    EXPECT_FALSE(e.qryStkBalance.Active());
    // The total can be asked for while the query is closed and then counts 0.
    EXPECT_EQ(e.TotalText(), "Total Record : 0");
}

// ---------------------------------------------------------------- statements

TEST(StockBalanceStatement, TypedTextAndCodesTravelAsValuesAndColumnsComeFromTheLists) {
    // Builds statements without a till or a database and looks at the text and the values apart.
    TStkBalSearch s;
    s.Option = 3;
    s.Text = QStringLiteral(" o'n%_ ) or 1=1 -- ");
    s.Sort = 2;
    TStkBalStatement st = StkBalStatement(s, QStringLiteral("1"));
    EXPECT_FALSE(st.Sql.contains(QLatin1String("o'n"))) << st.Sql.toStdString();
    // The cast is as wide as the pattern: the trimmed text has 17 characters and the two "%" make
    // 19. With the width of the column instead, a longer text would not fit.
    EXPECT_TRUE(st.Sql.contains(QLatin1String("Upper(stk.M_DESC) like cast(:Pattern as varchar(19))")));
    EXPECT_TRUE(st.Sql.endsWith(QLatin1String("Order by stk.M_ALU")));
    ASSERT_EQ(st.Params.size(), 2);
    // The pattern is the second value. Its quote, bracket and dashes stay plain characters in it,
    // while the typed "%" and "_" keep their wildcard meaning.
    EXPECT_EQ(st.Params.at(1).second.toString(), "%O'N%_ ) OR 1=1 --%");

    // The same request is used again with its text still set. Search() refuses that mix; the
    // statement builder does not check it and goes by the option.
    s.Option = kStkBalRangeOption;
    s.Range = 3;
    s.From = QStringLiteral("B'1");
    s.To = QStringLiteral("B9");
    s.Sort = 7;
    st = StkBalStatement(s, QStringLiteral("2"));
    EXPECT_TRUE(st.Sql.contains(QLatin1String("stk.M_BRAND between :RangeFrom and :RangeTo")));
    // Sort 7 is not in the list, so the order falls back to the PLU code.
    EXPECT_TRUE(st.Sql.endsWith(QLatin1String("Order by stk.M_PLUCODE")));
    EXPECT_FALSE(st.Sql.contains(QLatin1String("B'1")));

    // Indexes outside the lists never reach the text.
    s.Option = 9;
    // Option 9 falls back to the PLU code column in the same way. The typed text is unchanged, so
    // the width is 19 again.
    st = StkBalStatement(s, QStringLiteral("1"));
    EXPECT_TRUE(st.Sql.contains(QLatin1String("Upper(stk.M_PLUCODE) like cast(:Pattern as varchar(19))")));
    // The column lookups themselves give an empty name for an index past either end; the fallback
    // belongs to the statement builder.
    EXPECT_EQ(StkBalSearchColumn(4), QString());
    EXPECT_EQ(StkBalRangeColumn(-1), QString());
}

// ---------------------------------------------------------------- the slip

TEST_F(StockBalanceEnquiryTest, TheSlipIsTheOneWorkedOutByHandAndKeepsTheChosenRow) {
    TStockBalanceEnquiry e(context);
    ASSERT_TRUE(e.Search(Text(3, "zebra")));
    // Rows count from 1, and in PLU order the third is Z902, after the two of Z901. A row in the
    // middle shows a cursor that was left at either end.
    e.qryStkBalance.SetRecNo(3);
    const QString chosen = e.qryStkBalance.FieldByName("M_PLUCODE")->AsString();

    const QStringList expected = GoldenSlip(QStringLiteral("sku_balance.txt"));
    EXPECT_EQ(e.SlipLines(), expected);
    ASSERT_TRUE(e.PrintSlip()) << script.Texts().join(" / ").toStdString();
    // Both the number and the code are compared, since the same number over another order would be
    // another item.
    EXPECT_EQ(e.qryStkBalance.RecNo(), 3);
    EXPECT_EQ(e.qryStkBalance.FieldByName("M_PLUCODE")->AsString(), chosen);

    QString text;
    for (const QString &line : expected) text += line + kCrLf;
    EXPECT_EQ(QString::fromUtf8(FileBytes(Home() + QStringLiteral("Log/TmpSku.Txt"))), text);
    // Turns the printer bytes into readable entries, "TEXT ..." for a line and "CUT 1" for a cut,
    // so the checks need no control codes.
    const QStringList printed = escpos::Decode(FileBytes(Home() + QStringLiteral("printer.txt")));
    const QString all = printed.join(QStringLiteral(" | "));
    EXPECT_TRUE(printed.contains(QStringLiteral("TEXT ...........SKU BALANCE REPORT..........."))) << all.toStdString();
    // The bar code of Z903 with its negative balance, which must keep its sign on paper.
    EXPECT_TRUE(printed.contains(QStringLiteral("TEXT 8880009011                        [ -3 ]"))) << all.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("CUT 1")), 1) << all.toStdString();
    // No byte sequence in the print was left that the decoder does not know.
    EXPECT_TRUE(escpos::Unknown(printed).isEmpty()) << all.toStdString();
}

TEST_F(StockBalanceEnquiryTest, OnEightyColumnsTheSlipIsOnlyKeptAndWithoutRowsThereIsNone) {
    TStockBalanceEnquiry e(context);
    // Without a search there are no lines, and asking for them on a closed query must not fail.
    EXPECT_TRUE(e.SlipLines().isEmpty());
    EXPECT_FALSE(e.PrintSlip()) << "nothing searched yet";
    ASSERT_TRUE(e.Search(Text(3, "no such thing")));
    EXPECT_FALSE(e.PrintSlip());
    // With no rows PrintSlip() has to leave before it writes, or an empty slip would be kept.
    EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("Log/TmpSku.Txt")));

    till.su->Settings.Receipt.Receipt80Column = true;
    ASSERT_TRUE(e.Search(Text(0, "Z90")));
    e.qryStkBalance.SetRecNo(2);
    // False here means not printed, although the slip was written to its file. The chosen row has
    // to be put back on this path too.
    EXPECT_FALSE(e.PrintSlip());
    EXPECT_EQ(e.qryStkBalance.RecNo(), 2);
    EXPECT_TRUE(QFile::exists(Home() + QStringLiteral("Log/TmpSku.Txt")));
    EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("printer.txt")));
    till.su->Settings.Receipt.Receipt80Column = false;
}

// ---------------------------------------------------------------- columns, setting

class StockBalanceColumnsTest : public ::testing::Test {
public:
    // Opening a file for writing does not create its directory, so the Setting folder has to be
    // there before Write().
    StockBalanceColumnsTest() { QDir().mkpath(dir.path() + QStringLiteral("/Setting")); }
    // Replaces the whole file at each call. A failed ASSERT leaves this function but not the test
    // that called it.
    void Write(const QByteArray &text) {
        QFile f(StkBalColumnFile(dir.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A directory of its own for each test, removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(StockBalanceColumnsTest, TheFileSetsTheColumnsAndOneMessageNamesWhatWasLeftOut) {
    EXPECT_EQ(ReadStkBalColumns(dir.path()).Columns, StkBalDefaultColumns()) << "no file";
    Write("  \r\n\r\n");
    // Nothing but blank lines counts as no list at all: the usual columns and no message.
    EXPECT_EQ(ReadStkBalColumns(dir.path()).Columns, StkBalDefaultColumns()) << "a blank file";
    EXPECT_TRUE(ReadStkBalColumns(dir.path()).Problem.isEmpty());

    Write("m_desc\t30\tItem\tF\r\nM_PRICE\t12\tSelling Price\tF\r\nM_COST\t10\tCost\tF\r\n"
          "StkBalance\t8\tQty On Hand\tF\r\nM_ALU 16 ALU F\r\nM_SIZE\tx\tSIZE\tF\r\n");
    // Three of the six lines are kept, in file order. "m_desc" is matched whatever its case and
    // takes the list's spelling. M_COST is no column of the list. The M_ALU line has spaces where
    // tabs belong, so all of it is read as one name and quoted whole. M_SIZE is left out because
    // its width "x" is no number.
    const TStkBalColumnList list = ReadStkBalColumns(dir.path());
    const QList<TStkBalColumn> expected = {
        {"M_DESC", 30, "Item", "F"}, {"M_PRICE", 12, "Selling Price", "F"}, {"StkBalance", 8, "Qty On Hand", "F"}};
    EXPECT_EQ(list.Columns, expected);
    EXPECT_EQ(list.Problem, "Setting\\SearchPluQtyField.txt names what the stock balance list does not have, left "
                            "out: M_COST, M_ALU 16 ALU F, M_SIZE");

    // Nothing usable: the usual columns, and the message.
    Write("PASSWORD\t10\tP\tF\n");
    // When every line is left out the grid would have no columns, so the defaults step in, but the
    // message still comes.
    const TStkBalColumnList none = ReadStkBalColumns(dir.path());
    EXPECT_EQ(none.Columns, StkBalDefaultColumns());
    EXPECT_TRUE(none.Problem.endsWith(QLatin1String("left out: PASSWORD")));
}

TEST_F(StockBalanceColumnsTest, TheSearchOptionIsKeptInKelvIni) {
    TIniFile kelv(dir.path() + QStringLiteral("/Kelv.ini"));
    // Neither the file nor the key exists yet, which gives option 0.
    EXPECT_EQ(ReadStkBalSearchIndex(&kelv), 0);
    WriteStkBalSearchIndex(&kelv, 3);
    EXPECT_EQ(kelv.ReadString("FRONT POS SETTING", "SEARCH QTY BALANCE INDEX", ""), "3");
    EXPECT_EQ(ReadStkBalSearchIndex(&kelv), 3);
    kelv.WriteString("FRONT POS SETTING", "SEARCH QTY BALANCE INDEX", "7");
    // A number past the last option goes back to 0 and not to the nearest option.
    EXPECT_EQ(ReadStkBalSearchIndex(&kelv), 0) << "no such option";
    EXPECT_EQ(ReadStkBalSearchIndex(nullptr), 0);
}

} // namespace
