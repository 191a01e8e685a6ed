// The day end's e-payment sales: the reconciliation database's rows of the
// day become cash sales of the counter inside the close-out, a sale already
// under a posting's numbers rolls the whole day end back, a reconciliation
// database that cannot be opened stops the day end, and the e-payment
// program gets its day end once the day is closed.
#include "EpayFixture.h"
#include "closing/CloseOut.h"
#include "closing/DayEnd.h"
#include "closing/DayEpayPosting.h"
#include "closing/EpaySales.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using closing_test::AddEpayRow;
using closing_test::MakeEpayDatabase;
using closing_test::TEpayRow;

// The till clock, the default close date of the rows and the expected log texts all hang on this
// day. The log's file name and date strings below spell it out by hand, so they have to change
// with it.
const QDate kDay(2026, 3, 10);
// The expected texts further down, such as S01-C01 in links and references, repeat these two
// values literally.
const QString kStore = S("S01"), kCounter = S("C01");

// Keeps the last e-payment line the day end showed and counts how often it was set. The count
// tells a line that was never shown from one set to an empty text.
class TRecordingView final : public TNullDayEndView {
public:
    void SetEpayLine(const QString &line) override {
        epayLine = line;
        ++epayLineSet;
    }
    // Reports the closing report as printed while printing nothing.
    bool PrintClosingReport80(const QString &) override { return true; }

    QString epayLine;
    int epayLineSet = 0;
};

