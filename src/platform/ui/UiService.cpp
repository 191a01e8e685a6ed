/*
 * Passes questions for the cashier to one installed service, held in a file-wide pointer that
 * Install swaps. Message boxes and entries look at the stop flag first, then at the pointer, and
 * answer by themselves when either rules out asking. Failures caught by RunReportingFailures take
 * the same way, through ShowError.
 */
#include "platform/ui/UiService.h"

#include "platform/Errors.h"

#include <QtGlobal>

namespace ui {
namespace {
IUiService *g_service = nullptr;
bool g_stopRequested = false;

// The order leans towards going on: mbYes | mbNo is 12, the test for mbOK (1) fails and mbYes (4)
// matches, so Confirm is true without a service.
Button DefaultButton(Buttons buttons) {
    for (Button b : {mbOK, mbYes, mbRetry, mbIgnore, mbNo, mbCancel, mbAbort})
        if (buttons & b) return b;
    return mbOK;
}
} // namespace

IUiService *Install(IUiService *service) {
    // The pointer is not owned; the caller can put the returned one back.
    IUiService *old = g_service;
    g_service = service;
    return old;
}

IUiService *Current() { return g_service; }

void RequestStop() { g_stopRequested = true; }
bool StopRequested() { return g_stopRequested; }
void CancelStopRequest() { g_stopRequested = false; }

Button MessageBox(const QString &text, MsgType type, Buttons buttons, const QString &caption) {
    if (g_stopRequested) {
        // Nobody is there to answer: the box gives up, and what it said is
        // kept in the log.
        qWarning("gavo-pos: stopping, not asked: %s", qPrintable(QString(text).replace(QLatin1String("\r\n"), " / ")));
        // Here 12 gives mbNo, so Confirm is false during a stop.
        for (Button b : {mbAbort, mbNo, mbCancel, mbOK})
            if (buttons & b) return b;
        // Reached by sets such as mbRetry | mbIgnore, which gives mbRetry.
        return DefaultButton(buttons);
    }
    if (!g_service) return DefaultButton(buttons);
    return g_service->MessageBox(text, type, buttons, caption);
}

bool Confirm(const QString &text, const QString &caption) {
    return MessageBox(text, MsgType::Confirmation, mbYes | mbNo, caption) == mbYes;
}

std::optional<Currency> EnterAmount(const QString &caption, const QString &prompt, Currency initial) {
    if (!g_service || g_stopRequested) return std::nullopt;
    return g_service->EnterAmount(caption, prompt, initial);
}

std::optional<QString> EnterText(const QString &caption, const QString &prompt, const QString &initial, bool password) {
    if (!g_service || g_stopRequested) return std::nullopt;
    return g_service->EnterText(caption, prompt, initial, password);
}

void Beep() {
    if (g_service) g_service->Beep();
}

void RunReportingFailures(const std::function<void()> &run) {
    try {
        run();
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ShowError(e.Message());
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace ui
