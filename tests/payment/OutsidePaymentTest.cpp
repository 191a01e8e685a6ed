// The card terminal's and the e-payment programs' runs on the demo till,
// driven by stub programs the tests write into a temporary program folder:
// each stub records its arguments one a line into args.txt and leaves the
// answer it is told to. Only an approval given by this run may fill the
// payment row; everything else declines, the faults with a message.
#include "support/PaymentFixture.h"
#include "payment/OutsidePayment.h"
#include "shell/GenRoutines.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace payment;

QString L(const char *text) { return QString::fromLatin1(text); }

// The blanks round the card number check that it is trimmed before masking. The text is also
// pasted between the single quotes of a shell printf, so it must hold no quote, percent sign or
// backslash.
const char *kApprovedCard = "[C200]\nStatusCode=00\nCardNumber= 4111111111111111 \nCardType=VISA\n"
                            "CardholderName=LEE MEI\nApprovalCode=A1B2C3\n";

// The quoted "$@" keeps an argument with blanks on one line, and an empty argument still gets its
// own line. The file name is relative, so the stub must have changed to its own folder first.
const char *kRecordArgs = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n";

// The tender screen as the runs see it: what it was told kept, the gateway
// identity as the test sets it.
class TOutsideViewDouble : public IOutsidePaymentView {
public:
    // Messages and progress are kept apart, so a test can demand that no message came up while the
    // countdown still ran.
    QStringList shown, progress;
    QString merchant, terminal; // empty: the gateway edits are empty
    void ShowProgress(const QString &text) override { progress << text; }
    void ShowMessage(const QString &text) override { shown << text; }
    QString MerchantId() override { return merchant; }
    QString TerminalId() override { return terminal; }
};

class OutsidePaymentFixture : public PaymentFixture {
protected:
    void SetUp() override {
        PaymentFixture::SetUp();
        // Both programs and their answer files are looked for below the temporary folder, so a
        // test never starts a real terminal program. The pause is set to 0 only to keep the tests
        // quick.
        settings = TOutsidePaymentSettings::InFolder(folder.Path());
        settings.CardTerminalPauseMs = 0;
        settings.TimeoutSeconds = 5;
    }
    // A stub program at the path: records its arguments, then runs body.
    void Stub(const QString &program, const QString &body) {
        // Opening for writing replaces an earlier stub at the same path. It does not create
        // folders, so the program's folder must exist. The assertion below leaves only this
        // helper; the calling test goes on.
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The change of folder puts args.txt and the answer beside the program whatever folder the
        // till starts it in. A body for a program in a subfolder must therefore write its answer
        // one level up.
        f.write(("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n" + QString::fromLatin1(kRecordArgs) + body).toUtf8());
        // Closed before any run, as Linux refuses to start a program file that is still open for
        // writing.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    }
    QStringList Args() const {
        QString text = QString::fromUtf8(folder.Read(L("args.txt")));
        // Only the last line end is removed. Empty lines before it are kept, because they are
        // empty arguments and the tests compare by position.
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
        return text.split(QLatin1Char('\n'));
    }
    // A sale of 3.22 paid by card with the amount typed.
    void CardSale(const char *typed = "3.22") {
        SaleOf(1.50, 1.72);
        Choose(L("Credit Card"));
        screen->AmountText = L(typed);
    }

    TempDir folder;
    TOutsidePaymentSettings settings;
    TOutsideViewDouble view;
    // Short names for the view's own lists, declared after the view they refer to.
    QStringList &shown = view.shown, &progress = view.progress;
};

// ---------------------------------------------------------------- how a run ends

struct TerminalCase {
    const char *name;
    const char *body;       // the stub's body; nullptr: no program at all
    // Has no effect when body is nullptr, as there is then no file to take the right from.
    bool executable;        // the stub may be run
    const char *leftBefore; // EDC.ini found before the run, or nullptr
    bool approved;
    const char *message; // part of the message shown; "" for none
};

// Each case differs in what the stub does or what lies in the folder before the start. The outcome
// is checked in three places: the return value, the message and the payment row.
class TerminalRun : public OutsidePaymentFixture, public ::testing::WithParamInterface<TerminalCase> {};

TEST_P(TerminalRun, OnlyThisRunsApprovalFillsTheRow) {
    const TerminalCase &c = GetParam();
    // Kept at one second so that the hanging case ends soon; the expected message names this same
    // number.
    settings.TimeoutSeconds = 1;
    if (c.body) {
        // The word APPROVED in a body is a placeholder for the whole approved answer. Bodies
        // without it pass unchanged.
        Stub(settings.CardTerminalProgram, QString::fromLatin1(c.body).replace(L("APPROVED"), L(kApprovedCard)));
        if (!c.executable) QFile::setPermissions(settings.CardTerminalProgram, QFileDevice::ReadOwner);
    }
    // Written before the run starts, so an approval read from it would be one this run never gave.
    if (c.leftBefore) folder.Write(L("EDC.ini"), c.leftBefore);
    CardSale();

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunCardTerminal(*screen, settings, view), c.approved);
    // Well above the one-second time-out to allow for a slow machine, and well below the 30
    // seconds the hanging stub would sleep.
    EXPECT_LT(clock.elapsed(), 8000) << "a hanging program must be stopped at the time-out";

