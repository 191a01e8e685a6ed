// Posting the stock documents to the store's balances: the worked examples
// of each type, two lines of one item, the receiving's weighted average
// cost, the question and the messages, no second posting, and a failure at
// the last line that leaves balances, statuses and lines as they were.
#include "StockFixture.h"

using namespace stock;

namespace {

// Posts stock documents through PostStockDocument and compares the outcome, the messages, the
// caller's header and the stored rows with figures worked out beforehand. A test makes a held
// document, adds its lines and posts it, mostly through Post, then reads the item's movement row
// back with Movement or Num. The two parameterised suites run one test body over a table of cases,
// for the document types and for the average cost. The scripted message box answers the posting's
// question, so a button other than its usual answer has to be queued before the call.
class StockPostingTest : public StockFixture {
public:
    TStockPostResult Post(TStockHeader &h) {
        script.Clear();
        return PostStockDocument(docs, h);
    }
    // Changes an existing row of store S01 only. The item is the link id, such as 1004-1004, not
    // the code typed on a line.
    void SetMovement(const QString &item, double balance, double avgCost) {
        Stock().ExecSQL(
            "update STK_MOVEMENT set S_BALANCE = ?, S_AVGCOST = ? where S_STORE = 'S01' and S_PLULINKID = ?",
            {balance, avgCost, item});
    }
    // A missing row or a null column also reads as 0 here, so an expected 0 alone would not prove
    // that the row exists.
    double Num(const QString &item, const QString &column) { return Movement(item, column).value(0).toDouble(); }
};

TEST_F(StockPostingTest, AReceivingOfAnItemWithoutARowCreatesIt) {
    // Without its row the item has no earlier balance or cost, so 10 received at 2.50 give a cost
    // of 25.00 and an average of 2.5.
    Stock().ExecSQL("delete from STK_MOVEMENT where S_PLULINKID = '1002-1002'");
    TStockHeader h = Held(kReceiving);
    AddLine(h, "1002", 10, 0, 2.50);
    const TStockPostResult r = Post(h);
    ASSERT_EQ(r.Outcome, TStockPostOutcome::Posted) << script.Texts().join(" / ").toStdString();
    // No button is queued, so the script's usual answer accepts the question; the result follows
    // as the second message.
    EXPECT_EQ(script.Texts(),
              (QStringList{"Are you sure want to [UPDATE]?", "Stock receiving updated.\n\r" + h.RefNo}));
    const QVariantList row =
        Movement("1002-1002", "S_BALANCE, S_RECEIVE, S_YRECEIVE, S_RECEIVE_COST, S_YRECEIVE_COST, S_AVGCOST, "
                              "S_LPCOST, S_LPDATE, S_PLUCODE, S_LINKCODE, S_UPDATE");
    // An ASSERT, because the indexing below must not run on a shorter list.
    ASSERT_EQ(row.size(), 11);
    EXPECT_EQ(row[0].toDouble(), 10);
    EXPECT_EQ(row[1].toDouble(), 10);
    EXPECT_EQ(row[2].toDouble(), 10);
    EXPECT_EQ(row[3].toDouble(), 25.00);
    EXPECT_EQ(row[4].toDouble(), 25.00);
    EXPECT_EQ(row[5].toDouble(), 2.5);
    EXPECT_EQ(row[6].toDouble(), 2.5);
    // The purchase date is kept at midnight, while S_UPDATE below keeps the time of day, 10:15.
    EXPECT_EQ(row[7].toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_EQ(row[8].toString(), "1002");
    EXPECT_EQ(row[9].toString(), "1002");
    EXPECT_EQ(row[10].toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(10, 15)));
    EXPECT_EQ(StatusOf(h.Id), "P");
    EXPECT_EQ(LineStatuses(h.Id), QStringList{"P"});
    // The caller's own header is brought up to date as well as the stored one, which is read again
    // below.
    EXPECT_EQ(h.Status, "P");
    EXPECT_EQ(h.UserPost, "C01");
    EXPECT_EQ(docs.ReadHeader(h.Id)->UserPost, "C01");
}

// One line of each type on item 1001 (balance 100): what moves where.
struct TypeCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    QString type;
    double qty, foc, cost;
    // The balance expected after posting, not the change to it.
    double balance;
    // The plain quantity column; the test derives the Y column and both cost columns from it.
    const char *qtyColumn;
    // Signed, and with the free quantity included. They are compared with the whole column, so
    // item 1001 must start with 0 in these columns.
    double qtyAdded, costAdded;
    const char *told;
};

