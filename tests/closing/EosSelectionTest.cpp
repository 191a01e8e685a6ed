// The end-of-shift screen's choice of operator and shift: the staff card,
// the operator check, the time-of-day test and the shift offered on opening.
#include "closing/EosSelection.h"
#include "platform/Latin1.h"

#include <gtest/gtest.h>

namespace {

// The users the screen offers after its cashier filter: C03 has a card but
// is filtered out, so it is not in the list.
QList<TEosUser> Offered() { return {{S("C01"), S("1001")}, {S("C02"), S("2002")}, {S("C04"), QString()}}; }

// The operator code is filled in only for Found; the other two outcomes expect it empty.
struct TCardCase {
    const char *card;
    TEosCardLookup::Result outcome;
    const char *oper;
};

class EosCardLookup : public ::testing::TestWithParam<TCardCase> {};

// The card is trimmed and then compared whole, so "100" and "10011" both miss "1001". A blank card
// is ignored before any comparison; otherwise it would match C04, whose card is empty. Only
// NotFound carries a message, which lets the screen pass over an empty entry in silence.
TEST_P(EosCardLookup, FindsTheOfferedUserByTheTrimmedCard) {
    const TCardCase &c = GetParam();
    const TEosCardLookup r = LookupEosCard(Offered(), S(c.card));
    EXPECT_EQ(r.Outcome, c.outcome);
    EXPECT_EQ(r.OperatorCode, S(c.oper));
    if (c.outcome == TEosCardLookup::Result::NotFound) {
        EXPECT_EQ(r.Message, S("Card No. not found !"));
    } else {
        EXPECT_EQ(r.Message, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, EosCardLookup,
                         ::testing::Values(TCardCase{"2002", TEosCardLookup::Result::Found, "C02"},
                                           TCardCase{"  1001 ", TEosCardLookup::Result::Found, "C01"},
                                           TCardCase{"   ", TEosCardLookup::Result::Ignored, ""},
                                           TCardCase{"", TEosCardLookup::Result::Ignored, ""},
                                           TCardCase{"3003", TEosCardLookup::Result::NotFound, ""},
                                           TCardCase{"100", TEosCardLookup::Result::NotFound, ""},
                                           TCardCase{"10011", TEosCardLookup::Result::NotFound, ""}));

// The text for an unknown card is fixed and must stay free of the number entered, since the
// message would reveal what the entry field masks.
TEST(EosCardLookup, TheMessageNeverShowsTheMaskedCard) {
    const TEosCardLookup r = LookupEosCard(Offered(), S("987654"));
    EXPECT_FALSE(r.Message.contains(S("987654")));
}

// A refused text expects an empty code, just as a blank one does. Only Accepted tells "all
// operators" from "not allowed", so a caller has to look at it before using the code.
struct TOperatorCase {
    const char *text;
    bool accepted;
    const char *oper;
};

class EosOperatorCheck : public ::testing::TestWithParam<TOperatorCase> {};

// The text is trimmed and compared with the codes of the offered list. Blank is accepted and
// yields an empty code, and a message is present exactly when the text is refused.
TEST_P(EosOperatorCheck, TakesAnOfferedCodeOrBlankForAll) {
    const TOperatorCase &c = GetParam();
    const TEosOperatorCheck r = CheckEosOperator(Offered(), S(c.text));
    EXPECT_EQ(r.Accepted, c.accepted);
    EXPECT_EQ(r.OperatorCode, S(c.oper));
    EXPECT_EQ(r.Message.isEmpty(), c.accepted);
}

// C03 is refused because it is not offered, "c01" because case counts, and 1001 because it is a
// card number and not a code. The text with quotes is compared as a whole and equals no code.
INSTANTIATE_TEST_SUITE_P(Operators, EosOperatorCheck,
                         ::testing::Values(TOperatorCase{"C02", true, "C02"}, TOperatorCase{" C04 ", true, "C04"},
                                           TOperatorCase{"", true, ""}, TOperatorCase{"  ", true, ""},
                                           TOperatorCase{"C03", false, ""}, TOperatorCase{"c01", false, ""},
                                           TOperatorCase{"C01' or '1'='1", false, ""},
                                           TOperatorCase{"1001", false, ""}));

// The times are variants because the function takes a plain time, a date with time or a text, and
// must also cope with an empty value.
struct TShiftCase {
    QVariant start, end, tested;
    bool inShift;
    bool error;
};

class EosShiftTime : public ::testing::TestWithParam<TShiftCase> {};

// A time that cannot be read gives InShift false together with the message, so false alone does
// not mean that the time lies outside the shift.
TEST_P(EosShiftTime, ComparesTheTimesOfDayToTheSecond) {
    const TShiftCase &c = GetParam();
    const TEosShiftTest r = IsNowInShift(c.start, c.end, c.tested);
    EXPECT_EQ(r.InShift, c.inShift);
    EXPECT_EQ(r.Message, c.error ? S("Time Conversion Error !") : QString());
}

// A fixed date keeps the cases independent of the day on which the tests run.
const QDate day(2024, 3, 5);

// Both ends belong to the shift: 16:00:00 is in and 16:00:01 is out. Fractions of a second are
// dropped, so 16:00:00.999 is still in. Dates are ignored, which lets shift times dated 1899 match
// a time in 2024. A shift from 22:00 to 06:00 does not contain 23:00, and that is no error.
INSTANTIATE_TEST_SUITE_P(Times, EosShiftTime,
                         ::testing::Values(TShiftCase{QTime(8, 0), QTime(16, 0), QTime(16, 0), true, false},
                                           TShiftCase{QTime(8, 0), QTime(16, 0), QTime(16, 0, 1), false, false},
                                           TShiftCase{QTime(8, 0), QTime(16, 0), QTime(8, 0), true, false},
                                           TShiftCase{QTime(8, 0), QTime(16, 0), QTime(7, 59, 59), false, false},
                                           TShiftCase{QTime(8, 0), QTime(16, 0), QTime(16, 0, 0, 999), true, false},
                                           TShiftCase{QTime(22, 0), QTime(6, 0), QTime(23, 0), false, false},
                                           TShiftCase{QDateTime(QDate(1899, 12, 30), QTime(8, 0)),
                                                      QDateTime(QDate(1899, 12, 30), QTime(16, 0)),
                                                      QDateTime(day, QTime(12, 0)), true, false},
                                           TShiftCase{QString::fromLatin1("08:00:00"), QString::fromLatin1("16:00:00"),
                                                      QDateTime(day, QTime(9, 30)), true, false},
                                           TShiftCase{QString::fromLatin1("morning"), QTime(16, 0), QTime(9, 0), false,
                                                      true},
                                           TShiftCase{QVariant(), QTime(16, 0), QTime(9, 0), false, true}));

// Each shift ends one second before the next begins, because both ends count as inside. The night
// shift runs past midnight and so is not found by the time of day, which the cases at 23:00 rely
// on.
QList<TEosShift> Shifts() {
    return {{S("S1"), S("MORNING"), QTime(6, 0), QTime(13, 59, 59)},
            {S("S2"), S("AFTERNOON"), QTime(14, 0), QTime(21, 59, 59)},
            {S("S3"), S("NIGHT"), QTime(22, 0), QTime(5, 59, 59)}};
}

struct TPreselectCase {
    QTime now;
    bool autoShift;
    const char *lastClosed;
    // A position in the list of shifts, counted from 0, or -1 when no shift is offered; the
    // description is then empty.
    int index;
    const char *desc;
    // The default lets the cases without a login leave this field out.
    const char *loggedIn = ""; // the shift the cashier logged in to
};

class EosShiftPreselection : public ::testing::TestWithParam<TPreselectCase> {};

// With autoShift off, the shift running now is offered; failing that, the one logged in to;
// failing that, none. With autoShift on, the clock plays no part: the shift after the last closed
// one is offered, so S1 gives AFTERNOON even at 09:00. The last shift, S3, is followed by itself
// and not by S1, and an unknown or empty code gives the first.
TEST_P(EosShiftPreselection, OffersTheRunningOrTheNextShift) {
    const TPreselectCase &c = GetParam();
    const TEosShiftChoice r =
        PreselectEosShift(Shifts(), QDateTime(day, c.now), c.autoShift, S(c.lastClosed), S(c.loggedIn));
    EXPECT_EQ(r.Index, c.index);
    EXPECT_EQ(r.Desc, S(c.desc));
    EXPECT_TRUE(r.Messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shifts, EosShiftPreselection,
                         ::testing::Values(TPreselectCase{QTime(9, 0), false, "", 0, "MORNING"},
                                           TPreselectCase{QTime(21, 59, 59), false, "", 1, "AFTERNOON"},
                                           TPreselectCase{QTime(23, 0), false, "", -1, ""},
                                           TPreselectCase{QTime(9, 0), true, "S1", 1, "AFTERNOON"},
                                           TPreselectCase{QTime(9, 0), true, "S3", 2, "NIGHT"},
                                           TPreselectCase{QTime(9, 0), true, "S9", 0, "MORNING"},
                                           TPreselectCase{QTime(23, 0), true, "", 0, "MORNING"},
                                           // No shift runs now: the one logged in to.
                                           TPreselectCase{QTime(23, 0), false, "", 1, "AFTERNOON", "S2"},
                                           // One runs now: it is offered, as before.
                                           TPreselectCase{QTime(9, 0), false, "", 0, "MORNING", "S2"},
                                           TPreselectCase{QTime(23, 0), false, "", -1, "", "S9"}));

// The unreadable start time puts one message in the list but does not end the search, so 15:00
// still finds the afternoon shift. Its index stays 1, because a skipped shift keeps its place in
// the list. An empty list gives -1.
TEST(EosShiftPreselection, AShiftWithABadTimeIsSkippedAndReported) {
    QList<TEosShift> shifts = Shifts();
    shifts[0].StartTime = S("six");
    const TEosShiftChoice r = PreselectEosShift(shifts, QDateTime(day, QTime(15, 0)), false, QString());
    EXPECT_EQ(r.Index, 1);
    EXPECT_EQ(r.Messages, QStringList{S("Time Conversion Error !")});
    EXPECT_EQ(PreselectEosShift({}, QDateTime(day, QTime(15, 0)), false, QString()).Index, -1);
}

} // namespace
