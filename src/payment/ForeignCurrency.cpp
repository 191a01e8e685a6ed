// The foreign currency settlement: proposal, digit entry, conversion and the
// fields it leaves on the payment row.
#include "payment/ForeignCurrency.h"
#include "payment/AmountText.h"
#include "payment/PaymentDb.h"
#include "platform/Latin1.h"

#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"

#include <cmath>
#include <optional>

namespace payment {

namespace {

// The foreign currency type column of the payment row holds 20 characters.
constexpr int kTypeWidth = 20;

// Digits are refused once the tendered amount is above this.
const Currency kMostTendered = Currency::FromRaw(99999999900); // 9,999,999.99

std::optional<double> Number(const QString &text) { return payment::AmountNumber(text); }

// A value that no 4-decimal amount can hold (a rate of 1e-12) is no amount.
std::optional<Currency> Amount(long double value) {
    try {
        return Currency::FromDouble(double(value));
    } catch (const EConvertError &) {
        return std::nullopt;
    }
}

// A tender text as a foreign amount: one or two digits without a point are
// hundredths; no number is 0.
Currency ValueOf(const QString &text) {
    const auto v = Number(text);
    if (!v) return Currency();
    const auto amount = Amount(text.contains(QLatin1Char('.')) ? *v : *v * 0.01L);
    return amount ? *amount : Currency();
}

} // namespace

std::vector<TExchangeRate> ReadExchangeRates() {
    ConnectedDb("dbGavApp");
    TQuery q(S("tblForCur"));
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(S("Select M_CODE, M_DESC, M_ODESC, M_LOCAL, M_FOREIGN, M_SYMBOL from MAS_EXCHANGE Order by M_CODE"));
    q.Open();
    std::vector<TExchangeRate> rates;
    for (q.First(); !q.Eof(); q.Next()) {
        TExchangeRate r;
        r.Code = q.FieldByName(S("M_CODE"))->AsString().trimmed();
        r.Desc = q.FieldByName(S("M_DESC"))->AsString();
        r.ODesc = q.FieldByName(S("M_ODESC"))->AsString();
        r.Symbol = q.FieldByName(S("M_SYMBOL"))->AsString();
        // A missing rate reads as 0 and so is refused like one.
        r.Local = q.FieldByName(S("M_LOCAL"))->AsFloat();
        r.Foreign = q.FieldByName(S("M_FOREIGN"))->AsFloat();
        if (!std::isfinite(r.Local)) r.Local = 0;
        if (!std::isfinite(r.Foreign)) r.Foreign = 0;
        rates.push_back(r);
    }
    q.Close();
    return rates;
}

TForeignCurrency::TForeignCurrency(std::vector<TExchangeRate> rates) : m_rates(std::move(rates)) {
    if (!m_rates.empty())
        Select(0);
    else
        m_refusal = QStringLiteral("No foreign currency is set up.");
}

QStringList TForeignCurrency::Captions() const {
    QStringList list;
    for (const auto &r : m_rates) list << r.Desc;
    return list;
}

void TForeignCurrency::SetDueText(const QString &text) {
    const auto v = Number(text);
    const auto due = v ? Amount(std::fabs(*v)) : std::nullopt;
    m_due = due ? RoundAmount(2, *due) : Currency();
    Propose();
}

QString TForeignCurrency::DueText() const { return FormatFloat(S("##0.00"), m_due.ToDouble()); }

const TExchangeRate *TForeignCurrency::Current() const {
    return m_index >= 0 && m_index < int(m_rates.size()) ? &m_rates[size_t(m_index)] : nullptr;
}

QString TForeignCurrency::CurrentCode() const {
    const TExchangeRate *r = Current();
    return r ? r->Code : QString();
}

Currency TForeignCurrency::ProposeFor(Currency due, const TExchangeRate &rate) {
    const auto raw = Amount(static_cast<long double>(due.ToDouble()) * rate.Foreign / rate.Local);
    if (!raw) throw EConvertError(QStringLiteral("Amount out of range"));
    Currency foreign = RoundAmount(2, *raw);
    // The local worth of the proposal, so that a rate of 41 for 10 is treated
    // as 4.10 for 1 is: a proposal rounded down is topped up by a cent.
    const long double worth = static_cast<long double>(foreign.ToDouble()) * rate.Local / rate.Foreign;
    if (worth < static_cast<long double>(due.ToDouble()) - 1e-9L) foreign += Currency::FromRaw(100);
    return foreign;
}

Currency TForeignCurrency::Convert(Currency foreign, const TExchangeRate &rate) {
    const auto raw = Amount(static_cast<long double>(foreign.ToDouble()) * rate.Local / rate.Foreign);
    if (!raw) throw EConvertError(QStringLiteral("Amount out of range"));
    return RoundAmount(2, *raw);
}

QString TForeignCurrency::Normalised(const QString &text) {
    if (text.size() <= 2) return text;
    QString t = text;
    t.remove(QLatin1Char('.'));
    t.insert(qMax(0, int(t.size()) - 2), QLatin1Char('.'));
    return t;
}

bool TForeignCurrency::Select(int index) {
    m_index = index;
    m_proposal = Currency();
    m_proposalText.clear();
    m_tender.clear();
    m_converted.clear();
    m_refusal.clear();
    const TExchangeRate *r = Current();
    if (!r) {
        m_refusal = m_rates.empty() ? QStringLiteral("No foreign currency is set up.")
                                    : QStringLiteral("Choose a currency from the list.");
        return false;
    }
    if (!r->Usable()) {
        m_refusal =
            QStringLiteral("%1 has no exchange rate (local %2 for foreign %3).\n"
                           "Set its rate in the exchange rate master or choose another currency.")
                .arg(r->Desc.trimmed(), FormatFloat(S("0.0000"), r->Local), FormatFloat(S("0.0000"), r->Foreign));
        return false;
    }
    try {
        m_proposal = ProposeFor(m_due, *r);
    } catch (const EConvertError &) {
        m_proposal = Currency();
        m_refusal =
            QStringLiteral("The exchange rate of %1 gives an amount too large to settle.").arg(r->Desc.trimmed());
        return false;
    }
    m_proposalText = FormatFloat(S("0.00"), m_proposal.ToDouble());
    SetTenderText(m_proposalText);
    return true;
}

void TForeignCurrency::SetTenderText(const QString &text) {
    m_tender = Normalised(text);
    if (!m_tender.isEmpty()) Reconvert();
}

Currency TForeignCurrency::Tendered() const { return ValueOf(m_tender); }

Currency TForeignCurrency::Converted() const {
    const auto v = Number(m_converted);
    return v ? Currency::FromDouble(*v) : Currency();
}

void TForeignCurrency::Reconvert() {
    const TExchangeRate *r = Current();
    if (!r || !r->Usable()) {
        m_converted.clear();
        return;
    }
    try {
        m_converted = FormatFloat(S("0.00"), Convert(Tendered(), *r).ToDouble());
    } catch (const EConvertError &) {
        m_converted.clear();
    }
}

bool TForeignCurrency::Digit(int digit) {
    if (digit < 0 || digit > 9 || !Ready()) return false;
    QString text = m_tender;
    // The first digit replaces the proposal.
    if (text.compare(m_proposalText, Qt::CaseInsensitive) == 0) text = S("0");
    // Checked on what the digit extends, not on the proposal it replaces:
    // a large proposal (a currency of many units to the local one) must not
    // lock the keys.
    const Currency amount = ValueOf(text);
    if (amount > kMostTendered) return false;
    if (amount >= Currency::FromRaw(Currency::Scale)) {
        SetTenderText(text + QString::number(digit));
    } else {
        // The cents so far, the digit after them, two decimals again.
        const qint64 cents = RoundAmount(2, amount).Raw() / 100;
        const Currency shifted = Currency::FromRaw((cents * 10 + digit) * 100);
        SetTenderText(FormatFloat(S("##0.00"), shifted.ToDouble()));
    }
    return true;
}

void TForeignCurrency::Erase() {
    if (!Ready()) return;
    SetTenderText(FormatFloat(S("0.00"), m_proposal.ToDouble()));
}

bool TForeignCurrency::Accept(TDataSet &payment) {
    const TExchangeRate *r = Current();
    if (!r || !r->Usable()) {
        ui::ShowInfo(m_refusal.isEmpty() ? QStringLiteral("Choose a currency from the list.") : m_refusal);
        return false;
    }
    if (!IsValidAmount(m_converted)) return false;
    if (!payment.Active() || (!Editing(payment) && payment.IsEmpty())) {
        ui::ShowInfo(QStringLiteral("There is no payment to settle in a foreign currency."));
        return false;
    }
    // One or two digits without a point are hundredths.
    if (!m_tender.contains(QLatin1Char('.'))) m_tender = Normalised(FormatFloat(S("0.00"), Tendered().ToDouble()));

    if (!Editing(payment)) payment.Edit();
    payment.FieldByName(S("PYMT_FORCUR"))->SetAsString(S("T"));
    payment.FieldByName(S("PYMT_FORCURTENDER"))->SetAsCurrency(Tendered());
    payment.FieldByName(S("PYMT_FORCURRATE"))->SetAsFloat(r->Local);
    payment.FieldByName(S("PYMT_FORCONVERT"))->SetAsCurrency(Converted());
    payment.FieldByName(S("PYMT_FORCURTYPE"))->SetAsString(r->Desc.left(kTypeWidth));
    payment.FieldByName(S("PYMT_FORCURPERFORRATE"))->SetAsFloat(r->Foreign);
    payment.FieldByName(S("PYMT_FORCURCODE"))->SetAsString(r->Code);
    return true;
}

} // namespace payment