class StockPostingTypeTest : public StockPostingTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(StockPostingTypeTest, MovesTheBalanceAndThePairsOfItsKind) {
    const TypeCase &c = GetParam();
    const QString qtyColumn = QString::fromLatin1(c.qtyColumn);
    // S_RECEIVE becomes S_YRECEIVE. The insert works on a copy, since it changes the string in
    // place.
    const QString yColumn = QString(qtyColumn).insert(2, QLatin1Char('Y'));
    TStockHeader h = Held(c.type);
    AddLine(h, "1001", c.qty, c.foc, c.cost);
    const TStockPostResult r = Post(h);
    ASSERT_EQ(r.Outcome, TStockPostOutcome::Posted) << script.Texts().join(" / ").toStdString();
    // The result carries its message for a transfer out too, although no box shows it there.
    EXPECT_EQ(r.Message, QString::fromLatin1(c.told) + "\n\r" + h.RefNo);
    EXPECT_NEAR(Num("1001-1001", "S_BALANCE"), c.balance, 1e-9);
    EXPECT_NEAR(Num("1001-1001", qtyColumn), c.qtyAdded, 1e-9);
    EXPECT_NEAR(Num("1001-1001", yColumn), c.qtyAdded, 1e-9);
    EXPECT_NEAR(Num("1001-1001", qtyColumn + "_COST"), c.costAdded, 1e-9);
    EXPECT_NEAR(Num("1001-1001", yColumn + "_COST"), c.costAdded, 1e-9);
    // Only a transfer out's screen tells its own message (after printing).
    EXPECT_EQ(script.Texts().size(), c.type == kTransferOut ? 1 : 2);
}

