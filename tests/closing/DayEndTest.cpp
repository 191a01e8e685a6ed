// The day end of a real till home with posted sales: what stops it before
// anything is written, a whole day end across the front, stock and history
// databases, a failure at each step of the close-out leaving all three as
// they were, the CRM notice and the closing history.
#include "closing/CloseOut.h"
#include "closing/CloseOutOutputs.h"
#include "closing/ClosingHistory.h"
#include "closing/DayEnd.h"
#include "devices/TillContext.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The fixture sets the till's clock to this date at 18:00, so the expected close dates, labels and
// time stamps in the tests below follow from it: "10-Mar-2026", "10-03-2026 18:00:00",
// "20260310_180000". Changing it means changing those texts too.
const QDate kDay(2026, 3, 10);
const QString kStore = QStringLiteral("S01"), kCounter = QStringLiteral("C01");

// Keeps what the day end sends to its screen so that a test can check it after the call. Step
// names and printed paths pile up in lists, while the buttons, the e-pay line and the history
// lists hold the last state sent.
class TRecordingView final : public IDayEndView {
public:
    void ShowProgress(const QString &step) override { steps << step; }
    void SetEpayLine(const QString &line) override { epayLine = line; }
    void ShowHistory(const QStringList &c, const QStringList &d) override {
        closings = c;
        dates = d;
        historyShown = true;
    }
    void HideHistory() override { historyShown = false; }
    // Answers true, so the day end takes the page print as done; the path is kept to show which
    // file was sent and how often.
    bool PrintClosingReport80(const QString &path) override {
        printed80 << path;
        return true;
    }
    // Answers false and writes nothing, so in these tests a PDF is never reported as made.
    bool WriteClosingReportPdf(const QString &, const QString &) override { return false; }
    void EnableButtons(const TDayEndControls &c) override { controls = c; }

    QStringList steps, closings, dates, printed80;
    QString epayLine;
    bool historyShown = false;
    TDayEndControls controls;
};

// A till with its three databases, its ini file, scripted answers to questions and a recording
// screen. A test sets keys and posts sales first, then calls Make() and Run(), and reads the
// result back by SQL, from the messages told and from the view.
class DayEndTest : public ::testing::Test {
public:
    // The options are built in a lambda that is called on the spot, because the clock has to be
    // set before the harness is constructed in the initializer list.
    DayEndTest()
        : till([] {
              TillOptions o = TillOptions().DemoCashier();
              o.clock = QDateTime(kDay, QTime(18, 0));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, noDevices} {}

    // Writes through the ini object the till itself holds. The tests call it before Make(), so
    // that the day end finds the key from its construction on.
    void Kelv(const QString &section, const QString &key, const QString &value) {
        till.su->Settings.Paths.KelvIniFile->WriteString(section, key, value);
    }
    // The default "?" tells a missing key from an empty one: a key the day end has emptied reads
    // as "", a key that is not there as "?".
    QString KelvValue(const QString &section, const QString &key) {
        return till.su->Settings.Paths.KelvIniFile->ReadString(section, key, QStringLiteral("?"));
    }
    QString Home() const { return till.su->Settings.Paths.AppPath; }

    TDatabase &Front() { return till.be->DBGavo; }
    TDatabase &Stock() { return till.be->dbGavStkData; }
    TDatabase &History() { return till.be->dbFrontPosCtr; }
    // A null or non-numeric result becomes 0, so a check for 0 is weaker than a check for any
    // other number.
    int Count(TDatabase &db, const QString &sql, const QVariantList &params = {}) {
        return db.SelectValue(sql, params).toInt();
    }
    int ZNumber() {
        return Count(Front(), QStringLiteral("Select CTR_ZCTRNO from POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"),
                     {kStore, kCounter});
    }

    // Two member-less cash sales of 3.20 and a suspended sale with its line.
    void PostDay() {
        // The two sales give the numbers checked later: 2 sales, 1 + 2 = 3 lines, 2 payments and
        // net sales of 3.20 + 3.20 = 6.40.
        till.ConcludeCashSale({3.20}, 5.00);
        till.ConcludeCashSale({1.00, 2.20}, 3.20);
        // Number 900 has to lie above the numbers the counter gives its own sales: some tests take
        // min(SALES_TRANSNO) and expect a completed sale from it.
        Front().ExecSQL(
            QStringLiteral("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, "
                           "SALES_OPERID, SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, "
                           "SALES_QTY, SALES_NETSALES) values (?, ?, 900, 'C01', ?, 900, 'S1', 'SP', 1, 4)"),
            {kStore, kCounter, QDateTime(kDay, QTime(12, 0))});
        // The line carries the status 'SP' itself, as its sale does. The tests tell suspended
        // lines from sold ones by SDTL_STATUS alone, without a join to the sale.
        Front().ExecSQL(QStringLiteral("Insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO, "
                                       "SDTL_DTLLINK, SDTL_PLUNO, SDTL_SHORTDESC, SDTL_PLULINKID, SDTL_ITEMTYPE, "
                                       "SDTL_QTY, SDTL_SELLPRICE, SDTL_STATUS) "
                                       "values (?, ?, 900, 1, 'X', '1002', 'ITEM', 'L1002', 'N', 1, 4, 'SP')"),
                        {kStore, kCounter});
    }

    // Constructing a day end already has effects: it works out its labels and runs outputs an
    // earlier day end left undone. So whatever a test wants seen at the start has to be in place
    // before this call.
    std::unique_ptr<TDayEnd> Make(const TDayEndRequest &request = {}) {
        return std::make_unique<TDayEnd>(context, view, request);
    }

    // Matches the whole text of a message, line breaks included; ToldStarting is for messages
    // whose end varies or whose number matters.
    bool Told(const QString &text) const {
        for (const auto &m : ui.messages)
            if (m.text == text) return true;
        return false;
    }
    // Returns how many messages begin with the text, so that a test can demand exactly one and
    // notice an error told twice.
    int ToldStarting(const QString &start) const {
        int n = 0;
        for (const auto &m : ui.messages)
            if (m.text.startsWith(start)) ++n;
        return n;
    }

    // Every row of every table of the three databases, as text.
    QString Snapshot() {
        // Two snapshots are compared as plain strings, so the text has to come out the same for
        // the same rows. Table names stand before their rows, which keeps a row that moved from
        // one database to another from going unnoticed.
        QString all;
        for (TDatabase *db : {&Front(), &Stock(), &History()}) {
            for (const QString &table : db->TableNames()) {
                QStringList rows;
                for (const QVariantList &r : SelectRows(*db, QStringLiteral("Select * from ") + table)) {
                    QStringList cells;
                    // Null gets a mark of its own, since toString() would give an empty text for
                    // it and a change from null to "" would not show.
                    for (const QVariant &v : r) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                    rows << cells.join(QLatin1Char('|'));
                }
                // The select has no order, so a rollback could bring the same rows back in another
                // sequence; sorting takes that difference out.
                rows.sort();
                all += db->AliasName() + QLatin1Char('.') + table + QLatin1Char('\n') + rows.join(QLatin1Char('\n'));
            }
        }
        return all;
    }

    // Members are constructed in the order declared here, whatever the initializer list says. The
    // context is made from the till and from noDevices, so both must stay above it.
    TillHarness till;
    // Stays null: the day end is run without a device manager. It is a named member because the
    // context is given this variable.
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
    ui::ScriptedUi ui;
    TRecordingView view;
};

// ---------------------------------------------------------------- checks

struct RefusalCase {
    // Becomes part of the test's name through CaseName.
    const char *name;
    // Runs after the day is posted and before the day end is made, so it can change rows as well
    // as keys.
    std::function<void(DayEndTest &)> prepare;
    // The complete message the user must be told, compared letter by letter.
    QString message;
    // True where the refusal is the user's own answer to the question. For the other cases it is
    // false: the check has to stop the day end before the user is asked at all.
    bool confirmationAsked;
};

// The parameter is an index into kRefusals, so the case's name can be looked up both for the test
// and for its title.
class DayEndChecks : public DayEndTest, public ::testing::WithParamInterface<int> {};

const RefusalCase kRefusals[] = {
    {"backup_mode", [](DayEndTest &) { SysSettings().Office.UsingBackupLocation = true; },
     QStringLiteral("Not Allow Day End Closing While System Running On Backup Mode !"), false},
    {"suspended_sales",
     [](DayEndTest &t) {
         // Suspended sales are allowed by default, so the switch has to be turned off for the one
         // that PostDay leaves to stop the day end. The "1" in the message is that sale.
         t.Kelv(QStringLiteral("CLOSING REPORT"), QStringLiteral("EOD_ALLOW_SUSPEND_RCPT"), QStringLiteral("0"));
     },
     QStringLiteral("Access Denied !\n\r1 Suspend Record(s) Found."), false},
    {"edc_not_settled",
     [](DayEndTest &t) {
         // Both parts are needed: the terminal has to be in use, and a card row has to be waiting
         // in the front database.
         t.Kelv(QStringLiteral("HARDWARE SETTING"), QStringLiteral("USE EDC"), QStringLiteral("1"));
         t.Front().ExecSQL(
             QStringLiteral("Insert into POS_PAYMENT_EFT (EFT_STORE, EFT_CTRNO, EFT_TRANSNO) values (?, ?, 1)"),
             {kStore, kCounter});
     },
     QStringLiteral("Please make sure you have done the credit card settlement before proceed !"), false},
    {"confirmation_cancelled", [](DayEndTest &t) { t.ui.QueueButton(ui::mbCancel); },
     QStringLiteral("Confirm Process Day End Closing ?"), true},
};

TEST_P(DayEndChecks, RefuseBeforeAnythingOfTheDayIsWritten) {
    const RefusalCase &c = kRefusals[GetParam()];
    PostDay();
    c.prepare(*this);
    auto dayEnd = Make();
    // Read after Make(), so the comparison below covers what Run() does and nothing else.
    const int z = ZNumber();
    EXPECT_FALSE(dayEnd->Run());
    // The flag was set through SysSettings(), outside the fixture's own members, so it is put back
    // as soon as Run() has returned and does not colour the checks or a later test.
    SysSettings().Office.UsingBackupLocation = false;
    EXPECT_TRUE(Told(c.message)) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // Checked in both directions: a question asked too early is as wrong here as one left out.
    EXPECT_EQ(Told(QStringLiteral("Confirm Process Day End Closing ?")), c.confirmationAsked);
    EXPECT_EQ(ZNumber(), z);
    // PostDay writes its sales to the front alone, so one row here would mean that the close-out
    // had begun.
    EXPECT_EQ(Count(Stock(), QStringLiteral("Select count(*) from POS_SALES")), 0);
    EXPECT_EQ(Count(History(), QStringLiteral("Select count(*) from CTRAUDIT")), 0);
    // Two cash sales and the suspended one are still there.
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_SALES")), 3);
    // A refused day end may be started again.
    EXPECT_TRUE(view.steps.isEmpty()) << view.steps.join(QStringLiteral(", ")).toStdString();
}

// The range ends at the size of the table, so a case added to kRefusals is run without another
// edit.
INSTANTIATE_TEST_SUITE_P(Refusals, DayEndChecks, ::testing::Range(0, int(std::size(kRefusals))),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return CaseName({QString::fromLatin1(kRefusals[i.param].name)});
                         });

