// The spreadsheet paste-in: rows split at tabs or commas, quantities read
// the same in every locale, items found by any of their codes and merged
// with the document's lines, prices at the target's level, the header's
// totals, and a paste that is all in or not at all.
#include "StockFixture.h"

#include "stock/StockPaste.h"

#include <QLocale>
#include <clocale>
#include <string>

using namespace stock;

namespace {

// The machine's number conventions set to German ("," for decimals) while
// it lives: the C library's where the system has the locale, Qt's always.
class PasteDecimalComma {
public:
    // With a null name setlocale only asks for the current setting. The text it returns belongs to
    // the C library and a later call may overwrite it, so it is copied into m_c before the body
    // changes anything.
    PasteDecimalComma() : m_qt(QLocale()), m_c(std::setlocale(LC_NUMERIC, nullptr)) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The locale's name differs between systems, so the spellings are tried until one is
        // accepted. A refused name returns null and changes nothing: on a machine without German
        // the C library keeps its own conventions and only the Qt half of the test applies.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    // Restoring in the destructor also covers a test that leaves early at a failed ASSERT. Both
    // settings belong to the whole process, so tests running afterwards would otherwise inherit
    // the German one.
    ~PasteDecimalComma() {
        QLocale::setDefault(m_qt);
        std::setlocale(LC_NUMERIC, m_c.c_str());
    }

private:
    QLocale m_qt;
    std::string m_c;
};

// Flattens each row to "number|code|quantity" so that a whole parse compares as one list. The bars
// make kept blanks visible, as in "3| 1003 | 4 ". Code and quantity are filled in by one arg call,
// so a "%" inside a pasted code is not taken for a placeholder.
QStringList PasteRowTexts(const std::vector<TPasteRow> &rows) {
    QStringList out;
    for (const TPasteRow &r : rows) out << QStringLiteral("%1|%2|%3").arg(r.RowNo).arg(r.Code, r.Qty);
    return out;
}

TEST(StockPasteRows, SplitAtTabsOrCommasWithoutTrimming) {
    // One text mixes all three line breaks: \n, \r\n and a lone \r. Row 3 has four pieces, of
    // which only the first two are kept, blanks included; row 4 has no separator, so its quantity
    // is empty and it still counts as a row.
    EXPECT_EQ(PasteRowTexts(ParsePasteRows("1001,2\n1002\t3\r\n 1003 , 4 ,5.50,x\r1004")),
              (QStringList{"1|1001|2", "2|1002|3", "3| 1003 | 4 ", "4|1004|"}));
    // The break after the last row makes no row; an empty row inside does.
    EXPECT_EQ(PasteRowTexts(ParsePasteRows("1001,2\n\n1002,1\n")), (QStringList{"1|1001|2", "2||", "3|1002|1"}));
    // A stock order mail's attachment row: code, quantity and a trailing comma.
    EXPECT_EQ(PasteRowTexts(ParsePasteRows("1001,2,\n")), (QStringList{"1|1001|2"}));
    // Empty text gives no row at all, unlike an empty line between two others, which keeps its
    // number so that later rows are still counted as the user sees them.
    EXPECT_TRUE(ParsePasteRows("").empty());
    // Text holds the row as pasted, separator included but without its line break. The import's
    // messages quote it, as in "not found - NOSUCH\t1".
    EXPECT_EQ(ParsePasteRows("1001\t5\n").front().Text, "1001\t5");
}

// The parser judges only the form of a number: blanks around it, a sign and a fraction of zeros
// pass, an exponent or a real fraction does not. Range is left to the import, so -2 and
// 99999999999 are accepted here and refused there.
TEST(StockPasteQty, OnlyWholeNumbersWithAPointAsDecimalSign) {
    struct Case {
        const char *text;
        std::optional<double> qty;
    };
    const Case cases[] = {{"5", 5},
                          {"-2", -2},
                          {"+7", 7},
                          {" 12 ", 12},
                          {"3.0", 3},
                          {"4.", 4},
                          {"1.000", 1},
                          {"2.5", std::nullopt},
                          {"", std::nullopt},
                          {"abc", std::nullopt},
                          {"1e3", std::nullopt},
                          {"99999999999", 99999999999.0},
                          {"3,0", std::nullopt}};
    for (const Case &c : cases) EXPECT_EQ(ParsePasteQty(c.text), c.qty) << c.text;
    // The machine's locale changes nothing.
    const PasteDecimalComma german;
    // Under German rules "1.000" would read as a thousand and "3,0" as three. The same table must
    // still give 1 and no value.
    for (const Case &c : cases) EXPECT_EQ(ParsePasteQty(c.text), c.qty) << "German: " << c.text;
}

class StockPasteFixture : public StockFixture {
public:
    // The item master (MAS_ tables) is reached through this database, the documents (STK_ tables)
    // through Stock(). A statement for one has to go to its own connection.
    TDatabase &App() { return till.be->dbGavAppData; }

