// Transaction Void of a concluded sale: all of it over the front and stock
// databases or none of it, and each refusal.
#include "SaleFuncFixture.h"
#include "platform/Latin1.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "payment/CrmExchange.h"
#include "screen/forms/CrmAnswers.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <stdexcept>

// Voids a sale made by PostVoucherSale and checks its traces in both databases: sale status and
// POS_TRANSVOID in the front one, vouchers and customer balance in the stock one. A test sets
// voidPick so that the fixture's list handler finds the sale, then calls TransactionVoid. Failures
// are forced through OnVoidStep, which receives the name of the step reached and may throw. The
// refusal cases share one parameterised test that alters the stored sale before the void is tried.
class SaleFuncVoid : public SaleFuncFixture {};

TEST_F(SaleFuncVoid, VoucherSaleEndsVoidedWithVouchersFreeAndBalancesRestored) {
    const int trans = PostVoucherSale();
    // Makes sure the starting point is right: of the three payments only the two vouchers carry
    // VST, the 20 on account does not. Without them the voucher checks below would prove nothing.
    ASSERT_EQ(Front(S("Select count(*) from POS_PAYMENT where PYMT_TRANSNO = ? and PYMT_STATUS = 'NS' and "
                      "PYMT_VCTYPE = 'VST'"),
                    {trans})
                  .toInt(),
              2);
    voidPick = trans;
    funcs->TransactionVoid(true);

    EXPECT_EQ(SaleStatus(trans), S("TV")) << Messages().toStdString();
    EXPECT_EQ(VoucherStatus(S("V-1")), S("T"));
    EXPECT_EQ(VoucherStatus(S("V-2")), S("T"));
    // The fixture leaves a total debt of 120 and total sales of 950. The void takes the 20 on
    // account off the debt, giving 100, and the whole 50 off the sales, giving 900; the current
    // figures of 20 and 50 both drop to 0.
    EXPECT_DOUBLE_EQ(Balance("CB_TDEBTAMT"), 100);
    EXPECT_DOUBLE_EQ(Balance("CB_DEBTAMT"), 0);
    EXPECT_DOUBLE_EQ(Balance("CB_TSALESAMT"), 900);
    EXPECT_DOUBLE_EQ(Balance("CB_SALESAMT"), 0);
    // Exactly one void row and one log entry, so a step that ran twice would show here.
    EXPECT_EQ(TransVoidRows(trans), 1);
    EXPECT_EQ(Front(S("Select count(*) from POS_ACTIVITIESLOG where AL_CODE = 'TRVOID'")).toInt(), 1);
    // The function-use entry and a new empty sale on the screen.
    EXPECT_EQ(Sale().tblSales.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(Sale().TblSalesDtl.IsEmpty());
    EXPECT_EQ(voidListsShown, 1);
}

TEST_F(SaleFuncVoid, FailureAfterVoucherReleaseLeavesAllAsBefore) {
    const int trans = PostVoucherSale();
    voidPick = trans;
    // Throwing at this step breaks the void off when the vouchers have been released but nothing
    // may be final yet. The error must reach the caller unchanged in type.
    funcs->OnVoidStep = [](const QString &step) {
        if (step == QLatin1String("vouchers")) throw EDatabaseError(S("lost the connection"));
    };
    EXPECT_THROW(funcs->TransactionVoid(true), EDatabaseError);

    EXPECT_EQ(SaleStatus(trans), S("NS"));
    // Vouchers are in the stock database and the sale status in the front one. If the stock side
    // were committed on its own, these would read T while the sale still read NS.
    EXPECT_EQ(VoucherStatus(S("V-1")), S("C"));
    EXPECT_EQ(VoucherStatus(S("V-2")), S("C"));
    EXPECT_DOUBLE_EQ(Balance("CB_TDEBTAMT"), 120);
    EXPECT_DOUBLE_EQ(Balance("CB_TSALESAMT"), 950);
    EXPECT_EQ(TransVoidRows(trans), 0);
    // The screen still goes on to a new sale.
    EXPECT_EQ(Sale().tblSales.State(), TDataSetState::dsInsert);
}

// BIR mode: the counter's void number is given in the void's row and moves
// on only with a committed void.
TEST_F(SaleFuncVoid, BirVoidNumberAdvancesOnlyOnCommit) {
    const int trans = PostVoucherSale();
    Sale().Settings.EnableBir = true;
    // The ini file holds the last number given: starting from 41, the next committed void gets 42.
    SysSettings().Paths.KelvIniFile->WriteInteger(S("RECEIPT SETTING"), S("TRANSACTION VOID NO"), 41);
    voidPick = trans;
    // An ini file is not covered by a database rollback, so the number must not have been written
    // when this step fails. That is why 41 is read back from the file as well as the sale's status
    // from the table.
    funcs->OnVoidStep = [](const QString &step) {
        if (step == QLatin1String("number")) throw EDatabaseError(S("disk full"));
    };
    EXPECT_THROW(funcs->TransactionVoid(true), EDatabaseError);
    EXPECT_EQ(SysSettings().Paths.KelvIniFile->ReadInteger(S("RECEIPT SETTING"), S("TRANSACTION VOID NO"), 0), 41);
    EXPECT_EQ(SaleStatus(trans), S("NS"));
    EXPECT_EQ(TransVoidRows(trans), 0);

    // The same sale is voided again with voidPick unchanged, which works only because the failed
    // try left it at NS. The number becomes 42, not 43, in the ini file and in TV_REMARK1 alike.
    funcs->OnVoidStep = nullptr;
    funcs->TransactionVoid(true);
    EXPECT_EQ(SaleStatus(trans), S("TV")) << Messages().toStdString();
    EXPECT_EQ(SysSettings().Paths.KelvIniFile->ReadInteger(S("RECEIPT SETTING"), S("TRANSACTION VOID NO"), 0), 42);
    EXPECT_EQ(Front(S("Select TV_REMARK1 from POS_TRANSVOID where TV_STORE = 'S01' and TV_CTRNO = 'C01' and "
                      "TV_TRANSNO = ?"),
                    {trans})
                  .toString()
                  .trimmed(),
              S("42"));
}

// One refusal: name becomes the test's suffix, arrange spoils the stored sale, and message is text
// that must appear among the messages shown. The type is declared before SaleFuncVoidRefusal, so
// arrange takes the base class and the cases cast down to reach the helpers.
struct VoidRefusal {
    const char *name;
    std::function<void(SaleFuncVoid &, int trans)> arrange;
    const char *message;
};

// The arrange functions are plain lambdas outside the class and cannot call the fixture's
// protected members, so this class offers public forwarders to them.
class SaleFuncVoidRefusal : public SaleFuncVoid, public ::testing::WithParamInterface<VoidRefusal> {
public:
    void Stock2(const QString &sql, const QVariantList &params) { Stock(sql, params); }
    void Front2(const QString &sql, const QVariantList &params) {
        TDatabase::FindByAlias(S("DBData"))->ExecSQL(sql, params);
    }
    TdmKELV &Sale2() { return Sale(); }
    // Another concluded sale, so the counter still has one to void.
    void PostOtherSale() {
        till->PostCashSale({1.0});
        till->Complete();
        Sale().StartNextSale();
    }
};

TEST_P(SaleFuncVoidRefusal, RefusedAfterTheListAndNothingChanges) {
    const int trans = PostVoucherSale();
    // Must run after the sale is stored, since the cases update its rows by transaction number,
    // and before the void reads them.
    GetParam().arrange(*this, trans);
    voidPick = trans;
    // Unlike the refusal on a counter with nothing to void, this one returns without an exception
    // and leaves a new sale on the screen.
    funcs->TransactionVoid(true);
    EXPECT_TRUE(Messages().contains(S(GetParam().message))) << Messages().toStdString();
    // Compared with TV, not with NS, because the UpdatedLoan case itself sets the status to LO.
    EXPECT_NE(SaleStatus(trans), S("TV"));
    EXPECT_EQ(VoucherStatus(S("V-1")), S("C"));
    EXPECT_DOUBLE_EQ(Balance("CB_TDEBTAMT"), 120);
    EXPECT_EQ(TransVoidRows(trans), 0);
    EXPECT_EQ(Sale().tblSales.State(), TDataSetState::dsInsert);
}

// Each case spoils one condition of a sale that could otherwise be voided. The names become part
// of the test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaleFuncVoidRefusal,
    ::testing::Values(
        VoidRefusal{"BackupMode", [](SaleFuncVoid &, int) { SysSettings().Office.UsingBackupLocation = true; },
                    "Payment Contain Voucher !\r\nTransaction Void Under Backup Mode Not Allow !"},
        VoidRefusal{"UpdatedLoan",
                    [](SaleFuncVoid &t, int trans) {
                        // The cast is valid because the parameterised test passes its own object,
                        // which is a SaleFuncVoidRefusal.
                        auto &r = static_cast<SaleFuncVoidRefusal &>(t);
                        r.Front2(
                            S("Update POS_SALES set SALES_STATUS = 'LO', SALES_UPDATE = 'T' where SALES_TRANSNO = ?"),
                            {trans});
                        r.PostOtherSale();
                    },
                    "Sales Already Updated !\r\nTransaction Void Not Allow !"},
        VoidRefusal{"LoanReturnLine",
                    [](SaleFuncVoid &t, int trans) {
                        // Only one line is marked LR; a single loan return among the sale's lines
                        // is enough to refuse the void.
                        static_cast<SaleFuncVoidRefusal &>(t).Front2(
                            S("Update POS_SALESDTL set SDTL_STATUS = 'LR' where SDTL_TRANSNO = ? and SDTL_SEQNO = 1"),
                            {trans});
                    },
                    "Found Loan Return Item !\r\nTransaction Void Not Allow !"},
        VoidRefusal{"EarlierDayDeposit",
                    [](SaleFuncVoid &t, int trans) {
                        // The till's day is 14 December 2026, so a close date of the 13th puts
                        // this payment on an earlier day. Only the CH payment is changed; the
                        // vouchers keep theirs.
                        static_cast<SaleFuncVoidRefusal &>(t).Front2(
                            S("Update POS_PAYMENT set PYMT_CLOSEDATE = ? where PYMT_TRANSNO = ? and PYMT_PAYBYCODE = "
                              "'CH'"),
                            {QDateTime(QDate(2026, 12, 13), QTime(22, 0)), trans});
                    },
                    "Transaction Consist Previous Day Deposit Payment !\r\nTransaction Void Not Allow !\r\nPlease "
                    "use refund or paid out."},
        VoidRefusal{"SerialWrittenOff",
                    [](SaleFuncVoid &t, int trans) {
                        auto &r = static_cast<SaleFuncVoidRefusal &>(t);
                        r.Sale2().UseOnlineStock = true;
                        // Ties serial SN-9 to the sale. The stock row inserted next has the same
                        // store, PLU link and serial number, with status L, and that pair leads to
                        // the write-off message.
                        r.Front2(S("Insert into POS_SUBDTL (SD_DTLLINK, SD_DTLSEQNO, SD_STORE, SD_CTRNO, SD_TRANSNO, "
                                   "SD_TYPE, SD_PLULINKID, SD_SN, SD_QTY) values ('x', 1, 'S01', 'C01', ?, 'SNI', "
                                   "'LP1', 'SN-9', 1)"),
                                 {trans});
                        r.Stock2(S("Insert into STK_MOVEMENT_SN (S_STORE, S_PLULINKID, S_SN, S_STATUS) values "
                                   "('S01', 'LP1', 'SN-9', 'L')"),
                                 {});
                    },
                    "Transaction Void Not Allow For Reason : \r\nSerial Number Write Off !"}),
    [](const ::testing::TestParamInfo<VoidRefusal> &info) { return std::string(info.param.name); });

