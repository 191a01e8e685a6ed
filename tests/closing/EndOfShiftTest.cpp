// The end of shift of the demo till on a shift made by hand: a whole run
// (the three files, the journal, the activity row, the number and the [EOS]
// keys), what it refuses before writing anything, a failure at each step
// leaving the number and the shift as they were, the print and re-print,
// the e-payment program's end of day and the month file's name.
#include "closing/EndOfShift.h"
#include "platform/Latin1.h"

#include "ClosingFixture.h"
#include "EpayFixture.h"
#include "closing/CloseOut.h"
#include "closing/ShiftEpayPosting.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/TableRows.h"
#include "support/CaseName.h"
#include "support/EscPos.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>

namespace {

using namespace closing_test;

// The expected paths below spell this day out by hand: the month folder is 2026M12, the month file
// starts with C01_EOS15_ and the journal is C01_20261215.txt. A change of day has to be carried
// into each of them.
const QDate kDay(2026, 12, 15);

// Plays the screen for the run and keeps what it was told, so a test can compare it afterwards.
// The line, hint, reading and controls hold the latest call only, while printed80 grows with each
// page. Nothing clears them between two runs of one test.
class TRecordingView final : public IEndOfShiftView {
public:
    void SetEpayLine(const QString &line) override { epayLine = line; }
    void SetOperatorHint(const QString &name) override { hint = name; }
    void ShowReading(const QStringList &lines) override { reading = lines; }
    // The answer comes from print80Works, so a test can make the page fail while the path is still
    // recorded.
    bool PrintShiftReport80(const QString &path) override {
        printed80 << path;
        return print80Works;
    }
    void EnableButtons(const TEndOfShiftControls &c) override { controls = c; }

    QString epayLine, hint;
    QStringList reading, printed80;
    bool print80Works = true;
    TEndOfShiftControls controls;
};

// A file that cannot be opened reads as an empty string, the same as an empty file, so tests that
// need a file to be absent ask QFile::exists instead. The file is opened without text translation,
// which keeps the CR LF pairs for the comparisons.
QString ReadText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The raw form for printer and drawer output, which holds control bytes and goes to escpos::Decode
// rather than through UTF-8.
QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture of a till standing just before an end of shift: a fixed clock, X number 7, S0 as the
// last shift closed and no activity rows. A test adds sales with Shift(), sets its options, calls
// Make() for the screen object and then Run(); the results are read back from the view, the
// message list, Kelv, the front database and the files under Home().
class EndOfShiftTest : public ClosingFixture {
protected:
    void SetUp() override {
        ClosingFixture::SetUp();
        // 18:30 lies in the evening shift, so creation offers EVENING although the runs below
        // close MORNING.
        Clock::Set(QDateTime(kDay, QTime(18, 30)));
        h->su->UserName = S("Cashier 1");
        // ActivityRows() counts without a filter and the drawer figure adds up the payment
        // summary, so rows already in these tables would spoil both.
        for (const char *t : {"POS_ACTIVITIES", "POS_PAYSUMM"}) Front().ExecSQL(S("delete from ") + S(t));
        // ExpectNothingClosed() compares with exactly these three values; change them together.
        Kelv().WriteInteger(S("EOS"), S("EOS_NEXT_NO"), 7);
        Kelv().WriteString(S("EOS"), S("EOS_SHIFT_CLOSED"), S("S0"));
        Kelv().WriteBool(S("EOS"), S("EOS_SHIFT_RESET"), false);
        // A printer.txt found later was therefore written by the test itself.
        QFile::remove(Home() + S("printer.txt"));
    }
    void TearDown() override {
        // The object was built on the fixture's till, so it is destroyed before the base class
        // takes its part down.
        eos.reset();
        Clock::Set(QDateTime());
        ClosingFixture::TearDown();
    }

    QString Home() const { return h->su->Settings.Paths.AppPath; }
    // Takes the description as it appears in the file name, after any characters have been
    // replaced: MORNING gives Log/EOS/2026M12/C01_EOS15_MORNING.txt.
    QString MonthFile(const QString &description) const {
        return Home() + S("Log/EOS/2026M12/C01_EOS15_") + description + S(".txt");
    }

    // Cashier C01 on shift S1: a cash sale of 15.00 with 1.00 premium and a
    // card sale of 25.00 less 5.00 discount, 5.00 received and 2.00 paid
    // out; a cash sale of the evening shift that the reading leaves out.
    void Shift() {
        // The third argument is the net amount: 16 is 15.00 plus 1.00 premium, and 20 is 25.00
        // less 5.00 discount.
        Sale(1, S("09:00"), 16, 0);
        Sale(2, S("10:00"), 20, 0);
        Sale(3, S("15:00"), 50, 0, S("NS"), S("S2"));
        // The gross, premium and discount are set afterwards by transaction number. Shift S1 then
        // has gross 15 + 25 = 40, discount 5 and net 16 + 20 = 36, the figures the activity row is
        // checked against.
        Front().ExecSQL(S("update POS_SALES set SALES_GROSS = 15, SALES_PREMIUM = 1 where SALES_TRANSNO = 1"));
        Front().ExecSQL(S("update POS_SALES set SALES_GROSS = 25, SALES_SUBTOTALDISCMNY = 5 where SALES_TRANSNO = 2"));
        Front().ExecSQL(S("update POS_SALES set SALES_GROSS = 50 where SALES_TRANSNO = 3"));
        // The drawer figure rests on the cash payment only: 16 cash + 5 received - 2 paid out =
        // 19.00. The card's 20 and the evening's 50 stay out of it.
        Payment({S("CS"), S("CASH"), 16, 16});
        Payment({S("CR"), S("Credit Card"), 20, 20});
        Payment({.code = S("CS"), .desc = S("CASH"), .payAmt = 50, .actPaid = 50, .shift = S("S2")});
        // Both rows carry shift S1 and operator C01, as a row of another shift would not count in
        // the morning's drawer.
        for (const auto &[code, total] : {std::pair{"RA", 5.0}, std::pair{"PO", 2.0}})
            Front().ExecSQL(S("Insert into POS_PAYSUMM (PYSUMM_STORE, PYSUMM_CTRNO, PYSUMM_DATETIME, PYSUMM_SHIFT, "
                              "PYSUMM_OPERID, PYSUMM_CODE, PYSUMM_TOTAL) values ('S01', 'C01', ?, 'S1', 'C01', ?, ?)"),
                            {QDateTime(kDay, QTime(11, 0)), S(code), total});
    }