TEST_F(DayEndTest, FirstEnterOfTheOkButtonDoesNothing) {
    auto dayEnd = Make();
    // The call changes state: the first one answers true and uses the exemption up, so the second
    // answers false and Enter counts from then on.
    EXPECT_TRUE(dayEnd->IgnoreFirstEnter());
    EXPECT_FALSE(dayEnd->IgnoreFirstEnter());
    EXPECT_EQ(dayEnd->CloseDateLabel(), QStringLiteral("10-Mar-2026"));
}

// ---------------------------------------------------------------- a whole day end

TEST_F(DayEndTest, ClosesTheDayIntoStockAndHistoryAndClearsTheFrontButSuspendedSales) {
    // This one run is followed through the three databases, the ini file, the printed files and
    // the buttons. Its figures come from PostDay: 2 sales, 3 lines, 2 payments, 6.40 net, and one
    // suspended sale that must stay behind.
    PostDay();
    // This row serves twice: its amount of -1.5 is the whole of DayOverShortTotal, and the row
    // itself must be found in the history database afterwards.
    Front().ExecSQL(QStringLiteral("Insert into POS_ACTIVITIES (OR_STORE, OR_CTRNO, OR_CODE, OR_DATE, "
                                   "OR_ITEMDISCAMT) values (?, ?, 'EOS', ?, -1.5)"),
                    {kStore, kCounter, kDay});
    // The three keys are given values that differ from those expected after the run, so a day end
    // that left them alone would fail the checks below.
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SREWA_JOB"), QString());
    Kelv(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_RESET"), QStringLiteral("0"));
    Kelv(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_CLOSED"), QStringLiteral("S1"));
    const int z = ZNumber();
    // Zero is also what ZNumber() gives when no counter row is found, so the test stops here
    // before it compares z with z + 1.
    ASSERT_GT(z, 0);
    // Removed so that a printer.txt found after the run must come from this day end.
    QFile::remove(Home() + QStringLiteral("printer.txt"));

    auto dayEnd = Make();
    // Both values are there before Run(): the labels and the total come from the open day in the
    // front database.
    EXPECT_EQ(dayEnd->Labels().suspendRecs, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(dayEnd->DayOverShortTotal(), -1.5);
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(Told(QStringLiteral("Day End Closing Completed !")));
    // A day end can complete and still have told an error on the way; here there must be none.
    EXPECT_EQ(ToldStarting(QStringLiteral("Error Occur")), 0);

    // The day in the stock database, with its close date.
    EXPECT_EQ(Count(Stock(),
                    QStringLiteral("Select count(*) from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? "
                                   "and SALES_CLOSEDATE = ?"),
                    {kStore, kCounter, kDay}),
              2);
    // One line from the first sale and two from the second. The suspended sale's line would make
    // it 4.
    EXPECT_EQ(Count(Stock(), QStringLiteral("Select count(*) from POS_SALESDTL")), 3);
    EXPECT_EQ(Count(Stock(), QStringLiteral("Select count(*) from POS_PAYMENT")), 2);
    // The total above could be right with the wrong sales, so the suspended one is ruled out by
    // its status.
    EXPECT_EQ(Count(Stock(), QStringLiteral("Select count(*) from POS_SALES Where SALES_STATUS = 'SP'")), 0);
    // Activities go to the history database, whereas sales, lines and payments go to the stock
    // database.
    EXPECT_EQ(Count(History(), QStringLiteral("Select count(*) from POS_ACTIVITIES Where OR_CODE = 'EOS'")), 1);
    // The front keeps only the suspended sale.
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_SALES")), 1);
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_SALES Where SALES_STATUS = 'SP'")), 1);
    // Lines are checked apart from their sales, since lines left without a sale would not show in
    // the counts above.
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_STATUS <> 'SP'")), 0);
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_PAYMENT")), 0);
    // The Z number, the counter's audit copy with the number it closed with,
    // the close information.
    EXPECT_EQ(ZNumber(), z + 1);
    // The audit copy has to carry z, not z + 1: the counter row must be copied before its number
    // is raised.
    EXPECT_EQ(Count(History(),
                    QStringLiteral("Select count(*) from CTRAUDIT Where AUD_STORE = ? and AUD_CODE = ? and "
                                   "AUD_CLOSEDATE = ? and AUD_ZCTRNO = ?"),
                    {kStore, kCounter, kDay, z}),
              1);
    // The close information also holds the number the day was closed with, so it agrees with the
    // audit copy.
    EXPECT_EQ(Count(Stock(),
                    QStringLiteral("Select CI_RESETNO from POS_CLOSEINFO Where CI_STORE = ? and CI_CTRNO = ? "
                                   "and CI_CLOSEDATE = ?"),
                    {kStore, kCounter, kDay}),
              z);
    // 3.20 + 3.20 = 6.40. With the suspended sale of 4 counted in, it would be 10.40.
    EXPECT_NEAR(Stock()
                    .SelectValue(QStringLiteral("Select CI_NETSALES from POS_CLOSEINFO Where CI_STORE = ? and "
                                                "CI_CTRNO = ? and CI_CLOSEDATE = ?"),
                                 {kStore, kCounter, kDay})
                    .toDouble(),
                6.40, 0.00001);
    // The outputs, each done once.
    EXPECT_GT(Count(Front(), QStringLiteral("Select count(*) from POS_EODOUTPUT")), 0);
    // Means something only together with the count above: with no output rows at all, none would
    // be undone either.
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_DONE <> 'T'")), 0);
    EXPECT_EQ(KelvValue(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SREWA_JOB")), QStringLiteral("EOD"));
    // The default is false, so a missing key fails the check just as an unchanged one does.
    EXPECT_TRUE(
        till.su->Settings.Paths.KelvIniFile->ReadBool(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_RESET"), false));
    EXPECT_EQ(KelvValue(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_CLOSED")), QString());
    QFile zText(Home() + QStringLiteral("Log/TmpClose.Txt"));
    ASSERT_TRUE(zText.open(QIODevice::ReadOnly));
    QFile printer(Home() + QStringLiteral("printer.txt"));
    ASSERT_TRUE(printer.open(QIODevice::ReadOnly)) << "the reading is printed";
    // Opening the file shows that it exists; the size shows that something was printed into it.
    EXPECT_GT(printer.size(), 0);
    // Only Close is left.
    EXPECT_FALSE(view.controls.run);
    EXPECT_TRUE(view.controls.close);
    // The same object refuses a second run, whatever the databases hold. The new object made below
    // tests the other guard, the one on the date.
    EXPECT_FALSE(dayEnd->Run()) << "a day end runs once on its screen";

    // A second day end of the same date is refused and changes nothing.
    ui.Clear();
    // A fresh day end has no memory of the first run, so its refusal has to come from what the
    // first one stored for this date.
    auto again = Make();
    EXPECT_FALSE(again->Run());
    EXPECT_EQ(ZNumber(), z + 1);
    EXPECT_EQ(Count(History(), QStringLiteral("Select count(*) from CTRAUDIT")), 1);
}

// Compares the lines before and after the move, column by column, with values chosen to be damaged
// easily on the way.
TEST_F(DayEndTest, TheStockCopyOfALineHoldsItsValuesAsTheyWere) {
    PostDay();
    // A remark of many blob segments with letters beyond ASCII, an empty
    // memo, a time to the ten-thousandth of a second.
    QString remark;
    // The 6000 pieces have 24 characters each besides their number, 166,890 in all, or 190,890
    // bytes in UTF-8. A copy that stopped after one segment or counted characters as bytes would
    // lose the end.
    for (int i = 0; i < 6000; ++i) remark += QStringLiteral("Zeile %1: Stück à 2,50 € \n").arg(i);
    // Sequence number 1 is the first line of each completed sale, so two of the three lines are
    // changed and the third keeps its ordinary values.
    Front().ExecSQL(QStringLiteral("Update POS_SALESDTL set SDTL_REMARK = ?, SDTL_MEMOMISC = NULL, SDTL_DATETIME = "
                                   "cast('2026-03-10 10:11:12.3456' as timestamp) Where SDTL_STATUS <> 'SP' and "
                                   "SDTL_SEQNO = 1"),
                    {remark});
    // The time is turned into text by the database, because a QDateTime holds milliseconds and
    // would hide the loss of the last digit of 12.3456. The order by transaction and line lets the
    // two results be compared by position.
    const QString lines = QStringLiteral(
        "Select SDTL_TRANSNO, SDTL_SEQNO, SDTL_REMARK, SDTL_MEMOMISC, cast(SDTL_DATETIME as varchar(30)), "
        "SDTL_SELLPRICE, SDTL_NETPRICE, SDTL_QTY, SDTL_SHORTDESC, SDTL_DTLLINK, SDTL_PLULINKID from POS_SALESDTL "
        "Where SDTL_STATUS <> 'SP' Order by SDTL_TRANSNO, SDTL_SEQNO");
    const auto before = SelectRows(Front(), lines);
    ASSERT_EQ(before.size(), 3u);
    // Makes sure the front holds the whole remark. If it had been cut short there, the two
    // databases would agree and the last check would prove nothing.
    ASSERT_EQ(QString::fromUtf8(before[0][2].toByteArray()), remark);
    ASSERT_TRUE(Make()->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(SelectRows(Stock(), lines), before);
}

// With online stock on, the day's completed sales whose items a stop kept
// from coming off the stock are taken off before the day closes; while that
// fails the day stays open, and the next day end takes them.
TEST_F(DayEndTest, TakesWhatAStopLeftOnTheStockOffBeforeTheDayCloses) {
    Kelv(QStringLiteral("STOCK"), QStringLiteral("USE ONLINE STOCK"), QStringLiteral("1"));
    PostDay();
    // The sales take their items off the stock in threads. They have to be finished before the
    // flags are set back, or a late one would change the flags or the balance again.
    till.sale->WaitForStkThreads();
    // As a stop after the sales' commits left them: nothing taken yet.
    Front().ExecSQL(QStringLiteral("Update POS_SALESDTL set SDTL_UPDATE = 'F'"));
    // The sale and its lines have an update flag each, and both must say that nothing has been
    // taken.
    Front().ExecSQL(QStringLiteral("Update POS_SALES set SALES_UPDATE = 'F'"));
    // Written as update or insert, because the threads may already have made the row. Either way
    // the balance starts at 50.
    Stock().ExecSQL(QStringLiteral("Update or insert into STK_MOVEMENT (S_STORE, S_PLULINKID, S_BALANCE) values "
                                   "('S01', 'L1002', 50) matching (S_STORE, S_PLULINKID)"));
    const QString balance =
        QStringLiteral("Select S_BALANCE from STK_MOVEMENT Where S_STORE = 'S01' and S_PLULINKID = 'L1002'");
    ASSERT_DOUBLE_EQ(Stock().SelectValue(balance).toDouble(), 50);

    // Firebird's trigger makes each change of a stock balance fail inside the database, as a real
    // fault there would.
    Stock().ExecSQL(QStringLiteral("create exception E_STK_TEST 'refused for the test'"));
    Stock().ExecSQL(QStringLiteral("create trigger STK_TEST_MOV for STK_MOVEMENT before update as begin "
                                   "exception E_STK_TEST; end"));
    EXPECT_FALSE(Make()->Run());
    // Two sales are waiting, but the message must come once: the user is not told the same trouble
    // for every sale.
    EXPECT_EQ(ToldStarting(QStringLiteral("The stock of transaction ")), 1) << ui.Texts().join(" / ").toStdString();
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_SALES Where SALES_STATUS = 'NS'")), 2)
        << "the day stays open";

    // With the trigger gone nothing else is repaired, so the second day end has to find the open
    // sales by their flags.
    Stock().ExecSQL(QStringLiteral("drop trigger STK_TEST_MOV"));
    ASSERT_TRUE(Make()->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // 50 - 3 = 47: the three sold lines are of the same item, one piece each. 44 would mean they
    // were taken twice, 46 that the suspended line was taken too.
    EXPECT_DOUBLE_EQ(Stock().SelectValue(balance).toDouble(), 47) << "three pieces sold";
    // A flag that is null counts as not taken, hence the coalesce; a plain comparison with null
    // would leave such a line out of the count.
    EXPECT_EQ(Count(Stock(), QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_STATUS = 'NS' and "
                                            "coalesce(SDTL_UPDATE, 'F') <> 'T'")),
              0);
}

TEST_F(DayEndTest, TheDummySaleGivesAnEmptyDayItsNumbers) {
    // PostDay is not called here, so the sale found in the stock database can only be the dummy
    // one.
    Kelv(QStringLiteral("FRONT POS SETTING"),
         QStringLiteral("POST A DUMMY RECORD TO SALES AND ITEMS TABLE DURING CLOSING"), QStringLiteral("1"));
    // The numbers are read before the run because the dummy sale uses the counter's current ones
    // and then moves the counter on.
    const auto before = SelectRows(
        Front(), QStringLiteral("Select CTR_TRANSNO, CTR_RCPTNO from POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"),
        {kStore, kCounter});
    ASSERT_EQ(before.size(), 1u);
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // The sale is looked up by both old numbers and must have the status of an ordinary completed
    // sale.
    EXPECT_EQ(Count(Stock(),
                    QStringLiteral("Select count(*) from POS_SALES Where SALES_TRANSNO = ? and "
                                   "SALES_RCPTNO = ? and SALES_STATUS = 'NS'"),
                    {before[0][0], before[0][1]}),
              1);
    EXPECT_EQ(
        Count(Stock(), QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_TRANSNO = ?"), {before[0][0]}), 1);
    const auto after = SelectRows(
        Front(), QStringLiteral("Select CTR_TRANSNO, CTR_RCPTNO from POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"),
        {kStore, kCounter});
    // Both numbers go up by exactly one, so the next day's first sale does not reuse those of the
    // dummy.
    EXPECT_EQ(after[0][0].toInt(), before[0][0].toInt() + 1);
    EXPECT_EQ(after[0][1].toInt(), before[0][1].toInt() + 1);
}

TEST_F(DayEndTest, ClosesOnlyTheCustomerLogOfTheClosingDateAndEarlier) {
    // One row before, one on and one after the closing date, alike in everything else, so the date
    // alone decides which are closed.
    for (const QDate &d : {kDay.addDays(-1), kDay, kDay.addDays(1)})
        Stock().ExecSQL(QStringLiteral("Insert into SAL_CUSTOMER_LOG (CB_STORE, CB_CODE, CB_TRANSDATE, CB_POINT, "
                                       "CB_OPOINT, CB_RPOINT, CB_POINTADJUST) values (?, 'K1', ?, 5, 10, 2, 1)"),
                        {kStore, d});
    PostDay();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // The total is worked out at the close: 10 opening + 5 earned - 2 redeemed + 1 adjusted = 14.
    // The row of the day before gets this day's close date as well, which makes two.
    EXPECT_EQ(Count(Stock(),
                    QStringLiteral("Select count(*) from SAL_CUSTOMER_LOG Where CB_CLOSEDATE = ? and "
                                   "CB_TPOINT = 14"),
                    {kDay}),
              2);
    // The row of the following day must stay open for its own day end.
    EXPECT_EQ(Count(Stock(),
                    QStringLiteral("Select count(*) from SAL_CUSTOMER_LOG Where CB_CLOSEDATE is null and "
                                   "CB_TRANSDATE = ?"),
                    {kDay.addDays(1)}),
              1);
}

TEST_F(DayEndTest, WithALoanSaleTheStockCopyOfASaleIsReplaced) {
    PostDay();
    // The lowest number belongs to the first cash sale of 3.20, which is the one given a
    // conflicting copy below.
    const QVariant transNo = Front().SelectValue(QStringLiteral("Select min(SALES_TRANSNO) from POS_SALES"));
    Front().ExecSQL(QStringLiteral("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                                   "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, "
                                   "SALES_NETSALES) values (?, ?, 901, 'C01', ?, 901, 'S1', 'LO', 1, 2)"),
                    {kStore, kCounter, QDateTime(kDay, QTime(11, 0))});
    // A copy with the same store, counter and number but a net of 99. Without a loan sale such a
    // copy makes the day end fail at "Sales File", as the failure cases further down show; the
    // 'LO' row above is what changes that.
    Stock().ExecSQL(QStringLiteral("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                                   "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, "
                                   "SALES_NETSALES) values (?, ?, ?, 'C01', ?, 1, 'S1', 'NS', 1, 99)"),
                    {kStore, kCounter, transNo, QDateTime(kDay, QTime(9, 0))});
    auto dayEnd = Make();
    EXPECT_TRUE(dayEnd->LoansPresent());
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // 3.20 is the front's value. 99 would mean that the old copy had been kept.
    EXPECT_NEAR(
        Stock()
            .SelectValue(QStringLiteral("Select SALES_NETSALES from POS_SALES Where SALES_TRANSNO = ?"), {transNo})
            .toDouble(),
        3.20, 0.00001);
}

// The card-terminal rows and cash movements carry numbers of the counter's
// own database; in the store's database another counter's rows have the
// same numbers.
TEST_F(DayEndTest, AnotherCountersCardAndCashMovementRowsInTheStockDatabaseStay) {
    PostDay();
    // The first row of this table in the front and the first one in the stock database below get
    // the same number, which is the clash the test needs.
    Front().ExecSQL(QStringLiteral("Insert into POS_PAYSUMM (PYSUMM_STORE, PYSUMM_CTRNO, PYSUMM_DATETIME, "
                                   "PYSUMM_SHIFT, PYSUMM_OPERID, PYSUMM_CODE, PYSUMM_TOTAL) "
                                   "values (?, ?, ?, 'S1', 'C01', 'RA', 10)"),
                    {kStore, kCounter, QDateTime(kDay, QTime(10, 0))});
    Front().ExecSQL(QStringLiteral("Insert into POS_PAYMENT_EFT (EFT_STORE, EFT_CTRNO, EFT_TRANSNO, EFT_SEQNO, "
                                   "EFT_AMOUNT) values (?, ?, 1, 1, 3.2)"),
                    {kStore, kCounter});
    // Another counter, another day and another amount, so that the two rows can be told apart by
    // more than their number.
    Stock().ExecSQL(QStringLiteral("Insert into POS_PAYSUMM (PYSUMM_STORE, PYSUMM_CTRNO, PYSUMM_DATETIME, "
                                   "PYSUMM_SHIFT, PYSUMM_OPERID, PYSUMM_CODE, PYSUMM_TOTAL) "
                                   "values (?, 'C02', ?, 'S1', 'C02', 'RA', 20)"),
                    {kStore, QDateTime(kDay.addDays(-1), QTime(10, 0))});
    Stock().ExecSQL(QStringLiteral("Insert into POS_PAYMENT_EFT (EFT_STORE, EFT_CTRNO, EFT_TRANSNO, EFT_SEQNO, "
                                   "EFT_AMOUNT) values (?, 'C02', 1, 1, 7)"),
                    {kStore});
    // Checks that the clash is really there. If the numbers differed, both rows would survive in
    // any case and the test would prove nothing.
    ASSERT_EQ(Front().SelectValue(QStringLiteral("Select max(PYSUMM_ID) from POS_PAYSUMM")).toInt(),
              Stock().SelectValue(QStringLiteral("Select max(PYSUMM_ID) from POS_PAYSUMM")).toInt());
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // Searched by counter and amount together, so a row that kept its counter but took over the
    // other's total is noticed too.
    EXPECT_EQ(Count(Stock(), QStringLiteral("Select count(*) from POS_PAYSUMM Where PYSUMM_CTRNO = 'C02' and "
                                            "PYSUMM_TOTAL = 20")),
              1);
    EXPECT_EQ(Count(Stock(), QStringLiteral("Select count(*) from POS_PAYSUMM Where PYSUMM_CTRNO = 'C01' and "
                                            "PYSUMM_TOTAL = 10")),
              1);
    EXPECT_EQ(Count(Stock(), QStringLiteral("Select count(*) from POS_PAYMENT_EFT Where EFT_CTRNO = 'C02' and "
                                            "EFT_AMOUNT = 7")),
              1);
    // The counter's own card row has arrived beside the other's, so the clash was not avoided by
    // leaving it out.
    EXPECT_EQ(Count(Stock(), QStringLiteral("Select count(*) from POS_PAYMENT_EFT Where EFT_CTRNO = 'C01'")), 1);
}

TEST_F(DayEndTest, AnAutomaticDayEndWithoutPrintingNeitherAsksNorPrints) {
    PostDay();
    // Printing is turned off as well, so an attempt to print would be open to show as the message
    // checked below.
    till.su->Settings.Devices.DirectToPrinter = false;
    QFile::remove(Home() + QStringLiteral("printer.txt"));
    TDayEndRequest request;
    request.automatic = true;
    request.printReport = false;
    request.fromMainMenu = false;
    // The date is part of the request here; the other tests leave the request at its defaults.
    request.closeDate = kDay;
    auto dayEnd = Make(request);
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_FALSE(Told(QStringLiteral("Printer Not In Use !")));
    EXPECT_FALSE(Told(QStringLiteral("Confirm Process Day End Closing ?")));
    EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("printer.txt")));
    // The print must not be listed at all. A row marked as done would be wrong too, since nothing
    // was printed.
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_KIND = 'PRINT'")), 0);
}

TEST_F(DayEndTest, OnEightyColumnsTheReadingGoesToThePagePrint) {
    Kelv(QStringLiteral("RECEIPT SETTING"), QStringLiteral("RECEIPT COLUMN"), QStringLiteral("80"));
    PostDay();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // Comparing the whole list also checks the number of calls: the reading is sent to the page
    // print once.
    EXPECT_EQ(view.printed80, QStringList{Home() + QStringLiteral("Log/TmpClose.Txt")});
}

TEST_F(DayEndTest, TheBackupUtilityRunsWithItsArgumentAndIsWaitedFor) {
    const QString log = Home() + QStringLiteral("backup.txt");
    const QString program = Home() + QStringLiteral("BackUtil.exe");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The stub is a shell script despite its name. It writes the arguments it was given to
    // backup.txt, which shows both that it ran and how it was called.
    f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(log).toUtf8());
    f.close();
    // Without the execute bit the system would refuse to start the script.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    Kelv(QStringLiteral("CLOSING REPORT"), QStringLiteral("Eod_Run_Bakcup_Data"), QStringLiteral("1"));
    PostDay();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // Opened straight after Run() with no waiting loop: if the day end did not wait for the
    // program, the file might not be there yet.
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "waited for";
    EXPECT_EQ(written.readAll(), QByteArray("-A\n"));
}

// ---------------------------------------------------------------- a failure at each step

struct FailureCase {
    const char *name;
    // The step as the user is told it, the text after "Day End Processing Fail on : ". Two cases
    // may share a label when they fail in the same part of the close-out.
    QString label;
    // Makes the step fail the way the databases themselves can.
    std::function<void(DayEndTest &)> breakIt;
};

// A trigger that refuses every write of the event on the table.
std::function<void(DayEndTest &)> Refuse(TDatabase &(DayEndTest::*db)(), const char *table, const char *event) {
    // The table of cases is built without a test object, so nothing is done here but to return the
    // work for later. The pointers copied into it point to string literals, which stay valid.
    return [=](DayEndTest &t) {
        // The database is picked through a pointer to member, because it exists only once a test
        // has its fixture.
        TDatabase &d = (t.*db)();
        // The names of the exception and the trigger are fixed, so this can be used once per
        // database in a test; a second use on the same one would fail on the duplicate name.
        d.ExecSQL(QStringLiteral("CREATE EXCEPTION E_DAYEND_TEST 'injected failure'"));
        d.ExecSQL(QStringLiteral("CREATE TRIGGER T_DAYEND_TEST FOR %1 ACTIVE BEFORE %2 POSITION 0 AS "
                                 "BEGIN EXCEPTION E_DAYEND_TEST; END")
                      .arg(QString::fromLatin1(table), QString::fromLatin1(event)));
        TDatabase::SchemaChanged();
    };
}

class DayEndFailure : public DayEndTest, public ::testing::WithParamInterface<int> {};

// The cases are built on the first call and kept for the whole run, so the returned reference
// stays valid. The test itself and the naming of the tests read the same list.
const FailureCase &Failure(int i) {
    static const FailureCase cases[] = {
        {"z_reading", QStringLiteral("Z Reading"), Refuse(&DayEndTest::Front, "POS_PAYCODE", "INSERT OR UPDATE")},
        {"close_date", QStringLiteral("Initializing"), Refuse(&DayEndTest::Front, "POS_SALES", "UPDATE")},
        {"close_information", QStringLiteral("Closing Summary File"),
         Refuse(&DayEndTest::Stock, "POS_CLOSEINFO", "UPDATE")},
        {"sale_already_in_stock", QStringLiteral("Sales File"),
         [](DayEndTest &t) {
             // The row has the key of the first cash sale, so the copy of that sale runs into it.
             // The number is asked for when the test runs, after the day is posted.
             t.Stock().ExecSQL(
                 QStringLiteral("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, "
                                "SALES_OPERID, SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, "
                                "SALES_QTY, SALES_NETSALES) Values (?, ?, ?, 'C01', ?, 1, 'S1', 'NS', 1, 1)"),
                 {kStore, kCounter, t.Front().SelectValue(QStringLiteral("Select min(SALES_TRANSNO) from POS_SALES")),
                  QDateTime(kDay, QTime(9, 0))});
         }},
        {"line_already_in_stock", QStringLiteral("Sales Item File"),
         [](DayEndTest &t) {
             // Only a line is put there, without its sale. The step for the sales therefore
             // passes, and the one for the items is the first to meet a duplicate.
             t.Stock().ExecSQL(
                 QStringLiteral("Insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, "
                                "SDTL_SEQNO, SDTL_DTLLINK, SDTL_PLUNO, SDTL_SHORTDESC, SDTL_PLULINKID, "
                                "SDTL_ITEMTYPE, SDTL_QTY, SDTL_SELLPRICE, SDTL_STATUS) "
                                "Values (?, ?, ?, 1, 'X', '1002', 'ITEM', 'L1002', 'N', 1, 1, 'NS')"),
                 {kStore, kCounter, t.Front().SelectValue(QStringLiteral("Select min(SALES_TRANSNO) from POS_SALES"))});
         }},
        {"payments", QStringLiteral("Payment File"), Refuse(&DayEndTest::Stock, "POS_PAYMENT", "INSERT")},
        {"customer_log", QStringLiteral("Stock Database Error !"),
         [](DayEndTest &t) {
             // The trigger works row by row, so an update that finds no row would not fail. This
             // row of the closing date gives it something to refuse.
             t.Stock().ExecSQL(QStringLiteral("Insert into SAL_CUSTOMER_LOG (CB_STORE, CB_CODE, CB_TRANSDATE) "
                                              "values (?, 'K1', ?)"),
                               {kStore, kDay});
             Refuse(&DayEndTest::Stock, "SAL_CUSTOMER_LOG", "UPDATE")(t);
         }},
        {"counter_audit_found", QStringLiteral("Electronic Audit Database Error !"),
         [](DayEndTest &t) {
             // A counter audit of the same store, counter and date is already there, as if the day
             // had been closed before.
             t.History().ExecSQL(
                 QStringLiteral("Insert into CTRAUDIT (AUD_CLOSEDATE, AUD_STORE, AUD_CODE) values (?, ?, ?)"),
                 {kDay, kStore, kCounter});
         }},
        {"activities", QStringLiteral("Operation Activities Database Error !"),
         [](DayEndTest &t) {
             // Without an activity in the front, nothing would be inserted into the history and
             // the trigger there would not be reached.
             t.Front().ExecSQL(QStringLiteral("Insert into POS_ACTIVITIES (OR_STORE, OR_CTRNO, OR_CODE, OR_DATE) "
                                              "values (?, ?, 'EOS', ?)"),
                               {kStore, kCounter, kDay});
             Refuse(&DayEndTest::History, "POS_ACTIVITIES", "INSERT")(t);
         }},
        {"counter", QStringLiteral("Local Database Error !"), Refuse(&DayEndTest::Front, "POS_COUNTER", "UPDATE")},
        {"outputs", QStringLiteral("Local Database Error !"), Refuse(&DayEndTest::Front, "POS_EODOUTPUT", "INSERT")},
    };
    return cases[i];
}
// Has to equal the number of entries in Failure(). If it is too low, the last cases are left out
// without a word; if too high, the index runs past the end of the array.
constexpr int kFailureCases = 11;

TEST_P(DayEndFailure, NamesItsStepOnceAndLeavesTheThreeDatabasesAsTheyWere) {
    const FailureCase &c = Failure(GetParam());
    PostDay();
    // Made before the fault is put in, so that the fault meets Run() and not the work done on
    // construction.
    auto dayEnd = Make();
    c.breakIt(*this);
    // The date check keeps the day's close-information row before any of
    // the close-out: the row is there before the snapshot.
    till.be->CheckCloseDate(kDay);
    // Taken after breakIt, since several cases add rows of their own that are expected to remain.
    const QString before = Snapshot();
    EXPECT_FALSE(dayEnd->Run());
    // The error and the failed step are each told once, however many layers the failure passes
    // through on its way up.
    EXPECT_EQ(ToldStarting(QStringLiteral("Error Occur :")), 1) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(ToldStarting(QStringLiteral("Day End Processing Fail on : ")), 1);
    EXPECT_TRUE(
        Told(QStringLiteral("Day End Processing Fail on : ") + c.label + QStringLiteral("\r\nOperation Rollback !")))
        << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_FALSE(Told(QStringLiteral("Day End Closing Completed !")));
    // Compares each row of the three databases, so a step that was committed too early shows even
    // in a table no other check looks at.
    EXPECT_EQ(Snapshot(), before);
    // A day rolled back has no reading on disk either.
    EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("Log/TmpClose.Txt")));
    // The quoted parts of the format are taken as they stand, which gives
    // Log/EOD/2026M03/EOD10.TXT for this date.
    EXPECT_FALSE(QFile::exists(Home() + kDay.toString(QStringLiteral("'Log/EOD/'yyyy'M'MM'/EOD'dd'.TXT'"))));
    EXPECT_TRUE(view.controls.close);
    // After a failure the screen offers Close but not another run; to try again, the day end has
    // to be opened anew.
    EXPECT_FALSE(view.controls.run);
}

INSTANTIATE_TEST_SUITE_P(Steps, DayEndFailure, ::testing::Range(0, kFailureCases),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return CaseName({QString::fromLatin1(Failure(i.param).name)});
                         });

// ---------------------------------------------------------------- outside programs

// A stub program: a shell script that records its arguments.
QString StubProgram(const TempDir &dir, const QString &name, const QString &body) {
    // Returns the full path, ready to be put into a key of the ini file. The body may contain
    // several lines, and the first line makes /bin/sh run it.
    const QString path = dir.Write(name, (QStringLiteral("#!/bin/sh\n") + body + QLatin1Char('\n')).toUtf8());
    // The execute bits are added to those the file has, so it also stays readable for the shell.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

TEST_F(DayEndTest, TheCrmProgramGetsTheDayEndAndItsPostFile) {
    TempDir crm;
    const QString log = crm.File(QStringLiteral("ran.txt"));
    // The script writes its arguments and then appends Post/eod.ini from the folder it lies in.
    // That file must therefore be written before the program is started. The one arg() call fills
    // both places marked %1.
    const QString program =
        StubProgram(crm, QStringLiteral("crm"),
                    QStringLiteral("echo \"$@\" > '%1'\ncat \"$(dirname \"$0\")/Post/eod.ini\" >> '%1'").arg(log));
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("CRM_INTEGRATION_1"), QStringLiteral("1"));
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("CRM_APPS_PATH_1"), program);
    PostDay();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The line break right after the word shows that "EOD" was the only argument.
    EXPECT_TRUE(text.startsWith(QStringLiteral("EOD\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[RESULT]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("STORE=S01"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CTRNO=C01"))) << text.toStdString();
}

TEST_F(DayEndTest, AHangingCrmProgramIsStoppedAndTheDayEndGoesOn) {
    TempDir crm;
    // With exec the sleep takes the place of the shell, so stopping the program stops the sleep
    // itself and no child is left running for ten minutes.
    const QString program = StubProgram(crm, QStringLiteral("crm"), QStringLiteral("exec sleep 600"));
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("CRM_INTEGRATION_2"), QStringLiteral("1"));
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("CRM_APPS_PATH_2"), program);
    // One second, against a program that would take 600: the test ends quickly and cannot pass by
    // the program finishing on its own.
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("CRM_EOD_TIMEOUT"), QStringLiteral("1"));
    PostDay();
    const int z = ZNumber();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(Told(QStringLiteral(
        "The CRM program did not finish \"EOD\" within 1 seconds and was stopped; the CRM is left out.")))
        << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // The day is closed all the same, since the CRM is told and not asked.
    EXPECT_EQ(ZNumber(), z + 1);
}

TEST_F(DayEndTest, TheBatchAfterTheDayEndRunsOnceWithoutAShell) {
    TempDir dir;
    const QString log = dir.File(QStringLiteral("batch.txt"));
    // A shell would break this file name at the blanks and the semicolon, so the script runs only
    // if the path is passed on as one piece. It appends to its log, so a second run would add a
    // second line.
    const QString batch =
        StubProgram(dir, QStringLiteral("after eod; rm -rf x"), QStringLiteral("echo \"ran $#\" >> '%1'").arg(log));
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("EXECUTE BATCH AFTER EOD"), QStringLiteral("1"));
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("BATCH_LOCATION"), batch);
    PostDay();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    QFile f(log);
    // The day end does not wait for the batch, so the test does: up to 200 times 50 ms, which is
    // 10 seconds.
    for (int i = 0; i < 200 && !f.exists(); ++i) QThread::msleep(50);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "ran 0" stands for no arguments, and the single line for a single run.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("ran 0\n"));
    // Made again, the day end has nothing left to do.
    EXPECT_EQ(Make()->ResumePendingOutputs(), 0);
}