// The return of 3 with 1 free takes 4 off the balance, 100 to 96, and adds 4 x 0.80 = 3.20 to the
// cost. The transfer of 5 with 1 free takes 6, leaving 94, at 4.80.
INSTANTIATE_TEST_SUITE_P(Types, StockPostingTypeTest,
                         ::testing::Values(TypeCase{"Receiving", kReceiving, 10, 0, 0.80, 110, "S_RECEIVE", 10, 8.00,
                                                    "Stock receiving updated."},
                                           TypeCase{"ReturnWithFree", kReturnOutward, 3, 1, 0.80, 96, "S_RETURN", 4,
                                                    3.20, "Stock return outward updated."},
                                           TypeCase{"AdjustmentDown", kAdjustment, -2, 0, 0.80, 98, "S_ADJUST", -2,
                                                    -1.60, "Stock adjustment updated."},
                                           TypeCase{"TransferOut", kTransferOut, 5, 1, 0.80, 94, "S_TRFOUT", 6, 4.80,
                                                    "Stock transfer updated."}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StockPostingTest, AnImportedReceivingPostsWhatCameNotTheShortQuantity) {
    TStockHeader h = Held(kReceiving);
    // Saved before the line is made, as this mark is what makes the receiving an imported one.
    h.ShipPost = QStringLiteral("DOWNLOADED");
    ASSERT_TRUE(docs.SaveHeader(h));
    auto line = docs.NewLine(h);
    ASSERT_TRUE(line);
    ASSERT_TRUE(docs.EnterCode(h, *line, "1001"));
    line->SentQty = 10;
    line->Qty = 8;
    ASSERT_TRUE(docs.SaveLine(h, *line));
    // Saving the line works out 8 - 10 = -2. Were that added like a free quantity, the balance
    // would end at 106 instead of 108.
    ASSERT_EQ(line->Foc, -2.0);
    ASSERT_EQ(Post(h).Outcome, TStockPostOutcome::Posted);
    EXPECT_EQ(Num("1001-1001", "S_BALANCE"), 108);
    EXPECT_EQ(Num("1001-1001", "S_RECEIVE"), 8);
}

TEST_F(StockPostingTest, TwoLinesOfOneItemBothReachItsRow) {
    TStockHeader h = Held(kAdjustment);
    AddLine(h, "1001", 3);
    // The bar code of item 1001, so both lines meet in one row: 100 + 3 + 4 = 107. A second line
    // working from the balance before the posting would leave 104.
    AddLine(h, "9555000010012", 4);
    ASSERT_EQ(Post(h).Outcome, TStockPostOutcome::Posted);
    EXPECT_EQ(Num("1001-1001", "S_BALANCE"), 107);
    EXPECT_EQ(Num("1001-1001", "S_ADJUST"), 7);
}

struct AverageCase {
    const char *name;
    // The first two are the row before posting, the next two the line received, and the last the
    // average cost expected afterwards.
    double onHand, avgCost, received, cost, average;
};

class StockAverageCostTest : public StockPostingTest, public ::testing::WithParamInterface<AverageCase> {};

TEST_P(StockAverageCostTest, IsTheWeightedAverageOfStockOnHandAndGoodsReceived) {
    const AverageCase &c = GetParam();
    SetMovement("1004-1004", c.onHand, c.avgCost);
    TStockHeader h = Held(kReceiving);
    AddLine(h, "1004", c.received, 0, c.cost);
    ASSERT_EQ(Post(h).Outcome, TStockPostOutcome::Posted);
    EXPECT_NEAR(Num("1004-1004", "S_AVGCOST"), c.average, 1e-9);
    // The last purchase cost is the line's own cost, not the new average.
    EXPECT_EQ(Num("1004-1004", "S_LPCOST"), c.cost);
    EXPECT_EQ(Num("1004-1004", "S_BALANCE"), c.onHand + c.received);
}

// Weighted: (30 x 1.00 + 10 x 5.00) / 40 = 2.00. With nothing or less on hand the old cost has no
// weight and the received cost is taken; weighing -4 in would give about 3.67.
INSTANTIATE_TEST_SUITE_P(Stock, StockAverageCostTest,
                         ::testing::Values(AverageCase{"HalfAndHalf", 10, 2.00, 10, 3.00, 2.50},
                                           AverageCase{"Weighted", 30, 1.00, 10, 5.00, 2.00},
                                           AverageCase{"NoneOnHand", 0, 2.00, 10, 3.00, 3.00},
                                           AverageCase{"BelowZeroOnHand", -4, 2.00, 10, 3.00, 3.00}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StockPostingTest, ADocumentIsPostedOnceOnly) {
    TStockHeader h = Held(kAdjustment);
    AddLine(h, "1001", 5);
    TStockHeader second = h; // another screen's copy, still on hold
    ASSERT_EQ(Post(h).Outcome, TStockPostOutcome::Posted);
    // The header already says P, so the posting stops before the question.
    EXPECT_EQ(Post(h).Outcome, TStockPostOutcome::NotHeld);
    EXPECT_TRUE(script.Texts().isEmpty());
    // The copy still shows it held: it is asked, and finds it posted.
    EXPECT_EQ(Post(second).Outcome, TStockPostOutcome::NotHeld);
    // The stale copy takes over the stored status. A second posting would have made the balance
    // 110.
    EXPECT_EQ(second.Status, "P");
    EXPECT_EQ(Num("1001-1001", "S_BALANCE"), 105);
}

TEST_F(StockPostingTest, ANoChangesNothing) {
    TStockHeader h = Held(kAdjustment);
    AddLine(h, "1001", 5);
    // PostStockDocument is called directly because Post would clear the script again after the
    // button is queued.
    script.Clear();
    script.QueueButton(ui::mbNo);
    EXPECT_EQ(PostStockDocument(docs, h).Outcome, TStockPostOutcome::Declined);
    EXPECT_EQ(StatusOf(h.Id), "H");
    EXPECT_EQ(Num("1001-1001", "S_BALANCE"), 100);
}

TEST_F(StockPostingTest, OrdersAreNeverPosted) {
    auto order = docs.CreateHeader(kStockOrder);
    ASSERT_TRUE(order);
    // The order is on hold, so it is its type that keeps it from being posted, and no question is
    // asked.
    EXPECT_EQ(Post(*order).Outcome, TStockPostOutcome::NotHeld);
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_EQ(StatusOf(order->Id), "H");
}

// The engine refuses the last line's item: nothing of the posting stays.
TEST_F(StockPostingTest, AFailureAtTheLastLineLeavesEverythingAsBefore) {
    // A row of item 1002 is refused once S_UPDATE is filled, which the posting does; rows of other
    // items pass.
    Stock().ExecSQL("alter table STK_MOVEMENT add constraint STK_TEST_REFUSE check "
                    "(S_PLULINKID <> '1002-1002' or S_UPDATE is null)");
    TStockHeader h = Held(kReceiving);
    AddLine(h, "1001", 10, 0, 1.00);
    AddLine(h, "1003", 5, 0, 7.00);
    // Added last, so that the lines before it have work to be undone when this one fails.
    AddLine(h, "1002", 1, 0, 2.00);
    const QVariantList water = Movement("1001-1001", "S_BALANCE, S_AVGCOST, S_RECEIVE, S_LPCOST");
    const TStockPostResult r = Post(h);
    EXPECT_EQ(r.Outcome, TStockPostOutcome::Failed);
    // The question, then the error.
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
    EXPECT_TRUE(script.LastText().endsWith("\n\r* Data rollback *")) << script.LastText().toStdString();
    EXPECT_TRUE(script.LastText().contains("STK_TEST_REFUSE")) << script.LastText().toStdString();
    EXPECT_EQ(Movement("1001-1001", "S_BALANCE, S_AVGCOST, S_RECEIVE, S_LPCOST"), water);
    EXPECT_EQ(Num("1003-1003", "S_BALANCE"), 25);
    EXPECT_EQ(StatusOf(h.Id), "H");
    EXPECT_EQ(LineStatuses(h.Id), (QStringList{"H", "H", "H"}));
    // The caller's copy must stay on hold too, or a later attempt with it would be turned away as
    // not held.
    EXPECT_EQ(h.Status, "H");
    EXPECT_TRUE(docs.ReadHeader(h.Id)->UserPost.isEmpty());
}

// A line that came without an item (say, from a file) stops the posting.
TEST_F(StockPostingTest, ALineWithoutAnItemIsNotPosted) {
    TStockHeader h = Held(kAdjustment);
    AddLine(h, "1001", 2);
    // Written straight to the table, because a line entered through the document would have its
    // item looked up.
    Stock().ExecSQL("insert into STK_SLEDGER (S_ID, S_SEQNO, S_STATUS, S_BARCODE, S_QTY) values (?, 2, 'H', 'X9', 1)",
                    {h.Id});
    EXPECT_EQ(Post(h).Outcome, TStockPostOutcome::Failed);
    EXPECT_TRUE(script.LastText().contains("X9")) << script.LastText().toStdString();
    // The good line before it is not posted either; alone it would have made 102.
    EXPECT_EQ(Num("1001-1001", "S_BALANCE"), 100);
    EXPECT_EQ(StatusOf(h.Id), "H");
}

} // namespace
