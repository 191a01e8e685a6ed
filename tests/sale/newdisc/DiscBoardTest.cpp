// The discount board of the promotion engine: what each kind of working row
// reads as, and which rows of which sale it shows in what order.
#include "support/TempDatabase.h"

#include "screen/DiscBoard.h"

#include <gtest/gtest.h>

namespace {

using screen::TDiscBoardRow;

// One working row, the currency symbol to show it with, and the four texts expected from it.
struct BoardCase {
    const char *name;
    TDiscBoardRow row;
    const char *symbol;
    // caption | description | promotion | balance
    const char *expected;
};

// Joins the four texts into one string, so a single comparison covers the whole entry and a
// failure shows all of it.
QString Texts(const TOfferEntry &e) {
    return QStringList{e.Barcode, e.Description, e.Promotion, e.Balance}.join(QLatin1Char('|'));
}

// Both descriptions carry stray spaces on purpose: the expected texts have none, so the board must
// trim them. The first case does the same with its code.
TDiscBoardRow Row(const char *code, const char *kind, const char *qualify, int min, int max, double reward, int balQty,
                  double balAmt) {
    TDiscBoardRow r;
    r.promCode = QString::fromLatin1(code);
    r.salesDiscType = QString::fromLatin1(kind);
    r.qualifyType = QString::fromLatin1(qualify);
    r.desc = QStringLiteral("MINERAL WATER ANY 3 FOR 4.00   ");
    r.pluDesc = QStringLiteral("  CHOCOLATE BAR 50G ");
    r.minQty = min;
    r.maxQty = max;
    r.rewardAmt = reward;
    r.balQty = balQty;
    r.balAmt = balAmt;
    return r;
}

TEST(DiscBoard, EachKindOfRowReadsAsItsOfferAndBalance) {
    // The balance follows the format "#0.00", so 17.6 reads 17.60, while the reward price is shown
    // as short as it goes: 7 and 6.5. An empty symbol leaves its gap, hence two spaces in "+
    // 3.00". For per item rows, the maximum against the minimum picks the wording: equal gives no
    // limit, below gives BUY FIRST, above names the limit.
    const BoardCase cases[] = {
        {"item promotion, units still to buy", Row("0000200001 ", "I", "Q", 3, 3, 4, 1, 0), "",
         "0000200001|[ ITEM DISCOUNT ]|MINERAL WATER ANY 3 FOR 4.00|+ 1"},
        {"bill discount, amount still to spend", Row("0000200005", "S", "V", 0, 0, 0, 0, 12.5), "$",
         "0000200005|[ BILL DISCOUNT ]|MINERAL WATER ANY 3 FOR 4.00|+ $ 12.50"},
        {"amount without a symbol", Row("0000200005", "S", "V", 0, 0, 0, 0, 3), "",
         "0000200005|[ BILL DISCOUNT ]|MINERAL WATER ANY 3 FOR 4.00|+  3.00"},
        {"per item, min equals max", Row("0000200003", "O", "Q", 2, 2, 7, 1, 0), "RM",
         "0000200003|CHOCOLATE BAR 50G|BUY 2 @RM7|+ 1"},
        {"per item, max below min", Row("0000200003", "O", "Q", 2, 1, 6.5, 1, 0), "",
         "0000200003|CHOCOLATE BAR 50G|BUY FIRST 2 @6.5|+ 1"},
        {"per item, max above min", Row("0000200003", "O", "Q", 2, 6, 7, 1, 0), "$",
         "0000200003|CHOCOLATE BAR 50G|BUY 2 @$7 (LIMITED 6 UNIT)|+ 1"},
        {"per item by value: purchase with purchase", Row("0000200004", "O", "V", 1, 1, 5, 0, 17.6), "$",
         "0000200004|CHOCOLATE BAR 50G|PWP @$5 (LIMITED 1 UNIT)|+ $ 17.60"},
    };
    for (const BoardCase &c : cases)
        EXPECT_EQ(Texts(screen::DiscBoardEntry(c.row, QString::fromLatin1(c.symbol), QStringLiteral("#0.00"))),
                  QString::fromLatin1(c.expected))
            << c.name;
}

// GoogleTest builds a new fixture object for each test, so each starts with its own database and
// dropping a table in one does not reach the others.
class DiscBoardRows : public ::testing::Test {
protected:
    TempDatabase front{QStringLiteral("DISCBOARD"),
                       {TempDatabase::DbScript(QStringLiteral("domains.sql")),
                        TempDatabase::DbScript(QStringLiteral("sales.sql")),
                        TempDatabase::DbScript(QStringLiteral("frontpos.sql"))}};

    // Store and kind are fixed; counter, transaction, priority and balances vary. The order of the
    // calls counts, since rows of equal priority are expected in the order they were entered.
    void Promo(const char *ctr, int trans, const char *code, int priority, int balQty, double balAmt) {
        front.Db().ExecSQL(QStringLiteral("insert into PRCS_SALESDISC (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_PROMCODE, "
                                          "PM_SALESDISCTYPE, PM_DESC, PM_PRIORITY, PM_BALQTY, PM_BALAMT) "
                                          "values ('S01', ?, ?, ?, 'I', ?, ?, ?, ?)"),
                           {QString::fromLatin1(ctr), trans, QString::fromLatin1(code),
                            QStringLiteral("PROMO ") + QString::fromLatin1(code), priority, balQty, balAmt});
    }
    // Reduces each entry to its code and balance, which is enough to check choice and order. No
    // symbol is passed, so an amount reads "+  5.50" with two spaces.
    QStringList Board(const char *ctr, int trans) {
        QStringList out;
        for (const TOfferEntry &e :
             screen::DiscBoardEntries(front.Db(), QStringLiteral("S01"), QString::fromLatin1(ctr), trans, QString(),
                                      QStringLiteral("#0.00")))
            out << e.Barcode + QLatin1Char(' ') + e.Balance;
        return out;
    }
};

TEST_F(DiscBoardRows, ShowsTheSalesRowsStillShortByPriorityThenEntryOrder) {
    // Entered first but with priority 2, so it must come last; plain entry order would put it on
    // top.
    Promo("C01", 7, "P1LATE", 2, 1, 0);
    Promo("C01", 7, "P2DONE", 1, 0, 0);    // reached: not shown
    Promo("C01", 7, "P3EARLY", 1, 0, 5.5); // short by an amount
    Promo("C01", 8, "OTHERTRANS", 1, 2, 0);
    Promo("C02", 7, "OTHERCTR", 1, 2, 0);
    Promo("C01", 7, "P4EARLY", 1, 2, 0);
    Promo("C01", 7, "P5NEG", 1, -1, -2); // a balance below nothing is reached

    // P3EARLY and P4EARLY share priority 1 and keep their entry order. The rows of transaction 8
    // and counter C02 are short too, but belong to other sales.
    EXPECT_EQ(Board("C01", 7), (QStringList{"P3EARLY +  5.50", "P4EARLY + 2", "P1LATE + 1"}));
    EXPECT_TRUE(Board("C01", 9).isEmpty()) << "an empty sale has an empty board";
}

TEST_F(DiscBoardRows, AFailingReadLeavesAnEmptyBoardInsteadOfAnError) {
    Promo("C01", 7, "P1", 1, 1, 0);
    // The row entered above would show on the board, so an empty result can come only from the
    // failed read. An exception escaping from it would fail the test.
    front.Db().ExecSQL(QStringLiteral("drop table PRCS_SALESDISC"));
    EXPECT_TRUE(Board("C01", 7).isEmpty());
}

} // namespace
