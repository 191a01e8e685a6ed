// The colours of the sale lines: a changed price, the promotion marks, and
// the stock indicator read from the demo home's stock and item databases.
#include "screen/LineColours.h"
#include "platform/data/Database.h"
#include "shell/dm_FBackend.h"
#include "support/CaseName.h"
#include "support/TillHarness.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace screen;

// Checks the two colour rules of a sale line, then the database reading behind the second one.
// LineMarkColour works on the line's own marks; StockColour works on the balance and levels that
// ReadStockLevels collects from the stock and the item database. In those levels -1 stands for a
// missing row or an empty field. The rule tests need no till, while the reading tests start a demo
// till first, because ReadStockLevels uses its open databases.
struct MarkCase {
    QString name;
    TLineMarks marks;
    LineColour colour;
};

class LineMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(LineMarks, GiveTheLinesColour) { EXPECT_EQ(LineMarkColour(GetParam().marks), GetParam().colour); }

// The marks are, in order, the changed-price flag, the discount type, the with-purchase code and
// the mix-and-match flag. Maroon wins over blue: a changed price shows blue just when no promotion
// mark is there. The flags count only as a capital T, and the type DP gives no colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineMarks,
    ::testing::Values(MarkCase{"plain", {"F", "", "", "F"}, LineColour::None},
                      MarkCase{"changed price", {"T", "", "", "F"}, LineColour::Blue},
                      MarkCase{"changed price mix and match", {"T", "", "", "T"}, LineColour::Maroon},
                      MarkCase{"with purchase", {"F", "", "PWP01", ""}, LineColour::Maroon},
                      MarkCase{"changed price with purchase", {"T", "", "PWP01", ""}, LineColour::Maroon},
                      MarkCase{"disc PW", {"", "PW", "", ""}, LineColour::Maroon},
                      MarkCase{"disc BX", {"", "BX", "", ""}, LineColour::Maroon},
                      MarkCase{"disc MB", {"", "MB", "", ""}, LineColour::Maroon},
                      MarkCase{"disc QP", {"", "QP", "", ""}, LineColour::Maroon},
                      MarkCase{"disc PO", {"T", "PO", "", ""}, LineColour::Maroon},
                      MarkCase{"disc QD", {"", "QD", "", ""}, LineColour::Maroon},
                      MarkCase{"disc by cashier", {"", "DP", "", ""}, LineColour::None},
                      MarkCase{"lower case flag", {"t", "", "", "t"}, LineColour::None}),
    [](const auto &info) { return CaseName({info.param.name}); });

struct StockCase {
    QString name;
    TStockLevels stock;
    LineColour colour;
};

class StockLevels : public ::testing::TestWithParam<StockCase> {};

TEST_P(StockLevels, GiveTheQuantitysColour) { EXPECT_EQ(StockColour(GetParam().stock), GetParam().colour); }

// The three numbers are balance, minimum level and reorder level, tested in that order with strict
// comparisons. With {5, 5, 10} the balance is not below the minimum, but 5 < 10 gives green; with
// {10, 5, 10} neither holds. A missing level of -1 needs no special case, as a balance of zero or
// more is never below it.
INSTANTIATE_TEST_SUITE_P(Cases, StockLevels,
                         ::testing::Values(StockCase{"no stock row", {-1, -1, -1}, LineColour::Red},
                                           StockCase{"sold below zero", {-3, 5, 10}, LineColour::Red},
                                           StockCase{"below minimum", {4, 5, 10}, LineColour::Red},
                                           StockCase{"at minimum below reorder", {5, 5, 10}, LineColour::Green},
                                           StockCase{"below reorder no minimum", {7, -1, 10}, LineColour::Green},
                                           StockCase{"at reorder", {10, 5, 10}, LineColour::None},
                                           StockCase{"zero without levels", {0, -1, -1}, LineColour::None},
                                           StockCase{"plenty", {100, 5, 10}, LineColour::None}),
                         [](const auto &info) { return CaseName({info.param.name}); });

class StockLevelReading : public ::testing::Test {
protected:
    void SetUp() override {
        TillOptions options;
        till = std::make_unique<TillHarness>(options.DemoCashier());
    }
    std::unique_ptr<TillHarness> till;
};

