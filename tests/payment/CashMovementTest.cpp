// Cash moved without a sale on the demo till: the amount read from the keys
// the same way on every cash screen (and as the tender reads it), a row
// posted once, a printer that fails leaving the row posted, and the slips.
#include "support/ScreenLogicFixture.h"
#include "payment/AmountEntry.h"
#include "payment/CashMovement.h"
#include "payment/PaymentScreen.h"
#include "shell/GenRoutines.h"
#include "support/CaseName.h"
#include "support/SaleViewDoubles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using payment::TCashMovement;
using payment::TCashMovementKind;
using R = TCashMovement::TResult;

// The ini section that ShopTexts fills with the texts and layout of the slips.
const char *const kRc = "RECEIPT SETTING";

// The path starts from the source folder set by the build, so the test does not depend on the
// directory it is run from. A file that cannot be opened gives a text with its name, which fails
// the comparison and says which one is absent.
QString Golden(const QString &name) {
    QFile f(QStringLiteral(POS_SOURCE_DIR) + "/tests/golden/cash/" + name);
    if (!f.open(QIODevice::ReadOnly)) return "<missing golden file " + name + ">";
    return QString::fromUtf8(f.readAll());
}

// Slip lines as the golden files hold them: one line a line, an entry's own
// CR LF a line break too.
QString AsGolden(const QStringList &lines) {
    QString text;
    for (const QString &l : lines) text += l + "\r\n";
    // The pairs are parked as \x01 first, so that the next step finds only carriage returns and
    // line feeds that stand alone and makes them visible. Example: the lines "a\r\nb" and "c\nd"
    // become a, b and "c<LF>d" on three lines. A \x01 in the slip itself would come out as a line
    // break.
    text.replace("\r\n", "\x01");
    text.replace("\n", "<LF>").replace("\r", "<CR>");
    return text.replace("\x01", "\n");
}

class CashMovementTest : public DemoTill {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO"); }
    // The shop's texts as the setup program stores them, read by the sale
    // module when it is made.
    void ShopTexts() {
        // An ini value is a single line, so texts with line breaks are escaped before they are
        // written.
        SysSettings().Paths.KelvIniFile->WriteString(kRc, "HEADER", EscapeNewLines("DEMO MART\r\nNo. 1 Jalan Utama"));
        SysSettings().Paths.KelvIniFile->WriteString(kRc, "FOOTER", EscapeNewLines("Thank you"));
        SysSettings().Paths.KelvIniFile->WriteString(kRc, "RC/PD/SAFE DROP",
                                                     EscapeNewLines("CASH MOVEMENT\r\nSIGNED: ________"));
        SysSettings().Paths.KelvIniFile->WriteInteger(kRc, "HEADER ALIGNMENT", 0);
        SysSettings().Paths.KelvIniFile->WriteInteger(kRc, "HEADER LINE DHDW", 1);
    }
    void SetUp() override {
        // These three are globals that outlive the test. They are given to Keep before
        // DemoTill::SetUp and before anything in this fixture changes them.
        Keep(SysSettings().Devices.DirectToPrinter);
        Keep(SysSettings().Devices.KickDrawer);
        Keep(NumberWithDecimalPlaces);
        DemoTill::SetUp();
        // This has to stay between DemoTill::SetUp and CreateSale: a sale made earlier would have
        // read its slip texts before they were written.
        ShopTexts();
        till->CreateSale();
        till->StartSale();
        till->su->UserName = "Cashier 1";
        SysSettings().Devices.DirectToPrinter = false;
        // The flag is shared by the whole process and a successful Post leaves it set. Uncleared,
        // the first Post of the next test would answer InProgress and write no row.
        payment::SetSlipInProgress(false);
    }
    // Starts from the settings as the till reads them and then fixes the entry mode, the picture
    // and the decimals, because the expected amounts depend on those three.
    payment::TCashMovementSettings Settings(bool decimalEntry = true) {
        payment::TCashMovementSettings s = payment::ReadCashMovementSettings();
        s.DecimalEntry = decimalEntry;
        s.AmountPicture = "#,0.00";
        s.AmountDecimals = 2;
        return s;
    }
    // Counts by movement code: SD for a safe drop, RA for a received amount, PO for a paid out, NS
    // for a no sale.
    int Rows(const QString &code) {
        return Front("Select count(*) from POS_PAYSUMM Where PYSUMM_CODE = ?", {code}).toInt();
    }
    // A sum over all rows of the code, so a movement posted twice shows up as a doubled amount.
    // With no rows the sum is null and reads as 0.
    double Total(const QString &code) {
        return Front("Select sum(PYSUMM_TOTAL) from POS_PAYSUMM Where PYSUMM_CODE = ?", {code}).toDouble();
    }
    QString Desc(const QString &code) {
        return Front("Select PYSUMM_DESC from POS_PAYSUMM Where PYSUMM_CODE = ?", {code}).toString();
    }
};

