#pragma once
// What the end-of-shift screen needs to choose the operator and the shift:
// the staff card lookup, the operator check, the time-of-day test of a shift
// and the shift offered when the screen opens.
//
// Nothing here shows a message: each answer carries the text the screen
// shows (empty when there is none).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// A user the screen offers (MAS_USER after the cashier filter).
struct TEosUser {
    QString Code;
    QString CardId;
};

struct TEosCardLookup {
    enum class Result { Ignored, Found, NotFound };
    Result Outcome = Result::Ignored;
    QString OperatorCode; // when found
    QString Message;      // when not found
};

// Enter in the card field: a blank field does nothing; otherwise the offered
// user whose card is the trimmed text exactly. The message never repeats the
// card, as the field is masked.
TEosCardLookup LookupEosCard(const QList<TEosUser> &offered, const QString &cardText);

struct TEosOperatorCheck {
    bool Accepted = false;
    QString OperatorCode; // empty: all operators
    QString Message;      // when refused
};

// The operator choice: blank for all operators, or the code of an offered
// user; any other text is refused.
TEosOperatorCheck CheckEosOperator(const QList<TEosUser> &offered, const QString &text);

struct TEosShiftTest {
    bool InShift = false;
    QString Message; // "Time Conversion Error !" when a time cannot be read
};

// True when the time of day of tested lies between those of start and end,
// both included, to the whole second. A time is a QTime, a QDateTime or a
// "hh:mm:ss" text. A shift running past midnight never matches.
TEosShiftTest IsNowInShift(const QVariant &start, const QVariant &end, const QVariant &tested);

// A shift of MAS_SHIFT, in M_CODE order.
struct TEosShift {
    QString Code;
    QString Desc;
    QVariant StartTime;
    QVariant EndTime;
};

struct TEosShiftChoice {
    int Index = -1; // the shift offered, -1 none
    QString Desc;   // its description, what the shift choice shows
    QStringList Messages;
};

// The shift offered when the screen opens. With AUTO_SHIFT_RUNNING the one
// after the last closed shift (the last stays the last; the first when
// the closed one is unknown); else the first shift running at now, and
// when none runs now, the shift the cashier logged in to.
TEosShiftChoice PreselectEosShift(const QList<TEosShift> &shifts, const QDateTime &now, bool autoShiftRunning,
                                  const QString &lastClosedShift, const QString &loggedInShift = QString());
