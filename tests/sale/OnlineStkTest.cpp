// Online stock: the sale's rows as text lines, reading them back, and the
// stock-balance updates on their two slots against the embedded stock and
// front databases.
#include "support/SaleFixture.h"

#include "platform/Errors.h"
#include "support/SaleViewDoubles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Exercises the online stock rows of TdmKELV from the array in memory to the balances in the stock
// database. Helpers fill the array by hand, StoreSale writes it out as a stored sale, and Update
// hands that sale's memo, read afresh from the database, to the update slots. The array must
// therefore be filled before StoreSale, and later changes to it do not reach an update. The update
// threads depend on calls that the test's own thread handles, so a test can look at busy slots
// first and then let the work run with WaitForStkThreads or PumpUntil. Results are read from
// balances, the T/F marks on header and lines, and the log files.
const QString kToday = QStringLiteral("03/10/2026");

// One line row as the line posting writes it.
struct LineRow {
    int seq;
    QString link;
    QString type; // "NM", "HM" ...
    QString qty;
    // Column 2 of the row. GetOnlineStkLines writes a row only when this matches the transaction
    // asked for, so a test passes another number to imitate a leftover row.
    QString trans = QStringLiteral("7");
};

// Writes all 16 columns, so putting a line on a used row replaces it completely. The position in
// cols is the column number the tests check by: link at 4, type at 7, quantity at 9. {1, "L1",
// "NM", "2"} becomes S01, C01, 7, 1, L1, PL1, KL1, NM, an empty column, 2 and so on.
void PutLine(TOnlineStkArray &a, const LineRow &l) {
    const QString cols[16] = {QStringLiteral("S01"),
                              QStringLiteral("C01"),
                              l.trans,
                              QString::number(l.seq),
                              l.link,
                              QLatin1Char('P') + l.link,
                              QLatin1Char('K') + l.link,
                              l.type,
                              QString(),
                              l.qty,
                              QStringLiteral("2.5"),
                              QStringLiteral("T"),
                              QStringLiteral("0.5"),
                              QStringLiteral("9.5"),
                              kToday,
                              QStringLiteral("0.25")};
    for (int k = 0; k < 16; ++k) a.SetLine(l.seq, k, cols[k]);
}

// Fills component j of line seq. Column 3 repeats the number of the owning line, column 7 holds
// HMI and column 8 the component's own type. Column 15 is empty, so the written text of a
// component ends in a separator.
void PutComp(TOnlineStkArray &a, int seq, int j, const QString &link, const QString &qty,
             const QString &trans = QStringLiteral("7")) {
    const QString cols[16] = {QStringLiteral("S01"),
                              QStringLiteral("C01"),
                              trans,
                              QString::number(seq),
                              link,
                              QLatin1Char('P') + link,
                              QLatin1Char('K') + link,
                              QStringLiteral("HMI"),
                              QStringLiteral("NM"),
                              qty,
                              QStringLiteral("1.5"),
                              QString(),
                              QStringLiteral("0.1"),
                              QStringLiteral("3.9"),
                              kToday,
                              QString()};
    for (int k = 0; k < 16; ++k) a.SetComp(seq, j, k, cols[k]);
}

// Deleting a line keeps its transaction number and empties the rest.
void DeleteLine(TOnlineStkArray &a, int seq) {
    // Must be read before ClearRow, which empties this column too. Since the number is put back,
    // the row still matches its sale, and it has to be left out for being deleted, not for
    // belonging elsewhere.
    const QString trans = a.Line(seq, 2);
    a.ClearRow(seq);
    a.SetLine(seq, 0, QStringLiteral("DELETE"));
    a.SetLine(seq, 2, trans);
}

class OnlineStkTest : public SaleFixture {
protected:
    OnlineStkTest() {
        su->CounterCode = QStringLiteral("C01");
        dm.UseOnlineStock = true;
        dm.Settings.MaxItems = 200;
        dm.Settings.MaxPackagingItems = 50;
        dm.SizeOnlineStkArray(dm.OnlineStk);
        views.OnStkProgress = [this](int slot, int maximum, int position) {
            progress.push_back({slot, maximum, position});
        };
    }

    TDatabase &Stk() { return be->dbGavStkData; }

    // The standard sale of transaction trans: line 1 L1 x2, line 2 a hamper
    // of C1 x2 and C2 x3, line 3 L3 x1.
    void PutHamperSale(int trans) {
        const QString t = QString::number(trans);
        PutLine(dm.OnlineStk, {1, "L1", "NM", "2", t});
        PutLine(dm.OnlineStk, {2, "H1", "HM", "1", t});
        PutComp(dm.OnlineStk, 2, 1, "C1", "2", t);
        PutComp(dm.OnlineStk, 2, 2, "C2", "3", t);
        PutLine(dm.OnlineStk, {3, "L3", "NM", "1", t});
    }

