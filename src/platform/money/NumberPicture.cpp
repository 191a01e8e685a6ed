/*
 * Renders a number in two passes over a picture section: Analyse counts the placeholders,
 * Decompose rounds the value's decimal digits to that count, and FormatSection walks the section
 * again, merging digits with literal text. FormatFloat chooses the section, and the PictureInfo
 * and digits it hands on must belong to that same section. FormatQuantity sits on top: it either
 * passes the picture through or builds one with more decimals. The helpers share no state, but all
 * three scans of a picture must treat quotes alike.
 */
#include "platform/money/NumberPicture.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- number
// pictures

namespace {

struct PictureInfo {
    int intPlaceholders = 0;
    int minInt = 0; // placeholders from the first "0" before the point
    int decPlaceholders = 0;
    int minDec = 0; // up to the last "0" after the point
    bool thousands = false;
};

bool IsQuote(QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); }

// Returns at least one section, even for an empty picture, so callers may take element 0
// unchecked. "0;" gives two sections, the second empty.
QStringList SplitSections(const QString &picture) {
    QStringList sections;
    QString current;
    // A null quote means outside quoted text. Only the same mark closes it, so an apostrophe
    // inside "..." is plain text, and an unclosed quote runs to the end.
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        // The quote marks stay in the section, because Analyse and FormatSection need them to tell
        // literal text from placeholders.
        current += c;
    }
    sections << current;
    return sections;
}

PictureInfo Analyse(const QString &section) {
    PictureInfo info;
    QChar quote;
    bool afterPoint = false;
    int firstZero = -1;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            info.thousands = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                // Remembers how many placeholders stand before the first "0". In "#,##0" that is 3
                // of 4, so minInt becomes 1; in "0##" it is 0 of 3, so all three digits are
                // forced.
                if (c == QLatin1Char('0') && firstZero < 0) firstZero = info.intPlaceholders;
                ++info.intPlaceholders;
            } else {
                ++info.decPlaceholders;
                // The last "0" wins, so any "#" before it is forced too: "0.#0#" gives minDec 2 of
                // 3 decimals.
                if (c == QLatin1Char('0')) info.minDec = info.decPlaceholders;
            }
        }
    }
    info.minInt = firstZero < 0 ? 0 : info.intPlaceholders - firstZero;
    return info;
}

// Adds one to a string of decimal digits ("999" becomes "1000").
void IncrementDigits(QString &digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = QLatin1Char('0');
    }
    digits.prepend(QLatin1Char('1'));
}

struct DecimalDigits {
    QString intPart; // no leading zeros; empty for zero
    QString frac;    // exactly the requested decimals
    bool zero = true;
};

// The magnitude's digits from its 15 significant digits, rounded half away
// from zero to the given decimals. Working on the decimal digits keeps 1.005
// at 1.01, as it is written, rather than at the binary 1.00499...
DecimalDigits Decompose(double magnitude, int decimals) {
    const QString e = QString::number(magnitude, 'e', 14); // "d.ddddddddddddddde+xx"
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    const QString mantissa = e.left(ePos).remove(QLatin1Char('.'));
    // The exponent counts places after the first digit, hence the 1: 1234.5 has exponent 3 and
    // four integer digits. Zero or less means the value is below one.
    const int intLen = e.mid(ePos + 1).toInt() + 1;
    QString ip, fp;
    if (intLen > 0) {
        // Beyond 15 integer digits the mantissa runs out, and zeros fill the remaining places.
        ip = mantissa.left(intLen).leftJustified(intLen, QLatin1Char('0'));
        fp = mantissa.mid(intLen);
    } else {
        // Restores the zeros after the point: 0.05 has exponent -2, so intLen is -1 and one "0"
        // goes before the mantissa's 5.
        fp = QString(-intLen, QLatin1Char('0')) + mantissa;
    }
    if (fp.size() > decimals) {
        const bool up = fp[decimals] >= QLatin1Char('5');
        fp.truncate(decimals);
        if (up) {
            // Both parts are joined so a carry can cross the point. 9.995 at two decimals becomes
            // "999", then "1000"; splitting from the right gives "10" and "00" although the string
            // grew.
            QString all = ip + fp;
            IncrementDigits(all);
            ip = all.left(all.size() - decimals);
            fp = all.right(decimals);
        }
    }
    fp = fp.leftJustified(decimals, QLatin1Char('0'));
    qsizetype lead = 0;
    while (lead < ip.size() && ip[lead] == QLatin1Char('0')) ++lead;
    DecimalDigits d;
    d.intPart = ip.mid(lead);
    d.frac = fp;
    // Judged after rounding, so 0.004 at two decimals counts as zero.
    d.zero = d.intPart.isEmpty() && std::all_of(fp.begin(), fp.end(), [](QChar c) { return c == QLatin1Char('0'); });
    return d;
}

