#include "screen/IdleTimers.h"

#include "platform/clock/Clock.h"

#include <QLocale>

namespace screen {

void TIdleTimers::KeyPressed() {
    m_logOff = 0;
    m_display = 0;
    m_lastTick = Clock::Ticks();
    m_displayRunning = true;
    m_logOffRunning = LogOffSeconds > 0;
}

void TIdleTimers::Stop() {
    m_logOffRunning = false;
    m_displayRunning = false;
}

void TIdleTimers::Tick() {
    const qint64 now = Clock::Ticks();
    const qint64 elapsed = qMax<qint64>(0, now - m_lastTick);
    m_lastTick = now;
    // A sale in progress stops both counters where they are; they go on
    // from there once the sale is done.
    if (m_screen.SaleHasLines()) return;

    if (m_logOffRunning && m_screen.ScreenActive()) {
        m_logOff += elapsed;
        if (m_logOff >= qint64(LogOffSeconds) * 1000) {
            m_logOffRunning = false;
            m_screen.IdleLogOff();
            return;
        }
    }

    if (m_displayRunning && m_screen.EntryFocused()) {
        m_display += elapsed;
        if (m_display >= qint64(DisplayDuration) * 1000) {
            const QString message = m_screen.DisplayMessage();
            // Without a message the counter runs on, so one set later shows
            // at the next second.
            if (!message.isEmpty()) {
                m_displayRunning = false;
                m_screen.ShowIdleMessage(IdleMessageLines(message, Clock::Today()));
            }
        }
    }
}

TDisplayLines TIdleTimers::IdleMessageLines(const QString &message, const QDate &day) {
    const QLocale c = QLocale::c();
    return {message, c.toString(day, QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                         c.dayName(day.dayOfWeek(), QLocale::LongFormat)};
}

} // namespace screen
