// The voucher entry on the demo till: prefix vouchers (face value in the
// number or not, used in this sale or an earlier one), tracked vouchers of the
// voucher master ("VST" with the price in the number, "VC"), vouchers of the
// CRM program through a stub program, numbers holding a quote or "--", and a
// "VST" voucher given back when the sale does not keep it.
#include "support/PaymentFixture.h"
#include "payment/Conclusion.h"
#include "payment/VoucherEntry.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using payment::TVoucherEntry;
using Outcome = TVoucherEntry::TOutcome;

// Lets the case tables hold plain C strings and turns them into QString where they are used.
QString L(const char *text) { return QString::fromLatin1(text); }

// Gives a failed comparison a readable word in place of the enum's number.
const char *OutcomeName(Outcome o) {
    switch (o) {
    case Outcome::Stay: return "Stay";
    case Outcome::Ok: return "Ok";
    case Outcome::Cancel: return "Cancel";
    }
    return "?";
}

// The entry screen, its steps counted, and the tender screen, whose
// conclusion the test gives.
class TEntryScreens : public payment::IVoucherEntryView, public payment::ITenderConclusion {
public:
    // Stands in for the tender screen's conclusion. While it is empty, Conclude just counts the
    // call.
    std::function<void()> Conclusion;
    int Selected = 0, Cleared = 0, CustomerAsked = 0, Concluded = 0;
    void SelectVoucherText() override { ++Selected; }
    void ClearVoucherText() override { ++Cleared; }
    void AskForCustomer() override { ++CustomerAsked; }
    void Conclude() override {
        // Counted before the hook runs, so the call counts even if the hook throws.
        ++Concluded;
        if (Conclusion) Conclusion();
    }
};

// Holds what the voucher tests share: the open sale, the entry over the tender screen and the
// lists both work on. OpenEntry has to come first, because Track and the tests change the entry it
// makes.
class VoucherFixture : public PaymentFixture {
protected:
    // The sale, the voucher type highlighted and an entry over the screen,
    // as the validation opens it (it concludes nothing itself).
    void OpenEntry(double first = 1.50, double second = 1.72) {
        SaleOf(first, second);
        Choose(L("Cash Voucher"));
        // The same object is handed over twice, once as the entry's view and once as the
        // conclusion it calls.
        entry = std::make_unique<TVoucherEntry>(*screen, taken, screens, screens);
        // With the conclusion skipped, the payment row stays as Enter left it and the tests can
        // read its fields. VstGiveBack turns this off to run the whole way.
        entry->SkipConclusion = true;
    }
    // Voucher tracking of the kind given, as the sale module holds it.
    void Track(const char *scanType) {
        // The setting is needed in three places: the sale, the screen's validation and the entry.
        auto &s = till->sale->Settings;
        s.RunVoucherTracking = true;
        s.VoucherScanType = L(scanType);
        // With two head characters and four price digits, ST0050A1 splits into ST, 0050 and A1,
        // which gives a price of 50.00.
        s.VoucherHeadFlagDigit = 2;
        s.VoucherPriceFlagDigit = 4;
        screen->Validation.VoucherTracking = true;
        screen->Validation.VoucherScanType = L(scanType);
        // The entry was made before the sale's settings changed, so they are read again. This
        // replaces all of the entry's settings, so a test that changes one of them by hand has to
        // do so after Track.
        entry->Settings = payment::TVoucherSettings::Read(*till->sale);
    }
    // In these tests "T" is a voucher that can be taken, "C" a used one and "F" one that is not
    // active. The number is bound as a parameter, since some of the numbers hold a quote and
    // dashes.
    QString VoucherStatus(const QString &id) {
        return TDatabase::FindByAlias(L("dbGavStk"))
            ->SelectValue(L("Select M_STATUS from MAS_VOUCHER Where M_ID = ?"), {id})
            .toString();
    }
    // Writes the payment row straight into the table, as if another sale had stored it. The
    // transaction number must not be that of the sale under test, or the voucher would not count
    // as used earlier.
    void StoredVoucherPayment(const QString &number, int transNo) {
        TDatabase::FindByAlias(L("DBData"))
            ->ExecSQL(L("Insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_PAYBYCODE, "
                        "PYMT_REMARK1, PYMT_PAYAMT) values ('S01', 'C01', ?, 1, 'VC', ?, 10)"),
                      {transNo, number});
    }

