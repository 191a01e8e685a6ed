/*
 * Turns what the cashier enters and the time of day into an operator and a shift, working only on
 * the lists and values passed in. The card and operator checks trim the text and walk the offered
 * users to the first exact match. The shift choice follows either the last closed shift or the
 * clock; the clock path reads times through one helper and collects its error texts for the
 * caller. No state is kept between calls.
 */
#include "closing/EosSelection.h"

#include <optional>

namespace {

// Seconds since midnight, so 08:30:15 gives 30615. Milliseconds are dropped, which keeps a shift
// ending at 17:00:00 running through that whole second.
std::optional<int> SecondOfDay(const QVariant &v) {
    QTime t;
    switch (v.typeId()) {
    case QMetaType::QTime: t = v.toTime(); break;
    case QMetaType::QDateTime: t = v.toDateTime().time(); break;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        // A failed parse leaves an invalid QTime, so each format is tried only when the one before
        // it did not fit.
        t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
        if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("H:mm"));
        if (!t.isValid()) t = QDateTime::fromString(s, Qt::ISODate).time();
        break;
    }
    // Any other type, an empty QVariant included, leaves t invalid and ends as nullopt.
    default: break;
    }
    if (!t.isValid()) return std::nullopt;
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

} // namespace

TEosCardLookup LookupEosCard(const QList<TEosUser> &offered, const QString &cardText) {
    TEosCardLookup r;
    const QString card = cardText.trimmed();
    if (card.isEmpty()) return r;
    for (const TEosUser &u : offered) {
        // Only the typed text is trimmed; the stored card must match as it stands. With a
        // duplicate card the first user wins.
        if (u.CardId == card) {
            r.Outcome = TEosCardLookup::Result::Found;
            r.OperatorCode = u.Code;
            return r;
        }
    }
    r.Outcome = TEosCardLookup::Result::NotFound;
    r.Message = QStringLiteral("Card No. not found !");
    return r;
}

TEosOperatorCheck CheckEosOperator(const QList<TEosUser> &offered, const QString &text) {
    TEosOperatorCheck r;
    const QString code = text.trimmed();
    if (code.isEmpty()) {
        // Accepted with an empty OperatorCode is the answer for all operators, so callers must
        // test Accepted and not the code.
        r.Accepted = true;
        return r;
    }
    for (const TEosUser &u : offered) {
        if (u.Code == code) {
            r.Accepted = true;
            r.OperatorCode = u.Code;
            return r;
        }
    }
    r.Message = QStringLiteral("Operator ID not found !");
    return r;
}

TEosShiftTest IsNowInShift(const QVariant &start, const QVariant &end, const QVariant &tested) {
    const auto s = SecondOfDay(start), e = SecondOfDay(end), t = SecondOfDay(tested);
    // One unreadable time spoils the test; the message tells this apart from a time merely outside
    // the shift.
    if (!s || !e || !t) return {false, QStringLiteral("Time Conversion Error !")};
    return {*s <= *t && *t <= *e, QString()};
}

TEosShiftChoice PreselectEosShift(const QList<TEosShift> &shifts, const QDateTime &now, bool autoShiftRunning,
                                  const QString &lastClosedShift, const QString &loggedInShift) {
    TEosShiftChoice c;
    if (shifts.isEmpty()) return c;
    if (autoShiftRunning) {
        c.Index = 0;
        if (!lastClosedShift.isEmpty()) {
            for (int i = 0; i < shifts.size(); ++i) {
                if (shifts[i].Code == lastClosedShift) {
                    // With three shifts, closing index 0 offers 1, while closing index 2 gives
                    // min(3, 2) and stays at 2.
                    c.Index = std::min(i + 1, int(shifts.size()) - 1);
                    break;
                }
            }
        }
    } else {
        for (int i = 0; i < shifts.size(); ++i) {
            const TEosShiftTest t = IsNowInShift(shifts[i].StartTime, shifts[i].EndTime, now);
            // An unreadable shift adds its message and the search goes on, so a later shift can
            // still be chosen.
            if (!t.Message.isEmpty()) c.Messages << t.Message;
            if (t.InShift) {
                c.Index = i;
                break;
            }
        }
        // Runs only while no shift is chosen. The empty check keeps a missing login from matching
        // a shift with an empty code.
        for (int i = 0; c.Index < 0 && i < shifts.size(); ++i)
            if (!loggedInShift.isEmpty() && shifts[i].Code == loggedInShift) c.Index = i;
    }
    if (c.Index >= 0) c.Desc = shifts[c.Index].Desc;
    return c;
}
