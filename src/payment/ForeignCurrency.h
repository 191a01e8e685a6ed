#pragma once
// Settling a payment in a foreign currency: the currencies of the exchange
// rate master, the foreign amount proposed for the amount due, the tendered
// foreign amount taken digit by digit (the digits shift in from the right
// with two decimals), its value in local money and, on OK, the foreign
// currency fields of the sale's current payment row.
//
// A foreign amount f is worth f x M_LOCAL / M_FOREIGN in local money. A
// currency whose M_LOCAL or M_FOREIGN is 0 (or below, or missing) is never
// divided by: choosing it gives no proposal, ignores the amount keys and
// refuses OK with a message that names the currency.
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <vector>

class TDataSet;

namespace payment {

struct TExchangeRate {
    QString Code;       // M_CODE
    QString Desc;       // M_DESC, the line of the list
    QString ODesc;      // M_ODESC
    QString Symbol;     // M_SYMBOL
    double Local = 0;   // M_LOCAL: local money for Foreign units
    double Foreign = 0; // M_FOREIGN
    bool Usable() const { return Local > 0 && Foreign > 0; }
};

// Every row of MAS_EXCHANGE in the application database, by M_CODE (the
// order of the table's key).
std::vector<TExchangeRate> ReadExchangeRates();

class TForeignCurrency {
public:
    explicit TForeignCurrency(std::vector<TExchangeRate> rates);

    const std::vector<TExchangeRate> &Rates() const { return m_rates; }
    bool Empty() const { return m_rates.empty(); }
    // One M_DESC a line, in the order of Rates().
    QStringList Captions() const;

    // The amount due as the payment row shows it ("1,234.50", "-12.00"):
    // its absolute value rounded half away from zero to 2 decimals. Text
    // that is no number counts as 0. Proposes again for the chosen currency.
    void SetDueText(const QString &text);
    Currency Due() const { return m_due; }
    QString DueText() const; // "##0.00"

    // Chooses a line (an index of Rates()) and proposes its foreign amount.
    // False, with Refusal() telling why, for a line out of range or a
    // currency without a usable rate; the tender and converted texts are
    // then empty.
    bool Select(int index);
    // Proposes again for the chosen line (the list got the focus, a click).
    bool Propose() { return Select(m_index); }
    int Selected() const { return m_index; }
    const TExchangeRate *Current() const;
    QString CurrentCode() const;
    bool Ready() const { return Current() && Current()->Usable(); }
    QString Refusal() const { return m_refusal; }

    Currency Proposal() const { return m_proposal; }
    QString ProposalText() const { return m_proposalText; }

    // The tendered foreign amount as shown; setting it runs the conversion.
    QString TenderText() const { return m_tender; }
    void SetTenderText(const QString &text);
    // The tendered text as a foreign amount: with no "." it is in hundredths.
    Currency Tendered() const;
    // The tendered amount in local money, "0.00"; empty when not ready.
    QString ConvertedText() const { return m_converted; }
    Currency Converted() const;

    // A digit key (0-9). False when ignored: no usable currency, or the
    // foreign amount is above 9,999,999.99.
    bool Digit(int digit);
    // Delete or Backspace: the proposal again.
    void Erase();

    // OK: the converted amount must pass the amount check (which shows
    // "Invalid Amount !" itself); a currency without a usable rate and a
    // payment dataset that is not open are refused with a message. Then the
    // current row of `payment` is put in edit (when browsing) and the
    // foreign currency fields are set. False when refused; nothing written.
    bool Accept(TDataSet &payment);

    // Foreign amount for the amount due at the rate: due x foreign / local
    // rounded half away from zero to 2 decimals, 0.01 more when that is
    // worth less than the due. The rate must be usable.
    static Currency ProposeFor(Currency due, const TExchangeRate &rate);
    // Local money for a foreign amount, rounded half away from zero to 2
    // decimals. The rate must be usable.
    static Currency Convert(Currency foreign, const TExchangeRate &rate);
    // The tender text with its decimals put back: longer than 2 characters,
    // every "." is removed and one goes before the last two characters.
    static QString Normalised(const QString &text);

private:
    void Reconvert();

    std::vector<TExchangeRate> m_rates;
    int m_index = -1;
    Currency m_due;
    Currency m_proposal;
    QString m_proposalText;
    QString m_tender;
    QString m_converted;
    QString m_refusal;
};

} // namespace payment