    // A document of the target's kind going to store S02, saved.
    TStockHeader Doc(TPasteTarget target) {
        if (target == TPasteTarget::TransferOut) return Held(kTransferOut);
        auto h = docs.CreateHeader(kStockOrder);
        EXPECT_TRUE(h.has_value());
        // EXPECT records the failure and carries on, and ASSERT can't be used in a function that
        // returns a value, so this stops the empty optional from being dereferenced below.
        if (!h) return {};
        h->StoreTo = QStringLiteral("S02");
        EXPECT_TRUE(docs.SaveHeader(*h));
        return *h;
    }
    // The header is passed by reference because a successful import writes the new totals into it;
    // tests read h.Qty and h.Total afterwards. The level decides an order's prices: at "2" item
    // 1001 costs 1.40 on an order, while a transfer out given the same level still takes 1.50.
    TPasteResult Paste(TStockHeader &h, TPasteTarget target, const QString &text, const QString &level = "2") {
        TNoPasteProgress quiet;
        TStockPaste paste(docs, quiet);
        return paste.Import(h, target, ParsePasteRows(text), level);
    }
    // "seq:item:qty:price" for each line, in order.
    QStringList Lines(const QString &id) {
        // A missing quantity shows as -1 and a missing price as "-", so neither passes for a real
        // 0. Prices print with at most six significant digits: 1234.57 just fits, and a longer one
        // would be shortened in the text.
        QStringList out;
        for (const TStockLine &l : docs.ReadLines(id))
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(l.SeqNo)
                       .arg(l.PluLinkId)
                       .arg(l.Qty.value_or(-1))
                       .arg(l.Price ? QString::number(*l.Price) : QStringLiteral("-"));
        return out;
    }
};

struct PasteCase {
    const char *name;
    TPasteTarget target;
    QStringList before; // "code:qty" lines saved before the paste
    QString setup;      // a change to the item master first
    QString paste;
    // Compared only when error is empty. A failing case is checked against the lines read just
    // before the paste, so it can leave this empty.
    QStringList lines;
    // Compared whether the paste succeeds or fails, so a failing case has to expect its list as
    // well.
    QStringList notFound;
    QString error; // part of the message; empty: none
};

constexpr TPasteTarget kPasteOrder = TPasteTarget::Order;
constexpr TPasteTarget kPasteOut = TPasteTarget::TransferOut;

const PasteCase kPasteCases[] = {
    {"SameCodeTwiceMakesOneLine", kPasteOut, {}, {}, "1001,2\n9555000010012,3\n", {"1:1001-1001:5:1.5"}, {}, {}},
    {"CodeOnTheDocumentAddsToItsLineAndKeepsItsPrice",
     kPasteOut,
     {"1001:1"},
     {},
     "A1001,4\n",
     {"1:1001-1001:5:9.99"},
     {},
     {}},
    {"OrderMergesToo", kPasteOrder, {"1002:1"}, {}, "1002,1\n1002\t2\n", {"1:1002-1002:4:9.99"}, {}, {}},
    {"ThirdPieceIgnored", kPasteOrder, {}, {}, "1002,3,99.99\n", {"1:1002-1002:3:3"}, {}, {}},
    {"TabRowsFromASpreadsheet",
     kPasteOrder,
     {},
     {},
     "1001\t2\r\n9555000010029\t1\r\n",
     {"1:1001-1001:2:1.4", "2:1002-1002:1:3"},
     {},
     {}},
    {"NumberedAfterLinesOneToThree",
     kPasteOut,
     {"1001:1", "1002:1", "1003:1"},
     {},
     "1004,1\nA1005,2\n1001,1\n",
     {"1:1001-1001:2:9.99", "2:1002-1002:1:3.2", "3:1003-1003:1:12.5", "4:1004-1004:1:4", "5:1005-1005:2:18.9"},
     {},
     {}},
    {"LinkIdWhenNoCodeMatches", kPasteOut, {}, {}, "1012-M-RED,2\n", {"1:1012-M-RED:2:29.9"}, {}, {}},
    {"OrderTakesTheFirstRowOfTheLevel", kPasteOrder, {}, {}, "1004,6\n", {"1:1004-1004:6:3.8"}, {}, {}},
    {"EmptyRowNotFound",
     kPasteOrder,
     {},
     {},
     "1001,1\n\n1002,1\n",
     {"1:1001-1001:1:1.4", "2:1002-1002:1:3"},
     {"[Excel In] not found - "},
     {}},
    {"EmptyRowMatchingAnEmptyCodeStopsAtItsQuantity",
     kPasteOut,
     {},
     "Update MAS_STOCK set M_ALU = '' Where M_PLULINKID = '1007-1007'",
     "1001,1\n\n1002,1\n",
     {},
     {},
     "Row 2"},
    {"OrderLogsAnInactiveItemAsNotFound",
     kPasteOrder,
     {},
     "Update MAS_STOCK set M_ACTIVE = 'F' Where M_PLULINKID = '1002-1002'",
     "1002,4\nNOSUCH\t1\n1001,1\n",
     {"1:1001-1001:1:1.4"},
     {"[Excel In] not found - 1002,4", "[Excel In] not found - NOSUCH\t1"},
     {}},
    {"TransferOutTakesAnInactiveItemAndSkipsTheUnknownSilently",
     kPasteOut,
     {},
     "Update MAS_STOCK set M_ACTIVE = 'F' Where M_PLULINKID = '1002-1002'",
     "1002,4\nNOSUCH,abc\n",
     {"1:1002-1002:4:3.2"},
     {},
     {}},
    {"TransferOutWithoutAPriceRowForOneUnitTakesZero",
     kPasteOut,
     {},
     "Delete From MAS_STOCK_PRICE Where M_PLULINKID = '1003-1003' and M_LEVEL = '1'",
     "1003,2\n",
     {"1:1003-1003:2:0"},
     {},
     {}},
    {"BadQuantityNamesItsRowAndImportsNothing",
     kPasteOut,
     {"1001:1"},
     {},
     "1001,2\n1002,2.5\n1003,1\n",
     {"1:1001-1001:1:9.99"},
     {},
     "Row 2: the quantity \"2.5\" is not a whole number - 1002,2.5"},
    {"EmptyQuantityIsBad", kPasteOrder, {}, {}, "1001,4\n1002\n", {}, {}, "Row 2"},
    // None, or less than none, is no quantity to add to a document either.
    {"ZeroQuantityNamesItsRowAndImportsNothing",
     kPasteOut,
     {"1001:1"},
     {},
     "1001,2\n1002,0\n",
     {},
     {},
     "Row 2: the quantity \"0\" is not more than 0 - 1002,0"},
    {"NegativeQuantityOnTheDocumentsLineIsBad", kPasteOut, {"1001:3"}, {}, "1001,-2\n", {}, {}, "Row 1"},
    {"NegativeQuantityOnAnOrderIsBad", kPasteOrder, {}, {}, "1001,4\n1002\t-1\n1003,1\n", {}, {}, "Row 2"},
    {"ZeroWithDecimalsIsBad", kPasteOrder, {}, {}, "1001,0.00\n", {}, {}, "Row 1"},
    // A line holds at most 999,999 units: a larger count, pasted or summed,
    // is no shop's and names its row.
    {"TheMostALineHolds", kPasteOut, {}, {}, "1001,999999\n", {"1:1001-1001:999999:1.5"}, {}, {}},
    {"AQuantityBeyondALineNamesItsRow",
     kPasteOut,
     {},
     {},
     "1001,1\n1002,2147483647\n",
     {},
     {},
     "Row 2: the quantity \"2147483647\" is more than 999,999 - 1002,2147483647"},
    {"ANumberBeyondAnyMachinesIsTooMuchAndNoFraction",
     kPasteOrder,
     {},
     {},
     "1001,123456789012345678901234567890\n",
     {},
     {},
     "Row 1: the quantity \"123456789012345678901234567890\" is more than 999,999"},
    {"RowsAddingUpBeyondALine",
     kPasteOut,
     {},
     {},
     "1001,600000\n1002,1\nA1001,400000\n",
     {},
     {},
     "Row 3: the quantity of 1001 comes to 1,000,000, more than 999,999 - A1001,400000"},
    {"ALineOnTheDocumentAddedBeyondItsMost",
     kPasteOrder,
     {"1002:999990"},
     {},
     "1002,10\n",
     {},
     {},
     "Row 1: the quantity of 1002 comes to 1,000,000, more than 999,999 - 1002,10"},
};

class StockPasteTest : public StockPasteFixture, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(StockPasteTest, AddsTheRowsToTheDocument) {
    const PasteCase &c = GetParam();
    TStockHeader h = Doc(c.target);
    for (const QString &b : c.before) {
        const QStringList p = b.split(':');
        TStockLine l = AddLine(h, p.at(0), p.at(1).toDouble());
        // The first line's price was changed by the user: it stays when the
        // paste adds to the line.
        if (l.SeqNo == 1)
            Stock().ExecSQL("Update STK_SLEDGER set S_PRICE = 9.99 Where S_ID = ? and S_SEQNO = 1", {h.Id});
    }
    // Runs after the earlier lines are saved and before the paste, so those lines are built from
    // the unchanged master and only the import meets the change.
    if (!c.setup.isEmpty()) App().ExecSQL(c.setup);
    const QStringList linesBefore = Lines(h.Id);
    const auto headerBefore = docs.ReadHeader(h.Id);

