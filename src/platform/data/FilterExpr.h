#pragma once
// The filter expressions of datasets: comparisons of fields with literals
// joined by AND, OR, NOT and parentheses, evaluated on the records held in
// memory (never sent to the database as text).
//   SALES_STORE = '01' and SALES_STATUS = 'SP'
//   M_TAX_SYSTEM <> '1'
//   (QTY > 2 or NAME is null) and not FLAG = 'T'
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class TFilterExpr {
public:
    using Resolver = std::function<QVariant(const QString &fieldName)>;

    // Raises EPosError with the position on a syntax error.
    static std::shared_ptr<TFilterExpr> Parse(const QString &text);
    virtual ~TFilterExpr() = default;
    virtual QVariant Eval(const Resolver &field, bool caseInsensitive) const = 0;
    bool Matches(const Resolver &field, bool caseInsensitive) const;
};

// Compares two values as the filters and Locate do: numbers numerically,
// dates as dates, everything else as text. Returns <0, 0, >0; nulls sort first.
int CompareValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false);
bool IsNullValue(const QVariant &v);
