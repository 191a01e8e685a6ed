/*
 * Checks the text logs that TdmFBackEnd writes: journal, tender log, audit trail, audit roll and
 * TOV log. A test sets the clock, the user and the log settings, calls a Write method and compares
 * the resulting file in a temporary home folder with the expected text. The time comes from Clock,
 * user, store and counter from TSysUtil, and the TOV options from the shared SysSettings, so the
 * fixture sets and clears them around a test. A derived fixture turns SaveAuditToFile off and
 * looks for the roll in a database row instead. ScriptedUi collects the messages meant for the
 * operator.
 */
#include "shell/dm_FBackend.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/u_SysUtil.h"
#include "support/TempDatabase.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Monday 3 February 2025, 2:15:07 in the afternoon.
const QDateTime kAfternoon(QDate(2025, 2, 3), QTime(14, 15, 7));

class TextLogsTest : public ::testing::Test {
protected:
    // The TOV log starts switched off and unnamed, so a test that wants it must set both values
    // itself. The clock holds kAfternoon until a test moves it, which lets the expected times be
    // written as constants.
    void SetUp() override {
        Clock::Set(kAfternoon);
        sys = std::make_unique<TSysUtil>(home.Path());
        sys->StoreCode = QStringLiteral("S1");
        sys->CounterCode = QStringLiteral("T01");
        sys->UserID = QStringLiteral("C01");
        SysSettings().Devices.EnableTOVLog = false;
        SysSettings().Devices.TOVLogFileName.clear();
        be = std::make_unique<TdmFBackEnd>();
        be->SaveAuditToFile = true;
        be->ShowTenderLog = true;
    }
    // SysSettings and Clock outlive the fixture, so values left in them would reach the next test.
    // The back end is destroyed before the TSysUtil, the reverse of the order in SetUp.
    void TearDown() override {
        be.reset();
        sys.reset();
        SysSettings().Devices.EnableTOVLog = false;
        SysSettings().Devices.TOVLogFileName.clear();
        SysSettings().Session.TerminalInfo = TTerminalInfo();
        Clock::Set(QDateTime());
    }

    QByteArray Read(const QString &relative) const { return home.Read(relative); }
    bool Exists(const QString &relative) const { return QFile::exists(home.File(relative)); }

    // Gives one entry as the roll file holds it: header line, message line, blank line. The roll
    // kept in the database has no blank line, so its test spells the text out instead.
    static QString Roll(const QString &header, const QString &message) {
        return header + QStringLiteral("\r\n") + message + QStringLiteral("\r\n\r\n");
    }

    TempDir home;
    ui::ScriptedUi ui;
    std::unique_ptr<TSysUtil> sys;
    std::unique_ptr<TdmFBackEnd> be;
};

// The trail has the day in its name and starts a new file when the date changes. The roll has no
// date there, so entries of different days follow one another in a single file.
const char kTrail[] = "Log/RCPT/S1/AUDITTRAIL/T01_20250203.txt";
const char kRoll[] = "Log/RCPT/S1/AUDITROLL/T01_Audit.txt";

TEST_F(TextLogsTest, EachLogHasItsFileAndLineLayout) {
    struct Case {
        const char *name;
        std::function<void(TdmFBackEnd &)> write;
        const char *file;
        QString content;
    };
    // The blanks come from the fixed message widths. On the trail the width is 27 less the user's
    // length: 27 - 3 for C01 leaves 24, and "Void Item" takes 9, so 15 blanks follow. The TOV log
    // has a fixed 30, which leaves 30 - 9 = 21.
    const Case cases[] = {
        {"journal", [](TdmFBackEnd &b) { b.WriteJournal(QStringLiteral("  TOTAL        10.00  ")); },
         "Log/RCPT/S1/JOURNAL/T01_20250203.txt", QStringLiteral("  TOTAL        10.00  \r\n")},
        {"tender", [](TdmFBackEnd &b) { b.WriteTenderLog(QStringLiteral("CASH 10.00")); },
         "Log/TENDER/S1/T01_20250203.txt", QStringLiteral("14:15:07[C01]:  CASH 10.00\r\n")},
        {"trail", [](TdmFBackEnd &b) { b.WriteAuditTrail(QStringLiteral("Void Item")); }, kTrail,
         QStringLiteral("14:15:07[C01]:  Void Item") + QString(15, QLatin1Char(' ')) + QStringLiteral("\r\n")},
        {"roll", [](TdmFBackEnd &b) { b.WriteAuditRoll(QStringLiteral("*Void Item 1234")); }, kRoll,
         Roll(QStringLiteral("[03/02/2025  02:15:07 PM, Monday, C01 ]"), QStringLiteral("*Void Item 1234"))},
        {"tov",
         [this](TdmFBackEnd &b) {
             // SetUp leaves this log off, so the case turns it on for itself. It also needs the
             // fixture for the full path under home, hence the captured this.
             SysSettings().Devices.EnableTOVLog = true;
             SysSettings().Devices.TOVLogFileName = home.File(QStringLiteral("TOV/Tov.log"));
             b.WriteTovLog(QStringLiteral("Void Item"));
         },
         "TOV/Tov.log", QStringLiteral("14:15:07  Void Item") + QString(21, QLatin1Char(' ')) + QStringLiteral("\r\n")},
    };
    for (const Case &c : cases) {
        c.write(*be);
        EXPECT_EQ(Read(QString::fromLatin1(c.file)), c.content.toUtf8()) << c.name;
        // A second call appends.
        c.write(*be);
        EXPECT_EQ(Read(QString::fromLatin1(c.file)), (c.content + c.content).toUtf8()) << c.name;
    }
}

