#pragma once
// The one source of "now". Login hours, offers, shifts, business days and
// log names all depend on it, so tests can fix it.
#include <QDateTime>

namespace Clock {
QDateTime Now();
QDate Today();
// Fixes the clock at the given moment; an invalid value returns to the system clock.
void Set(const QDateTime &fixed);
// Moves a fixed clock forward (no effect on the system clock).
void Advance(qint64 msecs);
} // namespace Clock