    // Stores header and lines of the sale with the module's rows as its
    // online-stock lines.
    void StoreSale(int trans, int lastLine) {
        // The memo text is built by the module itself, so the update tests also depend on the
        // writer and the reader agreeing. With lastLine 0 the sale gets a header, an empty memo
        // and no detail lines.
        QStringList lines;
        dm.GetOnlineStkLines(QString::number(trans), lastLine, lines);
        // SALES_UPDATE and SALES_COMPLETE are not given here and take the table's defaults. Tests
        // that need a completed or already updated sale set them afterwards.
        Front().ExecSQL("insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                        "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, SALES_NETSALES, "
                        "SALES_ONLINEBUFF) values ('S01', 'C01', ?, 'U01', ?, ?, 'SH1', 'NS', 1, 10, ?)",
                        {trans, QDateTime(QDate(2026, 3, 10), QTime(9, 0)), trans, lines.join("\r\n")});
        for (int seq = 1; seq <= lastLine; ++seq) {
            const QString link = dm.OnlineStk.Line(seq, 4);
            // A deleted row has no link and gets no detail line. Column 2 is not looked at, so
            // rows of another sale still in the array would be stored under trans as well; tests
            // that store several sales with lines clear or replace the rows in between.
            if (link.isEmpty()) continue;
            Front().ExecSQL(
                "insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO, "
                "SDTL_DTLLINK, SDTL_PLUNO, SDTL_SHORTDESC, SDTL_PLULINKID, SDTL_ITEMTYPE, SDTL_QTY, "
                "SDTL_SELLPRICE) values ('S01', 'C01', ?, ?, ?, 'P', 'ITEM', ?, ?, 1, 5)",
                {trans, seq, TdmKELV::MakeLineKey("S01", "C01", trans, seq), link, dm.OnlineStk.Line(seq, 7)});
        }
    }

    // The stored online-stock lines of the sale, as the module reads them.
    TField *Memo(int trans) {
        // The returned field belongs to this query. The next call replaces the query and destroys
        // the old one, so a field from an earlier call must not be kept.
        memo = std::make_unique<TQuery>(QStringLiteral("qryMemo"));
        memo->DatabaseName = QStringLiteral("DBData");
        memo->SetSQL("select SALES_ONLINEBUFF from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' "
                     "and SALES_TRANSNO = :TRANS");
        memo->ParamByName("TRANS")->SetAsInteger(trans);
        memo->Open();
        return memo->FieldByName("SALES_ONLINEBUFF");
    }

    // Mode "-" takes the sale's quantities off the stock and "+" puts them back, as for a void.
    // The call returns before the work is done.
    void Update(int trans, const QString &mode = QStringLiteral("-")) {
        dm.StartStkUpdate(QString::number(trans), Memo(trans), mode);
    }