// The header must not follow the default locale: with German set, day names and AM/PM still have
// to come out in English.
TEST_F(TextLogsTest, RollHeaderIsTwelveHourEnglishWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    sys->UserID = QStringLiteral("C01 "); // the roll keeps the user as it is, the trail trims it
    // The hours to watch are midnight and noon: 00:05:09 becomes 12:05:09 AM and 12:00:00 becomes
    // 12:00:00 PM. Two blanks stand before the bracket because the user "C01 " brings one and the
    // header adds its own.
    const std::pair<QDateTime, const char *> cases[] = {
        {QDateTime(QDate(2025, 2, 3), QTime(0, 5, 9)), "[03/02/2025  12:05:09 AM, Monday, C01  ]"},
        {QDateTime(QDate(2025, 2, 3), QTime(9, 0, 0)), "[03/02/2025  09:00:00 AM, Monday, C01  ]"},
        {QDateTime(QDate(2025, 2, 4), QTime(12, 0, 0)), "[04/02/2025  12:00:00 PM, Tuesday, C01  ]"},
        {QDateTime(QDate(2025, 12, 28), QTime(23, 59, 59)), "[28/12/2025  11:59:59 PM, Sunday, C01  ]"},
    };
    // Three different dates are written, yet all four entries are expected in one roll file, in
    // the order of the calls.
    QString expected;
    for (const auto &[when, header] : cases) {
        Clock::Set(when);
        be->WriteAuditRoll(QStringLiteral("Sub Total"));
        expected += Roll(QString::fromLatin1(header), QStringLiteral("Sub Total"));
    }
    // The default locale belongs to the whole process, so it is put back as soon as the writing is
    // done.
    QLocale::setDefault(saved);
    EXPECT_EQ(QString::fromUtf8(Read(QString::fromLatin1(kRoll))), expected);
    // The trail keeps the 24-hour clock and the trimmed user.
    EXPECT_TRUE(Read(QString::fromLatin1(kTrail)).startsWith("00:05:09[C01]:  Sub Total"));
    // The December entry is the first line of its own trail file, since the trail is split by day.
    EXPECT_TRUE(
        Read(QStringLiteral("Log/RCPT/S1/AUDITTRAIL/T01_20251228.txt")).startsWith("23:59:59[C01]:  Sub Total"));
}

