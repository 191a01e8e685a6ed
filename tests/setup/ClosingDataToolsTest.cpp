// The closing data tools on the demo home's databases: each mode's change
// and refusal, the texts they show, and a failure midway that leaves every
// database (history included) as it was.
#include "setup/ClosingDataTools.h"

#include "support/ZToolsFixture.h"

namespace {

// Drives the closing data tools through their four modes on the fixture's databases and checks the
// outcome, the text shown and the rows left behind. The tables of a day differ in their column
// names, so a DayTable carries those names and the helpers build their inserts and counts from it.
// AddCopiedDay puts one row into each table of a day and DayRows counts them in a fixed order, so
// Each(1) stands for a whole day and Each(0) for one that is gone. The parameterized tests make
// one statement fail and expect the earlier state back.
struct DayTable {
    const char *table, *store, *counter, *date;
};
// The closed day's tables of the stock database, then the history's audit.
const DayTable kStockSaleTables[] = {
    {"POS_PAYMENT", "PYMT_STORE", "PYMT_CTRNO", "PYMT_CLOSEDATE"},
    {"POS_PAYMENT_EFT", "EFT_STORE", "EFT_CTRNO", "EFT_CLOSEDATE"},
    {"POS_PAYSUMM", "PYSUMM_STORE", "PYSUMM_CTRNO", "PYSUMM_CLOSEDATE"},
    {"POS_SALES", "SALES_STORE", "SALES_CTRNO", "SALES_CLOSEDATE"},
    {"POS_SALESDTL", "SDTL_STORE", "SDTL_CTRNO", "SDTL_CLOSEDATE"},
    {"POS_SUBDTL", "SD_STORE", "SD_CTRNO", "SD_CLOSEDATE"},
    {"POS_TRANSVOID", "TV_STORE", "TV_CTRNO", "TV_CLOSEDATE"},
};
// Also in the stock database, but kept out of the list above so that a test can set up a closing
// record without sales, or sales without a closing record.
const DayTable kCloseInfo{"POS_CLOSEINFO", "CI_STORE", "CI_CTRNO", "CI_CLOSEDATE"};
// This table is in the history database, so it goes with History() and not Stock(). Its counter
// column is AUD_CODE.
const DayTable kCtrAudit{"CTRAUDIT", "AUD_STORE", "AUD_CODE", "AUD_CLOSEDATE"};

QString N(const char *s) { return QString::fromLatin1(s); }

// The messages show this day first, as 09/03/2026.
const QDate kDay(2026, 3, 9);
const QString kCrLf = QStringLiteral("\r\n");

class ClosingDataToolsTest : public ZToolsFixture {
public:
    // Gives a tools object by value on each call, so a test can run it in one expression after its
    // rows are set up.
    TClosingDataTools Tools() { return TClosingDataTools::Of(context); }

    // The default gross of 1234.5 is shown as 1,234.50, so the report test also covers the
    // thousands separator and the padding to two decimals.
    void AddCloseInfo(const QString &store, const QString &ctr, const QDate &day, double gross = 1234.5,
                      double net = 1000) {
        Insert(
            Stock(), N(kCloseInfo.table),
            {{"CI_STORE", store}, {"CI_CTRNO", ctr}, {"CI_CLOSEDATE", day}, {"CI_GROSS", gross}, {"CI_NETSALES", net}});
    }
    void AddAudit(const QString &store, const QString &ctr, const QDate &day) {
        Insert(History(), N(kCtrAudit.table),
               {{"AUD_STORE", store}, {"AUD_CODE", ctr}, {"AUD_CLOSEDATE", day}, {"AUD_ZCTRNO", 3}});
    }
    // Fills only the store, counter and close date, the three columns by which RowsOf finds a row
    // again.
    void AddSaleRow(const DayTable &t, const QString &store, const QString &ctr, const QDate &day) {
        // The day end stamps the close date on timestamps; a time of day
        // must not hide a row from its day.
        Insert(Stock(), N(t.table),
               {{N(t.store), store}, {N(t.counter), ctr}, {N(t.date), QDateTime(day, QTime(0, 0))}});
    }
    // A closed day that the day end copied whole.
    void AddCopiedDay(const QString &store, const QString &ctr, const QDate &day) {
        // Afterwards DayRows gives nine ones: closing record, audit and the seven sale tables.
        AddCloseInfo(store, ctr, day);
        AddAudit(store, ctr, day);
        for (const DayTable &t : kStockSaleTables) AddSaleRow(t, store, ctr, day);
    }

