// The shift's e-payment sales posted into the front sale tables for the X
// reading only: what is summed, what is written, and that nothing of it
// stays once its transaction is undone, refused or killed.
#include "closing/ShiftEpayPosting.h"

#include "ClosingFixture.h"
#include "EpayFixture.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/KwbLib.h"
#include "support/KilledTill.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>

using namespace closing_test;

namespace {

// Checks the posting that sums one shift's e-payment sales of a day and writes them to the front
// database as one sale and one cash payment. A successful posting leaves its transaction open, so
// the tests read the new rows inside it and then roll back. A refused posting must leave no
// transaction, no rows and one error message. The last part lets a child process post, kills it
// while the transaction is open, and opens the same home again to see that nothing stayed.
const QDate kDay(2026, 12, 15);
// The line is 40 characters wide: the label in 20, the quantity right-aligned in 6 and the amount
// right-aligned in 14. Here that is 10 + 10, 5 + 1 and 9 + 5.
const QString kLine3For12_50 = QStringLiteral("TOTAL EPAY") + QString(10, QLatin1Char(' ')) +
                               QString(5, QLatin1Char(' ')) + QStringLiteral("3") + QString(9, QLatin1Char(' ')) +
                               QStringLiteral("12.50");

// Rows that differ from these values in store, counter, shift or date must stay out of the sum.
TShiftEpayInput Input() {
    TShiftEpayInput in;
    in.store = QStringLiteral("S01");
    in.counter = QStringLiteral("C01");
    in.shiftCode = QStringLiteral("S1");
    in.operatorId = QString(); // all operators, the screen's default
    in.date = kDay;
    in.priceLevel = QStringLiteral("1");
    return in;
}

// The sale and payment rows of the front database, for comparing before and after.
QStringList SaleTables(TDatabase &front) {
    QStringList rows;
    TQuery q;
    q.SetDatabase(&front);
    // The tag in the first column keeps sales and payments apart. Sorting by the first three
    // columns gives a fixed order, so two calls can be compared as lists.
    q.SetSQL(QStringLiteral("Select 'S', SALES_TRANSNO, SALES_RCPTNO, SALES_NETSALES from POS_SALES union all "
                            "Select 'P', PYMT_TRANSNO, PYMT_SEQNO, PYMT_PAYAMT from POS_PAYMENT order by 1, 2, 3"));
    q.Open();
    // The amount is written with four decimals, so equal amounts give equal text.
    for (; !q.Eof(); q.Next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsString(),
                         QString::number(q.Fields(3)->AsFloat(), 'f', 4));
    q.Close();
    return rows;
}

class ShiftEpayPostingTest : public EpayFixture {
protected:
    void SetUp() override {
        // The base goes first because SetCounter needs the front database it provides.
        EpayFixture::SetUp();
        // A posting has to use transaction 41 and receipt 17. The two differ, so a mix-up of the
        // columns would show.
        SetCounter(41, 17);
    }
    void SetCounter(int transNo, int receiptNo) {
        Front().ExecSQL(QStringLiteral("Update POS_COUNTER set CTR_TRANSNO = ?, CTR_RCPTNO = ? "
                                       "Where CTR_STORE = 'S01' and CTR_CODE = 'C01'"),
                        {transNo, receiptNo});
    }
    // The transaction number comes first and the receipt number second, the order SetCounter takes
    // them in.
    QVariantList Counter() {
        return {Front().SelectValue(
                    QStringLiteral("Select CTR_TRANSNO from POS_COUNTER Where CTR_STORE = 'S01' and CTR_CODE = 'C01'")),
                Front().SelectValue(
                    QStringLiteral("Select CTR_RCPTNO from POS_COUNTER Where CTR_STORE = 'S01' and CTR_CODE = 'C01'"))};
    }
    TShiftEpayPosting Post() { return PostShiftEpaySales(Epay(), Front(), Input()); }
    QString Told() { return ui.Texts().join(QStringLiteral(" / ")); }
};

TEST_F(ShiftEpayPostingTest, WithoutEpaySalesWritesNothingAndLeavesNoTransaction) {
    // No row has been added. Having nothing to post is no error, so it has to pass without a
    // message, unlike the refusals further down.
    const TShiftEpayPosting r = Post();
    EXPECT_FALSE(r.posted);
    EXPECT_TRUE(r.totalLine.isEmpty());
    EXPECT_FALSE(Front().InTransaction());
    EXPECT_TRUE(SaleTables(Front()).isEmpty());
    EXPECT_TRUE(ui.messages.empty()) << Told().toStdString();
}

// The amounts of the rows that must not count double from 100 to 1600, so a wrong total tells
// which of them slipped in: 112.5 would be the row of shift S2, 412.5 the voided one. The
// quantities work the same way. What remains is 10 + 2.5 = 12.5 and 1 + 2 = 3.
TEST_F(ShiftEpayPostingTest, SumsOnlyTheShiftsSalesOfTheDayInAnyCase) {
    Row({.closeDate = kDay, .amount = 10, .qty = 1});
    // The status in mixed case must count like any other sale.
    Row({.closeDate = kDay, .amount = 2.5, .qty = 2, .status = QStringLiteral("Sales")});
    Row({.closeDate = kDay, .amount = 100, .qty = 10, .shift = QStringLiteral("S2")});
    Row({.closeDate = kDay.addDays(-1), .amount = 200, .qty = 20});
    Row({.closeDate = kDay, .amount = 400, .qty = 40, .status = QStringLiteral("VOID")});
    Row({.closeDate = kDay, .amount = 800, .qty = 80, .counter = QStringLiteral("C02")});
    Row({.closeDate = kDay, .amount = 1600, .qty = 160, .store = QStringLiteral("S02")});
    const TShiftEpayPosting r = Post();
    ASSERT_TRUE(r.posted) << Told().toStdString();
    EXPECT_DOUBLE_EQ(r.amount, 12.5);
    EXPECT_DOUBLE_EQ(r.quantity, 3);
    EXPECT_EQ(r.totalLine, kLine3For12_50);
    EXPECT_EQ(r.totalLine.size(), 40);
    // A successful posting leaves the transaction to its caller, so the test has to end it.
    Front().Rollback();
}

// In the last case 123456789012.50 takes 15 characters, one more than its column. The label part
// gives up one blank, and 10 + 9 + 6 + 15 still makes 40.
TEST_F(ShiftEpayPostingTest, TotalLineKeepsItsColumns) {
    EXPECT_EQ(EpayTotalLine(3, 12.5), kLine3For12_50);
    // The run's line when nothing was posted has the same columns.
    EXPECT_EQ(EpayTotalLine(0, 0), PadRight(QStringLiteral("TOTAL EPAY"), 20) + PadLeft(QStringLiteral("0"), 6) +
                                       PadLeft(QStringLiteral("0.00"), 14));
    // An amount wider than its column is shown whole; the label's blanks give way.
    EXPECT_EQ(EpayTotalLine(2, 123456789012.5), QStringLiteral("TOTAL EPAY") + QString(9, QLatin1Char(' ')) +
                                                    QStringLiteral("     2") + QStringLiteral("123456789012.50"));
}

TEST_F(ShiftEpayPostingTest, WritesTheSaleAndItsCashPaymentUnderTheCountersNumbers) {
    Row({.closeDate = kDay, .amount = 10, .qty = 1});
    Row({.closeDate = kDay, .amount = 2.5, .qty = 2});
    const TShiftEpayPosting r = Post();
    ASSERT_TRUE(r.posted) << Told().toStdString();
    // The rows are not committed. The checks below see them because they read through the same
    // connection.
    EXPECT_TRUE(Front().InTransaction());
    EXPECT_TRUE(ui.messages.empty()) << Told().toStdString();

    TQuery sale;
    sale.SetDatabase(&Front());
    sale.SetSQL(QStringLiteral("Select * from POS_SALES"));
    sale.Open();
    ASSERT_EQ(sale.RecordCount(), 1);
    // Short access to a field of the one sale row; p does the same for the payment.
    auto s = [&](const char *f) { return sale.FieldByName(QString::fromLatin1(f)); };
    EXPECT_EQ(s("SALES_STORE")->AsString(), QStringLiteral("S01"));
    EXPECT_EQ(s("SALES_CTRNO")->AsString(), QStringLiteral("C01"));
    EXPECT_EQ(s("SALES_TRANSNO")->AsInteger(), 41);
    EXPECT_EQ(s("SALES_RCPTNO")->AsInteger(), 17);
    EXPECT_EQ(s("SALES_OPERID")->AsString(), QString());
    // The operator is blank in the input but must be stored as an empty text. AsString alone may
    // not tell that from null, so null is ruled out here.
    EXPECT_FALSE(s("SALES_OPERID")->IsNull());
    // The sale carries the shift's day at midnight, not the time of the posting.
    EXPECT_EQ(s("SALES_DATETIME")->AsDateTime(), QDateTime(kDay, QTime(0, 0)));
    EXPECT_DOUBLE_EQ(s("SALES_QTY")->AsFloat(), 3);
    // There is no discount and no tax, so the full total appears in each of these columns.
    for (const char *amount : {"SALES_GROSS", "SALES_NETSALES", "SALES_PAID", "SALES_DISCOUNTABLEAMT",
                               "SALES_TAXABLEAMT1", "SALES_TAXABLE1CTOT", "SALES_GSTAMT_S"})
        EXPECT_EQ(s(amount)->AsCurrency(), Currency::FromDouble(12.5)) << amount;
    for (const char *zero :
         {"SALES_SUMDISCBYMNY", "SALES_CHANGE", "SALES_TAXAMT", "SALES_SUBTOTALDISCPCN", "SALES_SUBTOTALDISCMNY",
          "SALES_ROUND_ADJ", "SALES_TAX1", "SALES_TAX1PCN", "SALES_GSTTAX_S"}) {
        // A zero has to be written out; a column left null would fail here.
        EXPECT_FALSE(s(zero)->IsNull()) << zero;
        EXPECT_EQ(s(zero)->AsCurrency(), Currency()) << zero;
    }
    const std::pair<const char *, QString> texts[] = {
        {"SALES_STATUS", QStringLiteral("NS")},
        {"SALES_EXPORT", QStringLiteral("F")},
        {"SALES_COMPLETE", QStringLiteral("T")},
        {"SALES_PRINTED", QStringLiteral("T")},
        {"SALES_UPDATE", QStringLiteral("F")},
        {"SALES_SHIFT", QStringLiteral("S1")},
        {"SALES_PRICELVL", QStringLiteral("1")},
        {"SALES_FUNCSTATUS", QString(40, QLatin1Char('0'))},
        {"SALES_REMARK1", QString()},
        {"SALES_REMARK2", QString()},
        {"SALES_TAX1STATUS", QStringLiteral("2500330000")},
        {"SALES_TAX2STATUS", QStringLiteral("0000000000")},
        {"SALES_TAX3STATUS", QStringLiteral("0000000000")},
        {"SALES_TAX4STATUS", QStringLiteral("0000000000")},
        {"SALES_OPENMEMB_NAME", QString()},
    };
    for (const auto &[field, value] : texts) EXPECT_EQ(s(field)->AsString(), value) << field;
    sale.Close();

    TQuery pay;
    pay.SetDatabase(&Front());
    pay.SetSQL(QStringLiteral("Select * from POS_PAYMENT"));
    pay.Open();
    ASSERT_EQ(pay.RecordCount(), 1);
    auto p = [&](const char *f) { return pay.FieldByName(QString::fromLatin1(f)); };
    // The values are compared as text, so the number 41 matches a field that reads "41". The
    // amounts and dates are checked apart below, in their own types.
    const std::pair<const char *, QVariant> payment[] = {
        {"PYMT_STORE", QStringLiteral("S01")},
        {"PYMT_CTRNO", QStringLiteral("C01")},
        {"PYMT_TRANSNO", 41},
        {"PYMT_SEQNO", 1},
        {"PYMT_STATUS", QStringLiteral("NS")},
        {"PYMT_PAYBYCODE", QStringLiteral("CS")},
        {"PYMT_PAYBYCODEDESC", QStringLiteral("CASH")},
        {"PYMT_REMARK1", QString()},
        {"PYMT_REMARK2", QString()},
        {"PYMT_OPERID", QString()},
        {"PYMT_OPERSHIFT", QStringLiteral("S1")},
        {"PYMT_MASTCODE", QStringLiteral("CASH")},
        {"PYMT_TOARSYS", QStringLiteral("F")},
        {"PYMT_RCPTNO", 17},
        {"PYMT_STR_STORE", QStringLiteral("S01")},
        {"PYMT_STR_CTRNO", QStringLiteral("C01")},
        {"PYMT_STR_TRANSNO", 41},
        {"PYMT_STR_RCPTNO", 17},
        {"PYMT_SALES_PRICELVL", QStringLiteral("1")},
    };
    for (const auto &[field, value] : payment) EXPECT_EQ(p(field)->AsString(), value.toString()) << field;
    EXPECT_EQ(p("PYMT_PAYAMT")->AsCurrency(), Currency::FromDouble(12.5));
    EXPECT_EQ(p("PYMT_ACTPAID")->AsCurrency(), Currency::FromDouble(12.5));
    EXPECT_EQ(p("PYMT_DATETIME")->AsDateTime(), QDateTime(kDay, QTime(0, 0)));
    EXPECT_EQ(p("PYMT_SALES_DATETIME")->AsDateTime(), QDateTime(kDay, QTime(0, 0)));
    // This is the day that the value 0 stands for in Delphi and OLE dates.
    EXPECT_EQ(p("PYMT_VCEXPIRY")->AsDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    pay.Close();

    // The counter does not move on: the sale is there for the reading only.
    EXPECT_EQ(Counter(), (QVariantList{41, 17}));
    // Ending the transaction takes back the sale and the payment together, and both tables are
    // empty again.
    Front().Rollback();
    EXPECT_TRUE(SaleTables(Front()).isEmpty());
    EXPECT_EQ(Counter(), (QVariantList{41, 17}));
}

// One way to make the posting fail. The prepare function gets both databases because the cause may
// lie on either side.
struct TRefusalCase {
    const char *name;
    std::function<void(ShiftEpayPostingTest &, TDatabase &front, TDatabase &epay)> prepare;
    QString reason; // part of the message's middle
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const TRefusalCase &c, std::ostream *os) { *os << c.name; }

// Joins the fixture with its rows and counter to the parameter that TEST_P reads.
class ShiftEpayRefusalTest : public ShiftEpayPostingTest, public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(ShiftEpayRefusalTest, TellsUndoesAndReplacesNothing) {
    // A sale that would post without trouble, so the refusal can only come from what prepare does
    // next.
    Row({.closeDate = kDay, .amount = 12.5, .qty = 3});
    GetParam().prepare(*this, Front(), Epay());
    // Taken after prepare, which may itself add a row or delete the counter. The posting has to
    // leave the tables as prepare left them.
    const QStringList before = SaleTables(Front());
    const QVariantList counter = Counter();

    const TShiftEpayPosting r = Post();
    EXPECT_FALSE(r.posted);
    EXPECT_TRUE(r.totalLine.isEmpty());
    EXPECT_FALSE(Front().InTransaction());
    // Fatal, because the front message is read next.
    ASSERT_EQ(ui.messages.size(), 1u) << Told().toStdString();
    const QString text = ui.messages.front().text;
    EXPECT_EQ(ui.messages.front().type, ui::MsgType::Error);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error Occur :"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nSystem Abort !"))) << text.toStdString();
    EXPECT_TRUE(text.contains(GetParam().reason)) << text.toStdString();
    EXPECT_EQ(SaleTables(Front()), before);
    EXPECT_EQ(Counter(), counter);
}

