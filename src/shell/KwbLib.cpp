/*
 * Supplies the text, number, date, currency and rounding helpers the rest of the program calls as
 * free functions. Text is converted by two strict parsers, one for floating point and one for
 * 32-bit integers, and the checks and amount parsing build on them. Rounding to cash works on
 * Currency's raw ten-thousandths and turns the result into a double only at the end, so binary
 * noise cannot change a digit. Two file-level settings, the currency symbol and the rounding flag,
 * are shared by later calls, so they must be set before the formatting or rounding that depends on
 * them. Bad input is reported in one of three ways: a message box and false, an EConvertError, or
 * a neutral value.
 */
#include "shell/KwbLib.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

QString g_currencySymbol = QStringLiteral("$");
// Read by RoundCurrency only; RoundCurrencyEx rounds the same way whatever this holds.
bool g_indiaGstRounding = false;

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The platform's text-to-float conversion with a fixed "." as decimal point:
// blanks around, an optional sign, digits with an optional point, an optional
// exponent. No thousand separators.
std::optional<double> TextToFloat(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString s = text.trimmed();
    if (!pattern.match(s).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    // A well-formed text can still be too large: "1e999" passes the pattern and is turned away
    // here.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int32_t> TextToInt32(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString s = text.trimmed();
    if (!pattern.match(s).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    // Parsed as 64 bits first so that the range can be tested: "2147483648" gives no value instead
    // of wrapping to a negative number.
    if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return int32_t(v);
}

int64_t RoundedToInt64(double v) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(v) || std::fabs(v) >= 9223372036854775808.0)
        throw EConvertError(QStringLiteral("Invalid integer value"));
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int64_t(std::llround(v));
}

int64_t VariantToInt64(const QVariant &value) {
    // A database null counts as 0, so callers cannot tell a null from a stored zero.
    if (value.isNull()) return 0;
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) return RoundedToInt64(value.toDouble());
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (ok) return n;
    // Reached by text that is a number but not a whole one: "12.5" fails the integer conversion,
    // reads as 12.5 and comes back as 13.
    const double f = value.toDouble(&ok);
    if (ok) return RoundedToInt64(f);
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
}

