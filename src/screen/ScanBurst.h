#pragma once
// Tells a bar-code scanner's keystrokes from the cashier's. A scanner that
// works as a keyboard types its code as a fast burst of characters ended by
// Enter; a person types far slower. TScanBurst holds back printable keys
// while they arrive fast, and
// - when Enter ends a fast run of at least minLength characters, gives the
//   run as one scanned code (its Enter is part of it);
// - otherwise gives every held key back as typed, in the order it came,
//   as soon as a slower key, another key or Flush shows the run was typed.
// No key is lost, reordered, split off a code or merged into one. Only
// timing is used, so a key typed within maxGapMs of a scanner's character
// cannot be told apart; at human speed that does not happen.
//
// Pure logic over (key, time) events: the form feeds its key events with
// their times and calls Flush from a short timer while Holding().
#include <QList>
#include <QString>
#include <QtGlobal>

namespace screen {

class TScanBurst {
public:
    struct Settings {
        // Longest gap between two keys of one scan, Enter included.
        qint64 maxGapMs = 30;
        // Fewest characters that make a scan; shorter fast runs count as typed.
        int minLength = 4;
    };

    struct Output {
        enum class Kind { Typed, Code };
        Kind kind = Kind::Typed;
        // Typed: the key event as it came (Qt key code and its text).
        // Code: key is 0 and text is the scanned code.
        int key = 0;
        QString text;
        bool operator==(const Output &) const = default;
    };

    TScanBurst();
    explicit TScanBurst(Settings settings);

    // One key event at the given time in milliseconds (any steady count; a
    // time earlier than the last one counts as a break). Gives what is
    // settled by it, in order.
    QList<Output> Key(int key, const QString &text, qint64 msecs);
    // The same at the time of the clock service.
    QList<Output> Key(int key, const QString &text);

    // Gives back the held keys as typed when msecs is past the gap after the
    // last one; nothing otherwise.
    QList<Output> Flush(qint64 msecs);
    QList<Output> Flush();

    // Keys are held back; Flush is due at FlushDue().
    bool Holding() const { return !held_.isEmpty(); }
    qint64 FlushDue() const { return lastMs_ + settings_.maxGapMs + 1; }

    static bool IsEnter(int key);

private:
    struct Held {
        int key;
        QString text;
    };
    void Release(QList<Output> &out);
    bool Continues(qint64 msecs) const;

    Settings settings_;
    QList<Held> held_;
    qint64 lastMs_ = 0;
};

} // namespace screen
