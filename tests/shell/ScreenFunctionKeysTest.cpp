// The sales screen's function keys in a real Kelv.ini: the section written at
// the first start and read at the next, values that are no number, the
// on-screen button places, the demo home's keys, and the stored integers
// decoded into the toolkit's keys and names.
#include "platform/ini/IniFile.h"
#include "shell/ScreenFunctionKeys.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The captions are the key names of the ini section as well as the list of actions, so their
// number, spelling and order are part of the file's format. The fixed positions checked below
// catch an entry added, lost or moved in the middle.
TEST(ScreenActionCaptions, AreThe87ActionsEachOnce) {
    const QStringList &captions = ScreenActionCaptions();
    ASSERT_EQ(captions.size(), 87);
    EXPECT_EQ(QSet<QString>(captions.begin(), captions.end()).size(), 87);
    // Key names are looked up ignoring case, so captions must differ beyond case too.
    QSet<QString> folded;
    for (const QString &c : captions) folded << c.toUpper();
    EXPECT_EQ(folded.size(), 87);
    EXPECT_EQ(captions.first(), "Help Screen");
    EXPECT_EQ(captions.last(), "Search By Order");
    // The second caption has two blanks before its bracket, the first has one; the blanks belong
    // to the key name.
    EXPECT_EQ(captions.indexOf("Vendor Voucher ( % )") + 1, captions.indexOf("Vendor Voucher  ( - )"));
    EXPECT_EQ(captions.indexOf("Tender"), 19);
    EXPECT_EQ(captions.indexOf("Open Member"), 77);
}

// Gives each test an empty folder of its own. The tests open Kelv.ini anew through KelvPath where
// they want to see what is on the disk and not what an earlier TIniFile holds.
class FunctionKeySection : public ::testing::Test {
protected:
    QString KelvPath() const { return dir.File("Kelv.ini"); }
    TempDir dir;
};

// The sales screen's everyday functions on F1 to F12, as the demo home and a
// first start have them.
const QStringList kOnF1ToF12 = {"Help Screen",
                                "Search Item By Code",
                                "Recall",
                                "Void Item",
                                "Void All",
                                "Select Customer",
                                "Select Price Level",
                                "Refund",
                                "Discount (%)",
                                "Reprint Receipt",
                                "No Sales (O.Drawer)",
                                "Tender"};

// Follows the section through two starts. The first finds a Kelv.ini without it, writes a line for
// each of the 87 captions and returns the same values; the second finds the section and takes it
// as it stands, zeros included.
TEST_F(FunctionKeySection, TheFirstStartWritesEveryCaptionWithItsKeyAndTakesThem) {
    dir.Write("Kelv.ini", "[FRONT POS SETTING]\r\nDEFAULT CODE=2\r\n");
    TIniFile kelv(KelvPath());
    const TFunctionKeys first = EnsureFunctionKeySection(kelv);
    EXPECT_TRUE(first.defaultsWritten);
    // Codes run on from 0x70 for F1, so Tender at index 11 has 0x7B, which is F12.
    for (int i = 0; i < kOnF1ToF12.size(); ++i)
        EXPECT_EQ(first.ShortcutOf(kOnF1ToF12[i]), 0x70 + i) << kOnF1ToF12[i].toStdString();
    EXPECT_EQ(first.shortcuts.count(0), 87 - 12);

    // A new object reads the file back. The default text tells an absent line from one that holds
    // 0.
    const TIniFile reread(KelvPath());
    EXPECT_EQ(reread.ReadSection(kFunctionKeySection), ScreenActionCaptions()) << "every caption, in order";
    for (const QString &caption : ScreenActionCaptions())
        EXPECT_EQ(reread.ReadString(kFunctionKeySection, caption, "missing"),
                  QString::number(first.ShortcutOf(caption)))
            << caption.toStdString();
    EXPECT_TRUE(dir.Read("Kelv.ini").startsWith("[FRONT POS SETTING]\r\nDEFAULT CODE=2\r\n"));

    // The setup moves Tender to Ctrl+T and takes F1 off the help; the next
    // start reads the section as it is.
    kelv.WriteInteger(kFunctionKeySection, "Tender", 0x4000 + 'T');
    kelv.WriteInteger(kFunctionKeySection, "Help Screen", 0);
    // Taken after the two changes and compared at the end, so a start that rewrote the section in
    // another form would show even if the values were equal.
    const QByteArray before = dir.Read("Kelv.ini");
    TIniFile again(KelvPath());
    const TFunctionKeys second = EnsureFunctionKeySection(again);
    EXPECT_FALSE(second.defaultsWritten);
    EXPECT_EQ(second.ShortcutOf("Tender"), 0x4000 + 'T');
    // A stored 0 is a choice, not a gap: the default F1 must not come back.
    EXPECT_EQ(second.ShortcutOf("Help Screen"), 0);
    EXPECT_EQ(second.ShortcutOf("Recall"), 0x72);
    // Help Screen lost its key and Tender only changed its own, so eleven of the twelve remain and
    // 76 actions read 0.
    EXPECT_EQ(second.shortcuts.count(0), 87 - 11);
    EXPECT_EQ(dir.Read("Kelv.ini"), before) << "reading writes nothing";
}