// The result fits 64 bits up to n = 18, which is why RoundToMode refuses digits beyond 18 either
// way. A negative n gives 1.
int64_t Pow10(int n) {
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

double RawToDouble(int64_t raw) { return double(raw) / double(Currency::Scale); }

// Rounding amounts RoundCurrency knows, in ten-thousandths.
constexpr int64_t kFiveCents = 500, kTenCents = 1000, kFiftyCents = 5000, kOneUnit = 10000;

// Cash rounding on the exact fixed-point value. T is the value at the scale
// the rounding amount works on: ten times the value for 0.05 and 0.10 (so the
// last cent digit becomes the first decimal d), the value cut to one decimal
// for 0.50 and 1.00 (d is then the tenths digit and r the rest beyond it).
double RoundCurrencyImpl(const QString &method, Currency amount, Currency value, bool halfDown) {
    const QString m = method.toUpper();
    const int64_t a = amount.Raw();
    const int64_t raw = value.Raw();
    // Rule X (0.05 and 0.50) can land on the whole step, on the half step or on the next one; rule
    // Y (0.10 and 1.00) only on the whole step or the next.
    const bool ruleX = a == kFiveCents || a == kFiftyCents;
    const bool ruleY = a == kTenCents || a == kOneUnit;
    // An unknown method or rounding amount must not half-round the value.
    if ((!ruleX && !ruleY) || (m != QLatin1String("U") && m != QLatin1String("D") && m != QLatin1String("N")))
        return value.ToDouble();

    const bool byTenths = a >= kFiftyCents;       // k = 1
    const int64_t unit = byTenths ? 10000 : 1000; // one unit of T, in ten-thousandths
    // The sign follows the value itself: a small negative value whose first
    // decimal is 0 still rounds away from zero on the negative side.
    const int64_t s = raw < 0 ? -1 : 1;
    const int64_t absRaw = raw < 0 ? -raw : raw;
    // For 1.23 at 0.05, raw is 12300 and unit 1000, so w is 12, the decimal part 300 and d 3; "N"
    // then gives 12000 + 500, which is 1.25.
    const int64_t w = raw / unit; // integer part of T, toward zero
    int64_t d;                    // first decimal of |T| when it is a whole digit
    bool dIsDigit;
    int64_t rest;    // r in thousandths of a tenth (k = 1 only)
    int64_t fracOfT; // decimal part of |T| in thousandths
    if (byTenths) {
        d = (absRaw / 1000) % 10;
        dIsDigit = true;
        rest = absRaw % 1000;
        fracOfT = d * 100;
    } else {
        fracOfT = absRaw % 1000;
        d = fracOfT / 100;
        // False when the value has digits beyond the cent, as in 1.234; most rules then leave the
        // value alone.
        dIsDigit = fracOfT % 100 == 0;
        rest = 0;
    }
    // Both q and next carry the value's sign, so the branches below serve negative values without
    // a case of their own: -1.23 at 0.05 with "N" gives -12000 - 500, or -1.25.
    const int64_t q = s * a; // q / k, in ten-thousandths
    const int64_t whole = w * unit;
    const int64_t next = (w + s) * unit;

    int64_t carry = 0;
    // The tenths digit alone would hide a remainder here: 1.03 and 1.53 look like exact 1.0 and
    // 1.5. Under "U" the remainder adds one more rounding amount, so at 0.50 1.03 becomes 1.50,
    // and 1.53 gets its carry further down and becomes 2.00. Under "D" and "N" 1.03 becomes 1.00.
    if (byTenths && rest > 0 && (d == 0 || d == 5)) {
        if (m == QLatin1String("U")) carry = q;
        if (d == 0) return RawToDouble(whole + carry);
    }
    // The value already lies on a whole step. This must come after the remainder test above,
    // because for 0.50 and 1.00 the fraction leaves the remainder out.
    if (fracOfT == 0) return value.ToDouble();
    if (!dIsDigit && ruleX) return value.ToDouble();

    if (ruleX) {
        if (m == QLatin1String("N")) {
            if (d <= 2) return RawToDouble(whole);
            // A 7 in the tenths needs the remainder to decide: at 0.50, 1.74 stays at 1.50, while
            // 1.75 adds the amount twice and reaches 2.00. At 0.05 the remainder is 0, so 1.27
            // gives 1.25.
            if (d <= 7) return RawToDouble(whole + q + ((d == 7 && rest >= 500) ? q : 0));
            return RawToDouble(next);
        }
        // At 0.05, 1.22 goes up to 1.25 and 1.26 to 1.30; a value already on the half step, 1.25,
        // stays.
        if (m == QLatin1String("U")) return RawToDouble(d <= 5 ? whole + q + carry : next);
        return RawToDouble(d <= 4 ? whole : whole + q); // "D"
    }

    if (m == QLatin1String("N")) {
        if (!dIsDigit) return value.ToDouble();
        // halfDown changes an exact half only: at 1.00, 1.50 becomes 1.00 with it and 2.00
        // without, while 1.51 has a remainder and becomes 2.00 either way.
        if (d <= 4 || (halfDown && d == 5 && rest == 0)) return RawToDouble(whole);
        return RawToDouble(next);
    }
    // "U" and "D" take any decimal part of T from 0.1 to 0.9.
    if (fracOfT < 100 || fracOfT > 900) return value.ToDouble();
    return RawToDouble(m == QLatin1String("U") ? next : whole);
}

} // namespace

// ---------------------------------------------------------------- text

QString StrLeft(const QString &text, int n) { return n <= 0 ? QString() : text.left(n); }

