// Open member cards read by the formats of a real OpenMemb.ini: pieces and
// positions, the 30/40-character limits, the MOD10 and expiry checks at a
// fixed clock, and the track counter of swipes of one, two and three lines.
#include "screen/OpenMemberCard.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace screen;

namespace {

// Written by hand as a shop would set it up: a member card with its number
// and name in pieces, a MOD10 bank-style card, and cards checked by expiry.
const char *const kOpenMembIni = R"([Open_Member]
Default=Member
Member_Format=MEMBER_CARD
Bank_Format=BANK_CARD
Expiry_Format=EXPIRY_CARD
Whole_Format=WHOLE_PIECE

[MEMBER_CARD]
NO_TRACK=2
Separator_Symbol=^
Param_ID=0
Position_ID=2,3
Param_Name=1
Position_Name=1,0
Validate=NONE

[BANK_CARD]
Separator_Symbol=^
Param_ID=0
Position_ID=1,0
Param_Name=1
Position_Name=1,0
Validate=mod10

[EXPIRY_CARD]
NO_TRACK=3
Separator_Symbol=;
Date_Format=DDMMYY
Param_ID=0
Position_ID=1,0
Param_Expire=1
Position_Expire=1,6

[WHOLE_PIECE]
Separator_Symbol=^
Param_ID=0
Param_Name=1
Position_Name=-1,-1
)";

// Each test gets its own OpenMemb.ini in a temporary directory and a clock fixed at 10:00 on 15
// March 2026. The tests hand Clock::Today() to the reader themselves, so every expiry result here
// depends on that date.
class OpenMemberIni : public ::testing::Test {
protected:
    void SetUp() override {
        ini = std::make_unique<TIniFile>(dir.Write(QStringLiteral("OpenMemb.ini"), kOpenMembIni));
        Clock::Set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    }
    // The clock is shared by the whole process. Without this reset, a later test would still see
    // the fixed date.
    void TearDown() override { Clock::Set(QDateTime()); }
    // Reads the section from the ini anew on every call, so a test can take several formats side
    // by side.
    TOpenMemberFormat Format(const char *section) { return LoadOpenMemberFormat(*ini, QString::fromLatin1(section)); }

    // Declared before ini, so that on destruction the ini object goes first and its directory
    // after it.
    TempDir dir;
    std::unique_ptr<TIniFile> ini;
};

TEST_F(OpenMemberIni, TheDefaultKindNamesItsFormatSection) {
    // Two keys are followed: Default=Member leads to Member_Format, and its value MEMBER_CARD is
    // the section to load.
    EXPECT_EQ(OpenMemberFormatName(*ini), QStringLiteral("MEMBER_CARD"));
    const TOpenMemberFormat f = Format("member_card"); // sections ignore case
    EXPECT_EQ(f.TrackCount, 2);
    EXPECT_EQ(f.Separator, QStringLiteral("^"));
    EXPECT_FALSE(f.Mod10());
    EXPECT_TRUE(Format("BANK_CARD").Mod10()) << "MOD10 in any case";
    EXPECT_EQ(Format("BANK_CARD").TrackCount, 1) << "one track unless set";
}

TEST_F(OpenMemberIni, AFileWithoutTheKeysTakesTheCardTextWholeAsTheNumber) {
    // Nothing writes missing.ini, so every key falls back to its default, including the section
    // name, which comes back empty and is still accepted by LoadOpenMemberFormat.
    const TIniFile empty(dir.File(QStringLiteral("missing.ini")));
    const QString section = OpenMemberFormatName(empty);
    EXPECT_EQ(section, QString());
    const TOpenMemberCard card =
        ReadOpenMemberCard(LoadOpenMemberFormat(empty, section), QStringLiteral("k123^member one"), Clock::Today());
    EXPECT_TRUE(card.Accepted);
    // With no pieces configured the separator has no effect: it stays inside the number, and the
    // whole text is put into upper case.
    EXPECT_EQ(card.Code, QStringLiteral("K123^MEMBER ONE"));
    EXPECT_EQ(card.Name, QString());
}

