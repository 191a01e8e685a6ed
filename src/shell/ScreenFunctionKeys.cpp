/*
 * Turns keyboard shortcuts between three forms: the 16-bit number kept in the ini file, a Qt key
 * with modifiers, and text. LoadFunctionKeyShortcuts and EnsureFunctionKeySection fetch the
 * numbers in the order of the captions, so position alone ties a shortcut to its action.
 * DecodeShortcut and EncodeShortcut work from the same key table and must stay each other's
 * inverse; both text functions decode first and then name the key.
 */
#include "shell/ScreenFunctionKeys.h"

#include "platform/ini/IniFile.h"

namespace {

// One bit each, above the low byte that holds the key code, so code and modifiers add up without
// touching each other. Ctrl+Shift+F5 is 0x4000 + 0x2000 + 0x74 = 0x6074, stored as 24692.
constexpr int kShift = 0x2000, kCtrl = 0x4000, kAlt = 0x8000;

// The one table between the stored key codes and the toolkit's keys. A code
// is decoded to the first row that is no alias; a key the toolkit reports is
// encoded from any row of it, so the aliases catch what a US keyboard
// reports for a shifted key ("!" for Shift+1) and the second name of a key
// (the number pad's Enter, Shift+Tab). The punctuation keys are those of a
// US keyboard. listName is the key's name in the printed shortcut list;
// null: the key's own character, or the toolkit's name.
struct TShortcutKeyRow {
    int vk;
    int qtKey;
    // Needed because qtKey is not unique: Qt::Key_5 stands in the rows of 0x35 and 0x65, and only
    // this flag tells them apart.
    bool keypad;
    // Set on the extra rows of a code. Decoding skips them, so a code needs exactly one row
    // without it.
    bool alias;
    const char *listName;
    // The toolkit's portable name; null: the key's own character.
    const char *portableName;
};

// Two rows must not share both qtKey and keypad: ShortcutCodeOfKey takes the first match, and the
// later row could never be encoded.
constexpr TShortcutKeyRow kShortcutKeyRows[] = {
    {0x08, Qt::Key_Backspace, false, false, "BkSp", "Backspace"},
    {0x09, Qt::Key_Tab, false, false, "Tab", "Tab"},
    {0x09, Qt::Key_Backtab, false, true, nullptr, nullptr},
    {0x0D, Qt::Key_Return, false, false, "Enter", "Return"},
    {0x0D, Qt::Key_Enter, false, true, nullptr, nullptr},
    {0x1B, Qt::Key_Escape, false, false, "Esc", "Esc"},
    {0x20, Qt::Key_Space, false, false, "Space", "Space"},
    {0x21, Qt::Key_PageUp, false, false, "PgUp", "PgUp"},
    {0x22, Qt::Key_PageDown, false, false, "PgDn", "PgDown"},
    {0x23, Qt::Key_End, false, false, "End", "End"},
    {0x24, Qt::Key_Home, false, false, "Home", "Home"},
    {0x25, Qt::Key_Left, false, false, "Left", "Left"},
    {0x26, Qt::Key_Up, false, false, "Up", "Up"},
    {0x27, Qt::Key_Right, false, false, "Right", "Right"},
    {0x28, Qt::Key_Down, false, false, "Down", "Down"},
    {0x2D, Qt::Key_Insert, false, false, "Ins", "Ins"},
    {0x2E, Qt::Key_Delete, false, false, "Del", "Del"},
    {0x30, Qt::Key_0, false, false, nullptr, nullptr},
    {0x30, Qt::Key_ParenRight, false, true, nullptr, nullptr},
    {0x31, Qt::Key_1, false, false, nullptr, nullptr},
    {0x31, Qt::Key_Exclam, false, true, nullptr, nullptr},
    {0x32, Qt::Key_2, false, false, nullptr, nullptr},
    {0x32, Qt::Key_At, false, true, nullptr, nullptr},
    {0x33, Qt::Key_3, false, false, nullptr, nullptr},
    {0x33, Qt::Key_NumberSign, false, true, nullptr, nullptr},
    {0x34, Qt::Key_4, false, false, nullptr, nullptr},
    {0x34, Qt::Key_Dollar, false, true, nullptr, nullptr},
    {0x35, Qt::Key_5, false, false, nullptr, nullptr},
    {0x35, Qt::Key_Percent, false, true, nullptr, nullptr},
    {0x36, Qt::Key_6, false, false, nullptr, nullptr},
    {0x36, Qt::Key_AsciiCircum, false, true, nullptr, nullptr},
    {0x37, Qt::Key_7, false, false, nullptr, nullptr},
    {0x37, Qt::Key_Ampersand, false, true, nullptr, nullptr},
    {0x38, Qt::Key_8, false, false, nullptr, nullptr},
    {0x38, Qt::Key_Asterisk, false, true, nullptr, nullptr},
    {0x39, Qt::Key_9, false, false, nullptr, nullptr},
    {0x39, Qt::Key_ParenLeft, false, true, nullptr, nullptr},
    {0x60, Qt::Key_0, true, false, nullptr, nullptr},
    {0x61, Qt::Key_1, true, false, nullptr, nullptr},
    {0x62, Qt::Key_2, true, false, nullptr, nullptr},
    {0x63, Qt::Key_3, true, false, nullptr, nullptr},
    {0x64, Qt::Key_4, true, false, nullptr, nullptr},
    {0x65, Qt::Key_5, true, false, nullptr, nullptr},
    {0x66, Qt::Key_6, true, false, nullptr, nullptr},
    {0x67, Qt::Key_7, true, false, nullptr, nullptr},
    {0x68, Qt::Key_8, true, false, nullptr, nullptr},
    {0x69, Qt::Key_9, true, false, nullptr, nullptr},
    {0x6A, Qt::Key_Asterisk, true, false, nullptr, nullptr},
    {0x6B, Qt::Key_Plus, true, false, nullptr, nullptr},
    {0x6D, Qt::Key_Minus, true, false, nullptr, nullptr},
    {0x6E, Qt::Key_Period, true, false, nullptr, nullptr},
    {0x6F, Qt::Key_Slash, true, false, nullptr, nullptr},
    {0x70, Qt::Key_F1, false, false, "F1", "F1"},
    {0x71, Qt::Key_F2, false, false, "F2", "F2"},
    {0x72, Qt::Key_F3, false, false, "F3", "F3"},
    {0x73, Qt::Key_F4, false, false, "F4", "F4"},
    {0x74, Qt::Key_F5, false, false, "F5", "F5"},
    {0x75, Qt::Key_F6, false, false, "F6", "F6"},
    {0x76, Qt::Key_F7, false, false, "F7", "F7"},
    {0x77, Qt::Key_F8, false, false, "F8", "F8"},
    {0x78, Qt::Key_F9, false, false, "F9", "F9"},
    {0x79, Qt::Key_F10, false, false, "F10", "F10"},
    {0x7A, Qt::Key_F11, false, false, "F11", "F11"},
    {0x7B, Qt::Key_F12, false, false, "F12", "F12"},
    {0xBA, Qt::Key_Semicolon, false, false, nullptr, nullptr},
    {0xBA, Qt::Key_Colon, false, true, nullptr, nullptr},
    {0xBB, Qt::Key_Equal, false, false, nullptr, nullptr},
    {0xBB, Qt::Key_Plus, false, true, nullptr, nullptr},
    {0xBC, Qt::Key_Comma, false, false, nullptr, nullptr},
    {0xBC, Qt::Key_Less, false, true, nullptr, nullptr},
    {0xBD, Qt::Key_Minus, false, false, nullptr, nullptr},
    {0xBD, Qt::Key_Underscore, false, true, nullptr, nullptr},
    {0xBE, Qt::Key_Period, false, false, nullptr, nullptr},
    {0xBE, Qt::Key_Greater, false, true, nullptr, nullptr},
    {0xBF, Qt::Key_Slash, false, false, nullptr, nullptr},
    {0xBF, Qt::Key_Question, false, true, nullptr, nullptr},
    {0xC0, Qt::Key_QuoteLeft, false, false, nullptr, nullptr},
    {0xC0, Qt::Key_AsciiTilde, false, true, nullptr, nullptr},
    {0xDB, Qt::Key_BracketLeft, false, false, nullptr, nullptr},
    {0xDB, Qt::Key_BraceLeft, false, true, nullptr, nullptr},
    {0xDC, Qt::Key_Backslash, false, false, nullptr, nullptr},
    {0xDC, Qt::Key_Bar, false, true, nullptr, nullptr},
    {0xDD, Qt::Key_BracketRight, false, false, nullptr, nullptr},
    {0xDD, Qt::Key_BraceRight, false, true, nullptr, nullptr},
    {0xDE, Qt::Key_Apostrophe, false, false, nullptr, nullptr},
    {0xDE, Qt::Key_QuoteDbl, false, true, nullptr, nullptr},
};

// The row a stored code decodes to; null for a code without one.
const TShortcutKeyRow *ShortcutRowOfCode(int vk) {
    // DecodeShortcut handles letters before it asks here; ShortcutListText does not, and takes
    // this null as the sign to name the key by its character.
    if (vk >= 0x41 && vk <= 0x5A) return nullptr; // letters are computed, below
    for (const TShortcutKeyRow &row : kShortcutKeyRows)
        if (row.vk == vk && !row.alias) return &row;
    return nullptr;
}

// The code of a key as the toolkit reports it; 0 for a key without one.
int ShortcutCodeOfKey(int qtKey, bool keypad) {
    // Qt numbers its letter keys in alphabetical order, as the stored codes are, so the distance
    // from A carries over: P is 15 past A and gives 0x50. The keypad flag plays no part for
    // letters.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
    // Aliases count here. The "!" that arrives for Shift+1 finds 0x31, the code of the 1 key; "+"
    // gives 0x6B with the keypad flag and 0xBB without it.
    for (const TShortcutKeyRow &row : kShortcutKeyRows)
        if (row.qtKey == qtKey && row.keypad == keypad) return row.vk;
    // The number pad's keys without a number-pad code of their own (its
    // Enter, and its editing keys with Num Lock off) are the main keys.
    if (keypad) return ShortcutCodeOfKey(qtKey, false);
    return 0;
}

// The toolkit's portable name of a decoded key.
QString ShortcutKeyName(const TShortcut &s) {
    // Number-pad rows have no portable name, so those keys go straight to the character. Qt gives
    // printable keys the value of their character code; a key such as F5 must find its row first,
    // as its value is no character.
    if (!s.keypad)
        for (const TShortcutKeyRow &row : kShortcutKeyRows)
            if (row.qtKey == s.qtKey && !row.keypad && !row.alias && row.portableName)
                return QString::fromLatin1(row.portableName);
    // Letters, digits and punctuation are named by their character.
    return QString(QChar(s.qtKey));
}

} // namespace