    // The entry and ReleaseUnstoredVouchers work on this same list, which is how a voucher taken
    // in the entry can be given back later.
    payment::TTakenVouchers taken;
    TEntryScreens screens;
    // Declared after the list and the screens it is built on, so it is destroyed before them.
    std::unique_ptr<TVoucherEntry> entry;
};

// ---------------------------------------------------------------- the kinds of voucher

struct VoucherCase {
    const char *name;
    const char *scanType; // nullptr: no tracking (prefix vouchers)
    const char *number;
    const char *extraVoucher; // a voucher master row added first (status 'T', no expiry)
    Outcome outcome;
    const char *message;    // part of the message shown; "" for none
    const char *amountText; // the amount edit afterwards; nullptr: as proposed
    const char *remark1;    // PYMT_REMARK1 afterwards
    const char *vcType;     // PYMT_VCTYPE afterwards
    const char *status;     // the master's status of `number` afterwards; nullptr: no row
};

// Gtest finds this by the type of its argument and prints the case's name. Without it a failure
// would show the bytes of the struct.
void PrintTo(const VoucherCase &c, std::ostream *os) { *os << c.name; }

class VoucherKinds : public VoucherFixture, public ::testing::WithParamInterface<VoucherCase> {};

TEST_P(VoucherKinds, TakesOrRefusesTheNumber) {
    const VoucherCase &c = GetParam();
    // The entry has to exist before Track, which sets the entry's settings as well.
    OpenEntry();
    if (c.scanType) Track(c.scanType);
    if (c.extraVoucher)
        Stock(L("Insert into MAS_VOUCHER (M_ID, M_STATUS, M_CHECK_EXPIRY, M_REFERENCE) values (?, 'T', 'F', 'X')"),
              {L(c.extraVoucher)});
    // Kept before the number is entered, because a refused voucher and one without a face value
    // must both leave this amount alone.
    const QString proposed = screen->AmountText;
    // Drops whatever was shown while the sale was opened, so that the checks below see the
    // messages of Enter alone.
    script.Clear();

    const Outcome got = entry->Enter(L(c.number));

    EXPECT_EQ(OutcomeName(got), std::string(OutcomeName(c.outcome))) << Messages().toStdString();
    if (*c.message) {
        EXPECT_TRUE(Messages().contains(L(c.message))) << Messages().toStdString();
    } else {
        EXPECT_TRUE(script.Texts().isEmpty()) << Messages().toStdString();
    }
    EXPECT_EQ(screen->AmountText, c.amountText ? L(c.amountText) : proposed);
    // A prefix voucher leaves its number in PYMT_REMARK1 and no type. Tracked vouchers do the
    // reverse: the remark stays empty and PYMT_VCTYPE says VST or VC.
    EXPECT_EQ(PymtText("PYMT_REMARK1"), L(c.remark1));
    EXPECT_EQ(PymtText("PYMT_VCTYPE"), L(c.vcType));
    // Read after Enter, this shows when a voucher is used up: an accepted VST number is already
    // "C", while an accepted VC number is still "T".
    if (c.status) {
        EXPECT_EQ(VoucherStatus(L(c.number)), L(c.status));
    }
    // A refused number is not counted as used by the sale.
    EXPECT_EQ(screen->UsedVoucherNumbers.contains(L(c.number).trimmed()), *c.remark1 != 0 || L(c.vcType) == L("VST"));
}