// The section exists here, so nothing is written, but it is incomplete. A line that is present
// decides, even when its value is blank or no number; a line that is absent falls back to the
// action's own key if no other line has taken that key.
TEST_F(FunctionKeySection, ValuesThatAreNoNumberReadAsNoShortcutAndMissingKeysAsTheirOwn) {
    dir.Write("Kelv.ini", "[P.O.S FUNCTION KEY]\n"
                          "Tender=F12\n"
                          "Void All=116\n"
                          "refund=119\n"
                          "Recall=\n"
                          "Vendor Voucher ( - )=99\n"
                          "Customer Payment=121\n");
    TIniFile kelv(KelvPath());
    const TFunctionKeys keys = EnsureFunctionKeySection(kelv);
    EXPECT_FALSE(keys.defaultsWritten);
    // F12 is the name of a key and not a number, so Tender gets none, not even its usual F12.
    EXPECT_EQ(keys.ShortcutOf("Tender"), 0);
    EXPECT_EQ(keys.ShortcutOf("Void All"), 116);
    EXPECT_EQ(keys.ShortcutOf("Refund"), 119) << "key names ignore case";
    // A blank value counts as present, so Recall does not fall back to F3.
    EXPECT_EQ(keys.ShortcutOf("Recall"), 0);
    EXPECT_EQ(keys.ShortcutOf("Vendor Voucher  ( - )"), 0) << "one blank is another key";
    EXPECT_EQ(keys.ShortcutOf("No Such Action"), 0);
    // Missing: the function's own key, unless the file gives it to another.
    EXPECT_EQ(keys.ShortcutOf("Help Screen"), 0x70);
    EXPECT_EQ(keys.ShortcutOf("Void Item"), 0x73);
    EXPECT_EQ(keys.ShortcutOf("Customer Payment"), 121);
    EXPECT_EQ(keys.ShortcutOf("Reprint Receipt"), 0) << "F10 is written for Customer Payment";
    // The list has an entry for each action whatever the file holds, so the zeros below number 87
    // - 10 = 77.
    ASSERT_EQ(keys.shortcuts.size(), 87);
    // F1, F2, F4, F6, F7, F9 and F11 by default; three written.
    EXPECT_EQ(keys.shortcuts.count(0), 87 - 7 - 3);
    EXPECT_EQ(TIniFile(KelvPath()).ReadSection(kFunctionKeySection).size(), 6) << "no default is written";
}

// Buttons are matched by exact caption, unlike the key names of the section: 1 and 3 name Tender,
// while 2 has a small t and is dropped. 9 and 10 lie outside the eight places.
TEST_F(FunctionKeySection, ButtonsOneToEightTakeTheActionTheyName) {
    const QByteArray buttons = "[P.O.S FUNCTION BUTTON]\n"
                               "1=Tender\n"
                               "2=tender\n"
                               "3=Tender\n"
                               "8=Void All\n"
                               "9=Refund\n"
                               "10=Recall\n"
                               "[P.O.S FUNCTION KEY]\n"
                               "Tender=123\n";
    // The header stands twice, once with the switch and once in buttons; both blocks have to be
    // read as one section. With the switch at 0 the assignments are ignored.
    dir.Write("Kelv.ini", "[P.O.S FUNCTION BUTTON]\nUSE FUNCTION BUTTON=0\n" + buttons);
    EXPECT_TRUE(LoadFunctionKeyShortcuts(TIniFile(KelvPath())).buttons.isEmpty());

    dir.Write("Kelv.ini", "[P.O.S FUNCTION BUTTON]\nUSE FUNCTION BUTTON=1\n" + buttons);
    const TFunctionKeys keys = LoadFunctionKeyShortcuts(TIniFile(KelvPath()));
    EXPECT_TRUE(keys.useFunctionButtons);
    QMap<QString, QList<int>> expected;
    expected["Tender"] = {1, 3};
    expected["Void All"] = {8};
    EXPECT_EQ(keys.buttons, expected);
    EXPECT_EQ(keys.ShortcutOf("Tender"), 123);
}

