/*
 * Reads the payment section of the key map ini into seven rows of three key slots, and turns a
 * key's function code into what the tender screen does. LoadTenderKeyLayout finds the ini file and
 * LayoutTenderKeys reads it: first the rows, which settle position and visibility, then the keys,
 * which can only take visibility away. Entries are text split at "|", and fields cut off at the
 * end take defaults. The code lookup and the list of known codes walk one constant table, so they
 * agree with each other.
 */
#include "payment/TenderTouchKeys.h"

#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "shell/TouchKeyMapFile.h"

#include <utility>

namespace payment {

namespace {

// The default stands in only when the entry is too short to have field n; a field that is there
// but empty comes back empty.
QString Field(const QStringList &fields, int n, const QString &def) { return n < fields.size() ? fields[n] : def; }

} // namespace

TKeyMapRow ParseKeyMapRow(const QString &entry) {
    TKeyMapRow row;
    row.Entry = entry;
    if (entry.isEmpty()) return row;
    const keymap::TRowEntry parsed = keymap::ParseRowEntry(entry);
    row.Shown = parsed.Shown;
    row.Keys = parsed.Keys;
    return row;
}

// Field 0 is not read here. "T|0901|clRed|Deposit" gives code 0901, a red key captioned Deposit,
// and defaults for the rest. A "|" inside a caption would shift every field after it.
TKeyMapKey ParseKeyMapKey(const QString &entry) {
    TKeyMapKey key;
    if (entry.isEmpty()) return key;
    const QStringList f = entry.split(QLatin1Char('|'));
    key.Code = Field(f, 1, QString()).trimmed();
    key.Colour = Field(f, 2, key.Colour);
    key.Caption = Field(f, 3, QString());
    key.CaptionColour = Field(f, 4, key.CaptionColour);
    key.FontName = Field(f, 5, key.FontName);
    key.FontSize = keymap::FontSizeOf(Field(f, 6, S("12"))).value_or(keymap::kDefaultFontSize);
    key.Bold = Field(f, 7, S("0")).trimmed() == QLatin1String("1");
    key.Param = Field(f, 8, QString());
    return key;
}

// Splits at the first bar only, so a parameter may hold bars itself: "0911|50|x" gives code "0911"
// and parameter "50|x". The code is trimmed, the parameter is kept as it stands.
TKeyHint SplitKeyHint(const QString &hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0) return {hint.trimmed(), QString()};
    return {hint.left(bar).trimmed(), hint.mid(bar + 1)};
}

std::vector<TKeySpan> RowSpans(int keys) {
    std::vector<TKeySpan> spans;
    for (const keymap::TKeySpan &s : keymap::DivideRow(keys, keymap::kPayRowWidth)) spans.push_back({s.Left, s.Width});
    return spans;
}

std::optional<unsigned> KeyMapColour(const QString &text) { return keymap::ColourRgb(text); }

TTenderKeyLayout LayoutTenderKeys(TIniFile &keyMap, const TFunctionBar &bar) {
    TTenderKeyLayout layout;
    const QString section = keymap::SectionName(keymap::TKeySection::Payment);
    layout.SectionFound = keyMap.SectionExists(section);
    for (int r = 0; r < kTenderKeyRows; ++r) {
        const TKeyMapRow row =
            ParseKeyMapRow(keyMap.ReadString(section, S("PANEL") + QString::number(r + 1), QString()));
        // Stored before the test for a hidden row, so that a hidden row keeps its entry too.
        layout.Rows[size_t(r)] = row;
        if (!row.Shown) continue;
        const std::vector<TKeySpan> spans = RowSpans(row.Keys);
        for (size_t i = 0; i < spans.size(); ++i) {
            // Row r owns the slots from 3*r on. A third row (r = 2) with two keys fills slots 6
            // and 7 and leaves 8 hidden.
            const size_t k = size_t(3 * r) + i;
            layout.Visible[k] = true;
            layout.Spans[k] = spans[i];
        }
    }
    // Each slot's key is read, even in a hidden row; the key names count from 1, the slots from 0.
    for (int k = 0; k < kTenderKeys; ++k) {
        const QString name = keymap::KeyName(keymap::TKeySection::Payment, k + 1);
        TKeyMapKey key = ParseKeyMapKey(keyMap.ReadString(section, name, QString()));
        // The keys of functions with a function-bar button show only where
        // that button shows for the cashier.
        const QString &c = key.Code;
        // No value means that the code has no function-bar button and the row alone decides.
        std::optional<bool> button;
        if (c == QLatin1String("0901"))
            button = bar.Deposit;
        else if (c == QLatin1String("0902"))
            button = bar.Suspend;
        else if (c == QLatin1String("0904"))
            button = bar.DiscountPcn;
        else if (c == QLatin1String("0905"))
            button = bar.DiscountAmt;
        else if (c == QLatin1String("0908"))
            button = bar.DiscountVoid;
        else if (c == QLatin1String("0912"))
            button = bar.Edc;
        // This only hides: a button that shows does not bring back a key whose row is hidden.
        if (button && !*button) layout.Visible[size_t(k)] = false;
        // c refers into key, so the move has to come after the last use of c.
        layout.Keys[size_t(k)] = std::move(key);
    }
    layout.Cancel = ParseKeyMapKey(keyMap.ReadString(section, S("P98"), QString()));
    layout.Paid = ParseKeyMapKey(keyMap.ReadString(section, S("P99"), QString()));
    return layout;
}