    // The morning shift of every operator, 20.25 declared.
    static TEndOfShiftChoice Choice() {
        // allOperators is left at its default, so the reading covers all operators although a code
        // is given in operatorText.
        TEndOfShiftChoice c;
        c.operatorText = S("C01");
        c.shiftDescription = S("MORNING");
        c.kickDrawer = false;
        // One note of 20.00 and five coins of 0.05 make 20 + 0.25 = 20.25. The same total is
        // repeated in declared, and the two must be kept equal when the amounts change. Against
        // 19.00 in the drawer it is 1.25 over.
        c.declaration.local = {true, QString(), {{S("20.00"), 1, 20}, {S("0.05"), 5, 0.25}}, 20.25};
        c.declaration.declared = 20.25;
        return c;
    }

    // Opens a new screen. Creation reads shifts, users and notes, so tests write those settings
    // first. The new object is built before the previous one is destroyed, and a reference
    // returned by an earlier call must not be used after this.
    TEndOfShift &Make() {
        eos = std::make_unique<TEndOfShift>(*till, view);
        return *eos;
    }

    // The "?" default tells an absent key from one that is there but empty. Booleans come back as
    // text, so false reads as "0".
    QString KelvValue(const char *key) { return Kelv().ReadString(S("EOS"), S(key), S("?")); }
    int ActivityRows() { return Front().SelectValue(S("Select count(*) from POS_ACTIVITIES")).toInt(); }
    // Looks through all messages since the last ui.Clear(), not just the latest, and compares only
    // the beginning. That suits texts that end in a path or an error detail.
    bool Told(const QString &start) const {
        for (const auto &m : ui.messages)
            if (m.text.startsWith(start)) return true;
        return false;
    }
    std::string Messages() const { return ui.Texts().join(S(" / ")).toStdString(); }
    // Number, keys, row and flag as they were before any run.
    void ExpectNothingClosed() {
        // Holds only for tests that leave SetUp's three keys alone, and needs Make() to have been
        // called, since eos is dereferenced below.
        EXPECT_EQ(KelvValue("EOS_NEXT_NO"), S("7"));
        EXPECT_EQ(KelvValue("EOS_SHIFT_CLOSED"), S("S0"));
        EXPECT_EQ(KelvValue("EOS_SHIFT_RESET"), S("0"));
        EXPECT_EQ(ActivityRows(), 0);
        EXPECT_FALSE(eos->ShiftClosed());
        EXPECT_FALSE(Told(S("Shift End Closing Completed !"))) << Messages();
    }