// An empty remark or type means the field has to be empty, while nullptr means an unchanged amount
// or a status that is not looked up. The trailing 000050 of GV26000002000050 gives 50.00. STAB00Z1
// has AB00 where the price belongs, so it is refused and its status stays "T". ST00 has four
// characters where head and price need six.
const VoucherCase kVoucherCases[] = {
    // Prefix vouchers (batch GV26 runs today, GV25 ended last year).
    {"PrefixOfTenCharactersKeepsTheAmount", nullptr, "GV26000001", nullptr, Outcome::Ok, "", nullptr, "GV26000001", "",
     nullptr},
    {"PrefixWithFaceValueFifty", nullptr, "GV26000002000050", nullptr, Outcome::Ok, "", "50.00", "GV26000002000050", "",
     nullptr},
    {"PrefixFaceValueNotANumberSetsNothing", nullptr, "GV260000020X0050", nullptr, Outcome::Stay,
     payment::kMsgVoucherValue, nullptr, "", "", nullptr},
    {"PrefixOfAnEndedBatch", nullptr, "GV25000001", nullptr, Outcome::Stay, "Voucher Error!", nullptr, "", "", nullptr},
    {"NoPrefixMatches", nullptr, "XX12345", nullptr, Outcome::Stay, "Voucher Error!", nullptr, "", "", nullptr},
    {"PrefixNumberWithQuoteAndDashes", nullptr, "GV26'--x", nullptr, Outcome::Ok, "", nullptr, "GV26'--x", "", nullptr},
    // Tracked "VST" vouchers: two head characters, four price digits.
    {"VstTakenAtOnceWithItsPrice", "VST", "ST0050A1", nullptr, Outcome::Ok, "", "50.00", "", "VST", "C"},
    {"VstShorterThanHeadAndPrice", "VST", "ST00", nullptr, Outcome::Stay, "Invalid Voucher Length !", nullptr, "", "",
     nullptr},
    {"VstAlreadyUsed", "VST", "ST0010A3", nullptr, Outcome::Stay, "Invalid Voucher !", nullptr, "", "", "C"},
    {"VstUnknown", "VST", "ST9999ZZ", nullptr, Outcome::Stay, "Invalid Voucher !", nullptr, "", "", nullptr},
    {"VstPriceNotANumberIsNotTaken", "VST", "STAB00Z1", "STAB00Z1", Outcome::Stay, payment::kMsgVoucherValue, nullptr,
     "", "", "T"},
    {"VstNumberWithQuoteAndDashes", "VST", "ST0010'--", "ST0010'--", Outcome::Ok, "", "10.00", "", "VST", "C"},
    // Tracked "VC" vouchers: the master data only; the entry closes.
    {"VcAvailable", "VC", "VC0001", nullptr, Outcome::Cancel, "", nullptr, "", "VC", "T"},
    {"VcExpiringTodayIsTaken", "VC", "VC0005", nullptr, Outcome::Cancel, "", nullptr, "", "VC", "T"},
    {"VcExpiredYesterday", "VC", "VC0004", nullptr, Outcome::Stay, "Voucher Expired !", nullptr, "", "", "T"},
    {"VcNotActive", "VC", "VC0003", nullptr, Outcome::Stay, "Voucher Not Active !", nullptr, "", "", "F"},
    {"VcUsed", "VC", "VC0002", nullptr, Outcome::Stay, "Invalid Voucher !", nullptr, "", "", "C"},
};