    // Table and column names are put into the text because they cannot be bound as parameters; the
    // values are bound. The cast drops the time of day, so a row stamped 23:59 still counts for
    // its date.
    int RowsOf(TDatabase &db, const DayTable &t, const QString &store, const QString &ctr, const QDate &day) {
        return Count(db,
                     QStringLiteral("select count(*) from %1 where %2 = ? and %3 = ? and cast(%4 as date) = ?")
                         .arg(N(t.table), N(t.store), N(t.counter), N(t.date)),
                     {store, ctr, day});
    }
    // Rows of every table of the day: closing record, audit, sale tables.
    std::vector<int> DayRows(const QString &store, const QString &ctr, const QDate &day) {
        // The order is closing record, audit, then kStockSaleTables. Two results can be compared
        // as whole vectors only because it is fixed.
        std::vector<int> rows{RowsOf(Stock(), kCloseInfo, store, ctr, day),
                              RowsOf(History(), kCtrAudit, store, ctr, day)};
        for (const DayTable &t : kStockSaleTables) rows.push_back(RowsOf(Stock(), t, store, ctr, day));
        return rows;
    }
    // The 2 stands for the closing record and the audit, which are not in the array; with seven
    // sale tables the vector has nine entries. The size follows the array when a table is added.
    // The round brackets matter: braces would make a list of two values.
    static std::vector<int> Each(int n) { return std::vector<int>(2 + std::size(kStockSaleTables), n); }

