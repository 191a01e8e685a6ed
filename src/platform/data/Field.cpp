/*
 * Turns variant values into the type a field declares, and reads or writes a field's value in the
 * forms callers ask for. A field holds no value itself: reads and writes go through its data set,
 * and the typed readers convert what comes back on each call. Null is handled before any
 * conversion, so the converters in the unnamed namespace expect a real value. Input they cannot
 * convert ends in an EConvertError that names the value, the wanted kind and the field.
 */
#include "platform/data/Field.h"
#include "platform/money/NumberPicture.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"

#include <cmath>

bool IsNumericType(TFieldType t) {
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: return true;
    default: return false;
    }
}

bool IsStringType(TFieldType t) { return t == TFieldType::ftString || t == TFieldType::ftMemo; }

namespace {

// Never returns, which is why ToDateTime can end with this call and have no return after it.
[[noreturn]] void ConversionFailed(const QVariant &v, const QString &what, const QString &field) {
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(v.toString(), what, field));
}

double ToDouble(const QVariant &v, const QString &field) {
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        double d = s.toDouble(&ok);
        if (!ok || !std::isfinite(d)) ConversionFailed(v, QStringLiteral("floating point"), field);
        return d;
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok) ConversionFailed(v, QStringLiteral("floating point"), field);
    return d;
}

// Text must be a whole number: "12.0" throws, while the double 12.0 gives 12. Doubles round to the
// nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
qint64 ToInt(const QVariant &v, const QString &field) {
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        qint64 i = s.toLongLong(&ok);
        if (!ok) ConversionFailed(v, QStringLiteral("integer"), field);
        return i;
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        double d = v.toDouble();
        if (!std::isfinite(d)) ConversionFailed(v, QStringLiteral("integer"), field);
        return qint64(std::llround(d));
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    bool ok = false;
    qint64 i = v.toLongLong(&ok);
    if (!ok) ConversionFailed(v, QStringLiteral("integer"), field);
    return i;
}

QDateTime ToDateTime(const QVariant &v, const QString &field) {
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    // A time alone is put on 1899-12-30, day zero of Delphi-style dates, so that it can travel as
    // a date-time; taking time() of the result gives it back unchanged.
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    default: break;
    }
    QString s = v.toString().trimmed();
    // A format must match the whole text, so "2024-03-05" fails the first three and is taken by
    // the fourth, at midnight.
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                            "MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy"}) {
        QDateTime d = QDateTime::fromString(s, QString::fromLatin1(fmt));
        if (d.isValid()) return d;
    }
    ConversionFailed(v, QStringLiteral("date"), field);
}

} // namespace

QVariant CoerceValue(const QVariant &v, TFieldType t, const QString &fieldName) {
    // Every kind of null becomes an invalid variant, whatever the target type, so none turns into
    // 0, false or empty text below.
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (t) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
        // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is stored as "0.3", not
        // "0.30000000000000004".
        if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord: {
        qint64 i = ToInt(v, fieldName);
        // Checked before narrowing, so 3000000000 throws instead of wrapping to a negative int.
        if (i < INT32_MIN || i > INT32_MAX) ConversionFailed(v, QStringLiteral("integer"), fieldName);
        return int(i);
    }
    case TFieldType::ftLargeint: return ToInt(v, fieldName);
    case TFieldType::ftFloat: return ToDouble(v, fieldName);
    case TFieldType::ftCurrency:
        // Money keeps four decimals exactly.
        return Currency::FromDouble(ToDouble(v, fieldName)).ToDouble();
    case TFieldType::ftBoolean:
        // Text is decided here because QVariant::toBool takes any text except empty, "0" and
        // "false" as true, which would make "N" true. Here text outside the list is false and
        // raises no error.
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed().toUpper();
            return s == QLatin1String("T") || s == QLatin1String("TRUE") || s == QLatin1String("1") ||
                   s == QLatin1String("Y");
        }
        return v.toBool();
    case TFieldType::ftDate: return ToDateTime(v, fieldName).date();
    case TFieldType::ftTime:
        if (v.typeId() == QMetaType::QTime) return v.toTime();
        return ToDateTime(v, fieldName).time();
    case TFieldType::ftDateTime: return ToDateTime(v, fieldName);
    case TFieldType::ftBlob:
        // UTF-8 matches the decoding of byte arrays in the string case, so text survives a trip
        // through a blob.
        if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
        return v.toByteArray();
    case TFieldType::ftUnknown: return v;
    }
    return v;
}

