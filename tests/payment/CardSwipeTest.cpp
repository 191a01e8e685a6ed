// The card swipe's reading of the reader's tracks: which swipes give a card
// and what of it is shown, which are refused and with what message, how a
// reader that sends several tracks per swipe is taken, and that the card
// number handed out is never the whole number.
#include "support/CaseName.h"
#include "payment/CardSwipe.h"
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

namespace {

using payment::MaskedCardNumber;
using payment::TCardSwipe;
using payment::TCardSwipeSettings;
using Step = TCardSwipe::TStep;

// "Today" for every case: expiries are judged against June 2026.
const QDateTime kToday(QDate(2026, 6, 15), QTime(10, 0));

// The prefix count is the number of format characters in front of the card number. One fits a
// track that begins with "B".
TCardSwipeSettings Checks(bool type, bool date, int prefix = 1) {
    TCardSwipeSettings s;
    s.CheckCardType = type;
    s.CheckCardDate = date;
    s.PrefixCount = prefix;
    return s;
}

// The step, message, number, holder and expiry are what the swipe must report after a single
// Enter. For a refused swipe the last three are empty.
struct SwipeCase {
    const char *name;
    TCardSwipeSettings settings;
    QString track;
    Step step;
    QString message; // the message line afterwards
    QString number;  // masked, as shown and handed out
    QString holder;
    QString expiry;
};

class CardSwipeTable : public ::testing::TestWithParam<SwipeCase> {
protected:
    // The date check asks the program's clock, so the clock is fixed before a swipe is made. With
    // the real date the expiry cases would change their result as time passes.
    void SetUp() override { Clock::Set(kToday); }
    // The clock is process-wide. A null date and time is set so that June 2026 does not carry over
    // into tests that run later.
    void TearDown() override { Clock::Set(QDateTime()); }
};

TEST_P(CardSwipeTable, OneTrackGivesTheCardOrTheRefusal) {
    const SwipeCase &c = GetParam();
    TCardSwipe swipe(c.settings);
    EXPECT_EQ(swipe.Enter(c.track), c.step);
    EXPECT_EQ(swipe.Message(), c.message);
    EXPECT_EQ(swipe.HasCard(), c.step == Step::Accepted);
    EXPECT_EQ(swipe.Card().Number, c.number);
    EXPECT_EQ(swipe.Card().Holder, c.holder);
    EXPECT_EQ(swipe.Expiry(), c.expiry);
    if (c.step == Step::Accepted) {
        // An accepted swipe shows the card type on the message line, so the label and the message
        // must be the same text.
        EXPECT_EQ(swipe.Card().TypeLabel, c.message);
    } else {
        EXPECT_TRUE(swipe.Card().TypeLabel.isEmpty());
    }
    EXPECT_EQ(swipe.TracksRead(), 0) << "a checked swipe must not keep its tracks";
}

// This text has two uses: it is the message while tracks are still awaited, and the one after a
// track that cannot be taken apart. A track that reads well but holds a bad number gives the
// invalid card text instead.
const QString kPrompt = QStringLiteral("Swipe In Your Credit Card");
const QString kInvalid = QStringLiteral("InValid Card");
const QString kExpired = QStringLiteral("Card Expired");
const QString kVisa = QStringLiteral("Visa");

// A track is the format character, the number, "^", the holder, "^" and the expiry as year then
// month, so 2612 is shown as 12/26; what follows the expiry is left alone and blanks after the
// holder are dropped. A card is good through its whole expiry month: in June 2026, 2606 passes and
// 2605 is expired. Switching a check off lets the wrong check digit or the old date through, but a
// track that cannot be read, or a number of 5 or 20 digits, is refused even then.
INSTANTIATE_TEST_SUITE_P(
    Tracks, CardSwipeTable,
    ::testing::Values(
        SwipeCase{"VisaTrackOneBothChecks", Checks(true, true), "B4111111111111111^LEE/ANN   ^26121010000000000",
                  Step::Accepted, kVisa, "411111******1111", "LEE/ANN", "12/26"},
        SwipeCase{"MastercardBothChecks", Checks(true, true), "B5555555555554444^TAN/BOB^2701101", Step::Accepted,
                  "Mastercard", "555555******4444", "TAN/BOB", "01/27"},
        SwipeCase{"AmexFifteenDigits", Checks(true, true), "B378282246310005^ONG/C^2801", Step::Accepted,
                  "American Express", "37828******0005", "ONG/C", "01/28"},
        SwipeCase{"WrongCheckDigitRefused", Checks(true, false), "B4111111111111112^LEE/ANN^2612", Step::Refused,
                  kInvalid, "", "", ""},
        SwipeCase{"WrongCheckDigitTakenWithoutTheCheck", Checks(false, false), "B4111111111111112^LEE/ANN^2612",
                  Step::Accepted, kVisa, "411111******1112", "LEE/ANN", "12/26"},
        SwipeCase{"ExpiredLastMonth", Checks(true, true), "B4111111111111111^LEE/ANN^2605", Step::Refused, kExpired, "",
                  "", ""},
        SwipeCase{"ExpiringThisMonthIsValid", Checks(true, true), "B4111111111111111^LEE/ANN^2606", Step::Accepted,
                  kVisa, "411111******1111", "LEE/ANN", "06/26"},
        SwipeCase{"ExpiredTakenWithoutTheDateCheck", Checks(true, false), "B4111111111111111^LEE/ANN^2001",
                  Step::Accepted, kVisa, "411111******1111", "LEE/ANN", "01/20"},
        SwipeCase{"ExpiryNotNumericBackToStart", Checks(false, true), "B4111111111111111^LEE/ANN^AB06", Step::Refused,
                  kPrompt, "", "", ""},
        SwipeCase{"NoSeparatorsBackToStart", Checks(false, false), "B4111111111111111", Step::Refused, kPrompt, "", "",
                  ""},
        SwipeCase{"OneSeparatorBackToStart", Checks(false, false), "B4111111111111111^LEE/ANN", Step::Refused, kPrompt,
                  "", "", ""},
        SwipeCase{"LetterInNumberBackToStart", Checks(false, false), "B41X1111111111111^LEE/ANN^2612", Step::Refused,
                  kPrompt, "", "", ""},
        SwipeCase{"EmptyTrackBackToStart", Checks(false, false), "", Step::Refused, kPrompt, "", "", ""},
        // Passes the check digit test, but no card number is this short.
        SwipeCase{"ShortNumberRefused", Checks(true, false), "B4111111110^LEE/ANN^2612", Step::Refused, kInvalid, "",
                  "", ""},
        SwipeCase{"ShortNumberRefusedWithoutChecks", Checks(false, false), "B41111^LEE/ANN^2612", Step::Refused,
                  kInvalid, "", "", ""},
        SwipeCase{"TwentyDigitsRefused", Checks(false, false), "B41111111111111111110^LEE/ANN^2612", Step::Refused,
                  kInvalid, "", "", ""},
        // Two format characters: the checks skip both, the number shown only the first.
        SwipeCase{"PrefixTwoChecksTheNumberShowsFromTheSecond", Checks(true, true, 2),
                  "%B4111111111111111^LEE/ANN^2612", Step::Accepted, kVisa, "B41111*******1111", "LEE/ANN", "12/26"}),
    [](const ::testing::TestParamInfo<SwipeCase> &info) { return std::string(info.param.name); });

// These cases use a reader that ends each track with its own Enter, so one swipe arrives as
// several calls on the same object and the object must count them.
class CardSwipeBurst : public ::testing::Test {
protected:
    void SetUp() override { Clock::Set(kToday); }
    void TearDown() override { Clock::Set(QDateTime()); }

