#pragma once
// The multi-currency tender: the amount due shown in up to four currencies of
// the exchange-rate master, the first two sent to the pole display and to the
// sales screen's customer display, and the currency the customer pays in
// picked into the sale module's multi-currency state. Without widgets: the
// dialog shows the buttons as Buttons() describes them and passes picks in.
//
// The default currency takes the first button when the master has it; the
// other rows follow in the master's order until four buttons are filled. A
// row whose local or foreign rate is missing, zero or negative (or whose rate
// rounds to 0 in the rate picture) keeps its place with its code, but shows
// "-" as amount and rate and cannot be picked: it is never divided by.
#include "platform/money/Currency.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class TdmKELV;
class TIniFile;

namespace payment {

// One row of MAS_EXCHANGE as read; a rate is null when the column is.
struct TExchangeRow {
    QString Code, Desc, Symbol;
    QVariant Local, Foreign;
};

// What one currency button shows and picks.
struct TCurrencyButton {
    // Filled from a row (a row without a usable rate is filled but disabled).
    bool Filled = false;
    // A click or the shortcut picks it.
    bool Enabled = false;
    QString Caption = QStringLiteral("-"); // the currency code
    QString Hint;                          // its description, the type picked
    QString AmountText = QStringLiteral("-");
    QString RateText = QStringLiteral("-");
    QString RateHint;  // the foreign rate as text, the rate per picked
    QString LocalHint; // the local rate as text, the rate picked
    // The amount shown as a number (none while it shows "-").
    Currency Amount;
    // Shown in whole figures of the second change currency.
    bool ChangeFigures = false;
};

// The key names of the four pick actions in [TENDER FUNCTION KEY].
QString MultiCurrencyActionName(int index); // "MultiCurrency1".."MultiCurrency4", index 0..3

// The stored shortcut values (0: none) of the four pick actions; all 0 when
// Kelv.ini has no [TENDER FUNCTION KEY] section.
std::array<int, 4> ReadMultiCurrencyShortcuts(const TIniFile &kelv);

// The rows of MAS_EXCHANGE in the database's order.
QList<TExchangeRow> ReadExchangeRows();

class TMultiCurrencyTender {
public:
    static constexpr int kButtons = 4;

    explicit TMultiCurrencyTender(TdmKELV &sale);

    // The settings, with the system's values by default: the default currency
    // from Kelv.ini [FRONT POS SETTING] "DEFAULT MULTI CURRENCY", the amount,
    // change figure and rate pictures, the pole display's width.
    QString DefaultCurrency = QStringLiteral("USD");
    QString AmountPicture, ChangeFigurePicture, RatePicture;
    int PoleWidth = 20;

    // Fills the buttons for the amount due (the tender screen's text; commas
    // allowed, empty or unreadable counts as 0) from the master's rows. Sets
    // the sale's BalanceChangeRate ("1" unless the second change currency is
    // shown).
    void Fill(const QString &amountDueText, const QList<TExchangeRow> &rows);
    // The same from MAS_EXCHANGE of the application database.
    void Fill(const QString &amountDueText) { Fill(amountDueText, ReadExchangeRows()); }

    const std::array<TCurrencyButton, kButtons> &Buttons() const { return m_buttons; }
    Currency AmountDue() const { return m_due; }

    // The pole display's two lines (joined by CR LF): each of the first two
    // buttons that shows an amount, its code and the amount right-aligned in
    // the pole width. Empty when neither shows an amount.
    QString PoleText() const;
    // The sales screen's customer display: the caption, the first currency
    // and its amount; after kChangeDisplaySplit the second, indented by the
    // caption's width. Only buttons that show an amount take part; empty when
    // neither does.
    QString DisplayText() const;

    // Writes the picked button (index 0..3) into the sale's multi-currency
    // state; false (and nothing written) for a button that cannot be picked.
    bool Pick(int index);

private:
    void FillButton(TCurrencyButton &button, const TExchangeRow &row, bool changeTreatment);
    QString AmountLine(int index) const;

    TdmKELV &m_sale;
    Currency m_due;
    std::array<TCurrencyButton, kButtons> m_buttons;
};

} // namespace payment
