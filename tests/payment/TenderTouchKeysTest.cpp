// The tender's touch keys from a key map file: the rows and key widths, the
// keys of function-bar functions hidden with their buttons, the fixed keys,
// the entries' fields and defaults, and what each code runs.
#include "payment/TenderTouchKeys.h"
#include "platform/ini/IniFile.h"
#include "shell/TouchKeyMapFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace payment;

namespace {

// Rows 1 and 2 of three keys, row 3 of two, row 4 of one, row 5 hidden
// (its keys named all the same), row 6 with a count that is no number.
const QByteArray kKeyMap = "[KEYMAP PAYMENT]\n"
                           "PANEL1=T|3\n"
                           "PANEL2=T|3\n"
                           "PANEL3=T|2\n"
                           "PANEL4=T|1\n"
                           "PANEL5=F|3\n"
                           "PANEL6=T|x\n"
                           "P01=F|0901|clYellow|DEPOSIT|clBlack|Arial|14|1|\n"
                           "P02=F|0902|clYellow|SUSPEND|clBlack|Arial|12|0|\n"
                           "P03=F|0903|$0000FF00|COMPLETE|clBlack|Arial|12|0|\n"
                           "P04=F|0904|clAqua|DISC %|clBlack|Arial|12|0|\n"
                           "P05=F|0905|clAqua|DISC -|clBlack|Arial|12|0|\n"
                           "P06=F|0908|clAqua|VOID|clBlack|Arial|12|0|\n"
                           "P07=F|0911|clLime|CASH 50|clBlack|Arial|12|1|50\n"
                           "P08=F|0912|clLime|EDC|clBlack|Arial|12|0|\n"
                           "P10=F|0915|clWhite|VOUCHER\n"
                           "P13=F|0906|clWhite|PREMIUM|clBlack|Arial|12|0|\n"
                           "P16=F|0910|clWhite|ADDRESS|clBlack|Arial|12|0|\n"
                           "P98=F|0998|clRed|Cancel|clWhite|Arial|14|1|\n";

// Writes kKeyMap into the test's own temporary folder and lays the keys out from it, so the tests
// differ in the function bar they pass and not in the file.
class TenderKeyMap : public ::testing::Test {
protected:
    TTenderKeyLayout Layout(const TFunctionBar &bar) {
        TIniFile ini(dir.Write(QStringLiteral("keymap.ini"), kKeyMap));
        // The ini object ends with this call, so the tests read nothing but what the returned
        // layout holds itself.
        return LayoutTenderKeys(ini, bar);
    }
    // Turns on the six buttons that the FunctionBarKeys cases turn off one at a time. With all six
    // on, a key that is hidden is hidden by its row.
    static TFunctionBar AllButtons() {
        TFunctionBar b;
        b.Suspend = b.Deposit = b.DiscountPcn = b.DiscountAmt = b.DiscountVoid = b.Edc = true;
        return b;
    }
    TempDir dir;
};

TEST_F(TenderKeyMap, RowsShowTheirCountOfKeysAtTheirWidths) {
    const TTenderKeyLayout l = Layout(AllButtons());
    ASSERT_TRUE(l.SectionFound);
    // Shown rows and their keys: 3, 3, 2, 1, none, 3 (count "x"), none.
    const bool shownRows[7] = {true, true, true, true, false, true, false};
    for (int r = 0; r < 7; ++r) EXPECT_EQ(l.Rows[size_t(r)].Shown, shownRows[r]) << "row " << r + 1;
    // A row has three places, so key Pn stands in row (n - 1) / 3 + 1: row 3 with count 2 shows
    // P07 and P08 and hides P09. P13 has an entry but lies in the hidden row 5. P17 and P18 have
    // no entry and still show, because visibility comes from the row's count and the function bar.
    const bool visible[21] = {true,  true,  true,  true,  true, true, true, true,  false, true, false,
                              false, false, false, false, true, true, true, false, false, false};
    for (int k = 0; k < 21; ++k) EXPECT_EQ(l.Visible[size_t(k)], visible[k]) << "key P" << k + 1;
    // Row 1: three of 111; row 3: two of 167; row 4: one of 333.
    EXPECT_EQ(l.Spans[2].Left, 222);
    EXPECT_EQ(l.Spans[2].Width, 111);
    EXPECT_EQ(l.Spans[6].Left, 0);
    // Half of 333 is 166.5 and the width expected is 167, so the two keys of this row together
    // take 334, one more than the single key of row 4.
    EXPECT_EQ(l.Spans[6].Width, 167);
    EXPECT_EQ(l.Spans[7].Left, 167);
    EXPECT_EQ(l.Spans[7].Width, 167);
    EXPECT_EQ(l.Spans[9].Width, 333);
    // P18 is the third key of row 6. Its left edge at 222 is two widths of 111, the same place P03
    // has in row 1.
    EXPECT_EQ(l.Spans[17].Left, 222) << "a count that is no number gives three keys";
    EXPECT_EQ(l.Rows[2].Entry, QStringLiteral("T|2")) << "the row keeps its entry";
}

// One function-bar button and the key that has to vanish with it.
struct HiddenCase {
    const char *name;
    // A pointer to member, so that one test body can switch off whichever button the case names.
    bool TFunctionBar::*button;
    // The index follows from where kKeyMap puts the button's code. Moving a code to another key
    // there means changing the number here.
    int key; // 0-based
};

// TenderKeyMap is already a gtest Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class FunctionBarKeys : public TenderKeyMap, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(FunctionBarKeys, KeyHidesWithItsButtonEvenInAShownRow) {
    const HiddenCase &c = GetParam();
    TFunctionBar bar = AllButtons();
    // The dot binds tighter than the pointer-to-member operator, so c.button is read first and
    // then the member of bar it points to is cleared.
    bar.*c.button = false;
    const TTenderKeyLayout l = Layout(bar);
    EXPECT_FALSE(l.Visible[size_t(c.key)]);
    int shown = 0;
    for (bool v : l.Visible) shown += v ? 1 : 0;
    // With all buttons on, the rows show 3 + 3 + 2 + 1 + 3 = 12 keys. Eleven therefore means that
    // no other key went with the one checked above.
    EXPECT_EQ(shown, 11) << "only that key goes";
}