// Each caption serves as ini key and as position in TFunctionKeys::shortcuts. Changing its text
// cuts it off from the value stored under the old text, and captions must stay distinct because
// ShortcutOf finds the first match only. The list lives until the program ends, so the reference
// may be kept.
const QStringList &ScreenActionCaptions() {
    static const QStringList captions = {
        QStringLiteral("Help Screen"),
        QStringLiteral("Customer Maintenance"),
        QStringLiteral("Customer Payment"),
        QStringLiteral("Reprint Receipt"),
        QStringLiteral("Transaction Void"),
        QStringLiteral("Eject Page"),
        QStringLiteral("No Sales (O.Drawer)"),
        QStringLiteral("Refund"),
        QStringLiteral("Price Change"),
        QStringLiteral("Recall"),
        QStringLiteral("Search By Code"),
        QStringLiteral("Edit Item"),
        QStringLiteral("Discount (%)"),
        QStringLiteral("Select Salesperson"),
        QStringLiteral("Void Item"),
        QStringLiteral("Void All"),
        QStringLiteral("Receive Amount"),
        QStringLiteral("Paid Out"),
        QStringLiteral("Select Price Level"),
        QStringLiteral("Tender"),
        QStringLiteral("Discount (-)"),
        QStringLiteral("Reset Customer Details"),
        QStringLiteral("Search Qty By PLU/Desc"),
        QStringLiteral("Safe Drop"),
        QStringLiteral("Non Found PLU"),
        QStringLiteral("New Sales"),
        QStringLiteral("Exit"),
        QStringLiteral("Create Walk In Customer"),
        QStringLiteral("Select Customer"),
        QStringLiteral("Calculator"),
        QStringLiteral("Hardware Status"),
        QStringLiteral("Re-Login User"),
        QStringLiteral("Log Off"),
        QStringLiteral("Customer Redemption"),
        QStringLiteral("Validate"),
        QStringLiteral("Printer On/Off"),
        QStringLiteral("Stock Price Enquiry"),
        QStringLiteral("Get Weight"),
        QStringLiteral("Search Item By Code"),
        QStringLiteral("Free Of Charge"),
        QStringLiteral("Add/Edit Item Remark"),
        QStringLiteral("Display Item Photo"),
        QStringLiteral("Search Item By Short Desc"),
        QStringLiteral("Search Item By Long Desc"),
        QStringLiteral("Search Item By Other Desc"),
        QStringLiteral("Purchase With Purchase"),
        QStringLiteral("Vendor Voucher ( % )"),
        QStringLiteral("Vendor Voucher  ( - )"), // two blanks, as the action has it
        QStringLiteral("Copy Item"),
        QStringLiteral("Serial Number"),
        QStringLiteral("Serial Number Enquiry"),
        QStringLiteral("Attendance Clocker"),
        QStringLiteral("Loan Out"),
        QStringLiteral("Loan Return"),
        QStringLiteral("Overall Loan Return"),
        QStringLiteral("Loan Conclude"),
        QStringLiteral("Change Shift"),
        QStringLiteral("Tax Exempt All"),
        QStringLiteral("Tax Exempt 1"),
        QStringLiteral("Tax Exempt 2"),
        QStringLiteral("Tax Exempt 3"),
        QStringLiteral("Tax Exempt 4"),
        QStringLiteral("Tax Exempt 1,2"),
        QStringLiteral("Tax Exempt 1,3"),
        QStringLiteral("Tax Exempt 1,4"),
        QStringLiteral("Tax Exempt 2,3"),
        QStringLiteral("Reset Tax Exempt"),
        QStringLiteral("Search Item By Group"),
        QStringLiteral("Search Item By Category"),
        QStringLiteral("Search Item By Department"),
        QStringLiteral("Search Item By Brand"),
        QStringLiteral("Survey Dialog"),
        QStringLiteral("Search Item By Multiple Barcode"),
        QStringLiteral("Top-up Refund"),
        QStringLiteral("Sales Remark"),
        QStringLiteral("Customer Item Sales History"),
        QStringLiteral("Asterisk"),
        QStringLiteral("Open Member"),
        QStringLiteral("Change Payment Detail"),
        QStringLiteral("Item Price Disc"),
        QStringLiteral("Sales Discount"),
        QStringLiteral("Epay_Gateways"),
        QStringLiteral("BIR SC/PWD Disc(%)"),
        QStringLiteral("BIR SC Disc(%)"),
        QStringLiteral("BIR PWD Disc(%)"),
        QStringLiteral("VAT Zero-Rated"),
        QStringLiteral("Search By Order"),
    };
    return captions;
}

