#pragma once
// Tells a card swiped through the reader from a code typed by hand where the
// till makes the swipe compulsory. A card reader that works as a keyboard
// sends the whole card code within a fraction of a second; a person cannot.
// The decision rests only on the keystroke times (the clock service's
// monotonic ticks), kept in memory for the code being entered.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace screen {

// The longest time, first to last keystroke, that still counts as a swipe.
inline constexpr qint64 kSwipeSpanMs = 600;

// A code whose keys arrived from firstTick to lastTick came from the card
// reader.
inline bool IsSwipeSpan(qint64 firstTick, qint64 lastTick) { return lastTick - firstTick <= kSwipeSpanMs; }

// The keys of the code being entered and when each arrived. Clear starts a
// new code (after Enter or a refusal).
class TSwipeBuffer {
public:
    void Clear() {
        m_text.clear();
        m_ticks.clear();
    }
    // A keystroke at the given tick; its character (empty for a key without
    // one) joins the code.
    void Key(qint64 tick, const QString &text) {
        m_ticks.append(tick);
        m_text += text;
    }
    QString Text() const { return m_text; }
    bool IsBlank() const { return m_text.trimmed().isEmpty(); }
    // Time from the first to the last keystroke; 0 with fewer than two.
    qint64 Span() const { return m_ticks.size() < 2 ? 0 : m_ticks.last() - m_ticks.first(); }
    // The keys came fast enough to be a swipe (no keys: not a swipe).
    bool IsSwipe() const { return !m_ticks.isEmpty() && IsSwipeSpan(m_ticks.first(), m_ticks.last()); }

private:
    QString m_text;
    QList<qint64> m_ticks;
};

} // namespace screen