// The keys are those of kKeyMap: code 0902 is on P02, so index 1, and code 0912 is on P08, so
// index 7. The name field becomes part of the test's name, so it has to be unique and may not hold
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Tender, FunctionBarKeys,
                         ::testing::Values(HiddenCase{"Deposit", &TFunctionBar::Deposit, 0},
                                           HiddenCase{"Suspend", &TFunctionBar::Suspend, 1},
                                           HiddenCase{"DiscountPercent", &TFunctionBar::DiscountPcn, 3},
                                           HiddenCase{"DiscountAmount", &TFunctionBar::DiscountAmt, 4},
                                           HiddenCase{"DiscountVoid", &TFunctionBar::DiscountVoid, 5},
                                           HiddenCase{"CardTerminal", &TFunctionBar::Edc, 7}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TenderKeyMap, KeyFieldsAndTheFixedKeys) {
    const TTenderKeyLayout l = Layout(AllButtons());
    const TKeyMapKey &dep = l.Keys[0];
    EXPECT_EQ(dep.Code, QStringLiteral("0901"));
    EXPECT_EQ(dep.Caption, QStringLiteral("DEPOSIT"));
    EXPECT_EQ(dep.FontSize, 14);
    EXPECT_TRUE(dep.Bold);
    // The hint joins the key's code and its last field with a bar. P07 has code 0911 and ends in
    // 50.
    EXPECT_EQ(l.Keys[6].Hint(), QStringLiteral("0911|50"));
    // A short entry: the missing fields take their defaults.
    const TKeyMapKey &voucher = l.Keys[9];
    // P10 stops after its caption, so the caption colour, font size and bold flag checked here
    // cannot come from the file.
    EXPECT_EQ(voucher.Caption, QStringLiteral("VOUCHER"));
    EXPECT_EQ(voucher.CaptionColour, QStringLiteral("clWhite"));
    EXPECT_EQ(voucher.FontSize, 12);
    EXPECT_FALSE(voucher.Bold);
    // No P99: the PAID key has no code, so it does nothing.
    EXPECT_EQ(l.Cancel.Code, QStringLiteral("0998"));
    EXPECT_TRUE(l.Paid.Code.isEmpty());
    // The empty code goes through the same lookup as a real one and has to come out as None.
    EXPECT_EQ(TenderTouchFunction(l.Paid.Code).Kind, TTenderTouchFunction::TKind::None);
}

// The file does have a PANEL1 entry that would show three keys, but under another section. Nothing
// of it may leak into the tender's layout.
TEST(TenderKeyMapFile, WithoutTheSectionNoRowShows) {
    TempDir dir;
    TIniFile ini(dir.Write(QStringLiteral("keymap.ini"), "[KEYMAP SALES]\nPANEL1=T|3\n"));
    const TTenderKeyLayout l = LayoutTenderKeys(ini, TFunctionBar{});
    EXPECT_FALSE(l.SectionFound);
    for (bool v : l.Visible) EXPECT_FALSE(v);
}

