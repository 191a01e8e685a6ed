// Change in two currencies: the split of the change, the texts it makes for
// the pole display, the sales screen's display and the TOV log, a rate or
// minimum amount that cannot be used, and the rounding of the second
// currency to its step. Expected texts are written out by hand.
#include "payment/ChangeInTwoCurrencies.h"
#include "platform/ini/IniFile.h"
#include "sale/RoundByMagnitude.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/PaymentViewDoubles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <ostream>

using payment::SplitChange;
using payment::TTwoCurrencyChange;
using payment::TTwoCurrencySettings;

namespace {

// Amounts are made from text so that 2.35 is held exactly. A double would bring in a small binary
// error before the split even starts.
Currency Money(const char *text) { return Currency::FromString(QString::fromLatin1(text)); }
QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

// USD and RIEL at 4,000 riel to the dollar, change handed out in whole
// dollars, riel rounded to 100; pole display 20 and screen display 24 wide.
TTwoCurrencySettings Till() {
    // The currency names, the minimum amount and the rounding step are not set here and keep the
    // defaults of the struct. With them 2.35 splits into 2.00 dollars and 1,400 riel.
    TTwoCurrencySettings s;
    s.BalanceChangeRate = QStringLiteral("4000");
    s.AmountPicture = QStringLiteral("#0.00");
    s.ChangeFigurePicture = QStringLiteral("#,###,###,##0");
    s.PoleWidth = 20;
    s.DisplayWidth = 24;
    return s;
}

// ------------------------------------------------------------ the split

struct SplitCase {
    const char *name;
    // Kept as text, since the settings hold the minimum and the rate as text. That lets a case use
    // an empty rate or one that is no number.
    const char *change, *minimum, *rate;
    // The texts are compared blank for blank, because the padding is what puts the amounts at the
    // right edge.
    QString pole, display;
    QStringList tov;
};

// A failed case is reported by its name; the struct's own members would be unreadable in the
// output.
void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class ChangeSplit : public ::testing::TestWithParam<SplitCase> {};

// Parts the first line from the second in the text for the sales screen's display.
const QString kSep = QStringLiteral("|@%|");

TEST_P(ChangeSplit, MakesThePoleDisplayAndLogTexts) {
    const SplitCase &c = GetParam();
    // Only the minimum and the rate vary from case to case. The widths, the pictures and the step
    // of 100 stay as Till sets them or leaves them.
    TTwoCurrencySettings s = Till();
    s.MinimumChangeAmt = QString::fromLatin1(c.minimum);
    s.BalanceChangeRate = QString::fromLatin1(c.rate);
    const TTwoCurrencyChange out = SplitChange(Money(c.change), s);
    EXPECT_EQ(out.PoleText, c.pole);
    EXPECT_EQ(out.DisplayText, c.display);
    EXPECT_EQ(out.TovLines, c.tov);
    // The caption is the same in each case, even when there is nothing to hand out.
    EXPECT_EQ(out.DisplayCaption, QStringLiteral("Change"));
}

// The first currency gets the largest multiple of the minimum that fits in the change; the rest is
// multiplied by the rate and rounded to the step. On the 24-wide display "Change USD", 10 blanks
// and "2.00" fill the first line, and 7 blanks, "RIEL", 8 blanks and "1,400" the second. A
// two-line pole text fills 20 in the same way: 3 + 13 + 4 and 4 + 11 + 5. Change of zero or less
// gives empty texts and no log lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeSplit,
    ::testing::Values(
        // 2.00 in dollars, 0.35 x 4000 = 1,400 riel; the log has the whole
        // change in dollars and the riel part.
        SplitCase{"DollarsAndRiel",
                  "2.35",
                  "1.00",
                  "4000",
                  "USD" + Blanks(13) + "2.00\r\nRIEL" + Blanks(11) + "1,400",
                  "Change USD" + Blanks(10) + "2.00" + kSep + Blanks(7) + "RIEL" + Blanks(8) + "1,400",
                  {"Change USD 2.35", "Change RIEL 1,400"}},
        SplitCase{"WholeDollarsOnly",
                  "3.00",
                  "1.00",
                  "4000",
                  "USD" + Blanks(16) + "3.00",
                  "Change USD" + Blanks(10) + "3.00",
                  {"Change USD 3.00"}},
        // Less than a dollar: riel only, and nothing goes to the log.
        SplitCase{"RielOnlyIsNotLogged",
                  "0.40",
                  "1.00",
                  "4000",
                  "RIEL" + Blanks(15) + "1,600",
                  "Change RIEL" + Blanks(8) + "1,600",
                  {}},
        // 0.01 x 4000 = 40 riel rounds to nothing: nothing to show at all.
        SplitCase{"RemainderRoundingToNothing", "0.01", "1.00", "4000", "", "", {}},
        // The riel part rounds away, yet the log keeps the whole change.
        SplitCase{"RielRoundedAwayLogsWholeChange",
                  "2.01",
                  "1.00",
                  "4000",
                  "USD" + Blanks(16) + "2.00",
                  "Change USD" + Blanks(10) + "2.00",
                  {"Change USD 2.01"}},
        // 0.37 x 4100 = 1,517 riel goes down to 1,500; 0.38 x 4100 = 1,558
        // up to 1,600.
        SplitCase{"RielRoundedDown",
                  "1.37",
                  "1.00",
                  "4100",
                  "USD" + Blanks(13) + "1.00\r\nRIEL" + Blanks(11) + "1,500",
                  "Change USD" + Blanks(10) + "1.00" + kSep + Blanks(7) + "RIEL" + Blanks(8) + "1,500",
                  {"Change USD 1.37", "Change RIEL 1,500"}},
        SplitCase{"RielRoundedUp",
                  "1.38",
                  "1.00",
                  "4100",
                  "USD" + Blanks(13) + "1.00\r\nRIEL" + Blanks(11) + "1,600",
                  "Change USD" + Blanks(10) + "1.00" + kSep + Blanks(7) + "RIEL" + Blanks(8) + "1,600",
                  {"Change USD 1.38", "Change RIEL 1,600"}},
        // Quarters: 9 x 0.25 = 2.25 in dollars, 0.10 x 4000 = 400 riel.
        SplitCase{"QuarterMinimum",
                  "2.35",
                  "0.25",
                  "4000",
                  "USD" + Blanks(13) + "2.25\r\nRIEL" + Blanks(13) + "400",
                  "Change USD" + Blanks(10) + "2.25" + kSep + Blanks(7) + "RIEL" + Blanks(10) + "400",
                  {"Change USD 2.35", "Change RIEL 400"}},
        // Five-dollar notes: 10.00 in dollars, 2.35 x 4000 = 9,400 riel.
        SplitCase{"FiveDollarMinimum",
                  "12.35",
                  "5.00",
                  "4000",
                  "USD" + Blanks(12) + "10.00\r\nRIEL" + Blanks(11) + "9,400",
                  "Change USD" + Blanks(9) + "10.00" + kSep + Blanks(7) + "RIEL" + Blanks(8) + "9,400",
                  {"Change USD 12.35", "Change RIEL 9,400"}},
        // A rate that cannot be used, or no minimum amount: the whole change
        // in dollars, never divided by zero and never short.
        SplitCase{"RateNotSetYet",
                  "2.35",
                  "1.00",
                  "",
                  "USD" + Blanks(16) + "2.35",
                  "Change USD" + Blanks(10) + "2.35",
                  {"Change USD 2.35"}},
        SplitCase{"RateZero",
                  "2.35",
                  "1.00",
                  "0",
                  "USD" + Blanks(16) + "2.35",
                  "Change USD" + Blanks(10) + "2.35",
                  {"Change USD 2.35"}},
        SplitCase{"RateNegative",
                  "2.35",
                  "1.00",
                  "-4000",
                  "USD" + Blanks(16) + "2.35",
                  "Change USD" + Blanks(10) + "2.35",
                  {"Change USD 2.35"}},
        SplitCase{"RateNoNumber",
                  "2.35",
                  "1.00",
                  "INF",
                  "USD" + Blanks(16) + "2.35",
                  "Change USD" + Blanks(10) + "2.35",
                  {"Change USD 2.35"}},
        SplitCase{"MinimumZero",
                  "2.35",
                  "0",
                  "4000",
                  "USD" + Blanks(16) + "2.35",
                  "Change USD" + Blanks(10) + "2.35",
                  {"Change USD 2.35"}},
        SplitCase{"MinimumEmpty",
                  "0.40",
                  "",
                  "4000",
                  "USD" + Blanks(16) + "0.40",
                  "Change USD" + Blanks(10) + "0.40",
                  {"Change USD 0.40"}},
        SplitCase{"NoChange", "0.00", "1.00", "4000", "", "", {}},
        SplitCase{"NegativeChange", "-2.35", "1.00", "4000", "", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChangeInTwoCurrencies, PartsAddUpToTheChangeExactly) {
    TTwoCurrencySettings s = Till();
    // 0.30 goes into 2.35 seven times, which is 2.10, and 0.25 is left over. That remainder times
    // 4000 is the 1000 expected below, already a multiple of the step.
    s.MinimumChangeAmt = QStringLiteral("0.30");
    const TTwoCurrencyChange out = SplitChange(Money("2.35"), s);
    EXPECT_EQ(out.FirstPart, Money("2.10"));
    EXPECT_EQ(out.Remainder, Money("0.25"));
    // The two parts are compared with the change in the first currency, before conversion, so the
    // rounding of the riel cannot hide a lost cent.
    EXPECT_EQ(out.FirstPart + out.Remainder, Money("2.35"));
    EXPECT_EQ(out.Converted, Money("1000"));
    // The note is filled only when the change could not be split; an ordinary split leaves it
    // empty.
    EXPECT_TRUE(out.Note.isEmpty());
}

TEST(ChangeInTwoCurrencies, AnUnusableRateSaysWhyTheChangeWasNotSplit) {
    TTwoCurrencySettings s = Till();
    s.BalanceChangeRate = QString();
    EXPECT_EQ(SplitChange(Money("2.35"), s).Note, QStringLiteral("No exchange rate for RIEL: change given in USD"));
    // The rate is made good again first, so the second note can only be about the minimum.
    s.BalanceChangeRate = QStringLiteral("4000");
    s.MinimumChangeAmt = QStringLiteral("0");
    EXPECT_EQ(SplitChange(Money("2.35"), s).Note, QStringLiteral("No minimum change amount: change given in USD"));
}

TEST(ChangeInTwoCurrencies, AStepAboveTenThousandLeavesTheRielUnrounded) {
    TTwoCurrencySettings s = Till();
    // The remainder of 0.35 times 4123 is 1443.05, an odd amount that any rounding would visibly
    // change.
    s.BalanceChangeRate = QStringLiteral("4123");
    s.BalanceChangeRoundTo = QStringLiteral("20000");
    const TTwoCurrencyChange out = SplitChange(Money("1.35"), s);
    EXPECT_EQ(out.Converted, Money("1443.05"));
    // The picture has no decimals, so the text shows 1,443 while the value keeps its 0.05.
    EXPECT_EQ(out.ConvertedText, QStringLiteral("1,443"));
}

// Amounts too long for the display are shown whole; only the blanks give way.
TEST(ChangeInTwoCurrencies, ANarrowDisplayNeverCutsAnAmount) {
    TTwoCurrencySettings s = Till();
    // "Change USD" and "123.00" need 16 places and "USD123.00" needs 9, both more than the widths
    // set here. The padding drops to nothing and the label runs straight into the amount, but the
    // 7 blanks in front of RIEL on the display remain.
    s.DisplayWidth = 12;
    s.PoleWidth = 4;
    const TTwoCurrencyChange out = SplitChange(Money("123.35"), s);
    EXPECT_EQ(out.DisplayText, QStringLiteral("Change USD123.00|@%|       RIEL1,400"));
    EXPECT_EQ(out.PoleText, QStringLiteral("USD123.00\r\nRIEL1,400"));
}

// The pictures decide what counts as something to hand out: a riel part
// that shows as "0" is no riel part.
TEST(ChangeInTwoCurrencies, AmountsCountAsTheyAreShown) {
    TTwoCurrencySettings s = Till();
    s.BalanceChangeRate = QStringLiteral("1");
    // A step of 0 switches the rounding off, so it is the picture and not the rounding that turns
    // 0.40 into "0".
    s.BalanceChangeRoundTo = QStringLiteral("0");
    const TTwoCurrencyChange out = SplitChange(Money("0.40"), s);
    EXPECT_EQ(out.Converted, Money("0.40"));
    EXPECT_EQ(out.ConvertedText, QStringLiteral("0"));
    // The dollar part is zero too, as 0.40 is below the minimum of 1.00, so there is no line left
    // to show.
    EXPECT_TRUE(out.DisplayText.isEmpty());
    EXPECT_TRUE(out.PoleText.isEmpty());
}

// ------------------------------------------------------------ the outputs

struct Recorder {
    // Stands in for the devices and the log, so that one Show can be checked at each output
    // separately.
    TPaymentDevicesDouble devices;
    QStringList tov;
    QString Show(const TTwoCurrencyChange &split) {
        // The log is passed as a function, here one that collects the lines in the order they are
        // written.
        return payment::ShowChangeInTwoCurrencies(split, devices, [this](const QString &t) { tov << t; });
    }
    QStringList Screen() const {
        QStringList texts;
        // Each entry of the customer display is a text with an amount. Only the text is kept here.
        for (const auto &shown : devices.Customer) texts << shown.first;
        return texts;
    }
};

TEST(ChangeInTwoCurrencies, TwoCurrenciesGoToEveryOutput) {
    Recorder r;
    const TTwoCurrencyChange split = SplitChange(Money("2.35"), Till());
    const QString kept = r.Show(split);
    // Both currencies go to the pole in one text with a line break inside, so a single entry is
    // expected.
    EXPECT_EQ(r.devices.Pole, QStringList{split.PoleText});
    EXPECT_EQ(r.tov, (QStringList{"Change USD 2.35", "Change RIEL 1,400"}));
    EXPECT_EQ(r.Screen(), QStringList{split.DisplayText});
    // The entry is read by index on the next line, so the test has to stop here if there is none.
    ASSERT_EQ(r.devices.Customer.size(), 1u);
    EXPECT_EQ(r.devices.Customer[0].second, 0.0) << "the display shows the text with no amount";
    // The returned text is the one the display got, which lets the caller keep it and show it
    // again.
    EXPECT_EQ(kept, split.DisplayText);
}

TEST(ChangeInTwoCurrencies, NothingToHandOutLeavesThePoleAloneAndClearsTheScreenText) {
    Recorder r;
    const QString kept = r.Show(SplitChange(Money("0.01"), Till()));
    EXPECT_TRUE(r.devices.Pole.isEmpty());
    EXPECT_TRUE(r.tov.isEmpty());
    // One empty text is sent, not none at all. Otherwise the change of the previous sale would
    // stay on the screen.
    EXPECT_EQ(r.Screen(), QStringList{QString()});
    EXPECT_TRUE(kept.isEmpty());
}

TEST(ChangeInTwoCurrencies, WithoutDevicesTheKeptTextIsStillGiven) {
    const TTwoCurrencyChange split = SplitChange(Money("2.35"), Till());
    // The null devices discard what they get, so the returned text cannot depend on a display
    // being there.
    payment::TNullPaymentDevices none;
    EXPECT_EQ(payment::ShowChangeInTwoCurrencies(split, none, [](const QString &) {}), split.DisplayText);
}

// ------------------------------------------------------------ settings

TEST(ChangeInTwoCurrencies, SettingsComeFromTheTillAndOfficeFiles) {
    TempDir dir;
    TIniFile kelv(dir.File(QStringLiteral("Kelv.ini")));
    TIniFile setup(dir.File(QStringLiteral("Setup.ini")));
    // Both files are still empty at this point, so each value below is a default.
    const TTwoCurrencySettings defaults = payment::ReadTwoCurrencySettings(kelv, &setup);
    EXPECT_EQ(defaults.DefaultMultiCurrency, QStringLiteral("USD"));
    EXPECT_EQ(defaults.BalanceChangeCurrency, QStringLiteral("RIEL"));
    EXPECT_EQ(defaults.MinimumChangeAmt, QStringLiteral("1.00"));
    EXPECT_EQ(defaults.BalanceChangeRoundTo, QStringLiteral("100"));
    EXPECT_EQ(defaults.ChangeFigurePicture, QStringLiteral("#,###,###,##0"));
    // The picture for the first currency comes from the system settings and not from either of the
    // two files.
    EXPECT_EQ(defaults.AmountPicture, SysSettings().Formats.AmtPicture);
    // With no rate the split is not made and all change stays in the first currency, so an empty
    // rate is a valid state here.
    EXPECT_TRUE(defaults.BalanceChangeRate.isEmpty());

    const QString section = QStringLiteral("FRONT POS SETTING");
    kelv.WriteString(section, QStringLiteral("DEFAULT MULTI CURRENCY"), QStringLiteral("SGD"));
    kelv.WriteString(section, QStringLiteral("BALANCE CHANGE CURRENCY"), QStringLiteral("VND"));
    kelv.WriteString(section, QStringLiteral("MINIMUM CHANGE AMT"), QStringLiteral("2.00"));
    kelv.WriteString(section, QStringLiteral("BALANCE CHANGE ROUNDTO"), QStringLiteral("500"));
    // The figure picture is looked up in the office file under its own section, while the four
    // settings above are in the till's file.
    setup.WriteString(QStringLiteral("GENERAL"), QStringLiteral("BALANCE CHANGE FIGURE PICTURE"), QStringLiteral("#0"));
    const TTwoCurrencySettings s = payment::ReadTwoCurrencySettings(kelv, &setup);
    EXPECT_EQ(s.DefaultMultiCurrency, QStringLiteral("SGD"));
    EXPECT_EQ(s.BalanceChangeCurrency, QStringLiteral("VND"));
    EXPECT_EQ(s.MinimumChangeAmt, QStringLiteral("2.00"));
    EXPECT_EQ(s.BalanceChangeRoundTo, QStringLiteral("500"));
    EXPECT_EQ(s.ChangeFigurePicture, QStringLiteral("#0"));
    // The office file is passed as a pointer and may be null. The picture then falls back to its
    // default, although the till's file is filled by now.
    EXPECT_EQ(payment::ReadTwoCurrencySettings(kelv, nullptr).ChangeFigurePicture, QStringLiteral("#,###,###,##0"));
}

// ------------------------------------------------------------ rounding by magnitude

struct MagnitudeCase {
    // All three are text, so the values are exact and can also be used to build the test name.
    const char *amount, *step, *expected;
};

void PrintTo(const MagnitudeCase &c, std::ostream *os) { *os << c.amount << " by " << c.step; }

class RoundingByMagnitude : public ::testing::TestWithParam<MagnitudeCase> {};

TEST_P(RoundingByMagnitude, RoundsToTheNearestStep) {
    const MagnitudeCase &c = GetParam();
    EXPECT_EQ(RoundByMagnitude(Money(c.amount), Money(c.step)), Money(c.expected));
}

// Traced for 12345 by 500: 24.69 steps, rounded to 25, give 12500. In the same way 1530 by 50 is
// 30.6 steps, so 31 and 1550, and 40 by 100 is less than half a step and becomes 0. A step of
// zero, a negative one, 25 and 20000 are not rounded to at all: the amount comes back as it went
// in, cents included.
INSTANTIATE_TEST_SUITE_P(Cases, RoundingByMagnitude,
                         ::testing::Values(MagnitudeCase{"0.37", "0.05", "0.35"},        // cash steps as they are
                                           MagnitudeCase{"0.38", "0.05", "0.40"},        //
                                           MagnitudeCase{"2.45", "1", "2"},              //
                                           MagnitudeCase{"1400", "100", "1400"},         // already a multiple
                                           MagnitudeCase{"1443.05", "100", "1400"},      //
                                           MagnitudeCase{"1450", "100", "1500"},         // a half goes up
                                           MagnitudeCase{"40", "100", "0"},              //
                                           MagnitudeCase{"1443", "10", "1440"},          //
                                           MagnitudeCase{"1517", "50", "1500"},          //
                                           MagnitudeCase{"1530", "50", "1550"},          //
                                           MagnitudeCase{"12345", "500", "12500"},       // at the thousands
                                           MagnitudeCase{"12345", "1000", "12000"},      //
                                           MagnitudeCase{"123456", "5000", "125000"},    // at the ten thousands
                                           MagnitudeCase{"1443.05", "20000", "1443.05"}, // past ten thousand: unchanged
                                           MagnitudeCase{"1443.05", "25", "1443.05"}, // no cash step at its magnitude
                                           MagnitudeCase{"1443", "0", "1443"},        //
                                           MagnitudeCase{"1443", "-100", "1443"}),
                         [](const auto &info) {
                             // An amount appears with several steps and a step with several
                             // amounts, so the name needs both to be unique.
                             return CaseName({QString::fromLatin1(info.param.amount), QStringLiteral("by"),
                                              QString::fromLatin1(info.param.step)});
                         });

// The India GST switch makes the cash rounding take a half down; the
// second currency follows it as every cash rounding does.
TEST(RoundByMagnitude, FollowsTheHalfDownSwitchOfTheCashRounding) {
    // The switch is global. The result is kept in a variable and the switch put back before the
    // check, so other roundings do not run with it on.
    SetIndiaGstRounding(true);
    const Currency rounded = RoundByMagnitude(Money("1450"), Money("100"));
    SetIndiaGstRounding(false);
    // 1450 is 14.5 steps of 100, exactly half way. With the switch on it goes down to 1400; the
    // table above has the same amount going up to 1500.
    EXPECT_EQ(rounded, Money("1400"));
}

} // namespace