QString FormatSection(const QString &section, const PictureInfo &info, const DecimalDigits &digits, bool minus) {
    QString intDigits = digits.intPart;
    if (intDigits.size() < info.minInt) intDigits = intDigits.rightJustified(info.minInt, QLatin1Char('0'));
    QString frac = digits.frac;
    while (frac.size() > info.minDec && frac.endsWith(QLatin1Char('0'))) frac.chop(1);

    const int len = int(intDigits.size());
    // Negative when the number has more digits than the picture has places: 1234 under "#0" gives
    // -2.
    const int offset = info.intPlaceholders - len; // placeholders that get no digit
    QString out;
    auto emitDigit = [&](int i) {
        out += intDigits[i];
        // Grouping counts the digits still to come, not the placeholders, so the comma's position
        // in the picture does not matter.
        const int rest = len - 1 - i;
        if (info.thousands && rest > 0 && rest % 3 == 0) out += QLatin1Char(',');
    };
    auto emitAllIntDigits = [&] {
        for (int i = 0; i < len; ++i) emitDigit(i);
    };

    QChar quote;
    bool afterPoint = false;
    int intIndex = 0, decIndex = 0;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            // With no placeholder before the point, the integer digits would have no place to
            // appear; 12.5 under ".00" still reads "12.50".
            if (info.intPlaceholders == 0) emitAllIntDigits();
            // No decimals left means no point: 2 under "0.##" reads "2".
            if (!frac.isEmpty()) out += QLatin1Char('.');
        } else if (c == QLatin1Char(',')) {
            // a switch, not a character of the output
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                // The first placeholder also takes the surplus digits, so none are lost: 1234
                // under "#0" emits "12" here, then one digit for each placeholder.
                if (intIndex == 0)
                    for (int i = 0; i < -offset; ++i) emitDigit(i);
                const int i = intIndex - offset;
                if (i >= 0 && i < len) emitDigit(i);
                ++intIndex;
            } else {
                if (decIndex < frac.size()) out += frac[decIndex];
                ++decIndex;
            }
        } else {
            out += c;
        }
    }
    // The sign goes before any leading literal text, not directly before the digits.
    if (minus) out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

QString FirstPictureSection(const QString &picture) { return SplitSections(picture)[0]; }

int PictureDecimals(const QString &section) { return Analyse(section).decPlaceholders; }

QString FormatFloat(const QString &picture, double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (picture.isEmpty()) return QString::number(value, 'g', 15);

    const QStringList sections = SplitSections(picture);
    const PictureInfo first = Analyse(sections[0]);
    // The first section's decimals decide whether the value is zero, before its sign is looked at:
    // -0.004 under "0.00;(0.00);-" takes the third section.
    const DecimalDigits rounded = Decompose(std::fabs(value), first.decPlaceholders);
    if (rounded.zero && sections.size() >= 3 && !sections[2].isEmpty()) {
        const PictureInfo info = Analyse(sections[2]);
        // Formats a true zero, since the third section may have more decimals than the first and
        // would otherwise show the remainder.
        return FormatSection(sections[2], info, Decompose(0.0, info.decPlaceholders), false);
    }
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        const PictureInfo info = Analyse(sections[1]);
        // Rounded afresh because this section may have its own number of decimals. An empty second
        // section falls through to the first, with a minus sign.
        return FormatSection(sections[1], info, Decompose(std::fabs(value), info.decPlaceholders), false);
    }
    return FormatSection(sections[0], first, rounded, value < 0 && !rounded.zero);
}

QString FormatQuantity(const QString &picture, double value) {
    const QString section = FirstPictureSection(picture);
    const int shown = PictureDecimals(section);
    // The decimals the quantity holds, at the four it is kept to.
    const qint64 tenThousandths = std::llround(std::fabs(value) * 10000.0);
    int held = 4;
    // Drops trailing zeros: 0.35 is 3500, then 350, then 35, leaving held at 2. The held > 0 test
    // ends the loop for zero.
    for (qint64 rest = tenThousandths; held > 0 && rest % 10 == 0; rest /= 10) --held;
    if (held <= shown) return FormatFloat(picture, value);
    const int decimals = std::max(held, 3);
    // The picture's own integer part and grouping, with those decimals.
    const qsizetype point = section.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? section : section.left(point);
    // Makes a quantity below one keep its leading zero: "#" becomes "#0", so 0.35 reads "0.350"
    // and not ".350".
    if (!integer.contains(QLatin1Char('0'))) integer += QLatin1Char('0');
    return FormatFloat(integer + QLatin1Char('.') + QString(decimals, QLatin1Char('0')), value);
}