TTenderKeyLayout LoadTenderKeyLayout(const QString &home, const TFunctionBar &bar) {
    const keymap::TKeyMapInUse inUse = keymap::TouchKeyMapInUse(home);
    TIniFile keyMap(inUse.Path);
    TTenderKeyLayout layout = LayoutTenderKeys(keyMap, bar);
    layout.DefaultKeys = inUse.Default;
    return layout;
}

namespace {

struct TCodeRow {
    const char *Code;
    TTenderTouchFunction::TKind Kind;
    const char *Action;
};

// The order here is the order TenderTouchCodes() returns. Codes 0910 and 0916 run the same action,
// so an action name does not lead back to a single code.
const std::vector<TCodeRow> &CodeTable() {
    using K = TTenderTouchFunction::TKind;
    static const std::vector<TCodeRow> table = {
        {"0901", K::Action, "acPymtDeposit"},
        {"0902", K::Action, "acPymtSuspend"},
        {"0903", K::Action, "acPymtCompleteDep"},
        {"0904", K::Action, "acPymtDiscountPcn"},
        {"0905", K::Action, "acPymtDiscountAmt"},
        {"0906", K::Action, "acPymtPremium"},
        {"0907", K::Action, "acPymtPremiumAmt"},
        {"0908", K::Action, "acPymtDiscountVoid"},
        {"0909", K::Action, "acForeignCurr"},
        {"0910", K::Action, "acCustomerAddress"},
        {"0911", K::FastCash, ""},
        {"0912", K::Action, "acPymtSelect_Customer"},
        {"0913", K::Action, "acPymtStoreVoucherPcn"},
        {"0914", K::Action, "acPymtStoreVoucherAmt"},
        {"0915", K::Action, "acPymtGiftVoucher"},
        {"0916", K::Action, "acCustomerAddress"},
        {"0917", K::Action, "acTaxExemptAll"},
        {"0918", K::Action, "acTaxExempt1"},
        {"0919", K::Action, "acTaxExempt2"},
        {"0920", K::Action, "acTaxExempt3"},
        {"0921", K::Action, "acTaxExempt4"},
        {"0922", K::Action, "acTaxExempt12"},
        {"0923", K::Action, "acTaxExempt13"},
        {"0924", K::Action, "acTaxExempt14"},
        {"0925", K::Action, "acTaxExempt23"},
        {"0998", K::Close, ""},
        {"0999", K::Conclude, ""},
    };
    return table;
}

} // namespace

TTenderTouchFunction TenderTouchFunction(const QString &code) {
    const QString c = code.trimmed();
    for (const TCodeRow &row : CodeTable())
        if (c == QLatin1String(row.Code)) return {row.Kind, QString::fromLatin1(row.Action)};
    return {};
}

const std::vector<QString> &TenderTouchCodes() {
    static const std::vector<QString> codes = [] {
        std::vector<QString> all;
        for (const TCodeRow &row : CodeTable()) all.push_back(QString::fromLatin1(row.Code));
        return all;
    }();
    return codes;
}

// Commas are dropped as thousands separators before the conversion: "1,000.50" gives 1000.50.
std::optional<Currency> FastCashAmount(const QString &param) {
    QString t = param.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Written as !(v > 0) so that a NaN is refused as well; v <= 0 would let it through.
    if (!ok || !(v > 0)) return std::nullopt;
    return Currency::FromDouble(v);
}

} // namespace payment
