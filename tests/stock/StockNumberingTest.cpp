// Reference numbers per store and document type: ten digits, the first one,
// the wrap after 9999999999, the document key, counters kept apart from the
// sale's GST number, and no document when no number can be drawn.
#include "StockFixture.h"

#include "stock/StockNumbering.h"

namespace {

// One stored counter value and the number that has to follow it. An empty next means that no
// number can be made from the stored text.
struct AfterCase {
    const char *name;
    const char *stored;
    const char *next;
};

class StockRefNoAfterTest : public ::testing::TestWithParam<AfterCase> {};

// Calls the pure step from one number to the next without a database, so these rows fix the
// padding and the wrap apart from the counter table.
TEST_P(StockRefNoAfterTest, GivesTheNextNumber) {
    EXPECT_EQ(StockRefNoAfter(QString::fromLatin1(GetParam().stored)), QString::fromLatin1(GetParam().next));
}

// Spaces around the stored value are dropped and the result is filled up to ten digits, so " 12 "
// gives 0000000013. A value that is blank after trimming counts as no number drawn yet and starts
// at 1, while "12A" gives an empty string instead of a guess.
INSTANTIATE_TEST_SUITE_P(
    Numbers, StockRefNoAfterTest,
    ::testing::Values(AfterCase{"Empty", "", "0000000001"}, AfterCase{"Blank", "   ", "0000000001"},
                      AfterCase{"First", "0000000001", "0000000002"}, AfterCase{"Unpadded", " 12 ", "0000000013"},
                      AfterCase{"BeforeTheLast", "9999999998", "9999999999"},
                      AfterCase{"TheLastWraps", "9999999999", "0000000001"}, AfterCase{"NoNumber", "12A", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The store stands at both ends of the key with type and number between them, so the same number
// under R and A makes two different keys.
TEST(StockDocumentKey, IsStoreTypeNumberStore) {
    EXPECT_EQ(StockDocumentKey("0001", "R", "0000000012"), "0001-R-0000000012-0001");
    EXPECT_EQ(StockDocumentKey("0001", "A", "0000000012"), "0001-A-0000000012-0001");
}

using NextStockRefNoTest = StockFixture;

// R in S01 reaches 2 while A in S01 and R in S02 still begin at 1, which shows that store and type
// together pick the counter. The row is then set just below the end to reach the wrap in two
// draws.
TEST_F(NextStockRefNoTest, CountsPerStoreAndTypeAndWrapsAfterTheLast) {
    EXPECT_EQ(NextStockRefNo(Stock(), "S01", "R"), "0000000001");
    EXPECT_EQ(NextStockRefNo(Stock(), "S01", "R"), "0000000002");
    EXPECT_EQ(NextStockRefNo(Stock(), "S01", "A"), "0000000001");
    EXPECT_EQ(NextStockRefNo(Stock(), "S02", "R"), "0000000001");
    Stock().ExecSQL("update STK_REFERENCE set S_REFNO = '9999999998' where S_STORE_FROM = 'S01' and S_DOCUMENT = 'R'");
    EXPECT_EQ(NextStockRefNo(Stock(), "S01", "R"), "9999999999");
    EXPECT_EQ(NextStockRefNo(Stock(), "S01", "R"), "0000000001");
    // The row keeps the number last handed out, not the next one: after the wrap it holds the same
    // 0000000001 that was returned.
    EXPECT_EQ(Stock()
                  .SelectValue("select S_REFNO from STK_REFERENCE where S_STORE_FROM = 'S01' and S_DOCUMENT = 'R'")
                  .toString(),
              "0000000001");
    // The wrap is an ordinary step and raises no message.
    EXPECT_TRUE(script.Texts().isEmpty());
}

// The row under GST- has document type 0. Drawing type R for the same store code has to start a
// row of its own at 1 and leave 41 where it was.
TEST_F(NextStockRefNoTest, LeavesTheGstNumberAlone) {
    Stock().ExecSQL("insert into STK_REFERENCE (S_STORE_FROM, S_DOCUMENT, S_REFNO) values ('GST-', '0', '0000000041')");
    EXPECT_EQ(NextStockRefNo(Stock(), "GST-", "R"), "0000000001");
    EXPECT_EQ(Stock()
                  .SelectValue("select S_REFNO from STK_REFERENCE where S_STORE_FROM = 'GST-' and S_DOCUMENT = '0'")
                  .toString(),
              "0000000041");
}

// A store code with quotes and the SQL it might carry is only a value.
TEST_F(NextStockRefNoTest, TakesAnyStoreCodeAsAValue) {
    EXPECT_EQ(NextStockRefNo(Stock(), "S'1; --", "R"), "0000000001");
    // The doubled quote in the SQL literal stands for a single one, so this counts rows with the
    // exact code that was passed in above.
    EXPECT_EQ(Stock().SelectValue("select count(*) from STK_REFERENCE where S_STORE_FROM = 'S''1; --'").toInt(), 1);
}

TEST_F(NextStockRefNoTest, NoNumberNoDocumentAndTheUserIsToldWhy) {
    // BROKEN cannot be counted on from, so the draw has to fail.
    Stock().ExecSQL("insert into STK_REFERENCE (S_STORE_FROM, S_DOCUMENT, S_REFNO) values ('S01', 'R', 'BROKEN')");
    EXPECT_TRUE(NextStockRefNo(Stock(), "S01", "R").isEmpty());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages.front().type, ui::MsgType::Error);
    EXPECT_FALSE(script.LastText().isEmpty());
    script.Clear();
    // The message count was cleared just before, so the single message here belongs to this call.
    // No header row is written without a number.
    EXPECT_FALSE(docs.CreateHeader("R").has_value());
    EXPECT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(Stock().SelectValue("select count(*) from STK_MLEDGER").toInt(), 0);
    // The unreadable counter stays as it was; a failed draw does not restart it at 1.
    EXPECT_EQ(Stock()
                  .SelectValue("select S_REFNO from STK_REFERENCE where S_STORE_FROM = 'S01' and S_DOCUMENT = 'R'")
                  .toString(),
              "BROKEN");
}

} // namespace