    // The defaults are the logged-in store and counter. A change date left out is an invalid
    // QDate, which will do for the modes that move nothing.
    TClosingDataInput Input(const QDate &closing, const QDate &changeTo = {}, const QString &store = "S01",
                            const QString &terminal = "C01") {
        return {closing, changeTo, store, terminal};
    }
};

TEST(ClosingDataLayoutTest, EachModeShowsItsInputs) {
    struct Case {
        int mode;
        bool closingDate;
        const char *label;
        bool changeTo, storeAndTerminal, resetLabel;
    } cases[] = {
        {1, true, "Closing Date", false, true, false},
        {2, true, "Closing Date", true, true, false},
        {3, true, "Until Closing Date", false, false, false},
        {4, false, "", false, false, true},
    };
    for (const Case &c : cases) {
        const TClosingDataLayout l = ClosingDataLayoutFor(c.mode);
        EXPECT_EQ(l.ClosingDate, c.closingDate) << c.mode;
        // Mode 4 shows no closing date, so its label is left unchecked.
        if (c.closingDate) {
            EXPECT_EQ(l.ClosingDateLabel, N(c.label)) << c.mode;
        }
        EXPECT_EQ(l.ChangeTo, c.changeTo) << c.mode;
        EXPECT_EQ(l.StoreAndTerminal, c.storeAndTerminal) << c.mode;
        EXPECT_EQ(l.ResetLabel, c.resetLabel) << c.mode;
    }
    const QDate today(2026, 3, 10);
    for (int mode : {1, 2}) {
        // Deleting and changing start from today and the day before: 10 and 9 March 2026.
        EXPECT_EQ(ClosingDataDatesFor(mode, today).ClosingDate, today);
        EXPECT_EQ(ClosingDataDatesFor(mode, today).ChangeTo, QDate(2026, 3, 9));
    }
    for (int mode : {3, 4}) {
        // Clearing and resetting start a year back: 10 March 2025, with the day before it as the
        // other date.
        EXPECT_EQ(ClosingDataDatesFor(mode, today).ClosingDate, QDate(2025, 3, 10));
        EXPECT_EQ(ClosingDataDatesFor(mode, today).ChangeTo, QDate(2025, 3, 9));
    }
}

TEST_F(ClosingDataToolsTest, ListsStoresAndTheStoresTerminals) {
    auto tools = Tools();
    QStringList stores, terminals;
    for (const auto &s : tools.Stores()) stores << s.Code;
    for (const auto &t : tools.Terminals(QStringLiteral("S01"))) terminals << t.Code;
    EXPECT_TRUE(stores.contains(QStringLiteral("S01")));
    // Compares the list with a sorted copy of itself, which checks the order without fixing which
    // stores the demo home has.
    EXPECT_EQ(stores, [&] {
        QStringList sorted = stores;
        sorted.sort();
        return sorted;
    }());
    EXPECT_EQ(terminals, (QStringList{"C01", "C02"}));
    EXPECT_TRUE(tools.Terminals(QStringLiteral("NOPE")).empty());
    EXPECT_EQ(tools.LoggedStore(), QStringLiteral("S01"));
    EXPECT_EQ(tools.LoggedCounter(), QStringLiteral("C01"));
}

TEST_F(ClosingDataToolsTest, DeleteOnACopiedDayReportsItAndDeletesNothing) {
    AddCopiedDay("S01", "C01", kDay);
    const TClosingRunOutcome outcome =
        Tools().Run(1, QStringLiteral("&1. Delete Not Completed Closing Data"), Input(kDay));
    // Done does not mean that rows were deleted. A run that only reports what it found ends with
    // it too.
    EXPECT_EQ(outcome, TClosingRunOutcome::Done);
    // Must stop the test on failure, as the lines below index both messages: the question and the
    // report.
    ASSERT_EQ(script.messages.size(), 2u) << script.Texts().join(" / ").toStdString();
    // The caption given to Run goes into the question unchanged, with its number and shortcut
    // mark.
    EXPECT_EQ(script.messages[0].text, QStringLiteral("Are you sure wamt to &1. Delete Not Completed Closing Data?"));
    EXPECT_EQ(script.messages[0].buttons, ui::mbYes | ui::mbNo);
    EXPECT_EQ(script.messages[1].type, ui::MsgType::Information);
    // Five of the seven sale tables get a line. POS_PAYMENT_EFT and POS_SUBDTL hold rows here too
    // but are not named.
    EXPECT_EQ(script.messages[1].text, "09/03/2026 Data Found !" + kCrLf + kCrLf + "Gross Sales = 1,234.50" + kCrLf +
                                           "Net Sales = 1,000.00" + kCrLf + kCrLf + "[ POS_Payment Data ] : OK !" +
                                           kCrLf + "[ POS_PaySumm Data ] : OK !" + kCrLf + "[ POS_Sales Data ] : OK !" +
                                           kCrLf + "[ POS_SalesDtl Data ] : OK !" + kCrLf +
                                           "[ POS_TransVoid Data ] : OK !" + kCrLf);
    EXPECT_EQ(DayRows("S01", "C01", kDay), Each(1));
}

TEST_F(ClosingDataToolsTest, DayCountsAsCopiedByItsSaleTablesNotByTheClosingRecord) {
    // Besides the closing record only card-terminal and sub-detail rows,
    // which the check does not look at: the day is not taken as copied.
    AddCloseInfo("S01", "C01", kDay, 10, 8);
    // Index 1 is POS_PAYMENT_EFT and index 5 below is POS_SUBDTL. Tests pick tables by position,
    // so reordering the array changes what they prove.
    AddSaleRow(kStockSaleTables[1], "S01", "C01", kDay);
    AddSaleRow(kStockSaleTables[5], "S01", "C01", kDay);
    const TClosingDataTools::TCheck check = Tools().DayDataCheck("S01", "C01", kDay);
    EXPECT_FALSE(check.Found);
    // The amounts of the closing record are shown even though the day is not found, with no table
    // line after them.
    EXPECT_EQ(check.Text, "Gross Sales = 10.00" + kCrLf + "Net Sales = 8.00" + kCrLf + kCrLf);
    // Another counter's or another day's sales are not this day's.
    AddSaleRow(kStockSaleTables[3], "S01", "C02", kDay);
    // POS_SALES is a table the check does look at. This row misses by the date alone and the one
    // before by the counter alone, so both parts of the key are proved.
    AddSaleRow(kStockSaleTables[3], "S01", "C01", kDay.addDays(1));
    EXPECT_FALSE(Tools().DayDataCheck("S01", "C01", kDay).Found);
}

TEST_F(ClosingDataToolsTest, DeleteNotCompletedRemovesOnlyThatDaysClosingRecordAndAudit) {
    AddCloseInfo("S01", "C01", kDay);
    AddAudit("S01", "C01", kDay);
    // Neighbours: another counter the same day, the same counter the day before.
    AddCloseInfo("S01", "C02", kDay);
    AddAudit("S01", "C02", kDay);
    // Each neighbour differs from the deleted day in one part of the key, so a delete that left
    // out the counter or the date would take one of them along.
    AddCloseInfo("S01", "C01", kDay.addDays(-1));
    AddAudit("S01", "C01", kDay.addDays(-1));

    EXPECT_EQ(Tools().Run(1, "Delete", Input(kDay)), TClosingRunOutcome::Done);
    EXPECT_EQ(script.LastText(), QStringLiteral("Data Deleting --> Complete"));
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Information);
    EXPECT_EQ(RowsOf(Stock(), kCloseInfo, "S01", "C01", kDay), 0);
    EXPECT_EQ(RowsOf(History(), kCtrAudit, "S01", "C01", kDay), 0);
    for (auto [ctr, day] : {std::pair{"C02", kDay}, std::pair{"C01", kDay.addDays(-1)}}) {
        EXPECT_EQ(RowsOf(Stock(), kCloseInfo, "S01", ctr, day), 1) << ctr;
        EXPECT_EQ(RowsOf(History(), kCtrAudit, "S01", ctr, day), 1) << ctr;
    }
}