// Checks the demo home's own Kelv.ini through the same call as a normal start, so a slip in that
// file fails here and not on the screen.
TEST(DemoHomeFunctionKeys, PutTheEverydayFunctionsOnF1ToF12AndThePaymentScreensOnTheirs) {
    TempDir dir;
    MakeTestHome(dir.Path());
    TIniFile kelv(dir.File("Kelv.ini"));
    // A misspelled caption in the file would match no action and go unnoticed, so the section is
    // checked from the file's side as well.
    for (const QString &key : kelv.ReadSection(kFunctionKeySection))
        EXPECT_TRUE(ScreenActionCaptions().contains(key)) << key.toStdString() << " is no action of the screen";
    const TFunctionKeys keys = EnsureFunctionKeySection(kelv);
    EXPECT_FALSE(keys.defaultsWritten);
    for (int i = 0; i < kOnF1ToF12.size(); ++i)
        EXPECT_EQ(ShortcutText(keys.ShortcutOf(kOnF1ToF12[i])), QStringLiteral("F%1").arg(i + 1))
            << kOnF1ToF12[i].toStdString();
    EXPECT_EQ(keys.shortcuts.count(0), 87 - 12);

    // The payment screen's keys the README names stand in the file itself,
    // so that every start (and an older program) reads them.
    const std::pair<const char *, const char *> tender[] = {{"Deposit", "F5"},
                                                            {"Suspend", "F6"},
                                                            {"Complete Deposit", "F7"},
                                                            {"Premium", "F8"},
                                                            {"Subtotal Discount (%)", "F11"}};
    const QString section = QStringLiteral("TENDER FUNCTION KEY");
    for (const auto &[caption, key] : tender) {
        // Asserted before the read, since the default 0 would make a missing line look like one
        // without a shortcut.
        ASSERT_TRUE(kelv.ValueExists(section, caption)) << caption;
        EXPECT_EQ(ShortcutText(kelv.ReadInteger(section, caption, 0)), key) << caption;
    }
}

// ---- decoding the stored integers

struct DecodeCase {
    QString name;
    // The low byte is a virtual-key code, with 8192, 16384 and 32768 added for Shift, Ctrl and
    // Alt.
    int value;
    int combined; // Qt key and modifiers; 0: no shortcut
    // The toolkit's name from ShortcutText, such as PgDown or Return; the setup's list has other
    // words for some keys, see BothWaysCase.
    QString text;
};
// Lets the test framework print a failed case by its name and not as raw bytes.
std::ostream &operator<<(std::ostream &os, const DecodeCase &c) { return os << c.name.toStdString(); }

class ShortcutDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ShortcutDecode, GivesTheToolkitsKeyAndName) {
    const DecodeCase &c = GetParam();
    const TShortcut s = DecodeShortcut(c.value);
    EXPECT_EQ(s.Combined(), c.combined) << std::hex << s.Combined();
    EXPECT_EQ(s.IsEmpty(), c.combined == 0);
    EXPECT_EQ(ShortcutText(c.value), c.text);
}

// The three are separate bits above the key code, so they can be added together: Ctrl+P is 16384 +
// 80 = 16464.
constexpr int Shift = 8192, Ctrl = 16384, Alt = 32768;