class DayEpayPostingTest : public ::testing::Test {
public:
    // The clock is fixed through the options before the till is built, so every time stamp the
    // tests expect is exactly 18:00:05 on kDay.
    DayEpayPostingTest()
        : till([] {
              TillOptions o = TillOptions().DemoCashier();
              o.clock = QDateTime(kDay, QTime(18, 0, 5));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, noDevices} {}

    // Ends in a slash, so callers append relative names directly.
    QString Home() const { return QDir(till.su->Settings.Paths.AppPath).absolutePath() + QLatin1Char('/'); }
    TDatabase &Front() { return till.be->DBGavo; }
    TDatabase &Stock() { return till.be->dbGavStkData; }
    TDatabase &History() { return till.be->dbFrontPosCtr; }
    TDatabase &App() { return till.be->dbGavAppData; }
    TDatabase &Epay() { return till.be->DBEpay; }

    // The reconciliation database in the home, open to be filled.
    void MakeEpay() {
        // The till's own connection is closed and reopened after the file is made, so that it
        // works on the new database. Row writes through that connection, which is why MakeEpay has
        // to run before the first Row.
        MakeEpayDatabase(Home());
        Epay().Close();
        Epay().Open();
    }
    // Taken by value so the missing date can be filled in without touching the caller's row; a row
    // without a valid close date counts for kDay.
    void Row(TEpayRow r) {
        if (!r.closeDate.isValid()) r.closeDate = kDay;
        AddEpayRow(Epay(), r);
    }

    // Gives the transaction number first and the receipt number second, as the counter row holds
    // them now. A missing counter row makes at(0) throw instead of yielding zeros.
    QVariantList CounterNumbers() {
        return SelectRows(Front(),
                          S("Select CTR_TRANSNO, CTR_RCPTNO from POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"),
                          {kStore, kCounter})
            .at(0);
    }

    // The day end works on the fixture's context and view, so it must not outlive the fixture; the
    // tests keep it in a local variable.
    std::unique_ptr<TDayEnd> Make() { return std::make_unique<TDayEnd>(context, view, TDayEndRequest{}); }

    QString Messages() const { return ui.Texts().join(S(" / ")); }
    bool Told(const QString &text) const { return ui.Texts().contains(text); }
    // For messages whose beginning is fixed but whose tail varies; the count also shows a message
    // that came twice.
    int ToldStarting(const QString &start) const {
        int n = 0;
        for (const QString &t : ui.Texts())
            if (t.startsWith(start)) ++n;
        return n;
    }

    QString LogFile() const { return Home() + S("Epay/EpayLog_2026.txt"); }
    // A file that is missing or cannot be opened reads as an empty text. A check that something is
    // absent would therefore pass on a missing file, so it needs a positive check on the same text
    // beside it.
    QString ReadText(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Every row of every table of the databases, as text.
    QString Snapshot(std::initializer_list<TDatabase *> dbs) {
        QString all;
        for (TDatabase *db : dbs) {
            for (const QString &table : db->TableNames()) {
                QStringList rows;
                for (const QVariantList &r : SelectRows(*db, S("Select * from ") + table)) {
                    QStringList cells;
                    // Null gets a mark of its own, so a column that changes between null and an
                    // empty string still shows as a difference.
                    for (const QVariant &v : r) cells << (v.isNull() ? S("<null>") : v.toString());
                    rows << cells.join(QLatin1Char('|'));
                }
                // The select has no order, so the rows are sorted as text; otherwise the same
                // content read in another order would look like a change.
                rows.sort();
                // The database and table names go in with the rows, so a row that moved from one
                // table or database to another changes the snapshot too.
                all += db->AliasName() + QLatin1Char('.') + table + QLatin1Char('\n') + rows.join(QLatin1Char('\n'));
            }
        }
        return all;
    }

    // Members are built in this order: the context is made from the till and noDevices, so both
    // have to stay above it.
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
    ui::ScriptedUi ui;
    TRecordingView view;
};

// ---------------------------------------------------------------- the posting

// Two shifts of e-payment sales (the status in any case) and a shift whose
// amount is nothing: two cash sales with the counter's next numbers, one
// after the other, closed into the stock database with the day; the rows of
// another day, another counter or another status stay out.
TEST_F(DayEpayPostingTest, EachShiftWithSalesBecomesACashSaleWithTheCountersNextNumbers) {
    MakeEpay();
    // The reconciliation rows are numbered in the order they are added, which the log checks below
    // rely on: this one is 1, the two of S1 are 2 and 3, the one of S2 is 4 and the void one is 5.
    Row({.closeDate = kDay, .amount = 0, .shift = S("S0")});
    Row({.closeDate = kDay, .amount = 10, .qty = 1, .status = S("sales")});
    Row({.closeDate = kDay, .amount = 2.5, .qty = 2, .status = S("Sales"), .plu = S("EP200"), .desc = S("RELOAD")});
    Row({.closeDate = kDay, .amount = 5, .qty = 1, .shift = S("S2")});
    Row({.closeDate = kDay, .amount = 70, .status = S("VOID")});
    Row({.closeDate = kDay.addDays(-1), .amount = 80});
    Row({.closeDate = kDay, .amount = 90, .counter = S("C02")});
    // Read before the run, because the first sale takes exactly the numbers the counter holds now
    // and the second takes the ones after.
    const QVariantList before = CounterNumbers();
    const int trans = before[0].toInt(), rcpt = before[1].toInt();

    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << Messages().toStdString();

    const auto sales = SelectRows(Stock(), S("Select SALES_TRANSNO, SALES_RCPTNO, SALES_SHIFT, SALES_QTY, SALES_GROSS, "
                                             "SALES_PAID, SALES_DATETIME, SALES_OPERID, SALES_STATUS, SALES_CLOSEDATE "
                                             "from POS_SALES Where SALES_REMARK1 = 'EPAY' order by SALES_TRANSNO"));
    ASSERT_EQ(sales.size(), 2u);
    const QString user = context.System.UserID;
    const QDateTime stamp(kDay, QTime(18, 0, 5));
    // S1 joins the rows of 10 and 2.5 into one sale of 12.5 with quantity 1 + 2 = 3. The amounts
    // are added as they stand, not multiplied by the quantity. S2 is its single row of 5.
    struct {
        int trans, rcpt;
        const char *shift;
        double qty, amount;
    } const expected[] = {{trans, rcpt, "S1", 3, 12.5}, {trans + 1, rcpt + 1, "S2", 1, 5}};
    for (size_t i = 0; i < 2; ++i) {
        const auto &s = sales[i];
        EXPECT_EQ(s[0].toInt(), expected[i].trans);
        EXPECT_EQ(s[1].toInt(), expected[i].rcpt);
        EXPECT_EQ(s[2].toString(), S(expected[i].shift));
        EXPECT_DOUBLE_EQ(s[3].toDouble(), expected[i].qty);
        EXPECT_DOUBLE_EQ(s[4].toDouble(), expected[i].amount);
        EXPECT_DOUBLE_EQ(s[5].toDouble(), expected[i].amount);
        EXPECT_EQ(s[6].toDateTime(), stamp);
        EXPECT_EQ(s[7].toString(), user);
        EXPECT_EQ(s[8].toString(), S("NS"));
        EXPECT_EQ(s[9].toDate(), kDay);
    }
    const auto payments =
        SelectRows(Stock(), S("Select PYMT_TRANSNO, PYMT_RCPTNO, PYMT_PAYBYCODE, PYMT_PAYAMT, PYMT_ACTPAID, "
                              "PYMT_OPERSHIFT, PYMT_REMARK1 from POS_PAYMENT Where PYMT_REMARK1 = 'EPAY' "
                              "order by PYMT_TRANSNO"));
    ASSERT_EQ(payments.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(payments[i][0].toInt(), expected[i].trans);
        EXPECT_EQ(payments[i][1].toInt(), expected[i].rcpt);
        EXPECT_EQ(payments[i][2].toString(), S("CS"));
        EXPECT_DOUBLE_EQ(payments[i][3].toDouble(), expected[i].amount);
        EXPECT_DOUBLE_EQ(payments[i][4].toDouble(), expected[i].amount);
        EXPECT_EQ(payments[i][5].toString(), S(expected[i].shift));
    }
    // One line per reconciliation row, with the sequence starting again at 1 in each sale: two
    // lines under trans, one under trans + 1.
    EXPECT_EQ(SelectRows(Stock(),
                         S("Select SDTL_TRANSNO, SDTL_SEQNO, SDTL_QTY, SDTL_SELLPRICE from POS_SALESDTL "
                           "Where SDTL_TRANSNO in (?, ?) order by SDTL_TRANSNO, SDTL_SEQNO"),
                         {trans, trans + 1}),
              (std::vector<QVariantList>{{trans, 1, 1.0, 10.0}, {trans, 2, 2.0, 2.5}, {trans + 1, 1, 1.0, 5.0}}));
    // The counter moved on by the two sales, not by the shift of nothing.
    const QVariantList after = CounterNumbers();
    EXPECT_EQ(after[0].toInt(), trans + 2);
    EXPECT_EQ(after[1].toInt(), rcpt + 2);

    // The day's total over both sales, on the screen and in the reading.
    const QString line = EpayTotalLine(4, 17.5);
    EXPECT_EQ(line, S("TOTAL EPAY") + QString(10, QLatin1Char(' ')) + S("     4") + S("         17.50"));
    EXPECT_EQ(view.epayLine, line);
    EXPECT_TRUE(ReadText(Home() + S("Log/TmpClose.Txt")).contains(line));

    const QString log = ReadText(LogFile());
    EXPECT_TRUE(log.startsWith(S("10-03-2026 18:00:05 Do_EPayEODClose: '10/03/2026'\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(S("\r\nRecord : 3\r\n"))) << "the three shifts";
    // The two rows of S1 stand together in the order they were added, each under its own
    // reference.
    EXPECT_TRUE(log.contains(S("\r\n       > EP-S01-C01-2\r\n       > EP-S01-C01-3\r\n")));
    EXPECT_TRUE(log.endsWith(S("10-03-2026 18:00:05 Do_EPayEODClose > End\r\n\r\n"))) << log.toStdString();
    // Row 5 is the void one, so its reference must not appear.
    EXPECT_FALSE(log.contains(S("EP-S01-C01-5")));
}

// A product of the shop's item master takes its line from there; one that
// is not takes the e-payment program's description and the plain values.
TEST_F(DayEpayPostingTest, ALineTakesTheItemMasterOrTheProgramsProduct) {
    // The description ends in a blank here, and the one in MAS_PRODUCTS below has blanks on both
    // sides; the expected lines have them trimmed.
    App().ExecSQL(S("Insert into MAS_STOCK (M_PLULINKID, M_PLUCODE, M_BARCODE, M_SHORTDESC, M_STOCKPACK, M_ALU, "
                    "M_TYPE, M_UNITCOST, M_GROUP, M_LINKCODE, M_GST_CODE_OUTPUT) "
                    "values ('EP200-L', 'EP200', '955000', 'PHONE RELOAD ', 'PCS', 'A200', 'SV', 1.25, 'G1', "
                    "'LK200', 'SR')"));
    MakeEpay();
    Epay().ExecSQL(S("Insert into MAS_PRODUCTS (M_PLUNO, M_DESC) values ('EP100', ' E-WALLET TOP UP ')"));
    Row({.closeDate = kDay, .amount = 10, .plu = S("EP100")});
    Row({.closeDate = kDay, .amount = 3, .plu = S("EP200")});
    Row({.closeDate = kDay, .amount = 4, .plu = S("EP300")}); // known to neither
    const int trans = CounterNumbers()[0].toInt();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << Messages().toStdString();

    const auto lines = SelectRows(Stock(),
                                  S("Select SDTL_PLUNO, SDTL_BARCODE, SDTL_SHORTDESC, SDTL_UOM, SDTL_PLULINKID, "
                                    "SDTL_ALU, SDTL_ITEMTYPE, SDTL_UNITCOST, SDTL_STK_GROUP, SDTL_STK_LINKCODE, "
                                    "SDTL_TAXSYMBOL, SDTL_DTLLINK, SDTL_STATUSDESC, SDTL_SALES_CUSTOMERID, "
                                    "SDTL_FUNCSTATUS, SDTL_SALES_SHIFT from POS_SALESDTL Where SDTL_TRANSNO = ? "
                                    "order by SDTL_SEQNO"),
                                  {trans});
    ASSERT_EQ(lines.size(), 3u);
    // The link is store, counter and the transaction number padded to ten digits, then the line's
    // sequence in six: transaction 57 would give S01-C01-0000000057-000001 for its first line.
    const QString link = S("S01-C01-") + QString::number(trans).rightJustified(10, QLatin1Char('0'));
    const QString funcs = S("0000100000000000000000000000000000000000");
    // For a product outside the item master, the code itself stands in for barcode, ALU and link
    // code, and doubled for the PLU link, as in EP100-EP100. Unit, type, cost, group and tax
    // symbol are fixed values. EP300 has no description anywhere, so its text stays empty.
    const std::vector<QVariantList> expected = {
        {S("EP100"), S("EP100"), S("E-WALLET TOP UP"), S("UNIT"), S("EP100-EP100"), S("EP100"), S("NM"), 0.0, S(""),
         S("EP100"), S("SR-0"), link + S("-000001"), S("EP-S01-C01-1"), S("S01-C01-1"), funcs, S("S1")},
        {S("EP200"), S("955000"), S("PHONE RELOAD"), S("PCS"), S("EP200-L"), S("A200"), S("SV"), 1.25, S("G1"),
         S("LK200"), S("SR"), link + S("-000002"), S("EP-S01-C01-2"), S("S01-C01-2"), funcs, S("S1")},
        {S("EP300"), S("EP300"), S(""), S("UNIT"), S("EP300-EP300"), S("EP300"), S("NM"), 0.0, S(""), S("EP300"),
         S("SR-0"), link + S("-000003"), S("EP-S01-C01-3"), S("S01-C01-3"), funcs, S("S1")},
    };
    // Compared as text, so the number type a column comes back with does not matter; a null also
    // passes for an empty string here.
    for (size_t i = 0; i < 3; ++i)
        for (int c = 0; c < expected[i].size(); ++c)
            EXPECT_EQ(lines[i][c].toString(), expected[i][c].toString()) << "line " << i + 1 << " column " << c;
}

// A day without e-payment sales: nothing posted, the numbers stay, the
// zero line shows and the log says it found nothing.
TEST_F(DayEpayPostingTest, ADayWithoutEpaySalesPostsNothingAndShowsTheZeroLine) {
    MakeEpay();
    // The day does have a row, but its status keeps it from being a sale.
    Row({.closeDate = kDay, .amount = 10, .status = S("VOID")});
    const QVariantList before = CounterNumbers();
    auto dayEnd = Make();
    ASSERT_TRUE(dayEnd->Run()) << Messages().toStdString();
    EXPECT_EQ(Stock().SelectValue(S("Select count(*) from POS_SALES Where SALES_REMARK1 = 'EPAY'")).toInt(), 0);
    EXPECT_EQ(CounterNumbers(), before);
    const QString zero = S("TOTAL EPAY") + QString(10, QLatin1Char(' ')) + S("     0") + S("          0.00");
    EXPECT_EQ(view.epayLine, zero);
    EXPECT_TRUE(ReadText(Home() + S("Log/TmpClose.Txt")).contains(zero));
    // The log is written even when no shift was found, unlike a day end without a reconciliation
    // database, which leaves no log at all.
    EXPECT_TRUE(ReadText(LogFile()).contains(S("\r\nRecord : 0\r\n")));
}

// ---------------------------------------------------------------- failures

struct TTakenCase {
    const char *name;
    std::function<void(DayEpayPostingTest &, int trans, int rcpt)> take;
};

const TTakenCase kTaken[] = {
    {"sale",
     [](DayEpayPostingTest &t, int trans, int rcpt) {
         // Planted under trans + 1, the number of the second shift's sale, so the first sale's
         // numbers are free and the clash comes from the second.
         t.Front().ExecSQL(S("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                             "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, SALES_NETSALES) "
                             "values (?, ?, ?, 'C01', ?, ?, 'S1', 'NS', 1, 4)"),
                           {kStore, kCounter, trans + 1, QDateTime(kDay, QTime(12, 0)), rcpt + 1});
     }},
    {"line",
     [](DayEpayPostingTest &t, int trans, int) {
         // Planted under trans with sequence 1, the place of the first line of the first sale,
         // while no sale header has that number.
         t.Front().ExecSQL(S("Insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO, "
                             "SDTL_DTLLINK, SDTL_PLUNO, SDTL_SHORTDESC, SDTL_PLULINKID, SDTL_ITEMTYPE, SDTL_QTY, "
                             "SDTL_SELLPRICE, SDTL_STATUS) "
                             "values (?, ?, ?, 1, 'X', '1002', 'ITEM', 'L1002', 'N', 1, 4, 'NS')"),
                           {kStore, kCounter, trans});
     }},
    {"payment",
     [](DayEpayPostingTest &t, int trans, int rcpt) {
         // Like the sale case, this takes the second sale's numbers, but only in the payment
         // table.
         t.Front().ExecSQL(S("Insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, "
                             "PYMT_PAYBYCODE, PYMT_PAYAMT, PYMT_RCPTNO, PYMT_STATUS) "
                             "values (?, ?, ?, 1, 'CS', 4, ?, 'NS')"),
                           {kStore, kCounter, trans + 1, rcpt + 1});
     }},
};

// The parameter is an index into kTaken.
class DayEpayTaken : public DayEpayPostingTest, public ::testing::WithParamInterface<int> {};

// A row already under one of the posting's numbers is never replaced: the
// day end stops at the e-payment step and the front, stock, history and
// e-payment databases stay as they were.
TEST_P(DayEpayTaken, RollsTheWholeDayEndBack) {
    MakeEpay();
    Row({.closeDate = kDay, .amount = 10});
    Row({.closeDate = kDay, .amount = 5, .shift = S("S2")});
    const QVariantList numbers = CounterNumbers();
    kTaken[GetParam()].take(*this, numbers[0].toInt(), numbers[1].toInt());
    auto dayEnd = Make();
    // Called ahead of the snapshot, so anything it changes belongs to the state before and cannot
    // show up as a difference left by the run.
    till.be->CheckCloseDate(kDay);
    const QString before = Snapshot({&Front(), &Stock(), &History(), &Epay()});
    EXPECT_FALSE(dayEnd->Run());
    // Exactly one error message: the failure is reported once, not again while the rollback passes
    // through.
    EXPECT_EQ(ToldStarting(S("Error Occur :")), 1) << Messages().toStdString();
    EXPECT_TRUE(Told(S("Day End Processing Fail on : ePay to Sales Database Error !\r\nOperation Rollback !")))
        << Messages().toStdString();
    EXPECT_FALSE(Told(S("Day End Closing Completed !")));
    EXPECT_EQ(Snapshot({&Front(), &Stock(), &History(), &Epay()}), before);
    // The log is a file and no rollback could take it back, so a failed posting must not have
    // written it.
    EXPECT_FALSE(QFile::exists(LogFile()));
}

// The range follows the size of kTaken, so a new case there is run without a change here, and its
// name becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(Taken, DayEpayTaken, ::testing::Range(0, int(std::size(kTaken))),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return CaseName({QString::fromLatin1(kTaken[i.param].name)});
                         });

// A counter the front database does not know cannot give the sales numbers.
TEST_F(DayEpayPostingTest, WithoutTheCounterRowNothingIsPosted) {
    MakeEpay();
    // The row belongs to the unknown counter itself, so there is a sale that needs a number.
    Row({.closeDate = kDay, .amount = 10, .counter = S("C09")});
    // The posting is called directly, without a day end around it, so the test opens and rolls
    // back the transaction itself.
    Front().StartTransaction();
    try {
        PostDayEpayRows(Epay(), Front(), App(), {kStore, S("C09"), S("C01"), S("1"), kDay});
        // Records the failure without leaving the test, so the rollback below still runs.
        ADD_FAILURE() << "posted without a counter";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), S("Counter Not Setup Yet !"));
    }
    Front().Rollback();
}