TEST_F(ClosingDataToolsTest, DeleteWithoutClosingDataSaysWhatIsMissing) {
    struct Case {
        bool closeInfo, audit;
        QString text;
    } cases[] = {
        {false, false,
         "09/03/2026 Data Not Found !" + kCrLf + kCrLf + "[ POS_CloseInfo Data ] : Error !" + kCrLf +
             "[ CTRAudit Data ] : Error !" + kCrLf},
    };
    for (const Case &c : cases) {
        // Drops the messages of earlier runs, so that the last text can only come from this one.
        script.Clear();
        EXPECT_EQ(Tools().Run(1, "Delete", Input(kDay)), TClosingRunOutcome::Done);
        EXPECT_EQ(script.LastText(), c.text);
        EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
    }
    // Either of the two is enough to delete what there is.
    AddAudit("S01", "C01", kDay);
    script.Clear();
    EXPECT_EQ(Tools().Run(1, "Delete", Input(kDay)), TClosingRunOutcome::Done);
    EXPECT_EQ(script.LastText(), QStringLiteral("Data Deleting --> Complete"));
    EXPECT_EQ(RowsOf(History(), kCtrAudit, "S01", "C01", kDay), 0);
    // With the audit gone and no closing record ever added, the check has nothing left to find.
    const auto check = Tools().ClosingDataCheck("S01", "C01", kDay);
    EXPECT_FALSE(check.Found);
}

TEST_F(ClosingDataToolsTest, ChangeDateMovesTheWholeDayOfThatCounterOnly) {
    // Two days back is 7 March 2026, a day on which no rows exist yet.
    const QDate target = kDay.addDays(-2);
    AddCopiedDay("S01", "C01", kDay);
    AddCopiedDay("S01", "C02", kDay);
    EXPECT_EQ(Tools().Run(2, "Change", Input(kDay, target)), TClosingRunOutcome::Done);
    EXPECT_EQ(script.LastText(), QStringLiteral("Change Closing Date --> Complete"));
    // The four checks cover both counters on both days: C01's nine rows have left the old day and
    // arrived on the new one, while C02's have stayed.
    EXPECT_EQ(DayRows("S01", "C01", kDay), Each(0));
    EXPECT_EQ(DayRows("S01", "C01", target), Each(1));
    EXPECT_EQ(DayRows("S01", "C02", kDay), Each(1));
    EXPECT_EQ(DayRows("S01", "C02", target), Each(0));
}