// The balance comes from STK_MOVEMENT by store and item, the two levels from Mas_Stock by item
// alone. A store without a balance row can therefore still have levels.
TEST_F(StockLevelReading, ReadsTheStoresBalanceAndTheItemsLevels) {
    dmFBackEnd->dbGavAppData.ExecSQL(
        QStringLiteral("Update Mas_Stock set M_ORDQTY = 150, M_MINLEVEL = 100 where M_PLULINKID = '1001-1001'"));
    const TStockLevels water = ReadStockLevels(QStringLiteral("S01"), QStringLiteral("1001-1001"));
    EXPECT_EQ(water.balance, 100);
    EXPECT_EQ(water.minLevel, 100);
    EXPECT_EQ(water.reorderQty, 150);
    // 100 is not below the minimum of 100 but is below the reorder level of 150, so the line is
    // green.
    EXPECT_EQ(StockColour(water), LineColour::Green);

    dmFBackEnd->dbGavAppData.ExecSQL(
        QStringLiteral("Update Mas_Stock set M_ORDQTY = null, M_MINLEVEL = null where M_PLULINKID = '1002-1002'"));
    const TStockLevels bread = ReadStockLevels(QStringLiteral("S01"), QStringLiteral("1002-1002"));
    EXPECT_EQ(bread.balance, 40);
    EXPECT_EQ(bread.minLevel, -1) << "an empty level reads as -1";
    EXPECT_EQ(bread.reorderQty, -1);

    EXPECT_EQ(ReadStockLevels(QStringLiteral("S02"), QStringLiteral("1001-1001")).balance, -1)
        << "another store's row is not this store's";
    // The row is deleted first, so the -1 stands for a missing row and not for a stored balance.
    dmFBackEnd->dbGavStkData.ExecSQL(
        QStringLiteral("Delete from STK_MOVEMENT where S_STORE = 'S01' and S_PLULINKID = '1006-1006'"));
    EXPECT_EQ(ReadStockLevels(QStringLiteral("S01"), QStringLiteral("1006-1006")).balance, -1) << "no row of the store";
    // A quote in a link id is a value, not a piece of the statement.
    EXPECT_EQ(ReadStockLevels(QStringLiteral("S01"), QStringLiteral("x' or '1'='1")).balance, -1);

    // An empty balance must not read as 0: with no levels set, 0 gives no colour, while -1 gives
    // red.
    dmFBackEnd->dbGavStkData.ExecSQL(
        QStringLiteral("Update STK_MOVEMENT set S_BALANCE = null where S_PLULINKID = '1002-1002'"));
    EXPECT_EQ(ReadStockLevels(QStringLiteral("S01"), QStringLiteral("1002-1002")).balance, -1)
        << "an empty balance counts as none";
}

// The grid reads the stock at every paint on statements kept prepared: what
// another counter or the back office commits in between is read all the same.
TEST_F(StockLevelReading, ReadsWhatAnotherConnectionCommittedSinceTheLastReading) {
    const QString store = QStringLiteral("S01"), water = QStringLiteral("1001-1001");
    // This first reading matters beyond its value: it runs the statements once, so the readings
    // below are repeats that could show old data if a result or a transaction were kept open.
    ASSERT_EQ(ReadStockLevels(store, water).balance, 100);
    TDatabase stock(QStringLiteral("otherCounterStk")), app(QStringLiteral("otherCounterApp"));
    // Copying the parameters points the second connections at the till's own databases, under
    // aliases of their own. Writing through the till's connections would not show whether other
    // users' changes are seen.
    stock.Params = dmFBackEnd->dbGavStkData.Params;
    app.Params = dmFBackEnd->dbGavAppData.Params;
    stock.ExecSQL(QStringLiteral("Update STK_MOVEMENT set S_BALANCE = 7 where S_STORE = ? and S_PLULINKID = ?"),
                  {store, water});
    app.ExecSQL(QStringLiteral("Update Mas_Stock set M_ORDQTY = 20, M_MINLEVEL = 8 where M_PLULINKID = ?"), {water});
    TStockLevels now = ReadStockLevels(store, water);
    EXPECT_EQ(now.balance, 7);
    EXPECT_EQ(now.minLevel, 8);
    EXPECT_EQ(now.reorderQty, 20);
    // 7 is below both the minimum of 8 and the reorder level of 20; the minimum is tested first,
    // so the colour is red and not green.
    EXPECT_EQ(StockColour(now), LineColour::Red);

    // The item's levels are still there, yet the balance must go back to -1 instead of staying at
    // the 7 read before.
    stock.ExecSQL(QStringLiteral("Delete from STK_MOVEMENT where S_STORE = ? and S_PLULINKID = ?"), {store, water});
    EXPECT_EQ(ReadStockLevels(store, water).balance, -1) << "a row gone since is gone";
    // Both connections are closed before the fixture lets the till go, so they do not hold its
    // databases open.
    stock.Close();
    app.Close();
}

} // namespace