    // An empty expected text demands that no message appeared at all, which is how a plain refusal
    // differs from a fault.
    if (*c.message) {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(L(c.message))) << shown[0].toStdString();
    } else {
        EXPECT_TRUE(shown.isEmpty()) << shown.join(L(" | ")).toStdString();
    }
    // The row must stay empty on every decline, even when the answer carried a card number, as in
    // the Refuses case.
    EXPECT_EQ(PymtText("PYMT_CC_NO"), c.approved ? L("411111******1111") : QString());
    EXPECT_EQ(PymtText("PYMT_CC_SLIPNO"), c.approved ? L("A1B2C3") : QString());
    EXPECT_EQ(PymtText("PYMT_CC_HOLDER"), c.approved ? L("LEE MEI") : QString());
    EXPECT_EQ(PymtText("PYMT_CC_TYPE"), c.approved ? L("VISA") : QString());
}

// Must have its placeholder replaced before use, or the stub would write the bare word APPROVED
// into the answer.
const char *kWriteApproved = "printf 'APPROVED' > EDC.ini\n";

// Status 00 approves only inside the C200 section. The crash case leaves a complete approval, yet
// the abnormal end outweighs it. The case with an earlier approval expects "left no answer", which
// shows that the old file is gone before the answer is looked for.
INSTANTIATE_TEST_SUITE_P(
    Stubs, TerminalRun,
    ::testing::Values(
        TerminalCase{"Approves", kWriteApproved, true, nullptr, true, ""},
        TerminalCase{"Refuses", "printf '[C200]\\nStatusCode=51\\nCardNumber=4111111111111111\\n' > EDC.ini\n", true,
                     nullptr, false, ""},
        TerminalCase{"ApprovalCodeInAnotherSection", "printf '[C100]\\nStatusCode=00\\n' > EDC.ini\n", true, nullptr,
                     false, "no readable answer"},
        TerminalCase{"LeavesNoAnswer", "exit 0\n", true, nullptr, false, "left no answer"},
        TerminalCase{"LeavesGarbage", "head -c 300 /dev/urandom > EDC.ini\n", true, nullptr, false,
                     "no readable answer"},
        TerminalCase{"CrashesAfterWritingApproval", "printf 'APPROVED' > EDC.ini\nkill -SEGV $$\n", true, nullptr,
                     false, "ended abnormally"},
        TerminalCase{"HangsPastTheTimeOut", "sleep 30\nprintf 'APPROVED' > EDC.ini\n", true, nullptr, false,
                     "did not answer within 1 seconds"},
        TerminalCase{"ApprovalLeftByAnEarlierRun", "exit 0\n", true, kApprovedCard, false, "left no answer"},
        TerminalCase{"ProgramMissing", nullptr, true, nullptr, false, "Application not found"},
        TerminalCase{"ProgramNotExecutable", kWriteApproved, false, nullptr, false, "cannot be started"}),
    [](const ::testing::TestParamInfo<TerminalCase> &info) { return CaseName({L(info.param.name)}); });