TEST_F(ClosingDataToolsTest, ChangeDateRefusesATargetDayHoldingSales) {
    const QDate target = kDay.addDays(-2);
    // The five tables whose rows block the move, each with the one line it should bring. They are
    // the same five that the delete report names.
    const struct {
        const char *table;
        const char *line;
    } cases[] = {
        {"POS_PAYMENT", "[ POS_Payment Data ] : OK !"},     {"POS_PAYSUMM", "[ POS_PaySumm Data ] : OK !"},
        {"POS_SALES", "[ POS_Sales Data ] : OK !"},         {"POS_SALESDTL", "[ POS_SalesDtl Data ] : OK !"},
        {"POS_TRANSVOID", "[ POS_TransVoid Data ] : OK !"},
    };
    AddCopiedDay("S01", "C01", kDay);
    for (const auto &c : cases) {
        const DayTable *t = nullptr;
        // The loop does two jobs: it finds the table of this case and empties the target day in
        // all the sale tables. Without the emptying, the row of the previous round would still be
        // there and the message would have two lines.
        for (const DayTable &each : kStockSaleTables) {
            if (N(each.table) == N(c.table)) t = &each;
            Stock().ExecSQL(
                QStringLiteral("delete from %1 where cast(%2 as date) = ?").arg(N(each.table), N(each.date)), {target});
        }
        // The pointer is set by now, as each name in cases also stands in kStockSaleTables.
        AddSaleRow(*t, "S01", "C01", target);
        script.Clear();
        EXPECT_EQ(Tools().Run(2, "Change", Input(kDay, target)), TClosingRunOutcome::Done);
        EXPECT_EQ(script.LastText(), "07/03/2026 Data Found !" + kCrLf + kCrLf + N(c.line) + kCrLf) << c.table;
        EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
        // A refused move must leave the source day whole, which the next round also relies on.
        EXPECT_EQ(DayRows("S01", "C01", kDay), Each(1)) << c.table;
    }
    // The same row of another counter does not stand in the way.
    Stock().ExecSQL("delete from POS_TRANSVOID where cast(TV_CLOSEDATE as date) = ?", {target});
    // Only C02 now has a row on the target day, the last round's POS_TRANSVOID row having just
    // been deleted.
    AddSaleRow(kStockSaleTables[0], "S01", "C02", target);
    script.Clear();
    EXPECT_EQ(Tools().Run(2, "Change", Input(kDay, target)), TClosingRunOutcome::Done);
    EXPECT_EQ(script.LastText(), QStringLiteral("Change Closing Date --> Complete"));
    // DayRows counts C01 alone, so C02's payment on the same day does not turn the first sale
    // table's 1 into a 2.
    EXPECT_EQ(DayRows("S01", "C01", target), Each(1));
}

TEST_F(ClosingDataToolsTest, ChangeDateWithoutClosingDataChangesNothing) {
    for (const DayTable &t : kStockSaleTables) AddSaleRow(t, "S01", "C01", kDay);
    // The sales alone are no closed day: without its closing record and
    // audit the move is refused.
    EXPECT_EQ(Tools().Run(2, "Change", Input(kDay, kDay.addDays(-2))), TClosingRunOutcome::Done);
    EXPECT_EQ(script.LastText(), "09/03/2026 Data Not Found !" + kCrLf + kCrLf + "[ POS_CloseInfo Data ] : Error !" +
                                     kCrLf + "[ CTRAudit Data ] : Error !" + kCrLf);
    // Refused means untouched: the sale rows must still be on their old day.
    for (const DayTable &t : kStockSaleTables) EXPECT_EQ(RowsOf(Stock(), t, "S01", "C01", kDay), 1) << t.table;
}

TEST_F(ClosingDataToolsTest, ClearHistoryDeletesOnAndBeforeTheDateForAllStores) {
    const QDate until(2025, 3, 10);
    // The three days lie before, on and after the limit: 8 February, 10 March and 11 March 2025.
    AddCopiedDay("S01", "C01", until.addDays(-30));
    AddCopiedDay("S10", "C09", until);
    AddCopiedDay("S01", "C02", until.addDays(1));
    // A time of day on the last day is still that day.
    Insert(Stock(), "POS_SALES",
           {{"SALES_STORE", "S01"}, {"SALES_CTRNO", "C03"}, {"SALES_CLOSEDATE", QDateTime(until, QTime(23, 59))}});

    // Input fills in S01 and C01 by default, yet the rows of S10 and C09 must go as well: this
    // mode goes by the date alone.
    EXPECT_EQ(Tools().Run(3, "Clear", Input(until)), TClosingRunOutcome::Done);
    EXPECT_EQ(script.LastText(), QStringLiteral("Clear Sales History --> Complete"));
    EXPECT_EQ(DayRows("S01", "C01", until.addDays(-30)), Each(0));
    EXPECT_EQ(DayRows("S10", "C09", until), Each(0));
    // A plain comparison of the timestamp with the date would take 23:59 as later than the limit
    // and keep this row.
    EXPECT_EQ(RowsOf(Stock(), kStockSaleTables[3], "S01", "C03", until), 0);
    EXPECT_EQ(DayRows("S01", "C02", until.addDays(1)), Each(1));
}