    // A plain insert, meant once per item; an item left out has no row, which is a case of its own
    // for the update.
    void SetStock(const QString &link, double qty) {
        Stk().ExecSQL("insert into STK_MOVEMENT (S_STORE, S_PLULINKID, S_BALANCE) values ('S01', ?, ?)", {link, qty});
    }
    // NaN when the item has no stock row.
    double Stock(const QString &link) {
        // Zero and negative numbers are real balances here, so a missing row needs a value of its
        // own. NaN equals nothing, so an EXPECT_EQ on a missing row fails instead of passing by
        // chance.
        const QVariant v =
            Stk().SelectValue("select S_BALANCE from STK_MOVEMENT where S_STORE = 'S01' and S_PLULINKID = ?", {link});
        return v.isNull() ? std::nan("") : v.toDouble();
    }
    // "T" once the line has been taken off the stock, "F" before that and again after a void.
    QString LineMark(int trans, int seq) {
        return Front()
            .SelectValue("select SDTL_UPDATE from POS_SALESDTL where SDTL_STORE = 'S01' and SDTL_CTRNO = 'C01' "
                         "and SDTL_TRANSNO = ? and SDTL_SEQNO = ?",
                         {trans, seq})
            .toString();
    }
    QString HeaderMark(int trans) {
        return Front()
            .SelectValue("select SALES_UPDATE from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' "
                         "and SALES_TRANSNO = ?",
                         {trans})
            .toString();
    }
    // A missing file reads as empty text, so a check for a message simply fails. To prove that
    // nothing was logged, a test has to look for the file itself.
    QString Trace() {
        QFile f(home + "/Log/TrcTrhd.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Joins the audit files found in any subfolder. The directory walk promises no order, so look
    // for a text within the result and do not rely on its position.
    QString AuditTrail() {
        QString all;
        QDirIterator it(home + "/Log/RCPT", {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (it.filePath().contains("AUDITTRAIL") && f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
    // Handles this thread's events until the condition holds (bounded, so a
    // broken end notice fails instead of hanging).
    template <typename Cond>
    bool PumpUntil(Cond cond) {
        // At 1 ms or more of sleep a round, the limit comes to at least 20 seconds. The condition
        // is tested again after the events so that no sleep follows success, which means it may
        // run twice a round and must not change anything.
        for (int i = 0; i < 20000 && !cond(); ++i) {
            QCoreApplication::processEvents();
            if (!cond()) QThread::msleep(1);
        }
        return cond();
    }

    struct Progress {
        int slot, maximum, position;
    };
    // Declared ahead of dm and views, so it is destroyed after them and a late progress report
    // still finds it alive.
    std::vector<Progress> progress;
    std::unique_ptr<TQuery> memo;
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    // Takes a reference to dm and so has to be declared after it.
    TestSaleViews views{dm};
};

} // namespace

TEST_F(OnlineStkTest, LinesOfTheSaleLeaveOutDeletedLinesAndOtherSales) {
    PutLine(dm.OnlineStk, {1, "L1", "NM", "2"});
    PutLine(dm.OnlineStk, {2, "L2", "NM", "1"});
    PutLine(dm.OnlineStk, {3, "L3", "NM", "-1"});
    PutLine(dm.OnlineStk, {4, "L4", "NM", "1", "8"}); // a row left from another sale
    DeleteLine(dm.OnlineStk, 2);
    EXPECT_EQ(dm.OnlineStk.Line(2, 0), "DELETE");

    QStringList lines;
    dm.GetOnlineStkLines("7", 4, lines);
    EXPECT_EQ(lines, QStringList({"1^0^0^0^S01^C01^7^1^L1^PL1^KL1^NM^^2^2.5^T^0.5^9.5^03/10/2026^0.25",
                                  "3^0^0^0^S01^C01^7^3^L3^PL3^KL3^NM^^-1^2.5^T^0.5^9.5^03/10/2026^0.25"}));

    // Only rows up to the last line number given are written.
    lines.clear();
    dm.GetOnlineStkLines("7", 1, lines);
    EXPECT_EQ(lines.size(), 1);
}

TEST_F(OnlineStkTest, HamperLineIsFollowedByItsComponents) {
    PutHamperSale(7);
    // Components are read from 1 up to the first empty one, so they have to be stored without
    // gaps.
    PutComp(dm.OnlineStk, 2, 4, "C4", "1"); // after an empty component: not reached
    QStringList lines;
    dm.GetOnlineStkLines("7", 3, lines);
    ASSERT_EQ(lines.size(), 5);
    // The second field is 0 on a line and 16 on a component, and the third is the component's
    // number. Three lines and two components give the five texts.
    const char *starts[] = {"1^0^0^0^", "2^0^0^0^", "2^16^1^0^", "2^16^2^0^", "3^0^0^0^"};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(lines[i].startsWith(starts[i])) << lines[i].toStdString();
    // The last column is empty but its separator is still written. A reader that dropped empty
    // parts would count one field too few.
    EXPECT_EQ(lines[2], "2^16^1^0^S01^C01^7^2^C1^PC1^KC1^HMI^NM^2^1.5^^0.1^3.9^03/10/2026^");
}

TEST_F(OnlineStkTest, ReadingBackRestoresTheRowsAndAVoidReversesTheSigns) {
    PutHamperSale(7);
    PutLine(dm.OnlineStk, {3, "L3", "NM", "-1"}); // a refund line
    StoreSale(7, 3);

    struct Case {
        const char *mode;
        bool reversed;
    };
    for (const Case &c : {Case{"-", false}, Case{"+", true}}) {
        SCOPED_TRACE(c.mode);
        TOnlineStkArray a;
        dm.SizeOnlineStkArray(a);
        // Starts at a value no load can give, so the check shows that the call sets it.
        int rows = -1;
        dm.LoadOnlineStkLines(Memo(7), rows, c.mode, QString(), false, a);
        EXPECT_EQ(rows, 3);
        for (int r = 1; r <= 3; ++r)
            for (int k = 0; k < 16; ++k) {
                const QString was = dm.OnlineStk.Line(r, k);
                // A void turns four columns of a line but only the quantity of a component, as the
                // loop below checks. Quantity "2" becomes "-2", and the refund's "-1" becomes "1",
                // because returning a refund takes the stock off again.
                const bool flips = c.reversed && (k == 9 || k == 12 || k == 13 || k == 15);
                const QString want = !flips ? was : was.startsWith('-') ? was.mid(1) : "-" + was;
                EXPECT_EQ(a.Line(r, k), want) << "row " << r << " column " << k;
            }
        for (int j = 1; j <= 2; ++j)
            for (int k = 0; k < 16; ++k) {
                const QString was = dm.OnlineStk.Comp(2, j, k);
                EXPECT_EQ(a.Comp(2, j, k), c.reversed && k == 9 ? "-" + was : was)
                    << "component " << j << " column " << k;
            }
        EXPECT_TRUE(a.Comp(2, 3, 0).isEmpty());
    }
}

TEST_F(OnlineStkTest, ReadingWithClearFirstDropsEarlierRowsAndGarbledLinesAreSkipped) {
    PutLine(dm.OnlineStk, {1, "L1", "NM", "2"});
    PutLine(dm.OnlineStk, {2, "L2", "NM", "1"});
    StoreSale(7, 2);
    // The second text has 8 fields instead of 20 and must be skipped without stopping the load or
    // counting as a row.
    Front().ExecSQL("update POS_SALES set SALES_ONLINEBUFF = ? where SALES_TRANSNO = 7",
                    {"1^0^0^0^S01^C01^7^1^L1^PL1^KL1^NM^^2^2.5^T^0.5^9.5^03/10/2026^0.25\r\n"
                     "2^0^0^S01^C01^7^2^L2\r\n"});

    TOnlineStkArray a;
    dm.SizeOnlineStkArray(a);
    // Row 5 is not in the memo, so it can only vanish because the load is told to clear the array
    // first.
    PutLine(a, {5, "OLD", "NM", "9", "6"});
    int rows = 0;
    dm.LoadOnlineStkLines(Memo(7), rows, "-", "VITEM", true, a);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(a.Line(1, 4), "L1");
    EXPECT_TRUE(a.Line(2, 0).isEmpty());
    EXPECT_TRUE(a.Line(5, 0).isEmpty());
    EXPECT_TRUE(a.Line(5, 4).isEmpty());
}

TEST_F(OnlineStkTest, MemoWrittenWithALargerArrayStillReadsWhole) {
    dm.Settings.MaxItems = 300;
    dm.Settings.MaxPackagingItems = 60;
    dm.SizeOnlineStkArray(dm.OnlineStk);
    PutLine(dm.OnlineStk, {250, "L250", "HM", "1"});
    PutComp(dm.OnlineStk, 250, 1, "C1", "1");
    Front().ExecSQL("insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, SALES_DATETIME, "
                    "SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, SALES_NETSALES) "
                    "values ('S01', 'C01', 7, 'U01', current_timestamp, 7, 'SH1', 'NS', 1, 1)");
    QStringList lines;
    dm.GetOnlineStkLines("7", 250, lines);
    Front().ExecSQL("update POS_SALES set SALES_ONLINEBUFF = ? where SALES_TRANSNO = 7", {lines.join("\r\n")});

    dm.Settings.MaxItems = 200; // lowered since the sale
    TOnlineStkArray a;
    dm.SizeOnlineStkArray(a);
    int rows = 0;
    dm.LoadOnlineStkLines(Memo(7), rows, "-", QString(), false, a);
    // The count is the highest line number, not the number of lines read: the memo holds a single
    // line with its component.
    EXPECT_EQ(rows, 250);
    EXPECT_EQ(a.Line(250, 4), "L250");
    EXPECT_EQ(a.Comp(250, 1, 4), "C1");
}

TEST_F(OnlineStkTest, WithOnlineStockOffNothingIsWrittenAndNothingStarts) {
    PutLine(dm.OnlineStk, {1, "L1", "NM", "2"});
    StoreSale(7, 1);
    const QString memoText = "1^0^0^0^S01^C01^7^1^L1^PL1^KL1^NM^^2^2.5^T^0.5^9.5^03/10/2026^0.25";
    // Gives the sale a memo with a valid row, so that reading nothing below can only come from the
    // switch.
    Front().ExecSQL("update POS_SALES set SALES_ONLINEBUFF = ? where SALES_TRANSNO = 7", {memoText});
    SetStock("L1", 10);

    dm.UseOnlineStock = false;
    QStringList lines;
    dm.GetOnlineStkLines("7", 1, lines);
    EXPECT_TRUE(lines.isEmpty());
    TOnlineStkArray a;
    dm.SizeOnlineStkArray(a);
    int rows = -1;
    dm.LoadOnlineStkLines(Memo(7), rows, "-", QString(), false, a);
    // Even when switched off, the load sets the count, from -1 to 0, so a caller does not go on
    // with an old value.
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(a.Line(1, 0).isEmpty());

    Update(7);
    EXPECT_TRUE(dm.StkThreadsIdle());
    EXPECT_FALSE(dm.StkSlots().Slot(1).Busy);
    dm.WaitForStkThreads();
    EXPECT_EQ(Stock("L1"), 10);
    EXPECT_EQ(HeaderMark(7), "F");
    // An update that starts writes to this file, so its absence shows that no thread ran.
    EXPECT_FALSE(QFile::exists(home + "/Log/TrcTrhd.txt"));
}

TEST_F(OnlineStkTest, UpdateLowersTheStockMarksTheSaleAndAVoidPutsItBack) {
    SetStock("L1", 10);
    SetStock("C1", 5);
    PutHamperSale(7);
    PutLine(dm.OnlineStk, {4, "L4", "NM", "1"});
    StoreSale(7, 4);
    DeleteLine(dm.OnlineStk, 4);
    StoreSale(8, 0); // another sale, left alone
    Front().ExecSQL("update POS_SALES set SALES_ONLINEBUFF = ? where SALES_TRANSNO = 7", {[&] {
                        QStringList l;
                        dm.GetOnlineStkLines("7", 4, l);
                        return l.join("\r\n");
                    }()});

    Update(7);
    // Nothing runs until this thread handles the update's calls.
    EXPECT_FALSE(dm.StkThreadsIdle());
    EXPECT_TRUE(dm.StkSlots().Slot(1).Busy);
    dm.WaitForStkThreads();
    EXPECT_TRUE(dm.StkThreadsIdle());
    EXPECT_EQ(dm.StkSlots().Slot(1).Thread, nullptr);

    // 10 less 2 gives 8, and C1 goes from 5 to 3. The hamper's stock moves through its components,
    // at the quantities in their own rows.
    EXPECT_EQ(Stock("L1"), 8);
    EXPECT_EQ(Stock("C1"), 3);
    EXPECT_EQ(Stock("C2"), -3); // no stock row yet: one is made
    EXPECT_EQ(Stock("L3"), -1);
    EXPECT_TRUE(std::isnan(Stock("H1"))) << "the hamper line holds no stock";
    EXPECT_TRUE(std::isnan(Stock("L4"))) << "a deleted line is not counted";
    for (int seq = 1; seq <= 3; ++seq) EXPECT_EQ(LineMark(7, seq), "T") << seq;
    EXPECT_EQ(LineMark(7, 4), "F");
    EXPECT_EQ(HeaderMark(7), "T");
    EXPECT_EQ(HeaderMark(8), "F");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().slot, 1);
    // The maximum counts the sale's three lines; the two components add nothing to it.
    EXPECT_EQ(progress.front().maximum, 3);
    EXPECT_EQ(progress.front().position, 0);
    EXPECT_EQ(progress.back().position, 3);
    EXPECT_TRUE(Trace().startsWith("This Log deletable !\r\nLog # 1\r\n"));
    EXPECT_TRUE(script.messages.empty());

    Update(7, "+");
    dm.WaitForStkThreads();
    EXPECT_EQ(Stock("L1"), 10);
    EXPECT_EQ(Stock("C1"), 5);
    // The void returns the balance to 0 but leaves the row made by the first update, so this is 0
    // and not NaN.
    EXPECT_EQ(Stock("C2"), 0);
    EXPECT_EQ(Stock("L3"), 0);
}

// A line counts once however often its update runs (a retry, or the catching
// up after a stop), and a void puts back only what the sale took, once.
TEST_F(OnlineStkTest, EachLineCountsOnceWhateverRunsItAgain) {
    SetStock("L1", 10);
    SetStock("C1", 5);
    PutHamperSale(7);
    StoreSale(7, 3);
    auto stocks = [&] { return std::vector<double>{Stock("L1"), Stock("C1"), Stock("C2"), Stock("L3")}; };

    // Its stock never went out: a void has nothing to put back.
    Update(7, "+");
    dm.WaitForStkThreads();
    EXPECT_EQ(Stock("L1"), 10);
    EXPECT_EQ(Stock("C1"), 5);
    // The first run turns the marks to "T" and the second finds them so and takes nothing.
    // Counting twice would leave L1 at 6.
    for (int run = 0; run < 2; ++run) {
        Update(7);
        dm.WaitForStkThreads();
        EXPECT_EQ(stocks(), (std::vector<double>{8, 3, -3, -1})) << run;
    }
    for (int run = 0; run < 2; ++run) {
        Update(7, "+");
        dm.WaitForStkThreads();
        EXPECT_EQ(stocks(), (std::vector<double>{10, 5, 0, 0})) << run;
    }
    // The void sets the marks back, so a second void finds nothing to return and the sale could be
    // taken off again.
    for (int seq = 1; seq <= 3; ++seq) EXPECT_EQ(LineMark(7, seq), "F") << seq;
    EXPECT_TRUE(dm.StkSlots().Failed.empty());
}

// The module, as it opens, takes the completed sales whose update a stop cut
// short off the stock: only the lines not taken yet, and only once. A sale
// not completed, or done already, is left alone.
TEST_F(OnlineStkTest, OpeningTakesOffWhatAStopLeftUndoneAndNothingElse) {
    SetStock("L1", 8); // line 1 of sale 7 was taken before the stop
    SetStock("C1", 5);
    PutHamperSale(7);
    StoreSale(7, 3);
    // Both sales would take 4 of L1 if they were picked up by mistake. Sale 8 is left uncompleted,
    // and sale 9 is completed but already marked as done.
    for (int trans : {8, 9}) {
        dm.OnlineStk.Clear();
        PutLine(dm.OnlineStk, {1, "L1", "NM", "4", QString::number(trans)});
        StoreSale(trans, 1);
    }
    Front().ExecSQL("update POS_SALES set SALES_COMPLETE = 'T' where SALES_TRANSNO in (7, 9)");
    Front().ExecSQL("update POS_SALESDTL set SDTL_UPDATE = 'T' where SDTL_TRANSNO = 7 and SDTL_SEQNO = 1");
    Front().ExecSQL("update POS_SALES set SALES_UPDATE = 'T' where SALES_TRANSNO = 9");

    for (int opening = 0; opening < 2; ++opening) {
        dm.FinishCutStkUpdates();
        EXPECT_EQ(Stock("L1"), 8) << opening;
        EXPECT_EQ(Stock("C1"), 3) << opening;
        EXPECT_EQ(Stock("C2"), -3) << opening;
        EXPECT_EQ(Stock("L3"), -1) << opening;
    }
    for (int seq = 1; seq <= 3; ++seq) EXPECT_EQ(LineMark(7, seq), "T") << seq;
    EXPECT_EQ(HeaderMark(7), "T");
    EXPECT_EQ(HeaderMark(8), "F") << "a sale not completed waits for its completion";
    EXPECT_TRUE(Trace().contains("Stock update of transaction 7 finished after a stop (2 of 3 rows)"))
        << Trace().toStdString();

    // With online stock off nothing is taken.
    Front().ExecSQL("update POS_SALES set SALES_COMPLETE = 'T', SALES_UPDATE = 'F' where SALES_TRANSNO = 8");
    dm.UseOnlineStock = false;
    dm.FinishCutStkUpdates();
    EXPECT_EQ(Stock("L1"), 8);
}

TEST_F(OnlineStkTest, BothSlotsBusyQueuesTheNextUpdateAndRunsItLater) {
    SetStock("L1", 10);
    for (int trans = 11; trans <= 13; ++trans) {
        dm.OnlineStk.Clear();
        PutLine(dm.OnlineStk, {1, "L1", "NM", "1", QString::number(trans)});
        StoreSale(trans, 1);
    }
    // The threads wait for this thread to run their calls, so all three
    // requests arrive while the first two are still running.
    Update(11);
    Update(12);
    EXPECT_TRUE(dm.StkSlots().Slot(1).Busy);
    EXPECT_TRUE(dm.StkSlots().Slot(2).Busy);
    Update(13);
    // The third request is kept, not dropped or refused. All three sales take 1 each, which brings
    // L1 from 10 to 7 once the queue has run.
    EXPECT_EQ(dm.StkSlots().Waiting.size(), 1u);
    EXPECT_TRUE(Trace().contains("Thread Still Executing !")) << Trace().toStdString();
    EXPECT_TRUE(script.messages.empty()) << "no box for a queued update";

    dm.WaitForStkThreads();
    EXPECT_TRUE(dm.StkSlots().Waiting.empty());
    EXPECT_TRUE(dm.StkSlots().Failed.empty());
    EXPECT_EQ(Stock("L1"), 7);
    for (int trans = 11; trans <= 13; ++trans) EXPECT_EQ(HeaderMark(trans), "T") << trans;
    // Shows that the second thread reports under its own slot number and does not pass for slot 1.
    bool slot2Reported = false;
    for (const Progress &p : progress) slot2Reported = slot2Reported || p.slot == 2;
    EXPECT_TRUE(slot2Reported);
}

TEST_F(OnlineStkTest, ThreadEndFreesOnlyItsOwnSlot) {
    SetStock("L1", 10);
    for (int trans = 11; trans <= 12; ++trans) {
        dm.OnlineStk.Clear();
        PutLine(dm.OnlineStk, {1, "L1", "NM", "1", QString::number(trans)});
        StoreSale(trans, 1);
    }
    TStkUpdateSlots &s = dm.StkSlots();
    // No thread stands behind this flag, so nothing but the test may clear it. If an ending thread
    // freed the wrong slot, the check further down would find it false.
    s.Slot(2).Busy = true; // as if another update held slot 2
    Update(11);
    Update(12); // both busy: waits
    ASSERT_EQ(s.Waiting.size(), 1u);
    EXPECT_TRUE(s.Slot(1).Busy);

    // The first update ends: the waiting one takes slot 1 again, slot 2 is
    // still held.
    ASSERT_TRUE(PumpUntil([&] { return s.Waiting.empty() && !s.Slot(1).Busy; }));
    EXPECT_TRUE(s.Slot(2).Busy);
    for (const Progress &p : progress) EXPECT_EQ(p.slot, 1);
    EXPECT_EQ(HeaderMark(11), "T");
    EXPECT_EQ(HeaderMark(12), "T");
    EXPECT_EQ(Stock("L1"), 8);
    // Given back before the fixture is torn down, since no thread will ever end and release it.
    s.Slot(2).Busy = false;
}

TEST_F(OnlineStkTest, UpdateWaitsForAnOpenTransactionInsteadOfJoiningIt) {
    SetStock("L1", 10);
    PutLine(dm.OnlineStk, {1, "L1", "NM", "2"});
    StoreSale(7, 1);
    {
        // Something else of this thread writes to the stock database and
        // then rolls back.
        TTransaction tr(Stk());
        // The 100 shows which balance the update worked from. Had it joined this transaction, its
        // change would be lost in the rollback; working after it, it takes 2 from 10 and leaves 8.
        Stk().ExecSQL("update STK_MOVEMENT set S_BALANCE = 100 where S_PLULINKID = 'L1'");
        Update(7);
        // Give the update time to try its calls meanwhile.
        for (int i = 0; i < 20; ++i) {
            QThread::msleep(10);
            QCoreApplication::processEvents();
        }
        // After about 200 ms of handled events the update is still waiting. The wait for its end
        // has to come after this block, because the open transaction is what holds it back.
        EXPECT_TRUE(dm.StkSlots().Slot(1).Busy);
    }
    dm.WaitForStkThreads();
    EXPECT_TRUE(dm.StkSlots().Failed.empty());
    EXPECT_EQ(Stock("L1"), 8);
    EXPECT_EQ(HeaderMark(7), "T");
}

TEST_F(OnlineStkTest, SlotsGoingAwayStopARunningUpdateAndLogIt) {
    SetStock("L1", 10);
    PutLine(dm.OnlineStk, {1, "L1", "NM", "2"});
    StoreSale(7, 1);
    TStkUpdateJob job;
    job.TransNo = "7";
    job.Store = "S01";
    job.CtrNo = "C01";
    // Held by a shared pointer, so copies of the job refer to the same rows and these stay alive
    // as long as one copy does.
    job.Rows = std::make_shared<TOnlineStkArray>();
    dm.SizeOnlineStkArray(*job.Rows);
    dm.LoadOnlineStkLines(Memo(7), job.RowCount, "-", QString(), false, *job.Rows);

    // A separate set of slots, so it can be destroyed while the module and its databases are still
    // there to check.
    auto stkSlots = std::make_unique<TStkUpdateSlots>(dm);
    stkSlots->Start(1, job);
    stkSlots.reset(); // the thread waits on its first call: it must be let go, not waited for forever
    EXPECT_EQ(Stock("L1"), 10);
    EXPECT_EQ(HeaderMark(7), "F");
    EXPECT_TRUE(Trace().contains("Stock update of transaction 7 not finished")) << Trace().toStdString();
    EXPECT_TRUE(AuditTrail().contains("Stock Upd Undone #7"));
}

namespace {

// Where a database refuses the update the first time.
struct FailureCase {
    const char *name;
    const char *failOn; // stock item link, "line:N" for a line's mark, "header" for the header's mark
    // Stock after the failed try: a line with its components and its mark
    // goes whole or not at all.
    double l1After, c1After;
};

// Found by GoogleTest when it reports a parameter, which would otherwise appear as raw bytes.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class StkFailureTest : public OnlineStkTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Triggers that refuse a row while a session value names it; the value
    // lives on the module's own connections.
    void ArmFailure(const QString &failOn) {
        if (failOn.startsWith("line:") || failOn == "header") {
            Front().ExecSQL("create exception E_STK_TEST 'refused for the test'");
            Front().ExecSQL("create trigger STK_TEST_DTL for POS_SALESDTL before update as begin "
                            "if (cast(new.SDTL_SEQNO as varchar(10)) = rdb$get_context('USER_SESSION', 'STK_FAIL')) "
                            "then exception E_STK_TEST; end");
            Front().ExecSQL("create trigger STK_TEST_HDR for POS_SALES before update as begin "
                            "if (rdb$get_context('USER_SESSION', 'STK_FAIL') = 'header') "
                            "then exception E_STK_TEST; end");
            // "line:1" loses its first five characters and leaves "1", the line number the trigger
            // compares with; "header" is passed unchanged.
            Front().SelectValue("select rdb$set_context('USER_SESSION', 'STK_FAIL', ?) from rdb$database",
                                {failOn.startsWith("line:") ? failOn.mid(5) : failOn});
        } else {
            Stk().ExecSQL("create exception E_STK_TEST 'refused for the test'");
            Stk().ExecSQL("create trigger STK_TEST_MOV for STK_MOVEMENT before insert or update as begin "
                          "if (new.S_PLULINKID = rdb$get_context('USER_SESSION', 'STK_FAIL')) "
                          "then exception E_STK_TEST; end");
            Stk().SelectValue("select rdb$set_context('USER_SESSION', 'STK_FAIL', ?) from rdb$database", {failOn});
        }
    }
    void Disarm() {
        // Clears the value on both connections, so it need not know which one was armed. The
        // triggers stay in place but no longer refuse anything.
        for (TDatabase *db : {&Front(), &Stk()})
            db->SelectValue("select rdb$set_context('USER_SESSION', 'STK_FAIL', null) from rdb$database");
    }
};

} // namespace

TEST_P(StkFailureTest, DatabaseErrorIsLoggedAndTheNextSaleRetriesWithoutCountingTwice) {
    const FailureCase &c = GetParam();
    SetStock("L1", 10);
    SetStock("C1", 5);
    PutHamperSale(7);
    StoreSale(7, 3);
    dm.OnlineStk.Clear();
    PutLine(dm.OnlineStk, {1, "L9", "NM", "1", "8"});
    StoreSale(8, 1);
    // Armed after the setup because the stock trigger also acts on inserts and would refuse the
    // opening balance of L1.
    ArmFailure(c.failOn);

    Update(7);
    dm.WaitForStkThreads();
    ASSERT_EQ(dm.StkSlots().Failed.size(), 1u);
    EXPECT_EQ(HeaderMark(7), "F");
    EXPECT_EQ(Stock("L1"), c.l1After);
    EXPECT_EQ(Stock("C1"), c.c1After);
    EXPECT_TRUE(Trace().contains("Stock update error, transaction 7")) << Trace().toStdString();
    EXPECT_TRUE(Trace().contains("refused for the test")) << Trace().toStdString();
    EXPECT_TRUE(AuditTrail().contains("Stock Upd Error #7")) << AuditTrail().toStdString();
    EXPECT_TRUE(script.messages.empty());

    // The next sale's update first finishes the failed one.
    Disarm();
    Update(8);
    dm.WaitForStkThreads();
    EXPECT_TRUE(dm.StkSlots().Failed.empty());
    EXPECT_EQ(Stock("L1"), 8);
    EXPECT_EQ(Stock("C1"), 3);
    EXPECT_EQ(Stock("C2"), -3);
    EXPECT_EQ(Stock("L3"), -1);
    EXPECT_EQ(Stock("L9"), -1);
    for (int seq = 1; seq <= 3; ++seq) EXPECT_EQ(LineMark(7, seq), "T") << seq;
    EXPECT_EQ(HeaderMark(7), "T");
    EXPECT_EQ(HeaderMark(8), "T");
}

// In the header case the lines are all through, leaving 8 and 3, and only the header's mark is
// missing. The names become part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Where, StkFailureTest,
                         ::testing::Values(FailureCase{"FirstStockRow", "L1", 10, 5},
                                           FailureCase{"SecondHamperComponent", "C2", 8, 5},
                                           FailureCase{"MarkOfTheFirstLine", "line:1", 10, 5},
                                           FailureCase{"HeaderMark", "header", 8, 3}),
                         [](const ::testing::TestParamInfo<FailureCase> &i) { return std::string(i.param.name); });

TEST_F(OnlineStkTest, LineBeyondTheArrayIsRefused) {
    TMemTable lines(QStringLiteral("lines"));
    lines.FieldDefs.push_back({"SDTL_SEQNO", TFieldType::ftInteger});
    lines.CreateDataSet();
    // Leaves a new row open, as when a line is being entered; the refusal below has to get rid of
    // it.
    lines.Append();
    dm.CheckOnlineStkRoom(200, lines, QString()); // fits
    EXPECT_EQ(lines.State(), TDataSetState::dsInsert);

    const QString text = "Not Enough Memory Allocation For Items !\r\nPlease Enlarge The Size On POS Setup !";
    // One past the limit of 200. The message is shown, the open row is cancelled and EAbort ends
    // the entry, so the table is back in browse state with no record.
    EXPECT_THROW(dm.CheckOnlineStkRoom(201, lines, text), EAbort);
    EXPECT_EQ(lines.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(script.LastText(), text);
    EXPECT_EQ(lines.RecordCount(), 0);
}
