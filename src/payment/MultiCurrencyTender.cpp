/*
 * Turns the amount due into a set of currency buttons and hands the chosen one to the sale. Rows
 * read from MAS_EXCHANGE go to Fill, which places the default currency first and lets FillButton
 * work out each rate and amount. Pick, PoleText and DisplayText read the buttons the last Fill
 * left, so Fill has to run before them. The sale object is shared state: Fill leaves the rate of
 * the second change currency there, and Pick the code, amount and rates as text, which
 * TMultiCurrencyEntry parses again.
 */
#include "payment/MultiCurrencyTender.h"

#include "devices/PoleDisplay.h"
#include "payment/ChangeInTwoCurrencies.h"
#include "payment/PaymentDb.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "sale/RoundByMagnitude.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <optional>

namespace payment {

namespace {

QString WithoutCommas(QString text) { return text.remove(QLatin1Char(',')).trimmed(); }

// A rate column as a number; none when it is null or no number.
std::optional<double> RateOf(const QVariant &value) {
    // A null variant can convert to 0, so it is tested first to keep a missing rate apart from a
    // rate of zero.
    if (value.isNull() || !value.isValid()) return std::nullopt;
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// A rate as the hints keep it: the shortest form of the number.
QString RateHintText(const QVariant &value) {
    const std::optional<double> v = RateOf(value);
    // Pick passes these texts to the sale, where TMultiCurrencyEntry::Convert reads them as
    // numbers; an empty one is refused there as a missing rate.
    return v ? FormatFloat(QString(), *v) : QString();
}

const Currency kCent = Currency::FromRaw(Currency::Scale / 100);

} // namespace

// Counts from 1: index 0 is "MultiCurrency1". The same names serve as the keys of the ini section
// read below.
QString MultiCurrencyActionName(int index) { return S("MultiCurrency%1").arg(index + 1); }

std::array<int, 4> ReadMultiCurrencyShortcuts(const TIniFile &kelv) {
    std::array<int, 4> keys{};
    const QString section = S("TENDER FUNCTION KEY");
    // Without the section all four shortcuts are 0, the same value an absent key gets.
    if (!kelv.SectionExists(section)) return keys;
    for (int i = 0; i < 4; ++i) keys[i] = kelv.ReadInteger(section, MultiCurrencyActionName(i), 0);
    return keys;
}

QList<TExchangeRow> ReadExchangeRows() {
    TDatabase &app = ConnectedDb("dbGavApp");
    TQuery q(S("qryExchange"));
    q.DatabaseName = app.AliasName();
    // The query sets no order, so when there are more currencies than buttons, the order the
    // database returns decides which are left out.
    q.SetSQL(S("Select M_CODE,M_DESC,M_SYMBOL,M_LOCAL,M_FOREIGN from MAS_EXCHANGE "));
    q.Open();
    QList<TExchangeRow> rows;
    for (; !q.Eof(); q.Next()) {
        TExchangeRow r;
        r.Code = q.FieldByName(S("M_CODE"))->AsString();
        r.Desc = q.FieldByName(S("M_DESC"))->AsString();
        r.Symbol = q.FieldByName(S("M_SYMBOL"))->AsString();
        TField *local = q.FieldByName(S("M_LOCAL"));
        TField *foreign = q.FieldByName(S("M_FOREIGN"));
        // AsFloat would turn a null into 0, so a missing rate is not assigned at all.
        if (!local->IsNull()) r.Local = local->AsFloat();
        if (!foreign->IsNull()) r.Foreign = foreign->AsFloat();
        rows << r;
    }
    q.Close();
    return rows;
}

TMultiCurrencyTender::TMultiCurrencyTender(TdmKELV &sale)
    : AmountPicture(SysSettings().Formats.AmtPicture), ChangeFigurePicture(SysSettings().Formats.BalancePicture),
      RatePicture(SysSettings().Formats.CurPicture), m_sale(sale) {
    DefaultCurrency = KelvString(S("FRONT POS SETTING"), S("DEFAULT MULTI CURRENCY"), DefaultCurrency);
    PoleWidth = devices::PoleDisplayWidth();
}

void TMultiCurrencyTender::Fill(const QString &amountDueText, const QList<TExchangeRow> &rows) {
    m_buttons = {};
    // Stays at 1 unless FillButton meets the second change currency among the buttons after the
    // default one.
    m_sale.BalanceChangeRate = S("1");
    // A due that cannot be read counts as 0.
    m_due = RoundAmount(2, Currency::Parse(WithoutCommas(amountDueText)).value_or(Currency()));

    // The code has to match exactly apart from padding, upper and lower case included, and the
    // first matching row wins.
    const QString wanted = DefaultCurrency.trimmed();
    int defaultRow = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].Code.trimmed() == wanted) {
            defaultRow = i;
            break;
        }
    int next = 0;
    // The default currency is filled without the change treatment, so it shows ordinary amounts
    // even if it is also the second change currency.
    if (defaultRow >= 0) FillButton(m_buttons[next++], rows[defaultRow], false);
    for (int i = 0; i < rows.size() && next < kButtons; ++i) {
        if (i == defaultRow) continue;
        FillButton(m_buttons[next++], rows[i], true);
    }
}

