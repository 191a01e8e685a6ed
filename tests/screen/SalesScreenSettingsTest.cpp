// The sales screen's settings as real Kelv.ini and Setup.ini files give
// them: defaults, the switches kept as texts, values that cannot be used,
// the purchase-information block, and the values worked out of them.
#include "platform/ini/IniFile.h"
#include "screen/SalesScreenSettings.h"
#include "shell/KelvKeys.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each test writes the ini files it needs into a folder of its own, calls Read() and checks the
// fields. GoogleTest builds a new fixture object for every test, so no settings file carries over
// from one test to the next.
class ScreenSettings : public ::testing::Test {
protected:
    // Opens both files afresh on every call, so a test can write, read, write again and read the
    // change. Kelv.ini lies in the folder itself and Setup.ini in Office below it; the folder is
    // also passed on as the base for relative paths such as PURCHASE_INFO_FILE.
    TSalesScreenSettings Read() {
        const TIniFile kelv(dir.File("Kelv.ini")), setup(dir.File("Office/Setup.ini"));
        return TSalesScreenSettings::Read(kelv, setup, dir.Path());
    }
    // Writes "KEY=value" lines under a section header into a settings file.
    void Ini(const QString &name, const QByteArray &text) { dir.Write(name, text); }

    // Declared in the fixture so that the folder outlives every Read() of the test.
    TempDir dir;
};

// Reading has to stay free of side effects: the existence checks come after Read(), so a reader
// that wrote its defaults back to disk would fail here. Missing files are no problem to report
// either, hence the empty Problems.
TEST_F(ScreenSettings, MissingFilesGiveTheDefaultsAndAreNotCreated) {
    const TSalesScreenSettings s = Read();
    EXPECT_FALSE(QFile::exists(dir.File("Kelv.ini")));
    EXPECT_FALSE(QFile::exists(dir.File("Office/Setup.ini")));
    EXPECT_TRUE(s.Problems.isEmpty()) << s.Problems.join('\n').toStdString();

    // The defaults that are not "off" are the ones a wrong reading would lose.
    EXPECT_TRUE(s.ItemSearchPartial());
    EXPECT_TRUE(s.AllowEitherOscaOrPwdDiscount);
    EXPECT_EQ(s.DefaultCode, 1);
    EXPECT_TRUE(s.ItemIndicatorBelowStock);
    EXPECT_TRUE(s.ItemIndicatorBelowStockNoSell);
    EXPECT_TRUE(s.ShowItemPhotoPanel);
    EXPECT_TRUE(s.DisplayItemPhoto);
    EXPECT_TRUE(s.ShowCompanyPhoto);
    EXPECT_TRUE(s.ShowCounterDetail);
    EXPECT_EQ(s.DisplayMessageDuration, 30);
    EXPECT_EQ(s.DollarWord, "Ringgit");
    EXPECT_EQ(s.CentsWord, "Cents");
    EXPECT_TRUE(s.CustomerDisplayBold);
    EXPECT_EQ(s.CustomerDisplayFont, "Lucida Console");
    EXPECT_EQ(s.CustomerDisplayFontSize, 28);
    EXPECT_EQ(s.GridFont, "Tahoma");
    EXPECT_EQ(s.GridFontSize, 10);
    EXPECT_EQ(s.ScreenWidth, 1024);
    EXPECT_EQ(s.ScreenHeight, 768);
    // Not a key of its own but worked out from ScreenWidth, here the default 1024.
    EXPECT_EQ(s.CustomerDisplayWidth(), 24);
    EXPECT_EQ(s.SalesDiscountCheckDigit, "00");
    EXPECT_TRUE(s.NotAllowSelectExpired);
    EXPECT_EQ(s.CharTotal, "TOTAL");
    EXPECT_EQ(s.Tax1Caption, "TAX 1");
    EXPECT_EQ(s.Tax2Caption, "TAX 2");
    EXPECT_EQ(s.ReceiptColumn, 40);
    EXPECT_TRUE(s.View80ColumnOnScreen);
    EXPECT_EQ(s.Header80, "GAVO SHOP");
    EXPECT_EQ(s.Header802, "1 Sample Street, Sample City");
    EXPECT_EQ(s.WeightPort, "COM2");
    EXPECT_EQ(s.WeightBaudRate, "9600");
    EXPECT_EQ(s.WeightDataBits, "7");
    EXPECT_EQ(s.WeightStopBits, "1");
    EXPECT_EQ(s.WeightParity, "Even");
    EXPECT_EQ(s.WeightFlowControl, "None");

    EXPECT_FALSE(s.LoadLicenseeName);
    EXPECT_FALSE(s.GavoLive);
    EXPECT_FALSE(s.OnLinePrinting);
    EXPECT_EQ(s.ItemDescription, 0);
    EXPECT_EQ(s.LogOffSeconds, 0);
    EXPECT_FALSE(s.NewSalesDisc);
    EXPECT_FALSE(s.EnableBir);
    EXPECT_FALSE(s.AutoShiftRunning);
    EXPECT_FALSE(s.ReceiveAmountWhenShiftLogin);
    EXPECT_FALSE(s.SalesItemNotEditable);
    // With no currency symbol the prefix is wholly empty, not a single blank.
    EXPECT_EQ(s.AmountPrefix(), "");

    // Setup.ini without DISABLE_TAX_SYSTEM: the tax system is not in use.
    EXPECT_FALSE(s.TaxSystemEnabled);
    EXPECT_FALSE(s.PurchaseWithPurchase);
    // "0,0,0" is the text held whenever the block is off, whether it was switched off or could not
    // be used.
    EXPECT_EQ(s.PurchaseInfoSwitch, "0,0,0");
    // The amount is far above any likely threshold, so the empty text can only come from the block
    // being off.
    EXPECT_EQ(s.GetPurchaseInfoText(1e9), "");
}