    // Declared before eos because members are destroyed in reverse order: the end of shift holds
    // on to this view and has to go first.
    TRecordingView view;
    std::unique_ptr<TEndOfShift> eos;
};

// ---------------------------------------------------------------- creation

TEST_F(EndOfShiftTest, CreationReadsTheCounterShiftsUsersNotesAndMakesTheMonthFolder) {
    // The filter leaves two users, C01 and C02. ADMIN falls outside it, which is why its name
    // comes back empty further down.
    Kelv().WriteString(S("EOS"), S("CASHIER_FILTER"), S("M_USERGROUP = 'CSH'"));
    // The shop's notes and coins, as the office keeps them.
    App().ExecSQL(S("delete from MAS_MONEYNOTE"));
    // Thirteen values, one more than is offered, and not in rising order. Sorted and cut at twelve
    // the list runs from 0.01 to 100, and 1000 drops out.
    const double rates[] = {100, 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.01, 1000};
    for (double rate : rates)
        App().ExecSQL(S("insert into MAS_MONEYNOTE (M_CODE, M_DESC, M_RATE) values (?, ?, ?)"),
                      {QString::number(rate), S("NOTE ") + QString::number(rate), rate});
    TEndOfShift &e = Make();
    EXPECT_EQ(e.StoreCode(), S("S01"));
    EXPECT_EQ(e.CounterCode(), S("C01"));
    EXPECT_EQ(e.ReportDate(), kDay);
    // A wrong size has to end the test here, because the next line indexes into the list.
    ASSERT_EQ(e.Shifts().size(), 2);
    EXPECT_EQ(e.Shifts()[1].Desc, S("EVENING"));
    ASSERT_EQ(e.Users().size(), 2) << "the cashier filter";
    EXPECT_EQ(e.Users()[1].Code, S("C02"));
    EXPECT_EQ(e.UserName(S("C01")), S("CASHIER 1"));
    EXPECT_EQ(e.UserName(S("ADMIN")), QString());
    // Twelve at most, lowest first.
    ASSERT_EQ(e.MoneyNotes().size(), 12u);
    EXPECT_EQ(e.MoneyNotes()[0].Desc, S("NOTE 0.01"));
    EXPECT_EQ(e.MoneyNotes()[0].Value, S("0.01"));
    EXPECT_EQ(e.MoneyNotes()[1].Value, S("0.05"));
    EXPECT_EQ(e.MoneyNotes()[11].Value, S("100"));
    EXPECT_EQ(e.OfferedShift().Desc, S("EVENING")) << "18:30";
    EXPECT_EQ(e.LogFilePrefix(), Home() + S("Log/EOS/2026M12/C01_EOS15_"));
    EXPECT_TRUE(QDir(Home() + S("Log/EOS/2026M12")).exists());
    EXPECT_EQ(e.LockedOperator(), QString());
    // The notes form group 1 of the declaration, and its rows count from 1: row 1 is
    // MoneyNotes()[0].
    const TEosDeclaration d = e.NewDeclaration();
    EXPECT_TRUE(d.GroupShown(1));
    EXPECT_EQ(d.RowDesc(1, 1), S("NOTE 0.01"));
}

// An office database without the notes table offers none to count.
TEST_F(EndOfShiftTest, WithoutTheNotesTableTheLocalDeclarationStaysHidden) {
    // The table is dropped before Make(), since the notes are read at creation. SchemaChanged()
    // comes before TableExists() is asked, and the ASSERT makes sure the table is really gone
    // before the rest relies on it.
    App().ExecSQL(S("DROP TABLE MAS_MONEYNOTE"));
    TDatabase::SchemaChanged();
    ASSERT_FALSE(App().TableExists(S("MAS_MONEYNOTE")));
    TEndOfShift &e = Make();
    EXPECT_TRUE(e.MoneyNotes().empty());
    EXPECT_FALSE(e.NewDeclaration().GroupShown(1));
}

// A plain file named Log/EOS stands where the folder has to be, so no 2026M12 can be created below
// it. Log itself is made first, or the blocking file could not be opened either.
TEST_F(EndOfShiftTest, CreationFailsWhenTheMonthFolderCannotBeMade) {
    QDir().mkpath(Home() + S("Log"));
    QFile blocker(Home() + S("Log/EOS"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        Make();
        FAIL() << "made";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().startsWith(S("Cannot create "))) << e.Message().toStdString();
    }
}

// SetUp logs in "Cashier 1" by name, and the lock answers with that user's code, C01.
TEST_F(EndOfShiftTest, TheLockedOperatorIsTheLoggedInUser) {
    Kelv().WriteBool(S("CLOSING REPORT"), S("EOS_LOCK_OPER_SHIFT"), true);
    Kelv().WriteString(S("CLOSING REPORT"), S("AUTO_SHIFT_RUNNING"), S("1"));
    Kelv().WriteString(S("EOS"), S("EOS_SHIFT_CLOSED"), S("S1"));
    TEndOfShift &e = Make();
    EXPECT_EQ(e.LockedOperator(), S("C01"));
    EXPECT_EQ(e.OfferedShift().Desc, S("EVENING")) << "the shift after the last closed";
}

// ---------------------------------------------------------------- a whole run

TEST_F(EndOfShiftTest, AWholeRunKeepsTheReadingAndClosesTheShift) {
    Shift();
    TEndOfShift &e = Make();
    ASSERT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
    EXPECT_TRUE(Told(S("Shift End Closing Completed !")));
    // Exactly one message: a warning or question on the way would fail the test even though the
    // shift was closed.
    EXPECT_EQ(ui.messages.size(), 1u) << Messages();
    EXPECT_TRUE(e.ShiftClosed());
    EXPECT_EQ(e.XNumber(), 7);
    EXPECT_EQ(view.hint, S("CASHIER 1"));
    EXPECT_FALSE(view.controls.run);
    EXPECT_TRUE(view.controls.close);
    EXPECT_TRUE(view.controls.reprint);
    EXPECT_TRUE(view.epayLine.isEmpty()) << "no e-payment in this home: " << view.epayLine.toStdString();

    // The reading: shown, in the file, in the month file and framed in the
    // re-print copy; every line ended by CR LF.
    ASSERT_FALSE(view.reading.isEmpty());
    // Each reading line is 40 columns wide, here 30 + 10 and below 26 + 14. A change of either
    // width breaks the exact match.
    EXPECT_TRUE(view.reading.contains(L(S("EOS CLOSING REPORT"), 30) + R(S("X7"), 10)));
    EXPECT_TRUE(view.reading.contains(R(S("CASH IN DRAWER"), 26) + R(S("19.00"), 14)));
    // Declared 20.25 less 19.00 in the drawer; a positive figure means over.
    EXPECT_TRUE(view.reading.contains(R(S("OVER / SHORT"), 26) + R(S("1.25"), 14)));
    for (const QString &line : view.reading)
        EXPECT_FALSE(line.startsWith(S("TOTAL EPAY"))) << "no e-payment in this home: " << line.toStdString();
    // The file text is rebuilt from the lines the view was shown, so screen, EOSClose.txt and
    // month file are held to the same content, with CR LF also after the last line.
    QString text;
    for (const QString &line : view.reading) text += line + kCrLf;
    EXPECT_EQ(ReadText(Home() + S("Log/EOSClose.txt")), text);
    EXPECT_EQ(ReadText(MonthFile(S("MORNING"))), text);
    // 16 blanks + 8 letters + 16 blanks fill the 40 columns. The frame puts stars, RE-PRINT, stars
    // and a blank line before the reading, and RE-PRINT and stars after it.
    const QString stars(40, QLatin1Char('*')),
        reprint = QString(16, QLatin1Char(' ')) + S("RE-PRINT") + QString(16, QLatin1Char(' '));
    EXPECT_EQ(ReadText(Home() + S("Log/EOSClose2.txt")), stars + kCrLf + reprint + kCrLf + stars + kCrLf +
                                                             QString(40, QLatin1Char(' ')) + kCrLf + text + reprint +
                                                             kCrLf + stars + kCrLf);
    // In the journal (the printer keeps its own copy there too).
    EXPECT_TRUE(ReadText(Home() + S("Log/RCPT/S01/JOURNAL/C01_20261215.txt")).contains(text));
    // Printed at 40 columns.
    const QStringList printed = escpos::Decode(ReadBytes(Home() + S("printer.txt")));
    EXPECT_TRUE(printed.contains(S("TEXT ") + L(S("EOS CLOSING REPORT"), 30) + R(S("X7"), 10)))
        << printed.join(S(" | ")).toStdString();

    // The number, the keys, the activity row.
    EXPECT_EQ(KelvValue("EOS_NEXT_NO"), S("8"));
    EXPECT_EQ(KelvValue("EOS_SHIFT_CLOSED"), S("S1"));
    EXPECT_TRUE(Kelv().ReadBool(S("EOS"), S("EOS_SHIFT_RESET"), false));
    // The checks below address the columns by position, from r[0] for OR_DATE to r[24] for
    // OR_SHORTDESC. A column added in the middle shifts every index after it.
    const auto rows = SelectRows(
        Front(), S("Select OR_DATE, OR_STORE, OR_CTRNO, OR_OPERID, OR_AUTHORISEID, OR_SHIFT, OR_DESCRIPTION, "
                   "OR_STATUS, OR_TRANSNO, OR_RCPTNO, OR_SEQNO, OR_GROSS, OR_SUMDISCBYMNY, OR_NETSALES, OR_PLUNO, "
                   "OR_ITEMUOM, OR_GROUP, OR_ITEMUNITCOST, OR_ITEMDISCBYMNY, OR_ITEMDISCAMT, OR_ITEMNETPRICE, "
                   "OR_REMARK1, OR_REMARK2, OR_FRMPRICELVL, OR_SHORTDESC from POS_ACTIVITIES Where OR_CODE = 'EOS'"));
    ASSERT_EQ(rows.size(), 1u);
    const QVariantList &r = rows[0];
    EXPECT_EQ(r[0].toDate(), kDay);
    EXPECT_EQ(r[1].toString(), S("S01"));
    EXPECT_EQ(r[2].toString(), S("C01"));
    EXPECT_EQ(r[3].toString(), S("C01"));
    EXPECT_EQ(r[4].toString(), S("C01"));
    EXPECT_EQ(r[5].toString(), S("S1"));
    EXPECT_EQ(r[6].toString(), S("EOS CLOSING REPORT"));
    EXPECT_EQ(r[7].toString(), S("NS"));
    // Transaction, receipt and sequence number all take the X number.
    for (int i : {8, 9, 10}) EXPECT_EQ(r[i].toInt(), 7);
    // The next three are gross 15 + 25 = 40, discount 5 and net 40 + 1 premium - 5 discount = 36.
    EXPECT_DOUBLE_EQ(r[11].toDouble(), 40);
    EXPECT_DOUBLE_EQ(r[12].toDouble(), 5);
    EXPECT_DOUBLE_EQ(r[13].toDouble(), 36);
    EXPECT_EQ(r[14].toString(), S("NPLU"));
    EXPECT_EQ(r[15].toString(), S("PCS"));
    EXPECT_EQ(r[16].toString(), S("-"));
    // The drawer's 19.00 stands in two columns, OR_ITEMUNITCOST and OR_ITEMDISCBYMNY.
    // OR_ITEMDISCAMT then holds the over or short, and OR_ITEMNETPRICE the amount declared.
    EXPECT_DOUBLE_EQ(r[17].toDouble(), 19);
    EXPECT_DOUBLE_EQ(r[18].toDouble(), 19);
    EXPECT_DOUBLE_EQ(r[19].toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(r[20].toDouble(), 20.25);
    EXPECT_EQ(r[21].toString(), S("CID 19.00"));
    EXPECT_EQ(r[22].toString(), S("CASH DECLARE 20.25"));
    EXPECT_EQ(r[23].toString(), S("(ALL)"));
    // isNull() is asked separately because a null value also turns into an empty string, so the
    // comparison below cannot tell the two apart.
    EXPECT_FALSE(r[24].isNull());
    EXPECT_EQ(r[24].toString(), QString());

    // A run per opening of the screen.
    EXPECT_EQ(e.Run(Choice()), TEndOfShiftOutcome::NotStarted);
    // The refused second run has not moved the number on from 8.
    EXPECT_EQ(KelvValue("EOS_NEXT_NO"), S("8"));

    // The same shift again on a new screen: the next number, the month file
    // of the shift rewritten, the day end's over or short of both rows.
    ui.Clear();
    // This replaces the object behind e, so only again may be used from here on.
    TEndOfShift &again = Make();
    ASSERT_EQ(again.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
    EXPECT_EQ(again.XNumber(), 8);
    EXPECT_EQ(KelvValue("EOS_NEXT_NO"), S("9"));
    // The X8 reading is there and X7 is gone, so the file was replaced and not added to.
    const QString month = ReadText(MonthFile(S("MORNING")));
    EXPECT_TRUE(month.contains(L(S("EOS CLOSING REPORT"), 30) + R(S("X8"), 10)));
    EXPECT_FALSE(month.contains(R(S("X7"), 10)));
    // Two rows of 1.25 each: closing the shift again adds a second row and leaves the first in
    // place.
    EXPECT_DOUBLE_EQ(
        Front().SelectValue(S("Select sum(OR_ITEMDISCAMT) from POS_ACTIVITIES Where OR_CODE = 'EOS'")).toDouble(), 2.5);
}

// Outside the show-only-declaration groups the sales summary sets the net
// sales; inside them the figures alone do.
TEST_F(EndOfShiftTest, TheActivityRowHoldsTheNetSalesAlsoWhenOnlyTheDeclarationShows) {
    // The user's group has to match the group named in the setting below, otherwise
    // showOnlyDeclaration stays off and the ASSERT ends the test.
    h->su->UserGroup = S("CSH");
    Kelv().WriteBool(S("FRONT POS SETTING"), S("EOS_HIDE_SHOWONLY_DECLARATION"), true);
    Kelv().WriteString(S("FRONT POS SETTING"), S("EOS_SHOWONLY_DECLARATION_GROUP"), S("CSH"));
    Shift();
    TEndOfShift &e = Make();
    ASSERT_TRUE(e.Settings().showOnlyDeclaration);
    ASSERT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
    // The gross is absent from the reading, yet the row checked below still carries net 36 and
    // gross 40.
    for (const QString &line : view.reading) EXPECT_FALSE(line.startsWith(S("GROSS SALES"))) << line.toStdString();
    EXPECT_DOUBLE_EQ(Front().SelectValue(S("Select OR_NETSALES from POS_ACTIVITIES")).toDouble(), 36);
    EXPECT_DOUBLE_EQ(Front().SelectValue(S("Select OR_GROSS from POS_ACTIVITIES")).toDouble(), 40);
}

TEST_F(EndOfShiftTest, OneOperatorsReadingLeavesTheOthersOut) {
    Shift();
    // The payment helper is given no shift here, and the reading of S1 includes the payment. It is
    // C02's only money, so the drawer shows 7.00 and none of C01's 16, 5 or 2.
    Payment({.code = S("CS"), .desc = S("CASH"), .payAmt = 7, .actPaid = 7, .oper = S("C02")});
    TEndOfShiftChoice c = Choice();
    c.allOperators = false;
    // The blanks around the code must be trimmed before the operator is looked up; the row then
    // stores plain C02.
    c.operatorText = S(" C02 ");
    TEndOfShift &e = Make();
    ASSERT_EQ(e.Run(c), TEndOfShiftOutcome::Closed) << Messages();
    EXPECT_TRUE(view.reading.contains(R(S("CASH IN DRAWER"), 26) + R(S("7.00"), 14)));
    EXPECT_EQ(Front().SelectValue(S("Select OR_OPERID from POS_ACTIVITIES")).toString(), S("C02"));
}

// The average per item counts the taxed lines of every slot, and with
// India GST leaves slot 2 out.
TEST_F(EndOfShiftTest, TheAveragePerItemCountsTheTaxedLines) {
    struct TCase {
        bool indiaGst;
        const char *count, *average;
    };
    // The shift's net sales of 36 are divided by the counted lines: 36 / 3 = 12.00, and with slot
    // 2 left out 36 / 2 = 18.00.
    for (const TCase &c : {TCase{false, "3", "12.00"}, TCase{true, "2", "18.00"}}) {
        // Shift() inserts the same transaction numbers on each pass, so the rows of the first pass
        // have to go before the second.
        for (const char *t : {"POS_SALES", "POS_SALESDTL", "POS_PAYMENT", "POS_PAYSUMM", "POS_ACTIVITIES"})
            Front().ExecSQL(S("delete from ") + S(t));
        Shift();
        // Two lines taxed in slot 1 and one in slot 2. The slot number completes the column name
        // SDTL_TAXABLEAMT, and the highest SDTL_SEQNO picks out the line just added.
        for (const char *slot : {"1", "1", "2"}) {
            Line({.trans = 1, .plu = S("P") + S(slot), .net = 5});
            Front().ExecSQL(
                S("update POS_SALESDTL set SDTL_TAXABLEAMT%1 = 5 where SDTL_SEQNO = (select max(SDTL_SEQNO) from "
                  "POS_SALESDTL)")
                    .arg(S(slot)));
        }
        Kelv().WriteBool(S("FRONT POS SETTING"), S("ENABLE_INDIA_GST"), c.indiaGst);
        ui.Clear();
        TEndOfShift &e = Make();
        ASSERT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
        EXPECT_TRUE(view.reading.contains(L(S("AVERAGE PER ITEM"), 20) + R(S(c.count), 6) + R(S(c.average), 14)))
            << c.indiaGst << "\n"
            << view.reading.join(S("\n")).toStdString();
    }
}

// ---------------------------------------------------------------- refused before anything is written

struct TRefusal {
    // One choice the run has to refuse: choose spoils a valid Choice(), and message is the whole
    // text expected, not just its beginning.
    const char *name;
    std::function<void(TEndOfShiftChoice &)> choose;
    QString message;
};

// The parameter is an index into kRefusals, from which the test name is taken as well.
class EndOfShiftRefusal : public EndOfShiftTest, public ::testing::WithParamInterface<int> {};

// ADMIN is a different case from C09: the test's cashier filter keeps ADMIN off the offered list.
// The entry with quotes has to be treated as one unknown code and not become part of a condition.
const TRefusal kRefusals[] = {
    {"blank_shift", [](TEndOfShiftChoice &c) { c.shiftDescription = S("  "); }, S("Shift not found !")},
    {"unknown_shift", [](TEndOfShiftChoice &c) { c.shiftDescription = S("NIGHT"); }, S("Shift not found !")},
    {"unknown_operator", [](TEndOfShiftChoice &c) { c.operatorText = S("C09"); }, S("Operator ID not found !")},
    {"operator_not_offered", [](TEndOfShiftChoice &c) { c.operatorText = S("ADMIN"); }, S("Operator ID not found !")},
    {"operator_with_sql", [](TEndOfShiftChoice &c) { c.operatorText = S("C01' or '1'='1"); },
     S("Operator ID not found !")},
};

TEST_P(EndOfShiftRefusal, ChangesNothingAndLeavesOkUsable) {
    const TRefusal &c = kRefusals[GetParam()];
    // Written before Make(), as the list of users is read at creation.
    Kelv().WriteString(S("EOS"), S("CASHIER_FILTER"), S("M_USERGROUP = 'CSH'"));
    QDir().mkpath(Home() + S("Epay"));
    const QString args = Home() + S("epay-args.txt");
    const QString program = Home() + S("Epay/Epay.exe");
    // A small shell script takes the e-payment program's place and writes its arguments to a file,
    // so that file existing means the program was started.
    QFile stub(program);
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(args).toUtf8());
    stub.close();
    // The script cannot be started without the execute permission, and the check for an absent
    // file would then pass for the wrong reason.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    Shift();
    // A run works on the pay codes while it makes the reading. The copy taken here shows that a
    // refused run did not get that far. The fixed order makes the two selections comparable.
    const auto payCodes = SelectRows(Front(), S("Select * from POS_PAYCODE order by PC_STORE, PC_CTRNO, PC_CODE"));
    TEndOfShift &e = Make();
    TEndOfShiftChoice choice = Choice();
    c.choose(choice);
    EXPECT_EQ(e.Run(choice), TEndOfShiftOutcome::NotStarted);
    EXPECT_EQ(ui.LastText(), c.message) << Messages();
    EXPECT_EQ(ui.messages.size(), 1u) << Messages();
    ExpectNothingClosed();
    EXPECT_EQ(SelectRows(Front(), S("Select * from POS_PAYCODE order by PC_STORE, PC_CTRNO, PC_CODE")), payCodes);
    EXPECT_FALSE(QFile::exists(Home() + S("Log/EOSClose.txt")));
    EXPECT_TRUE(view.reading.isEmpty());
    // The program would run as a separate process, so it is given a moment to write its file
    // before the absence is checked.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(args)) << "the e-payment program is not started";
    // OK is still there: the cashier picks again.
    ui.Clear();
    // The same object is used again: a refused choice does not use up the screen's one run.
    EXPECT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
}

// The range follows the size of the table, so a new entry is run without a change here.
INSTANTIATE_TEST_SUITE_P(Choices, EndOfShiftRefusal, ::testing::Range(0, int(std::size(kRefusals))),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return CaseName({QString::fromLatin1(kRefusals[i.param].name)});
                         });

// ---------------------------------------------------------------- a failure at each step

struct TFailure {
    // One step of the run made to fail. An empty told matches any message, as every string starts
    // with the empty one; the test checks such cases by other parts of the text.
    const char *name;
    std::function<void(EndOfShiftTest &)> breakIt; // after the screen is made
    QString told;                                  // the start of the message
};

// Makes the path a folder, so that no file can be written there.
void Block(const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }

// For changes to tables, procedures and triggers: SchemaChanged() has to follow each of them so
// that nothing remembered about the old schema is used.
void Exec(TDatabase &db, const QString &sql) {
    db.ExecSQL(sql);
    TDatabase::SchemaChanged();
}

// Makes the protected Home() and Front() reachable for the breakIt functions, which are not
// members. Those cast their EndOfShiftTest down to this class, which holds because only tests of
// this class call them.
class EndOfShiftFailure : public EndOfShiftTest, public ::testing::WithParamInterface<int> {
public:
    QString HomePath() const { return Home(); }
    TDatabase &FrontDb() { return Front(); }
};

// The list is built on the first call and then kept, so the returned reference stays valid. The
// index is not checked and has to be below kFailures.
const TFailure &Failure(int i) {
    static const TFailure cases[] = {
        {"empty_summary", [](EndOfShiftTest &) {}, // no payment of the shift
         S("No record to print !")},
        {"epay_database",
         [](EndOfShiftTest &t) {
             // The file is there but holds no database, so the step that opens the e-payment data
             // fails instead of being passed over.
             auto &f = static_cast<EndOfShiftFailure &>(t);
             QDir().mkpath(f.HomePath() + S("Epay"));
             QFile db(f.HomePath() + S("Epay/EPAY.FDB"));
             ASSERT_TRUE(db.open(QIODevice::WriteOnly));
             db.write("not a database");
         },
         S("")},
        {"summary_procedure",
         [](EndOfShiftTest &t) {
             // The summary procedure keeps its name and parameters but raises an exception whose
             // text the test looks for in the message.
             TDatabase &db = static_cast<EndOfShiftFailure &>(t).FrontDb();
             Exec(db, S("CREATE EXCEPTION E_EOS_TEST 'injected failure'"));
             Exec(db, S("ALTER PROCEDURE PRCSUMPY (ISTORE VARCHAR(20), IFRMCTRNO VARCHAR(20), ITOCTRNO VARCHAR(20), "
                        "ISHIFT VARCHAR(20), IOPERID VARCHAR(20)) RETURNS (OPAYDESC VARCHAR(40), OCOUNT INTEGER, "
                        "OAMOUNT NUMERIC(18,4)) AS BEGIN EXCEPTION E_EOS_TEST; SUSPEND; END"));
         },
         S("")},
        {"shift_totals_procedure",
         [](EndOfShiftTest &t) {
             // The trigger lets reads of POS_PAYCODE through and fails each insert or update, so
             // it is the writing of the shift's totals that breaks.
             TDatabase &db = static_cast<EndOfShiftFailure &>(t).FrontDb();
             Exec(db, S("CREATE EXCEPTION E_EOS_TEST 'injected failure'"));
             Exec(db, S("CREATE TRIGGER T_EOS_TEST FOR POS_PAYCODE ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS "
                        "BEGIN EXCEPTION E_EOS_TEST; END"));
         },
         S("")},
        {"reading_file",
         [](EndOfShiftTest &t) { Block(static_cast<EndOfShiftFailure &>(t).HomePath() + S("Log/EOSClose.txt")); },
         S("Cannot write ")},
        {"month_file",
         [](EndOfShiftTest &t) {
             // A folder with the exact name of the month file: the month folder itself stays
             // usable and only this one write fails.
             Block(static_cast<EndOfShiftFailure &>(t).HomePath() + S("Log/EOS/2026M12/C01_EOS15_MORNING.txt"));
         },
         S("Cannot write ")},
        {"reprint_file",
         [](EndOfShiftTest &t) { Block(static_cast<EndOfShiftFailure &>(t).HomePath() + S("Log/EOSClose2.txt")); },
         S("Cannot write ")},
        {"journal",
         [](EndOfShiftTest &t) {
             Block(static_cast<EndOfShiftFailure &>(t).HomePath() + S("Log/RCPT/S01/JOURNAL/C01_20261215.txt"));
         },
         S("Cannot write ")},
    };
    return cases[i];
}
// Has to equal the number of entries in Failure(): too low leaves the last ones untested, too high
// reads past the end of the array.
constexpr int kFailures = 8;

TEST_P(EndOfShiftFailure, StopsToldAndKeepsTheNumberForTheNextRun) {
    const TFailure &c = Failure(GetParam());
    // Without Shift() the payment tables hold nothing for S1, which is itself the failure of the
    // empty_summary case.
    if (QString::fromLatin1(c.name) != S("empty_summary")) Shift();
    TEndOfShift &e = Make();
    // Broken only after creation, so that Make() succeeds and it is Run() that meets the failure.
    c.breakIt(*this);
    EXPECT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Stopped);
    // A shift without sales is closed only once the cashier said so.
    const size_t asked = QString::fromLatin1(c.name) == S("empty_summary") ? 1 : 0;
    ASSERT_EQ(ui.messages.size(), 1u + asked) << Messages();
    EXPECT_TRUE(ui.LastText().startsWith(c.told)) << Messages();
    if (QString::fromLatin1(c.name) == S("epay_database")) {
        EXPECT_TRUE(ui.LastText().endsWith(S("\nPlease Try Again"))) << Messages();
    }
    // Matches summary_procedure and shift_totals_procedure, the two cases that raise the injected
    // exception; its text has to reach the cashier.
    if (QString::fromLatin1(c.name).endsWith(S("procedure"))) {
        EXPECT_TRUE(ui.LastText().contains(S("injected failure"))) << Messages();
    }
    ExpectNothingClosed();
    // Unlike a refused choice, a stopped run leaves OK switched off: only Close remains, and
    // another try needs a new screen.
    EXPECT_FALSE(view.controls.run);
    EXPECT_TRUE(view.controls.close);
    EXPECT_FALSE(view.controls.reprint);
    EXPECT_FALSE(e.Reprint(false, false));
}