// Stopping only the started shell would not be enough: its background helper would live on and
// write an approval that the next run could take for its own.
TEST_F(OutsidePaymentFixture, AHungProgramIsStoppedAndCannotAnswerIntoTheNextRun) {
    settings.TimeoutSeconds = 1;
    // The answer comes from a helper the program leaves behind.
    Stub(settings.CardTerminalProgram,
         L("(sleep 2; printf 'APPROVED' > EDC.ini) &\nsleep 30\n").replace(L("APPROVED"), L(kApprovedCard)));
    CardSale();
    EXPECT_FALSE(RunCardTerminal(*screen, settings, view));
    // The helper would write 2 seconds after the start. The run gives up after about 1 second, and
    // this wait takes the check to about 3.5 seconds, safely past that moment.
    QThread::msleep(2500);
    EXPECT_FALSE(QFileInfo::exists(folder.File(L("EDC.ini"))));
}

TEST_F(OutsidePaymentFixture, TheCashierSeesTheSecondsLeftUntilTheTimeOut) {
    settings.TimeoutSeconds = 3;
    Stub(settings.CardTerminalProgram, L("sleep 30\n"));
    CardSale();
    EXPECT_FALSE(RunCardTerminal(*screen, settings, view));
    // Three countdown texts and the closing empty one make at least four; more are allowed, so the
    // last is checked by its place at the end.
    ASSERT_GE(progress.size(), 4);
    EXPECT_TRUE(progress[0].endsWith(L("3 s"))) << progress[0].toStdString();
    EXPECT_TRUE(progress[1].endsWith(L("2 s"))) << progress[1].toStdString();
    EXPECT_TRUE(progress[2].endsWith(L("1 s"))) << progress[2].toStdString();
    EXPECT_EQ(progress.last(), QString()); // closed afterwards
}

// ---------------------------------------------------------------- what is sent

TEST_F(OutsidePaymentFixture, TheTerminalGetsOneCommandWithTheTypedAmountWithoutThousandsSeparators) {
    Stub(settings.CardTerminalProgram, L(kWriteApproved).replace(L("APPROVED"), L(kApprovedCard)));
    CardSale("1,234.50");
    ASSERT_TRUE(RunCardTerminal(*screen, settings, view));
    // One single argument, its parts joined by #. The typed 1,234.50 goes out although only 3.22
    // is due, unlike the e-payment run, which sends no more than the due.
    EXPECT_EQ(Args(), QStringList{L("C200#") + QString::number(qint32(DailyLaunchToken())) + L("#1234.50")});
}

class QrTerminal : public OutsidePaymentFixture {
protected:
    // The free text starts with a blank, while the expected command ends in #3.22#QR, so the blank
    // must not reach the terminal.
    void BeforeSale() override { App(L("Update MAS_PAYMENT set M_ODESC = ' #QR' Where M_CODE = 'CR'")); }
};

TEST_F(QrTerminal, AQrTypeAddsItsMarkToTheCommand) {
    Stub(settings.CardTerminalProgram, L(kWriteApproved).replace(L("APPROVED"), L(kApprovedCard)));
    CardSale("3.22");
    ASSERT_TRUE(RunCardTerminal(*screen, settings, view));
    EXPECT_EQ(Args(), QStringList{L("C200#") + QString::number(qint32(DailyLaunchToken())) + L("#3.22#QR")});
}

// A stored-value type: its free text names the product and a sixth field.
class EPaymentProgram : public OutsidePaymentFixture {
protected:
    // The part before the comma is sent as the tenth argument and also names the answer's section
    // with card number and balances; the part after it is sent as the eleventh.
    void BeforeSale() override { App(L("Update MAS_PAYMENT set M_ODESC = 'TNGPAYMENT,ABC' Where M_CODE = 'CR'")); }
};