// Each value the screen holds with no Kelv.ini is the one the setup shows
// for its key, so confirming the setup unchanged changes nothing here.
TEST_F(ScreenSettings, WithoutTheFileEachValueIsTheSetupsDefault) {
    // Guards two sources of defaults against drifting apart: those of TSalesScreenSettings and
    // those of the TKelvSettings table. Whoever changes a default on one side has to change it on
    // the other.
    const TSalesScreenSettings s = Read();
    // The table gives its defaults as text, so each flag has to be turned into the notation of its
    // key before comparing: "1" or "0" here, "T" or "F" with the next helper. The wrong helper
    // would fail even where both sides agree.
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    auto tf = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    // One row per field, not per key: DISPLAY ITEM PHOTO stands twice because two fields are
    // filled from it, and both must match the same default.
    const struct {
        const char *section, *key;
        QString held;
    } held[] = {
        {"FRONT POS SETTING", "DISPLAY ITEM PHOTO", flag(s.ShowItemPhotoPanel)},
        {"FRONT POS SETTING", "DISPLAY ITEM PHOTO", flag(s.DisplayItemPhoto)},
        {"FRONT POS SETTING", "DISPLAY COMPANY PHOTO", flag(s.ShowCompanyPhoto)},
        {"FRONT POS SETTING", "DISPLAY COUNTER DETAIL", flag(s.ShowCounterDetail)},
        {"FRONT POS SETTING", "NOT ALLOW SELECT EXPIRED STOCK ITEM", flag(s.NotAllowSelectExpired)},
        {"FRONT POS SETTING", "ON-LINE PRINTING", flag(s.OnLinePrinting)},
        {"FRONT POS SETTING", "DEFAULT CODE", QString::number(s.DefaultCode)},
        {"FRONT POS SETTING", "DISPLAY MESSAGE DURATION", QString::number(s.DisplayMessageDuration)},
        {"FRONT POS SETTING", "ITEM SEARCH METHOD", s.ItemSearchMethod},
        {"FRONT POS SETTING", "DOLLAR_WORD", s.DollarWord},
        {"FRONT POS SETTING", "POS CD BOLD", tf(s.CustomerDisplayBold)},
        {"FRONT POS SETTING", "POS CD FONT", s.CustomerDisplayFont},
        {"FRONT POS SETTING", "POS CD SIZE", QString::number(s.CustomerDisplayFontSize)},
        {"FRONT POS SETTING", "SCREEN_RESOLUTION_WIDTH", QString::number(s.ScreenWidth)},
        {"FRONT POS SETTING", "SALES_DISCOUNT_CHECKDIGIT", s.SalesDiscountCheckDigit},
        {"RECEIPT SETTING", "ALLOW FOR EITHER OSCA OR PWD DISCOUNT", flag(s.AllowEitherOscaOrPwdDiscount)},
        {"RECEIPT SETTING", "80 COLUMN VIEW ON SCREEN", flag(s.View80ColumnOnScreen)},
        {"RECEIPT SETTING", "RECEIPT COLUMN", QString::number(s.ReceiptColumn)},
        {"RECEIPT SETTING", "CHAR_TOTAL", s.CharTotal},
        {"RECEIPT SETTING", "HEADER_80", s.Header80},
        {"RECEIPT SETTING", "HEADER_802", s.Header802},
        {"TAX", "TAX 1", s.Tax1Caption},
        {"TAX", "TAX 2", s.Tax2Caption},
        {"SEND_MAIL", "ENABLE_GAVO_LIVE", tf(s.GavoLive)},
    };
    // Kelv.ini is never written in this test, so the table too is asked without a file behind it.
    TIniFile none(dir.File("Kelv.ini"));
    const TKelvSettings table(none, dir.Path());
    // The section and key go into the message because all rows share this one check; without them
    // a failure would not say which row it was.
    for (const auto &h : held) EXPECT_EQ(h.held, table.DefaultText(h.section, h.key)) << h.section << " / " << h.key;
}