// ---------------------------------------------------------------- one rule for the keyed amount

struct DigitsCase {
    // The name becomes part of the test name, and the amount is what every route from the keys to
    // the database must arrive at.
    const char *name;
    bool decimalEntry;
    const char *keys; // as typed, keyboard or keypad
    double amount;
};
void PrintTo(const DigitsCase &c, std::ostream *os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in Test a second time.
class KeyedDigits : public CashMovementTest, public ::testing::WithParamInterface<DigitsCase> {};

TEST_P(KeyedDigits, SameDigitsPostTheSameAmountOnEveryCashScreenAsAtTheTender) {
    const DigitsCase c = GetParam();
    // The entry mode is held in a global as well as in the settings. Both are set from the case so
    // that no route works with the other mode.
    NumberWithDecimalPlaces = c.decimalEntry;
    const payment::TCashMovementSettings s = Settings(c.decimalEntry);

    // The box of every cash screen takes keyboard and keypad keys alike.
    payment::TAmountEntry box(payment::StartAmountText(Currency(), s), c.decimalEntry);
    box.Show();
    // The box turns the keys into its own text, so "1250" becomes 12.50 with decimal entry.
    box.Keys(QString::fromLatin1(c.keys));

    // The tender reads the keys as typed by the same rule.
    payment::TPaymentScreen tender(*till->sale, payment::TPaymentViews::Headless());
    tender.DecimalEntry = c.decimalEntry;
    // The tender gets the bare keys, not the text of the box. This way the rule is also tested on
    // digits that carry no point yet.
    tender.AmountText = QString::fromLatin1(c.keys);
    // The value is optional and is dereferenced on the next line, hence ASSERT and not EXPECT.
    ASSERT_TRUE(tender.TypedAmountValue().has_value());
    EXPECT_EQ(tender.TypedAmountValue()->ToDouble(), c.amount) << "the tender's reading";
    EXPECT_EQ(payment::KeyedAmount(QString::fromLatin1(c.keys), c.decimalEntry, 2)->ToDouble(), c.amount);

    for (TCashMovementKind kind :
         {TCashMovementKind::SafeDrop, TCashMovementKind::ReceiveAmount, TCashMovementKind::PaidOut}) {
        // The previous round posted and left the flag set. Without this the second kind would be
        // answered with InProgress.
        payment::SetSlipInProgress(false);
        TCashMovement movement(*till->sale, s);
        // Post reads the finished text of the box. A text such as "12.50" has its point and is not
        // shifted by two places again.
        ASSERT_EQ(movement.Post(kind, box.Text(), "r1", ""), R::Posted) << Messages().toStdString();
        const QString code = payment::CashMovementCode(kind).Code;
        // Each kind has its own code, so the total holds just the row from this round. The small
        // tolerance allows for the sum being read back as a double.
        EXPECT_NEAR(Total(code), c.amount, 1e-9)
            << code.toStdString() << " from the box text " << box.Text().toStdString();
    }
    EXPECT_EQ(Desc("RA"), "RECEIVE AMOUNT") << "stored whole";
}

// With decimal entry the digits count as cents: "5" is 0.05, "0075" is 0.75 and "10000" is 100.00.
// Without it the same "1250" is 1250 whole units.
INSTANTIATE_TEST_SUITE_P(Cash, KeyedDigits,
                         ::testing::Values(DigitsCase{"Cents1250", true, "1250", 12.50},
                                           DigitsCase{"OneDigit", true, "5", 0.05},
                                           DigitsCase{"LeadingZeros", true, "0075", 0.75},
                                           DigitsCase{"Hundred", true, "10000", 100.00},
                                           DigitsCase{"WholeNumbers", false, "1250", 1250.0},
                                           DigitsCase{"WholeNumberSeven", false, "7", 7.0}),
                         [](const ::testing::TestParamInfo<DigitsCase> &i) { return CaseName({i.param.name}); });

TEST_F(CashMovementTest, ATextWithItsPointIsTakenAsWrittenAndAPictureWithoutDecimalsStartsWithOne) {
    EXPECT_EQ(payment::KeyedAmount("12.5", true, 2)->ToDouble(), 12.50);
    // The comma that groups the thousands is skipped, and the point keeps the two-decimal shift
    // from being applied.
    EXPECT_EQ(payment::KeyedAmount("1,234.50", true, 2)->ToDouble(), 1234.50);
    // A letter makes the whole text unusable. The digits in front of it are not taken as an
    // amount.
    EXPECT_FALSE(payment::KeyedAmount("12a", true, 2).has_value());
    payment::TCashMovementSettings s = Settings(true);
    // This picture has no decimals, so formatting 100 with it alone would give "100", which
    // decimal entry reads as 1.00.
    s.AmountPicture = "#0";
    // "100" would read as cents: the start text keeps its point.
    const QString start = payment::StartAmountText(Currency::FromDouble(100), s);
    EXPECT_EQ(payment::KeyedAmount(start, true, 2)->ToDouble(), 100.0) << start.toStdString();
}

// ---------------------------------------------------------------- posting once

TEST_F(CashMovementTest, ASecondOkPostsNothing) {
    TCashMovement movement(*till->sale, Settings());
    // Decimal entry is on, so the typed "2000" is a paid out of 20.00.
    ASSERT_EQ(movement.Post(TCashMovementKind::PaidOut, "2000", "taxi", ""), R::Posted);
    EXPECT_EQ(movement.Post(TCashMovementKind::PaidOut, "2000", "taxi", ""), R::InProgress);
    EXPECT_EQ(Rows("PO"), 1);
    // Post has returned but the flag is still up. That is what stops the second press of OK above.
    EXPECT_TRUE(payment::SlipInProgress());

    // A second screen while the first one's slip is under way posts nothing either.
    TCashMovement other(*till->sale, Settings());
    // The block is not tied to one object: a new movement on the same sale is held back by the
    // shared flag too.
    EXPECT_EQ(other.Post(TCashMovementKind::PaidOut, "2000", "taxi", ""), R::InProgress);
    EXPECT_EQ(Rows("PO"), 1);
}

// The message is the last text the cashier is shown, compared in full.
struct BadInput {
    const char *name;
    const char *amount;
    const char *remark;
    const char *message;
};
void PrintTo(const BadInput &c, std::ostream *os) { *os << c.name; }

class RefusedInput : public CashMovementTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RefusedInput, IsToldAndWritesNothing) {
    const BadInput c = GetParam();
    TCashMovement movement(*till->sale, Settings());
    // A refusal has to come before any row is written and before the flag is raised, which the
    // checks below confirm.
    EXPECT_EQ(movement.Post(TCashMovementKind::SafeDrop, c.amount, c.remark, ""), R::Refused);
    EXPECT_EQ(script.LastText(), QString::fromLatin1(c.message)) << Messages().toStdString();
    EXPECT_EQ(Rows("SD"), 0);
    EXPECT_FALSE(payment::SlipInProgress()) << "OK may be tried again";
}

