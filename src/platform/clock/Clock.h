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

// A monotonic count of milliseconds from an arbitrary start, for measuring
// how far apart events are (never affected by changes of the wall clock).
// Tests fix it and move it on by hand.
qint64 Ticks();
// Fixes the tick count at the given value; a negative value returns to the
// running count.
void SetTicks(qint64 ticks);
// Moves fixed ticks forward (no effect on the running count).
void AdvanceTicks(qint64 msecs);
// Waits that long: a pause meant for the eye, not for a device. Fixed ticks
// move on by it instead, so a test sees the pause without waiting it out.
void Pause(qint64 msecs);
} // namespace Clock