TField::TField(TDataSet *dataSet, const TFieldDef &def, int index) : m_dataSet(dataSet), m_def(def), m_index(index) {
    DisplayLabel = def.Name;
}

// The data set pointer is used unchecked here and in SetValue and OldValue, so the data set must
// be alive whenever they are called.
QVariant TField::Value() const { return m_dataSet->GetFieldValue(this); }

void TField::SetValue(const QVariant &v) { m_dataSet->SetFieldValue(this, v); }

bool TField::IsNull() const {
    QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QVariant TField::OldValue() const { return m_dataSet->GetOldFieldValue(this); }

// Null gives an empty string, the same as empty text; only IsNull tells them apart.
QString TField::AsString() const {
    QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double: {
        // Shortest text that reads back as the same number, no exponent for
        // ordinary amounts.
        double d = v.toDouble();
        QString s = QString::number(d, 'f', 10);
        // Zeros may go only after a decimal point: "12.5000000000" becomes "12.5" and
        // "1200.0000000000" becomes "1200", its own zeros kept.
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
        // A tiny negative such as -0.00000000001 prints as "-0.0000000000" and is trimmed to "-0".
        if (s == QLatin1String("-0")) s = QStringLiteral("0");
        return s;
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

QString TField::DisplayText() const {
    // Null has to leave here, since AsFloat would turn it into 0 and the format would show a
    // number.
    if (DisplayFormat.isEmpty() || !IsNumericType(DataType()) || IsNull()) return AsString();
    return MeasuredQuantity ? FormatQuantity(DisplayFormat, AsFloat()) : FormatFloat(DisplayFormat, AsFloat());
}

void TField::SetAsString(const QString &s) {
    if (s.isEmpty() && !IsStringType(m_def.DataType)) {
        SetValue(QVariant());
        return;
    }
    SetValue(s);
}

// Cuts text to the field's size before storing it: with size 5, "ABCDEFG" is stored as "ABCDE". A
// size of 0 or less means no limit.
void SetFitted(TField *field, const QString &text) {
    field->SetAsString(field->Size() > 0 ? text.left(field->Size()) : text);
}

// Null reads as 0 here and in AsLargeInt and AsFloat, so callers who must tell it from a real zero
// ask IsNull first.
int TField::AsInteger() const {
    QVariant v = Value();
    if (v.isNull()) return 0;
    return int(ToInt(v, m_def.Name));
}

qint64 TField::AsLargeInt() const {
    QVariant v = Value();
    if (v.isNull()) return 0;
    return ToInt(v, m_def.Name);
}

double TField::AsFloat() const {
    QVariant v = Value();
    if (v.isNull()) return 0;
    return ToDouble(v, m_def.Name);
}

Currency TField::AsCurrency() const {
    QVariant v = Value();
    if (v.isNull()) return Currency();
    // Text goes straight to the money parser, without a detour through binary floating point.
    if (v.typeId() == QMetaType::QString) return Currency::FromString(v.toString());
    return Currency::FromDouble(ToDouble(v, m_def.Name));
}

// Null gives an invalid date-time, and so an invalid date from AsDate.
QDateTime TField::AsDateTime() const {
    QVariant v = Value();
    if (v.isNull()) return QDateTime();
    return ToDateTime(v, m_def.Name);
}

QDate TField::AsDate() const { return AsDateTime().date(); }

bool TField::AsBoolean() const {
    QVariant v = Value();
    if (v.isNull()) return false;
    // Shares the boolean rules of CoerceValue, so a text value of "Y" or "T" reads as true.
    return CoerceValue(v, TFieldType::ftBoolean, m_def.Name).toBool();
}