// Blank, zero and negative amounts share one message, while a text that is no number at all gets
// the conversion message. The last case has a good amount and a remark of 41 characters, one over
// the limit, so only the remark can be the cause.
INSTANTIATE_TEST_SUITE_P(Cash, RefusedInput,
                         ::testing::Values(BadInput{"Empty", "  ", "", "Invalid Amount !"},
                                           BadInput{"Zero", "0.00", "", "Invalid Amount !"},
                                           BadInput{"Negative", "-500", "", "Invalid Amount !"},
                                           BadInput{"NoNumber", "12x", "", "Conversion Error !"},
                                           BadInput{"RemarkOf41", "500", "12345678901234567890123456789012345678901",
                                                    "A remark may hold 40 characters at most."}),
                         [](const ::testing::TestParamInfo<BadInput> &i) { return CaseName({i.param.name}); });

TEST_F(CashMovementTest, AFailedPostOpensNoDrawerAndLeavesOkUsable) {
    SysSettings().Devices.KickDrawer = true;
    SysUtil->UserDrawer = "1";
    SysSettings().Paths.KelvIniFile->WriteString("HARDWARE SETTING", "USE_DRAWER1", "1");
    // The drawer's port is set to a file name, so a kick leaves something on disk that the test
    // can look for.
    SysSettings().Paths.KelvIniFile->WriteString("HARDWARE SETTING", "PORT_DRAWER1", "drawer1.txt");
    auto *db = TDatabase::FindByAlias("DBData");
    db->ExecSQL("CREATE EXCEPTION E_PAYSUMM_DOWN 'pay summary refused'");
    // The trigger makes the database turn down each insert into the pay summary, so Post fails at
    // the moment it writes. The exception it names has to be created first.
    db->ExecSQL("CREATE TRIGGER T_PAYSUMM_DOWN FOR POS_PAYSUMM BEFORE INSERT AS BEGIN EXCEPTION E_PAYSUMM_DOWN; END");

    TCashMovement movement(*till->sale, Settings());
    // A database error is passed on to the caller and not turned into a result value.
    EXPECT_ANY_THROW(movement.Post(TCashMovementKind::ReceiveAmount, "10000", "float", ""));
    EXPECT_EQ(Rows("RA"), 0);
    EXPECT_FALSE(QFile::exists(SysSettings().Paths.AppPath + "drawer1.txt"))
        << "the drawer opens only after the row is posted";
    // The flag must come down on this path as well, or the cashier could not try again after the
    // error.
    EXPECT_FALSE(payment::SlipInProgress());

    db->ExecSQL("DROP TRIGGER T_PAYSUMM_DOWN");
    // The same movement object is used again, which shows that the failed attempt left nothing
    // behind in it that blocks a new one.
    EXPECT_EQ(movement.Post(TCashMovementKind::ReceiveAmount, "10000", "float", ""), R::Posted);
    EXPECT_EQ(Rows("RA"), 1);
    // QFile gives size 0 for a file that does not exist, so this one check covers both an absent
    // file and an empty one.
    EXPECT_FALSE(QFile(SysSettings().Paths.AppPath + "drawer1.txt").size() == 0) << "kicked after the post";
}

