/*
 * Finds the touch key map's file, reads it into a TTouchKeyMap, repairs unusable values, writes it
 * back, and names the functions its keys may call. Keys and rows stay as text with fields split by
 * bars; EntryField, ParseRowEntry, ColourRgb and FontSizeOf take out the parts on demand.
 * TouchKeyMapInUse picks the path, ReadTouchKeyMap loads without checking, and RepairTouchKeyMap
 * then corrects the copy in memory. Two fixed tables, of colours and of function codes, back the
 * lookups.
 */
#include "shell/TouchKeyMapFile.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace keymap {

namespace {

QString KmS(const char *text) { return QString::fromLatin1(text); }

struct TKmNamedColour {
    const char *Name;
    // Red in the high byte, 0xRRGGBB. Numbers in the file run the other way round, blue first;
    // ColourRgb and ColourText swap them.
    unsigned Rgb;
    TSystemColour System;
};

// The sixteen standard colours first (the names a colour is written by),
// then the extra fixed colours and the system colours a file may hold. The
// system colours' values are the desktop's usual ones, for a reader with no
// palette at hand.
const TKmNamedColour kKmColours[] = {
    {"clBlack", 0x000000, TSystemColour::None},
    {"clMaroon", 0x800000, TSystemColour::None},
    {"clGreen", 0x008000, TSystemColour::None},
    {"clOlive", 0x808000, TSystemColour::None},
    {"clNavy", 0x000080, TSystemColour::None},
    {"clPurple", 0x800080, TSystemColour::None},
    {"clTeal", 0x008080, TSystemColour::None},
    {"clGray", 0x808080, TSystemColour::None},
    {"clSilver", 0xC0C0C0, TSystemColour::None},
    {"clRed", 0xFF0000, TSystemColour::None},
    {"clLime", 0x00FF00, TSystemColour::None},
    {"clYellow", 0xFFFF00, TSystemColour::None},
    {"clBlue", 0x0000FF, TSystemColour::None},
    {"clFuchsia", 0xFF00FF, TSystemColour::None},
    {"clAqua", 0x00FFFF, TSystemColour::None},
    {"clWhite", 0xFFFFFF, TSystemColour::None},
    {"clMoneyGreen", 0xC0DCC0, TSystemColour::None},
    {"clSkyBlue", 0xA6CAF0, TSystemColour::None},
    {"clCream", 0xFFFBF0, TSystemColour::None},
    {"clMedGray", 0xA4A0A0, TSystemColour::None},
    {"clBtnFace", 0xF0F0F0, TSystemColour::ButtonFace},
    {"clBtnText", 0x000000, TSystemColour::ButtonText},
    {"clBtnShadow", 0xA0A0A0, TSystemColour::ButtonShadow},
    {"clBtnHighlight", 0xFFFFFF, TSystemColour::ButtonHighlight},
    {"cl3DDkShadow", 0x696969, TSystemColour::DarkShadow},
    {"cl3DLight", 0xE3E3E3, TSystemColour::Light},
    {"clWindow", 0xFFFFFF, TSystemColour::Window},
    {"clWindowText", 0x000000, TSystemColour::WindowText},
    {"clWindowFrame", 0x646464, TSystemColour::DarkShadow},
    {"clBackground", 0x000000, TSystemColour::Background},
    {"clAppWorkSpace", 0xABABAB, TSystemColour::Mid},
    {"clMenu", 0xF0F0F0, TSystemColour::Background},
    {"clMenuBar", 0xF0F0F0, TSystemColour::Background},
    {"clMenuText", 0x000000, TSystemColour::WindowText},
    {"clMenuHighlight", 0x3399FF, TSystemColour::Highlight},
    {"clHighlight", 0x0078D7, TSystemColour::Highlight},
    {"clHighlightText", 0xFFFFFF, TSystemColour::HighlightText},
    {"clHotLight", 0x0066CC, TSystemColour::Link},
    {"clGrayText", 0x6D6D6D, TSystemColour::GrayText},
    {"clInfoBk", 0xFFFFE1, TSystemColour::InfoBack},
    {"clInfoText", 0x000000, TSystemColour::InfoText},
    {"clActiveCaption", 0x99B4D1, TSystemColour::Highlight},
    {"clInactiveCaption", 0xBFCDDB, TSystemColour::Mid},
    {"clCaptionText", 0x000000, TSystemColour::HighlightText},
    {"clInactiveCaptionText", 0x434E54, TSystemColour::WindowText},
    {"clGradientActiveCaption", 0xB9D1EA, TSystemColour::Highlight},
    {"clGradientInactiveCaption", 0xD7E4F2, TSystemColour::Mid},
    {"clActiveBorder", 0xB4B4B4, TSystemColour::ButtonFace},
    {"clInactiveBorder", 0xF4F7FC, TSystemColour::ButtonFace},
    {"clScrollBar", 0xC8C8C8, TSystemColour::ButtonFace},
};
// Must match the number of standard rows at the head of the table. ColourText stops there, so
// 0xF0F0F0 is written as a number, not as clBtnFace, and a fixed colour never turns into a system
// colour.
constexpr int kKmStandardColours = 16;

// Ignores case and outer blanks. The pointer leads into the fixed table and stays valid; null
// means no known name, as for numbers and blank text.
const TKmNamedColour *KmFindColour(const QString &text) {
    const QString t = text.trimmed();
    for (const TKmNamedColour &c : kKmColours)
        if (t.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The faces and captions a repaired key falls back to: a blank white key
// with a caption that can be read on it.
const QString kKmRepairFace = QStringLiteral("clWhite");
const QString kKmRepairCaption = QStringLiteral("clBlack");

// Replaces field n, counted from 0, and keeps the others, a closing bar included. A short entry is
// first padded with empty fields: "F|0101" with field 4 set to clBlack becomes "F|0101|||clBlack".
// A negative n is not allowed.
QString KmSetField(const QString &entry, int n, const QString &value) {
    QStringList f = entry.split(QLatin1Char('|'));
    while (f.size() <= n) f << QString();
    f[n] = value;
    return f.join(QLatin1Char('|'));
}

// Replaces unusable values in a key's entry and adds a line for each to the caller's list, which
// must outlive this object.
class TKmRepair {
public:
    explicit TKmRepair(QStringList &problems) : m_problems(problems) {}

    void Colour(const QString &key, const char *what, QString &entry, int field, const QString &def) {
        const QString text = EntryField(entry, field);
        // Blank text passes without a message and stays blank; only text that is there and cannot
        // be read as a colour is replaced.
        if (text.trimmed().isEmpty() || ColourRgb(text)) return;
        // Key A03 with clPink as its colour gives: A03: colour "clPink" is not a colour.
        m_problems << key + KmS(": ") + KmS(what) + KmS(" \"") + text + KmS("\" is not a colour");
        entry = KmSetField(entry, field, def);
    }
    void Size(const QString &key, QString &entry, int field) {
        const QString text = EntryField(entry, field);
        if (text.trimmed().isEmpty() || FontSizeOf(text)) return;
        m_problems << key + KmS(": font size \"") + text + KmS("\" is not a whole number");
        entry = KmSetField(entry, field, QString::number(kDefaultFontSize));
    }
    // Fields 2, 4 and 6 are the key's colour, caption colour and font size. ownFont is false for
    // entries of section A, which end after the caption colour and have no size to check.
    void Key(const QString &key, QString &entry, bool ownFont) {
        Colour(key, "colour", entry, 2, kKmRepairFace);
        Colour(key, "caption colour", entry, 4, kKmRepairCaption);
        if (ownFont) Size(key, entry, 6);
    }

private:
    QStringList &m_problems;
};

} // namespace

QString SectionName(TKeySection section) {
    switch (section) {
    case TKeySection::A: return KmS("KEYMAP A");
    case TKeySection::B: return KmS("KEYMAP B");
    case TKeySection::Payment: break;
    }
    return KmS("KEYMAP PAYMENT");
}

// Numbers count from 1 and take at least two digits: 7 in section B is "B07". Reading and writing
// both use these names, so a change would miss the keys of existing files.
QString KeyName(TKeySection section, int number) {
    const char *prefix = section == TKeySection::A ? "A" : section == TKeySection::B ? "B" : "P";
    return KmS(prefix) + QString::number(number).rightJustified(2, QLatin1Char('0'));
}

// The sections differ in length: A stops after five fields, B has eight, and Payment's closing bar
// adds a ninth, empty one. The caption is empty and its colour equals the key's, so nothing but a
// white face remains.
QString EmptyKeyEntry(TKeySection section) {
    switch (section) {
    case TKeySection::A: return KmS("F||clWhite||clWhite");
    case TKeySection::B: return KmS("F||clWhite||clWhite|MS Sans Serif|12|0");
    case TKeySection::Payment: break;
    }
    return KmS("F||clWhite||clWhite|MS Sans Serif|12|0|");
}

QString EmptyRowEntry() { return KmS("F|1"); }

// Any number but kCancelKey yields the Pay entry. The codes must stay those of the Fixed rows in
// kKmFunctions, or FunctionName no longer finds names for them.
QString FixedKeyDefaultEntry(int number) {
    return number == kCancelKey ? KmS("F|0998|clNavy|Cancel|clWhite|MS Sans Serif|12|0|")
                                : KmS("F|0999|clRed|Pay|clWhite|MS Sans Serif|12|0|");
}

// Blue comes first, so ColourRgb reads this as 0x2F4F4F.
QString DefaultButtonColour() { return KmS("$004F4F2F"); }

// Walks past n bars and returns the text up to the next one, untrimmed. Field 1 of "F|0998|clNavy"
// is "0998"; field 5 is missing and gives empty text, just as a blank field does.
QString EntryField(const QString &entry, int n) {
    if (n < 0) return {};
    qsizetype from = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'), from);
        if (bar < 0) return {};
        from = bar + 1;
    }
    const qsizetype end = entry.indexOf(QLatin1Char('|'), from);
    return end < 0 ? entry.mid(from) : entry.mid(from, end - from);
}

TRowEntry ParseRowEntry(const QString &entry) {
    TRowEntry row;
    // Only a capital T with no blanks around it shows the row; a missing or different mark hides
    // it.
    row.Shown = EntryField(entry, 0) == QLatin1String("T");
    const QString count = EntryField(entry, 1);
    // Everything but an exact 1 or 2 means three keys, blank text included.
    row.Keys = count == QLatin1String("1") ? 1 : count == QLatin1String("2") ? 2 : 3;
    return row;
}

std::vector<TKeySpan> DivideRow(int keys, int rowWidth, int left) {
    // The same rule as in ParseRowEntry: 0, negative or large counts become 3, which also keeps
    // the division below from a zero.
    keys = keys == 1 || keys == 2 ? keys : 3;
    // Halves round up: 333 makes two keys of 167.
    const int width = (rowWidth + keys / 2) / keys;
    std::vector<TKeySpan> spans;
    // Each start is computed from the rounded width, so keys touch without gaps but the row may
    // end a little off: 100 with three keys gives 33 each, 99 in all.
    for (int i = 0; i < keys; ++i) spans.push_back({left + i * width, width});
    return spans;
}

TSystemColour SystemColourOf(const QString &text) {
    const TKmNamedColour *c = KmFindColour(text);
    return c ? c->System : TSystemColour::None;
}

// Accepts a name, a hexadecimal number after $ or 0x, or a decimal number, and returns 0xRRGGBB.
// No value means not a colour, which is different from black, a valid 0.
std::optional<unsigned> ColourRgb(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (const TKmNamedColour *c = KmFindColour(t)) return c->Rgb;
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // The high byte marks system colours and palette entries by number,
    // which a key map cannot use.
    if (!ok || v < 0 || v > 0xFFFFFF) return std::nullopt;
    // Swaps the outer bytes and leaves green in place: "$000000FF" and "255" both give 0xFF0000,
    // red.
    const unsigned bgr = unsigned(v);
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// Undoes ColourRgb: a standard name where one fits, otherwise $ and eight digits with blue first.
// 0x2F4F4F has no standard name and becomes "$004F4F2F". Bits above the low 24 are dropped.
QString ColourText(unsigned rgb) {
    rgb &= 0xFFFFFF;
    for (int i = 0; i < kKmStandardColours; ++i)
        if (kKmColours[i].Rgb == rgb) return KmS(kKmColours[i].Name);
    const unsigned bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    return QLatin1Char('$') + QStringLiteral("%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

QStringList StandardColourNames() {
    QStringList names;
    for (int i = 0; i < kKmStandardColours; ++i) names << KmS(kKmColours[i].Name);
    return names;
}

// Outer blanks are allowed, fractions and units are not: " 12 " gives 12, while "12.5", "12pt",
// "0" and blank text give no value.
std::optional<int> FontSizeOf(const QString &text) {
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    if (!ok || size <= 0) return std::nullopt;
    return size;
}

// Starts as a complete blank map. ReadTouchKeyMap relies on this, since whatever stands here is
// what it passes as the default for a key absent from the file.
TTouchKeyMap::TTouchKeyMap() : FontName(kDefaultFontName), FontSize(QString::number(kDefaultFontSize)) {
    A.fill(EmptyKeyEntry(TKeySection::A));
    BRows.fill(EmptyRowEntry());
    B.fill(EmptyKeyEntry(TKeySection::B));
    PayRows.fill(EmptyRowEntry());
    Pay.fill(EmptyKeyEntry(TKeySection::Payment));
    Cancel = FixedKeyDefaultEntry(kCancelKey);
    Paid = FixedKeyDefaultEntry(kPayKey);
}

// Takes the texts over as they are, even unreadable colours; run RepairTouchKeyMap on the result
// before using them.
TTouchKeyMap ReadTouchKeyMap(const TIniFile &file) {
    TTouchKeyMap map;
    const QString a = SectionName(TKeySection::A), b = SectionName(TKeySection::B),
                  p = SectionName(TKeySection::Payment);
    map.FontName = file.ReadString(a, KmS("FONTNAME"), map.FontName);
    map.FontSize = file.ReadString(a, KmS("FONTSIZE"), map.FontSize);
    bool ok = false;
    // Any whole number other than 0 switches bold on, "-1" too; text such as "True" is no number
    // and leaves it off.
    const int bold = file.ReadString(a, KmS("BOLD"), KmS("0")).toInt(&ok);
    map.Bold = ok && bold != 0;
    const auto readKeys = [&](const QString &section, TKeySection kind, auto &keys) {
        for (size_t i = 0; i < keys.size(); ++i) keys[i] = file.ReadString(section, KeyName(kind, int(i) + 1), keys[i]);
    };
    const auto readRows = [&](const QString &section, auto &rows) {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = file.ReadString(section, KmS("PANEL") + QString::number(i + 1), rows[i]);
    };
    readKeys(a, TKeySection::A, map.A);
    readRows(b, map.BRows);
    readKeys(b, TKeySection::B, map.B);
    readRows(p, map.PayRows);
    readKeys(p, TKeySection::Payment, map.Pay);
    // Cancel and Pay lie in the payment section like the numbered keys, but in fields of their own
    // rather than in the Pay array.
    map.Cancel = file.ReadString(p, KeyName(TKeySection::Payment, kCancelKey), map.Cancel);
    map.Paid = file.ReadString(p, KeyName(TKeySection::Payment, kPayKey), map.Paid);
    return map;
}

// Uses the same sections and names as ReadTouchKeyMap; a change to one must be made in the other,
// or a saved map comes back with defaults.
void WriteTouchKeyMap(const TTouchKeyMap &map, TIniFile &file) {
    const QString a = SectionName(TKeySection::A), b = SectionName(TKeySection::B),
                  p = SectionName(TKeySection::Payment);
    file.WriteString(a, KmS("FONTNAME"), map.FontName);
    file.WriteString(a, KmS("FONTSIZE"), map.FontSize);
    file.WriteString(a, KmS("BOLD"), map.Bold ? KmS("1") : KmS("0"));
    const auto writeKeys = [&](const QString &section, TKeySection kind, const auto &keys) {
        for (size_t i = 0; i < keys.size(); ++i) file.WriteString(section, KeyName(kind, int(i) + 1), keys[i]);
    };
    const auto writeRows = [&](const QString &section, const auto &rows) {
        for (size_t i = 0; i < rows.size(); ++i)
            file.WriteString(section, KmS("PANEL") + QString::number(i + 1), rows[i]);
    };
    writeKeys(a, TKeySection::A, map.A);
    writeRows(b, map.BRows);
    writeKeys(b, TKeySection::B, map.B);
    writeRows(p, map.PayRows);
    writeKeys(p, TKeySection::Payment, map.Pay);
    file.WriteString(p, KeyName(TKeySection::Payment, kCancelKey), map.Cancel);
    file.WriteString(p, KeyName(TKeySection::Payment, kPayKey), map.Paid);
}

// Changes the map in memory and not the file. One line comes back per replaced value, none when
// all could be used; blank values count as usable.
QStringList RepairTouchKeyMap(TTouchKeyMap &map) {
    QStringList problems;
    TKmRepair repair(problems);
    if (!map.FontSize.trimmed().isEmpty() && !FontSizeOf(map.FontSize)) {
        problems << KmS("FONTSIZE: font size \"") + map.FontSize + KmS("\" is not a whole number");
        map.FontSize = QString::number(kDefaultFontSize);
    }
    for (size_t i = 0; i < map.A.size(); ++i) repair.Key(KeyName(TKeySection::A, int(i) + 1), map.A[i], false);
    for (size_t i = 0; i < map.B.size(); ++i) repair.Key(KeyName(TKeySection::B, int(i) + 1), map.B[i], true);
    for (size_t i = 0; i < map.Pay.size(); ++i) repair.Key(KeyName(TKeySection::Payment, int(i) + 1), map.Pay[i], true);
    repair.Key(KeyName(TKeySection::Payment, kCancelKey), map.Cancel, true);
    repair.Key(KeyName(TKeySection::Payment, kPayKey), map.Paid, true);
    return problems;
}

QString RepairMessage(const QStringList &problems) {
    if (problems.isEmpty()) return {};
    return KmS("The touch key map TS/keymap.ini has values the till cannot use; these keys show their default look:") +
           KmS("\r\n") + problems.join(KmS("\r\n"));
}

QString TouchKeyMapPath(const QString &home) { return QDir(home).filePath(KmS("TS/keymap.ini")); }
QString DefaultTouchKeyMapPath(const QString &home) { return QDir(home).filePath(KmS("TS/default_keymap.ini")); }

// Copies the default map into place when the till has none yet. An existing file is left alone
// whatever it holds. The path comes back even when nothing could be copied, so it is no proof that
// the file exists.
QString EnsureTouchKeyMap(const QString &home) {
    const QString keyMap = TouchKeyMapPath(home);
    if (!QFileInfo::exists(keyMap)) {
        const QString defaults = DefaultTouchKeyMapPath(home);
        // Without either file every key reads empty; the copy's failure says
        // nothing more than that.
        if (QFileInfo::exists(defaults)) QFile::copy(defaults, keyMap);
    }
    return keyMap;
}

namespace {

// One of the three sections is enough to count as a key map.
bool HoldsKeyMap(const TIniFile &file) {
    for (TKeySection section : {TKeySection::A, TKeySection::B, TKeySection::Payment})
        if (file.SectionExists(SectionName(section))) return true;
    return false;
}

} // namespace

TKeyMapInUse TouchKeyMapInUse(const QString &home) {
    // Comes before the first test so that a new till gets its copy and then uses its own file.
    const QString keyMap = EnsureTouchKeyMap(home);
    if (HoldsKeyMap(TIniFile(keyMap))) return {keyMap, false};
    const QString defaults = DefaultTouchKeyMapPath(home);
    // Reached when the till's own file has none of the sections. The true marks that the defaults
    // stand in for it; when they hold no key map either, the own path is returned.
    if (HoldsKeyMap(TIniFile(defaults))) return {defaults, true};
    return {keyMap, false};
}

QString DefaultKeysShownLine() {
    return KmS("The default keys of TS/default_keymap.ini are shown until the key map is set up again in the key "
               "map editor.");
}

// ---- function codes

namespace {

using G = TFunctionGroup;
// The code identifies a function, not the name: "Customer Address" stands at 0910 and 0916. Codes
// are text, leading zero included, and OfferedFunctions keeps the order of the rows.
const TKeyFunction kKmFunctions[] = {
    {"0101", "Price Level", G::Sales},
    {"0102", "Change Shift", G::Sales},
    {"0103", "Select Order", G::Sales},
    {"0104", "New Sales", G::Sales},
    {"0105", "Sales Remark", G::Sales},
    {"0106", "Void All", G::Sales},
    {"0107", "Transaction Void", G::Sales},
    {"0108", "VAT Zero Rated", G::Sales},
    {"0109", "Sales Discount", G::Sales},
    {"0110", "Sub Total", G::Sales},
    {"0111", "EPay Gateway", G::Sales},
    {"0201", "Sales Person", G::ItemPage1},
    {"0202", "Search By Code", G::ItemPage1},
    {"0203", "Search Item By Code", G::ItemPage1},
    {"0204", "Search Item By Short Desc", G::ItemPage1},
    {"0205", "Search Item By Long Desc", G::ItemPage1},
    {"0206", "Search Item By Other Desc", G::ItemPage1},
    {"0207", "Search By Group", G::ItemPage1},
    {"0208", "Search By Category", G::ItemPage1},
    {"0209", "Search By Dept.", G::ItemPage1},
    {"0210", "Search By Brand", G::ItemPage1},
    {"0211", "Search By Multi Barcode", G::ItemPage1},
    {"0212", "Free Of Charge", G::ItemPage1},
    {"0213", "Non Found SKU", G::ItemPage1},
    {"0214", "Refund", G::ItemPage1},
    {"0215", "PWP", G::ItemPage1},
    {"0216", "BIR SW/PW Disc(%)", G::ItemPage1},
    {"0217", "BIR SW Disc(%)", G::ItemPage1},
    {"0218", "BIR PW Disc(%)", G::ItemPage1},
    {"0219", "Price Change", G::ItemPage2},
    {"0220", "Item Price Disc", G::ItemPage2},
    {"0221", "Item Disc (%)", G::ItemPage2},
    {"0222", "Item Disc ($)", G::ItemPage2},
    {"0223", "Vendor Voucher (%)", G::ItemPage2},
    {"0224", "Vendor Voucher ($)", G::ItemPage2},
    {"0225", "Item Desc", G::ItemPage2},
    {"0226", "Item Remark", G::ItemPage2},
    {"0227", "Void Item", G::ItemPage2},
    {"0228", "Item Validate", G::ItemPage2},
    {"0229", "Serial Number", G::ItemPage2},
    {"0301", "No Sales", G::CashMgmt},
    {"0302", "Receive Amount", G::CashMgmt},
    {"0303", "Paid Out", G::CashMgmt},
    {"0304", "Safe Drop", G::CashMgmt},
    {"0401", "Select Customer", G::Customer},
    {"0402", "Reset Customer", G::Customer},
    {"0403", "Customer Details", G::Customer},
    {"0404", "Customer Payment", G::Customer},
    {"0405", "Customer Redemption", G::Customer},
    {"0501", "Recall Receipt", G::Receipt},
    {"0502", "Reprint Receipt", G::Receipt},
    {"0503", "Change Payment ", G::Receipt},
    // The sales screen logs off on 0602 and runs the clocker on 0603.
    {"0602", "Log Off", G::User},
    {"0603", "Attendance Clocker", G::User},
    {"0701", "Search Qty ", G::Enquiry},
    {"0702", "Price Enquiry", G::Enquiry},
    {"0703", "Serial# Enquiry", G::Enquiry},
    {"0901", "Deposit", G::Tender},
    {"0902", "Suspend", G::Tender},
    {"0903", "Complete Deposit", G::Tender},
    {"0904", "SubTotal Disc(%-)", G::Tender},
    {"0905", "SubTotal Disc(-)", G::Tender},
    {"0906", "Premium(%+)", G::Tender},
    {"0907", "Premium(+)", G::Tender},
    {"0908", "SubTotal Disc Void", G::Tender},
    {"0909", "Foreign Currency", G::Tender},
    // The tender screen asks the customer's address on 0910 and the card
    // terminal's customer on 0912.
    {"0910", "Customer Address", G::Tender},
    {"0911", "Fast Tender", G::Tender},
    {"0912", "Select Customer", G::Tender},
    {"0913", "Store Voucher  ( % )", G::Tender},
    {"0914", "Store Voucher  ( - )", G::Tender},
    {"0915", "Gift Voucher", G::Tender},
    {"0916", "Customer Address", G::Tender},
    {"0917", "Tax Exempt All", G::Tender},
    {"0918", "Tax Exempt 1", G::Tender},
    {"0919", "Tax Exempt 2", G::Tender},
    {"0920", "Tax Exempt 3", G::Tender},
    {"0921", "Tax Exempt 4", G::Tender},
    {"0922", "Tax Exempt 1,2", G::Tender},
    {"0923", "Tax Exempt 1,3", G::Tender},
    {"0924", "Tax Exempt 1,4", G::Tender},
    {"0925", "Tax Exempt 2,3", G::Tender},
    {"0998", "Cancel", G::Fixed},
    {"0999", "Pay", G::Fixed},
};

// Payment keys take the Tender group alone, sections A and B everything else. Fixed must be ruled
// out first, or the second test would offer Cancel and Pay in A and B.
bool KmOfferedIn(TKeySection section, TFunctionGroup group) {
    if (group == G::Fixed) return false;
    return section == TKeySection::Payment ? group == G::Tender : group != G::Tender;
}

} // namespace

std::span<const TKeyFunction> KeyFunctions() { return kKmFunctions; }

std::vector<TKeyFunction> OfferedFunctions(TKeySection section) {
    std::vector<TKeyFunction> offered;
    for (const TKeyFunction &f : kKmFunctions)
        if (KmOfferedIn(section, f.Group)) offered.push_back(f);
    return offered;
}

// Both item pages share one caption, so a caption does not lead back to a single group.
QString GroupCaption(TFunctionGroup group) {
    switch (group) {
    case G::Sales: return KmS("SALES");
    case G::ItemPage1:
    case G::ItemPage2: return KmS("ITEM");
    case G::CashMgmt: return KmS("CASH MGMT");
    case G::Customer: return KmS("CUSTOMER");
    case G::Receipt: return KmS("RECEIPT");
    case G::User: return KmS("USER");
    case G::Enquiry: return KmS("ENQUIRY");
    case G::Tender: return KmS("TENDER");
    case G::Fixed: break;
    }
    return KmS("FIXED");
}

// No value for blank text, an unknown code or one that does not belong to the section: "0214" is
// Refund in section A and nothing in Payment.
std::optional<QString> FunctionName(TKeySection section, const QString &code) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return std::nullopt;
    for (const TKeyFunction &f : kKmFunctions) {
        // Compared as text, so "214" does not find "0214".
        if (c != QLatin1String(f.Code)) continue;
        // Cancel and Pay have names in the payment section although OfferedFunctions never lists
        // them.
        if (KmOfferedIn(section, f.Group) || (section == TKeySection::Payment && f.Group == G::Fixed))
            return KmS(f.Name);
    }
    return std::nullopt;
}

} // namespace keymap