// Kept out of ScreenActionCaptions, so no shortcut is read or written for these and ShortcutOf
// answers 0 for them.
const QStringList &ScreenMenuOnlyCaptions() {
    static const QStringList captions = {QStringLiteral("Customer Details")};
    return captions;
}

int TFunctionKeys::ShortcutOf(const QString &caption) const {
    const qsizetype i = ScreenActionCaptions().indexOf(caption);
    // The size check covers a list shorter than the captions, such as the empty one of a freshly
    // made TFunctionKeys.
    return i >= 0 && i < shortcuts.size() ? shortcuts.at(i) : 0;
}

TFunctionKeys LoadFunctionKeyShortcuts(const TIniFile &kelv) {
    TFunctionKeys keys;
    keys.useFunctionButtons = kelv.ReadBool(kFunctionButtonSection, QStringLiteral("USE FUNCTION BUTTON"), false);
    QStringList buttonValues;
    // Only buttons 1 to 8 are ever looked for on a screen.
    for (int b = 1; b <= 8; ++b) buttonValues << kelv.ReadString(kFunctionButtonSection, QString::number(b), QString());
    keys.shortcuts = ReadFunctionKeys(kelv, kFunctionKeySection, ScreenActionCaptions());
    // The file names a caption for each button; the result lists the buttons for each caption.
    // With "Refund" under both 2 and 5, its entry becomes {2, 5}. A value that is no caption is
    // dropped.
    for (const QString &caption : ScreenActionCaptions()) {
        // With function buttons switched off the map stays empty, whatever the section names. The
        // test for an empty caption keeps unset buttons, which read as empty text, from matching
        // one.
        if (!keys.useFunctionButtons || caption.isEmpty()) continue;
        for (int b = 1; b <= 8; ++b)
            if (buttonValues.at(b - 1) == caption) keys.buttons[caption] << b;
    }
    return keys;
}

