// The pole display as the main menu prepares it, with plain files as its
// ports: the standing and scrolling texts by width, the initial string, the
// TOV copy, the price checker's table in its place, and ports that fail.
#include "DeviceHome.h"
#include "RecordingMediaView.h"
#include "devices/MediaScreen.h"

#include <QFile>
#include <QFileInfo>
#include <ostream>

using namespace devices;

namespace {

// Drives the pole display from the settings file through preparation to the message calls, then
// compares the bytes found in the files that stand for its ports. Prepare starts the till on
// kDisplayOn plus a test's own settings and notes how much preparation has already sent, so that
// Pole gives just what came later. Tests of defaults, closed ports or failing ports call Start and
// PrepareCustomerDisplay themselves. Message boxes collect in cashier, which shows both that a
// failure is reported and that it is not repeated.
const char *const kHw = "HARDWARE SETTING";
const char *const kFront = "FRONT POS SETTING";
// The initial string is switched off here so that plain texts can be compared without control
// codes. A test's own settings are appended and written after these, so its value for the same key
// replaces the one here.
const KelvSettings kDisplayOn{{kHw, "Enable Customer Display", "1"},
                              {kHw, "Display Port", "pole.txt"},
                              {kHw, "INITIAL DISPLAY", "0"},
                              {kFront, "COUNTER CLOSE MESSAGE 1", "CLOSED"},
                              {kFront, "COUNTER CLOSE MESSAGE 2", "NEXT"}};

// Stands for the price checker's advertisement table: notes each write as
// "file|line1|line2", or fails with the given text.
struct RecordingTable : ICheckerTable {
    QStringList rows;
    QString failure;
    void Write(const QString &path, const TCheckerLines &l) override {
        // Thrown before the row is noted, so a failed write leaves no trace in rows.
        if (!failure.isEmpty()) throw EPosError(failure);
        // The folder is cut off because the temporary path differs from run to run.
        rows << QFileInfo(path).fileName() + QLatin1Char('|') + l.line1 + QLatin1Char('|') + l.line2;
    }
};

class PoleDisplay : public DeviceHome {
protected:
    void TearDown() override {
        // Static because it stays installed after this method returns. The table a test installed
        // is a local of the test body and is already gone when TearDown runs.
        static TNullCheckerTable none;
        InstallCheckerTable(none);
        DeviceHome::TearDown();
    }
    // The display prepared as the main menu does; what it was sent from
    // here on is Pole().
    void Prepare(const KelvSettings &more = {}) {
        Start(kDisplayOn + more);
        PrepareCustomerDisplay();
        // Taken after the closed-counter message has gone out; measured any earlier, that message
        // would turn up in Pole.
        m_prepared = Sent(QStringLiteral("pole.txt")).size();
    }
    QByteArray Pole() const { return Sent(QStringLiteral("pole.txt")).mid(m_prepared); }

private:
    qsizetype m_prepared = 0;
};

struct TextCase {
    const char *name;
    // Characters in one display line. A standing text takes at most twice this many.
    int width;
    bool scroll;            // the idle message's flag
    bool scrollingDisabled; // CUSTOMER DISPLAY DISABLE SCROLLING
    QString initial;        // DISPLAY INITIAL STRING, sent when not empty
    QString message;
    // The exact bytes sent for the message, with the initial string if one is set, but without
    // what preparation sent.
    QByteArray expected;
};

// GoogleTest finds this through the namespace of TextCase and prints the name when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class PoleText : public PoleDisplay, public ::testing::WithParamInterface<TextCase> {};

// Twenty-five letters, five more than the width of 20 it is used with, so it must either scroll or
// be cut after T.
const QString k25 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");

} // namespace