INSTANTIATE_TEST_SUITE_P(Steps, EndOfShiftFailure, ::testing::Range(0, kFailures),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return CaseName({QString::fromLatin1(Failure(i.param).name)});
                         });

// The sale belongs to S2, so the question has to look at the chosen shift and not at the whole
// day.
TEST_F(EndOfShiftTest, AShiftWithoutSalesIsClosedOnlyWhenTheCashierSaysSo) {
    Sale(3, S("15:00"), 50, 0, S("NS"), S("S2")); // the afternoon sold, the morning not
    TEndOfShift &e = Make();
    // Queued before Run(), which asks the question and takes this answer.
    ui.QueueButton(ui::mbNo);
    EXPECT_EQ(e.Run(Choice()), TEndOfShiftOutcome::NotStarted);
    ASSERT_EQ(ui.messages.size(), 1u) << Messages();
    EXPECT_EQ(ui.LastText(), S("No Sales In Shift MORNING !\nClose It Anyway ?"));
    ExpectNothingClosed();
    EXPECT_TRUE(view.controls.run) << "OK stays usable for another shift";
}

// The number is moved on only when the shift is closed. A stopped run therefore leaves no gap: the
// second run gets 7 again.
TEST_F(EndOfShiftTest, AStoppedRunsNumberIsTheNextRunsNumber) {
    Shift();
    Block(Home() + S("Log/EOSClose.txt"));
    EXPECT_EQ(Make().Run(Choice()), TEndOfShiftOutcome::Stopped);
    // The blocking folder has to go, or the second run would stop at the same step.
    QDir(Home() + S("Log/EOSClose.txt")).removeRecursively();
    ui.Clear();
    TEndOfShift &again = Make();
    ASSERT_EQ(again.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
    EXPECT_EQ(again.XNumber(), 7);
    EXPECT_EQ(Front().SelectValue(S("Select OR_TRANSNO from POS_ACTIVITIES")).toInt(), 7);
}

// The second argument of Run() asks for a preview. It shows X7 without taking the number, returns
// NotStarted and leaves OK on, so the real run on the same object still closes the shift as 7.
TEST_F(EndOfShiftTest, APreviewShowsTheReadingAndKeepsNothing) {
    Shift();
    TEndOfShift &e = Make();
    EXPECT_EQ(e.Run(Choice(), true), TEndOfShiftOutcome::NotStarted);
    EXPECT_TRUE(view.reading.contains(L(S("EOS CLOSING REPORT"), 30) + R(S("X7"), 10)));
    EXPECT_TRUE(ui.messages.empty()) << Messages();
    ExpectNothingClosed();
    EXPECT_FALSE(QFile::exists(Home() + S("Log/EOSClose.txt")));
    EXPECT_FALSE(QFile::exists(Home() + S("printer.txt")));
    EXPECT_TRUE(view.controls.run);
    ASSERT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
    EXPECT_EQ(e.XNumber(), 7);
}

// ---------------------------------------------------------------- print and re-print

TEST_F(EndOfShiftTest, APrinterFailureAfterTheReadingIsKeptIsToldAndTheShiftIsClosed) {
    Shift();
    // The folder in this path does not exist, so the printer file cannot be opened.
    h->su->Settings.Devices.PrinterPort = Home() + S("no such folder/printer.txt");
    // Answers the printer's error question with Abort. By then the reading is kept, so giving up
    // the print must not undo the closing.
    ui.QueueButton(ui::mbAbort);
    TEndOfShift &e = Make();
    EXPECT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Closed);
    EXPECT_TRUE(Told(S("Printer access error on "))) << Messages();
    EXPECT_TRUE(Told(S("Shift End Closing Completed !")));
    EXPECT_TRUE(e.ShiftClosed());
    EXPECT_EQ(KelvValue("EOS_NEXT_NO"), S("8"));
    EXPECT_EQ(ActivityRows(), 1);
    EXPECT_TRUE(view.controls.reprint);

    // The printer back, Re-print prints the framed copy.
    h->su->Settings.Devices.PrinterPort = S("printer.txt");
    // The same object prints after the port was changed in the settings, so no new screen is
    // needed once the printer is back.
    EXPECT_TRUE(e.Reprint(false, false));
    const QStringList printed = escpos::Decode(ReadBytes(Home() + S("printer.txt")));
    EXPECT_TRUE(
        printed.contains(S("TEXT ") + QString(16, QLatin1Char(' ')) + S("RE-PRINT") + QString(16, QLatin1Char(' '))))
        << printed.join(S(" | ")).toStdString();
}