// The action is empty for every kind except Action, because the fast cash, close, conclude and
// none kinds carry no action name.
struct CodeCase {
    const char *code;
    TTenderTouchFunction::TKind kind;
    const char *action;
};

class TouchCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TouchCodes, CodeRunsItsTenderAction) {
    const CodeCase &c = GetParam();
    const TTenderTouchFunction f = TenderTouchFunction(QString::fromLatin1(c.code));
    EXPECT_EQ(f.Kind, c.kind);
    EXPECT_EQ(f.Action, QString::fromLatin1(c.action));
    // Every action named is one the tender screen has.
    if (f.Kind == TTenderTouchFunction::TKind::Action) {
        // A code can map to a name that is spelled wrong and still match the table below, so the
        // name is also looked up among the tender actions.
        EXPECT_NE(FindTenderAction(f.Action), nullptr);
    }
}

using K = TTenderTouchFunction::TKind;
// Two codes may share an action, as 0910 and 0916 do. The None cases are 0926, the first number
// after the tender range, a code from outside it, and the empty code of a key without an entry.
INSTANTIATE_TEST_SUITE_P(
    Tender, TouchCodes,
    ::testing::Values(
        CodeCase{"0901", K::Action, "acPymtDeposit"}, CodeCase{"0902", K::Action, "acPymtSuspend"},
        CodeCase{"0903", K::Action, "acPymtCompleteDep"}, CodeCase{"0904", K::Action, "acPymtDiscountPcn"},
        CodeCase{"0905", K::Action, "acPymtDiscountAmt"}, CodeCase{"0906", K::Action, "acPymtPremium"},
        CodeCase{"0907", K::Action, "acPymtPremiumAmt"}, CodeCase{"0908", K::Action, "acPymtDiscountVoid"},
        CodeCase{"0909", K::Action, "acForeignCurr"}, CodeCase{"0910", K::Action, "acCustomerAddress"},
        CodeCase{"0911", K::FastCash, ""}, CodeCase{"0912", K::Action, "acPymtSelect_Customer"},
        CodeCase{"0913", K::Action, "acPymtStoreVoucherPcn"}, CodeCase{"0914", K::Action, "acPymtStoreVoucherAmt"},
        CodeCase{"0915", K::Action, "acPymtGiftVoucher"}, CodeCase{"0916", K::Action, "acCustomerAddress"},
        CodeCase{"0917", K::Action, "acTaxExemptAll"}, CodeCase{"0918", K::Action, "acTaxExempt1"},
        CodeCase{"0921", K::Action, "acTaxExempt4"}, CodeCase{"0922", K::Action, "acTaxExempt12"},
        CodeCase{"0925", K::Action, "acTaxExempt23"}, CodeCase{"0998", K::Close, ""}, CodeCase{"0999", K::Conclude, ""},
        CodeCase{"0926", K::None, ""}, CodeCase{"", K::None, ""}, CodeCase{"0101", K::None, ""}),
    [](const auto &info) {
        const std::string code = info.param.code;
        // The empty code gets a word of its own, since "Code" alone would not tell which case
        // failed.
        return code.empty() ? std::string("Empty") : "Code" + code;
    });

TEST(TouchCodeTable, EveryTenderCodeHasAFunction) {
    EXPECT_EQ(TenderTouchCodes().size(), 27u) << "0901 to 0925, 0998 and 0999";
    // The count alone would still hold if a listed code had lost its function, so each one is
    // looked up too.
    for (const QString &code : TenderTouchCodes())
        EXPECT_NE(TenderTouchFunction(code).Kind, K::None) << code.toStdString();
}

struct CashCase {
    const char *name, *param;
    // Zero can stand for "no amount" because a parameter of "0" is itself refused, as the Zero
    // case shows.
    double amount; // 0: none
};

class FastCashKey : public ::testing::TestWithParam<CashCase> {};

TEST_P(FastCashKey, ParameterAboveZeroIsTheAmount) {
    const CashCase &c = GetParam();
    const std::optional<Currency> a = FastCashAmount(QString::fromLatin1(c.param));
    if (c.amount == 0) {
        EXPECT_FALSE(a.has_value());
    } else {
        // value_or keeps a missing amount from being read out of an empty optional, so the test
        // reports a mismatch instead.
        EXPECT_EQ(a.value_or(Currency()), Currency::FromDouble(c.amount));
    }
}