TEST_F(OpenMemberIni, NumberAndNameAreCutFromTheirPieces) {
    const TOpenMemberCard card =
        ReadOpenMemberCard(Format("MEMBER_CARD"), QStringLiteral("K123^Member One"), Clock::Today());
    EXPECT_TRUE(card.Accepted);
    // The text splits at ^ into piece 0 "K123" and piece 1 "Member One". Position 2,3 takes three
    // characters from the second one on, which drops the K; position 1,0 takes the whole name, in
    // upper case.
    EXPECT_EQ(card.Code, QStringLiteral("123"));
    EXPECT_EQ(card.Name, QStringLiteral("MEMBER ONE"));
}

TEST_F(OpenMemberIni, APositionMinusOneLeavesTheValueEmpty) {
    const TOpenMemberCard card =
        ReadOpenMemberCard(Format("WHOLE_PIECE"), QStringLiteral("ABC^SOMEONE"), Clock::Today());
    // Param_ID=0 does select the piece "ABC", but without a position nothing is cut from it. A
    // piece number alone is therefore not enough to get a value, unlike the format without any
    // keys, which takes the whole text.
    EXPECT_EQ(card.Code, QString()) << "Position_ID absent is -1,-1";
    EXPECT_EQ(card.Name, QString());
}

TEST_F(OpenMemberIni, TooLongNumbersAndNamesAreCut) {
    const QString number = QStringLiteral("1234567890123456789012345678901");         // 31
    const QString name = QStringLiteral("ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJX"); // 41
    // Position 1,0 asks for the whole piece, so only the limit of 30 can shorten it: 31 digits go
    // in and the last one is lost. The name below loses its final X, the 41st character, in the
    // same way.
    const TOpenMemberCard card =
        ReadOpenMemberCard(Format("EXPIRY_CARD"), number + QStringLiteral(";"), Clock::Today());
    EXPECT_EQ(card.Code, number.left(30));
    const TOpenMemberCard named =
        ReadOpenMemberCard(Format("MEMBER_CARD"), QStringLiteral("K1^") + name, Clock::Today());
    EXPECT_EQ(named.Name, name.left(40));
    // A default-constructed format takes the text whole, and the limit of 30 holds on that path
    // too.
    const TOpenMemberCard whole = ReadOpenMemberCard(TOpenMemberFormat{}, number, Clock::Today());
    EXPECT_EQ(whole.Code, number.left(30));
}

// ---------------------------------------------------------------- positions

struct CutCase {
    const char *name;
    // Start and length as the ini writes them. The start counts from 1, and a length of 0 means up
    // to the end of the piece.
    const char *position;
    const char *piece;
    const char *value;
};
// Lets the test framework print a failing case by its name instead of as raw bytes.
std::ostream &operator<<(std::ostream &os, const CutCase &c) { return os << c.name; }

class CardPositions : public ::testing::TestWithParam<CutCase> {};

TEST_P(CardPositions, CutTheValueOutOfItsPiece) {
    const CutCase &c = GetParam();
    // Parsing and cutting are tested as one step, so a position that cannot be parsed must still
    // give a value that cuts to nothing.
    EXPECT_EQ(CutCardValue(QString::fromLatin1(c.piece), ParseCardPosition(QString::fromLatin1(c.position))),
              QString::fromLatin1(c.value));
}