TEST_F(EndOfShiftTest, EightyColumnsGoToThePageAndAFailedPageIsTold) {
    Shift();
    view.print80Works = false;
    TEndOfShift &e = Make();
    TEndOfShiftChoice c = Choice();
    c.print80 = true;
    EXPECT_EQ(e.Run(c), TEndOfShiftOutcome::Closed);
    // The view is handed the path of the kept reading, not its lines.
    EXPECT_EQ(view.printed80, QStringList{Home() + S("Log/EOSClose.txt")});
    EXPECT_TRUE(Told(S("EOS Closing Report Not Printed !"))) << Messages();
    EXPECT_FALSE(QFile::exists(Home() + S("printer.txt")));
    // With no roll printed there is no printer copy in the journal, so the heading appears once,
    // from the run's own entry.
    EXPECT_EQ(ReadText(Home() + S("Log/RCPT/S01/JOURNAL/C01_20261215.txt")).count(S("EOS CLOSING REPORT")), 1)
        << "one journal entry";

    view.print80Works = true;
    EXPECT_TRUE(e.Reprint(false, true));
    EXPECT_EQ(view.printed80.size(), 2);
    // The frame belongs to EOSClose2.txt, which the 40 column re-print uses; the page takes
    // EOSClose.txt both times.
    EXPECT_EQ(view.printed80.last(), Home() + S("Log/EOSClose.txt")) << "the reading without its frame";
}