// The number pad's keys carry KeypadModifier, which keeps its 0 (0x60) apart from the digit 0
// (0x30). The last rows must give no shortcut: a modifier without a key, codes that stand for no
// supported key, and values with bits that mean nothing. 0x0100 + 0x74 has F5 in its low byte and
// is refused as a whole, not cut down to F5.
INSTANTIATE_TEST_SUITE_P(
    Values, ShortcutDecode,
    ::testing::Values(
        DecodeCase{"F5", 116, Qt::Key_F5, "F5"}, DecodeCase{"F1", 0x70, Qt::Key_F1, "F1"},
        DecodeCase{"F12", 0x7B, Qt::Key_F12, "F12"},
        DecodeCase{"CtrlP", 16464, (Qt::ControlModifier | Qt::Key_P).toCombined(), "Ctrl+P"},
        DecodeCase{"ShiftF2", Shift + 0x71, (Qt::ShiftModifier | Qt::Key_F2).toCombined(), "Shift+F2"},
        DecodeCase{"AltX", Alt + 'X', (Qt::AltModifier | Qt::Key_X).toCombined(), "Alt+X"},
        DecodeCase{"AllModifiers", Shift + Ctrl + Alt + 'A',
                   (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::Key_A).toCombined(),
                   "Ctrl+Alt+Shift+A"},
        DecodeCase{"Digit7", '7', Qt::Key_7, "7"},
        DecodeCase{"NumpadPlus", 0x6B, (Qt::KeypadModifier | Qt::Key_Plus).toCombined(), "Num++"},
        DecodeCase{"NumpadMultiply", 0x6A, (Qt::KeypadModifier | Qt::Key_Asterisk).toCombined(), "Num+*"},
        DecodeCase{"NumpadMinus", 0x6D, (Qt::KeypadModifier | Qt::Key_Minus).toCombined(), "Num+-"},
        DecodeCase{"NumpadDecimal", 0x6E, (Qt::KeypadModifier | Qt::Key_Period).toCombined(), "Num+."},
        DecodeCase{"NumpadDivide", 0x6F, (Qt::KeypadModifier | Qt::Key_Slash).toCombined(), "Num+/"},
        DecodeCase{"Numpad0", 0x60, (Qt::KeypadModifier | Qt::Key_0).toCombined(), "Num+0"},
        DecodeCase{"CtrlNumpad9", Ctrl + 0x69, (Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_9).toCombined(),
                   "Ctrl+Num+9"},
        DecodeCase{"Enter", 0x0D, Qt::Key_Return, "Return"}, DecodeCase{"Esc", 0x1B, Qt::Key_Escape, "Esc"},
        DecodeCase{"Space", 0x20, Qt::Key_Space, "Space"}, DecodeCase{"Tab", 0x09, Qt::Key_Tab, "Tab"},
        DecodeCase{"Back", 0x08, Qt::Key_Backspace, "Backspace"}, DecodeCase{"Insert", 0x2D, Qt::Key_Insert, "Ins"},
        DecodeCase{"Delete", 0x2E, Qt::Key_Delete, "Del"}, DecodeCase{"Home", 0x24, Qt::Key_Home, "Home"},
        DecodeCase{"End", 0x23, Qt::Key_End, "End"}, DecodeCase{"PageUp", 0x21, Qt::Key_PageUp, "PgUp"},
        DecodeCase{"PageDown", 0x22, Qt::Key_PageDown, "PgDown"}, DecodeCase{"Left", 0x25, Qt::Key_Left, "Left"},
        DecodeCase{"Up", 0x26, Qt::Key_Up, "Up"}, DecodeCase{"Right", 0x27, Qt::Key_Right, "Right"},
        DecodeCase{"Down", 0x28, Qt::Key_Down, "Down"}, DecodeCase{"Semicolon", 0xBA, Qt::Key_Semicolon, ";"},
        DecodeCase{"Equal", 0xBB, Qt::Key_Equal, "="}, DecodeCase{"Comma", 0xBC, Qt::Key_Comma, ","},
        DecodeCase{"Minus", 0xBD, Qt::Key_Minus, "-"}, DecodeCase{"Period", 0xBE, Qt::Key_Period, "."},
        DecodeCase{"Slash", 0xBF, Qt::Key_Slash, "/"}, DecodeCase{"Backquote", 0xC0, Qt::Key_QuoteLeft, "`"},
        DecodeCase{"BracketLeft", 0xDB, Qt::Key_BracketLeft, "["},
        DecodeCase{"Backslash", 0xDC, Qt::Key_Backslash, "\\"},
        DecodeCase{"BracketRight", 0xDD, Qt::Key_BracketRight, "]"}, DecodeCase{"Quote", 0xDE, Qt::Key_Apostrophe, "'"},
        DecodeCase{"None", 0, 0, ""}, DecodeCase{"ModifierAlone", Ctrl, 0, ""}, DecodeCase{"UnknownCode", 0xFF, 0, ""},
        DecodeCase{"UnknownCodeWithCtrl", Ctrl + 0x07, 0, ""}, DecodeCase{"NumpadSeparator", 0x6C, 0, ""},
        DecodeCase{"UnusedBitsSet", 0x0100 + 0x74, 0, ""}, DecodeCase{"BeyondSixteenBits", 0x10000 + 0x74, 0, ""},
        DecodeCase{"Negative", -116, 0, ""}),
    [](const auto &info) { return CaseName({info.param.name}); });