// One key feeds two fields. Both default to on, so the 0 shows that each of them really reads the
// key, and the 1 that each follows it back.
TEST_F(ScreenSettings, DisplayItemPhotoSetsPanelAndActionAlikeOnceWritten) {
    Ini("Kelv.ini", "[FRONT POS SETTING]\nDISPLAY ITEM PHOTO=0\n");
    TSalesScreenSettings s = Read();
    EXPECT_FALSE(s.ShowItemPhotoPanel);
    EXPECT_FALSE(s.DisplayItemPhoto);
    Ini("Kelv.ini", "[FRONT POS SETTING]\nDISPLAY ITEM PHOTO=1\n");
    s = Read();
    EXPECT_TRUE(s.ShowItemPhotoPanel);
    EXPECT_TRUE(s.DisplayItemPhoto);
}

TEST_F(ScreenSettings, FlagsAreNumbersAndOtherTextKeepsTheDefault) {
    // Mixes usable numbers with texts that are none. Each text that is no number stands at a key
    // whose default is known, so the checks can tell "kept the default" from "read as off": T at
    // ON-LINE PRINTING stays off, F at the below-stock indicator stays on.
    Ini("Kelv.ini", "[FRONT POS SETTING]\n"
                    "ON-LINE PRINTING=T\n"
                    "PLU NOT ALLOW CONSOLIDATE=1\n"
                    "NEW_SALES_DISC=true\n"
                    "SALES ITEM NOT EDITABLE=0x10\n"
                    "ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE=F\n"
                    "ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE_NO_SELL=0\n"
                    "DISPLAY COMPANY PHOTO=yes please\n"
                    "[receipt setting]\n"
                    "80 COLUMN VIEW ON SCREEN=0\n");
    const TSalesScreenSettings s = Read();
    EXPECT_FALSE(s.OnLinePrinting) << "\"T\" is no number: the default (off) holds";
    EXPECT_TRUE(s.PluNotAllowConsolidate);
    EXPECT_FALSE(s.NewSalesDisc) << "\"true\" is no number: the default (off) holds";
    // 0x10 is 16, so the test for "on" is any number but 0, not just 1.
    EXPECT_TRUE(s.SalesItemNotEditable) << "a hexadecimal number other than 0 is on";
    EXPECT_TRUE(s.ItemIndicatorBelowStock) << "\"F\" is no number: the default (on) holds";
    EXPECT_FALSE(s.ItemIndicatorBelowStockNoSell);
    EXPECT_TRUE(s.ShowCompanyPhoto) << "text that is no number keeps the default";
    // The default is on, so the 0 was found although the file spells the section in lower case:
    // section names match whatever their case.
    EXPECT_FALSE(s.View80ColumnOnScreen);
}