TEST_F(EndOfShiftTest, TheDrawerOpensWhenAsked) {
    Shift();
    // Drawer 1 of this till writes to drawer1.txt, the file read below.
    h->su->UserDrawer = S("1");
    const QString drawer = Home() + S("drawer1.txt");
    // Removed before each step, so that finding the file or not tells whether that very step
    // opened the drawer.
    QFile::remove(drawer);
    TEndOfShift &e = Make();
    TEndOfShiftChoice c = Choice();
    c.kickDrawer = true;
    ASSERT_EQ(e.Run(c), TEndOfShiftOutcome::Closed) << Messages();
    EXPECT_TRUE(escpos::Decode(ReadBytes(drawer)).contains(S("KICK 48 25 250")));
    QFile::remove(drawer);
    // The first argument of Reprint() decides about the drawer, whatever the run before it was
    // asked to do.
    EXPECT_TRUE(e.Reprint(false, false));
    EXPECT_FALSE(QFile::exists(drawer));
    EXPECT_TRUE(e.Reprint(true, false));
    EXPECT_TRUE(escpos::Decode(ReadBytes(drawer)).contains(S("KICK 48 25 250")));
}

// The shift has no reading yet, so Reprint() has to answer false and send nothing to the printer.
TEST_F(EndOfShiftTest, NoReprintBeforeTheShiftIsClosed) {
    TEndOfShift &e = Make();
    EXPECT_FALSE(e.Reprint(false, false));
    EXPECT_FALSE(QFile::exists(Home() + S("printer.txt")));
}

