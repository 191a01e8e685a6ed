// Discount (-) on one line and on all lines: the group limit as a share of
// the line's net, the line total, refund signs, the minimum price on the
// line's whole quantity, the BIR rule of one amount a line; its rights, its
// activity row and its on-line print.
#include "AmountDiscFixture.h"

#include "platform/ini/IniFile.h"
#include "support/EscPos.h"
#include "support/OverrideAnswers.h"

#include <QDirIterator>
#include <QFile>

namespace {

using L = AmountLine;
using W = AmountWant;

// Runs the amount discount through a table of cases, and then, with the two vendor vouchers beside
// it, through tests of rights and on-line printing. A table case builds its lines, loads the
// answers for list and dialog into the fixture, calls the function and compares every line, since
// a discount for one line must leave the others alone. The rights tests replace the override
// dialog by a lambda and read back the audit roll and the activity rows. The printing tests point
// the printer port at a file and decode what arrived there. kPlain is an untouched line of 2 x
// 10.00, with no discount and a net of 20.
const AmountWant kPlain{0, 0, "", "", "", 20};

} // namespace

TEST_P(AmountDiscTable, LinesAfterTheFunction) {
    const AmountCase &c = GetParam();
    SetGroupLimit(c.limit);
    Sale().Settings.EnableBir = c.bir;
    MakeLines(c.lines);
    pick = c.pick;
    applyAll = c.applyAll;
    typed = c.typed;
    // Drops whatever was shown while the lines were rung up, so that the texts compared below are
    // those of the function itself.
    script.Clear();

    // An abort and a message are checked apart because they do not go together: a line that is not
    // discountable gives a message and returns normally, while an amount over the line's total
    // aborts without a word.
    EXPECT_EQ(Aborted([&] { Run(c.fn); }), c.aborted) << Messages().toStdString();
    EXPECT_EQ(script.Texts(), c.messages);
    // Holds for aborted cases too: whichever way the function ends, the sale lines must not stay
    // in edit mode and the discount query must be closed, or the next function would start from a
    // half-finished state.
    EXPECT_FALSE(Editing(Lines()));
    EXPECT_FALSE(dmFCustomer->qryDisc.Active());
    // An ASSERT, because the loop below goes to lines by number and would otherwise compare the
    // wrong ones.
    ASSERT_EQ(Lines().RecordCount(), int(c.want.size()));
    for (int i = 0; i < int(c.want.size()); ++i) {
        GoToLine(i + 1);
        const AmountWant got = LineNow(), &want = c.want[size_t(i)];
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_NEAR(got.mny, want.mny, 0.00005);
        // The percent is the amount's share of price times quantity: 2.00 on 2 x 10.00 is 10, 5.00
        // on 4 x 10.00 is 12.5. The tolerance is tight enough to pin the rounding to two decimals:
        // 5.00 on 3 x 10.00 must be 16.67, and an unrounded 16.6667 would fail. On a refund line
        // both figures are negative: 3.00 on -1 x 10.00 is held as -3 and -30, with a net of -7.
        EXPECT_NEAR(got.pcn, want.pcn, 0.00005);
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.code, want.code);
        // The text tells a reduced amount from a full one. When 5.00 is cut to the 2.00 that the
        // minimum price leaves, the line says "DISCOUNT-"; lines that take the whole 5.00 carry
        // the description of the picked code.
        EXPECT_EQ(got.desc, want.desc);
        EXPECT_NEAR(got.net, want.net, 0.00005);
    }
    if (!c.pole.isEmpty()) {
        EXPECT_EQ(Shown().line2.trimmed(), c.pole);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Amount, AmountDiscTable,
    ::testing::Values(
        // 2 x 10.00, limit 10 %: 2.00 is 10 % of the net and passes, 2.01 not.
        AmountCase{"FixedAmountAtTheLimit", AmountFn::Amount, {L{}}, 10, "DA2", false, {}, false,
                   {W{2, 10, "DA", "DA2", "2.00 OFF", 18}}, {}, false, "2.00"},
        AmountCase{"TypedAmountOverTheLimit", AmountFn::Amount, {L{}}, 10, "DAOPEN", false, "2.01", false, {kPlain},
                   {"Discount Over Limit 10 Percent !"}, true, {}},
        AmountCase{"RefundLineCarriesItNegative", AmountFn::Amount, {L{-1, 10}}, 30, "DAOPEN", false, "3.00", false,
                   {W{-3, -30, "DA", "DAOPEN", "OPEN DISCOUNT", -7}}, {}, false, "-3.00"},
        AmountCase{"GroupWithoutLimit", AmountFn::Amount, {L{}}, 0, "DA2", false, {}, false, {kPlain},
                   {"Discount Over Limit 0 Percent !"}, true, {}},
        AmountCase{"OverTheLineTotalSilently", AmountFn::Amount, {L{1, 10}}, 100, "DAOPEN", false, "10.01", false,
                   {W{0, 0, "", "", "", 10}}, {}, true, {}},
        AmountCase{"NegativeAmountRefused", AmountFn::Amount, {L{}}, 100, "DAOPEN", false, "-1", false, {kPlain},
                   {"Invalid Amount !"}, true, {}},
        // A cancelled entry leaves the earlier discount as it was.
        AmountCase{"CancelledEntryChangesNothing", AmountFn::Amount, {L{2, 10, 0, true, false, 10}}, 10, "DAOPEN",
                   false, std::nullopt, false, {W{2, 10, "DP", "D10", "10% OFF", 18}}, {}, false, {}},
        AmountCase{"BirLineTakesOneAmountOnly", AmountFn::Amount, {L{2, 10, 0, true, false, 0, 2}}, 50, "DAOPEN",
                   false, "1.00", true, {W{2, 0, "DA", "DA2", "2.00 OFF", 18}}, {"Item Not Discountable !"}, false,
                   {}},
        AmountCase{"ChangedPriceLineEndsQuietly", AmountFn::Amount, {L{2, 10, 0, true, true}}, 50, "DA2", false, {},
                   false, {kPlain}, {}, false, {}},
        AmountCase{"LineNotDiscountable", AmountFn::Amount, {L{2, 10, 0, false}}, 50, "DA2", false, {}, false,
                   {kPlain}, {"Item Not Discountable !"}, false, {}},
        // A line without a net left is 0 % of the limit.
        AmountCase{"LineWithoutNet", AmountFn::Amount, {L{2, 10, 0, true, false, 100}}, 10, "DA2", false, {}, false,
                   {W{2, 10, "DA", "DA2", "2.00 OFF", 18}}, {}, false, {}},
        // 5.00 on every line, limit 20 %: the minimum price leaves 2.00 on
        // one unit but 6.00 on three; 5.00 is half of a 10.00 line, over
        // the limit, so that line keeps what it had; an earlier percent is
        // replaced; a line not discountable is left alone.
        AmountCase{"ApplyAllHeldToRoomAndLimit", AmountFn::Amount, {L{1, 10, 8}, L{3, 10, 8}, L{1, 10},
                   L{1, 10, 0, false}, L{4, 10, 0, true, false, 10}}, 20, "DAOPEN", true, "5.00", false,
                   {W{2, 20, "DA", "DAOPEN", "DISCOUNT-", 8}, W{5, 16.67, "DA", "DAOPEN", "OPEN DISCOUNT", 25},
                   W{0, 0, "", "", "", 10}, W{0, 0, "", "", "", 10}, W{5, 12.5, "DA", "DAOPEN", "OPEN DISCOUNT", 35}},
                   {}, false, "5.00"},
        AmountCase{"ApplyAllRefundLine", AmountFn::Amount, {L{-2, 10}}, 100, "DA2", true, {}, false,
                   {W{-2, -10, "DA", "DA2", "2.00 OFF", -18}}, {}, false, "-2.00"}),
    [](const ::testing::TestParamInfo<AmountCase> &info) { return info.param.name; });