TEST_F(SaleFuncVoid, ClosedLoanIsRefused) {
    const int trans = PostVoucherSale();
    TDatabase::FindByAlias(S("DBData"))
        ->ExecSQL(S("Update POS_SALES set SALES_STATUS = 'LO', SALES_CLOSEDATE = ? where SALES_TRANSNO = ?"),
                  {QDateTime(QDate(2026, 12, 13), QTime(23, 0)), trans});
    // VoidStatusAllowed is called directly, without the list. The target gets only the key and the
    // status; the close date is set in the stored row alone.
    screen::TVoidTarget t;
    t.Store = S("S01");
    t.CtrNo = S("C01");
    t.TransNo = trans;
    t.Status = S("LO");
    EXPECT_FALSE(funcs->VoidStatusAllowed(t));
    EXPECT_EQ(script.LastText(), S("Closing Already Done !\r\nTransaction Void Not Allow !"));
}

TEST_F(SaleFuncVoid, CounterWithoutVoidableSaleRefusesAtOnce) {
    // No sale was concluded, so the void stops with EAbort before the list is shown.
    EXPECT_THROW(funcs->TransactionVoid(true), EAbort);
    EXPECT_EQ(script.LastText(), S("No Transaction To Void !"));
    EXPECT_EQ(voidListsShown, 0);
}