// Walks the whole low byte without modifiers. Two codes giving the same key would make the way
// back ambiguous, so each result must be new; the number pad passes because its modifier is part
// of Combined. The total of 89 also catches a code that has dropped out.
TEST(ShortcutDecode, EveryKnownCodeGivesItsOwnKeyAndAName) {
    QSet<int> seen;
    for (int vk = 0; vk <= 0xFF; ++vk) {
        const TShortcut s = DecodeShortcut(vk);
        if (s.IsEmpty()) continue;
        EXPECT_FALSE(seen.contains(s.Combined())) << "code " << vk << " shares its key with another code";
        seen << s.Combined();
        EXPECT_FALSE(ShortcutText(vk).isEmpty()) << "code " << vk;
    }
    // F1-F12, digits, letters, 15 editing and moving keys, 15 number-pad keys, 11 punctuation keys.
    EXPECT_EQ(seen.size(), 12 + 10 + 26 + 15 + 15 + 11);
}

// ---- keys typed into the setup, stored and shown again

struct BothWaysCase {
    QString name;
    // Key and modifiers as the toolkit reports them for a key press, so Shift with 1 may come as
    // Key_Exclam.
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int value; // 0: the key cannot be a shortcut
    // From ShortcutListText, with the modifiers in the order Shift, Ctrl, Alt and names such as
    // BkSp and PgDn.
    QString listText;
    // The key is a second name of its code (a shifted character, the number
    // pad's Enter), so the code decodes to the key's first name.
    bool alias = false;
};
std::ostream &operator<<(std::ostream &os, const BothWaysCase &c) { return os << c.name.toStdString(); }

class ShortcutBothWays : public ::testing::TestWithParam<BothWaysCase> {};

// Encodes the key, then decodes the stored value and encodes the result again. The way back is
// skipped where the key has no value, and for an alias: the number pad's Enter is stored as 13,
// which decodes to Key_Return.
TEST_P(ShortcutBothWays, KeyToStoredValueAndBack) {
    const BothWaysCase &c = GetParam();
    EXPECT_EQ(EncodeShortcut(c.qtKey, c.modifiers), c.value);
    EXPECT_EQ(ShortcutListText(c.value), c.listText);
    if (c.value == 0 || c.alias) return;
    const TShortcut s = DecodeShortcut(c.value);
    EXPECT_EQ(s.Combined(), QKeyCombination(c.modifiers, Qt::Key(c.qtKey)).toCombined()) << std::hex << s.Combined();
    EXPECT_EQ(EncodeShortcut(s), c.value);
}

constexpr Qt::KeyboardModifiers NoMod = Qt::NoModifier, Sh = Qt::ShiftModifier, Ct = Qt::ControlModifier,
                                Al = Qt::AltModifier, Kp = Qt::KeypadModifier;