    const TPasteResult r = Paste(h, c.target, c.paste);

    EXPECT_EQ(r.NotFound, c.notFound);
    if (c.error.isEmpty()) {
        EXPECT_TRUE(r.Imported);
        EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_EQ(Lines(h.Id), c.lines);
    } else {
        EXPECT_FALSE(r.Imported);
        EXPECT_TRUE(r.Error.contains(c.error)) << r.Error.toStdString();
        // Several failing cases have good rows ahead of the bad one, such as 600000 of 1001 in row
        // 1 before row 3 takes it to 1,000,000. None of them may leave a trace in the lines or in
        // the stored header.
        EXPECT_EQ(Lines(h.Id), linesBefore);
        EXPECT_EQ(docs.ReadHeader(h.Id)->Qty, headerBefore->Qty);
        EXPECT_EQ(docs.ReadHeader(h.Id)->Total, headerBefore->Total);
    }
    // Holds for both outcomes: errors and rows not found come back in the result, and nothing is
    // shown along the way.
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
}

// The case name becomes the last part of the test's name. GoogleTest accepts only letters, digits
// and underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, StockPasteTest, ::testing::ValuesIn(kPasteCases),
                         [](const auto &info) { return std::string(info.param.name); });

using StockPasteImportTest = StockPasteFixture;