// ---------------------------------------------------------------- the e-payment program

TEST_F(EndOfShiftTest, TheEpayProgramGetsEachValueAsItsOwnArgument) {
    QDir().mkpath(Home() + S("Epay"));
    const QString args = Home() + S("epay-args.txt");
    const QString program = Home() + S("Epay/Epay.exe");
    QFile stub(program);
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    // Each argument goes on its own line in brackets, which would show two values run together or
    // one split. The script writes to a .part file and renames it at the end, so once the awaited
    // name exists its content is complete.
    stub.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '%1.part'\nmv '%1.part' '%1'\n")
                   .arg(args)
                   .toUtf8());
    stub.close();
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    Shift();
    TEndOfShift &e = Make();
    ASSERT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
    // The program runs beside the till, so its file is awaited for up to 200 x 50 ms = 10 seconds.
    for (int i = 0; i < 200 && !QFile::exists(args); ++i) QThread::msleep(50);
    EXPECT_EQ(ReadText(args), S("[-doEOD]\n[-S01]\n[-C01]\n[-C01]\n[-S1]\n"));
}

// The shift's e-payment sales take part in the reading and leave nothing
// in the sale tables, nor in the pay codes the reading worked on.
TEST_F(EndOfShiftTest, TheShiftsEpaySalesAreInTheReadingAndNotInTheSaleTables) {
    Shift();
    MakeEpayDatabase(Home());
    TDatabase &epay = h->be->DBEpay;
    // Closed and opened again so that the connection works on the database file just put in the
    // home.
    epay.Close();
    epay.Open();
    // The first two rows belong to S1 and give 2 payments of 10 + 2.50 = 12.50. The row of 99 is
    // the evening's and would show at once in the total if the shift were ignored.
    AddEpayRow(epay, {.closeDate = kDay, .amount = 10, .qty = 1});
    AddEpayRow(epay, {.closeDate = kDay, .amount = 2.5, .qty = 1});
    AddEpayRow(epay, {.closeDate = kDay, .amount = 99, .shift = S("S2")});
    // The posting takes the counter's next numbers, which no sale of the
    // shift has.
    Front().ExecSQL(S("update POS_COUNTER set CTR_TRANSNO = 100, CTR_RCPTNO = 100 where CTR_STORE = 'S01' and "
                      "CTR_CODE = 'C01'"));
    // Sales, payments and pay codes are copied before the run and compared in the same order after
    // it: the e-payment sales are posted for the reading and have to be gone without a trace.
    const auto sales = SelectRows(Front(), S("Select * from POS_SALES order by SALES_TRANSNO"));
    const auto payments = SelectRows(Front(), S("Select * from POS_PAYMENT order by PYMT_TRANSNO, PYMT_SEQNO"));
    const auto payCodes = SelectRows(Front(), S("Select * from POS_PAYCODE order by PC_STORE, PC_CTRNO, PC_CODE"));

    TEndOfShift &e = Make();
    ASSERT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
    EXPECT_EQ(ui.messages.size(), 1u) << Messages();
    const QString line = EpayTotalLine(2, 12.5);
    // The line is spelled out once by hand: 20 columns of text, 6 for the count and 14 for the
    // amount, 40 in all.
    EXPECT_EQ(line, S("TOTAL EPAY") + QString(10, QLatin1Char(' ')) + S("     2") + S("         12.50"));
    EXPECT_EQ(view.epayLine, line);
    EXPECT_TRUE(view.reading.contains(line)) << view.reading.join(S("\n")).toStdString();
    // 19.00 of the shift's own cash plus the 12.50 of e-payment.
    EXPECT_TRUE(view.reading.contains(R(S("CASH IN DRAWER"), 26) + R(S("31.50"), 14)));
    // A transaction left open could still hide or lose the posted rows, so the comparisons below
    // are made with none open.
    EXPECT_FALSE(h->be->DBGavo.InTransaction());
    EXPECT_EQ(SelectRows(Front(), S("Select * from POS_SALES order by SALES_TRANSNO")), sales);
    EXPECT_EQ(SelectRows(Front(), S("Select * from POS_PAYMENT order by PYMT_TRANSNO, PYMT_SEQNO")), payments);
    EXPECT_EQ(SelectRows(Front(), S("Select * from POS_PAYCODE order by PC_STORE, PC_CTRNO, PC_CODE")), payCodes);
    EXPECT_EQ(ActivityRows(), 1) << "written after the e-payment sales went";
    // The row is written after the posted sales are gone, yet keeps the drawer figure of the
    // reading that included them.
    EXPECT_DOUBLE_EQ(Front().SelectValue(S("Select OR_ITEMUNITCOST from POS_ACTIVITIES")).toDouble(), 31.5);
}