TEST_F(SaleFuncVoid, NoAnswerToTheQuestionLeavesTheSale) {
    const int trans = PostVoucherSale();
    voidPick = trans;
    // The queued No answers the confirmation, which comes after the list. The call then returns
    // normally and neither the sale nor its voucher has changed.
    script.QueueButton(ui::mbNo);
    funcs->TransactionVoid(true);
    EXPECT_EQ(SaleStatus(trans), S("NS"));
    EXPECT_EQ(VoucherStatus(S("V-1")), S("C"));
    EXPECT_TRUE(Messages().contains(S("Confirm Void Transaction -Receipt No \""))) << Messages().toStdString();
}

// The CRM program is told of the void with the word VOID as its only
// argument and the sale in Post/void.ini.
TEST_F(SaleFuncVoid, StubCrmReceivesTheVoid) {
    TempDir dir;
    // The Post folder must exist beside the program, as the request file is looked for there at
    // the end.
    QDir().mkpath(dir.File(S("crm/Post")));
    const QString program = dir.File(S("crm/crm.sh"));
    const QString argsFile = dir.File(S("crm/args.txt"));
    {
        // The inner block ends the QFile's life, so the script is flushed and closed before it is
        // run.
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes a bar after each argument, so the file shows their number too: VOID|
        // means exactly one, while a second would add another bar.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(argsFile).toUtf8());
    }
    // Without the owner's execute right the script could not be started as a program.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const int trans = PostVoucherSale();
    Sale().Settings.CrmOn = true;
    // Without this function the fixture's programs object answers with an empty string and no CRM
    // program is run. The path is captured by value.
    programs.reportVoidToCrm = [program](const screen::TVoidTarget &t) {
        return payment::TCrmExchange(program, 10).ReportVoid(screen::CrmSaleOf(t)).Message;
    };
    voidPick = trans;
    funcs->TransactionVoid(true);
    ASSERT_EQ(SaleStatus(trans), S("TV")) << Messages().toStdString();

    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), S("VOID|"));
    TIniFile request(dir.File(S("crm/Post/void.ini")));
    EXPECT_EQ(request.ReadString(S("RESULT"), S("ID"), QString()), S("S001"));
    EXPECT_EQ(request.ReadString(S("RESULT"), S("STORE"), QString()), S("S01"));
    EXPECT_EQ(request.ReadString(S("RESULT"), S("CTRNO"), QString()), S("C01"));
    // The number is padded with zeros to ten digits, so 123 would read 0000000123. The date has
    // the month first, and the total of 30 + 20 is written without decimals.
    EXPECT_EQ(request.ReadString(S("RESULT"), S("TRANSNO"), QString()), QString::number(trans).rightJustified(10, '0'));
    EXPECT_EQ(request.ReadString(S("RESULT"), S("TRXDATE"), QString()), S("12/14/2026"));
    EXPECT_EQ(request.ReadString(S("RESULT"), S("TRXTOTAL"), QString()), S("50"));
}