// Thirty characters of the long text are the 26 letters and then 0123, so the cut falls after the
// 3. "PLU01" has 5 characters and gets 25 blanks.
TEST_F(TextLogsTest, TovMessageIsPaddedOrCutToThirty) {
    SysSettings().Devices.EnableTOVLog = true;
    SysSettings().Devices.TOVLogFileName = home.File(QStringLiteral("Tov.log"));
    be->WriteTovLog(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd")); // 40 characters
    be->WriteTovLog(QStringLiteral("PLU01"));
    EXPECT_EQ(Read(QStringLiteral("Tov.log")), QByteArray("14:15:07  ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\r\n"
                                                          "14:15:07  PLU01") +
                                                   QByteArray(25, ' ') + "\r\n");
}

// The two conditions are tried one at a time: a good name with the log off, then the log on with a
// name of blanks, which has to count as no name.
TEST_F(TextLogsTest, TovLogWritesNothingWhenOffOrUnnamed) {
    SysSettings().Devices.TOVLogFileName = home.File(QStringLiteral("Tov.log"));
    be->WriteTovLog(QStringLiteral("PLU01")); // switched off
    SysSettings().Devices.EnableTOVLog = true;
    SysSettings().Devices.TOVLogFileName = QStringLiteral("   ");
    be->WriteTovLog(QStringLiteral("PLU01"));
    EXPECT_FALSE(Exists(QStringLiteral("Tov.log")));
    // Looks for any file in the program folder with "Tov" in its name.
    EXPECT_EQ(QDir(home.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter(QStringLiteral("Tov")).size(), 0);
}

// The backslash in the name has to act as a folder separator here too, and the missing TovLog
// folder has to be created.
TEST_F(TextLogsTest, TovRelativeWindowsNameIsTakenAgainstTheProgramFolder) {
    // Started from another folder, the log still goes to the program folder.
    TempDir elsewhere;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.Path()));
    SysSettings().Devices.EnableTOVLog = true;
    SysSettings().Devices.TOVLogFileName = QStringLiteral("TovLog\\Tov.txt");
    be->WriteTovLog(QStringLiteral("Login"));
    // The current folder is also process-wide, and it must be left before the temporary folder is
    // removed at the end of the test.
    QDir::setCurrent(saved);
    EXPECT_TRUE(Read(QStringLiteral("TovLog/Tov.txt")).startsWith("14:15:07  Login"));
    EXPECT_FALSE(QFile::exists(elsewhere.File(QStringLiteral("TovLog/Tov.txt"))));
}

// With the second argument true the line is written and the file then deleted, without a message.
// The next write starts a new file, so "Next" stands at its very beginning and the earlier lines
// are gone.
TEST_F(TextLogsTest, TovPurgeDeletesTheFileAfterTheLine) {
    SysSettings().Devices.EnableTOVLog = true;
    SysSettings().Devices.TOVLogFileName = home.File(QStringLiteral("Tov.log"));
    be->WriteTovLog(QStringLiteral("PLU01"));
    be->WriteTovLog(QStringLiteral("Close"), true);
    EXPECT_FALSE(Exists(QStringLiteral("Tov.log")));
    EXPECT_TRUE(ui.messages.empty());
    be->WriteTovLog(QStringLiteral("Next"));
    EXPECT_TRUE(Read(QStringLiteral("Tov.log")).startsWith("14:15:07  Next "));
}

