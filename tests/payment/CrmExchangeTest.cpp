// The CRM program's exchange, driven by a stub program the tests write into a
// temporary CRM folder (with its Post and Get folders): the stub records its
// arguments one a line into args.txt and then does what the test says. An
// answer left by an earlier run must never be read; a missing program, a
// hang past the time-out or a missing answer give a failed run with a message.
#include "support/PaymentFixture.h"
#include "payment/CrmExchange.h"
#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/ini/IniFile.h"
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

// The stub: writes its arguments, then runs the body in the CRM folder.
void WriteStub(const QString &program, const QString &body) {
    // A failed ASSERT returns from this helper only, not from the test that called it; the test
    // then goes on and fails at its own checks. The helper returns void because ASSERT needs that.
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The cd lets a body use relative paths such as Get/customer.ini whatever working directory
    // the program is started in. The arguments are written before the body runs, so args.txt is
    // there even when the body hangs, and its absence proves that the stub never started.
    f.write(("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n" +
             body)
                .toUtf8());
    // Closing flushes the buffered text, so the script is whole on disk before the exchange starts
    // it.
    f.close();
    // A newly created file has no execute bit and could not be started by its path. The read bit
    // is needed too, because the shell named in the first line has to open the script.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

// Gives each test a fresh folder with Post and Get in it. The program path is set here but no file
// is made there, so a test that never calls WriteStub runs against a missing program.
class CrmFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(folder.Path()).mkpath(L("Post")));
        ASSERT_TRUE(QDir(folder.Path()).mkpath(L("Get")));
        program = folder.File(L("crm.sh"));
    }
    // Trimming takes off the line end after the last argument, so a run with one argument compares
    // equal to the bare word. A second argument would leave a line break inside the text and fail
    // the comparison.
    QString Args() const { return QString::fromUtf8(folder.Read(L("args.txt"))).trimmed(); }
    // Not trimmed, unlike Args: comparisons with this text also fix the order of the keys and the
    // line end after the last one.
    QString Text(const char *name) const { return QString::fromUtf8(folder.Read(L(name))); }

    TempDir folder;
    QString program;
};

// ---------------------------------------------------------------- customer answers

struct CustomerCase {
    const char *name;
    const char *stub;        // shell body run by the stub
    // Written after the stub and before the run, so it stands for a file that an earlier customer
    // left behind.
    const char *staleAnswer; // Get/customer.ini before the run (nullptr: none)
    bool installed;          // the program file exists
    TCrmOutcome outcome;
    // Without an accepted answer the code is expected empty and the balance "0", whatever the
    // answer file held.
    const char *id, *point; // the answer's customer code and point balance
};

// Only STATUS=1 in a file written by this very run counts as Answered. NotAMember shows that the
// ID of a refused answer is dropped although it is in the file, and FoundWithoutPoints that a
// missing POINT reads as "0", not as an empty text. The two rows with a stale answer differ in
// whether a program is there to be started.
const CustomerCase kCustomerCases[] = {
    {"Found",
     "printf '[RESULT]\\nSTATUS=1\\nID=M0007\\nNAME=TAN AH KOW\\nPOINT=152.5\\nADDR1=1 JALAN\\n"
     "ADDR4=KL\\n' > Get/customer.ini\n",
     nullptr, true, TCrmOutcome::Answered, "M0007", "152.5"},
    {"FoundWithoutPoints", "printf '[RESULT]\\nSTATUS=1\\nID=M0008\\nNAME=LIM\\n' > Get/customer.ini\n", nullptr, true,
     TCrmOutcome::Answered, "M0008", "0"},
    {"NotAMember", "printf '[RESULT]\\nSTATUS=0\\nID=M0007\\nNAME=TAN\\n' > Get/customer.ini\n", nullptr, true,
     TCrmOutcome::Refused, "", "0"},
    {"NoAnswerFile", "exit 0\n", nullptr, true, TCrmOutcome::NoAnswer, "", "0"},
    {"StaleAnswerOfTheLastCustomerIsNotRead", "exit 0\n",
     "[RESULT]\nSTATUS=1\nID=OLD01\nNAME=LAST CUSTOMER\nPOINT=999\n", true, TCrmOutcome::NoAnswer, "", "0"},
    {"ProgramMissing", "", "[RESULT]\nSTATUS=1\nID=OLD01\n", false, TCrmOutcome::NotRun, "", "0"},
};