// The reconciliation database that cannot be opened stops the day end
// before anything of it is written.
TEST_F(DayEpayPostingTest, AnEpayDatabaseThatCannotBeOpenedStopsTheDayEnd) {
    // The file exists but holds no database. That differs from having no file, where the day end
    // goes through, as the e-payment program tests show.
    QDir().mkpath(Home() + S("Epay"));
    QFile db(Home() + S("Epay/EPAY.FDB"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.write("not a database");
    db.close();
    auto dayEnd = Make();
    till.be->CheckCloseDate(kDay);
    // The e-payment database is left out of this snapshot because it cannot be opened to be read.
    const QString before = Snapshot({&Front(), &Stock(), &History()});
    EXPECT_FALSE(dayEnd->Run());
    EXPECT_TRUE(ui.LastText().endsWith(S("\n\rPlease Restart Again."))) << Messages().toStdString();
    EXPECT_FALSE(Told(S("Day End Closing Completed !")));
    // No error of the rollback kind: the day end stops with the restart message instead.
    EXPECT_EQ(ToldStarting(S("Error Occur :")), 0);
    EXPECT_EQ(Snapshot({&Front(), &Stock(), &History()}), before);
    EXPECT_EQ(view.epayLine, QString());
}

// ---------------------------------------------------------------- the e-payment program

// Without a reconciliation database the e-payment line keeps its text and
// no log is written; the program gets the day end with each value its own
// argument.
void ExpectProgramGetsTheDayEnd(DayEpayPostingTest &t, const QString &relative) {
    const QString args = t.Home() + S("epay-args.txt");
    const QString program = t.Home() + relative;
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile stub(program);
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    // The stub writes each argument in brackets on its own line, so a value split in two or joined
    // to another would show. It writes to a .part file and renames it at the end, so the wait
    // below never sees a half-written result.
    stub.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '%1.part'\nmv '%1.part' '%1'\n")
                   .arg(args)
                   .toUtf8());
    stub.close();
    // Without the execute permission the day end could not start the script.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    auto dayEnd = t.Make();
    ASSERT_TRUE(dayEnd->Run()) << t.Messages().toStdString();
    // The program runs on its own after the day end returns, so the test waits up to 200 times 50
    // ms, ten seconds. If nothing comes, the text read is empty and the comparison fails.
    for (int i = 0; i < 200 && !QFile::exists(args); ++i) QThread::msleep(50);
    EXPECT_EQ(t.ReadText(args), S("[-doEOD]\n[-S01]\n[-C01]\n[-") + t.context.System.UserID + S("]\n[-ALL]\n"));
    // The start is also on record as one finished output entry of the day end.
    EXPECT_EQ(
        t.Front()
            .SelectValue(S("Select count(*) from POS_EODOUTPUT Where EO_KIND = ? and EO_DONE = 'T'"), {S("EPAYPROG")})
            .toInt(),
        1);
    EXPECT_EQ(t.view.epayLineSet, 0);
    EXPECT_FALSE(QFile::exists(t.LogFile()));
}

TEST_F(DayEpayPostingTest, TheEpayProgramGetsTheDayEndWithEachValueItsOwnArgument) {
    ExpectProgramGetsTheDayEnd(*this, S("Epay/Epay.exe"));
}

// The program the sales screen's setting names (either slash) is the one
// the day end starts; the home's default is then left alone.
TEST_F(DayEpayPostingTest, TheEpayProgramIsTheOneTheSettingNames) {
    // Set before the helper makes the day end. The setting uses a backslash and the helper a
    // forward slash for the same file. No stub is put at the default place, so starting that one
    // would leave no argument file.
    SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("EPAY_GATEWAY_PROGRAM"),
                                                 S("Gateway\\epay-run.sh"));
    ExpectProgramGetsTheDayEnd(*this, S("Gateway/epay-run.sh"));
}

} // namespace