// These switches work differently from the numeric flags: a text that is present but not the
// expected letter means off and does not fall back to the default. POS CD BOLD=1 shows it, as the
// same key left out gives bold.
TEST_F(ScreenSettings, TextSwitchesAreOnOnlyForTheirLetter) {
    Ini("Kelv.ini", "[FRONT POS SETTING]\nPOS CD BOLD=1\n[SEND_MAIL]\nENABLE_GAVO_LIVE=T\n");
    Ini("Office/Setup.ini", "[POS]\nPURCHASE_WITH_PURCHASE=1\nPLU_WITH_WEIGHT=T\nPLU_WITH_PRICE=F\n"
                            "[GENERAL]\nDISABLE_TAX_SYSTEM=F\n");
    const TSalesScreenSettings s = Read();
    EXPECT_FALSE(s.CustomerDisplayBold) << "only \"T\" makes the display bold";
    EXPECT_TRUE(s.GavoLive);
    EXPECT_FALSE(s.PurchaseWithPurchase) << "only \"T\" switches the with-purchase action on";
    EXPECT_TRUE(s.PluWithWeight);
    EXPECT_FALSE(s.PluWithPrice);
    // The key is worded as "disable", so F turns the tax system on. Leaving the key out does not
    // have the same effect: then the system counts as not in use.
    EXPECT_TRUE(s.TaxSystemEnabled);
}

// Two kinds of unusable value are kept apart. Text that is no number, such as "wide", "12pt" or
// nothing at all, falls back silently; a number that is no size, such as 0 or -3, falls back as
// well but is also reported in Problems.
TEST_F(ScreenSettings, SizesThatAreNoNumberOrNotAboveZeroKeepTheirDefaults) {
    Ini("Kelv.ini", "[FRONT POS SETTING]\n"
                    "SCREEN_RESOLUTION_WIDTH=wide\n"
                    "SCREEN_RESOLUTION_HEIGHT=0\n"
                    "POS CD SIZE=12pt\n"
                    "POS DATAGRID SIZE=-3\n"
                    "DEFAULT CODE=two\n"
                    "DISPLAY MESSAGE DURATION=\n");
    const TSalesScreenSettings s = Read();
    EXPECT_EQ(s.ScreenWidth, 1024);
    EXPECT_EQ(s.ScreenHeight, 768);
    EXPECT_EQ(s.CustomerDisplayFontSize, 28);
    EXPECT_EQ(s.GridFontSize, 10);
    EXPECT_EQ(s.DefaultCode, 1);
    EXPECT_EQ(s.DisplayMessageDuration, 30);
    // Worked out from the width that is really used, the fallback 1024, and not from the rejected
    // text.
    EXPECT_EQ(s.CustomerDisplayWidth(), 24);
    // The two sizes that were numbers but no size are named.
    ASSERT_EQ(s.Problems.size(), 2) << s.Problems.join('\n').toStdString();
    // The messages come in the order in which the settings are read, not that of the file, where
    // the height stands before the grid size. Each one names file, section, key, the bad value and
    // the value used instead.
    EXPECT_EQ(s.Problems[0], "Kelv.ini [FRONT POS SETTING] POS DATAGRID SIZE is -3; 10 is used.");
    EXPECT_EQ(s.Problems[1], "Kelv.ini [FRONT POS SETTING] SCREEN_RESOLUTION_HEIGHT is 0; 768 is used.");
}