void PrintTo(const CustomerCase &c, std::ostream *os) { *os << c.name; }

class CustomerAnswers : public CrmFolder, public ::testing::WithParamInterface<CustomerCase> {};

// Runs one row of the table: stub and stale answer are laid out first, then a single FindCustomer
// is judged by its result, the recorded argument and the files left behind.
TEST_P(CustomerAnswers, OnlyThisRunsSuccessfulAnswerGivesACustomer) {
    const CustomerCase &c = GetParam();
    if (c.installed) WriteStub(program, L(c.stub));
    if (c.staleAnswer) folder.Write(L("Get/customer.ini"), c.staleAnswer);

    // The blanks and the small m are deliberate: the request file is checked below for what
    // becomes of both. The second constructor argument is the time-out in seconds.
    const TCrmCustomer got = TCrmExchange(program, 5).FindCustomer(L(" m0007 "));

    EXPECT_EQ(got.Run.Outcome, c.outcome) << got.Run.Message.toStdString();
    EXPECT_EQ(got.Id, L(c.id));
    EXPECT_EQ(got.Point, L(c.point));
    // Ties the message to the outcome in both directions: an answered run must say nothing, and
    // Refused, NoAnswer and NotRun must each bring a text.
    EXPECT_EQ(got.Run.Message.isEmpty(), c.outcome == TCrmOutcome::Answered) << got.Run.Message.toStdString();
    // Without a stub there is no args.txt to read. The customer code is not among the arguments:
    // the program is told only the word and finds the code in the Post file.
    if (c.installed) {
        EXPECT_EQ(Args(), L("CUSTOMER"));
    }
    // The code goes as typed; the answer of the last run is gone either way.
    EXPECT_EQ(TIniFile(folder.File(L("Post/customer.ini"))).ReadString(L("RESULT"), L("ID"), L("?")), L("m0007"));
    // Covers the missing program too, so the old answer is removed even when no new one can
    // follow.
    if (c.staleAnswer) {
        EXPECT_FALSE(QFileInfo::exists(folder.File(L("Get/customer.ini"))));
    }
}

