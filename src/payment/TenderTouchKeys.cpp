#include "payment/TenderTouchKeys.h"

#include "platform/ini/IniFile.h"

#include <utility>

namespace payment {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

QString Field(const QStringList &fields, int n, const QString &def) { return n < fields.size() ? fields[n] : def; }

} // namespace

TKeyMapRow ParseKeyMapRow(const QString &entry) {
    TKeyMapRow row;
    row.Entry = entry;
    if (entry.isEmpty()) return row;
    const QStringList f = entry.split(QLatin1Char('|'));
    row.Shown = Field(f, 0, S("F")) == QLatin1String("T");
    const QString count = Field(f, 1, S("1"));
    row.Keys = count == QLatin1String("1") ? 1 : count == QLatin1String("2") ? 2 : 3;
    return row;
}

TKeyMapKey ParseKeyMapKey(const QString &entry) {
    TKeyMapKey key;
    if (entry.isEmpty()) return key;
    const QStringList f = entry.split(QLatin1Char('|'));
    key.Code = Field(f, 1, QString()).trimmed();
    key.Colour = Field(f, 2, key.Colour);
    key.Caption = Field(f, 3, QString());
    key.CaptionColour = Field(f, 4, key.CaptionColour);
    key.FontName = Field(f, 5, key.FontName);
    bool ok = false;
    const int size = Field(f, 6, S("12")).trimmed().toInt(&ok);
    key.FontSize = ok && size > 0 ? size : 12;
    key.Bold = Field(f, 7, S("0")).trimmed() == QLatin1String("1");
    key.Param = Field(f, 8, QString());
    return key;
}

TKeyHint SplitKeyHint(const QString &hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0) return {hint.trimmed(), QString()};
    return {hint.left(bar).trimmed(), hint.mid(bar + 1)};
}

std::vector<TKeySpan> RowSpans(int keys) {
    if (keys == 1) return {{0, 333}};
    if (keys == 2) return {{0, 167}, {167, 167}};
    return {{0, 111}, {111, 111}, {222, 111}};
}

std::optional<unsigned> KeyMapColour(const QString &text) {
    static const std::pair<const char *, unsigned> names[] = {
        {"clBlack", 0x000000},      {"clMaroon", 0x800000},  {"clGreen", 0x008000},     {"clOlive", 0x808000},
        {"clNavy", 0x000080},       {"clPurple", 0x800080},  {"clTeal", 0x008080},      {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},     {"clRed", 0xFF0000},     {"clLime", 0x00FF00},      {"clYellow", 0xFFFF00},
        {"clBlue", 0x0000FF},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},      {"clWhite", 0xFFFFFF},
        {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0},     {"clMedGray", 0xA4A0A0},
        {"clBtnFace", 0xF0F0F0},    {"clWindow", 0xFFFFFF},  {"clWindowText", 0x000000}};
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const auto &[name, rgb] : names)
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return rgb;
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // The high byte marks system colours and palette entries, which a key
    // map cannot name by number.
    if (!ok || v < 0 || v > 0xFFFFFF) return std::nullopt;
    const unsigned bgr = unsigned(v);
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

TTenderKeyLayout LayoutTenderKeys(TIniFile &keyMap, const TFunctionBar &bar) {
    TTenderKeyLayout layout;
    const QString section = kTenderKeyMapSection;
    layout.SectionFound = keyMap.SectionExists(section);
    for (int r = 0; r < kTenderKeyRows; ++r) {
        const TKeyMapRow row =
            ParseKeyMapRow(keyMap.ReadString(section, S("PANEL") + QString::number(r + 1), QString()));
        layout.Rows[size_t(r)] = row;
        if (!row.Shown) continue;
        const std::vector<TKeySpan> spans = RowSpans(row.Keys);
        for (size_t i = 0; i < spans.size(); ++i) {
            const size_t k = size_t(3 * r) + i;
            layout.Visible[k] = true;
            layout.Spans[k] = spans[i];
        }
    }
    for (int k = 0; k < kTenderKeys; ++k) {
        const QString name = S("P") + QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0'));
        TKeyMapKey key = ParseKeyMapKey(keyMap.ReadString(section, name, QString()));
        // The keys of functions with a function-bar button show only where
        // that button shows for the cashier.
        const QString &c = key.Code;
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
        if (button && !*button) layout.Visible[size_t(k)] = false;
        layout.Keys[size_t(k)] = std::move(key);
    }
    layout.Cancel = ParseKeyMapKey(keyMap.ReadString(section, S("P98"), QString()));
    layout.Paid = ParseKeyMapKey(keyMap.ReadString(section, S("P99"), QString()));
    return layout;
}

namespace {

struct TCodeRow {
    const char *Code;
    TTenderTouchFunction::TKind Kind;
    const char *Action;
};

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

std::optional<Currency> FastCashAmount(const QString &param) {
    QString t = param.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !(v > 0)) return std::nullopt;
    return Currency::FromDouble(v);
}

} // namespace payment