TEST_F(StockPasteImportTest, TransferOutLinesCarryCostAndDescriptionAndThePostingTakesTheCost) {
    TStockHeader h = Doc(kPasteOut);
    AddLine(h, "1002", 1, 1); // a free unit: the header counts it
    const TPasteResult r = Paste(h, kPasteOut, "1001,3\n1003\t2\n1002,1\n");
    ASSERT_TRUE(r.Imported) << r.Error.toStdString();
    EXPECT_EQ(r.Added, 2);
    EXPECT_EQ(r.Merged, 1);

    const auto lines = docs.ReadLines(h.Id);
    ASSERT_EQ(lines.size(), 3u);
    const TStockLine &water = lines.at(1);
    EXPECT_EQ(water.PluCode, "1001");
    EXPECT_EQ(water.Reason, "1001");
    EXPECT_EQ(water.LinkCode, "1001");
    EXPECT_EQ(water.Barcode, "9555000010012");
    EXPECT_EQ(water.Desc, "MINERAL WATER 500ML BOTTLE");
    EXPECT_EQ(water.Cost, 0.80);
    EXPECT_EQ(water.DefaultPrice, 1.50);
    // Price and cost run side by side: 3 x 1.50 = 4.50 for the total, 3 x 0.80 = 2.40 for the cost
    // total.
    EXPECT_EQ(water.Total, 4.50);
    EXPECT_DOUBLE_EQ(*water.CostTotal, 2.40);
    EXPECT_EQ(water.LabelQty, 3.0);
    EXPECT_EQ(water.Status, "H");
    EXPECT_EQ(water.StoreTo, "S02");
    EXPECT_EQ(water.Store, "S01");
    EXPECT_EQ(water.RefNo, h.RefNo);
    EXPECT_EQ(water.Document, "O");
    EXPECT_EQ(water.Date, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    // The bread line: 2 + the free unit, at its own price.
    const TStockLine &bread = lines.at(0);
    EXPECT_EQ(bread.Qty, 2.0);
    EXPECT_EQ(bread.LabelQty, 2.0);
    // The total counts the free unit, 3 x 3.20 = 9.60, but the cost total only the 2 counted in
    // Qty, 2 x 2.10 = 4.20.
    EXPECT_DOUBLE_EQ(*bread.Total, 3 * 3.20);
    EXPECT_DOUBLE_EQ(*bread.CostTotal, 2 * 2.10);

    // The header as a line save leaves it, and read again into the screen's copy.
    EXPECT_EQ(h.Qty, 8.0);
    EXPECT_DOUBLE_EQ(*h.Total, 3 * 3.20 + 4.50 + 2 * 12.50);
    EXPECT_EQ(h.NetTotal, h.Total);
    EXPECT_DOUBLE_EQ(*h.CostTotal, 2 * 2.10 + 2.40 + 2 * 7.00);
    EXPECT_EQ(h.CostNetTtl, h.CostTotal);
    EXPECT_EQ(docs.ReadHeader(h.Id)->Qty, 8.0);

    const QString columns = "S_BALANCE, S_TRFOUT, S_TRFOUT_COST";
    // Read before posting, because the item may already have movements and only the differences
    // are checked. If there was no row yet, value() below yields an empty variant, which counts as
    // 0.
    const QVariantList was = Movement("1001-1001", columns);
    ASSERT_EQ(PostStockDocument(docs, h).Outcome, TStockPostOutcome::Posted)
        << script.Texts().join(" / ").toStdString();
    const QVariantList now = Movement("1001-1001", columns);
    ASSERT_EQ(now.size(), 3);
    EXPECT_DOUBLE_EQ(now.at(0).toDouble() - was.value(0).toDouble(), -3.0);
    EXPECT_DOUBLE_EQ(now.at(1).toDouble() - was.value(1).toDouble(), 3.0);
    // The movement is valued at the line's cost, 3 x 0.80, not at its price of 4.50.
    EXPECT_DOUBLE_EQ(now.at(2).toDouble() - was.value(2).toDouble(), 2.40);
}

TEST_F(StockPasteImportTest, OrderTotalsAreTheLineSumsToTheCent) {
    TStockHeader h = Doc(kPasteOrder);
    const TPasteResult r = Paste(h, kPasteOrder, "1001,3\n1003,1\n", "2");
    ASSERT_TRUE(r.Imported) << r.Error.toStdString();
    EXPECT_EQ(h.Qty, 4.0);
    // 4.20 + 11.90 = 16.10, with both prices taken from level 2.
    EXPECT_DOUBLE_EQ(*h.Total, 3 * 1.40 + 11.90);
    EXPECT_EQ(h.NetTotal, h.Total);
    const auto lines = docs.ReadLines(h.Id);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.at(0).Document, "I");
    EXPECT_EQ(lines.at(0).StoreTo, "S02");
    EXPECT_EQ(lines.at(0).Desc, "MINERAL WATER 500ML BOTTLE");
    EXPECT_EQ(lines.at(0).Cost, 0.80);
    EXPECT_EQ(lines.at(1).Price, 11.90);
    EXPECT_EQ(lines.at(1).DefaultPrice, 11.90);
}