// The reason is the whole message in the first case and only the name of the table concerned in
// the others. The case names become part of the test names, so they may hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftEpayRefusalTest,
    ::testing::Values(
        TRefusalCase{"CounterMissing",
                     [](ShiftEpayPostingTest &, TDatabase &front, TDatabase &) {
                         // Without its counter row the posting has no numbers to use. Counter()
                         // then gives the same empty values before and after.
                         front.ExecSQL(
                             QStringLiteral("Delete from POS_COUNTER Where CTR_STORE = 'S01' and CTR_CODE = 'C01'"));
                     },
                     QStringLiteral("Error Occur :Operation aborted\nSystem Abort !")},
        // Somebody's sale under the counter's number is kept as it is.
        TRefusalCase{"SaleThere",
                     [](ShiftEpayPostingTest &, TDatabase &front, TDatabase &) {
                         // Uses transaction 41, the number the posting will take, but with another
                         // receipt number and amount. Had the row been replaced, the comparison of
                         // the tables would show 12.50 in place of 7.25.
                         front.ExecSQL(QStringLiteral(
                             "insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                             "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, SALES_NETSALES) "
                             "values ('S01', 'C01', 41, 'C01', '2026-12-15 09:00', 16, 'S1', 'NS', 1, 7.25)"));
                     },
                     QStringLiteral("POS_SALES")},
        // The sale is written first; the payment's refusal takes it back.
        TRefusalCase{
            "PaymentThere",
            [](ShiftEpayPostingTest &, TDatabase &front, TDatabase &) {
                // Payment 1 of transaction 41 is already there while its sale is not, so the
                // posting gets past the sale and fails at the payment.
                front.ExecSQL(QStringLiteral(
                    "insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, "
                    "PYMT_STATUS, PYMT_PAYBYCODE, PYMT_PAYAMT) values ('S01', 'C01', 41, 1, 'NS', 'CS', 7.25)"));
            },
            QStringLiteral("POS_PAYMENT")},
        TRefusalCase{"ReconciliationUnreadable",
                     [](ShiftEpayPostingTest &, TDatabase &, TDatabase &epay) {
                         // Here the failure is on the e-payment side, when the sales are read.
                         epay.ExecSQL(QStringLiteral("drop table POS_RECONCILIATION"));
                     },
                     QStringLiteral("POS_RECONCILIATION")}),
    [](const ::testing::TestParamInfo<TRefusalCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- killed

using killedtill::OnHome;

// Counts the sale and the payment together: 2 means both are there, 0 neither, and 1 would be half
// a posting.
int EpaySalesIn(TDatabase &front) {
    return front
               .SelectValue(QStringLiteral("Select count(*) from POS_SALES Where SALES_STORE = 'S01' and SALES_CTRNO = "
                                           "'C01' and SALES_TRANSNO = 41"))
               .toInt() +
           front
               .SelectValue(QStringLiteral("Select count(*) from POS_PAYMENT Where PYMT_STORE = 'S01' and PYMT_CTRNO "
                                           "= 'C01' and PYMT_TRANSNO = 41"))
               .toInt();
}

using EpayPostingChild = killedtill::TillChild;

// Meant for the child process that the killed test below starts by this name.
TEST_F(EpayPostingChild, PostsAndWaitsToBeKilled) {
    TillHarness till(OnHome(home));
    // Stands before the posting so that its messages are caught and can be printed below.
    ui::ScriptedUi answers;
    const TShiftEpayPosting r = PostShiftEpaySales(till.be->DBEpay, till.be->DBGavo, Input());
    // Stops only when both rows are written and the transaction is still open, the moment at which
    // the kill has to strike. In any other state the child prints the reason and ends.
    if (r.posted && till.be->DBGavo.InTransaction() && EpaySalesIn(till.be->DBGavo) == 2)
        Hang(QStringLiteral("POSTED"));
    std::printf("NOT POSTED %s\n", qPrintable(answers.Texts().join(QStringLiteral(" / "))));
    // Output to a pipe is buffered, so the flush hands the line on to the parent at once.
    std::fflush(stdout);
}

class KilledEpayPosting : public killedtill::KilledTill {
protected:
    // The shift's e-payment sale of 12.50 waiting, the counter at
    // transaction 41.
    static void SetUpTestSuite() {
        // The home must exist before the e-payment database is made in it, and both before the
        // harness opens them. The harness is local and so is closed before a test copies the home.
        MakeHome();
        MakeEpayDatabase(Made());
        TillHarness till(OnHome(Made()));
        ASSERT_TRUE(till.be->DBEpay.Connected());
        AddEpayRow(till.be->DBEpay, {.closeDate = kDay, .amount = 12.5, .qty = 3});
        till.be->DBGavo.ExecSQL(QStringLiteral("Update POS_COUNTER set CTR_TRANSNO = 41, CTR_RCPTNO = 17 "
                                               "Where CTR_STORE = 'S01' and CTR_CODE = 'C01'"));
        // Starts from none, so rows found later can't be left over from the preparation.
        ASSERT_EQ(EpaySalesIn(till.be->DBGavo), 0);
    }
};

TEST_F(KilledEpayPosting, LeavesNoEpaySaleAndTheNextPostingWorks) {
    const QString home = dir.File(QStringLiteral("home"));
    // Works on a copy, so the home made for the whole suite stays as it was prepared.
    ASSERT_TRUE(CopyHome(Made(), home));
    // Starts only the child test, on the copied home, and kills it once it reports that it has
    // posted.
    const TKilledChild child =
        RunChildAndKill(QStringLiteral("EpayPostingChild.*"), ChildOn(home), QStringLiteral("HANG POSTED"));
    // Fatal, because a child that was not stopped at that point says nothing about a kill in
    // mid-transaction. Its output then tells why it did not post.
    ASSERT_TRUE(child.reached) << "output: " << child.output.toStdString()
                               << "; errors: " << child.errors.toStdString();
    // QProcess reports a killed process as CrashExit. NormalExit would mean that the child had
    // ended by itself.
    EXPECT_EQ(child.status, QProcess::CrashExit);

    // Opens the databases the killed child was using, as a restarted till would.
    TillHarness restart(OnHome(home));
    TDatabase &front = restart.be->DBGavo;
    // The child saw both rows before it was killed, so 0 shows that its open transaction was
    // undone.
    EXPECT_EQ(EpaySalesIn(front), 0);
    EXPECT_EQ(front.SelectValue(QStringLiteral("Select CTR_TRANSNO from POS_COUNTER Where CTR_CODE = 'C01'")).toInt(),
              41);
    // The killed writer holds nothing: the same numbers post again.
    ui::ScriptedUi answers;
    const TShiftEpayPosting again = PostShiftEpaySales(restart.be->DBEpay, front, Input());
    EXPECT_TRUE(again.posted) << answers.Texts().join(QStringLiteral(" / ")).toStdString();
    // Read inside the new transaction, which still holds both rows; the rollback below takes them
    // away again.
    EXPECT_EQ(EpaySalesIn(front), 2);
    front.Rollback();
    EXPECT_EQ(EpaySalesIn(front), 0);
}

} // namespace