TEST_F(DayEndTest, OneFailedOutputIsToldAndTheOthersStillRunAndItIsTriedAgainAtTheNextStart) {
    // A live-data program that cannot be started.
    QFile live(Home() + QStringLiteral("GavoLiveData.exe"));
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    live.write("not a program");
    live.close();
    // Read and write permission but no execute bit, so the start itself fails and not something
    // the program does.
    QFile::setPermissions(live.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Kelv(QStringLiteral("SEND_MAIL"), QStringLiteral("ENABLE_GAVO_LIVE"), QStringLiteral("T"));
    Kelv(QStringLiteral("SEND_MAIL"), QStringLiteral("ENABLE_GAVO_LIVE_DATA_FILENAME"), QStringLiteral("LIVE01"));
    // Emptied so that "EOD" found in it later shows that this other output was still done after
    // the failure.
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SREWA_JOB"), QString());
    PostDay();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(ToldStarting(QStringLiteral("GavoLiveData: ")), 1)
        << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(KelvValue(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SREWA_JOB")), QStringLiteral("EOD"));
    // The databases are closed by then, so an output that fails does not turn the finished day
    // into a failed one.
    EXPECT_TRUE(Told(QStringLiteral("Day End Closing Completed !")));
    // The failed output stays in the table as not done, and that row is what the next start goes
    // by.
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_DONE <> 'T'")), 1);
    EXPECT_EQ(Front().SelectValue(QStringLiteral("Select EO_KIND from POS_EODOUTPUT Where EO_DONE <> 'T'")).toString(),
              QStringLiteral("LIVEDATA"));

    // The program mended, the next day end's screen finishes it.
    const QString stub = QStringLiteral("#!/bin/sh\nexit 0\n");
    // The same path is overwritten in full, so the ini keys need no change.
    ASSERT_TRUE(live.open(QIODevice::WriteOnly | QIODevice::Truncate));
    live.write(stub.toUtf8());
    live.close();
    QFile::setPermissions(live.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ui.Clear();
    // The object is thrown away at once: constructing it is enough to run the outputs still
    // waiting, and Run() is not called.
    Make();
    EXPECT_EQ(Count(Front(), QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_DONE <> 'T'")), 0)
        << ui.Texts().join(QStringLiteral(" / ")).toStdString();
}

TEST_F(DayEndTest, TheAuditRollGoesIntoTheCounterAuditAndItsFileToTheArchive) {
    Kelv(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SAVE_AUDITTRAIL_EOD"), QStringLiteral("1"));
    till.be->SaveAuditToFile = true;
    const QString folder = Home() + QStringLiteral("Log/RCPT/S01/AUDITROLL/");
    QDir().mkpath(folder);
    QFile roll(folder + QStringLiteral("C01_Audit.txt"));
    ASSERT_TRUE(roll.open(QIODevice::WriteOnly));
    // Written in binary mode, so the CR LF pairs reach the file as they stand and can be looked
    // for unchanged in the audit.
    roll.write("first entry of the day\r\nsecond entry\r\n");
    roll.close();
    // An archive of the day is there already: the new one takes the time.
    QFile old(folder + QStringLiteral("C01_20260310.old"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    PostDay();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // The roll has to be read into the audit row before its file is moved away, or this text would
    // be missing.
    const QString audit =
        History()
            .SelectValue(QStringLiteral("Select AUD_AUDITLST from CTRAUDIT Where AUD_CLOSEDATE = ?"), {kDay})
            .toString();
    EXPECT_TRUE(audit.contains(QStringLiteral("first entry of the day\r\nsecond entry\r\n"))) << audit.toStdString();
    // The roll is kept in one place: the counter row must not hold a copy beside the one in the
    // audit.
    EXPECT_EQ(Front()
                  .SelectValue(QStringLiteral("Select coalesce(CTR_AUDITLST, '') from POS_COUNTER Where CTR_STORE = "
                                              "? and CTR_CODE = ?"),
                               {kStore, kCounter})
                  .toString(),
              QString());
    // The plain name C01_20260310.old is taken, so the time of the till's clock, 18:00:00, is
    // added to it.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("C01_20260310_180000.old")));
    QFile older(folder + QStringLiteral("C01_20260310.old"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    // The earlier archive keeps its content; it is neither overwritten nor added to.
    EXPECT_EQ(older.readAll(), QByteArray("older"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("C01_Audit.txt"))) << "the print's roll goes after the print";
}

// The audit roll kept in the counter row: the day's Z reading enters it once,
// through the receipt printer's copy of what it prints.
TEST_F(DayEndTest, TheZReadingEntersTheCountersAuditRollOnce) {
    // With the file turned off, the roll is collected in the counter's CTR_AUDITLST, which the
    // test reads back.
    till.be->SaveAuditToFile = false;
    PostDay();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    const QString list = Front()
                             .SelectValue(QStringLiteral("Select coalesce(CTR_AUDITLST, '') from POS_COUNTER Where "
                                                         "CTR_STORE = ? and CTR_CODE = ?"),
                                          {kStore, kCounter})
                             .toString();
    const QString mark = QStringLiteral("EOD CLOSING REPORT");
    // The heading is counted, not just looked for, since a reading entered both by the print and
    // by the day end itself would appear twice.
    EXPECT_EQ(list.count(mark), 1) << list.toStdString();
}

// ---------------------------------------------------------------- closing history

class ClosingHistoryRows : public DayEndTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClosingHistoryRows, ShowTwentyNineRowsAndMoreInPlaceOfTheThirtieth) {
    const int records = GetParam();
    // Row i is closed i + 1 days before the current day with receipt number 1234 + i, so the
    // newest row is 09/03/2026 with 1234 and there is none for the current day.
    for (int i = 0; i < records; ++i)
        Stock().ExecSQL(QStringLiteral("Insert into POS_CLOSEINFO (CI_STORE, CI_CTRNO, CI_CLOSEDATE, CI_RESETNO, "
                                       "CI_ENDRCPTNO) values (?, ?, ?, ?, ?)"),
                        {kStore, kCounter, kDay.addDays(-1 - i), i + 1, 1234 + i});
    auto dayEnd = Make();
    const QStringList lines = dayEnd->ClosingHistoryLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("EOD Close Date"));
    EXPECT_EQ(lines[1], QString(40, QLatin1Char(' ')));
    const int shown = qMin(records, 29);
    const bool more = records >= 30;
    // Two heading lines, the rows shown, perhaps the "More" line, and five lines of footer: 7
    // lines for no record, 36 for 29, and 37 for both 30 and 31.
    ASSERT_EQ(lines.size(), 2 + shown + (more ? 1 : 0) + 5);
    if (records > 0) {
        // The receipt number is filled up with zeros to eight digits.
        EXPECT_EQ(lines[2], QStringLiteral("Date : 09/03/2026 # Closed @end 00001234")) << "newest first";
    }
    if (more) {
        EXPECT_EQ(lines[2 + shown], QStringLiteral("Date : More ..."));
    }
    // The footer has no fixed place; it moves with the number of rows and the "More" line.
    const int footer = 2 + shown + (more ? 1 : 0);
    EXPECT_EQ(lines[footer], QString(40, QLatin1Char(' ')));
    EXPECT_EQ(lines[footer + 1], QStringLiteral("10-03-2026 18:00:00     S01   C01   @End"));
    EXPECT_TRUE(lines[footer + 2].startsWith(QStringLiteral("PRINTED BY : ")));
    EXPECT_EQ(lines[footer + 4], QString(40, QLatin1Char('*')));
}

// No row, one row, and the counts on both sides of the limit where the "More" line comes in.
INSTANTIATE_TEST_SUITE_P(Records, ClosingHistoryRows, ::testing::Values(0, 1, 29, 30, 31));

TEST_F(DayEndTest, TheHistoryCheckShowsBothListsAndBlocksTheDayEndUntilHidden) {
    PostDay();
    auto dayEnd = Make();
    // The same call opens the history and, further down, closes it again.
    dayEnd->ToggleHistory();
    EXPECT_TRUE(view.historyShown);
    EXPECT_FALSE(view.controls.run);
    EXPECT_FALSE(view.controls.date);
    // value() gives an empty text when the list is too short, so the check fails without an index
    // out of range.
    EXPECT_EQ(view.dates.value(2), QStringLiteral("Date : 10/03/2026"));
    // The three sales fall on one day and give one line, so the blank line of the footer follows
    // at once.
    EXPECT_EQ(view.dates.value(3), QString(40, QLatin1Char(' '))) << "one sale date";
    // The lock is in Run() as well as in the button, so the day end holds back even when it is
    // called directly.
    EXPECT_FALSE(dayEnd->Run());
    dayEnd->ToggleHistory();
    EXPECT_FALSE(view.historyShown);
    EXPECT_TRUE(view.controls.run);
}

TEST_F(DayEndTest, PrintingTheHistoryOnEightyColumnsOnlyWritesTheFile) {
    Kelv(QStringLiteral("RECEIPT SETTING"), QStringLiteral("RECEIPT COLUMN"), QStringLiteral("80"));
    // Removed beforehand, so that its absence at the end shows that nothing was printed.
    QFile::remove(Home() + QStringLiteral("printer.txt"));
    auto dayEnd = Make();
    dayEnd->PrintClosingHistory({QStringLiteral("EOD Close Date"), QStringLiteral("line")});
    QFile f(Home() + QStringLiteral("Log/tEODCheck.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line ends with CR LF, the last one included.
    EXPECT_EQ(f.readAll(), QByteArray("EOD Close Date\r\nline\r\n"));
    EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("printer.txt")));
}

} // namespace