TEST_P(PoleText, ReachesThePortAsTheDisplayTakesIt) {
    const TextCase &c = GetParam();
    // KelvKey holds bare pointers, so this array and the next must live until Prepare has written
    // the settings file.
    const QByteArray width = QByteArray::number(c.width);
    const QByteArray initial = c.initial.toLatin1();
    KelvSettings more{{kFront, "DISPLAY LENGTH", width.constData()}};
    if (c.scrollingDisabled) more.push_back({kFront, "CUSTOMER DISPLAY DISABLE SCROLLING", "1"});
    // The string alone is not enough: kDisplayOn switches INITIAL DISPLAY off, so the case has to
    // switch it on again.
    if (!c.initial.isEmpty())
        more =
            more + KelvSettings{{kFront, "DISPLAY INITIAL STRING", initial.constData()}, {kHw, "INITIAL DISPLAY", "1"}};
    Prepare(more);
    ShowCustomerDisplay(c.message, c.scroll);
    EXPECT_EQ(Pole(), c.expected);
    EXPECT_TRUE(cashier.messages.empty()) << Texts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoleText,
    ::testing::Values(
        // Standing texts: line 1 filled to the width, line 2 right after it.
        TextCase{"FirstLineFilledSecondLineAsItIs", 20, false, false, "", "ABCDE\r\nFGHIJ",
                 "ABCDE               FGHIJ"},
        TextCase{"NoLineBreakCutToTwiceTheWidth", 20, false, false, "", "123456789012345678901234567890123456789012345",
                 "1234567890123456789012345678901234567890"},
        TextCase{"NoLineBreakFilledToTwiceTheWidth", 20, false, false, "", "HELLO",
                 "HELLO                                   "},
        TextCase{"LongSecondLineCutAtTwiceTheWidth", 4, false, false, "", "AB\r\nCDEFGHIJ", "AB  CDEF"},
        TextCase{"FirstLineOfTheWidthStands", 5, false, false, "", "ABCDE\r\nFG", "ABCDEFG"},
        TextCase{"OnlyTheFirstLineBreakSplits", 4, false, false, "", "A\r\nB\r\nC", "A   B\r\nC"},
        TextCase{"TextGoesOneByteACharacter", 6, false, false, "", QStringLiteral("CAF\u00C9\r\n\u20AC 5"),
                 "CAF\xC9  ? 5"},
        TextCase{"ScrollingOffCutsALongFirstLine", 20, false, true, "", k25 + "\r\nTOTAL", "ABCDEFGHIJKLMNOPQRSTTOTAL"},
        TextCase{"InitialStringBeforeTheText", 4, false, false, "#$0C#$1B#$40", "A\r\nB", "\x0c\x1b@A   B"},
        // Scrolling: line 2 stands (CR LF, line 2, CR), then line 1 runs
        // (ESC "QD", line 1, 10 blanks, CR).
        TextCase{"LongFirstLineScrolls", 20, false, false, "", k25 + "\r\nTOTAL",
                 "\r\nTOTAL               \r"
                 "\x1bQDABCDEFGHIJKLMNOPQRSTUVWXY          \r"},
        TextCase{"IdleMessageScrollsWhenShort", 8, true, false, "", "HI\r\nTHERE",
                 "\r\nTHERE   \r"
                 "\x1bQDHI          \r"},
        TextCase{"IdleMessageWithoutLineBreakRunsWhole", 8, true, false, "", "WELCOME",
                 "\r\n\r"
                 "\x1bQDWELCOME\r"},
        TextCase{"IdleMessageStandsWithScrollingOff", 4, true, true, "", "HI\r\nTHERE", "HI  THER"},
        TextCase{"InitialStringBeforeTheScroll", 4, true, false, "#$0C", "A\r\nB",
                 "\x0c\r\nB   \r"
                 "\x1bQDA          \r"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PoleDisplay, PreparationShowsTheClosedCounterMessageAndKeepsThePortOpen) {
    Prepare({{kFront, "DISPLAY LENGTH", "8"}});
    EXPECT_EQ(Sent(QStringLiteral("pole.txt")), QByteArray("CLOSED  NEXT"));
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    ShowCustomerDisplay(QStringLiteral("C\r\nD"), false);
    // The two messages follow each other without a separator: each is one letter, seven blanks and
    // the second letter.
    EXPECT_EQ(Pole(), QByteArray("A       B"
                                 "C       D"));
}

TEST_F(PoleDisplay, DefaultsSendTheInitialStringAtTwentyCharacters) {
    Start({{kHw, "Enable Customer Display", "1"}, {kHw, "Display Port", "pole.txt"}});
    EXPECT_EQ(PrepareCustomerDisplay(), QStringLiteral("Counter Closed !\r\nNext Counter Please"));
    // "Counter Closed !" has 16 characters, so four blanks fill it to 20. ESC @ goes first,
    // although the settings name neither an initial string nor its switch.
    EXPECT_EQ(Sent(QStringLiteral("pole.txt")), QByteArray("\x1b@"
                                                           "Counter Closed !    Next Counter Please"));
    EXPECT_EQ(PoleDisplayWidth(), 20);
}

TEST_F(PoleDisplay, PortsAbsentFromTheSettingsAreTheOnesTheSetupShows) {
    // A setup confirmed unchanged writes these very ports: nothing moves.
    Start({{kHw, "Enable Customer Display", "0"}});
    PrepareCustomerDisplay();
    // Preparation fills in the port names even though the display is switched off; it just does
    // not connect.
    EXPECT_EQ(dmDeviceMgR->cpDisplay.Port, QStringLiteral("COM2"));
    EXPECT_EQ(dmDeviceMgR->cpTOV.Port, QStringLiteral("COM3"));
    EXPECT_FALSE(dmDeviceMgR->cpDisplay.Connected());
}

TEST_F(PoleDisplay, DisplaySwitchedOffLeavesThePortClosed) {
    // TOV is switched on here to show that it gets nothing either while the customer display is
    // off.
    Start({{kHw, "Enable Customer Display", "0"},
           {kHw, "Enable TOV", "1"},
           {kHw, "Display Port", "pole.txt"},
           {kHw, "TOV Port", "tov.txt"}});
    PrepareCustomerDisplay();
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    EXPECT_FALSE(dmDeviceMgR->cpDisplay.Connected());
    EXPECT_FALSE(dmDeviceMgR->cpTOV.Connected());
    EXPECT_FALSE(Exists(QStringLiteral("pole.txt")));
    EXPECT_FALSE(Exists(QStringLiteral("tov.txt")));
    EXPECT_TRUE(cashier.messages.empty());
}

TEST_F(PoleDisplay, TovPortGetsACopyOfStandingTextsOnly) {
    Prepare({{kHw, "Enable TOV", "1"},
             {kHw, "TOV Port", "tov.txt"},
             {kHw, "INITIAL DISPLAY", "1"},
             {kFront, "DISPLAY LENGTH", "4"},
             {kFront, "DISPLAY INITIAL STRING", "#$0C"}});
    // Whatever preparation copied to this port is left out of the comparison.
    const qsizetype before = Sent(QStringLiteral("tov.txt")).size();
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    // "IDLE" fits the width of 4 exactly, so it is the flag that makes it scroll, not its length.
    ShowCustomerDisplay(QStringLiteral("IDLE\r\nX"), true);
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(Sent(QStringLiteral("tov.txt")).mid(before), QByteArray("\x0c"
                                                                      "A   B"));
    EXPECT_EQ(Pole(), QByteArray("\x0c"
                                 "A   B"
                                 "\x0c\r\nX   \r\x1bQDIDLE          \r"));
}

TEST_F(PoleDisplay, TovOffGetsNothing) {
    Prepare({{kHw, "Enable TOV", "0"}, {kHw, "TOV Port", "tov.txt"}});
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    EXPECT_FALSE(Exists(QStringLiteral("tov.txt")));
    // Shows that the message did go out, so the absent TOV file is not just a sign that nothing
    // was sent.
    EXPECT_FALSE(Pole().isEmpty());
}

TEST_F(PoleDisplay, MissingPortIsReportedOnceAndTheSaleGoesOn) {
    Start({{kHw, "Enable Customer Display", "1"}, {kHw, "Display Port", "no/such/folder/pole.txt"}});
    PrepareCustomerDisplay();
    ASSERT_EQ(cashier.messages.size(), 1u);
    EXPECT_TRUE(Texts().first().contains(QStringLiteral("Please check your customer display")));
    EXPECT_TRUE(Texts().first().contains(QStringLiteral("no/such/folder/pole.txt"))) << Texts().first().toStdString();
    // After the failed preparation, messages are dropped without an exception or another box.
    EXPECT_NO_THROW(ShowCustomerDisplay(QStringLiteral("ITEM VOID\r\n "), false));
    EXPECT_NO_THROW(ShowCustomerDisplay(QStringLiteral("IDLE\r\n "), true));
    EXPECT_EQ(cashier.messages.size(), 1u);
    // The next preparation tries the port again.
    Set(QStringLiteral("HARDWARE SETTING"), QStringLiteral("Display Port"), QStringLiteral("pole.txt"));
    PrepareCustomerDisplay();
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    // Compared at the end because the second preparation wrote its closed-counter message first.
    // No length is set, so "A" is filled to the default 20.
    EXPECT_TRUE(Sent(QStringLiteral("pole.txt")).endsWith("A" + QByteArray(19, ' ') + "B"));
}

TEST_F(PoleDisplay, PortThatStopsTakingBytesIsReportedOnceAndClosed) {
    // On Linux this device opens normally but refuses each write as if the disk were full, which
    // gives a failure after a successful open.
    ASSERT_TRUE(QFile::exists(QStringLiteral("/dev/full")));
    Start({{kHw, "Enable Customer Display", "1"}, {kHw, "Display Port", "/dev/full"}});
    PrepareCustomerDisplay(); // the closed-counter message fails
    ASSERT_EQ(cashier.messages.size(), 1u) << Texts().join(" | ").toStdString();
    EXPECT_TRUE(Texts().first().startsWith(QStringLiteral("Exception class name : ")));
    EXPECT_FALSE(dmDeviceMgR->cpDisplay.Connected());
    EXPECT_NO_THROW(ShowCustomerDisplay(QStringLiteral("A\r\nB"), false));
    EXPECT_EQ(cashier.messages.size(), 1u);
}

TEST_F(PoleDisplay, SecondScreenShowsEveryMessageSplitAtTheFirstLineBreak) {
    // Created before Prepare so that it also catches the closed-counter message.
    RecordingMediaView screen;
    Prepare();
    ShowCustomerDisplay(QStringLiteral("ONE\r\nTWO\r\nTHREE"), false);
    ShowCustomerDisplay(QStringLiteral("ALONE"), false);
    EXPECT_EQ(screen.texts, (QStringList{QStringLiteral("CLOSED|NEXT"), QStringLiteral("ONE|TWO\r\nTHREE"),
                                         QStringLiteral("|ALONE")}));
}

TEST_F(PoleDisplay, CheckerAdvertisementTableTakesTheLinesInsteadOfThePole) {
    dir.Write(QStringLiteral("Checker.db"), "table");
    RecordingTable table;
    // Must come before Prepare, whose closed-counter message is already written to the table.
    InstallCheckerTable(table);
    RecordingMediaView screen;
    Prepare({{kFront, "DISPLAY LENGTH", "6"},
             {kFront, "ACTIVE CHECKER ADVERTISEMENT", "1"},
             {kFront, "CHECKER ADVERTISEMENT DATABASE", "Checker.db"}});
    ShowCustomerDisplay(QStringLiteral("AB\r\nCD"), false);
    ShowCustomerDisplay(QStringLiteral("WHOLE"), false);
    EXPECT_EQ(Sent(QStringLiteral("pole.txt")), QByteArray());
    EXPECT_EQ(table.rows, (QStringList{QStringLiteral("Checker.db|CLOSED|NEXT"), QStringLiteral("Checker.db|AB    |CD"),
                                       QStringLiteral("Checker.db|      |WHOLE")}));
    EXPECT_EQ(screen.texts.size(), 3);
}

TEST_F(PoleDisplay, CheckerAdvertisementWithoutItsFileLeavesThePoleOn) {
    Prepare({{kFront, "DISPLAY LENGTH", "4"},
             {kFront, "ACTIVE CHECKER ADVERTISEMENT", "1"},
             {kFront, "CHECKER ADVERTISEMENT DATABASE", "Missing.db"}});
    // The named database was not created, so the text goes to the pole as if the table were
    // switched off.
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    EXPECT_EQ(Pole(), QByteArray("A   B"));
}

TEST_F(PoleDisplay, FailingCheckerTableIsReportedOnce) {
    dir.Write(QStringLiteral("Checker.db"), "table");
    RecordingTable table;
    table.failure = QStringLiteral("table is locked");
    InstallCheckerTable(table);
    Prepare({{kFront, "ACTIVE CHECKER ADVERTISEMENT", "1"}, {kFront, "CHECKER ADVERTISEMENT DATABASE", "Checker.db"}});
    EXPECT_NO_THROW(ShowCustomerDisplay(QStringLiteral("A\r\nB"), false));
    EXPECT_NO_THROW(ShowCustomerDisplay(QStringLiteral("C\r\nD"), false));
    // Preparation and both messages ran against the failing table, yet there is one box.
    ASSERT_EQ(cashier.messages.size(), 1u);
    EXPECT_TRUE(Texts().first().contains(QStringLiteral("table is locked")));
}

TEST_F(PoleDisplay, UnreadableInitialStringIsReportedOnceAndNotSent) {
    Prepare(
        {{kHw, "INITIAL DISPLAY", "1"}, {kFront, "DISPLAY LENGTH", "2"}, {kFront, "DISPLAY INITIAL STRING", "#$1"}});
    // Prepared a second time to show that the same bad string is not reported again.
    PrepareCustomerDisplay();
    ShowCustomerDisplay(QStringLiteral("A\r\nB"), false);
    ASSERT_EQ(cashier.messages.size(), 1u);
    EXPECT_TRUE(Texts().first().contains(QStringLiteral("#$1")));
    // The text still goes out without the control code: at width 2, "A" and one blank, then "B".
    EXPECT_TRUE(Sent(QStringLiteral("pole.txt")).endsWith("A B"));
}