// clang-format on

// ---------------------------------------------------------------- rights

namespace {

// One text for each place where the use is recorded: code is what the override is asked for and
// what the activity row holds, caption goes to the audit roll, description to the activity row.
// With fromAction false the function is called on behalf of another, and no override is expected.
struct RightsCase {
    std::string name;
    AmountFn fn;
    QString pick;
    QString code, caption, description;
    bool fromAction = true;
    bool supervisorOk = true;
};

std::ostream &operator<<(std::ostream &os, const RightsCase &c) { return os << c.name; }

// Built on LineDiscFixture and not on AmountDiscTable, whose parameter is of another type. So it
// has a Run of its own, and the vendor rows which that class adds are absent here; the test
// inserts VP10 itself.
class DiscRights : public LineDiscFixture, public ::testing::WithParamInterface<RightsCase> {
protected:
    // The audit roll's messages, without their time and user.
    QStringList AuditMessages() const {
        QStringList out;
        // The files are read in the order the iterator finds them, so the result suits a search
        // for an entry but says nothing of the order between files.
        QDirIterator it(SysSettings().Paths.AppPath + QStringLiteral("Log/RCPT"), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
            for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // The mark is four characters long, two blanks included, and the message starts
                // right after it. A line without the mark is kept whole, so that it still shows in
                // a failure message.
                const qsizetype at = line.indexOf(QStringLiteral("]:  "));
                out << (at < 0 ? line : line.mid(at + 4)).trimmed();
            }
        }
        return out;
    }
    void Run(AmountFn fn, bool fromAction) {
        switch (fn) {
        case AmountFn::Amount: disc->DiscountAmount(fromAction); break;
        case AmountFn::VoucherPcn: disc->VendorVoucherPcn(fromAction); break;
        case AmountFn::VoucherAmt: disc->VendorVoucherAmt(fromAction); break;
        }
    }
};

} // namespace