TFunctionKeys EnsureFunctionKeySection(TIniFile &kelv) {
    // The presence of the section decides, not its content: one with a few keys missing is read as
    // it is and not filled up here.
    if (kelv.SectionExists(kFunctionKeySection)) return LoadFunctionKeyShortcuts(kelv);
    TFunctionKeys keys;
    keys.shortcuts = WriteDefaultFunctionKeys(kelv, kFunctionKeySection, ScreenActionCaptions());
    keys.defaultsWritten = true;
    return keys;
}

// Splits a stored value into key and modifier bits. 16464 is 0x4050: the low byte 0x50 gives P,
// the bit 0x4000 gives Ctrl.
TShortcut DecodeShortcut(int value) {
    // The encoding is 16 bits wide and leaves bits 8 to 12 unused.
    if (value <= 0 || value > 0xFFFF || (value & 0x1F00) != 0) return {};
    const int vk = value & 0xFF;
    TShortcut s;
    if (vk >= 0x41 && vk <= 0x5A) {
        s.qtKey = Qt::Key_A + (vk - 0x41);
    } else if (const TShortcutKeyRow *row = ShortcutRowOfCode(vk)) {
        s.qtKey = row->qtKey;
        s.keypad = row->keypad;
    } else {
        // A code without a row, such as the 0 left by a bare 0x2000, makes the whole value no
        // shortcut; its modifiers are dropped.
        return {};
    }
    // Set only once a key is known, so that an empty shortcut compares equal to a default
    // TShortcut.
    s.shift = (value & kShift) != 0;
    s.ctrl = (value & kCtrl) != 0;
    s.alt = (value & kAlt) != 0;
    return s;
}