// Every field is an argument of its own, so the comma in "R,M" and the blank and comma in "MER
// 1,2" cannot shift the fields after them.
TEST_F(EPaymentProgram, ACommaOrBlankInsideAValueLeavesEveryOtherFieldInItsPlace) {
    Stub(settings.EPaymentProgram, L("printf '[RESULT]\\nSTATUS=1\\nTRANSREF=R9\\n' > EPAYSYS.ini\n"));
    settings.CurrencySymbol = L("R,M");
    view.merchant = L("MER 1,2");
    view.terminal = L("T 9");
    CardSale("1,000.00"); // more than the 3.22 due: the due amount is sent
    ASSERT_TRUE(RunEPayment(*screen, settings, view));
    // The transaction number is filled with zeros on the left to nine digits, so 12 would be sent
    // as 000000012.
    const QString trans = QString::number(till->sale->tblSales.FieldByName("SALES_TRANSNO")->AsInteger())
                              .rightJustified(9, QLatin1Char('0'));
    EXPECT_EQ(Args(), (QStringList{QString::number(qint32(DailyLaunchToken())), L("MER 1,2"), L("T 9"), L("S01"),
                                   L("C01"), trans, L("C01"), L("R,M"), L("3.22"), L("TNGPAYMENT"), L("ABC")}));
}

TEST_F(EPaymentProgram, APartPaymentSendsTheTypedAmountAndBirSendsTenDigits) {
    Stub(settings.EPaymentProgram, L("printf '[RESULT]\\nSTATUS=1\\n' > EPAYSYS.ini\n"));
    settings.EnableBir = true;
    // Less than the 3.22 due, so the typed amount itself is sent. With a typed amount above the
    // due, the due would go out instead.
    CardSale("1.00");
    ASSERT_TRUE(RunEPayment(*screen, settings, view));
    const QStringList args = Args();
    ASSERT_EQ(args.size(), 11);
    // The same zero-filled transaction number, one digit longer when EnableBir is set.
    EXPECT_EQ(args[5].size(), 10);
    EXPECT_EQ(args[8], L("1.00"));
}

// The answer names PRODUCT=OTHER, yet the row gets TNG: for this payment type the product comes
// from its own free text. The reference is trimmed and prefixed, so " R77 " becomes TREF:R77.
TEST_F(EPaymentProgram, TheStoredValueAnswerFillsAMaskedNumberAndTheBalances) {
    Stub(settings.EPaymentProgram, L("printf '[RESULT]\\nSTATUS=1\\nTRANSREF= R77 \\nPRODUCT=OTHER\\n"
                                     "[TNGPAYMENT]\\nCARD NO=6018820012345678\\nBALANCE BEFORE=50.00\\n"
                                     "BALANCE AFTER=46.78\\n' > EPAYSYS.ini\n"));
    CardSale();
    ASSERT_TRUE(RunEPayment(*screen, settings, view));
    EXPECT_EQ(PymtText("PYMT_CC_NO"), L("601882******5678"));
    EXPECT_EQ(PymtText("PYMT_CC_TYPE"), L("TNG"));
    EXPECT_EQ(PymtText("PYMT_CC_SLIPNO"), L("TREF:R77"));
    EXPECT_EQ(PymtText("PYMT_REMARK2"), L("BAL B/F: 50.00"));
    EXPECT_EQ(PymtText("PYMT_REMARK3"), L("BAL A/F: 46.78"));
}

