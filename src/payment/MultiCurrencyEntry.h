#pragma once
// The amount entry of the tender screen while change is given in several
// currencies: the customer's amount is typed in the currency picked in the
// multi-currency dialog (the memo), and converted into the till's money by
// the picked rate and the highlighted type's cash rounding (the convert text,
// which is what the payment row is paid with). Without widgets: the screen
// passes keys in and shows MemoText and ConvertText.
//
// A rate that is missing, unreadable, zero or negative is never divided by:
// the convert stays empty, Message says which rate is missing, and recording
// the tender is refused with that message.
#include "platform/money/Currency.h"

#include <QString>
#include <optional>

class TdmKELV;
class TDataSet;

namespace payment {

struct TPayTypeItem;

class TMultiCurrencyEntry {
public:
    explicit TMultiCurrencyEntry(TdmKELV &sale);

    QString AmountPicture = QStringLiteral("#0.00");
    QString ChangeFigurePicture = QStringLiteral("#,###,###,##0");

    // The memo's text (the amount in the picked currency) and the amount in
    // the till's money it converts to (empty when it cannot be converted).
    QString MemoText;
    QString ConvertText;
    // Why the memo could not be converted; empty when it was.
    QString Message;

    // The multi-currency change is on for this till.
    bool Active() const;
    // The picked currency is the second change currency, counted in whole
    // figures rather than in cents.
    bool WholeFigures() const;
    // The picked currency differs from the till's own: its tender is recorded.
    bool Foreign() const;
    // A currency was picked in the dialog (code and amount known).
    bool Picked() const;

    // "TOTAL " + the picked code: the caption above the memo.
    QString TotalCaption() const;
    // The picked amount as the memo shows it (whole figures or amounts).
    QString PickedAmountText() const;

    // After the dialog's pick: the convert takes the amount shown (the due),
    // the memo the picked amount; from now on each change of the memo is
    // converted.
    void ShowPicked(const QString &amountText);
    // The proposal of a rounded type: the memo, the convert and the picked
    // amount take the proposed text, unless a currency was picked, whose
    // amount the memo keeps (a proposal in the till's money is no amount of
    // the picked currency).
    void ProposeRounded(const QString &amountText, const TPayTypeItem *type);
    // The proposal of any other type: the picked amount in the memo, or, with
    // none picked, the proposed text in memo, convert and picked amount.
    void ProposeDue(const QString &amountText, const TPayTypeItem *type);

    // An amount key ("0".."9" or "."): true when it was taken (a key that
    // would pass the entry limit is taken and dropped).
    bool Key(QChar key, const TPayTypeItem *type);
    // Delete or Backspace: the memo shows the picked amount again.
    void Delete(const TPayTypeItem *type);
    // The memo's text changed (typed, or set above): tidied as the currency
    // is written, then converted when the entry converts.
    void MemoChanged(const QString &text, const TPayTypeItem *type);
    // The amount of the memo in the till's money before the type's rounding;
    // none (with Message) when a rate is missing or the memo is no number.
    std::optional<Currency> Convert(const QString &memo);

    // Writes the foreign tender into the payment row (when the picked
    // currency is not the till's own): the seven foreign-currency fields.
    // The amount paid is the convert: the screen's amount edit takes it, and
    // the row keeps the due for the type's rounding until the payment is
    // posted with the amount typed. Raises EPosError with a clear message when
    // the memo cannot be converted, and then leaves the row untouched.
    // Returns true when a foreign tender was written.
    bool RecordForeignTender(TDataSet &row);

    // The type list while a foreign currency is picked takes only its first
    // type: the message for another highlighted type, none when allowed.
    std::optional<QString> ListRule(int selected, const QString &firstCaption) const;

    // The memo's changes are converted (after the dialog's pick).
    bool Converting() const { return m_converting; }
    void SetConverting(bool on) { m_converting = on; }

private:
    void SetMemo(const QString &text, const TPayTypeItem *type);
    QString Normalised(const QString &text) const;

    TdmKELV &m_sale;
    bool m_converting = false;
};

} // namespace payment
