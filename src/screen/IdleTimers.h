#pragma once
// The sales screen's two idle counters: the automatic log-off and the idle
// message on the pole display. Both count from the last key pressed on the
// screen, and only the time in which nobody works at the till: while the
// sale has lines neither counts, the log-off not while the screen is not the
// active window, the message not while the cashier's focus is off the entry
// fields and line grids. Time is read from the clock service's ticks, so a
// test moves the clock on instead of waiting.
#include "screen/ScreenDisplay.h"

#include <QDate>
#include <QString>

namespace screen {

// What the counters ask of the sales screen.
class IIdleScreen {
public:
    virtual ~IIdleScreen() = default;
    virtual bool SaleHasLines() const = 0;
    virtual bool ScreenActive() const = 0;
    virtual bool EntryFocused() const = 0;
    // DISPLAY MESSAGE, read at each use.
    virtual QString DisplayMessage() const = 0;
    // Logs off without the function-use entry (no sender).
    virtual void IdleLogOff() = 0;
    // Shows the idle message on the pole display, scrolling.
    virtual void ShowIdleMessage(const TDisplayLines &lines) = 0;
};

class TIdleTimers {
public:
    explicit TIdleTimers(IIdleScreen &screen) : m_screen(screen) {}

    IIdleScreen &Screen() const { return m_screen; }

    // TIME LOG OFF WHEN NO SALES IN SEC. (0: never) and DISPLAY MESSAGE
    // DURATION, in seconds.
    int LogOffSeconds = 0;
    int DisplayDuration = 30;

    // A key on the screen: both counters from 0, the message counter running
    // and the log-off counter too when a log-off time is set.
    void KeyPressed();
    // Called every second by the screen's timer: adds the time since the last
    // call to each running counter whose conditions hold, then logs off or
    // shows the message when its time is reached.
    void Tick();
    // The screen closed or logged off: nothing counts until the next key.
    void Stop();

    bool LogOffRunning() const { return m_logOffRunning; }
    bool DisplayRunning() const { return m_displayRunning; }
    qint64 LogOffCounter() const { return m_logOff; }
    qint64 DisplayCounter() const { return m_display; }

    // The message over the day: "dd/mm/yyyy" and the weekday's name.
    static TDisplayLines IdleMessageLines(const QString &message, const QDate &day);

private:
    IIdleScreen &m_screen;
    bool m_logOffRunning = false, m_displayRunning = false;
    qint64 m_logOff = 0, m_display = 0;
    qint64 m_lastTick = 0;
};

} // namespace screen