TEST_F(OutsidePaymentFixture, TheEWalletGetsItsQueryAndItsProductRemarks) {
    settings.UseEWallet = true;
    // The folder must be there before Stub, which can only create the file itself.
    QDir(folder.Path()).mkpath(L("eWalletSystem"));
    // The program lies in the subfolder but its answer is expected in the main folder, hence the
    // ../ in front. PRODUCT is trimmed to GRAB, and that name selects the section the remarks are
    // read from.
    Stub(settings.EWalletProgram, L("printf '[RESULT]\\nSTATUS=1\\nTRANSREF=W5\\nPRODUCT= GRAB \\n"
                                    "[GRAB]\\nREMARK1=one\\nREMARK2=two\\nREMARK3=three\\n' > ../EPAYSYS.ini\n"));
    CardSale();
    ASSERT_TRUE(RunEPayment(*screen, settings, view));
    const QStringList args = QString::fromUtf8(folder.Read(L("eWalletSystem/args.txt"))).trimmed().split('\n');
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[6], L("3.22"));
    // The eighth argument is a filter on the payment type, passed as one piece with its quotes.
    EXPECT_EQ(args[7], L("M_REMNOTE3='EW'"));
    EXPECT_EQ(PymtText("PYMT_CC_TYPE"), L("GRAB"));
    EXPECT_EQ(PymtText("PYMT_CC_SLIPNO"), L("W5"));
    EXPECT_EQ(PymtText("PYMT_REMARK1"), L("one"));
    EXPECT_EQ(PymtText("PYMT_REMARK3"), L("three"));
}

TEST_F(EPaymentProgram, AStaleApprovalIsDeletedBeforeTheStartAndARefusalKeepsTheRowEmpty) {
    folder.Write(L("EPAYSYS.ini"), "[RESULT]\nSTATUS=1\nTRANSREF=OLD\n");
    // The stub itself looks for the old answer as its first step and leaves stale.txt if it finds
    // one. Checking after the run would prove nothing, as the stub has overwritten the file by
    // then.
    Stub(settings.EPaymentProgram, L("[ -f EPAYSYS.ini ] && echo seen > stale.txt\n"
                                     "printf '[RESULT]\\nSTATUS=2\\nTRANSREF=NEW\\n' > EPAYSYS.ini\n"));
    CardSale();
    EXPECT_FALSE(RunEPayment(*screen, settings, view));
    EXPECT_FALSE(QFileInfo::exists(folder.File(L("stale.txt"))));
    // Status 2 is an ordinary refusal, so the cashier gets no fault message.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(PymtText("PYMT_CC_SLIPNO"), QString());
}

// ---------------------------------------------------------------- what the program gets

// A stub's first step: the files it has open, as `ls -l` names them.
const char *kListOwnFiles = "ls -l /proc/$$/fd/ > files.txt\n";

// A started process inherits the open files of its parent unless they are closed or marked
// otherwise. A program that held the database files could keep them open after the till has let go
// of them.
TEST_F(OutsidePaymentFixture, TheProgramsHoldNoneOfTheTillsDatabaseFiles) {
    // The till's databases are open and read while the programs run.
    ASSERT_FALSE(till->sale->tblSales.Database()->SelectValue(L("select count(*) from POS_COUNTER")).isNull());
    // The run is passed as an argument and so has finished before this body reads files.txt.
    auto filesOf = [&](const char *road, bool approved) {
        SCOPED_TRACE(road);
        EXPECT_TRUE(approved);
        const QString files = QString::fromLocal8Bit(folder.Read(L("files.txt")));
        // Without this check an empty or failed listing would pass the two checks below it, as it
        // contains no database name either.
        EXPECT_TRUE(files.contains(L(" -> "))) << "no listing: " << files.toStdString();
        EXPECT_FALSE(files.contains(L(".FDB"), Qt::CaseInsensitive)) << files.toStdString();
        EXPECT_FALSE(files.contains(L("/firebird/"))) << files.toStdString();
        // Removed so that the second program cannot pass on the first one's listing.
        QFile::remove(folder.File(L("files.txt")));
    };
    Stub(settings.CardTerminalProgram, L(kListOwnFiles) + L(kWriteApproved).replace(L("APPROVED"), L(kApprovedCard)));
    CardSale();
    filesOf("card terminal", RunCardTerminal(*screen, settings, view));
    Stub(settings.EPaymentProgram, L(kListOwnFiles) + L("printf '[RESULT]\\nSTATUS=1\\n' > EPAYSYS.ini\n"));
    filesOf("e-payment", RunEPayment(*screen, settings, view));
}

