/*
 * Gives the time of day and a tick count, each from the system or from a value fixed in a global
 * here. An invalid g_fixed or a negative g_fixedTicks means the system's own; fixing one leaves
 * the other alone, so Pause never moves Now().
 */
#include "platform/clock/Clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
QDateTime g_fixed;
qint64 g_fixedTicks = -1;

// The timer starts at the first call, and running ticks count from there.
QElapsedTimer &Running() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

namespace Clock {
QDateTime Now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
QDate Today() { return Now().date(); }
void Set(const QDateTime &fixed) { g_fixed = fixed; }
void Advance(qint64 msecs) {
    if (g_fixed.isValid()) g_fixed = g_fixed.addMSecs(msecs);
}
qint64 Ticks() { return g_fixedTicks >= 0 ? g_fixedTicks : Running().elapsed(); }
void SetTicks(qint64 ticks) { g_fixedTicks = ticks < 0 ? -1 : ticks; }
void AdvanceTicks(qint64 msecs) {
    if (g_fixedTicks >= 0) g_fixedTicks += msecs;
}
void Pause(qint64 msecs) {
    if (msecs <= 0) return;
    if (g_fixedTicks >= 0)
        g_fixedTicks += msecs;
    else
        QThread::msleep(static_cast<unsigned long>(msecs));
}
} // namespace Clock