// Spaces around the number and a comma between thousands are accepted: " 12.30 " gives 12.30 and
// "1,000" gives 1000. Zero, a negative number, text and an empty parameter give no amount.
INSTANTIATE_TEST_SUITE_P(Tender, FastCashKey,
                         ::testing::Values(CashCase{"Fifty", "50", 50}, CashCase{"WithCents", " 12.30 ", 12.30},
                                           CashCase{"Thousands", "1,000", 1000}, CashCase{"Empty", "", 0},
                                           CashCase{"Zero", "0", 0}, CashCase{"Negative", "-5", 0},
                                           CashCase{"Text", "FIFTY", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

struct ColourCase {
    const char *name, *text;
    long rgb; // -1: no colour
};

class KeyColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(KeyColours, NamesAndBlueFirstNumbers) {
    const ColourCase &c = GetParam();
    const std::optional<unsigned> rgb = KeyMapColour(QString::fromLatin1(c.text));
    if (c.rgb < 0) {
        EXPECT_FALSE(rgb.has_value());
    } else {
        // The fallback is larger than 0xFFFFFF, so a missing colour can never equal an expected
        // one.
        EXPECT_EQ(rgb.value_or(0xDEADBEEF), unsigned(c.rgb));
    }
}

// Numbers hold blue in the high byte and red in the low one, while the result has red first. So
// $00FF0000 becomes 0x0000FF, and 255, which is 0x0000FF, becomes 0xFF0000. Names match in any
// letter case.
INSTANTIATE_TEST_SUITE_P(
    KeyMap, KeyColours,
    ::testing::Values(ColourCase{"White", "clWhite", 0xFFFFFF}, ColourCase{"RedAnyCase", "CLRED", 0xFF0000},
                      ColourCase{"HexBlueFirst", "$00FF0000", 0x0000FF}, ColourCase{"HexGreen", "$0000C000", 0x00C000},
                      ColourCase{"DecimalRed", "255", 0xFF0000}, ColourCase{"SystemColourNumber", "$FF00000F", -1},
                      ColourCase{"Unknown", "clNoSuch", -1}, ColourCase{"Empty", "", -1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A fast tender key of the editor's writing tenders its value; without one
// it tenders nothing.
TEST(TenderKeyMapFile, FastTenderKeyTendersItsValue) {
    TempDir dir;
    TIniFile ini(dir.Write(QStringLiteral("keymap.ini"), "[KEYMAP PAYMENT]\n"
                                                         "PANEL1=T|2\n"
                                                         "P01=T|0911|clGreen|FIFTY|clWhite|Arial|12|0|50\n"
                                                         "P02=T|0911|clGreen|CASH|clWhite|Arial|12|0|\n"));
    const TTenderKeyLayout l = LayoutTenderKeys(ini, TFunctionBar{});
    // This follows the way of a key press: the entry's last field goes into the hint, the hint is
    // split into code and parameter again, and the parameter becomes the amount.
    const TKeyHint fifty = SplitKeyHint(l.Keys[0].Hint());
    EXPECT_EQ(TenderTouchFunction(fifty.Code).Kind, TTenderTouchFunction::TKind::FastCash);
    EXPECT_EQ(FastCashAmount(fifty.Param), std::optional<Currency>(Currency::FromDouble(50)));
    // The second key has the same fast cash code but an empty last field, so its hint brings no
    // amount.
    const TKeyHint empty = SplitKeyHint(l.Keys[1].Hint());
    EXPECT_EQ(FastCashAmount(empty.Param), std::nullopt);
}

// The editor's tender list names each code as this screen runs it.
TEST(TouchCodeTable, TheEditorNamesTheCodesAsTheTenderRunsThem) {
    // Here it is enough that the editor has some name for the code. The wording is compared below
    // for two codes, each beside the action it runs.
    for (const QString &code : TenderTouchCodes())
        EXPECT_TRUE(keymap::FunctionName(keymap::TKeySection::Payment, code)) << code.toStdString();
    EXPECT_EQ(keymap::FunctionName(keymap::TKeySection::Payment, "0910"), QStringLiteral("Customer Address"));
    EXPECT_EQ(TenderTouchFunction("0910").Action, QStringLiteral("acCustomerAddress"));
    EXPECT_EQ(keymap::FunctionName(keymap::TKeySection::Payment, "0912"), QStringLiteral("Select Customer"));
    EXPECT_EQ(TenderTouchFunction("0912").Action, QStringLiteral("acPymtSelect_Customer"));
}

} // namespace
