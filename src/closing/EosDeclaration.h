#pragma once
// The cashier's cash declaration at the end of a shift: the local notes and
// coins and up to two foreign currencies of EOSDeclaration.ini, twelve rows
// each, and the sums the end-of-shift screen shows and the X reading prints.
//
// Every figure is kept as a value and every sum adds values: the number
// picture ("#0.00", or "#0" without decimal places) only decides how a figure
// is shown, so a till that shows whole units still declares the cents it
// counted and its over or short keeps them.
//
// What cannot be counted says so and counts nothing: a foreign currency with
// no usable exchange rate (no exchange row, or one whose local or foreign
// units are not above 0) carries its message in GroupMessage() and adds 0;
// a row whose unit value is not a plain decimal number ("." as its point)
// refuses its count with the message SetCount() returns and keeps a line
// value of 0.
#include "platform/money/Currency.h"
#include "shell/EosDeclarationSettings.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

class TDatabase;

// M_LOCAL and M_FOREIGN of a currency's exchange row.
struct TEosExchangeRow {
    double Local = 0;
    double Foreign = 0;
};

// The exchange row of MAS_EXCHANGE whose M_CODE is the code, if any.
std::optional<TEosExchangeRow> ReadEosExchangeRow(TDatabase &appDb, const QString &code);

// A local note or coin: M_DESC and M_RATE of MAS_MONEYNOTE.
struct TEosMoneyNote {
    QString Desc;
    QString Value;
};

// A key of the on-screen pad typed into a count field: the clear key ('C')
// empties it; a digit replaces a selection or a lone "0", else is appended.
// Any other key leaves the text as it is.
QString EosPadKey(const QString &text, bool partSelected, QChar key);

class TEosDeclaration {
public:
    static constexpr int Groups = 3;
    static constexpr int Rows = 12;
    static constexpr int MaxCount = 9999999;

    // withDecimals: "NUMBER WITH DECIMAL PLACES"; multiCurrency:
    // "ENABLE_MULTI_CURRENCY_CHANGE" (the foreign groups are only counted then).
    TEosDeclaration(bool withDecimals, bool multiCurrency);

    // Group 1: the first twelve notes by ascending value; with none the
    // group is not shown.
    void SetLocalNotes(std::vector<TEosMoneyNote> notes);
    // Group 2 (CURRENCY1) or 3 (CURRENCY2); a disabled currency leaves the
    // group hidden, and so does a till outside multi-currency mode. rate: the currency's exchange row, if it has one.
    void SetForeignGroup(int group, const TEosCurrencySettings &currency, std::optional<TEosExchangeRow> rate);

    QString Picture() const { return m_withDecimals ? QStringLiteral("#0.00") : QStringLiteral("#0"); }
    QString Format(Currency value) const;

    // Groups and rows are numbered from 1.
    bool GroupShown(int group) const;
    bool RowShown(int group, int row) const;
    QString RowDesc(int group, int row) const;
    QString UnitText(int group, int row) const;
    int Count(int group, int row) const;

    // Sets a row's count (kept within 0..MaxCount). Empty when taken; else
    // the reason the row counts nothing and keeps a line value of 0: its
    // unit value is not a number, or the line or its group in local
    // currency would pass 10^12 ("Amount out of range !").
    QString SetCount(int group, int row, int count);
    // The count field's text: no number counts 0.
    QString SetCountText(int group, int row, const QString &text);

    // count × unit value, in the group's own currency.
    Currency LineValue(int group, int row) const;
    QString LineText(int group, int row) const { return Format(LineValue(group, row)); }

    // Sum of the group's line values, in its own currency.
    Currency GroupSum(int group) const;
    // The group in local currency: group 1's sum, a foreign sum × rate
    // (rounded to the cent), 0 for a hidden group or one without a rate.
    Currency GroupSubtotal(int group) const;
    QString GroupSubtotalText(int group) const { return Format(GroupSubtotal(group)); }
    // "USD"; a foreign group: code, " @" and the foreign units until the first
    // count, then code, "@", foreign units, a blank and the group's sum.
    QString Heading(int group) const;
    // Why a shown group counts nothing (no usable exchange rate), else empty.
    QString GroupMessage(int group) const;
    // Local units per foreign unit; none without a usable exchange row.
    std::optional<double> Rate(int group) const;

    Currency DeclaredTotal() const;
    QString DeclaredTotalText() const { return Format(DeclaredTotal()); }
    // Declared total less the cash the shift should hold: over when above 0.
    Currency OverShort(Currency expectedCash) const { return DeclaredTotal() - expectedCash; }
    QString OverShortText(Currency expectedCash) const { return Format(OverShort(expectedCash)); }

private:
    struct TRow {
        bool shown = false;
        QString desc;
        QString unitText;
        std::optional<Currency> unit;
        int count = 0;
        Currency value;
    };
    struct TGroup {
        bool shown = false;
        QString code;
        QString foreignUnits;
        std::optional<double> rate;
        QString message;
        std::array<TRow, Rows> rows{};
    };
    TGroup &GroupAt(int group);
    const TGroup &GroupAt(int group) const;
    const TRow &RowAt(int group, int row) const;
    // A foreign group's sum in local currency; none when out of range.
    std::optional<Currency> Converted(int group) const;

    bool m_withDecimals;
    bool m_multiCurrency;
    bool m_recalculated = false; // a count has changed since the groups were set
    std::array<TGroup, Groups> m_groups{};
};