TEST_F(ScreenSettings, HeadersHaveTheirLineBreaksDecoded) {
    Ini("Kelv.ini", "[RECEIPT SETTING]\nHEADER_80=DEMO MART\\nJALAN 1\nHEADER_802=\n");
    const TSalesScreenSettings s = Read();
    EXPECT_EQ(s.Header80, "DEMO MART\r\nJALAN 1");
    // Only a missing key brings the sample address back, so a shop can blank out this header line
    // on purpose.
    EXPECT_EQ(s.Header802, "") << "a header written empty stays empty";
}

TEST_F(ScreenSettings, ALongHeaderComesBackWhole) {
    // Longer than the shared decoder takes at once, with a line break
    // across the place where a piece would end.
    const QByteArray head = QByteArray(4095, 'x') + "\\n" + QByteArray(1000, 'y');
    // The backslash is character 4096 of the value and its n character 4097, so a cut after 4096
    // characters would part them. The value is 4095 + 2 + 1000 = 5097 characters long in the file.
    Ini("Kelv.ini", "[RECEIPT SETTING]\nHEADER_80=" + head + "\n");
    const TSalesScreenSettings s = Read();
    // Checks the whole text, so a header cut short, a lost character at the seam or an undecoded
    // line break would each show.
    EXPECT_EQ(s.Header80, QString(4095, u'x') + "\r\n" + QString(1000, u'y'));
    EXPECT_TRUE(s.Problems.isEmpty()) << s.Problems.join('\n').toStdString();
}

// The same port lines are read twice with only USE WEIGHING SCALE changed, so the difference in
// the result comes from that switch alone.
TEST_F(ScreenSettings, TheScalePortIsReadOnlyWithTheScaleInUse) {
    const QByteArray port = "WEIGHT PORT=/dev/ttyUSB1\nWEIGHT BAUD RATE=2400\nWEIGHT PARITY=None\n";
    Ini("Kelv.ini", "[HARDWARE SETTING]\nUSE WEIGHING SCALE=0\n" + port);
    // The file names another port, yet the default stays because the scale is off.
    EXPECT_EQ(Read().WeightPort, "COM2");
    Ini("Kelv.ini", "[HARDWARE SETTING]\nUSE WEIGHING SCALE=1\n" + port);
    const TSalesScreenSettings s = Read();
    EXPECT_EQ(s.WeightPort, "/dev/ttyUSB1");
    EXPECT_EQ(s.WeightBaudRate, "2400");
    EXPECT_EQ(s.WeightParity, "None");
    // WEIGHT DATA BITS is not among the port lines: with the scale in use, each key left out still
    // keeps its own default.
    EXPECT_EQ(s.WeightDataBits, "7");
}

TEST_F(ScreenSettings, TheAmountPrefixIsTheSymbolAndABlank) {
    Ini("Kelv.ini", "[FRONT POS SETTING]\nDISPLAY CURRENCY SYMBOL=RM\n");
    // The blank belongs to the prefix, so callers can put the amount straight behind it.
    EXPECT_EQ(Read().AmountPrefix(), "RM ");
}

// ---- customer-display width from the form width

struct WidthCase {
    int formWidth;
    int characters;
};
// Lets GoogleTest print a failing case as its form width instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const WidthCase &c) { return os << c.formWidth; }

// Takes the parameter through WithParamInterface because ScreenSettings is already a Test;
// TestWithParam would bring in a second Test base.
class DisplayWidth : public ScreenSettings, public ::testing::WithParamInterface<WidthCase> {};

// Checks ScreenWidth first, so that a width the reader rejected is not mistaken for a wrong number
// of characters.
TEST_P(DisplayWidth, FollowsTheFormWidth) {
    Ini("Kelv.ini", "[FRONT POS SETTING]\nSCREEN_RESOLUTION_WIDTH=" + QByteArray::number(GetParam().formWidth) + "\n");
    const TSalesScreenSettings s = Read();
    EXPECT_EQ(s.ScreenWidth, GetParam().formWidth);
    EXPECT_EQ(s.CustomerDisplayWidth(), GetParam().characters);
}

