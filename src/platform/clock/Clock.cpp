#include "platform/clock/Clock.h"

namespace {
QDateTime g_fixed;
}

namespace Clock {
QDateTime Now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
QDate Today() { return Now().date(); }
void Set(const QDateTime &fixed) { g_fixed = fixed; }
void Advance(qint64 msecs) {
    if (g_fixed.isValid()) g_fixed = g_fixed.addMSecs(msecs);
}
} // namespace Clock
