#include "payment/AmountEntry.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"

#include <optional>
#include <utility>

namespace payment {

namespace {

constexpr QChar kEnter('\r'), kNewLine('\n'), kBackspace('\b'), kEscape(0x1B);

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

IAmountDialog *&InstalledDialog() {
    static IAmountDialog *dialog = &UiAmountDialog();
    return dialog;
}

} // namespace

TAmountEntry::TAmountEntry(const QString &text, bool shiftDigits) : m_text(text), m_shiftDigits(shiftDigits) {}

void TAmountEntry::SetText(const QString &text) {
    m_text = text;
    m_selected = false;
}

void TAmountEntry::Show() { m_selected = !m_text.isEmpty(); }

void TAmountEntry::Leave() {
    if (m_text.trimmed().isEmpty()) SetText(QStringLiteral("0"));
}

TAmountEntry::TKeyResult TAmountEntry::Keys(const QString &keys) {
    TKeyResult last = TKeyResult::Ignored;
    for (const QChar c : keys) last = Key(c);
    return last;
}

TAmountEntry::TKeyResult TAmountEntry::Key(QChar key) {
    if (key == kEnter || key == kNewLine) return TKeyResult::Accept;
    if (key == kEscape) return TKeyResult::Cancel;
    // The decimal point is ignored too: with digits shifted in the point is
    // never typed, and a whole-number till takes whole amounts.
    if (key != kBackspace && !IsDigit(key)) return TKeyResult::Ignored;

    // A selected text is typed over (Backspace removes it and stops there).
    const bool hadSelection = m_selected;
    const QString before = m_selected ? QString() : m_text;
    m_selected = false;
    if (key == kBackspace) {
        m_text = hadSelection ? QString() : Backspaced();
        return TKeyResult::Typed;
    }

    // A lone "0" is the box's empty value: the first digit replaces it.
    const QString base = !m_shiftDigits && before.trimmed() == QLatin1String("0") ? QString() : before;
    QString next;
    try {
        next = AmountKeyInDBEdit(base, key, kAmountEntryPicture, m_shiftDigits ? 1 : 0);
    } catch (const EConvertError &) {
        // The box holds something that is no amount (a caller's start
        // text); the digit starts the amount afresh.
        next = AmountKeyInDBEdit(QString(), key, kAmountEntryPicture, m_shiftDigits ? 1 : 0);
    }
    // The keypad routine empties an amount past its limit; the box keeps
    // what was typed so far instead of losing it.
    if (next.isEmpty()) {
        m_text = hadSelection ? QString() : m_text;
        return hadSelection ? TKeyResult::Typed : TKeyResult::Refused;
    }
    m_text = next;
    return TKeyResult::Typed;
}

// Backspace takes back the last digit typed: with digits shifted in, the
// amount moves one place to the right (1.25 gives 0.12); otherwise the last
// character goes. A text that is no amount is cleared.
QString TAmountEntry::Backspaced() const {
    if (m_text.isEmpty()) return m_text;
    if (!m_shiftDigits) return m_text.left(m_text.size() - 1);
    const std::optional<Currency> amount = Currency::Parse(m_text);
    if (!amount) return QString();
    // Whole hundredths of the amount, the picture's last decimal.
    const int64_t cents = DivRoundHalfAway(amount->Raw(), Currency::Scale / 100);
    return FormatFloat(kAmountEntryPicture, double(cents / 10) / 100.0);
}

IAmountDialog &UiAmountDialog() {
    static TUiAmountDialog dialog;
    return dialog;
}

IAmountDialog &InstallAmountDialog(IAmountDialog &dialog) { return *std::exchange(InstalledDialog(), &dialog); }

IAmountDialog &AmountDialog() { return *InstalledDialog(); }

bool AskAmount(const TAmountRequest &request, QString &amount) { return AmountDialog().Ask(request, amount); }

bool TUiAmountDialog::Ask(const TAmountRequest &request, QString &amount) {
    const Currency start = Currency::Parse(amount).value_or(Currency());
    const std::optional<Currency> answer = ui::EnterAmount(request.Caption, request.Prompt, start);
    if (!answer) return false;
    amount = answer->ToString(2);
    return true;
}

} // namespace payment