void TMultiCurrencyTender::FillButton(TCurrencyButton &button, const TExchangeRow &row, bool changeTreatment) {
    // Filled and the hints are set before the rate is checked, while Enabled is set only at the
    // very end. A currency without a usable rate thus shows its code but cannot be picked.
    button.Filled = true;
    button.Caption = row.Code.trimmed();
    button.Hint = row.Desc;
    button.RateHint = RateHintText(row.Foreign);
    button.LocalHint = RateHintText(row.Local);

    const bool secondChange = changeTreatment && button.Caption == m_sale.BalanceChangeCurrency.trimmed();
    const std::optional<double> local = RateOf(row.Local), foreign = RateOf(row.Foreign);
    // A currency without both rates above 0 is shown but never divided by;
    // the change in the second currency then has no rate to split by either.
    const auto noRate = [&] {
        if (secondChange) m_sale.BalanceChangeRate = S("0");
    };
    if (!local || !foreign || *local <= 0 || *foreign <= 0) return noRate();

    // Foreign units for one unit of local money: 10 foreign for 41 local is about 0.2439.
    const double quotient = *foreign / *local;
    // The rate as the rate picture shows it, so the amount agrees with the
    // rate the cashier reads.
    const std::optional<Currency> rate = Currency::Parse(WithoutCommas(FormatFloat(RatePicture, quotient)));
    // A rate too small for the picture turns into 0 here, as 0.00001 does with four decimals, and
    // is treated like a missing one.
    if (!rate || *rate <= Currency()) return noRate();

    Currency amount = RoundAmount(2, m_due * *rate);
    // Rounding the rate may leave the foreign amount a cent short of the due.
    if (Currency::FromDouble(*local) * amount < m_due) amount += kCent;

    if (secondChange) {
        // Formatting and parsing back cuts the amount to the decimals the picture shows, before it
        // is rounded to the change step. An unreadable step counts as 0.
        const Currency figures =
            Currency::Parse(WithoutCommas(FormatFloat(ChangeFigurePicture, amount.ToDouble()))).value_or(Currency());
        const Currency step = Currency::Parse(m_sale.BalanceChangeRoundTo.trimmed()).value_or(Currency());
        button.Amount = RoundByMagnitude(figures, step);
        button.AmountText = FormatFloat(ChangeFigurePicture, button.Amount.ToDouble());
        button.RateText = FormatFloat(ChangeFigurePicture, quotient);
        // Tells AmountLine to use the same picture as the button's own text.
        button.ChangeFigures = true;
        // Keeps the full quotient, not the rate shortened by RatePicture that the amount was
        // worked out with.
        m_sale.BalanceChangeRate = FormatFloat(QString(), quotient);
    } else {
        button.Amount = amount;
        button.AmountText = FormatFloat(AmountPicture, amount.ToDouble());
        button.RateText = FormatFloat(RatePicture, rate->ToDouble());
    }
    button.Enabled = true;
}

// The index is not checked, so it must be that of an existing button.
QString TMultiCurrencyTender::AmountLine(int index) const {
    const TCurrencyButton &b = m_buttons[index];
    return FormatFloat(b.ChangeFigures ? ChangeFigurePicture : AmountPicture, b.Amount.ToDouble());
}

QString TMultiCurrencyTender::PoleText() const {
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        // A disabled button adds no line, so the text has two lines, one or none.
        if (!m_buttons[i].Enabled) continue;
        const QString amount = AmountLine(i);
        lines << m_buttons[i].Caption + Spaces(PoleWidth - int(amount.size())) + amount;
    }
    return lines.join(S("\r\n"));
}

QString TMultiCurrencyTender::DisplayText() const {
    QStringList halves;
    for (int i = 0; i < 2; ++i) {
        if (!m_buttons[i].Enabled) continue;
        // The first half carries the caption and the second as many spaces, so the codes stand
        // below each other. If the first button is disabled, the second one gets the caption.
        const QString lead = halves.isEmpty() ? m_sale.DisplayCaption : Spaces(int(m_sale.DisplayCaption.size()));
        halves << lead + S(" ") + m_buttons[i].Caption + S(" ") + AmountLine(i);
    }
    return halves.join(kChangeDisplaySplit);
}

bool TMultiCurrencyTender::Pick(int index) {
    // A refused pick leaves the sale's earlier pick as it was.
    if (index < 0 || index >= kButtons || !m_buttons[index].Enabled) return false;
    const TCurrencyButton &b = m_buttons[index];
    m_sale.MultiCurrencyCode = b.Caption;
    m_sale.MultiCurrencyAmount = WithoutCommas(b.AmountText);
    // The local side becomes the rate and the foreign side the per rate. The entry divides by the
    // per rate and multiplies by the rate, so swapping the two would invert the conversion.
    m_sale.MultiCurrencyRate = b.LocalHint;
    m_sale.MultiCurrencyPerRate = b.RateHint;
    m_sale.MultiCurrencyType = b.Hint;
    return true;
}

} // namespace payment
