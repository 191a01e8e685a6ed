/*
 * Ties the actions of the sales screen to the key codes and function buttons kept in an ini file.
 * The captions serve both as ini keys and, by their position, as the index into the loaded
 * shortcuts, so these two uses must stay in step. EnsureFunctionKeySection writes zeros when the
 * section is absent and otherwise loads what is there. A stored number is then decoded into a key
 * with modifiers, from which come either the combined toolkit value or the text to show.
 */
#include "screen/ScreenFunctionKeys.h"

#include "platform/ini/IniFile.h"

namespace {

// The modifiers sit in the top three bits of a stored value and the key in its low byte, so 0x4041
// is Ctrl with key 0x41, the letter A.
constexpr int kShift = 0x2000, kCtrl = 0x4000, kAlt = 0x8000;

// The number pad's keys that have a toolkit key of their own.
int KeypadKey(int vk) {
    // Code 0x65 gives Key_5, the same toolkit key as the digit 5 of the main block. Only the
    // keypad flag set in DecodeShortcut tells the two apart.
    if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + (vk - 0x60);
    switch (vk) {
    case 0x6A: return Qt::Key_Asterisk;
    case 0x6B: return Qt::Key_Plus;
    case 0x6D: return Qt::Key_Minus;
    case 0x6E: return Qt::Key_Period;
    case 0x6F: return Qt::Key_Slash;
    // 0 means "not a number pad key" and sends DecodeShortcut on to MainKey.
    default: return 0;
    }
}

// Keys of the main block; the punctuation keys as on a US keyboard.
int MainKey(int vk) {
    // The toolkit numbers its function keys without gaps, so an offset is enough: 0x74 is 4 past
    // 0x70 and gives F5. Digits and letters below work the same way.
    if (vk >= 0x70 && vk <= 0x7B) return Qt::Key_F1 + (vk - 0x70);
    if (vk >= 0x30 && vk <= 0x39) return Qt::Key_0 + (vk - 0x30);
    if (vk >= 0x41 && vk <= 0x5A) return Qt::Key_A + (vk - 0x41);
    switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    case 0xBA: return Qt::Key_Semicolon;
    case 0xBB: return Qt::Key_Equal;
    case 0xBC: return Qt::Key_Comma;
    case 0xBD: return Qt::Key_Minus;
    case 0xBE: return Qt::Key_Period;
    case 0xBF: return Qt::Key_Slash;
    case 0xC0: return Qt::Key_QuoteLeft;
    case 0xDB: return Qt::Key_BracketLeft;
    case 0xDC: return Qt::Key_Backslash;
    case 0xDD: return Qt::Key_BracketRight;
    case 0xDE: return Qt::Key_Apostrophe;
    // A code in neither table ends as 0, which DecodeShortcut turns into an empty shortcut.
    default: return 0;
    }
}

// The toolkit's portable name of a key that DecodeShortcut gives.
QString KeyName(int qtKey) {
    // The reverse of the offset in MainKey: the key 4 past Key_F1 is named "F5".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return QStringLiteral("F%1").arg(qtKey - Qt::Key_F1 + 1);
    switch (qtKey) {
    case Qt::Key_Backspace: return QStringLiteral("Backspace");
    case Qt::Key_Tab: return QStringLiteral("Tab");
    case Qt::Key_Return: return QStringLiteral("Return");
    case Qt::Key_Escape: return QStringLiteral("Esc");
    case Qt::Key_Space: return QStringLiteral("Space");
    case Qt::Key_PageUp: return QStringLiteral("PgUp");
    case Qt::Key_PageDown: return QStringLiteral("PgDown");
    case Qt::Key_End: return QStringLiteral("End");
    case Qt::Key_Home: return QStringLiteral("Home");
    case Qt::Key_Left: return QStringLiteral("Left");
    case Qt::Key_Up: return QStringLiteral("Up");
    case Qt::Key_Right: return QStringLiteral("Right");
    case Qt::Key_Down: return QStringLiteral("Down");
    case Qt::Key_Insert: return QStringLiteral("Ins");
    case Qt::Key_Delete: return QStringLiteral("Del");
    default: break;
    }
    // Letters, digits and punctuation are named by their character.
    if (qtKey > 0x20 && qtKey < 0x7F) return QString(QChar(qtKey));
    // Not reached for a key that DecodeShortcut gives; a new key in MainKey outside the printable
    // range needs its own name above.
    return QString();
}

} // namespace

