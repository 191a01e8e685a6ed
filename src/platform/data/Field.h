#pragma once
// Fields of a dataset, read and written by name as the data modules do
// (FieldByName("SALES_STATUS")->AsString()).
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob,
};

enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// A field's definition, as given to an in-memory table or read from the
// database catalogue.
struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;
    bool Required = false;
    TFieldKind Kind = TFieldKind::fkData;
};

bool IsNumericType(TFieldType t);
bool IsStringType(TFieldType t);
// Converts a value to the form a field of the type stores (a QString for
// texts, int / qlonglong / double, QDate, QTime, QDateTime, bool, QByteArray).
// Null stays null; an unreadable value raises EConvertError.
QVariant CoerceValue(const QVariant &v, TFieldType t, const QString &fieldName);

class TField {
public:
    TField(TDataSet *dataSet, const TFieldDef &def, int index);

    const QString &FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    TFieldKind FieldKind() const { return m_def.Kind; }
    int Size() const { return m_def.Size; }
    bool Required() const { return m_def.Required; }
    void SetRequired(bool r) { m_def.Required = r; }
    int Index() const { return m_index; }
    TDataSet *DataSet() const { return m_dataSet; }
    bool IsCalculated() const { return m_def.Kind != TFieldKind::fkData; }

    QVariant Value() const;
    void SetValue(const QVariant &v);
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    // The value as it was when the record was read (or last applied).
    QVariant OldValue() const;

    QString AsString() const;
    void SetAsString(const QString &s);
    int AsInteger() const;
    void SetAsInteger(int v) { SetValue(v); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v) { SetValue(v); }
    double AsFloat() const;
    void SetAsFloat(double v) { SetValue(v); }
    Currency AsCurrency() const;
    void SetAsCurrency(Currency v) { SetValue(v.ToDouble()); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &v) { SetValue(v); }
    QDate AsDate() const;
    bool AsBoolean() const;
    void SetAsBoolean(bool v) { SetValue(v); }

    QString DisplayLabel;
    int DisplayWidth = 0;
    bool Visible = true;
    QString DisplayFormat;
    // A quantity that may be a weight: its display format never hides the
    // decimals it holds (FormatQuantity).
    bool MeasuredQuantity = false;
    // What a grid shows of the value: a number by its display format, any
    // other value as its text; null shows blank.
    QString DisplayText() const;

    // Lookup fields: the value of LookupResultField in LookupDataSet on the
    // row whose LookupKeyFields equal this dataset's KeyFields.
    TDataSet *LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;

    std::function<void(TField *)> OnChange;
    std::function<void(TField *)> OnValidate;

private:
    TDataSet *m_dataSet;
    TFieldDef m_def;
    int m_index;
};

// Sets a text cut to what the field's column holds (a field without a size
// takes it whole): a free text made longer than its column (a description
// with a typed suffix, a code from outside) can never stop its row from
// being written.
void SetFitted(TField *field, const QString &text);
