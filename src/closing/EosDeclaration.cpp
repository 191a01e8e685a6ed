/*
 * Holds the cash a cashier declares by counting notes, and turns the counts into amounts in the
 * local currency. Group 1 takes the local notes and groups 2 and 3 take foreign notes with an
 * exchange rate; each has to be filled before its counts mean anything, because filling a group
 * resets it. A count then sets its row's value, the row values add up to a group sum, and foreign
 * sums are converted when they are asked for. Input problems come back as message text, while a
 * wrong group or row number raises std::out_of_range.
 */
#include "closing/EosDeclaration.h"

#include "platform/data/Database.h"
#include "platform/money/NumberPicture.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A unit value as the settings hold it: a plain decimal number with "." as
// its point. A comma is refused rather than read as a thousands separator,
// so "0,50" can never count as fifty.
std::optional<Currency> UnitValue(const QString &text) {
    // The anchors make the whole trimmed text match: "5", "5." and ".5" pass, while an empty text,
    // "1e3" or "0,50" gives no value.
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch()) return std::nullopt;
    return Currency::Parse(t);
}

// The largest figure a line or a converted group may reach: far above any
// drawer, and low enough that the sum of every line stays exact.
constexpr int64_t LargestRaw = int64_t(1000000000000LL) * Currency::Scale;

QString OutOfRange() { return QStringLiteral("Amount out of range !"); }

// The foreign units as the exchange row holds them ("4100", "0.5").
QString UnitsText(double units) { return QString::number(units, 'g', 15); }

} // namespace

// No result means the code has no row, which SetForeignGroup reports as not found; a row with
// empty figures comes back as zeros and is reported as an invalid rate instead.
std::optional<TEosExchangeRow> ReadEosExchangeRow(TDatabase &appDb, const QString &code) {
    const QVariantList row =
        appDb.SelectKeptRow(QStringLiteral("Select M_LOCAL, M_FOREIGN from MAS_EXCHANGE Where M_CODE = ?"), {code});
    if (row.size() < 2) return std::nullopt;
    // A missing figure reads as 0 and so gives no usable rate.
    return TEosExchangeRow{row[0].isNull() ? 0.0 : row[0].toDouble(), row[1].isNull() ? 0.0 : row[1].toDouble()};
}

// Gives the whole new text after one pad key. With any part selected the old text is dropped
// completely, and a lone "0" is replaced, so "0" then 5 gives "5" while "12" then 5 gives "125".
// Keys other than C and the digits leave the text as it was.
QString EosPadKey(const QString &text, bool partSelected, QChar key) {
    if (key == QLatin1Char('C')) return QString();
    if (key.unicode() < '0' || key.unicode() > '9') return text;
    const QString kept = (partSelected || text == QLatin1String("0")) ? QString() : text;
    return kept + key;
}

TEosDeclaration::TEosDeclaration(bool withDecimals, bool multiCurrency)
    : m_withDecimals(withDecimals), m_multiCurrency(multiCurrency) {}

QString TEosDeclaration::Format(Currency value) const { return FormatFloat(Picture(), value.ToDouble()); }

TEosDeclaration::TGroup &TEosDeclaration::GroupAt(int group) {
    if (group < 1 || group > Groups) throw std::out_of_range("cash declaration group");
    return m_groups[size_t(group - 1)];
}

const TEosDeclaration::TGroup &TEosDeclaration::GroupAt(int group) const {
    if (group < 1 || group > Groups) throw std::out_of_range("cash declaration group");
    return m_groups[size_t(group - 1)];
}

const TEosDeclaration::TRow &TEosDeclaration::RowAt(int group, int row) const {
    if (row < 1 || row > Rows) throw std::out_of_range("cash declaration row");
    return GroupAt(group).rows[size_t(row - 1)];
}

// Sorts before cutting to the number of rows, so when there are too many notes the highest values
// are left out. Counts entered earlier are lost, and an empty list leaves the group hidden.
void TEosDeclaration::SetLocalNotes(std::vector<TEosMoneyNote> notes) {
    // Notes whose value is no number go last, as they would not sort.
    std::stable_sort(notes.begin(), notes.end(), [](const TEosMoneyNote &a, const TEosMoneyNote &b) {
        const auto x = UnitValue(a.Value), y = UnitValue(b.Value);
        if (x && y) return *x < *y;
        return x.has_value() && !y.has_value();
    });
    TGroup &g = m_groups[0];
    g = TGroup{};
    for (size_t i = 0; i < notes.size() && i < size_t(Rows); ++i) {
        TRow &r = g.rows[i];
        r.shown = true;
        r.desc = notes[i].Desc;
        r.unitText = notes[i].Value;
        r.unit = UnitValue(notes[i].Value);
        g.shown = true;
    }
}