const QStringList &ScreenActionCaptions() {
    // LoadFunctionKeyShortcuts stores one shortcut per caption in this order, and ShortcutOf looks
    // up by the same position. Each text is also the key in the ini file, so changing one makes
    // its saved shortcut read as 0. A caption added later needs no entry in existing files, for
    // the same reason.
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

// Kept apart from ScreenActionCaptions, so no shortcut is written or read for it and ShortcutOf
// gives 0.
const QStringList &ScreenMenuOnlyCaptions() {
    static const QStringList captions = {QStringLiteral("Customer Details")};
    return captions;
}

// Sets each action to 0, also one that already has a key, so it must not run over a section whose
// settings are to be kept.
void WriteDefaultFunctionKeys(TIniFile &kelv) {
    for (const QString &caption : ScreenActionCaptions()) kelv.WriteInteger(kFunctionKeySection, caption, 0);
}

int TFunctionKeys::ShortcutOf(const QString &caption) const {
    const qsizetype i = ScreenActionCaptions().indexOf(caption);
    // Covers both an unknown caption and a shortcut list shorter than the captions; 0 is also what
    // DecodeShortcut takes as no shortcut.
    return i >= 0 && i < shortcuts.size() ? shortcuts.at(i) : 0;
}

TFunctionKeys LoadFunctionKeyShortcuts(const TIniFile &kelv) {
    TFunctionKeys keys;
    keys.useFunctionButtons = kelv.ReadBool(kFunctionButtonSection, QStringLiteral("USE FUNCTION BUTTON"), false);
    // The button settings are read once, before the captions are gone through, with button b at
    // index b - 1.
    QStringList buttonValues;
    // Only buttons 1 to 8 are ever looked for on a screen.
    for (int b = 1; b <= 8; ++b) buttonValues << kelv.ReadString(kFunctionButtonSection, QString::number(b), QString());
    for (const QString &caption : ScreenActionCaptions()) {
        // Must stay ahead of the continue below: a caption without an added entry would shift the
        // shortcuts of those after it.
        keys.shortcuts << kelv.ReadInteger(kFunctionKeySection, caption, 0);
        if (!keys.useFunctionButtons || caption.isEmpty()) continue;
        // The match is exact, including case and inner blanks. A caption set on buttons 2 and 5
        // gets both numbers, in rising order.
        for (int b = 1; b <= 8; ++b)
            if (buttonValues.at(b - 1) == caption) keys.buttons[caption] << b;
    }
    return keys;
}

TFunctionKeys EnsureFunctionKeySection(TIniFile &kelv) {
    // The presence of the section decides, not its content, so an incomplete section is not filled
    // up; captions it lacks read as 0.
    if (kelv.SectionExists(kFunctionKeySection)) return LoadFunctionKeyShortcuts(kelv);
    WriteDefaultFunctionKeys(kelv);
    TFunctionKeys keys;
    // Same length as the captions, so that ShortcutOf works without reading back what was just
    // written.
    keys.shortcuts = QList<int>(ScreenActionCaptions().size(), 0);
    keys.defaultsWritten = true;
    return keys;
}

// Example: 0x6070 passes the check, its low byte 0x70 is F1, and 0x6000 holds both the Shift and
// the Ctrl bit, so the result is Ctrl+Shift+F1. A value outside the encoding gives an empty
// shortcut rather than a partly decoded one.
TShortcut DecodeShortcut(int value) {
    // The encoding is 16 bits wide and leaves bits 8 to 12 unused.
    if (value <= 0 || value > 0xFFFF || (value & 0x1F00) != 0) return {};
    const int vk = value & 0xFF;
    TShortcut s;
    // The two tables share no code, so a main block key cannot be taken for a number pad key here.
    if (const int key = KeypadKey(vk)) {
        s.qtKey = key;
        s.keypad = true;
    } else {
        s.qtKey = MainKey(vk);
    }
    // Comes before the modifiers are set, so a value such as 0x4000, Ctrl without a key, is empty
    // too.
    if (s.qtKey == 0) return {};
    s.shift = (value & kShift) != 0;
    s.ctrl = (value & kCtrl) != 0;
    s.alt = (value & kAlt) != 0;
    return s;
}

int TShortcut::Combined() const {
    if (qtKey == 0) return 0;
    // The toolkit's modifier bits lie above its key codes, so they can be joined by OR without
    // changing the key.
    int combined = qtKey;
    if (shift) combined |= Qt::ShiftModifier;
    if (ctrl) combined |= Qt::ControlModifier;
    if (alt) combined |= Qt::AltModifier;
    if (keypad) combined |= Qt::KeypadModifier;
    return combined;
}

// 0x6070 becomes "Ctrl+Shift+F1" and 0x4065, with its number pad key, "Ctrl+Num+5". A value that
// cannot be decoded gives an empty text.
QString ShortcutText(int value) {
    const TShortcut s = DecodeShortcut(value);
    if (s.IsEmpty()) return QString();
    // The toolkit's order of modifiers.
    QString text;
    if (s.ctrl) text += QStringLiteral("Ctrl+");
    if (s.alt) text += QStringLiteral("Alt+");
    if (s.shift) text += QStringLiteral("Shift+");
    if (s.keypad) text += QStringLiteral("Num+");
    return text + KeyName(s.qtKey);
}