// Shifted characters are stored by the key they sit on: Key_Exclam with Shift is 8192 + 49, shown
// as Shift+1. With Num Lock off the number pad's Insert has the same 45 as the other Insert. The
// last rows cannot be stored and give 0 with a blank text, among them a modifier pressed alone,
// F13 and a letter outside A to Z.
INSTANTIATE_TEST_SUITE_P(
    Values, ShortcutBothWays,
    ::testing::Values(
        BothWaysCase{"F1", Qt::Key_F1, NoMod, 112, "F1"}, BothWaysCase{"CtrlF1", Qt::Key_F1, Ct, 16496, "Ctrl+F1"},
        BothWaysCase{"ShiftF12", Qt::Key_F12, Sh, 8315, "Shift+F12"},
        BothWaysCase{"CtrlT", Qt::Key_T, Ct, 16468, "Ctrl+T"}, BothWaysCase{"A", Qt::Key_A, NoMod, 65, "A"},
        BothWaysCase{"Z", Qt::Key_Z, NoMod, 90, "Z"},
        BothWaysCase{"AltShiftCtrlK", Qt::Key_K, Al | Sh | Ct, 8192 + 16384 + 32768 + 75, "Shift+Ctrl+Alt+K"},
        BothWaysCase{"AltF4", Qt::Key_F4, Al, 32768 + 115, "Alt+F4"}, BothWaysCase{"Digit0", Qt::Key_0, NoMod, 48, "0"},
        BothWaysCase{"CtrlDigit9", Qt::Key_9, Ct, 16384 + 57, "Ctrl+9"},
        BothWaysCase{"ShiftDigit1AsExclam", Qt::Key_Exclam, Sh, 8192 + 49, "Shift+1", true},
        BothWaysCase{"ShiftDigit8AsAsterisk", Qt::Key_Asterisk, Sh, 8192 + 56, "Shift+8", true},
        BothWaysCase{"Keypad5", Qt::Key_5, Kp, 0x65, "Num+5"},
        BothWaysCase{"CtrlKeypad0", Qt::Key_0, Ct | Kp, 16384 + 0x60, "Ctrl+Num+0"},
        BothWaysCase{"KeypadPlus", Qt::Key_Plus, Kp, 0x6B, "Num++"},
        BothWaysCase{"KeypadAsterisk", Qt::Key_Asterisk, Kp, 0x6A, "Num+*"},
        BothWaysCase{"KeypadEnter", Qt::Key_Enter, Kp, 13, "Enter", true},
        BothWaysCase{"KeypadInsertNumLockOff", Qt::Key_Insert, Kp, 45, "Ins", true},
        BothWaysCase{"Backspace", Qt::Key_Backspace, NoMod, 8, "BkSp"},
        BothWaysCase{"Tab", Qt::Key_Tab, NoMod, 9, "Tab"},
        BothWaysCase{"ShiftTabAsBacktab", Qt::Key_Backtab, Sh, 8192 + 9, "Shift+Tab", true},
        BothWaysCase{"Esc", Qt::Key_Escape, NoMod, 27, "Esc"},
        BothWaysCase{"Enter", Qt::Key_Return, NoMod, 13, "Enter"},
        BothWaysCase{"Space", Qt::Key_Space, NoMod, 32, "Space"},
        BothWaysCase{"PgUp", Qt::Key_PageUp, NoMod, 33, "PgUp"},
        BothWaysCase{"PgDn", Qt::Key_PageDown, NoMod, 34, "PgDn"}, BothWaysCase{"End", Qt::Key_End, NoMod, 35, "End"},
        BothWaysCase{"Home", Qt::Key_Home, NoMod, 36, "Home"}, BothWaysCase{"Left", Qt::Key_Left, NoMod, 37, "Left"},
        BothWaysCase{"Up", Qt::Key_Up, NoMod, 38, "Up"}, BothWaysCase{"Right", Qt::Key_Right, NoMod, 39, "Right"},
        BothWaysCase{"Down", Qt::Key_Down, NoMod, 40, "Down"}, BothWaysCase{"Ins", Qt::Key_Insert, NoMod, 45, "Ins"},
        BothWaysCase{"CtrlDel", Qt::Key_Delete, Ct, 16384 + 46, "Ctrl+Del"},
        BothWaysCase{"Semicolon", Qt::Key_Semicolon, NoMod, 186, ";"},
        BothWaysCase{"ShiftSlashAsQuestion", Qt::Key_Question, Sh, 8192 + 191, "Shift+/", true},
        BothWaysCase{"F13", Qt::Key_F13, NoMod, 0, ""}, BothWaysCase{"PrintScreen", Qt::Key_Print, NoMod, 0, ""},
        BothWaysCase{"MenuKey", Qt::Key_Menu, Ct, 0, ""}, BothWaysCase{"ShiftAlone", Qt::Key_Shift, Sh, 0, ""},
        BothWaysCase{"ControlAlone", Qt::Key_Control, Ct, 0, ""}, BothWaysCase{"EAcute", Qt::Key_Eacute, NoMod, 0, ""},
        BothWaysCase{"NoKey", 0, Ct, 0, ""}),
    [](const auto &info) { return CaseName({info.param.name}); });

// Tries all 65536 values that fit in sixteen bits. Where one decodes to a key, encoding must give
// back the same number, so no two stored values can share a key with its modifiers.
TEST(ShortcutBothWays, EveryStoredValueWithAKeyComesBackFromThatKey) {
    int withKey = 0;
    for (int value = 0; value <= 0xFFFF; ++value) {
        const TShortcut s = DecodeShortcut(value);
        if (s.IsEmpty()) {
            EXPECT_TRUE(ShortcutListText(value).isEmpty()) << value;
            continue;
        }
        ++withKey;
        // Asserted, so that a general fault stops at the first value and does not print thousands
        // of failures.
        ASSERT_EQ(EncodeShortcut(s), value) << "value " << value;
        ASSERT_FALSE(ShortcutListText(value).isEmpty()) << value;
    }
    // Each known code with the eight combinations of modifiers.
    EXPECT_EQ(withKey, (12 + 10 + 26 + 15 + 15 + 11) * 8);
}

} // namespace
