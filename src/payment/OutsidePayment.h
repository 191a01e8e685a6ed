#pragma once
// Card payments through the card terminal's program and e-payment or
// e-wallet payments through their program: the program is started with its
// fields as separate arguments (no shell, so a comma or blank inside a value
// stays inside that value), waited for with a time-out the cashier sees
// counting down, and its answer file read afterwards. The answer file is
// deleted before each start, so an answer left by an earlier run can never
// approve a new payment. A program that is missing, cannot start, runs past
// the time-out, crashes or leaves no readable answer declines the payment
// with a message; only the approval status approves.
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDataSet;

namespace payment {

class TPaymentScreen;

// Where the programs and their answers are and how long the till waits.
struct TOutsidePaymentSettings {
    QString CardTerminalProgram;                              // EDC.EXE in the program folder
    QString CardTerminalAnswer;                               // EDC.ini in the program folder
    QString EPaymentProgram;                                  // ePaySys.exe in the program folder
    QString EWalletProgram;                                   // eWalletSystem/eWalletSystem.exe in the program folder
    QString EPaymentAnswer;                                   // EPAYSYS.ini in the program folder (both programs)
    bool UseEWallet = false;                                  // [EPAY] USE API
    QString EWalletQuery = QStringLiteral("M_REMNOTE3='EW'"); // [EPAY] PYMT QUERY
    int TimeoutSeconds = 180;       // [EPAY] PROGRAM TIMEOUT; the terminal waits on the card holder
    int CardTerminalPauseMs = 3000; // the terminal needs a moment after the tender screen's keys
    bool EnableBir = false;         // ten-digit transaction numbers
    QString CurrencySymbol;         // DISPLAY CURRENCY SYMBOL

    // The program folder's files; the switches from Kelv.ini.
    static TOutsidePaymentSettings Read();
    // The same files in another folder (tests, a home moved elsewhere).
    static TOutsidePaymentSettings InFolder(const QString &folder);
    // A card terminal is attached: its program is in place and can be run.
    bool CardTerminalAttached() const;
};

// What one payment sends to a program.
struct TOutsidePaymentRequest {
    QString LaunchToken;
    QString Store, Counter, User;
    int TransNo = 0;
    bool Bir = false;
    QString CurrencySymbol;
    QString AmountSent;     // without thousands separators
    QString Field5, Field6; // the payment type's free text before and after its first comma
    QString MerchantId, TerminalId;
};

// The transaction as the programs want it: ten digits in BIR mode, else nine.
QString OutsideTransactionText(int transNo, bool bir);
// The amount typed in the amount picture without thousands separators; for
// the e-payment programs (a row amount given) never more than the row's
// amount due.
QString AmountToSend(Currency typed, std::optional<Currency> rowAmount, const QString &picture);

QStringList CardTerminalArguments(const TOutsidePaymentRequest &r);
QStringList EPaymentArguments(const TOutsidePaymentRequest &r);
QStringList EWalletArguments(const TOutsidePaymentRequest &r, const QString &query);

// A card or account number as it may be stored: at most the first six and
// the last four characters shown, the rest "*"; short numbers show less.
QString MaskPaymentCardNumber(const QString &number);

// How a run of an outside program ended.
struct TOutsideRun {
    enum class TOutcome { Answered, Missing, StaleAnswer, CannotStart, TimedOut, Crashed, NoAnswer };
    TOutcome Outcome = TOutcome::NoAnswer;
    QString Message; // for the cashier; empty when answered
    bool Answered() const { return Outcome == TOutcome::Answered; }
};

// Deletes the answer file, starts the program with the arguments and waits
// for it at most timeoutSeconds, calling secondsLeft once a second (it may
// let the screen repaint). Answered means the program ended by itself and
// left the answer file; its content is still to be judged.
TOutsideRun RunOutsideProgram(const QString &program, const QStringList &arguments, const QString &answerFile,
                              int timeoutSeconds, const std::function<void(int secondsLeft)> &secondsLeft);

// The values an approved answer puts into the payment row; an unset field
// is left as it is.
struct TOutsidePaymentFields {
    std::optional<QString> CardNo, CardType, Holder, SlipNo, Remark1, Remark2, Remark3;
};

// The card terminal's answer: fields when approved, none when refused.
// Message tells why an answer was not readable (empty for a plain refusal).
std::optional<TOutsidePaymentFields> ReadCardTerminalAnswer(const QString &answerFile, QString &message);
// The e-payment or e-wallet program's answer; field5 is the payment type's
// fifth field (its stored-value product).
std::optional<TOutsidePaymentFields> ReadEPaymentAnswer(const QString &answerFile, bool eWallet, const QString &field5,
                                                        QString &message);

// Puts the fields into the payment row in edit (card numbers masked, texts
// cut to their columns). The conclusion posts the row.
void FillPaymentRow(TDataSet &payment, const TOutsidePaymentFields &fields);

// What the runs show and ask around them: the tender screen.
class IOutsidePaymentView {
public:
    virtual ~IOutsidePaymentView() = default;

    // The count-down shown while a program runs; an empty text closes it.
    virtual void ShowProgress(const QString &text) = 0;
    // Why the payment was not made.
    virtual void ShowMessage(const QString &text) = 0;
    // The sales screen's gateway identity of this till.
    virtual QString MerchantId() = 0;
    virtual QString TerminalId() = 0;
};

// The two runs over the tender screen's payment row in edit: true when the
// program approved and the row was filled. The e-payment run writes the
// amount sent to the tender log before the start.
bool RunCardTerminal(TPaymentScreen &screen, const TOutsidePaymentSettings &settings, IOutsidePaymentView &view);
bool RunEPayment(TPaymentScreen &screen, const TOutsidePaymentSettings &settings, IOutsidePaymentView &view);

} // namespace payment