TEST_F(CashMovementTest, APrinterThatIsOffKeepsTheRowAndTellsTheCashier) {
    TCashMovement movement(*till->sale, Settings());
    // The result is still Posted: the row is what counts, and the printer trouble is reported
    // through SlipFailed and the message.
    ASSERT_EQ(movement.Post(TCashMovementKind::SafeDrop, "5000", "to safe", ""), R::Posted);
    EXPECT_EQ(Rows("SD"), 1);
    EXPECT_NEAR(Total("SD"), 50.0, 1e-9);
    EXPECT_TRUE(movement.SlipFailed());
    EXPECT_TRUE(script.LastText().startsWith("SAFE DROP is posted, but its slip was not printed."))
        << Messages().toStdString();
}

TEST_F(CashMovementTest, ATemplateSlipThatFailsKeepsTheRowAndTellsTheCashier) {
    payment::TCashMovementSettings s = Settings();
    // At 80 columns the slip is printed from a template through the sale views, which gives the
    // test a place to make it fail.
    s.ReceiptColumn = 80;
    QStringList titles;
    TestSaleViews views(*till->sale);
    views.OnPrint80ColSlip = [&](const QString &t1, const QString &t2, const QString &t3, const QString &,
                                 const QString &, const QString &, const QString &) {
        // The titles are stored before the throw, so the test can still see what the template was
        // given.
        titles = {t1, t2, t3};
        throw EPosError("template missing");
    };
    TCashMovement movement(*till->sale, s);
    ASSERT_EQ(movement.Post(TCashMovementKind::ReceiveAmount, "10000", "float", "morning"), R::Posted);
    // The first title joins the kind and the amount with two blanks, and the two remarks follow as
    // titles of their own.
    EXPECT_EQ(titles, (QStringList{"RECEIVE AMOUNT  100.00", "float", "morning"}));
    EXPECT_EQ(Rows("RA"), 1);
    EXPECT_TRUE(script.LastText().contains("template missing")) << Messages().toStdString();
    // The handler refers to a local variable of this test, so it is taken off before that variable
    // goes out of scope.
    views.OnPrint80ColSlip = nullptr;
}