INSTANTIATE_TEST_SUITE_P(Demo, VoucherKinds, ::testing::ValuesIn(kVoucherCases),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

// ---------------------------------------------------------------- used before

class VoucherEntryTest : public VoucherFixture {};

// Nothing has been stored yet, so the refusal can come only from the numbers this sale has used.
// The second number ends in a space, which shows that the comparison ignores it.
TEST_F(VoucherEntryTest, APrefixVoucherTwiceInOneSaleIsRefusedFromTheList) {
    OpenEntry();
    ASSERT_EQ(entry->Enter(L("GV26000001")), Outcome::Ok);
    script.Clear();
    EXPECT_EQ(entry->Enter(L("GV26000001 ")), Outcome::Stay);
    EXPECT_TRUE(Messages().contains(L("Voucher already used! "))) << Messages().toStdString();
}

TEST_F(VoucherEntryTest, APrefixVoucherStoredInAnEarlierSaleIsRefusedUnlessAllowed) {
    OpenEntry();
    StoredVoucherPayment(L("GV26'--7"), 9001);
    EXPECT_EQ(entry->Enter(L("GV26'--7")), Outcome::Stay);
    EXPECT_TRUE(Messages().contains(L("Voucher already used! "))) << Messages().toStdString();
    // The refusal must leave the row empty, since the same row takes the number below.
    EXPECT_EQ(PymtText("PYMT_REMARK1"), QString());

    // This works on the second try only because the refused number was not put on the sale's own
    // list of used numbers.
    entry->Settings.AllowInDiffReceipt = true;
    EXPECT_EQ(entry->Enter(L("GV26'--7")), Outcome::Ok);
    EXPECT_EQ(PymtText("PYMT_REMARK1"), L("GV26'--7"));
}

// ---------------------------------------------------------------- giving a VST voucher back

class VstGiveBack : public VoucherFixture {
protected:
    // Opens a sale whose entry goes on to a real conclusion: Enter takes the voucher, calls
    // Conclude, and the hook runs TConclusion on the same screen.
    void OpenConcluding(double first, double second) {
        OpenEntry(first, second);
        Track("VST");
        conclusion = std::make_unique<payment::TConclusion>(*screen);
        conclusion->Settings.CustCalculate = false;
        entry->SkipConclusion = false;
        screens.Conclusion = [this] {
            // An exception from the conclusion is recorded as Refused and does not travel up
            // through the entry.
            try {
                result = conclusion->Run();
            } catch (const std::exception &) {
                result = payment::TConclusion::TResult::Refused;
            }
        };
    }
    // Counts the payment rows that carry this voucher, which tells a stored voucher from one that
    // is merely marked as used.
    int StoredWith(const char *id) {
        return Front(L("Select count(*) from POS_PAYMENT Where PYMT_VCID = ?"), {L(id)}).toInt();
    }

    std::unique_ptr<payment::TConclusion> conclusion;
    // Starts as NotRun, so a test in which the conclusion was never reached does not look like a
    // refused one.
    payment::TConclusion::TResult result = payment::TConclusion::TResult::NotRun;
};

TEST_F(VstGiveBack, ACompletedSaleKeepsItUsed) {
    OpenConcluding(1.50, 1.72);
    EXPECT_EQ(entry->Enter(L("ST0050A1")), Outcome::Cancel) << "settled: the entry closes";
    EXPECT_EQ(result, payment::TConclusion::TResult::Completed) << Messages().toStdString();
    EXPECT_EQ(screens.Concluded, 1) << "the tender screen's conclusion, once";
    EXPECT_EQ(StoredWith("ST0050A1"), 1);
    // The payment is in the table by now, so the release has to pass this voucher over and leave
    // it at "C".
    payment::ReleaseUnstoredVouchers(*screen, taken, false);
    EXPECT_EQ(VoucherStatus(L("ST0050A1")), L("C"));
}

TEST_F(VstGiveBack, AFailedConclusionGivesItBackAndItCanBeScannedAgain) {
    OpenConcluding(1.50, 1.72);
    // The write fails after the voucher was taken: what a failing write
    // leaves - the row cancelled and a new one waiting.
    screens.Conclusion = [this] {
        TDataSet &p = till->sale->tblsPymt;
        p.Cancel();
        p.Append();
        screen->ResetPaymentEntry();
    };
    // Nothing here calls ReleaseUnstoredVouchers: the entry itself has to notice that the sale did
    // not keep the voucher and give it back before it returns.
    EXPECT_EQ(entry->Enter(L("ST0050A1")), Outcome::Ok) << "still due";
    EXPECT_EQ(VoucherStatus(L("ST0050A1")), L("T"));
    // Both lists have to be empty. A number left among the used ones would be refused when it is
    // scanned again.
    EXPECT_TRUE(screen->UsedVoucherNumbers.isEmpty());
    EXPECT_TRUE(taken.empty());
}

TEST_F(VstGiveBack, ARefusedConclusionGivesItBack) {
    OpenConcluding(1.50, 1.72);
    // A typed amount the conclusion refuses ("0" with an amount due).
    screens.Conclusion = [this] {
        // The hook runs after the entry has put the voucher's 50.00 into the amount, so the zero
        // set here is what the conclusion sees.
        screen->AmountText = L("0");
        result = conclusion->Run();
    };
    entry->Enter(L("ST0050A1"));
    EXPECT_EQ(result, payment::TConclusion::TResult::Refused) << Messages().toStdString();
    EXPECT_EQ(StoredWith("ST0050A1"), 0);
    EXPECT_EQ(VoucherStatus(L("ST0050A1")), L("T"));
}

TEST_F(VstGiveBack, LeavingWithEscapeGivesBackAStoredOneAndOneOnlyOnTheRow) {
    // The two amounts come to more than the voucher's 50.00, so its payment is stored and the sale
    // stays open for another.
    OpenConcluding(30, 40);
    EXPECT_EQ(entry->Enter(L("ST0050A1")), Outcome::Ok) << "a balance is left";
    ASSERT_EQ(result, payment::TConclusion::TResult::BalanceLeft) << Messages().toStdString();
    ASSERT_EQ(StoredWith("ST0050A1"), 1);
    // A second voucher put on the new row, not concluded.
    entry->SkipConclusion = true;
    // The stored payment was followed by a new row, which needs its voucher type chosen again.
    Choose(L("Cash Voucher"));
    EXPECT_EQ(entry->Enter(L("ST0010A2")), Outcome::Ok);
    EXPECT_EQ(VoucherStatus(L("ST0010A2")), L("C")) << "taken while on the row";

    screen->EscapePressed = 1;
    // If the screen stays open there is nothing to release yet, so the test stops here.
    ASSERT_TRUE(screen->CloseScreen(*conclusion));
    payment::ReleaseUnstoredVouchers(*screen, taken, false);
    EXPECT_EQ(StoredWith("ST0050A1"), 0);
    EXPECT_EQ(VoucherStatus(L("ST0050A1")), L("T"));
    EXPECT_EQ(VoucherStatus(L("ST0010A2")), L("T"));
}

// ---------------------------------------------------------------- the CRM program

void WriteStub(const QString &program, const QString &body) {
    QFile f(program);
    // A failed ASSERT leaves only this function and not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The stub first changes to its own folder, so args.txt and the Get folder are found there
    // whatever directory the program was started from. It then writes each argument on a line of
    // its own.
    f.write(("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n" +
             body)
                .toUtf8());
    // Closed before it is run, because Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    // A newly written file has no execute permission, and without it the entry could not start the
    // stub.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

struct CrmCase {
    const char *name;
    const char *answer; // the lines the stub writes into Get/voucher.ini
    Outcome outcome;
    const char *message;
    const char *remark1;
    const char *amountText; // nullptr: as proposed
};

void PrintTo(const CrmCase &c, std::ostream *os) { *os << c.name; }

class CrmVoucher : public VoucherFixture, public ::testing::WithParamInterface<CrmCase> {};

TEST_P(CrmVoucher, AnUnknownNumberGoesToTheCrmProgram) {
    const CrmCase &c = GetParam();
    TempDir crm;
    // Both folders have to be there beforehand, since the stub's redirection into Get does not
    // create one.
    ASSERT_TRUE(QDir(crm.Path()).mkpath(L("Post")));
    ASSERT_TRUE(QDir(crm.Path()).mkpath(L("Get")));
    const QString program = crm.File(L("crm.sh"));
    // The answer is the format of the shell's printf, which turns each \n in it into a line break.
    // A percent sign in an answer would be taken as a format too.
    WriteStub(program, L("printf \"") + L(c.answer) + L("\" > Get/voucher.ini\n"));
    OpenEntry();
    entry->Settings.CrmEnabled = true;
    entry->CrmProgram = program;
    entry->Customer.Id = L("M0007");
    entry->Customer.Name = L("TAN AH KOW");
    // Set on the sale alone and without Track, so that the check below can see whether the entry
    // emptied it.
    till->sale->Settings.VoucherScanType = L("VST");
    script.Clear();

    EXPECT_EQ(OutcomeName(entry->Enter(L("CRM'--1"))), std::string(OutcomeName(c.outcome)));
    EXPECT_EQ(QString::fromUtf8(crm.Read(L("args.txt"))).trimmed(), L("VOUCHER_VALIDATE"));
    // The number reaches the request file with its quote and dashes unchanged.
    EXPECT_TRUE(QString::fromUtf8(crm.Read(L("Post/voucher.ini"))).contains(L("VCCODE=CRM'--1")));
    if (*c.message) {
        EXPECT_TRUE(Messages().contains(L(c.message))) << Messages().toStdString();
    } else {
        EXPECT_TRUE(script.Texts().isEmpty()) << Messages().toStdString();
    }
    EXPECT_EQ(PymtText("PYMT_REMARK1"), L(c.remark1));
    if (c.amountText) {
        EXPECT_EQ(screen->AmountText, L(c.amountText));
    }
    // An accepted number is the one that lands in PYMT_REMARK1. The scan type and the sale's
    // customer must change in those cases and in no other.
    const bool accepted = *c.remark1 != 0;
    EXPECT_EQ(till->sale->Settings.VoucherScanType.isEmpty(), accepted) << "an accepted one empties the scan type";
    EXPECT_EQ(till->sale->tblSales.FieldByName("SALES_CUSTOMERID")->AsString(), accepted ? L("M0007") : QString());
}

// A status of 1 is not enough by itself: with the value "25;drop" the voucher is refused and the
// row stays empty, while a missing value is accepted and keeps the amount.
const CrmCase kCrmCases[] = {
    {"AcceptedWithItsValue", "[RESULT]\\nSTATUS=1\\nVCCODE=CRM'--1\\nVOUCHER_VALUE=25\\n", Outcome::Ok, "", "CRM'--1",
     "25.00"},
    {"AcceptedWithoutValueKeepsTheAmount", "[RESULT]\\nSTATUS=1\\nVCCODE=CRM'--1\\n", Outcome::Ok, "", "CRM'--1",
     nullptr},
    {"RefusedWithTheProgramsMessage", "[RESULT]\\nSTATUS=0\\nSTATUS MSG=Voucher redeemed\\n", Outcome::Stay,
     "Voucher redeemed", "", nullptr},
    {"ValueNotANumberSetsNothing", "[RESULT]\\nSTATUS=1\\nVCCODE=CRM'--1\\nVOUCHER_VALUE=25;drop\\n", Outcome::Stay,
     payment::kMsgVoucherValue, "", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Stub, CrmVoucher, ::testing::ValuesIn(kCrmCases),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

TEST_F(VoucherEntryTest, AKnownButUsedVoucherDoesNotGoToTheCrmProgram) {
    TempDir crm;
    const QString program = crm.File(L("crm.sh"));
    // The lines WriteStub puts before this body write args.txt on every start, so a missing
    // args.txt proves that the stub never ran.
    WriteStub(program, L("exit 0\n"));
    OpenEntry();
    Track("VC");
    // Set after Track, which reads the entry's settings anew and would overwrite it.
    entry->Settings.CrmEnabled = true;
    entry->CrmProgram = program;
    EXPECT_EQ(entry->Enter(L("VC0002")), Outcome::Stay);
    EXPECT_TRUE(Messages().contains(L("Invalid Voucher !"))) << Messages().toStdString();
    EXPECT_FALSE(QFile::exists(crm.File(L("args.txt")))) << "the program was not started";
}

} // namespace