TEST_F(StockPasteImportTest, PricesAreRoundedToTheCent) {
    App().ExecSQL("Update MAS_STOCK_PRICE set M_PRICE = 2.345 Where M_PLULINKID = '1001-1001' and M_LEVEL = '2'");
    TStockHeader h = Doc(kPasteOrder);
    ASSERT_TRUE(Paste(h, kPasteOrder, "1001,2\n", "2").Imported);
    EXPECT_EQ(Lines(h.Id), QStringList{"1:1001-1001:2:2.35"});
    // The total is built from the rounded price, 2 x 2.35 = 4.70. Rounding only the sum of 2 x
    // 2.345 would give 4.69.
    EXPECT_DOUBLE_EQ(*h.Total, 4.70);
}

TEST_F(StockPasteImportTest, AFailureHalfWayLeavesTheDocumentAsItWas) {
    TStockHeader h = Doc(kPasteOut);
    AddLine(h, "1001", 1);
    const auto before = docs.ReadHeader(h.Id);
    // The database refuses the second item's line, after the first line's
    // quantity was already changed.
    Stock().ExecSQL("CREATE EXCEPTION E_PASTE_REFUSED 'line refused'");
    // The trigger fires on inserts only, so raising the existing 1001 line and inserting 1002 both
    // go through before 1003 is refused. The exception has to exist before a trigger can name it.
    Stock().ExecSQL("CREATE TRIGGER T_PASTE_REFUSE FOR STK_SLEDGER BEFORE INSERT AS BEGIN "
                    "IF (NEW.S_PLULINKID = '1003-1003') THEN EXCEPTION E_PASTE_REFUSED; END");
    const TPasteResult r = Paste(h, kPasteOut, "1001,5\n1002,1\n1003,1\n1004,1\n");
    EXPECT_FALSE(r.Imported);
    EXPECT_TRUE(r.Error.contains("line refused")) << r.Error.toStdString();
    // Still 1, not 6, and no line for 1002: the work done before the refusal was undone with it.
    EXPECT_EQ(Lines(h.Id), QStringList{"1:1001-1001:1:1.5"});
    const auto after = docs.ReadHeader(h.Id);
    EXPECT_EQ(after->Qty, before->Qty);
    EXPECT_EQ(after->Total, before->Total);
    EXPECT_EQ(after->CostTotal, before->CostTotal);
}