TEST_F(ClosingDataToolsTest, ResetEmptiesOnlyTheLoggedInCountersTablesAndNumbers) {
    // The column names are listed rather than built from the table name, because POS_ACTIVITIES
    // uses the prefix OR.
    const char *frontTables[][3] = {
        {"POS_ACTIVITIES", "OR_STORE", "OR_CTRNO"},    {"POS_PAYMENT", "PYMT_STORE", "PYMT_CTRNO"},
        {"POS_PAYMENT_EFT", "EFT_STORE", "EFT_CTRNO"}, {"POS_PAYSUMM", "PYSUMM_STORE", "PYSUMM_CTRNO"},
        {"POS_SALES", "SALES_STORE", "SALES_CTRNO"},   {"POS_SALESDTL", "SDTL_STORE", "SDTL_CTRNO"},
        {"POS_SUBDTL", "SD_STORE", "SD_CTRNO"},        {"POS_TRANSVOID", "TV_STORE", "TV_CTRNO"},
    };
    for (const auto &t : frontTables)
        for (const char *ctr : {"C01", "C02"}) Insert(Front(), N(t[0]), {{N(t[1]), "S01"}, {N(t[2]), N(ctr)}});
    // Has no where clause on purpose of the check below: C02 gets the same numbers, so it can be
    // seen to keep them.
    Front().ExecSQL("update POS_COUNTER set CTR_TRANSNO = 40, CTR_RCPTNO = 41, CTR_ZCTRNO = 7");

    // The dialog's store and terminal do not choose the counter.
    EXPECT_EQ(Tools().Run(4, "Reset", Input(QDate(2025, 3, 10), {}, "S01", "C02")), TClosingRunOutcome::Done);
    EXPECT_EQ(script.LastText(), QStringLiteral("Reset Database --> Complete"));
    for (const auto &t : frontTables) {
        const QString sql =
            QStringLiteral("select count(*) from %1 where %2 = 'S01' and %3 = ?").arg(N(t[0]), N(t[1]), N(t[2]));
        EXPECT_EQ(Count(Front(), sql, {"C01"}), 0) << t[0];
        EXPECT_EQ(Count(Front(), sql, {"C02"}), 1) << t[0];
    }
    // Joins the three numbers into one text, so a single comparison covers them: 1/1/1 after a
    // reset, 40/41/7 when untouched.
    const QString numbers = "select CTR_TRANSNO || '/' || CTR_RCPTNO || '/' || CTR_ZCTRNO from POS_COUNTER "
                            "where CTR_STORE = 'S01' and CTR_CODE = ?";
    EXPECT_EQ(Front().SelectValue(numbers, {"C01"}).toString(), QStringLiteral("1/1/1"));
    EXPECT_EQ(Front().SelectValue(numbers, {"C02"}).toString(), QStringLiteral("40/41/7"));
}