TEST_F(TextLogsTest, TovPurgeFailureOnlyShowsItsMessage) {
    // A name under /proc/self/fd reaches a real file but cannot be unlinked,
    // not even by root.
    QFile target(home.File(QStringLiteral("Tov.log")));
    // The handle has to stay open until the log is written, because the /proc name exists only
    // while the descriptor does. If the open failed there would be no valid handle to build the
    // name from.
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    SysSettings().Devices.EnableTOVLog = true;
    SysSettings().Devices.TOVLogFileName = QStringLiteral("/proc/self/fd/%1").arg(target.handle());
    EXPECT_NO_THROW(be->WriteTovLog(QStringLiteral("Close"), true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.LastText().startsWith(QStringLiteral("bTov_Purge Fails\n"))) << ui.LastText().toStdString();
    // Some reason must follow the heading, but its wording is left open.
    EXPECT_GT(ui.LastText().size(), QStringLiteral("bTov_Purge Fails\n").size());
    target.close();
    // The line was written before the delete was tried, so it survives the failed purge.
    EXPECT_TRUE(Read(QStringLiteral("Tov.log")).startsWith("14:15:07  Close"));
}

// The length is that of the trimmed user. SUPERVISOR has 10 characters, which leaves 27 - 10 = 17
// for the message; a user of 28 would leave -1, and then none of the message is written while the
// user stays whole.
TEST_F(TextLogsTest, TrailMessageIsCutToTwentySevenMinusTheUserLength) {
    const QString thirty = QStringLiteral("123456789012345678901234567890");
    const std::pair<const char *, QString> cases[] = {
        {"C01", QStringLiteral("[C01]:  ") + thirty.left(24)},
        {"  SUPERVISOR  ", QStringLiteral("[SUPERVISOR]:  ") + thirty.left(17)},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12", QStringLiteral("[ABCDEFGHIJKLMNOPQRSTUVWXYZ12]:  ")}, // longer than 27
    };
    QString expected;
    for (const auto &[user, rest] : cases) {
        sys->UserID = QString::fromLatin1(user);
        be->WriteAuditTrail(thirty);
        expected += QStringLiteral("14:15:07") + rest + QStringLiteral("\r\n");
    }
    EXPECT_EQ(QString::fromUtf8(Read(QString::fromLatin1(kTrail))), expected);
}

// A leading star keeps a message off the trail but stays part of the roll text. The same message
// without the star then creates the trail file, which shows that the star made the difference.
TEST_F(TextLogsTest, StarredRollMessageSkipsTheTrail) {
    be->WriteAuditRoll(QStringLiteral("*Reprint Receipt"));
    EXPECT_TRUE(
        QString::fromUtf8(Read(QString::fromLatin1(kRoll))).contains(QStringLiteral("\r\n*Reprint Receipt\r\n")));
    EXPECT_FALSE(Exists(QString::fromLatin1(kTrail)));
    be->WriteAuditRoll(QStringLiteral("Reprint Receipt"));
    EXPECT_TRUE(Exists(QString::fromLatin1(kTrail)));
}

// A doubled mark is dropped as well, not turned into one "&", so the blanks on either side of it
// meet and two remain.
TEST_F(TextLogsTest, RollDropsAcceleratorMarks) {
    be->WriteAuditRoll(QStringLiteral("&Void && Refund"));
    EXPECT_EQ(Read(QString::fromLatin1(kRoll)),
              Roll(QStringLiteral("[03/02/2025  02:15:07 PM, Monday, C01 ]"), QStringLiteral("Void  Refund")).toUtf8());
}

TEST_F(TextLogsTest, TenderLogOffWritesNothing) {
    be->ShowTenderLog = false;
    be->WriteTenderLog(QStringLiteral("CASH 10.00"));
    // Not even the folder may appear, so the switch has to be tested before any folder is made.
    EXPECT_FALSE(QDir(home.File(QStringLiteral("Log/TENDER"))).exists());
}

// Two seconds after 23:59:59 is 00:00:01 on the next day. The file name must therefore be worked
// out at each write and not kept from the first one.
TEST_F(TextLogsTest, JournalFollowsTheDateAcrossMidnight) {
    Clock::Set(QDateTime(QDate(2025, 2, 3), QTime(23, 59, 59)));
    be->WriteJournal(QStringLiteral("line one"));
    Clock::Advance(2000);
    be->WriteJournal(QStringLiteral("line two"));
    EXPECT_EQ(Read(QStringLiteral("Log/RCPT/S1/JOURNAL/T01_20250203.txt")), "line one\r\n");
    EXPECT_EQ(Read(QStringLiteral("Log/RCPT/S1/JOURNAL/T01_20250204.txt")), "line two\r\n");
}

TEST_F(TextLogsTest, FolderThatCannotBeCreatedRaisesItsName) {
    // A plain file called Log blocks every folder below it, whatever rights the test runs with.
    home.Write(QStringLiteral("Log"), "a file where the log folder should be");
    struct Case {
        const char *name;
        std::function<void(TdmFBackEnd &)> write;
        const char *folder;
    };
    const Case cases[] = {
        {"journal", [](TdmFBackEnd &b) { b.WriteJournal(QStringLiteral("x")); }, "Log/RCPT/S1/JOURNAL"},
        {"tender", [](TdmFBackEnd &b) { b.WriteTenderLog(QStringLiteral("x")); }, "Log/TENDER/S1"},
        {"roll", [](TdmFBackEnd &b) { b.WriteAuditRoll(QStringLiteral("x")); }, "Log/RCPT/S1/AUDITROLL"},
        {"trail", [](TdmFBackEnd &b) { b.WriteAuditTrail(QStringLiteral("x")); }, "Log/RCPT/S1/AUDITTRAIL"},
    };
    // The message is compared in full, so the exception is caught by hand. AppPath is joined
    // without a separator and must end in one. The roll case has no star, yet the error names
    // AUDITROLL, so the roll is tried before the trail.
    for (const Case &c : cases) {
        try {
            c.write(*be);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EPosError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Cannot create ") + SysSettings().Paths.AppPath + QString::fromLatin1(c.folder))
                << c.name;
        }
    }
}

// The audit roll kept in the counter's row of the front POS database.
class CounterAuditRollTest : public TextLogsTest {
protected:
    // Turning SaveAuditToFile off sends the roll to the database, where the store and terminal in
    // TerminalInfo pick the row. The connection parameters have to be set before Open.
    void SetUp() override {
        TextLogsTest::SetUp();
        tdb = std::make_unique<TempDatabase>(QStringLiteral("LogsTestPos"),
                                             QStringList{TempDatabase::DbScript(QStringLiteral("domains.sql")),
                                                         TempDatabase::DbScript(QStringLiteral("sales.sql")),
                                                         TempDatabase::DbScript(QStringLiteral("frontpos.sql"))});
        // The second counter is there to show that a write leaves other rows alone. Neither row is
        // given a roll, so CTR_AUDITLST starts as null.
        for (const char *code : {"T01", "T02"})
            tdb->Db().ExecSQL(QStringLiteral("insert into POS_COUNTER (CTR_STORE, CTR_CODE) values (?, ?)"),
                              {QStringLiteral("S1"), QString::fromLatin1(code)});
        be->DBGavo.SetParam(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
        be->DBGavo.SetParam(QStringLiteral("SERVER NAME"), tdb->Path());
        be->DBGavo.Open();
        be->SaveAuditToFile = false;
        SysSettings().Session.TerminalInfo.Store = QStringLiteral("S1");
        SysSettings().Session.TerminalInfo.Terminal = QStringLiteral("T01");
    }
    // The back end holds a connection to the temporary database, so it goes first. The base
    // TearDown then resets an empty pointer, which does nothing.
    void TearDown() override {
        be.reset();
        tdb.reset();
        TextLogsTest::TearDown();
    }
    // A null result means that nothing was written to the row, which the tests below rely on.
    QVariant AuditList(const char *counter) {
        return tdb->Db().SelectValue(
            QStringLiteral("select CTR_AUDITLST from POS_COUNTER where CTR_STORE = ? and CTR_CODE = ?"),
            {QStringLiteral("S1"), QString::fromLatin1(counter)});
    }

    std::unique_ptr<TempDatabase> tdb;
};

// Marks are dropped and the star is kept as in the file, but one line break ends an entry here.
// The trail gets the message with its "&" still in place.
TEST_F(CounterAuditRollTest, EntriesAreAppendedToTheCounterRow) {
    be->WriteAuditRoll(QStringLiteral("&Void Item"));
    Clock::Advance(60 * 1000);
    be->WriteAuditRoll(QStringLiteral("*Reprint"));
    const QString expected = QStringLiteral("[03/02/2025  02:15:07 PM, Monday, C01 ]\r\nVoid Item\r\n"
                                            "[03/02/2025  02:16:07 PM, Monday, C01 ]\r\n*Reprint\r\n");
    EXPECT_EQ(QString::fromUtf8(AuditList("T01").toByteArray()), expected);
    EXPECT_TRUE(AuditList("T02").isNull());
    EXPECT_FALSE(Exists(QString::fromLatin1(kRoll)));
    // The trail is written in this form too.
    EXPECT_TRUE(Read(QString::fromLatin1(kTrail)).startsWith("14:15:07[C01]:  &Void Item"));
}

// The message has no star and would normally reach the trail, so the missing trail file shows that
// the abort comes before that step.
TEST_F(CounterAuditRollTest, CounterWithoutRowWarnsAndAbortsWritingNothing) {
    SysSettings().Session.TerminalInfo.Terminal = QStringLiteral("T09");
    EXPECT_THROW(be->WriteAuditRoll(QStringLiteral("Void Item")), EAbort);
    // Stops the test here if there is no message, because back() on an empty list is undefined.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.LastText(), QStringLiteral("Counter Not Setup Yet !\nSystem May Not Work Properly !"));
    EXPECT_EQ(ui.messages.back().type, ui::MsgType::Warning);
    EXPECT_TRUE(AuditList("T01").isNull());
    EXPECT_FALSE(Exists(QString::fromLatin1(kTrail)));
}

// An empty store is told apart from a missing row: the write aborts with a different text.
TEST_F(CounterAuditRollTest, TerminalWithoutStoreAbortsWithItsMessage) {
    SysSettings().Session.TerminalInfo.Store.clear();
    EXPECT_THROW(be->WriteAuditRoll(QStringLiteral("Void Item")), EAbort);
    EXPECT_EQ(ui.LastText(), QStringLiteral("SetCtrParam:Store Setting Not Found !"));
    EXPECT_TRUE(AuditList("T01").isNull());
}

} // namespace