TEST_F(StockPasteImportTest, ADocumentThatTakesNoPasteIsLeftAlone) {
    // A trashed transfer out, a sent order, and a document of the other kind.
    TStockHeader out = Doc(kPasteOut);
    ASSERT_TRUE(docs.TrashDocument(out));
    EXPECT_FALSE(Paste(out, kPasteOut, "1001,1\n").Imported);
    EXPECT_TRUE(docs.ReadLines(out.Id).empty());

    TStockHeader order = Doc(kPasteOrder);
    // Changes the stored status only; the copy in order still has the old one. The first paste
    // must therefore be refused on what the database says, the second with the copy showing P as
    // well.
    Stock().ExecSQL("Update STK_MLEDGER set S_STATUS = 'P' Where S_ID = ?", {order.Id});
    EXPECT_FALSE(Paste(order, kPasteOrder, "1001,1\n").Imported);
    order.Status = "P";
    EXPECT_FALSE(Paste(order, kPasteOrder, "1001,1\n").Imported);
    EXPECT_TRUE(docs.ReadLines(order.Id).empty());

    TStockHeader held = Doc(kPasteOut);
    // The transfer out is held and would take a paste of its own kind; here only the target
    // doesn't match.
    EXPECT_FALSE(Paste(held, kPasteOrder, "1001,1\n").Imported);
    EXPECT_TRUE(docs.ReadLines(held.Id).empty());
}

TEST_F(StockPasteImportTest, ADecimalCommaLocaleChangesNothing) {
    const PasteDecimalComma german;
    TStockHeader h = Doc(kPasteOrder);
    App().ExecSQL("Update MAS_STOCK_PRICE set M_PRICE = 1234.565 Where M_PLULINKID = '1005-1005' and M_LEVEL = '2'");
    // The quoted price is split at its comma like any other text, and everything after the second
    // piece is ignored. The line's price comes from the master, 1234.565 rounded to 1234.57.
    const TPasteResult r = Paste(h, kPasteOrder, "1001\t2.0\n1005,1,\"1.234,50\"\n", "2");
    ASSERT_TRUE(r.Imported) << r.Error.toStdString();
    EXPECT_EQ(Lines(h.Id), (QStringList{"1:1001-1001:2:1.4", "2:1005-1005:1:1234.57"}));
    // "1001<tab>1,5" is code "1001" and quantity "1": the comma splits, never
    // a decimal sign.
    const TPasteResult split = Paste(h, kPasteOrder, "1001\t1,5\n", "2");
    ASSERT_TRUE(split.Imported) << split.Error.toStdString();
    EXPECT_EQ(Lines(h.Id), (QStringList{"1:1001-1001:3:1.4", "2:1005-1005:1:1234.57"}));
    // The second paste added 1 to the 2 already there: 3 x 1.40 + 1234.57 = 1238.77.
    EXPECT_DOUBLE_EQ(*h.Total, 3 * 1.40 + 1234.57);
}

} // namespace