// Only the low 16 bits of the count are used, so 65537 takes one character and -1 takes up to
// 65535.
QString LeftChars(const QString &text, int n) { return StrLeft(text, n & 0xFFFF); }

QString StrRight(const QString &text, int n) { return n <= 0 ? QString() : text.right(n); }

// Positions count from 1, as in the flag and digit helpers below; anything lower starts at the
// first character, and one past the end gives an empty text.
QString StrFrom(const QString &text, int position) {
    if (position < 1) position = 1;
    return position > text.size() ? QString() : text.mid(position - 1);
}

QString Replicate(const QString &fill, int n) { return n <= 0 ? QString() : fill.repeated(n); }

QString Spaces(int n) { return Replicate(QStringLiteral(" "), n); }

QString PadRight(const QString &text, int width, const QString &fill) {
    // A text that is too long is cut to its first characters. The fill is repeated once per
    // missing position, so the result has exactly the given width only when fill is a single
    // character.
    if (text.size() > width) return StrLeft(text, width);
    return text + Replicate(fill, width - int(text.size()));
}

QString PadLeft(const QString &text, int width, const QString &fill) {
    // Even here the beginning is kept, so "12345" at width 3 becomes "123"; figures must therefore
    // go through FigureText, which widens the field first.
    if (text.size() > width) return StrLeft(text, width);
    return Replicate(fill, width - int(text.size())) + text;
}

QString PadCenter(const QString &text, int width, const QString &fill) {
    if (text.size() > width) return StrLeft(text, width);
    // The left side gets the smaller half: "abc" at width 6 has one fill before it and two after.
    QString result = Replicate(fill, (width - int(text.size())) / 2) + text;
    // With an empty fill the text would never grow and the loop below would not end.
    if (fill.isEmpty()) return result;
    while (result.size() < width) result += fill;
    return result;
}

QString FigureText(const TFigure &figure) {
    return PadLeft(figure.text, std::max(figure.width, int(figure.text.size())));
}

namespace {

// The figures, each whole, and the room they take from the label.
QString Figures(std::initializer_list<TFigure> figures, int &overflow) {
    overflow = 0;
    QString tail;
    for (const TFigure &f : figures) {
        // Only excess counts; a figure shorter than its field does not give room back to make up
        // for a longer one.
        overflow += std::max(0, int(f.text.size()) - f.width);
        tail += FigureText(f);
    }
    return tail;
}

} // namespace

QString FigureRow(const QString &label, int labelWidth, std::initializer_list<TFigure> figures) {
    int overflow = 0;
    const QString tail = Figures(figures, overflow);
    // The label gives up what the figures need, which keeps the columns aligned at the right edge:
    // with a label width of 20 and "1234567" in a field of 5, the label gets 18 and the row stays
    // 25 wide. Once the label is used up, the row grows.
    return PadRight(label, std::max(0, labelWidth - overflow)) + tail;
}

QString RightFigureRow(const QString &label, int labelWidth, std::initializer_list<TFigure> figures) {
    int overflow = 0;
    const QString tail = Figures(figures, overflow);
    return PadLeft(label, std::max(0, labelWidth - overflow)) + tail;
}

// Unlike PadLeft, a number wider than the field stays whole.
QString PadNumber(int64_t value, int width, QChar fill) { return QString::number(value).rightJustified(width, fill); }

QString ReplaceAll(const QString &text, const QString &find, const QString &replacement) {
    // An empty search text would match between all characters, so it is treated as nothing to
    // replace.
    if (find.isEmpty()) return text;
    QString result = text;
    return result.replace(find, replacement);
}

// Replaces until no occurrence is left, including those a replacement creates: "aaaa" with "aa" to
// "a" ends as "a", where the single pass of ReplaceAll gives "aa".
QString StrReplace(const QString &text, const QString &find, const QString &replacement) {
    if (find.isEmpty()) return text;
    // Searching again would never end: every replacement brings find back.
    if (replacement.contains(find)) return ReplaceAll(text, find, replacement);
    QString result = text;
    qsizetype at = result.indexOf(find);
    while (at >= 0) {
        result.replace(at, find.size(), replacement);
        // The text before the replaced place held no occurrence, so a new one
        // can start at most find.size() - 1 characters before its end.
        at = result.indexOf(find, std::max<qsizetype>(0, at - find.size() + 1));
    }
    return result;
}