// On "K123", 3,10 starts at the 2 and stops at the end of the piece, giving "23", while 0,2 is
// read as 1,2 and gives "K1". A length of -1 gives nothing even when the start is valid.
INSTANTIATE_TEST_SUITE_P(
    , CardPositions,
    ::testing::Values(CutCase{"NotOnTheCard", "-1,-1", "K123", ""}, CutCase{"WholePiece", "1,0", "K123", "K123"},
                      CutCase{"FromStartToEnd", "2,0", "K123", "123"}, CutCase{"StartAndLength", "2,2", "K123", "12"},
                      CutCase{"StartBelowOneCountsAsOne", "0,2", "K123", "K1"},
                      CutCase{"LengthPastTheEnd", "3,10", "K123", "23"},
                      CutCase{"NegativeLengthOnly", "2,-1", "K123", ""}, CutCase{"Unreadable", "x", "K123", ""}),
    [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// ---------------------------------------------------------------- checks

struct CheckCase {
    const char *name;
    const char *section;
    const char *text;
    bool accepted;
    // Only this many leading characters are compared, so a case may leave the rest of the message
    // open, as UnreadableExpiry does.
    const char *error; // start of the message
};
std::ostream &operator<<(std::ostream &os, const CheckCase &c) { return os << c.name; }

// Takes the ini and the fixed clock from OpenMemberIni and adds the parameter, so each case runs
// against a freshly written file.
class CardChecks : public OpenMemberIni, public ::testing::WithParamInterface<CheckCase> {};

// The clock stands at 15/03/2026.
TEST_P(CardChecks, AcceptOrRefuseWithTheMessage) {
    const CheckCase &c = GetParam();
    const TOpenMemberCard card = ReadOpenMemberCard(Format(c.section), QString::fromLatin1(c.text), Clock::Today());
    EXPECT_EQ(card.Accepted, c.accepted);
    const QString error = QString::fromLatin1(c.error);
    EXPECT_EQ(card.Error.left(error.size()), error);
    // An empty expected prefix matches any message, so accepted cases need this second check that
    // there is no message at all.
    if (c.accepted) {
        EXPECT_EQ(card.Error, QString());
    }
}

// MOD10 doubles every second digit from the right, leaving out the check digit, and wants a sum
// divisible by 10: 4111111111111111 gives 22 + 8 = 30, and a final 2 makes it 31. BANK_CARD has no
// Param_Expire, so the date in its third piece is not looked at. For EXPIRY_CARD, 150326 is the
// clock's own day and still valid, 50 is read as 2050 and 51 as 1951.
INSTANTIATE_TEST_SUITE_P(
    , CardChecks,
    ::testing::Values(CheckCase{"Mod10Good", "BANK_CARD", "4111111111111111^HOLDER", true, ""},
                      CheckCase{"Mod10BadCheckDigit", "BANK_CARD", "4111111111111112^HOLDER", false,
                                "Invalid Card No. !\n\r4111111111111112"},
                      CheckCase{"Mod10NonDigit", "BANK_CARD", "4111A11111111111^HOLDER", false,
                                "Invalid Card No. !\n\r4111A11111111111"},
                      CheckCase{"Mod10IgnoresAnExpiredDate", "BANK_CARD", "79927398713^X^010120", true, ""},
                      CheckCase{"ExpiresToday", "EXPIRY_CARD", "555;150326", true, ""},
                      CheckCase{"ExpiredYesterday", "EXPIRY_CARD", "555;140326", false, "Card Expired !\n\r14/03/2026"},
                      CheckCase{"TwoDigitYear50IsThisCentury", "EXPIRY_CARD", "555;010150", true, ""},
                      CheckCase{"TwoDigitYear51IsLastCentury", "EXPIRY_CARD", "555;010151", false,
                                "Card Expired !\n\r01/01/1951"},
                      CheckCase{"NoExpiryOnTheCard", "EXPIRY_CARD", "555", true, ""},
                      CheckCase{"UnreadableExpiry", "EXPIRY_CARD", "555;31AB26", false, "Invalid Expiry Date !"}),
    [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

TEST_F(OpenMemberIni, ACardValidUntilTodayIsRefusedTomorrow) {
    const TOpenMemberFormat f = Format("EXPIRY_CARD");
    EXPECT_TRUE(ReadOpenMemberCard(f, QStringLiteral("555;150326"), Clock::Today()).Accepted);
    // One day in milliseconds, which moves the clock to 10:00 on 16 March. The format is kept, so
    // only the date passed in can change the result.
    Clock::Advance(24 * 3600 * 1000);
    const TOpenMemberCard card = ReadOpenMemberCard(f, QStringLiteral("555;150326"), Clock::Today());
    EXPECT_FALSE(card.Accepted);
    EXPECT_EQ(card.Error, QStringLiteral("Card Expired !\n\r15/03/2026"));
}

TEST_F(OpenMemberIni, OkRefusesOnlyAMod10NumberThatFails) {
    EXPECT_EQ(OpenMemberOkProblem(Format("BANK_CARD"), QString()), QString()) << "an empty number closes";
    EXPECT_EQ(OpenMemberOkProblem(Format("BANK_CARD"), QStringLiteral("79927398713")), QString());
    // With the check digit 3 the digits sum to 70; with 0 they sum to 67 and the number is
    // refused. EXPIRY_CARD below sets no Validate, so even letters pass there.
    EXPECT_EQ(OpenMemberOkProblem(Format("BANK_CARD"), QStringLiteral("79927398710")),
              QStringLiteral("Invalid Card No. !\n\r79927398710"));
    EXPECT_EQ(OpenMemberOkProblem(Format("EXPIRY_CARD"), QStringLiteral("ANYTHING")), QString());
}

// ---------------------------------------------------------------- tracks

struct TrackCase {
    // Lines the reader sends for one swipe, and also the track count given to the counter.
    int trackCount;
    int swipes;
};
std::ostream &operator<<(std::ostream &os, const TrackCase &c) {
    return os << c.swipes << " swipes of " << c.trackCount << " tracks";
}

class TrackCounts : public ::testing::TestWithParam<TrackCase> {};

// Swipes of trackCount lines each: the first line of every swipe is read as
// a card, the other lines are passed over. A swipe of three lines used to
// leave the counter stuck at 2, so that no later card was read.
TEST_P(TrackCounts, EverySwipeIsReadOnce) {
    const TrackCase c = GetParam();
    TTrackCounter tracks(c.trackCount);
    int read = 0;
    for (int swipe = 0; swipe < c.swipes; ++swipe) {
        for (int line = 0; line < c.trackCount; ++line) {
            // The calling order the counter relies on: ask StartsCard for each line, then report
            // exactly one of CardAccepted or FurtherLine. Leaving out a report would shift the
            // counter against the lines of the swipe.
            if (tracks.StartsCard()) {
                ++read;
                tracks.CardAccepted();
            } else {
                tracks.FurtherLine();
            }
        }
        // Back at 1, the next line starts a card again. Checking after every swipe shows which one
        // went wrong, where the total below would only show that cards were missed.
        EXPECT_EQ(tracks.Counter(), 1) << "after swipe " << swipe;
    }
    EXPECT_EQ(read, c.swipes);
}

INSTANTIATE_TEST_SUITE_P(, TrackCounts,
                         ::testing::Values(TrackCase{1, 3}, TrackCase{2, 3}, TrackCase{3, 3}, TrackCase{4, 2}),
                         [](const auto &info) {
                             // The name holds only the track count, so no two cases may share one:
                             // the test framework requires unique names.
                             return CaseName({QStringLiteral("Tracks%1").arg(info.param.trackCount)});
                         });

TEST(TrackCounter, ThreeTracksStepThroughTheCounter) {
    TTrackCounter tracks(3);
    tracks.CardAccepted();
    EXPECT_EQ(tracks.Counter(), 2);
    tracks.FurtherLine();
    EXPECT_EQ(tracks.Counter(), 3);
    tracks.FurtherLine();
    EXPECT_EQ(tracks.Counter(), 1);
    EXPECT_TRUE(tracks.StartsCard());
}

// One track: every line is a card of its own.
TEST(TrackCounter, OneTrackReadsEveryLine) {
    TTrackCounter tracks(1);
    // No FurtherLine follows with a single track, so CardAccepted alone must leave the counter
    // ready for the next card.
    tracks.CardAccepted();
    EXPECT_TRUE(tracks.StartsCard());
}

} // namespace
