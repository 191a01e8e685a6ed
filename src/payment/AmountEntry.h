#pragma once
// The amount box of the amount entry dialog without its widget: what each
// key does to the text, the way a cash register takes an amount. Digits go
// in through the shared keypad routine under the picture "#,0.00" (shifted
// in from the right, or appended when the till enters whole numbers); the
// decimal point, letters and every other key are ignored. The form feeds
// keys in and copies Text() and the selection back to its edit.
//
// Also the way logic asks for an amount with the dialog's context lines:
// AskAmount goes to the dialog the program installs, or to the ui service's
// amount entry when none is installed (tests, headless runs).
#include <QChar>
#include <QString>
#include <functional>

namespace payment {

// The picture every amount typed into the dialog is shown in.
inline constexpr QLatin1String kAmountEntryPicture("#,0.00");

class TAmountEntry {
public:
    // shiftDigits: digits enter at the last decimal and move the amount
    // left (the till's "NUMBER WITH DECIMAL PLACES"); otherwise they are
    // appended as typed.
    explicit TAmountEntry(const QString &text = QString(), bool shiftDigits = true);

    enum class TKeyResult {
        Typed,   // the text changed (or a selection was typed over)
        Ignored, // not a key the box takes; nothing changed
        Refused, // a digit that would pass the entry limit; nothing changed
        Accept,  // Enter: the dialog's OK
        Cancel,  // Esc: the dialog's Cancel
    };

    // Keys as characters: '\r' or '\n' Enter, '\b' Backspace, 0x1B Esc,
    // anything else as typed.
    TKeyResult Key(QChar key);
    // Each character of the text a key at a time; the last result.
    TKeyResult Keys(const QString &keys);

    // Showing the box selects a text it holds, so the first key replaces it.
    void Show();
    // Leaving the box: an empty (blank) text becomes "0".
    void Leave();

    QString Text() const { return m_text; }
    void SetText(const QString &text);
    bool Selected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected && !m_text.isEmpty(); }

private:
    QString Backspaced() const;

    QString m_text;
    bool m_selected = false;
    bool m_shiftDigits = true;
};

// One request for an amount: the dialog's caption and prompt and up to
// three context lines (for an item discount: bar code, description and the
// quantity line).
struct TAmountRequest {
    QString Caption, Prompt, Line1, Line2, Line3;
};

// The dialog that asks for an amount.
class IAmountDialog {
public:
    virtual ~IAmountDialog() = default;

    // Shows the request with amount as the start text; true with the text
    // typed on OK (amount replaced), false on Cancel (amount left as it was).
    virtual bool Ask(const TAmountRequest &request, QString &amount) = 0;
};

// The dialog of a till without the program's forms: the ui service asks
// with the caption and the prompt (the context lines are lost) and the
// answer is written with two decimals.
class TUiAmountDialog : public IAmountDialog {
public:
    bool Ask(const TAmountRequest &request, QString &amount) override;
};

// Installs the dialog AskAmount uses; returns the one installed before.
// Until the program installs its own, a TUiAmountDialog is installed.
IAmountDialog &InstallAmountDialog(IAmountDialog &dialog);
IAmountDialog &AmountDialog();
// The TUiAmountDialog installed at start.
IAmountDialog &UiAmountDialog();

// Asks for an amount through the installed dialog. The caller reads the
// text as a number itself and decides what a Cancel means.
bool AskAmount(const TAmountRequest &request, QString &amount);

} // namespace payment