TEST_P(DiscRights, CashierWithoutTheRightGetsTheOverride) {
    const RightsCase &c = GetParam();
    App(QStringLiteral("insert into MAS_DISCOUNT (M_CODE, M_DESC, M_STATUS, M_DISCOUNT_TYPE, M_DISCOUNT) "
                       "values ('VP10', 'VENDOR 10%', 'V', 'P', 10)"));
    App(QStringLiteral("insert into MAS_DISCOUNT_STORE (M_DISCCODE, M_STORE) values ('VP10', 'ALL')"));
    SysUtil->UserGroup = QStringLiteral("CSH");
    SetGroupLimit(10);
    RingAt(kBreadCode, 10, 2);
    SetLine({{"SDTL_UNITCOST", 0.0}});
    // Taking away the rights is what forces the override; with the right in hand the cashier would
    // not be asked.
    SysSettings().Session.UserRights.clear();
    QStringList asked;
    // The code is noted before the answer is given, so a refused request is counted as well. The
    // supervisor's name is filled in even then, and must not lead to an activity row.
    AnswerOverrides([&](const QString &, const QString &code, QString &supervisor) {
        asked << code;
        supervisor = QStringLiteral("SUP01");
        return c.supervisorOk;
    });
    pick = c.pick;

    const bool aborted = Aborted([&] { Run(c.fn, c.fromAction); });

    // Compares the whole list, so being asked twice fails as much as being asked for the wrong
    // code.
    EXPECT_EQ(asked, c.fromAction ? QStringList{c.code} : QStringList{});
    // The audit roll is 24 columns wide.
    const QString entry = (QStringLiteral("Login To ") + c.caption).left(24).trimmed();
    // "Login To Discount (-)" has 21 characters and fits. Both voucher captions are cut to "Login
    // To Vendor Voucher", so this check cannot tell them apart; the code asked for does. It stands
    // before the refusal branch because the entry is expected even when the supervisor says no.
    EXPECT_EQ(AuditMessages().contains(entry), c.fromAction) << AuditMessages().join('|').toStdString();
    const QList<QVariantMap> rows = ActivityRows();
    // A refusal has to stop the function before it changes anything: no activity row, no discount
    // type, and the net still 2 x 10.00.
    if (!c.supervisorOk) {
        EXPECT_TRUE(aborted);
        EXPECT_TRUE(rows.isEmpty());
        EXPECT_EQ(LineText("SDTL_DISCTYPE"), QString());
        EXPECT_NEAR(LineNum("SDTL_NETPRICE"), 20, 0.00005);
        return;
    }
    EXPECT_FALSE(aborted) << Messages().toStdString();
    // An ASSERT, since rows[0] is read next. One use must leave exactly one row, also when another
    // function made the call.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["AL_CODE"].toString(), c.code);
    // After an override the row names the supervisor; without one the cashier stands as his own
    // authoriser. The operator is the cashier in both cases.
    EXPECT_EQ(rows[0]["AL_AUTHORISEID"].toString(), c.fromAction ? "SUP01" : "C01");
    EXPECT_EQ(rows[0]["AL_OPERID"].toString(), "C01");
    EXPECT_EQ(rows[0]["AL_DESCRIPTION"].toString(), c.description);
    EXPECT_EQ(rows[0]["AL_PLUNO"].toString(), "1002");
}

