#pragma once
// Shared free routines for text layout, number tests and parsing, dates,
// amounts in words and the rounding of money. Receipt, journal and display
// lines are built with the fill routines, and every amount that is charged,
// taxed or tendered passes through one of the rounding routines, so their
// edge behaviour is part of the program's output.
//
// Text positions are 1-based. The only state is two settable globals: the
// currency symbol of CurrencyText and the India GST half-down switch of
// RoundCurrency.
#include "platform/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <initializer_list>

// ---------------------------------------------------------------- text

// First n characters; empty for n <= 0.
QString StrLeft(const QString &text, int n);
// As StrLeft with n taken modulo 65,536 (a 16-bit count).
QString LeftChars(const QString &text, int n);
// Last n characters; empty for n <= 0.
QString StrRight(const QString &text, int n);
// The rest of the text from the 1-based position (positions below 1 count as 1).
QString StrFrom(const QString &text, int position);
// The fill repeated n times; empty for n <= 0.
QString Replicate(const QString &fill, int n);
QString Spaces(int n);
// A text longer than width is cut to its first width characters; a shorter
// one gets the fill repeated (width - length) times after it (PadRight),
// before it (PadLeft), or split with the odd one to the right (PadCenter).
// With a one-character fill the result is exactly width characters.
QString PadRight(const QString &text, int width, const QString &fill = QStringLiteral(" "));
QString PadLeft(const QString &text, int width, const QString &fill = QStringLiteral(" "));
QString PadCenter(const QString &text, int width, const QString &fill = QStringLiteral(" "));
// One figure of a printed row: its text right-aligned in its width, never
// cut (a longer one prints whole).
struct TFigure {
    QString text;
    int width;
};
QString FigureText(const TFigure &figure);
// A label left-aligned in its width followed by its figures, each
// right-aligned in its own. A figure wider than its width is never cut: the
// label gives way by as many characters as the figures overflow, so the row
// keeps its length as long as the label can give, and a figure that the
// label cannot make room for still prints whole. A label wider than its
// width is cut to it.
QString FigureRow(const QString &label, int labelWidth, std::initializer_list<TFigure> figures);
// As FigureRow with the label right-aligned in its width: the blanks before
// it give way first.
QString RightFigureRow(const QString &label, int labelWidth, std::initializer_list<TFigure> figures);
// Decimal digits of value filled on the left up to width; the fill stands
// before a minus sign; a longer number is returned whole.
QString PadNumber(int64_t value, int width, QChar fill = QLatin1Char('0'));
// One left-to-right pass; replacements are not searched again. An empty find
// leaves the text unchanged.
QString ReplaceAll(const QString &text, const QString &find, const QString &replacement);
// Replaces until no occurrence is left, so replacements that form a new
// occurrence are replaced too (used to delete characters such as "," and
// blanks). A replacement that contains find is done in one pass.
QString StrReplace(const QString &text, const QString &find, const QString &replacement);
// The index-th piece (from 0) of the text split at each separator; empty for
// an index past the end.
QString GetToken(const QString &text, const QString &separator, int index);
// Position (from 0) of the first entry equal to text ignoring case; -1 when none.
int IndexOfText(const QString &text, const QStringList &list);

template <typename T>
T ChooseValue(bool flag, T ifTrue, T ifFalse) {
    return flag ? ifTrue : ifFalse;
}

QChar BoolDigit(bool value);
// Flag texts: one character a flag, "1" for on. An empty flag text stands for
// width characters "0".
bool FlagIsOn(const QString &flags, int width, int position);
// A flag text shorter than position is first filled with "0" up to it;
// positions below 1 leave the text unchanged.
QString SetFlagChar(const QString &flags, int width, int position, QChar value);
// The digit at the 1-based position; -1 for an empty text, a position outside
// the text or a character that is not a digit.
int DigitAt(const QString &text, int position);
// Two upper-case hexadecimal digits.
QString ByteToHex(uint8_t value);

// ---------------------------------------------------------------- numbers