// The index counts from 0. Empty pieces are kept, so an empty result can mean either an empty
// piece, as at index 1 of "a,,b", or an index past the end.
QString GetToken(const QString &text, const QString &separator, int index) {
    if (index < 0) return QString();
    if (separator.isEmpty()) return index == 0 ? text : QString();
    const QStringList pieces = text.split(separator);
    return index < pieces.size() ? pieces.at(index) : QString();
}

int IndexOfText(const QString &text, const QStringList &list) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QChar BoolDigit(bool value) { return value ? QLatin1Char('1') : QLatin1Char('0'); }

bool FlagIsOn(const QString &flags, int width, int position) {
    // An empty text stands for width flags that are all off; a text that is not empty is used at
    // its own length.
    const QString f = flags.isEmpty() ? Replicate(QStringLiteral("0"), width) : flags;
    return position >= 1 && position <= f.size() && f.at(position - 1) == QLatin1Char('1');
}

QString SetFlagChar(const QString &flags, int width, int position, QChar value) {
    QString f = flags.isEmpty() ? Replicate(QStringLiteral("0"), width) : flags;
    if (position < 1) return f;
    // Setting a flag past the end fills the gap with "0": "1" with position 3 set to "1" becomes
    // "101". An empty text with width 5 and position 2 becomes "01000".
    if (f.size() < position) f = PadRight(f, position, QStringLiteral("0"));
    f[position - 1] = value;
    return f;
}

int DigitAt(const QString &text, int position) {
    if (position < 1 || position > text.size()) return -1;
    const QChar c = text.at(position - 1);
    return IsAsciiDigit(c) ? c.unicode() - '0' : -1;
}

QString ByteToHex(uint8_t value) { return QStringLiteral("%1").arg(uint(value), 2, 16, QLatin1Char('0')).toUpper(); }

// ---------------------------------------------------------------- numbers

bool IsNumber(const QString &text) {
    // Looks at the characters only: an empty text and "1.2.3" pass and a sign does not.
    // IsFloatText tells whether the text really converts.
    for (QChar c : text)
        if (!IsAsciiDigit(c) && c != QLatin1Char('.')) return false;
    return true;
}

bool IsWholeNumber(const QString &text) { return IsNumber(text) && !text.contains(QLatin1Char('.')); }

bool AllDigits(const QString &text) {
    // An empty text passes, so callers that need digits must check the length too, as
    // StrToDateByPicture does.
    for (QChar c : text)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

// A single character converts to a number only when it is a digit.
bool IsAllNumeric(const QString &text) { return AllDigits(text); }

bool IsIntegerText(const QString &text) { return TextToFloat(text) && TextToInt32(text); }

bool IsFloatText(const QString &text) { return TextToFloat(text).has_value(); }

double ParseAmount(const QString &text) {
    QString s = text.trimmed();
    // Blanks and commas go wherever they stand, so "1,234.50" and "1 234.50" both give 1234.5.
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char(','));
    const auto v = TextToFloat(s);
    if (!v) throw EConvertError(QStringLiteral("Conversion Error !"));
    return *v;
}

bool IsValidAmount(const QString &text) {
    const QString invalid = QStringLiteral("Invalid Amount !");
    double v;
    try {
        v = ParseAmount(QString(text).remove(QLatin1Char(',')));
    } catch (const EConvertError &) {
        ui::ShowInfo(invalid + QStringLiteral("\nConversion Error"));
        return false;
    }
    // Only the upper end is limited: 99,000,000 itself and negative amounts pass.
    if (v > 99000000.0) {
        ui::ShowInfo(invalid);
        return false;
    }
    return true;
}