// An amount typed beyond any amount the till holds is refused in the run's
// own words, and no program starts.
TEST_F(OutsidePaymentFixture, AnAmountBeyondAnyAmountIsRefusedBeforeTheProgramStarts) {
    // Both stubs would approve if started, so a decline can only come from the check on the
    // amount.
    Stub(settings.CardTerminalProgram, L(kWriteApproved).replace(L("APPROVED"), L(kApprovedCard)));
    Stub(settings.EPaymentProgram, L("printf '[RESULT]\\nSTATUS=1\\n' > EPAYSYS.ini\n"));
    CardSale();
    for (const char *typed : {"922,337,203,685,478.00", "1e300"}) {
        SCOPED_TRACE(typed);
        screen->AmountText = L(typed);
        EXPECT_FALSE(RunCardTerminal(*screen, settings, view));
        EXPECT_FALSE(RunEPayment(*screen, settings, view));
        // One message from each of the two runs. The list is cleared at the end of the loop, so
        // the count holds for the next amount too.
        ASSERT_EQ(shown.size(), 2);
        for (const QString &message : shown)
            EXPECT_TRUE(message.contains(L("cannot be paid this way"))) << message.toStdString();
        // Both stubs write this file before anything else, so its absence shows that neither was
        // started.
        EXPECT_FALSE(QFileInfo::exists(folder.File(L("args.txt"))));
        shown.clear();
    }
}

// The limit is the same on both sides of zero: 922,337,203,685,477 is still read and one more
// gives no value. Unreadable and empty texts also give no value rather than 0, so a caller can
// tell them from a typed zero.
TEST(ScreenAmount, IsNoValueBeyondTheLargestAmount) {
    EXPECT_EQ(ParseScreenAmount(L("922337203685477"), 2), Currency(922337203685477LL));
    EXPECT_EQ(ParseScreenAmount(L("-922,337,203,685,477"), 2), Currency(-922337203685477LL));
    for (const char *text : {"922337203685478", "-922337203685478", "1e300", "abc", ""})
        EXPECT_EQ(ParseScreenAmount(L(text), 2), std::nullopt) << text;
}

// ---------------------------------------------------------------- masking

struct MaskCase {
    // The number is the input as a program might send it, with separators or already masked;
    // masked is the full expected text, stars included.
    const char *name, *number, *masked;
};
class Masking : public ::testing::TestWithParam<MaskCase> {};

// Blanks and hyphens are dropped before counting. Sixteen digits keep 6 + 4 and hide 6, nineteen
// hide 9. At twelve and eight digits only the last four stay, and at four nothing does. The cases
// do not fix where between twelve and sixteen the first six begin to show.
TEST_P(Masking, ShowsAtMostTheFirstSixAndTheLastFour) {
    EXPECT_EQ(MaskPaymentCardNumber(L(GetParam().number)), L(GetParam().masked));
}

// AlreadyMasked shows that each X counts as a hidden place: the length stays sixteen and the X
// marks become stars, so masking twice does no harm.
INSTANTIATE_TEST_SUITE_P(Numbers, Masking,
                         ::testing::Values(MaskCase{"Sixteen", "4111111111111111", "411111******1111"},
                                           MaskCase{"Grouped", "4111 1111-1111 1111", "411111******1111"},
                                           MaskCase{"Nineteen", "6011000990139424123", "601100*********4123"},
                                           MaskCase{"Twelve", "123456789012", "********9012"},
                                           MaskCase{"Eight", "12345678", "****5678"}, MaskCase{"Short", "1234", "****"},
                                           MaskCase{"Empty", "", ""},
                                           MaskCase{"AlreadyMasked", "411111XXXXXX1111", "411111******1111"}),
                         [](const ::testing::TestParamInfo<MaskCase> &info) { return CaseName({L(info.param.name)}); });

} // namespace