int EncodeShortcut(int qtKey, Qt::KeyboardModifiers modifiers) {
    const int vk = ShortcutCodeOfKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
    // Without this test a modifier pressed alone would be stored as a bare bit with no key.
    if (vk == 0) return 0;
    int value = vk;
    if (modifiers.testFlag(Qt::ShiftModifier)) value += kShift;
    if (modifiers.testFlag(Qt::ControlModifier)) value += kCtrl;
    if (modifiers.testFlag(Qt::AltModifier)) value += kAlt;
    return value;
}

// Uses the overload above, so the key table is searched in one place. A value that decodes to a
// key comes back unchanged: 0x65 becomes Key_5 with keypad and then 0x65 again. An empty shortcut
// gives 0, as no row has key 0.
int EncodeShortcut(const TShortcut &shortcut) {
    Qt::KeyboardModifiers modifiers;
    if (shortcut.shift) modifiers |= Qt::ShiftModifier;
    if (shortcut.ctrl) modifiers |= Qt::ControlModifier;
    if (shortcut.alt) modifiers |= Qt::AltModifier;
    if (shortcut.keypad) modifiers |= Qt::KeypadModifier;
    return EncodeShortcut(shortcut.qtKey, modifiers);
}

// Qt keeps its modifier bits above the key values, so both fit in one integer: Ctrl+P is
// 0x04000000 | 0x50. These are not the stored bits; the result must not go into the ini file or to
// DecodeShortcut.
int TShortcut::Combined() const {
    if (qtKey == 0) return 0;
    int combined = qtKey;
    if (shift) combined |= Qt::ShiftModifier;
    if (ctrl) combined |= Qt::ControlModifier;
    if (alt) combined |= Qt::AltModifier;
    if (keypad) combined |= Qt::KeypadModifier;
    return combined;
}

QString ShortcutText(int value) {
    const TShortcut s = DecodeShortcut(value);
    if (s.IsEmpty()) return QString();
    // The toolkit's order of modifiers.
    QString text;
    // A different order from ShortcutListText: 24692 reads "Ctrl+Shift+F5" here and
    // "Shift+Ctrl+F5" there.
    if (s.ctrl) text += QStringLiteral("Ctrl+");
    if (s.alt) text += QStringLiteral("Alt+");
    if (s.shift) text += QStringLiteral("Shift+");
    // Must come last, next to the key: 8299 is 0x206B and reads "Shift+Num++", where the final
    // plus is the key itself.
    if (s.keypad) text += QStringLiteral("Num+");
    return text + ShortcutKeyName(s);
}

QString ShortcutListText(int value) {
    const TShortcut s = DecodeShortcut(value);
    if (s.IsEmpty()) return QString();
    QString text;
    if (s.shift) text += QStringLiteral("Shift+");
    if (s.ctrl) text += QStringLiteral("Ctrl+");
    if (s.alt) text += QStringLiteral("Alt+");
    // The table's own name wins over the portable one, so 0x08 prints as "BkSp" where ShortcutText
    // says "Backspace".
    if (const TShortcutKeyRow *row = ShortcutRowOfCode(value & 0xFF); row && row->listName)
        return text + QString::fromLatin1(row->listName);
    // Number-pad rows have no listName, so those keys always arrive here: 0x65 becomes "Num+5".
    if (s.keypad) text += QStringLiteral("Num+");
    return text + ShortcutKeyName(s);
}