bool IsValidWeight(const QString &text) {
    const QString invalid = QStringLiteral("Invalid Weight !");
    const auto v = TextToFloat(text);
    // Commas are not removed here as they are for amounts, so "1,000" is refused as a weight.
    if (!v) {
        ui::ShowInfo(invalid + QStringLiteral("\nConversion Error"));
        return false;
    }
    if (*v > 9999999.99) {
        ui::ShowInfo(invalid);
        return false;
    }
    return true;
}

bool DecimalsWithin(double value, int n) {
    if (!std::isfinite(value)) {
        ui::ShowError(QStringLiteral("Convertion Error !"));
        return false;
    }
    // 15 significant digits, as the value is shown, so 0.1 + 0.2 counts as 0.3.
    const QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    const QString mantissa = e < 0 ? s : s.left(e);
    // Small values print with an exponent: 0.00001 is "1e-05", with no written decimals and
    // exponent -5, which counts as 5 decimals.
    const int exponent = e < 0 ? 0 : s.mid(e + 1).toInt();
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    const qsizetype written = point < 0 ? 0 : mantissa.size() - point - 1;
    return std::max<qsizetype>(0, written - exponent) <= n;
}

bool FloatBetween(double value, double low, double high) { return low <= value && value <= high; }

bool TimeBetween(const QTime &time, const QTime &from, const QTime &to) {
    // Compared in whole seconds with both ends included, so 17:00:00.500 is still within a range
    // ending at 17:00:00. A range whose start is later than its end matches nothing; it does not
    // run over midnight.
    auto secs = [](const QTime &t) { return t.msecsSinceStartOfDay() / 1000; };
    return secs(from) <= secs(time) && secs(time) <= secs(to);
}

bool TimeBetween(const QDateTime &time, const QDateTime &from, const QDateTime &to) {
    // The dates are ignored; only the times of day are compared.
    return TimeBetween(time.time(), from.time(), to.time());
}

int NullToInt(const QVariant &value) {
    const int64_t v = VariantToInt64(value);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    return int(v);
}

double NullToFloat(const QVariant &value) {
    if (value.isNull()) return 0.0;
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
    return v;
}

int64_t NullToInt64(const QVariant &value) { return VariantToInt64(value); }

int64_t TruncToInt(double value) { return RoundedToInt64(std::trunc(value)); }

// The range test must come first, since shifting a 32-bit word by 32 or more is undefined.
bool BitIsSet(uint32_t word, int n) { return n >= 0 && n < 32 && (word >> n) & 1u; }

// ---------------------------------------------------------------- dates, words

int DateMonth(const QDate &date) { return date.month(); }
int DateDay(const QDate &date) { return date.day(); }
int DateYear(const QDate &date) { return date.year(); }