// The width is matched exactly, not by range: 1300 lies between 1280 (36) and 1360 (38) but gives
// 24, as do the larger 1920 and the smaller 800. A new form width therefore needs its own entry or
// it gets 24 characters.
INSTANTIATE_TEST_SUITE_P(Widths, DisplayWidth,
                         ::testing::Values(WidthCase{1024, 24}, WidthCase{1152, 30}, WidthCase{1280, 36},
                                           WidthCase{1360, 38}, WidthCase{1366, 40}, WidthCase{1300, 24},
                                           WidthCase{1920, 24}, WidthCase{800, 24}),
                         [](const auto &info) { return CaseName({QString::number(info.param.formWidth)}); });

// ---- purchase information

class PurchaseInfo : public ScreenSettings {
protected:
    // Writes a Setup.ini with the block switched on, leaving amount and file to the test. Despite
    // its name this is not GoogleTest's SetUp hook: nothing calls it automatically, and each test
    // has to do so before Read().
    void Setup(const QByteArray &amount, const QByteArray &file) {
        Ini("Office/Setup.ini",
            "[POS]\nPURCHASE_INFO=1\nPURCHASE_INFO_AMOUNT=" + amount + "\nPURCHASE_INFO_FILE=" + file + "\n");
    }
};

TEST_F(PurchaseInfo, OnWithItsFileGivesTheLinesFromTheAmountUp) {
    dir.Write("Setting/Info.txt", "SPEND 50 AND WIN\r\nASK THE CASHIER\r\n");
    Setup("50", "Setting\\Info.txt");
    const TSalesScreenSettings s = Read();
    // The switch text joins the flag, the amount and the file with "^", keeping the path as
    // written, backslash included, although the file itself is found below the base folder.
    EXPECT_EQ(s.PurchaseInfoSwitch, "1^50^Setting\\Info.txt");
    EXPECT_EQ(s.PurchaseInfoLines, QStringList({"SPEND 50 AND WIN", "ASK THE CASHIER"}));
    // The threshold is inclusive with a small tolerance: 49.99 shows nothing, 50 shows the lines,
    // and so does 50 less 1e-12, so a total that misses 50 only by floating-point error still
    // counts.
    EXPECT_EQ(s.GetPurchaseInfoText(49.99), "");
    EXPECT_EQ(s.GetPurchaseInfoText(50), "SPEND 50 AND WIN\nASK THE CASHIER");
    EXPECT_EQ(s.GetPurchaseInfoText(50.0 - 1e-12), "SPEND 50 AND WIN\nASK THE CASHIER");
    EXPECT_TRUE(s.Problems.isEmpty());
}

TEST_F(PurchaseInfo, AnAbsoluteFileIsTakenAsWritten) {
    // A second folder outside the base one, so the file can only be found if its absolute path is
    // not put behind the base.
    TempDir elsewhere;
    const QString file = elsewhere.Write("info.txt", "THANK YOU\n");
    Setup("0", file.toUtf8());
    const TSalesScreenSettings s = Read();
    EXPECT_EQ(s.PurchaseInfoLines, QStringList({"THANK YOU"}));
    // A threshold of 0 is valid and shows the text even for a sale of nothing.
    EXPECT_EQ(s.GetPurchaseInfoText(0), "THANK YOU");
}

TEST_F(PurchaseInfo, AMissingFileSwitchesTheBlockOffAndIsNamed) {
    Setup("10", "Setting\\Missing.txt");
    const TSalesScreenSettings s = Read();
    EXPECT_EQ(s.PurchaseInfoSwitch, "0,0,0");
    EXPECT_TRUE(s.PurchaseInfoLines.isEmpty());
    // 1000 is well above the threshold of 10, so it is the missing file and not the amount that
    // keeps the text away.
    EXPECT_EQ(s.GetPurchaseInfoText(1000), "");
    ASSERT_EQ(s.Problems.size(), 1);
    // The message holds the full path that was tried, in the platform's own separators, not the
    // relative text from the ini file.
    EXPECT_TRUE(s.Problems[0].contains(QDir::toNativeSeparators(dir.File("Setting/Missing.txt"))))
        << s.Problems[0].toStdString();
}