TEST_F(CashMovementTest, ANoSaleWithoutDrawersIsNotPosted) {
    // A no sale exists to open the drawer. With drawers switched off it is turned down with a
    // message and leaves no NS row.
    SysSettings().Devices.KickDrawer = false;
    TCashMovement movement(*till->sale, Settings());
    EXPECT_EQ(movement.PostNoSale("change"), R::Refused);
    EXPECT_EQ(script.LastText(), "Transaction Not Posted !\nHardware configuration Error");
    EXPECT_EQ(Rows("NS"), 0);
}

// ---------------------------------------------------------------- slips

TEST_F(CashMovementTest, SafeDropSlipWithCashDeclaration) {
    auto *db = TDatabase::FindByAlias("DBData");
    // The declaration's rows in the order of their third figure; the total
    // is the sum of the amounts listed.
    db->ExecSQL("Insert into POS_TEMPRPT (TR_CODE, TR_PLULINKID, TR_EXTFLOAT1, TR_EXTFLOAT2, TR_EXTFLOAT3) "
                "values ('CD', 'RM 50', 2, 100, 2)");
    // Inserted second but with 1 as its third figure, so RM 100 must be listed before RM 50. The
    // order of insertion would give the reverse.
    db->ExecSQL("Insert into POS_TEMPRPT (TR_CODE, TR_PLULINKID, TR_EXTFLOAT1, TR_EXTFLOAT2, TR_EXTFLOAT3) "
                "values ('CD', 'RM 100', 3, 300, 1)");
    // A row under another code. It would come first with its 0 and add 999 to the total if the
    // slip did not pick the CD rows only.
    db->ExecSQL("Insert into POS_TEMPRPT (TR_CODE, TR_PLULINKID, TR_EXTFLOAT1, TR_EXTFLOAT2, TR_EXTFLOAT3) "
                "values ('XX', 'OTHER', 9, 999, 0)");
    payment::TCashMovementSettings s = Settings();
    s.CashDeclaration = true;
    TCashMovement movement(*till->sale, s);
    // The declared amounts, 300 and 100, add up to the 400 passed in. SlipLines is called without
    // a Post before it, so the text can be checked without writing a row.
    EXPECT_EQ(AsGolden(movement.SlipLines(TCashMovementKind::SafeDrop, Currency::FromDouble(400), "to safe", "")),
              Golden("safe_drop_declared.txt"));
}

TEST_F(CashMovementTest, ReceiveSlip) {
    TCashMovement movement(*till->sale, Settings());
    // The second remark is empty here; the paid out slip below is the one that has both.
    EXPECT_EQ(AsGolden(movement.SlipLines(TCashMovementKind::ReceiveAmount, Currency::FromDouble(100), "float", "")),
              Golden("receive.txt"));
}

TEST_F(CashMovementTest, PaidOutSlipWithTwoRemarks) {
    TCashMovement movement(*till->sale, Settings());
    EXPECT_EQ(
        AsGolden(movement.SlipLines(TCashMovementKind::PaidOut, Currency::FromDouble(12.5), "taxi", "to the bank")),
        Golden("paid_out.txt"));
}

TEST_F(CashMovementTest, NoSaleSlip) {
    TCashMovement movement(*till->sale, Settings());
    // A no sale moves no money, so its slip takes a remark and no amount.
    EXPECT_EQ(AsGolden(movement.NoSaleSlipLines("change for 50")), Golden("no_sale.txt"));
}

} // namespace