QString DateToMDY(const QDate &date) {
    if (!date.isValid()) throw EConvertError(QStringLiteral("Invalid date"));
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate StrToDateByPicture(const QString &text, const QString &picture) {
    const EConvertError notADate(QStringLiteral("'%1' is not a valid date").arg(text));
    if (text.size() != picture.size()) throw notADate;
    const QString pic = picture.toUpper();
    // Finds where the letter first stands in the picture and reads that many characters of the
    // text from there. The separators are not compared, and a letter absent from the picture or a
    // non-digit raises the error.
    auto number = [&](QChar letter, int length) {
        const qsizetype at = pic.indexOf(letter);
        const QString part = text.mid(at, length);
        if (at < 0 || part.size() != length || !AllDigits(part)) throw notADate;
        return part.toInt();
    };
    const int day = number(QLatin1Char('D'), 2);
    const int month = number(QLatin1Char('M'), 2);
    int year;
    // Two-digit years belong to six-character pictures only, with 50 read as 2050 and 51 as 1951.
    // A longer picture needs four year digits, so "DD/MM/YY" is refused.
    if (text.size() == 6) {
        year = number(QLatin1Char('Y'), 2);
        year += year <= 50 ? 2000 : 1900;
    } else {
        year = number(QLatin1Char('Y'), 4);
    }
    const QDate date(year, month, day);
    if (!date.isValid()) throw notADate;
    return date;
}

QString NetAmountInWords(Currency amount, const QString &dollarWord, const QString &centsWord) {
    // Whole part and cents are both cut from one formatted text, so they cannot disagree about
    // rounding.
    const QString text = FormatFloat(QStringLiteral("#0.00"), amount.ToDouble());
    QString words = AmountInWords(text.left(text.size() - 3).toInt()) + QLatin1Char(' ') + dollarWord;
    const QString cents = text.right(2);
    if (cents != QLatin1String("00"))
        words += QStringLiteral(" and ") + AmountInWords(cents.toInt()) + QLatin1Char(' ') + centsWord;
    return words.left(155);
}

QString AmountInWords(int32_t n) {
    static const char *const ones[] = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                                       "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                                       "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    static const char *const tens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                       "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    struct Scale {
        int64_t size;
        const char *word;
    };
    // "Bllion" is the word as it has always been printed on the program's
    // amounts in words.
    static const Scale scales[] = {
        {1000000000, " Bllion "}, {1000000, " Million "}, {1000, " Thousand "}, {100, " Hundred"}};

    QString words = n < 0 ? QStringLiteral("Minus ") : QString();
    // Widened before the sign changes, because the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    int64_t a = n < 0 ? -int64_t(n) : int64_t(n);
    for (const Scale &scale : scales) {
        if (a >= scale.size) {
            // The recursion gets a quotient of at least 1, so "Minus" and "zero" cannot turn up
            // inside the words. 1234 runs as "One Thousand", "Two Hundred", then "Thirty" and
            // "Four".
            words += AmountInWords(int32_t(a / scale.size)) + QLatin1String(scale.word);
            a %= scale.size;
        }
    }
    // " Hundred" ends without a blank and the other scale words with one; this leaves exactly one
    // before the tens.
    if (a > 0 && !words.isEmpty()) words = words.trimmed() + QLatin1Char(' ');
    if (a > 19) {
        words += QLatin1String(tens[a / 10]) + QLatin1Char(' ');
        a %= 10;
    }
    if (a > 0) words += QLatin1String(ones[a]);
    words = words.trimmed();
    return words.isEmpty() ? QStringLiteral("zero") : words;
}

void SetCurrencySymbol(const QString &symbol) { g_currencySymbol = symbol; }

QString CurrencySymbol() { return g_currencySymbol; }