TEST_F(PurchaseInfo, AnAmountThatIsNoNumberSwitchesTheBlockOff) {
    // The file exists here, so the amount is the only thing that can switch the block off.
    dir.Write("Setting/Info.txt", "SPEND 50 AND WIN\n");
    Setup("fifty", "Setting/Info.txt");
    const TSalesScreenSettings s = Read();
    EXPECT_EQ(s.PurchaseInfoSwitch, "0,0,0");
    EXPECT_EQ(s.GetPurchaseInfoText(1000), "");
    ASSERT_EQ(s.Problems.size(), 1);
    EXPECT_TRUE(s.Problems[0].contains("\"fifty\"")) << s.Problems[0].toStdString();
}

TEST_F(PurchaseInfo, OffLeavesTheFileUnread) {
    dir.Write("Setting/Info.txt", "SPEND 50 AND WIN\n");
    // The file named does exist, so the empty lines are due to the switch and not to a failed
    // read.
    Ini("Office/Setup.ini", "[POS]\nPURCHASE_INFO=0\nPURCHASE_INFO_FILE=Setting/Info.txt\n");
    const TSalesScreenSettings s = Read();
    EXPECT_EQ(s.PurchaseInfoSwitch, "0,0,0");
    EXPECT_TRUE(s.PurchaseInfoLines.isEmpty());
}

// ---- worked-out values

TEST(ScreenTitle, ShowsTheVersionByTheBirSwitch) {
    // The flag chooses how much of the version is shown: the short "v10" when it is set, the full
    // number when it is not. The shop's name goes into the second bracket unchanged.
    EXPECT_EQ(ScreenTitleText("Gavo POS", "GAVO DEMO MART (REG 0000001-X)", true),
              "[Gavo POS v10] [GAVO DEMO MART (REG 0000001-X)]");
    EXPECT_EQ(ScreenTitleText("Gavo POS", "GAVO DEMO MART", false), "[Gavo POS v10.13.93.3] [GAVO DEMO MART]");
}

struct PwpCase {
    QString name;
    bool tableBuilt;
    // Only zero or not zero matters in these cases; 1 and 2 both stand for "on".
    int calculatePwp;
    bool newSalesDisc, refund;
    bool enabled;
};
// Prints the case name when a case fails.
std::ostream &operator<<(std::ostream &os, const PwpCase &c) { return os << c.name.toStdString(); }

class WithPurchaseAction : public ::testing::TestWithParam<PwpCase> {};

TEST_P(WithPurchaseAction, EndsEnabledByTheOfferSettings) {
    // Tests a free function of four values, so neither a till nor settings files are needed.
    const PwpCase &c = GetParam();
    EXPECT_EQ(WithPurchaseActionEnabled(c.tableBuilt, c.calculatePwp, c.newSalesDisc, c.refund), c.enabled);
}

// Together the cases give the rule: without the table the action is off; with it, a refund turns
// it on, and otherwise it needs calculatePwp 0 and newSalesDisc off. So NewEngine is off but
// NewEngineInRefund on, while NoTableInRefund stays off because the refund does not make up for
// the missing table.
INSTANTIATE_TEST_SUITE_P(States, WithPurchaseAction,
                         ::testing::Values(PwpCase{"Plain", true, 0, false, false, true},
                                           PwpCase{"ModuleCalculates", true, 1, false, false, false},
                                           PwpCase{"NewEngine", true, 0, true, false, false},
                                           PwpCase{"NewEngineInRefund", true, 0, true, true, true},
                                           PwpCase{"ModuleCalculatesInRefund", true, 2, false, true, true},
                                           PwpCase{"NoTable", false, 0, false, false, false},
                                           PwpCase{"NoTableInRefund", false, 0, false, true, false}),
                         [](const auto &info) { return CaseName({info.param.name}); });

} // namespace