// Each run fails at a statement after the history database and earlier
// tables were already written.
struct FailureCase {
    int mode;
    const char *table;
    // POS_TRANSVOID exists in both the front and the stock database, so the table name alone does
    // not say where the failure belongs.
    bool front;
};
// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in its
// output. It has to stay in the namespace of FailureCase.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << "mode " << c.mode << " failing on " << c.table; }
// The base already is a test fixture, so only the parameter interface is added, which supplies
// GetParam.
class ClosingDataFailureTest : public ClosingDataToolsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ClosingDataFailureTest, AFailureMidwayChangesNoDatabase) {
    const FailureCase c = GetParam();
    const QDate day = c.mode == 3 ? QDate(2025, 3, 1) : kDay;
    // Mode 1 merely reports a copied day and deletes nothing, so with sale rows present it would
    // never reach the failing statement.
    if (c.mode == 1) {
        // A day whose sales were never copied: only its closing record and audit.
        AddCloseInfo("S01", "C01", day);
        AddAudit("S01", "C01", day);
    } else {
        AddCopiedDay("S01", "C01", day);
    }
    Insert(Front(), "POS_SALES", {{"SALES_STORE", "S01"}, {"SALES_CTRNO", "C01"}});
    Insert(Front(), "POS_TRANSVOID", {{"TV_STORE", "S01"}, {"TV_CTRNO", "C01"}});
    // Mode 4 sets this number to 1, so finding 40 afterwards shows that the front database was
    // left as it was.
    Front().ExecSQL("update POS_COUNTER set CTR_TRANSNO = 40 where CTR_CODE = 'C01'");
    // Taken before the run, because the number of rows differs by mode: in mode 1 the sale tables
    // are empty.
    const std::vector<int> before = DayRows("S01", "C01", day);
    // The front flag decides first, then the table: CTRAUDIT is in the history database, the rest
    // in stock. The failure is armed only after the setup, which writes to the same tables.
    FailOn(c.front ? Front() : (N(c.table) == "CTRAUDIT" ? History() : Stock()), N(c.table));

    // The date three days earlier is the target of the move in mode 2.
    const TClosingRunOutcome outcome = Tools().Run(c.mode, "Run", Input(day, day.addDays(-3)));
    EXPECT_EQ(outcome, TClosingRunOutcome::RolledBack);
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
    EXPECT_TRUE(script.LastText().contains(QStringLiteral("injected failure"))) << script.LastText().toStdString();
    // The message gives the cause first and ends with the rollback on a line of its own.
    EXPECT_TRUE(script.LastText().endsWith(kCrLf + QStringLiteral("--> Rollback")));
    EXPECT_EQ(DayRows("S01", "C01", day), before);
    EXPECT_EQ(Count(Front(), "select count(*) from POS_SALES where SALES_CTRNO = 'C01'"), 1);
    EXPECT_EQ(Front().SelectValue("select CTR_TRANSNO from POS_COUNTER where CTR_CODE = 'C01'").toInt(), 40);
}

// One case for each mode. Only the reset has the front flag set, since it is the mode that empties
// the front tables.
INSTANTIATE_TEST_SUITE_P(EachMode, ClosingDataFailureTest,
                         ::testing::Values(FailureCase{1, "CTRAUDIT", false}, FailureCase{2, "POS_TRANSVOID", false},
                                           FailureCase{3, "POS_TRANSVOID", false},
                                           FailureCase{4, "POS_TRANSVOID", true}));

TEST_F(ClosingDataToolsTest, NoOrAMissingStoreRunsNothing) {
    AddCloseInfo("S01", "C01", kDay);
    AddAudit("S01", "C01", kDay);
    // Answers the question with No. The other tests queue no button, and their runs go ahead.
    script.QueueButton(ui::mbNo);
    EXPECT_EQ(Tools().Run(1, "Delete", Input(kDay)), TClosingRunOutcome::Declined);
    EXPECT_EQ(script.messages.size(), 1u);
    // An empty store and a terminal of one blank both count as missing.
    for (auto [store, terminal] : {std::pair{"", "C01"}, std::pair{"S01", " "}}) {
        script.Clear();
        EXPECT_EQ(Tools().Run(1, "Delete", Input(kDay, {}, store, terminal)),
                  TClosingRunOutcome::MissingStoreOrTerminal);
        // This is the whole list of texts, so the refusal comes before the question is asked.
        EXPECT_EQ(script.Texts(), QStringList{"Store or Terminal Not Found !"});
    }
    // The same two rows must outlast all three runs, the declined one and both refused ones.
    EXPECT_EQ(RowsOf(Stock(), kCloseInfo, "S01", "C01", kDay), 1);
    EXPECT_EQ(RowsOf(History(), kCtrAudit, "S01", "C01", kDay), 1);
}

} // namespace