// The refused cases differ from their partners in the last value alone. DA2 and VV1 are not
// inserted by this test and so must be in the data the fixture starts with.
INSTANTIATE_TEST_SUITE_P(Functions, DiscRights,
                         ::testing::Values(RightsCase{"DiscountAmount", AmountFn::Amount, "DA2", "DISMIN",
                                                      "Discount (-)", "Discount Amount"},
                                           RightsCase{"DiscountAmountRefused", AmountFn::Amount, "DA2", "DISMIN",
                                                      "Discount (-)", "Discount Amount", true, false},
                                           RightsCase{"DiscountAmountCalledByAnother", AmountFn::Amount, "DA2",
                                                      "DISMIN", "Discount (-)", "Discount Amount", false},
                                           RightsCase{"VoucherPercent", AmountFn::VoucherPcn, "VP10", "VVCPCN",
                                                      "Vendor Voucher ( % )", "Vendor Voucher %"},
                                           RightsCase{"VoucherPercentRefused", AmountFn::VoucherPcn, "VP10", "VVCPCN",
                                                      "Vendor Voucher ( % )", "Vendor Voucher %", true, false},
                                           RightsCase{"VoucherAmount", AmountFn::VoucherAmt, "VV1", "VVCAMT",
                                                      "Vendor Voucher  ( - )", "Vendor Voucher -"},
                                           RightsCase{"VoucherAmountRefused", AmountFn::VoucherAmt, "VV1", "VVCAMT",
                                                      "Vendor Voucher  ( - )", "Vendor Voucher -", true, false}),
                         [](const ::testing::TestParamInfo<RightsCase> &info) { return info.param.name; });

// A group without a limit stops the amount discount before anyone is asked
// for the right or the function's use is logged.
TEST_F(AmountDiscTable, GroupWithoutLimitStopsBeforeTheRight) {
    // A TEST_F on a fixture made for parameters has none set, so GetParam must not be called here
    // or in anything this test uses.
    SetGroupLimit(0);
    MakeLines({L{}});
    SysSettings().Session.UserRights.clear();
    int asked = 0;
    // Counts the request and then grants it, so a wrongly asked override would let the function go
    // on and show up in the later checks too.
    AnswerOverrides([&](const QString &, const QString &, QString &) { return ++asked, true; });
    pick = QStringLiteral("DA2");

    EXPECT_TRUE(Aborted([&] { Run(AmountFn::Amount); }));
    EXPECT_EQ(asked, 0);
    // Shows that the limit is looked at before the discount list opens, not after a code has been
    // picked.
    EXPECT_EQ(listsShown, 0);
    EXPECT_EQ(script.Texts(), QStringList{"Discount Over Limit 0 Percent !"});
    EXPECT_TRUE(ActivityRows().isEmpty());
}

// ---------------------------------------------------------------- on-line print

