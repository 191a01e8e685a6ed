#pragma once
// What logic may ask of the cashier: message boxes, confirmations, amount
// entry and the beep. The program installs the Qt implementation; tests
// install ScriptedUi. Without any installed service the calls are silent and
// answer with the default button.
#include "platform/money/Currency.h"

#include <QString>
#include <functional>
#include <optional>

namespace ui {

enum class MsgType { Information, Warning, Error, Confirmation };

enum Button : int {
    mbNone = 0,
    mbOK = 1,
    mbCancel = 2,
    mbYes = 4,
    mbNo = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};
using Buttons = int;

class IUiService {
public:
    virtual ~IUiService() = default;
    // Shows a modal box; returns the button pressed.
    virtual Button MessageBox(const QString &text, MsgType type, Buttons buttons, const QString &caption) = 0;
    // Asks for an amount; no value when cancelled.
    virtual std::optional<Currency> EnterAmount(const QString &caption, const QString &prompt, Currency initial) = 0;
    // Asks for a line of text; no value when cancelled.
    virtual std::optional<QString> EnterText(const QString &caption, const QString &prompt, const QString &initial,
                                             bool password) = 0;
    virtual void Beep() = 0;
};

// Installs the service; returns the one installed before. Null uninstalls.
IUiService *Install(IUiService *service);
IUiService *Current();

Button MessageBox(const QString &text, MsgType type = MsgType::Information, Buttons buttons = mbOK,
                  const QString &caption = QString());
inline void ShowInfo(const QString &text) { MessageBox(text, MsgType::Information); }
inline void ShowWarning(const QString &text) { MessageBox(text, MsgType::Warning); }
inline void ShowError(const QString &text) { MessageBox(text, MsgType::Error); }
// Yes/No question; true for Yes.
bool Confirm(const QString &text, const QString &caption = QString());
std::optional<Currency> EnterAmount(const QString &caption, const QString &prompt = QString(),
                                    Currency initial = Currency());
std::optional<QString> EnterText(const QString &caption, const QString &prompt = QString(),
                                 const QString &initial = QString(), bool password = false);
void Beep();

// A stop request of the system (the program asked to end, SIGTERM): from
// then on nothing waits for a person. Every box is answered at once without
// being shown, by the button that gives up (Abort, else No, else Cancel,
// else OK), and every entry as cancelled; the box's text goes to the log.
void RequestStop();
bool StopRequested();
// Takes the request back (a test that asked for it).
void CancelStopRequest();

// Runs a function of a screen to its end: a refusal (the silent abort) ends
// it quietly, a failure is shown as an error; nothing reaches the event loop.
void RunReportingFailures(const std::function<void()> &run);

} // namespace ui