    static TCardSwipeSettings TwoTracks() {
        TCardSwipeSettings s = Checks(true, true);
        // With two tracks per swipe the first Enter can only wait. The check runs on the second.
        s.TrackCount = 2;
        return s;
    }
    const QString track1 = QStringLiteral("B4111111111111111^LEE/ANN^26121010000");
    // The same card in the track 2 layout: "=" as separator and no holder name. A result with
    // LEE/ANN in it can therefore only have come from track 1.
    const QString track2 = QStringLiteral(";4111111111111111=26121010000?");
};

TEST_F(CardSwipeBurst, FirstEnterOnlyStoresTheSecondChecksTrackOne) {
    TCardSwipe swipe(TwoTracks());
    EXPECT_EQ(swipe.Enter(track1), Step::Waiting);
    EXPECT_EQ(swipe.TracksRead(), 1);
    EXPECT_FALSE(swipe.HasCard());
    EXPECT_EQ(swipe.Message(), kPrompt);
    // An ASSERT, because the card fields below mean nothing unless the swipe was accepted.
    ASSERT_EQ(swipe.Enter(track2), Step::Accepted);
    EXPECT_EQ(swipe.Card().Number, QStringLiteral("411111******1111"));
    EXPECT_EQ(swipe.Card().Holder, QStringLiteral("LEE/ANN"));
    EXPECT_EQ(swipe.Expiry(), QStringLiteral("12/26"));
}

TEST_F(CardSwipeBurst, RefusedSwipeStartsTheNextAfresh) {
    TCardSwipe swipe(TwoTracks());
    // The check digit is wrong, yet the answer is Waiting: nothing is judged until the last track
    // of the swipe is in.
    EXPECT_EQ(swipe.Enter(QStringLiteral("B4111111111111112^LEE/ANN^2612")), Step::Waiting);
    EXPECT_EQ(swipe.Enter(track2), Step::Refused);
    EXPECT_EQ(swipe.Message(), kInvalid);
    EXPECT_EQ(swipe.TracksRead(), 0);
    // Had the count not restarted, track 2 of the next swipe would be checked.
    EXPECT_EQ(swipe.Enter(track1), Step::Waiting);
    // The same object now accepts a good card, so neither the bad number nor its message is left
    // over from the refused swipe.
    EXPECT_EQ(swipe.Enter(track2), Step::Accepted);
    EXPECT_EQ(swipe.Message(), kVisa);
}

TEST_F(CardSwipeBurst, StartForgetsTheHalfReadSwipeAndTheCard) {
    TCardSwipe swipe(TwoTracks());
    swipe.Enter(track1);
    // Without Start the next Enter would be the second of the swipe and would complete it with the
    // track 1 kept from before.
    swipe.Start();
    EXPECT_EQ(swipe.TracksRead(), 0);
    EXPECT_EQ(swipe.Enter(track2), Step::Waiting) << "track 2 alone must not complete a swipe";
}

TEST_F(CardSwipeBurst, TrackCountBelowOneStillChecksEachSwipe) {
    TCardSwipeSettings s = Checks(true, true);
    // A count of zero acts like one: the first Enter is checked at once and does not wait for
    // tracks without end.
    s.TrackCount = 0;
    TCardSwipe swipe(s);
    EXPECT_EQ(swipe.Enter(track1), Step::Accepted);
}

struct MaskCase {
    const char *number;
    const char *masked;
};

class CardNumberMask : public ::testing::TestWithParam<MaskCase> {};

// The masked text keeps the length of the number, so each hidden digit is replaced by one star.
TEST_P(CardNumberMask, ShowsAtMostSixAndFourNeverTheWhole) {
    const QString number = QString::fromLatin1(GetParam().number);
    const QString masked = MaskedCardNumber(number);
    EXPECT_EQ(masked, QString::fromLatin1(GetParam().masked));
    EXPECT_EQ(masked.size(), number.size());
    // An empty number masks to an empty text, the one case where both are rightly equal.
    if (!number.isEmpty()) {
        EXPECT_NE(masked, number);
    }
}

// In the longer numbers the last four digits show, at least six before them are hidden, and what
// is left in front shows up to six digits. So 16 digits split 6, 6, 4; 15 split 5, 6, 4; 12 split
// 2, 6, 4; 10 show only the last four; and 19 hide nine. Very short numbers show less than they
// hide or the same: "1234" gives two digits, "123" one and "1" none.
INSTANTIATE_TEST_SUITE_P(Numbers, CardNumberMask,
                         ::testing::Values(MaskCase{"4111111111111111", "411111******1111"},
                                           MaskCase{"1234567890123456789", "123456*********6789"},
                                           MaskCase{"378282246310005", "37828******0005"},
                                           MaskCase{"123456789012", "12******9012"},
                                           MaskCase{"1234567890", "******7890"}, MaskCase{"1234", "**34"},
                                           MaskCase{"123", "**3"}, MaskCase{"1", "*"}, MaskCase{"", ""}),
                         [](const ::testing::TestParamInfo<MaskCase> &info) {
                             // GoogleTest wants test names that are unique, so no number may be
                             // listed twice in the table.
                             return CaseName({QString::fromLatin1(info.param.number)});
                         });

} // namespace
