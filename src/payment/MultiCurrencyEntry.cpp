// The tender screen's amount entry in a picked currency and its conversion
// into the till's money.
#include "payment/MultiCurrencyEntry.h"
#include "payment/AmountText.h"
#include "platform/Latin1.h"

#include "payment/PaymentScreen.h"
#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"

#include <cmath>

namespace payment {

namespace {

// The most the memo holds before a key: a key on a larger amount is dropped.
constexpr double kMemoLimit = 9999999.99;
// Converted amounts beyond this are no amount a till takes.
constexpr double kConvertLimit = 999999999999.0;

// Strips the grouping commas a picture puts in, so that "1,234" can be compared with plain text or
// take a further digit at its end.
QString WithoutCommas(QString text) {
    text.remove(QLatin1Char(','));
    return text.trimmed();
}

std::optional<double> Number(const QString &text) { return payment::AmountNumber(text); }

// Padding and letter case do not count, and two blank codes are equal.
bool SameCode(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

} // namespace

TMultiCurrencyEntry::TMultiCurrencyEntry(TdmKELV &sale) : m_sale(sale) {}

bool TMultiCurrencyEntry::Active() const { return m_sale.Settings.MultiCurrencyChange; }

bool TMultiCurrencyEntry::WholeFigures() const {
    return SameCode(m_sale.MultiCurrencyCode, m_sale.BalanceChangeCurrency);
}

// With the till's own currency set and nothing picked this is true as well, which is why
// RecordForeignTender checks for a blank code separately.
bool TMultiCurrencyEntry::Foreign() const { return !SameCode(m_sale.DefaultMultiCurrency, m_sale.MultiCurrencyCode); }

// Both parts are needed: the two proposal methods store an amount without a code, and that alone
// is no pick.
bool TMultiCurrencyEntry::Picked() const {
    return !m_sale.MultiCurrencyCode.trimmed().isEmpty() && !m_sale.MultiCurrencyAmount.trimmed().isEmpty();
}

QString TMultiCurrencyEntry::TotalCaption() const { return S("TOTAL ") + m_sale.MultiCurrencyCode; }

QString TMultiCurrencyEntry::PickedAmountText() const {
    const auto v = Number(m_sale.MultiCurrencyAmount);
    // An amount the dialog left unreadable is shown as it is, never as 0.
    if (!v) return m_sale.MultiCurrencyAmount;
    return FormatFloat(WholeFigures() ? ChangeFigurePicture : AmountPicture, *v);
}

void TMultiCurrencyEntry::ShowPicked(const QString &amountText) {
    ConvertText = amountText;
    Message.clear();
    // The memo takes the picked amount before its changes are converted: the
    // convert keeps the due until the cashier types.
    m_converting = false;
    // Assigned directly and not through SetMemo, so ConvertText keeps the due set above.
    // Converting is then left on for the next change.
    MemoText = PickedAmountText();
    m_converting = true;
}

void TMultiCurrencyEntry::ProposeRounded(const QString &amountText, const TPayTypeItem *type) {
    if (Picked()) {
        // Going through SetMemo converts the amount again when converting is on, so a newly
        // highlighted type gets its own rounding.
        SetMemo(PickedAmountText(), type);
        return;
    }
    MemoText = amountText;
    ConvertText = amountText;
    // Key compares the memo with this stored amount to see whether a proposal is still showing and
    // the next digit has to replace it.
    m_sale.MultiCurrencyAmount = amountText;
}

void TMultiCurrencyEntry::ProposeDue(const QString &amountText, const TPayTypeItem *type) {
    // Only the amount is tested, not the code, so an amount stored by an earlier proposal is kept
    // too and the new text is not used.
    if (!m_sale.MultiCurrencyAmount.isEmpty()) {
        SetMemo(PickedAmountText(), type);
        return;
    }
    MemoText = amountText;
    ConvertText = amountText;
    m_sale.MultiCurrencyAmount = amountText;
}

bool TMultiCurrencyEntry::Key(QChar key, const TPayTypeItem *type) {
    if (!key.isDigit() && key != QLatin1Char('.')) return false;
    const std::optional<double> shown = Number(MemoText);
    // The limit is tested on the amount before the key, so a memo of exactly 9,999,999.99 still
    // takes one more digit. An unreadable memo passes here and is replaced below.
    if (shown && (*shown > kMemoLimit || *shown < 0)) return true;
    // Amounts are typed in cents (or whole figures): a point has no place.
    if (key == QLatin1Char('.')) return true;
    // This is a comparison of texts, so a typed amount that happens to equal the picked one also
    // counts as a proposal, and the next digit starts over.
    const bool proposed =
        WithoutCommas(MemoText).compare(WithoutCommas(m_sale.MultiCurrencyAmount), Qt::CaseInsensitive) == 0;
    QString memo = MemoText;
    if (WholeFigures()) {
        // A "1,234" followed by 5 becomes "12345"; the commas come back in Normalised.
        memo = proposed || !shown ? QString(key) : WithoutCommas(memo) + key;
    } else {
        if (proposed || !shown) memo = S("0");
        const double value = Number(memo).value_or(0);
        if (value >= 1) {
            // The digit goes behind the cents and Normalised moves the point: "5.27" and 3 give
            // "5.273", which becomes "52.73".
            memo = WithoutCommas(memo) + key;
        } else {
            // Below one the digits shift in from the right, as on a register.
            const QString shifted =
                FormatFloat(QString(), (Currency::FromDouble(value) * Currency(100)).ToDouble()) + key;
            // From "0", the keys 5, 2 and 7 give 0.05, 0.52 and 5.27; from 1 on the branch above
            // takes over.
            memo = FormatFloat(S("##0.00"),
                               (Currency::FromDouble(Number(shifted).value_or(0)) / Currency(100)).ToDouble());
        }
    }
    SetMemo(memo, type);
    return true;
}

void TMultiCurrencyEntry::Delete(const TPayTypeItem *type) { SetMemo(PickedAmountText(), type); }

// Unreadable text in whole figures comes back unchanged, so Convert can quote it in its message.
QString TMultiCurrencyEntry::Normalised(const QString &text) const {
    if (WholeFigures()) {
        const auto v = Number(text);
        return v ? FormatFloat(ChangeFigurePicture, *v) : text;
    }
    // Short text stays as it is, so "5" is read by Convert as 5 and not as 0.05.
    if (text.size() < 3) return text;
    // The last two digits are always the cents, whatever the points typed.
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    digits.insert(digits.size() - 2, QLatin1Char('.'));
    return digits;
}

// Every change made by this class after the first proposal passes here. With converting off the
// text is stored untidied and ConvertText stays as it was.
void TMultiCurrencyEntry::SetMemo(const QString &text, const TPayTypeItem *type) {
    if (m_converting) {
        MemoChanged(text, type);
    } else {
        MemoText = text;
    }
}

void TMultiCurrencyEntry::MemoChanged(const QString &text, const TPayTypeItem *type) {
    MemoText = text;
    // A blank memo leaves the last ConvertText and Message standing.
    if (text.trimmed().isEmpty()) return;
    MemoText = Normalised(text);
    const std::optional<Currency> local = Convert(MemoText);
    if (!local) {
        // Emptied so that the value of an earlier memo cannot be taken for this one;
        // RecordForeignTender refuses an empty convert.
        ConvertText.clear();
        return;
    }
    double converted = local->ToDouble();
    // Cash rounding applies to the local amount, never to the memo, and only when the type has it
    // switched on with both a method and an amount.
    if (type && type->Round == QLatin1String("T") && !type->RoundMethod.isEmpty() && !type->RoundAmtText.isEmpty())
        converted = RoundCurrency(type->RoundMethod, type->RoundAmt, *local);
    ConvertText = FormatFloat(AmountPicture, converted);
}

// Message is cleared first, so after a success it is empty and after a failure it belongs to this
// call.
std::optional<Currency> TMultiCurrencyEntry::Convert(const QString &memo) {
    Message.clear();
    const QString code =
        m_sale.MultiCurrencyCode.trimmed().isEmpty() ? S("the picked currency") : m_sale.MultiCurrencyCode.trimmed();
    const std::optional<double> perRate = Number(m_sale.MultiCurrencyPerRate);
    const std::optional<double> rate = Number(m_sale.MultiCurrencyRate);
    if (!perRate || *perRate <= 0 || !rate || *rate <= 0) {
        Message = QStringLiteral("No exchange rate for %1: the amount cannot be converted. "
                                 "Check the currency's rates in the exchange master.")
                      .arg(code);
        return std::nullopt;
    }
    const std::optional<double> amount = Number(memo);
    if (!amount) {
        Message = QStringLiteral("\"%1\" is not an amount of %2.").arg(memo.trimmed(), code);
        return std::nullopt;
    }
    // The per rate is the foreign side and the rate the local side: with 41 local for 10 foreign,
    // a memo of 20 gives 20 / 10 x 41 = 82.00.
    const double local = *amount / *perRate * *rate;
    // A very small per rate can make the result huge or infinite, so it is tested before it
    // becomes a Currency.
    if (!std::isfinite(local) || std::fabs(local) > kConvertLimit) {
        Message = QStringLiteral("%1 %2 is too large an amount to take.").arg(code, memo.trimmed());
        return std::nullopt;
    }
    return RoundAmount(2, Currency::FromDouble(local));
}

bool TMultiCurrencyEntry::RecordForeignTender(TDataSet &row) {
    if (!Foreign()) return false;
    if (m_sale.MultiCurrencyCode.trimmed().isEmpty()) {
        Message = S("No currency was picked for this tender.");
        throw EPosError(Message);
    }
    // Converts again although the result is not written: success proves that the memo and both
    // rates are readable, which the unchecked dereferences below rely on.
    const std::optional<Currency> local = Convert(MemoText);
    if (!local) throw EPosError(Message);
    const std::optional<double> converted = Number(ConvertText);
    if (!converted) {
        Message = QStringLiteral("The amount of %1 %2 was not converted.")
                      .arg(m_sale.MultiCurrencyCode.trimmed(), MemoText.trimmed());
        throw EPosError(Message);
    }
    // Every refusal has been thrown by now, so a failed call leaves the row's state and fields
    // alone. The row is not posted here.
    if (!Editing(row)) row.Edit();
    row.FieldByName(S("PYMT_FORCUR"))->SetAsString(S("T"));
    row.FieldByName(S("PYMT_FORCURTENDER"))->SetAsCurrency(Currency::FromDouble(*Number(MemoText)));
    row.FieldByName(S("PYMT_FORCURRATE"))->SetAsFloat(*Number(m_sale.MultiCurrencyRate));
    // Takes the convert text, which includes the type's rounding, rather than the unrounded result
    // of Convert above.
    row.FieldByName(S("PYMT_FORCONVERT"))->SetAsCurrency(Currency::FromDouble(*converted));
    row.FieldByName(S("PYMT_FORCURTYPE"))->SetAsString(m_sale.MultiCurrencyType.trimmed().left(20));
    row.FieldByName(S("PYMT_FORCURPERFORRATE"))->SetAsFloat(*Number(m_sale.MultiCurrencyPerRate));
    row.FieldByName(S("PYMT_FORCURCODE"))->SetAsString(m_sale.MultiCurrencyCode.trimmed().left(10));
    return true;
}

std::optional<QString> TMultiCurrencyEntry::ListRule(int selected, const QString &firstCaption) const {
    // Index 0 is the first type and a negative index is no selection; neither gives a message.
    if (!Active() || !Foreign() || selected <= 0) return std::nullopt;
    return S("Only accept ") + firstCaption;
}

} // namespace payment