// Names each run after the row's name field, where gtest would otherwise number them.
INSTANTIATE_TEST_SUITE_P(Crm, CustomerAnswers, ::testing::ValuesIn(kCustomerCases),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

// ADDR2 and ADDR3 are left out of the answer on purpose: a missing line must stay empty in its own
// place and not let ADDR4 move up. The answer has no telephone key, so Telephone() is expected to
// give the customer code.
TEST_F(CrmFolder, AFoundCustomerBringsAddressAndTelephoneFromTheCode) {
    WriteStub(program, L("printf '[RESULT]\\nSTATUS=1\\nID=M0007\\nNAME=TAN AH KOW\\nADDR1=1 JALAN\\nADDR4=KL\\n"
                         "PRICELEVEL=2\\nGROUP=GOLD\\n' > Get/customer.ini\n"));
    const TCrmCustomer got = TCrmExchange(program, 5).SearchCustomer();
    ASSERT_TRUE(got.Run.Ok()) << got.Run.Message.toStdString();
    EXPECT_EQ(Args(), L("SEARCH"));
    EXPECT_EQ(got.Name, L("TAN AH KOW"));
    EXPECT_EQ(got.Address[0], L("1 JALAN"));
    EXPECT_EQ(got.Address[1], QString());
    EXPECT_EQ(got.Address[3], L("KL"));
    EXPECT_EQ(got.Telephone(), L("M0007"));
    EXPECT_EQ(got.PriceLevel, L("2"));
    EXPECT_EQ(got.Group, L("GOLD"));
    // The search writes no request.
    EXPECT_FALSE(QFileInfo::exists(folder.File(L("Post/customer.ini"))));
}

// The stub leaves a helper in the background that would write an approved answer after two
// seconds, while the shell itself sleeps for thirty. With a time-out of one second both are still
// alive when the exchange gives up.
TEST_F(CrmFolder, AHungProgramIsStoppedAtTheTimeOutAndItsLateAnswerNeverArrives) {
    WriteStub(program, L("(sleep 2; printf '[RESULT]\\nSTATUS=1\\nID=LATE\\n' > Get/customer.ini) &\nsleep 30\n"));
    QElapsedTimer clock;
    clock.start();
    const TCrmCustomer got = TCrmExchange(program, 1).FindCustomer(L("M1"));
    // Wide enough for a slow machine, yet far below the thirty seconds that waiting for the stub
    // to end would take.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(got.Run.Outcome, TCrmOutcome::TimedOut);
    EXPECT_TRUE(got.Run.Message.contains(L("1 seconds"))) << got.Run.Message.toStdString();
    EXPECT_TRUE(got.Id.isEmpty());
    // The helper it started went with it.
    QThread::msleep(2500);
    EXPECT_FALSE(QFileInfo::exists(folder.File(L("Get/customer.ini"))));
}

// ---------------------------------------------------------------- vouchers

TEST_F(CrmFolder, AVoucherIsSentTrimmedAndItsValueRead) {
    WriteStub(program, L("printf '[RESULT]\\nSTATUS=1\\nVCCODE=V-100\\nVOUCHER_VALUE=25.00\\n' > Get/voucher.ini\n"));
    // Both codes carry blanks so that the request file can show them removed.
    const TCrmVoucher got = TCrmExchange(program, 5).ValidateVoucher(L(" M0007 "), L(" V-100 "));
    ASSERT_TRUE(got.Run.Ok()) << got.Run.Message.toStdString();
    EXPECT_EQ(Args(), L("VOUCHER_VALIDATE"));
    // The request uses the section name RESULT, just as the answers do, with ID before VCCODE.
    EXPECT_EQ(Text("Post/voucher.ini"), L("[RESULT]\nID=M0007\nVCCODE=V-100\n"));
    EXPECT_EQ(got.VoucherCode, L("V-100"));
    EXPECT_EQ(got.VoucherValue, L("25.00"));
}

// STATUS=3 shows that any value but 1 tried here refuses, not just 0. The text comes from the key
// "STATUS MSG", which has a blank in its name. The answer also names a value of 25, which must not
// reach the caller: a refused voucher is worth "0".
TEST_F(CrmFolder, ARefusedVoucherShowsTheProgramsOwnText) {
    WriteStub(program, L("printf '[RESULT]\\nSTATUS=3\\nSTATUS MSG=Voucher already used\\nVOUCHER_VALUE=25\\n' "
                         "> Get/voucher.ini\n"));
    const TCrmVoucher got = TCrmExchange(program, 5).ValidateVoucher(L("M0007"), L("V-100"));
    EXPECT_EQ(got.Run.Outcome, TCrmOutcome::Refused);
    EXPECT_EQ(got.Run.Message, L("Voucher already used"));
    EXPECT_EQ(got.VoucherValue, L("0"));
}

// The stub ends with exit code 0 but writes nothing, so a clean exit alone is no approval. If the
// old file were read, V-OLD and its 50 would be accepted for V-100.
TEST_F(CrmFolder, AStaleApprovedVoucherIsNeverTakenForThisOne) {
    folder.Write(L("Get/voucher.ini"), "[RESULT]\nSTATUS=1\nVCCODE=V-OLD\nVOUCHER_VALUE=50\n");
    WriteStub(program, L("exit 0\n"));
    const TCrmVoucher got = TCrmExchange(program, 5).ValidateVoucher(L("M0007"), L("V-100"));
    EXPECT_EQ(got.Run.Outcome, TCrmOutcome::NoAnswer);
    EXPECT_TRUE(got.VoucherCode.isEmpty());
    EXPECT_EQ(got.VoucherValue, L("0"));
}

// ---------------------------------------------------------------- reports

TCrmSale SaleOf123() {
    // The values are picked to make each formatting rule visible: blanks around store and counter,
    // a number shorter than its field, a day and month that cannot be swapped unnoticed, and an
    // amount ending in a zero.
    TCrmSale s;
    s.CustomerId = L("M0007");
    s.DateTime = QDateTime(QDate(2026, 3, 5), QTime(18, 45, 10));
    s.Store = L("S01 ");
    s.Counter = L(" C01");
    s.TransNo = L("123");
    s.NetSales = Currency::FromString(L("1250.50"));
    return s;
}

TEST_F(CrmFolder, TheSaleReportIsWrittenLetterForLetterAndTheProgramToldSales) {
    // The answer folder is not looked at for a report.
    WriteStub(program, L("printf '[RESULT]\\nSTATUS=0\\n' > Get/sales.ini\n"));
    // The stub leaves STATUS=0, which would be a refusal for a customer or a voucher. The run must
    // still be Ok, since a report is judged without its answer.
    const TCrmRun run = TCrmExchange(program, 5).ReportSale(SaleOf123());
    EXPECT_TRUE(run.Ok()) << run.Message.toStdString();
    EXPECT_EQ(Args(), L("SALES"));
    // 5 March 2026 is written month first as 03/05/2026, 123 is padded with zeros to ten digits,
    // and 1250.50 loses its last zero and becomes 1250.5.
    EXPECT_EQ(Text("Post/sales.ini"), L("[RESULT]\n"
                                        "ID=M0007\n"
                                        "TRXDATE=03/05/2026\n"
                                        "STORE=S01\n"
                                        "CTRNO=C01\n"
                                        "TRANSNO=0000000123\n"
                                        "TRXTOTAL=1250.5\n"));
}

// A key already in the file is changed where it stands, so TRXTOTAL stays first; foreign keys such
// as EXTRA stay; keys not yet there are added at the end in the order they are written.
TEST_F(CrmFolder, AReportKeepsTheKeysItDoesNotWrite) {
    folder.Write(L("Post/sales.ini"), "[RESULT]\nTRXTOTAL=9\nEXTRA=kept\n");
    WriteStub(program, L("exit 0\n"));
    TCrmSale s = SaleOf123();
    // An empty customer still writes "ID=". As the file keeps what is not written, leaving the key
    // out would let an earlier sale's customer stand beside this sale.
    s.CustomerId.clear();
    s.NetSales = Currency::FromString(L("20"));
    ASSERT_TRUE(TCrmExchange(program, 5).ReportSale(s).Ok());
    EXPECT_EQ(Text("Post/sales.ini"), L("[RESULT]\nTRXTOTAL=20\nEXTRA=kept\nID=\nTRXDATE=03/05/2026\nSTORE=S01\n"
                                        "CTRNO=C01\nTRANSNO=0000000123\n"));
}

// This request goes to Get, not to Post like the other reports. The value 10.125 is exact in
// binary and so a true half: 10.13 shows that a half is rounded up, where rounding to the even
// digit would give 10.12.
TEST_F(CrmFolder, ARedemptionIsWrittenIntoTheGetFolderWithRoundedPoints) {
    WriteStub(program, L("exit 0\n"));
    ASSERT_TRUE(TCrmExchange(program, 5).ReportRedemption(SaleOf123(), 10.125).Ok());
    EXPECT_EQ(Args(), L("POINT_REDEEM"));
    EXPECT_EQ(Text("Get/redeem.ini"), L("[RESULT]\nID=M0007\nTRXDATE=03/05/2026\nSTORE=S01\nCTRNO=C01\n"
                                        "TRANSNO=0000000123\nPOINT=10.13\n"));
    EXPECT_FALSE(QFileInfo::exists(folder.File(L("Post/redeem.ini"))));
}

TEST_F(CrmFolder, AMissingPostFolderStopsBeforeTheProgramRuns) {
    ASSERT_TRUE(QDir(folder.File(L("Post"))).removeRecursively());
    WriteStub(program, L("exit 0\n"));
    try {
        // The request is written before the program is started, so the failing write ends the call
        // with an exception and the stub never runs.
        TCrmExchange(program, 5).ReportVoid(SaleOf123());
        FAIL() << "no error";
    } catch (const EPosError &e) {
        // Only the two ends of the message are compared, because the path between them holds the
        // temporary folder's name.
        EXPECT_TRUE(e.Message().startsWith(L("Unable to write to "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(L("void.ini"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder.File(L("args.txt"))));
}

// The day end's notice: the store and counter in Post/eod.ini, keys of
// the CRM's own left as they are, and the word "EOD".
TEST_F(CrmFolder, TheDayEndNoticeWritesItsPostFileAndTellsTheProgramEod) {
    ASSERT_TRUE(folder.Write(L("Post/eod.ini"), "[RESULT]\nSTORE=OLD\nLAST_RUN=kept\n").size() > 0);
    WriteStub(program, L("exit 0\n"));
    const TCrmRun run = TCrmExchange(program, 5).ReportDayEnd(L("S01"), L("C01"));
    ASSERT_TRUE(run.Ok()) << run.Message.toStdString();
    EXPECT_EQ(Args(), L("EOD"));
    // STORE is overwritten in its place, LAST_RUN stays behind it, and CTRNO, which was missing,
    // comes last.
    EXPECT_EQ(Text("Post/eod.ini"), L("[RESULT]\nSTORE=S01\nLAST_RUN=kept\nCTRNO=C01\n"));
}

// A day end may run with nobody at the till: its notice makes the Post
// folder it needs, and a hanging program is stopped at the time-out.
TEST_F(CrmFolder, TheDayEndNoticeMakesItsPostFolderAndAHangingProgramIsStopped) {
    ASSERT_TRUE(QDir(folder.File(L("Post"))).removeRecursively());
    // With exec the sleep takes the place of the shell, so the hanging process is the started
    // program itself and not a child of it.
    WriteStub(program, L("exec sleep 600\n"));
    const TCrmRun run = TCrmExchange(program, 1).ReportDayEnd(L("S01"), L("C01"));
    EXPECT_EQ(run.Outcome, TCrmOutcome::TimedOut);
    EXPECT_EQ(run.Message,
              L("The CRM program did not finish \"EOD\" within 1 seconds and was stopped; the CRM is left out."));
    // The notice is written before the program starts and stays after the time-out. Post was
    // removed above, so the file also proves that the folder was made again.
    EXPECT_EQ(Text("Post/eod.ini"), L("[RESULT]\nSTORE=S01\nCTRNO=C01\n"));
    EXPECT_EQ(Args(), L("EOD"));
}

// Nothing is written beside a program that is not there.
TEST_F(CrmFolder, TheDayEndNoticeOfAMissingProgramWritesNothing) {
    // Post is removed first so that the last check can tell whether the call made it again. The
    // program must be looked for before the folder is made; FindCustomer, by contrast, writes its
    // request even with the program missing.
    ASSERT_TRUE(QDir(folder.File(L("Post"))).removeRecursively());
    const TCrmRun run = TCrmExchange(program, 5).ReportDayEnd(L("S01"), L("C01"));
    EXPECT_EQ(run.Outcome, TCrmOutcome::NotRun);
    EXPECT_TRUE(run.Message.contains(L("is missing"))) << run.Message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.File(L("Post"))));
}

TEST_F(CrmFolder, NoChosenProgramWritesNothingAndSaysSo) {
    // An empty path is not an error to throw: it gives NotRun like a missing file, with a text for
    // the caller to show.
    const TCrmRun run = TCrmExchange(QString(), 5).ReportDayEnd(L("S01"), L("C01"));
    EXPECT_EQ(run.Outcome, TCrmOutcome::NotRun);
    EXPECT_FALSE(run.Message.isEmpty());
}

// ---------------------------------------------------------------- the conclusion's report

class CrmSaleReport : public PaymentFixture {
protected:
    // The base class sets up the till first. Only Post is made here, as a sale report reads no
    // answer from Get.
    void SetUp() override {
        PaymentFixture::SetUp();
        ASSERT_TRUE(QDir(crm.Path()).mkpath(L("Post")));
        program = crm.File(L("crm.sh"));
    }
    TempDir crm;
    QString program;
};

TEST_F(CrmSaleReport, TheCurrentSaleIsReportedFromItsHeader) {
    SaleOf(12.5);
    WriteStub(program, L("exit 0\n"));
    const TCrmRun run = ReportSaleToCrm(*till->sale, program, 5);
    ASSERT_TRUE(run.Ok()) << run.Message.toStdString();
    TDataSet &h = till->sale->tblSales;
    const QString transNo = h.FieldByName(L("SALES_TRANSNO"))->AsString().trimmed();
    ASSERT_FALSE(transNo.isEmpty());
    const TIniFile sent(crm.File(L("Post/sales.ini")));
    // The number is read from the sale's header, not written as a literal, and compared in its
    // padded form of ten digits.
    EXPECT_EQ(sent.ReadString(L("RESULT"), L("TRANSNO"), QString()), transNo.rightJustified(10, QLatin1Char('0')));
    EXPECT_EQ(sent.ReadString(L("RESULT"), L("TRXDATE"), QString()), L("12/14/2026"));
    EXPECT_EQ(sent.ReadString(L("RESULT"), L("STORE"), QString()), L("S01"));
    EXPECT_EQ(sent.ReadString(L("RESULT"), L("TRXTOTAL"), QString()), L("12.5"));
    // A report that went well shows nothing to the cashier.
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

// The failure is told in exactly one message that names the program file. The net amount is
// compared before and after, because a failed report must not touch the sale.
TEST_F(CrmSaleReport, AMissingProgramIsToldAndTheSaleIsLeftAsItWas) {
    SaleOf(12.5);
    const double net = Head("SALES_NETSALES");
    const TCrmRun run = ReportSaleToCrm(*till->sale, crm.File(L("missing.exe")), 5);
    EXPECT_EQ(run.Outcome, TCrmOutcome::NotRun);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].text.contains(L("missing.exe"))) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Head("SALES_NETSALES"), net);
}

// The same missing Post folder makes TCrmExchange throw in the ReportVoid test above.
// ReportSaleToCrm has to catch that, show the text as a message and return a run that is not Ok,
// so the caller needs no handler.
TEST_F(CrmSaleReport, AnUnwritableRequestIsToldNotThrown) {
    SaleOf(12.5);
    ASSERT_TRUE(QDir(crm.File(L("Post"))).removeRecursively());
    WriteStub(program, L("exit 0\n"));
    const TCrmRun run = ReportSaleToCrm(*till->sale, program, 5);
    EXPECT_FALSE(run.Ok());
    EXPECT_TRUE(script.LastText().startsWith(L("Unable to write to "))) << Messages().toStdString();
    EXPECT_FALSE(QFileInfo::exists(crm.File(L("args.txt"))));
}

} // namespace