QString CurrencyText(Currency value, int decimals, bool withSymbol) {
    // The sign is taken after rounding, so -0.001 at two decimals is "$0.00".
    QString digits = value.ToString(decimals);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    // Commas go in from right to left, so an insertion does not move the places still to come:
    // 1234567.89 gets one at 4, then at 1. Stopping at 0 avoids a leading comma.
    for (qsizetype at = (point < 0 ? digits.size() : point) - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    QString text = (negative ? QStringLiteral("-") : QString()) + g_currencySymbol + digits;
    if (!withSymbol && !g_currencySymbol.isEmpty()) text.remove(g_currencySymbol);
    return text;
}

// ---------------------------------------------------------------- rounding

void SetIndiaGstRounding(bool on) { g_indiaGstRounding = on; }

bool IndiaGstRounding() { return g_indiaGstRounding; }

Currency RoundAmount(int decimals, Currency value) {
    if (decimals >= 4) return value;
    // Work on the exact fixed-point value: a unit of the last kept place is
    // 10^(4 - decimals) ten-thousandths.
    if (4 - decimals > 30) return Currency();
    __int128 unit = 1;
    // For 1.236 at two decimals the unit is 100: 12360 becomes 124 units, or 12400. Negative
    // decimals go on to tens and hundreds.
    for (int i = decimals; i < 4; ++i) unit *= 10;
    const __int128 rounded = __int128(DivRoundHalfAway(value.Raw(), unit)) * unit;
    if (rounded > std::numeric_limits<int64_t>::max() || rounded < std::numeric_limits<int64_t>::min())
        throw EConvertError(QStringLiteral("Amount out of range"));
    return Currency::FromRaw(int64_t(rounded));
}

double RoundCurrency(const QString &method, Currency amount, Currency value) {
    return RoundCurrencyImpl(method, amount, value, g_indiaGstRounding);
}

double RoundCurrencyEx(const QString &method, bool enabled, Currency amount, Currency value) {
    if (!enabled) return value.ToDouble();
    return RoundCurrencyImpl(method, amount, value, false);
}

double TruncCents(double x) {
    // x * 100 taken to four decimals first, so 4.35 is 435 cents and not the
    // 434.99999... of its binary form.
    const int64_t cents = Currency::FromDouble(x * 100).Raw() / Currency::Scale;
    return double(cents) / 100.0;
}

double RoundCents(double x) {
    const Currency hundredfold = Currency::FromDouble(x * 100);
    const int64_t cents = hundredfold.Raw() / Currency::Scale;
    // Taking the rest to two decimals first lets 0.0995 of a cent count as a tenth. So 4.351 has
    // 435 cents and a rest of 0.10, and becomes 4.36; 4.3505 has a rest of 0.05 and stays at 4.35.
    const Currency fraction = RoundAmount(2, hundredfold - Currency(static_cast<long long>(cents)));
    // One tenth of a cent already counts as a whole cent.
    if (fraction.Abs().Raw() >= Currency::Scale / 10) return double(cents + (x > 0 ? 1 : -1)) / 100.0;
    return double(cents) / 100.0;
}

double RoundToMode(double x, int digits, int mode) {
    if (!std::isfinite(x)) throw EConvertError(QStringLiteral("Invalid floating point value"));
    if (digits < -18 || digits > 18) throw EConvertError(QStringLiteral("Rounding digits out of range"));
    // Digits -2 scale by 100, digits 2 by 1/100.
    const long double power = static_cast<long double>(Pow10(digits < 0 ? -digits : digits));
    // The sign of digits is the reverse of RoundAmount's decimals: -2 keeps cents, while 2 rounds
    // to hundreds, so 1234 becomes 12.34, then 12, then 1200 in mode 0.
    long double scaled = digits <= 0 ? static_cast<long double>(x) * power : static_cast<long double>(x) / power;
    // Snap binary noise (1.01 * 100 = 100.999999...) to the whole number meant.
    const long double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) < 1e-7L) scaled = nearest;
    long double r;
    switch (mode) {
    case 0: r = std::round(scaled); break;
    case 1: r = std::floor(scaled); break;
    case 2: r = std::ceil(scaled); break;
    case 3: r = std::trunc(scaled); break;
    default: throw EConvertError(QStringLiteral("Invalid rounding mode %1").arg(mode));
    }
    // One division of two exact doubles gives the double nearest the decimal result.
    return digits <= 0 ? double(r) / double(power) : double(r) * double(power);
}

double RoundAmountByMode(int digits, int mode, bool enabled, double x) {
    if (!enabled || x == 0) return x;
    // The nudge keeps an amount that is already exact from moving one unit
    // in the rounding direction; toward zero that direction depends on the sign.
    const bool nudgeDown = mode == 2 || (mode == 3 && x < 0);
    try {
        return RoundToMode(nudgeDown ? x - 0.000001 : x + 0.000001, digits, mode);
    } catch (const std::exception &) {
        // Values, digits or modes that RoundToMode refuses leave the amount unrounded, so callers
        // get no sign of the failure.
        return x;
    }
}

QString DiscountOverLimitText(double limitPercent) {
    return QStringLiteral("Discount Over Limit %1 Percent !").arg(QString::number(limitPercent, 'g', 15));
}