namespace {

class AmountOnLine : public AmountDiscTable {
protected:
    void ChangeSettings() override { settings.OnLinePrinting = true; }
    void SetUp() override {
        AmountDiscTable::SetUp();
        // Has to stand before the assignments below, which overwrite both values in the settings
        // shared by the whole program.
        Keep(SysSettings().Devices.PrinterPort);
        Keep(SysSettings().Devices.DirectToPrinter);
        SysSettings().Devices.DirectToPrinter = true;
        // A file name serves as the port, so the bytes meant for the printer can be read back. The
        // same path goes into the ini, so that both sources name one target.
        SysSettings().Devices.PrinterPort = SysSettings().Paths.AppPath + QStringLiteral("printer.prn");
        SysSettings().Paths.KelvIniFile->WriteString("HARDWARE SETTING", "Printer Port",
                                                     SysSettings().Devices.PrinterPort);
        SysSettings().Paths.KelvIniFile->WriteString("RECEIPT SETTING", "RECEIPT PRINTER", "TEST PRINTER");
        SysSettings().Paths.KelvIniFile->WriteString("TEST PRINTER", "INITIAL 1", "#$1B#$40");
        SysSettings().Paths.KelvIniFile->WriteBool("RECEIPT SETTING", "USE PRINT CONTROL", false);
        // Comes last in the set-up, so that Printed does not see bytes left by earlier steps. With
        // the file gone, a test that prints nothing finds none at all.
        QFile::remove(SysSettings().Devices.PrinterPort);
    }
    // The texts the printer got, in order.
    QStringList Printed() const {
        QFile f(SysSettings().Devices.PrinterPort);
        QStringList texts;
        // No file means that nothing was sent, and gives an empty list rather than a failure.
        if (!f.open(QIODevice::ReadOnly)) return texts;
        // Other decoded items, such as printer commands, are left out; 5 is the length of the
        // "TEXT " mark.
        for (const QString &item : escpos::Decode(f.readAll()))
            if (item.startsWith(QLatin1String("TEXT "))) texts << item.mid(5);
        return texts;
    }
};

} // namespace

// The discount block goes to the printer at once: the description and the
// amount, then the line's net under its price column (item code 15, qty 7,
// price 7, total 8).
TEST_F(AmountOnLine, DiscountOnTheLastLineIsPrintedAtOnce) {
    SetGroupLimit(10);
    // The last line made is the current one, here 2 x 10.00, so 2.00 is just the 10 % allowed. On
    // the 5.00 line it would be 40 % and refused.
    MakeLines({L{1, 5}, L{}});
    pick = QStringLiteral("DA2");

    Run(AmountFn::Amount);

    EXPECT_NEAR(LineNum("SDTL_NETPRICE"), 18, 0.00005);
    // Both lines are 40 columns wide. The description ends at column 30 (22 + 8) and the amount
    // fills the last 10. In the second, 24 blanks cover code, quantity and " X" (15 + 7 + 2); then
    // come the price column with its "@", one blank, and the net in 8.
    EXPECT_EQ(Printed(), (QStringList{QString(22, ' ') + "2.00 OFF" + "     -2.00",
                                      QString(24, ' ') + " @     " + " " + "   18.00"}))
        << Printed().join('|').toStdString();
}

// The amount voucher keeps to the last line when lines are printed as they
// are rung up; the amount discount does not.
TEST_F(AmountOnLine, VoucherOnAnEarlierLineDoesNothing) {
    SetGroupLimit(10);
    MakeLines({L{}, L{1, 5}});
    // MakeLines leaves the last line current, so the test has to step back to reach an earlier
    // one.
    GoToLine(1);
    pick = QStringLiteral("VV1");

    // Called without Aborted on purpose of the check: the function must return normally here, and
    // an abort would fail the test as an uncaught exception.
    Run(AmountFn::VoucherAmt);

    EXPECT_EQ(LineText("SDTL_DISCTYPE"), QString());
    // The line is turned down before the voucher list opens, so the code in pick is not used.
    EXPECT_EQ(listsShown, 0);
    EXPECT_TRUE(Printed().isEmpty());
}