void TEosDeclaration::SetForeignGroup(int group, const TEosCurrencySettings &currency,
                                      std::optional<TEosExchangeRow> rate) {
    if (group != 2 && group != 3) throw std::out_of_range("foreign cash declaration group");
    TGroup &g = GroupAt(group);
    g = TGroup{};
    // Outside multi-currency mode only the local currency is declared.
    if (!m_multiCurrency || !currency.Enabled) return;
    g.shown = true;
    g.code = currency.Code;
    if (!rate) {
        g.foreignUnits = QStringLiteral("1");
        g.message = QStringLiteral("Exchange Rate of ") + currency.Code + QStringLiteral(" not found !");
    } else {
        g.foreignUnits = UnitsText(rate->Foreign);
        // The rate is local money per foreign unit: M_LOCAL 1 and M_FOREIGN 4100 give 1/4100.
        // Zero, negative or non-finite figures leave the rate unset, so the group still shows its
        // notes but converts to zero.
        if (std::isfinite(rate->Local) && std::isfinite(rate->Foreign) && rate->Local > 0 && rate->Foreign > 0)
            g.rate = rate->Local / rate->Foreign;
        else
            g.message = QStringLiteral("Invalid Exchange Rate of ") + currency.Code + QStringLiteral(" !");
    }
    for (int i = 0; i < Rows; ++i) {
        // A note without a description leaves a gap instead of moving later notes up, so row
        // numbers keep matching the settings' positions.
        if (currency.NoteDesc[size_t(i)].isEmpty()) continue;
        TRow &r = g.rows[size_t(i)];
        r.shown = true;
        r.desc = currency.NoteDesc[size_t(i)];
        r.unitText = currency.NoteAmt[size_t(i)];
        r.unit = UnitValue(r.unitText);
    }
}

bool TEosDeclaration::GroupShown(int group) const { return GroupAt(group).shown; }
bool TEosDeclaration::RowShown(int group, int row) const { return RowAt(group, row).shown; }
QString TEosDeclaration::RowDesc(int group, int row) const { return RowAt(group, row).desc; }
QString TEosDeclaration::UnitText(int group, int row) const { return RowAt(group, row).unitText; }
int TEosDeclaration::Count(int group, int row) const { return RowAt(group, row).count; }
Currency TEosDeclaration::LineValue(int group, int row) const { return RowAt(group, row).value; }
QString TEosDeclaration::GroupMessage(int group) const { return GroupAt(group).message; }
std::optional<double> TEosDeclaration::Rate(int group) const { return GroupAt(group).rate; }

// An empty result means the count was accepted. When a message is returned the row keeps its count
// but its value is zero, so it adds nothing to the sums.
QString TEosDeclaration::SetCount(int group, int row, int count) {
    RowAt(group, row); // checks both numbers
    TGroup &g = GroupAt(group);
    TRow &r = g.rows[size_t(row - 1)];
    m_recalculated = true;
    r.count = std::clamp(count, 0, MaxCount);
    if (!r.shown) return QString();
    if (!r.unit) {
        r.value = Currency();
        return QStringLiteral("'") + r.unitText + QStringLiteral("' is not a valid floating point value");
    }
    // The product is formed in 128 bits so that it can't overflow before the limit is checked.
    const __int128 raw = __int128(r.unit->Raw()) * r.count;
    if (raw > LargestRaw || raw < -LargestRaw) {
        r.value = Currency();
        return OutOfRange();
    }
    r.value = Currency::FromRaw(int64_t(raw));
    // This has to follow the assignment above, since the conversion sums the stored row values. If
    // the group becomes too large, only the row just entered is set back to zero.
    if (group > 1 && !Converted(group)) {
        r.value = Currency();
        return OutOfRange();
    }
    return QString();
}

// Text that is no whole number counts as 0, and so does one too long for 64 bits. A number that
// can be read is limited to 0 through MaxCount, so "-3" gives 0.
QString TEosDeclaration::SetCountText(int group, int row, const QString &text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    int count = 0;
    if (ok) count = int(std::clamp<qlonglong>(n, 0, MaxCount));
    return SetCount(group, row, count);
}

Currency TEosDeclaration::GroupSum(int group) const {
    const TGroup &g = GroupAt(group);
    Currency sum;
    for (const TRow &r : g.rows)
        if (r.shown) sum += r.value;
    return sum;
}

Currency TEosDeclaration::GroupSubtotal(int group) const {
    const TGroup &g = GroupAt(group);
    if (!g.shown) return Currency();
    if (group == 1) return GroupSum(1);
    return Converted(group).value_or(Currency());
}

// No result means the converted figure is too large. A missing rate gives zero instead, so counts
// in such a group are still accepted without a range message.
std::optional<Currency> TEosDeclaration::Converted(int group) const {
    const TGroup &g = GroupAt(group);
    if (!g.rate) return Currency();
    // The local currency is counted in cents: a converted figure is too.
    const long double cents = std::roundl(static_cast<long double>(GroupSum(group).Raw()) * *g.rate / 100.0L);
    // The range has to be checked before the cast below, because converting a non-finite or too
    // large value to int64_t is undefined.
    if (!std::isfinite(cents) || std::fabs(cents) * 100.0L > static_cast<long double>(LargestRaw)) return std::nullopt;
    return Currency::FromRaw(int64_t(cents) * 100);
}

// The first count in any group switches the headings of all foreign groups to the second form,
// which adds the sum in the foreign currency, not the converted one.
QString TEosDeclaration::Heading(int group) const {
    const TGroup &g = GroupAt(group);
    if (group == 1) return QStringLiteral("USD");
    if (!m_recalculated) return g.code + QStringLiteral(" @") + g.foreignUnits;
    return g.code + QStringLiteral("@") + g.foreignUnits + QStringLiteral(" ") + Format(GroupSum(group));
}

// Each foreign group is rounded to cents before it is added, so the total agrees with the
// subtotals shown per group.
Currency TEosDeclaration::DeclaredTotal() const {
    Currency total = GroupSum(1);
    for (int group = 2; group <= Groups; ++group) total += GroupSubtotal(group);
    return total;
}