// Every character is a digit or "."; the empty text passes.
bool IsNumber(const QString &text);
// IsNumber without any ".".
bool IsWholeNumber(const QString &text);
// Every character is a digit 0-9; the empty text passes.
bool AllDigits(const QString &text);
// Every single character is a number by itself (so only digits); the empty
// text passes.
bool IsAllNumeric(const QString &text);
// The text is a floating number that is also a 32-bit integer.
bool IsIntegerText(const QString &text);
// The text is a floating number ("12", "-1.5", ".5", "1e3"; blanks around allowed).
bool IsFloatText(const QString &text);
// Trims, deletes every blank and ",", converts; raises EConvertError
// "Conversion Error !" when that fails.
double ParseAmount(const QString &text);
// Amount entry check: up to 99,000,000. Shows "Invalid Amount !" (with a
// second line "Conversion Error" when the text is no number) and gives false.
bool IsValidAmount(const QString &text);
// Weight entry check: up to 9,999,999.99; messages as IsValidAmount with
// "Invalid Weight !".
bool IsValidWeight(const QString &text);
// The number written with 15 significant digits has at most n decimals.
// A value that is no number shows "Convertion Error !" and gives false.
bool DecimalsWithin(double value, int n);
bool FloatBetween(double value, double low, double high);
// Times of day compared in whole seconds, both ends included, no wrap past
// midnight.
bool TimeBetween(const QTime &time, const QTime &from, const QTime &to);
bool TimeBetween(const QDateTime &time, const QDateTime &from, const QDateTime &to);
// Database or variant values; 0 for null. Floating values are rounded half
// away from zero. A value that is no number raises EConvertError.
int NullToInt(const QVariant &value);
double NullToFloat(const QVariant &value);
int64_t NullToInt64(const QVariant &value);
// Truncates toward zero; EConvertError outside the 64-bit range.
int64_t TruncToInt(double value);
// Bit n (0-31) of word; false for any other n.
bool BitIsSet(uint32_t word, int n);

// ---------------------------------------------------------------- dates, words

int DateMonth(const QDate &date);
int DateDay(const QDate &date);
int DateYear(const QDate &date);
// "mm/dd/yyyy"; EConvertError for an invalid date.
QString DateToMDY(const QDate &date);
// Reads day, month and year at the first "D", "M" and "Y" of the picture
// (any case); text and picture have the same length. A six-character text has
// a two-digit year: 50 or less is 20yy, above 19yy. Any other mismatch or an
// impossible date raises EConvertError.
QDate StrToDateByPicture(const QString &text, const QString &picture);
// English words, "Minus " for negatives, "zero" for 0.
QString AmountInWords(int32_t n);
// A sale's net amount in words for the receipts: the whole part's words and
// the currency word, then " and ", the cents' words and the cents word when
// there are cents; at most 155 characters.
QString NetAmountInWords(Currency amount, const QString &dollarWord, const QString &centsWord);
// The symbol CurrencyText puts before amounts ("$" unless set).
void SetCurrencySymbol(const QString &symbol);
QString CurrencySymbol();
// "$1,234.50", "-$1,234.50"; decimals 0..4. Without the symbol every
// occurrence of it is removed ("1,234.50").
QString CurrencyText(Currency value, int decimals, bool withSymbol = true);

// ---------------------------------------------------------------- rounding

// Rule Y of RoundCurrency rounds an exact half down ("N", 0.10 or 1.00) while
// this is on; the sale data module sets it from "ENABLE_INDIA_GST".
void SetIndiaGstRounding(bool on);
bool IndiaGstRounding();

// Half away from zero to the given number of decimals (negative: tens,
// hundreds ...).
Currency RoundAmount(int decimals, Currency value);
// Cash rounding of payment types: method "U" (up), "D" (down), "N" (nearest),
// rounding amount 0.05, 0.10, 0.50 or 1.00. Any other method or amount
// leaves the value unchanged.
double RoundCurrency(const QString &method, Currency amount, Currency value);
// The value unchanged when not enabled; otherwise RoundCurrency with the
// India GST switch taken as off.
double RoundCurrencyEx(const QString &method, bool enabled, Currency amount, Currency value);
// x truncated toward zero to cents (x is first taken to six decimals).
double TruncCents(double x);
// x to cents, where a fraction of a cent of one tenth or more goes to the
// next cent away from zero.
double RoundCents(double x);
// Rounds x to 10^digits (digits -2: two decimals) by mode: 0 nearest,
// 1 downward, 2 upward, 3 toward zero. Raises EConvertError for another mode
// or a value that is no finite number.
double RoundToMode(double x, int digits, int mode);
// x nudged by one millionth against the rounding direction, then RoundToMode;
// x itself when not enabled, zero or when rounding fails.
double RoundAmountByMode(int digits, int mode, bool enabled, double x);

// "Discount Over Limit 10 Percent !": the user group's discount limit as
// plain decimal text (10, 12.5), as every discount that is held to it says.
QString DiscountOverLimitText(double limitPercent);