// The e-payment file in the home but no e-payment sale in the shift: the
// reading says so with a line of nothing.
TEST_F(EndOfShiftTest, WithTheEpayFileButNoEpaySaleTheReadingShowsTheZeroLine) {
    Shift();
    MakeEpayDatabase(Home());
    TDatabase &epay = h->be->DBEpay;
    epay.Close();
    epay.Open();
    AddEpayRow(epay, {.closeDate = kDay, .amount = 99, .shift = S("S2")}); // another shift's
    TEndOfShift &e = Make();
    ASSERT_EQ(e.Run(Choice()), TEndOfShiftOutcome::Closed) << Messages();
    // Laid out like a line with sales, with count 0 and amount 0.00. A home without the e-payment
    // file shows no such line at all.
    const QString zero = S("TOTAL EPAY") + QString(10, QLatin1Char(' ')) + S("     0") + S("          0.00");
    EXPECT_EQ(view.epayLine, zero);
    EXPECT_TRUE(view.reading.contains(zero)) << view.reading.join(S("\n")).toStdString();
    EXPECT_FALSE(h->be->DBGavo.InTransaction());
}

// ---------------------------------------------------------------- the month file's name

TEST_F(EndOfShiftTest, TheShiftDescriptionNamesNoFileOutsideTheMonthFolder) {
    Shift();
    struct TName {
        const char *description, *file;
    };
    // Each slash, backslash, colon, star and question mark becomes one underscore, and a pair of
    // dots becomes one too: "/../" gives three. Blanks, hyphens and underscores stay as they are.
    for (const TName &c : {TName{"NIGHT/../X", "NIGHT___X"}, TName{"..", "_"}, TName{"A\\B:C*?", "A_B_C__"},
                           TName{"DAY 1-2_x", "DAY 1-2_x"}}) {
        // The description is changed in the shift table as well, because the run looks the chosen
        // text up there and would otherwise refuse it as not found.
        App().ExecSQL(S("update MAS_SHIFT set M_DESC = ? where M_CODE = 'S1'"), {S(c.description)});
        ui.Clear();
        TEndOfShift &e = Make();
        TEndOfShiftChoice choice = Choice();
        choice.shiftDescription = S(c.description);
        ASSERT_EQ(e.Run(choice), TEndOfShiftOutcome::Closed) << c.description << ": " << Messages();
        EXPECT_TRUE(QFile::exists(MonthFile(S(c.file)))) << c.description;
        // The folder is listed too, so the name is compared as it was really written and not only
        // as a path that resolves to some file.
        const QStringList written = QDir(Home() + S("Log/EOS/2026M12")).entryList(QDir::Files);
        EXPECT_TRUE(written.contains(S("C01_EOS15_") + S(c.file) + S(".txt"))) << written.join(S(", ")).toStdString();
    }
    // Neither of the two folders above the month folder may have received the X.txt from the first
    // description.
    EXPECT_FALSE(QFile::exists(Home() + S("Log/EOS/X.txt")));
    EXPECT_FALSE(QFile::exists(Home() + S("Log/X.txt")));
}

} // namespace
