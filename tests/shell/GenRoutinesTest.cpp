/*
 * Checks the till's general routines: control codes, INI line breaks, card numbers, ports, files,
 * key timing, outside programs, instance locks, scrambled passwords and the daily token. The tests
 * work on real files, processes and pseudo-terminals in temporary folders, where small shell
 * scripts play the device, the printer or the program and write down what reached them. Messages
 * go to a scripted user interface, so a test can count them and compare their text. The clock,
 * port mappings, printer settings, opener program and TMPDIR are shared by the whole process, so a
 * test that changes one has to put it back before the next test runs. Tables of cases feed most of
 * the pure text functions, while the port and lock tests need socat and flock installed.
 */
#include "shell/GenRoutines.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/ScriptedUi.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Puts the shell line in front of the body and gives the owner the right to execute it, without
// which the file could not be started as a program. Returns the full path, ready to be used in a
// command.
QString WriteScript(const TempDir &dir, const QString &name, const QByteArray &body) {
    const QString path = dir.Write(name, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The number starts at index 2, behind "%B", and its 16 digits end at index 17. After the second
// "^" come year and month, 2512 for December 2025.
const QString kVisaTrack = QStringLiteral("%B4111111111111111^CARDHOLDER/TEST^2512101000000000000");

// Points the temporary folder (and with it the key-timing file and the
// instance locks) into a folder of the test.
class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTmp = qgetenv("TMPDIR");
        // The folder "tmp" is named but not created here, so the routines meet a temporary folder
        // that may still be missing.
        qputenv("TMPDIR", m_dir.File(QStringLiteral("tmp")).toLocal8Bit());
    }
    void TearDown() override {
        // A null value means the variable was not set at all, which differs from set but empty, so
        // it is removed again and not set to an empty text.
        if (m_savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmp);
    }
    TempDir m_dir;
    QByteArray m_savedTmp;
    ui::ScriptedUi m_ui;
};

// A serial device played by a script: socat joins a pseudo-terminal to the
// script's input and output.
class SerialDevice : public ::testing::Test {
protected:
    void Start(const QByteArray &script) {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        ASSERT_FALSE(socat.isEmpty()) << "socat is needed for the serial port tests and was not found";
        const QString device = WriteScript(m_dir, QStringLiteral("device.sh"), script);
        // The link's name carries that of the temporary folder, so its base name differs from one
        // folder to the next.
        m_port = m_dir.File(QFileInfo(m_dir.Path()).fileName() + QStringLiteral("-tty"));
        // The raw mode passes CR, LF and control bytes through unchanged, and with echo off the
        // terminal does not send the query back as if it were the device's answer. The link gives
        // the terminal a known path.
        m_socat.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + m_port, QStringLiteral("EXEC:") + device});
        ASSERT_TRUE(m_socat.waitForStarted()) << m_socat.errorString().toStdString();
        // A started socat has not yet made its terminal, so the link is polled every 20 ms for at
        // most ten seconds.
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(m_port) && !deadline.hasExpired()) QThread::msleep(20);
        ASSERT_TRUE(QFileInfo::exists(m_port)) << "socat did not make its terminal";
    }
    void TearDown() override {
        // Killing alone does not wait for the end; the process has to be gone before its folder is
        // cleaned up. The mappings are cleared because a COM name mapped here would still point to
        // this terminal in a later test.
        m_socat.kill();
        m_socat.waitForFinished();
        device::ClearPortMappings();
    }
    // Bytes sent to the port reach the script's file some time later, so this waits until at least
    // size bytes are there. After ten seconds it returns what has arrived, and the caller's
    // comparison then shows the difference.
    QByteArray WaitForFile(const QString &name, qsizetype size) {
        QDeadlineTimer deadline(10000);
        while (m_dir.Read(name).size() < size && !deadline.hasExpired()) QThread::msleep(20);
        return m_dir.Read(name);
    }

    TempDir m_dir;
    QProcess m_socat;
    QString m_port;
    ui::ScriptedUi m_ui;
};

} // namespace

// ---------------------------------------------------------------- notations

TEST(ControlCodes, DecodeHexEscapes) {
    // A code is a row of four-character groups, "#$" and two hexadecimal digits in either case.
    // One bad group voids the whole code: "#$1B#$7" gives nothing, not the single byte 1B.
    const struct {
        const char *text;
        // The row with 00 gives its length, because a C string would end at that byte.
        QByteArray bytes;
    } cases[] = {
        {"#$1B#$70#$30#$19#$FA", QByteArray("\x1b\x70\x30\x19\xfa")},
        {"#$1b", QByteArray("\x1b")},
        {"#$00#$ff", QByteArray("\x00\xff", 2)},
        {"", QByteArray()},
        {"#$1B#$7", QByteArray()},  // seven characters
        {"#$1B#$G0", QByteArray()}, // not hexadecimal: nothing at all
        {"#$1B#$ 1", QByteArray()},
        {"ab#$", QByteArray()},                 // no digits after the last marker
        {"abcd#$41", QByteArray()},             // a group that is not "#$" spoils the code
        {"#$1B#$70#$30#]19#$FA", QByteArray()}, // a mistyped marker sends nothing, not four bytes
        {"abcdefgh", QByteArray()},
    };
    for (const auto &c : cases) EXPECT_EQ(DecodeHexEscapes(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

// CR LF and LF CR each count as one break, and so does a lone CR or LF. Thus "\r\n\r\n" becomes
// two escapes and not four, and "\n\n" also becomes two.
TEST(IniNewLines, EscapeEveryKindOfLineBreak) {
    const struct {
        const char *text;
        const char *escaped;
    } cases[] = {
        {"FOOTER\r\nFOOTER", "FOOTER\\nFOOTER"},
        {"FOOTER\nFOOTER", "FOOTER\\nFOOTER"},
        {"a\n\rb", "a\\nb"},
        {"a\rb", "a\\nb"},
        {"a\r\n\r\nb", "a\\n\\nb"},
        {"a\n\nb", "a\\n\\nb"},
        {"\r\n", "\\n"},
        {"no break", "no break"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeNewLines(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;
}

// A backslash directly followed by n becomes CR LF, and a backslash before another character or at
// the end stays. There is no escape for the backslash itself: of two backslashes and an n, the
// first is kept and the second makes the break.
TEST(IniNewLines, UnescapeGivesCrLfAndKeepsOtherBackslashes) {
    const struct {
        const char *escaped;
        const char *text;
    } cases[] = {
        {"FOOTER\\nFOOTER", "FOOTER\r\nFOOTER"},
        {"C:\\Data\\x", "C:\\Data\\x"},
        {"end\\", "end\\"},
        {"\\\\n", "\\\r\n"},
        {"\\n\\n", "\r\n\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnescapeNewLines(QString::fromUtf8(c.escaped)), QString::fromUtf8(c.text)) << c.escaped;
    // The round trip does not keep the kind of break: the lone LF after "one" comes back as CR LF.
    EXPECT_EQ(UnescapeNewLines(EscapeNewLines(QStringLiteral("one\ntwo\r\nthree"))),
              QStringLiteral("one\r\ntwo\r\nthree"));
}

// The limit is inclusive: 4096 characters pass unchanged in both directions and 4097 raise. The
// two directions have different messages, so each is compared by itself.
TEST(IniNewLines, LimitOf4096Characters) {
    const QString atLimit(4096, QLatin1Char('x'));
    const QString over(4097, QLatin1Char('x'));
    EXPECT_EQ(EscapeNewLines(atLimit), atLimit);
    EXPECT_EQ(UnescapeNewLines(atLimit), atLimit);
    try {
        EscapeNewLines(over);
        // Reached when the call returns without raising, which is a failure too.
        FAIL();
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("String to large to save in INI file"));
    }
    try {
        UnescapeNewLines(over);
        FAIL();
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("String to read from an INI file"));
    }
}

// ---------------------------------------------------------------- cards

TEST(Cards, LuhnOnTrackAndPlainNumbers) {
    EXPECT_TRUE(CardLuhnValid(kVisaTrack, 2));
    EXPECT_EQ(CardTypeName(kVisaTrack, 2), QStringLiteral("Visa"));
    QString changed = kVisaTrack;
    // Index 17 is the last digit. The check sum of the number is 30, a multiple of ten; with 2 in
    // place of the final 1 it is 31, and the number is refused.
    changed[17] = QLatin1Char('2');
    EXPECT_FALSE(CardLuhnValid(changed, 2));
    EXPECT_FALSE(CardLuhnValid(QStringLiteral("%B^NAME^2512"), 2)); // no number
    // A start far behind the end of the text gives false and raises nothing.
    EXPECT_FALSE(CardLuhnValid(kVisaTrack, 99));

    // An empty text passes here because its sum is 0, whereas a track without a number was refused
    // above. 79927398713 adds up to 70 and passes; ending in 0 it adds up to 67 and fails.
    const struct {
        const char *number;
        bool valid;
    } cases[] = {
        {"", true},
        {"0", true},
        {"79927398713", true},
        {"79927398710", false},
        {"5105105105105100", true},
        {"378282246310005", true},
        {"1", false},
        {"4111111111111111 ", false}, // a blank counts by its code
    };
    for (const auto &c : cases) EXPECT_EQ(IsLuhnValid(QString::fromUtf8(c.number)), c.valid) << c.number;
}

// A longer known prefix goes before the first digit, which serves as the fallback. So 5105 and
// 5500 are Mastercard while 5000 and 5600 stay Banking, and 3059 is still Diners Club while 3060
// falls back to the general name for 3. No digit at the start gives an empty name.
TEST(Cards, TypeNameFromLeadingDigits) {
    const struct {
        const char *number;
        const char *name;
    } cases[] = {
        {"0123", "ISO/TC68 reserved card number"},
        {"1234", "Airline card"},
        {"2999", "Airline or Industry card"},
        {"3999", "Travel or Entertainment card"},
        {"4111111111111111", "Visa"},
        {"5000", "Banking"},
        {"5600", "Banking"},
        {"6500", "Merchandising or Banking card"},
        {"7000", "Petrol card"},
        {"8000", "Telecommunications or Industry card"},
        {"9000", "National Standards Body assigned card"},
        {"5105105105105100", "Mastercard"},
        {"5500", "Mastercard"},
        {"3400", "American Express"},
        {"3700", "American Express"},
        {"3600", "Diners Club/Carte Blanche"},
        {"3800", "Diners Club/Carte Blanche"},
        {"3000", "Diners Club/Carte Blanche"},
        {"3059", "Diners Club/Carte Blanche"},
        {"3060", "Travel or Entertainment card"},
        {"1800", "JCB"},
        {"2131", "JCB"},
        {"2014", "enRoute"},
        {"2149", "enRoute"},
        {"6011", "Discover"},
        {"6012", "Merchandising or Banking card"},
        {"5", "Banking"},
        {"", ""},
        {"X123", ""},
    };
    for (const auto &c : cases) {
        // The number is wrapped in a track, as the function reads from a position in the card's
        // text and not from a plain number.
        const QString track = QStringLiteral("%B") + QString::fromUtf8(c.number) + QStringLiteral("^NAME^2512");
        EXPECT_EQ(CardTypeName(track, 2), QString::fromUtf8(c.name)) << c.number;
    }
}

TEST(Cards, ExpiryTextAndNotExpired) {
    // The track holds the year first, 2512, and the text turns it round to month and year.
    EXPECT_EQ(CardExpiryText(kVisaTrack), QStringLiteral("12/25"));
    const struct {
        int year, month;
        bool notExpired;
    } cases[] = {{2025, 11, true}, {2025, 12, true}, {2026, 1, false}, {2030, 6, false}};
    // The card is good through its printed month: December 2025 passes, January 2026 does not.
    // June 2030 shows that the year counts before the month, as month 6 alone would be smaller
    // than 12.
    for (const auto &c : cases) {
        Clock::Set(QDateTime(QDate(c.year, c.month, 15), QTime(10, 0)));
        EXPECT_EQ(CardNotExpired(kVisaTrack), c.notExpired) << c.year << "-" << c.month;
    }
    Clock::Set(QDateTime());
    // A letter within the four digits and a track that ends before the expiry both raise, so the
    // caller gets no yes or no for unreadable data.
    EXPECT_THROW(CardNotExpired(QStringLiteral("%B4111^NAME^25X2")), EConvertError);
    EXPECT_THROW(CardNotExpired(QStringLiteral("%B4111^NAME")), EConvertError);
}

// ---------------------------------------------------------------- ports

TEST_F(SerialDevice, QueryComPortAnswersTheFirstByteCode) {
    // The script takes exactly the three bytes of the query, answers with byte 6 and some text,
    // and then sleeps so that the terminal is still open while the answer is read. The result is
    // the first byte written as a number, "6"; the text after it does not count.
    Start(QStringLiteral("head -c 3 > '%1'\nprintf '\\006rest'\nsleep 5\n")
              .arg(m_dir.File(QStringLiteral("got.bin")))
              .toUtf8());
    EXPECT_EQ(QueryComPort(m_port, QStringLiteral("#$1B#$76#$00")), QStringLiteral("6"));
    EXPECT_EQ(m_dir.Read(QStringLiteral("got.bin")), QByteArray("\x1b\x76\x00", 3));
}

TEST_F(SerialDevice, QueryComPortGivesEmptyWhenSilent) {
    // The device reads whatever comes and stays silent, which must end in an empty answer and not
    // in an endless wait or an error.
    Start("cat > /dev/null\n");
    EXPECT_EQ(QueryComPort(m_port, QStringLiteral("#$05")), QString());
}

TEST_F(SerialDevice, ComPortCommandTakesTheAnswerUpToCr) {
    // Two exchanges, each started by one received byte. The first answer is cut at its CR, with
    // the leading blank kept, and the "ST" behind it must not show up in the second answer. The
    // second has no CR and is taken as it stands.
    Start("head -c 1 > /dev/null\nprintf ' 12.345kg\\r\\nST'\nhead -c 1 > /dev/null\nprintf 'no cr'\nsleep 5\n");
    QString result = QStringLiteral("before");
    ComPortCommand(m_port, 9600, 8, device::StopBits::One, device::Parity::None, 1000, QStringLiteral("#$05"), result);
    EXPECT_EQ(result, QStringLiteral(" 12.345kg"));
    // The overload that also names the flow control must give its answer in the same way.
    ComPortCommand(m_port, 9600, 8, device::StopBits::One, device::Parity::None, device::FlowControl::None, 1000,
                   QStringLiteral("#$05"), result);
    EXPECT_EQ(result, QStringLiteral("no cr"));
}

TEST_F(SerialDevice, ComPortCommandKeepsResultWhenNoAnswer) {
    Start("cat > /dev/null\n");
    // The result is filled beforehand because silence must leave it untouched; a caller can't tell
    // from the text alone whether the device answered.
    QString result = QStringLiteral("previous");
    ComPortCommand(m_port, 2400, 8, device::StopBits::Two, device::Parity::None, 200, QStringLiteral("#$05"), result);
    EXPECT_EQ(result, QStringLiteral("previous"));
}

TEST_F(SerialDevice, PortErrorsReachTheCaller) {
    QString result;
    EXPECT_THROW(QueryComPort(m_dir.File(QStringLiteral("no-tty")), QStringLiteral("#$05")), device::EPortError);
    // A device that is missing must raise for a mapped COM name just as it does for a path given
    // directly.
    device::SetPortMapping(QStringLiteral("COM8"), {device::PortTarget::Serial, m_dir.File(QStringLiteral("no-tty"))});
    EXPECT_THROW(ComPortCommand(QStringLiteral("COM8"), 9600, 8, device::StopBits::One, device::Parity::None, 100,
                                QStringLiteral("#$05"), result),
                 device::EPortError);
}

TEST_F(SerialDevice, ReceiptToComPortAndToPrinterDriver) {
    const QString received = m_dir.File(QStringLiteral("received.bin"));
    Start(QStringLiteral("cat > '%1'\n").arg(received).toUtf8());
    device::SetPortMapping(QStringLiteral("COM1"), {device::PortTarget::Serial, m_port});
    const QString receipt = QStringLiteral("TOTAL  12.50\r\n\x1b\x69");
    EXPECT_TRUE(SendToPrinterPort(receipt, QStringLiteral("COM1")));
    // The last two characters are control bytes for the printer, and they must arrive unchanged.
    // The file is waited for, since sending returns before the script has necessarily written it.
    EXPECT_EQ(WaitForFile(QStringLiteral("received.bin"), receipt.size()), receipt.toLatin1());

    const QString saved = device::RawPrintProgram();
    const QString job = m_dir.File(QStringLiteral("job.bin"));
    // The script takes the place of the print program and copies its input to the job file. The
    // program's setting is process-wide, so the previous one is kept and put back at the end.
    device::SetRawPrintProgram(
        WriteScript(m_dir, QStringLiteral("lp"), QStringLiteral("cat > '%1'\n").arg(job).toUtf8()));
    device::SetPrinterDriverQueue(QStringLiteral("receipt"));
    // This port name leads to the print queue and not to a device. The job file is read at once,
    // so the print program must have finished when the call returns.
    EXPECT_TRUE(SendToPrinterPort(QStringLiteral("DRIVER\r\n"), QStringLiteral("PRN DRIVER")));
    EXPECT_EQ(m_dir.Read(QStringLiteral("job.bin")), "DRIVER\r\n");

    // Without a queue the pass-through does nothing.
    QFile::remove(job);
    device::SetPrinterDriverQueue(QString());
    EXPECT_FALSE(PrinterPassThrough(QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(job));
    device::SetRawPrintProgram(saved);
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST(Ports, WriteToPortShowsTheErrorCodeAndNeverRaises) {
    TempDir dir;
    ui::ScriptedUi ui;
    const QString file = dir.File(QStringLiteral("lpt.out"));
    // The text goes out with one byte for each character: é is the single byte E9 and not the two
    // bytes of UTF-8.
    EXPECT_TRUE(WriteToPort(file, QStringLiteral("caf\u00e9\x1b")));
    EXPECT_EQ(dir.Read(QStringLiteral("lpt.out")), QByteArray("caf\xe9\x1b"));
    EXPECT_TRUE(ui.messages.empty());

    // The missing folder makes the open fail with ENOENT, and that number is part of the message.
    // An empty name fails the same way, with false and a second message but no exception.
    EXPECT_FALSE(WriteToPort(dir.File(QStringLiteral("missing/lpt.out")), QStringLiteral("x")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Port access error\nError Code : %1").arg(ENOENT));
    EXPECT_FALSE(WriteToPort(QString(), QStringLiteral("x")));
    EXPECT_EQ(ui.messages.size(), 2u);
}

// ---------------------------------------------------------------- files and folders

TEST(Files, CanCreateFileCreatesOrTruncates) {
    TempDir dir;
    const QString path = dir.Write(QStringLiteral("old.txt"), "content");
    // The check is not free of effects: it opens the file for writing, so the seven bytes of
    // "content" are lost, and a new name leaves an empty file behind.
    EXPECT_TRUE(CanCreateFile(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_TRUE(CanCreateFile(dir.File(QStringLiteral("new.txt"))));
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("new.txt"))));
    EXPECT_FALSE(CanCreateFile(dir.File(QStringLiteral("no/new.txt"))));
}

// A slash is added unless the path already ends in a slash or a backslash. Blanks at the end are
// passed over when looking for it but kept in the result, and an empty path becomes "/", the root
// folder.
TEST(Files, WithBackslash) {
    const struct {
        const char *path;
        const char *result;
    } cases[] = {
        {"/data", "/data/"},      {"/data/", "/data/"}, {"C:\\Data\\", "C:\\Data\\"},
        {"/data/  ", "/data/  "}, {"rel", "rel/"},      {"", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithBackslash(QString::fromUtf8(c.path)), QString::fromUtf8(c.result)) << c.path;
}

// The folder comes back with its closing slash, so a file name can be put straight behind it, and
// it exists after the call.
TEST_F(InTempFolder, TempFolderIsCreatedWhenMissing) {
    const QString folder = TempFolder();
    EXPECT_EQ(folder, m_dir.File(QStringLiteral("tmp/")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(Files, DeleteFileWarn) {
    TempDir dir;
    ui::ScriptedUi ui;
    dir.Write(QStringLiteral("x.DB"), "x");
    // The folder is given with its closing slash. The first call finds the file and says nothing;
    // the second finds none, returns false and shows the one message.
    EXPECT_TRUE(DeleteFileWarn(WithBackslash(dir.Path()), QStringLiteral("x.DB")));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("x.DB"))));
    EXPECT_FALSE(DeleteFileWarn(WithBackslash(dir.Path()), QStringLiteral("x.DB")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Unable Delete File 'x.DB'"));
}

TEST(Files, CleanFolderDeletesMatchingFilesOnly) {
    TempDir dir;
    TempDir outside;
    ui::ScriptedUi ui;
    for (const char *name : {"work/a.DB", "work/b.db", "work/keep.MB", "work/keep.txt", "work/sub/c.DB",
                             "work/sub/deeper/d.DB", "work/sub/keep.txt"})
        dir.Write(QString::fromUtf8(name), "x");
    outside.Write(QStringLiteral("precious.DB"), "x");
    // A link to a folder outside the cleaned one. Following it during the recursive run would
    // delete files that do not belong to the work folder.
    QFile::link(outside.Path(), dir.File(QStringLiteral("work/link")));
    const QString before = QDir::currentPath();

    // The mask ignores case, so "b.db" goes with "*.DB". Without the last argument the subfolders
    // are left alone, which is why "sub/c.DB" is still there.
    CleanFolder(dir.File(QStringLiteral("work")), QStringLiteral("*.DB"), false);
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("work/a.DB"))));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("work/b.db"))));
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("work/keep.MB"))));
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("work/sub/c.DB"))));

    CleanFolder(dir.File(QStringLiteral("work")), QStringLiteral("*.DB"), true);
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("work/sub/c.DB"))));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("work/sub/deeper/d.DB"))));
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("work/sub/keep.txt"))));
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("work/keep.txt"))));
    EXPECT_TRUE(QFileInfo::exists(outside.File(QStringLiteral("precious.DB")))) << "followed a folder link";

    // With "*.*" the remaining files of the folder go as well, yet the subfolder keeps its file
    // because recursion is off.
    CleanFolder(dir.File(QStringLiteral("work")), QStringLiteral("*.*"), false);
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("work/keep.txt"))));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("work/keep.MB"))));
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("work/sub/keep.txt"))));

    // The caller's working folder must be as before, since relative paths used later depend on it.
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(Files, CleanFolderOnMissingFolder) {
    TempDir dir;
    ui::ScriptedUi ui;
    const QString before = QDir::currentPath();
    // An empty name has to be refused like a missing folder; taken as the current folder, it would
    // have the recursive run delete matching files wherever the program happens to stand.
    for (const QString &folder : {dir.File(QStringLiteral("gone")), QString()}) {
        ui.Clear();
        CleanFolder(folder, QStringLiteral("*.MB"), true);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Directory not found"));
        EXPECT_EQ(ui.messages[0].caption, QStringLiteral("Clean *.MB"));
    }
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(Files, AppendLine) {
    TempDir dir;
    ui::ScriptedUi ui;
    const QString file = dir.File(QStringLiteral("log.txt"));
    // With false the line is added at the end, with true the file is begun anew; either way it
    // closes with CR LF. The first call also creates the file.
    EXPECT_TRUE(AppendLine(file, QStringLiteral("one"), false));
    EXPECT_TRUE(AppendLine(file, QStringLiteral("two"), false));
    EXPECT_EQ(dir.Read(QStringLiteral("log.txt")), "one\r\ntwo\r\n");
    EXPECT_TRUE(AppendLine(file, QStringLiteral("anew"), true));
    EXPECT_EQ(dir.Read(QStringLiteral("log.txt")), "anew\r\n");
    EXPECT_TRUE(ui.messages.empty());

    // A missing folder is told to the user, with the file's full name as the caption, and is not
    // created.
    const QString lost = dir.File(QStringLiteral("nofolder/log.txt"));
    EXPECT_FALSE(AppendLine(lost, QStringLiteral("x"), false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Directory not found"));
    EXPECT_EQ(ui.messages[0].caption, lost);
    EXPECT_FALSE(QFileInfo::exists(lost));

    // A path that exists but is a folder cannot be opened as a file. That raises, unlike the
    // missing folder, which gives false.
    QDir(dir.Path()).mkdir(QStringLiteral("afolder"));
    EXPECT_THROW(AppendLine(dir.File(QStringLiteral("afolder")), QStringLiteral("x"), false), EPosError);
}

// ---------------------------------------------------------------- key timing

TEST_F(InTempFolder, KeyTicksFromTheFile) {
    // The elapsed time is the last tick less the first: 100 and 250 give 150, and 100, 250, 100
    // give 0. One tick alone gives 0 without counting as repeated, and a file without ticks gives
    // -1.
    const struct {
        QByteArray content;
        bool repeated;
        qint64 elapsed;
    } cases[] = {
        {"100\r\n250\r\n", false, 150},
        {"100\r\n250\r\n100\r\n", true, 0},
        {"7\r\n7\r\n", true, 0},
        {"5000", false, 0},
        {"", false, -1},
    };
    for (const auto &c : cases) {
        m_dir.Write(QStringLiteral("tmp/cgsp.txt"), c.content);
        EXPECT_EQ(KeyTicksRepeated(), c.repeated) << c.content.constData();
        EXPECT_FALSE(QFileInfo::exists(KeyTickFile()));
        // Both functions delete the file once they have read it, so it has to be written again for
        // the second one.
        m_dir.Write(QStringLiteral("tmp/cgsp.txt"), c.content);
        EXPECT_EQ(KeyTicksElapsed(), c.elapsed) << c.content.constData();
        EXPECT_FALSE(QFileInfo::exists(KeyTickFile()));
    }
    // Without a file the answers are the same as for an empty one: not repeated, and -1.
    EXPECT_FALSE(KeyTicksRepeated());
    EXPECT_EQ(KeyTicksElapsed(), -1);

    m_dir.Write(QStringLiteral("tmp/cgsp.txt"), "12\r\nabc\r\n");
    EXPECT_THROW(KeyTicksElapsed(), EConvertError);
    // The file is gone even though the reading raised, so one bad line cannot spoil the next
    // measurement.
    EXPECT_FALSE(QFileInfo::exists(KeyTickFile()));
}

TEST_F(InTempFolder, LogKeyTickAppendsTickCounts) {
    // With true a new measurement starts; with false a tick is added to the running one.
    LogKeyTick(true);
    LogKeyTick(false);
    LogKeyTick(false);
    const QList<QByteArray> lines = m_dir.Read(QStringLiteral("tmp/cgsp.txt")).split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the end
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Splitting at LF leaves the CR on the line, so it is trimmed before the number is read.
        lines[i].trimmed().toLongLong(&ok);
        EXPECT_TRUE(ok) << lines[i].constData();
    }
    EXPECT_GE(KeyTicksElapsed(), 0);
    LogKeyTick(true);
    EXPECT_EQ(m_dir.Read(QStringLiteral("tmp/cgsp.txt")).count('\n'), 1);
}

// ---------------------------------------------------------------- outside programs

TEST(OutsidePrograms, RunProgramWaitSplitsTheCommandLine) {
    TempDir dir;
    const QString out = dir.File(QStringLiteral("args.txt"));
    QDir(dir.Path()).mkdir(QStringLiteral("my programs"));
    // The script writes each argument in brackets, which shows where the command line was split.
    // Its exit code of 4 does not matter to the caller: true means that the program could be
    // started.
    const QString script = WriteScript(dir, QStringLiteral("my programs/record args.sh"),
                                       QStringLiteral("printf '[%s]' \"$@\" > '%1'\nexit 4\n").arg(out).toUtf8());
    // The quotes hold the path with its blanks together. No shell reads the line, so "$HOME;x"
    // arrives as typed, neither replaced nor cut at the semicolon.
    EXPECT_TRUE(RunProgramWait(QStringLiteral("\"%1\" \"two words\" $HOME;x").arg(script)));
    EXPECT_EQ(dir.Read(QStringLiteral("args.txt")), "[two words][$HOME;x]");

    EXPECT_TRUE(RunProgramWaitParams(script, QStringLiteral("/amount:12.50 \"ref no\"")));
    EXPECT_EQ(dir.Read(QStringLiteral("args.txt")), "[/amount:12.50][ref no]");

    // A program that cannot be started and an empty command both give false without raising.
    EXPECT_FALSE(RunProgramWait(dir.File(QStringLiteral("missing"))));
    EXPECT_FALSE(RunProgramWait(QString()));
    EXPECT_FALSE(RunProgramWaitParams(dir.File(QStringLiteral("missing")), QString()));
}

TEST(OutsidePrograms, RunProgramReturnsAtOnce) {
    TempDir dir;
    const QString script = WriteScript(dir, QStringLiteral("mark.sh"), "printf done > \"$1\"\n");
    EXPECT_TRUE(RunProgram(QStringLiteral("%1 %2").arg(script, dir.File(QStringLiteral("mark.txt")))));
    // The call does not wait for the program, so the test has to wait until the file holds its
    // text. After ten seconds the comparison below fails instead.
    QDeadlineTimer deadline(10000);
    while (dir.Read(QStringLiteral("mark.txt")) != "done" && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_EQ(dir.Read(QStringLiteral("mark.txt")), "done");
    EXPECT_FALSE(RunProgram(dir.File(QStringLiteral("missing"))));
}

TEST(OutsidePrograms, ShellOpenWait) {
    TempDir dir;
    ui::ScriptedUi ui;
    // The opener is a process-wide setting, so it is kept here and put back in the last line.
    const QString saved = ShellOpenProgram();
    const QString out = dir.File(QStringLiteral("opened.txt"));
    // This opener writes down its arguments and ends with code 2 when the first one is no existing
    // file.
    SetShellOpenProgram(
        WriteScript(dir, QStringLiteral("opener.sh"),
                    QStringLiteral("printf '[%s]' \"$@\" > '%1'\n[ -e \"$1\" ] || exit 2\n").arg(out).toUtf8()));

    // A program runs itself with the parameters.
    const QString program =
        WriteScript(dir, QStringLiteral("terminal.sh"),
                    QStringLiteral("{ printf ran; printf '[%s]' \"$@\"; } > '%1'\n").arg(out).toUtf8());
    // The word "ran" comes from the program's own script; had the file gone to the opener, its
    // path would stand in the brackets instead.
    EXPECT_TRUE(ShellOpenWait(program, QStringLiteral("123 \"a b\"")));
    EXPECT_EQ(dir.Read(QStringLiteral("opened.txt")), "ran[123][a b]");

    // A document goes to the opener.
    const QString doc = dir.Write(QStringLiteral("report.pdf"), "%PDF");
    EXPECT_TRUE(ShellOpenWait(doc, QString()));
    EXPECT_EQ(dir.Read(QStringLiteral("opened.txt")), "[" + doc.toUtf8() + "]");
    EXPECT_TRUE(ui.messages.empty());

    // The opener cannot open a missing file: the reason shows.
    EXPECT_FALSE(ShellOpenWait(dir.File(QStringLiteral("gone.pdf")), QString()));
    EXPECT_EQ(ui.messages.size(), 1u);
    SetShellOpenProgram(dir.File(QStringLiteral("no-opener")));
    EXPECT_FALSE(ShellOpenWait(doc, QString()));
    EXPECT_EQ(ui.messages.size(), 2u);
    SetShellOpenProgram(saved);
}

// ---------------------------------------------------------------- single instance

TEST_F(InTempFolder, SecondInstanceIsRefusedSilently) {
    const QString name = QStringLiteral("Gavo Point-of-Sales System");
    // The guard owns the lock for as long as it exists. Throwing the returned object away would
    // release the name at once and let a second instance in.
    InstanceGuard first = SingleInstance(name);
    ASSERT_TRUE(first.IsValid());
    EXPECT_FALSE(SingleInstance(name).IsValid());
    EXPECT_TRUE(m_ui.messages.empty());

    // Another process sees the same lock.
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    ASSERT_FALSE(flock.isEmpty()) << "flock is needed to check the lock from another process";
    QProcess other;
    // With -n, flock does not wait for the lock: it ends with an error if the lock is held and
    // otherwise runs "true", which ends with 0. A code other than 0 therefore means that the other
    // process found it taken.
    other.start(flock, {QStringLiteral("-n"), InstanceLockFile(name), QStringLiteral("true")});
    ASSERT_TRUE(other.waitForFinished());
    EXPECT_NE(other.exitCode(), 0);

    // Assigning an empty guard lets the lock go, and the same name can be taken again. A name of
    // blanks gets no guard.
    first = InstanceGuard();
    EXPECT_TRUE(SingleInstance(name).IsValid());
    EXPECT_FALSE(SingleInstance(QStringLiteral("  ")).IsValid());
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(InTempFolder, MainProgramMustBeRunning) {
    // The second name is that of the program which must already hold its lock. Without it the
    // helper is refused, this time with a message.
    EXPECT_FALSE(SingleInstance(QStringLiteral("Helper"), QStringLiteral("Main Program")).IsValid());
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text, QStringLiteral("Main Form Not found !"));

    // The main guard has to stay alive while the helper asks; the helper then gets a guard of its
    // own and no further message appears.
    InstanceGuard main = SingleInstance(QStringLiteral("Main Program"));
    ASSERT_TRUE(main.IsValid());
    InstanceGuard helper = SingleInstance(QStringLiteral("Helper"), QStringLiteral("Main Program"));
    EXPECT_TRUE(helper.IsValid());
    EXPECT_EQ(m_ui.messages.size(), 1u);
}

// ---------------------------------------------------------------- passwords and tokens

TEST(Passwords, RoundTripForKeysAndTexts) {
    // The lengths leave each remainder when divided by three, and one text has characters of two
    // and three bytes in UTF-8, so each ending of the encoded form is covered.
    const QString texts[] = {QString(),
                             QStringLiteral("a"),
                             QStringLiteral("ab"),
                             QStringLiteral("abc"),
                             QStringLiteral("masterkey"),
                             QStringLiteral("P\u00e4ssw\u00f6rd \u20ac \u4e2d"),
                             QString(100, QLatin1Char('z'))};
    const quint16 keys[] = {0, 1, 12345, 65535};
    for (quint16 key : keys) {
        for (const QString &text : texts) {
            const QString scrambled = EncodePassword(text, key);
            const qsizetype bytes = text.toUtf8().size();
            // The length is that of Base64 without padding, counted from the UTF-8 bytes: 1 byte
            // gives 2 characters, 2 give 3 and 3 give 4.
            EXPECT_EQ(scrambled.size(), (bytes * 4 + 2) / 3) << key << text.toStdString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]*$")).match(scrambled).hasMatch());
            EXPECT_EQ(DecodePassword(scrambled, key), text) << key << text.toStdString();
            if (!text.isEmpty()) {
                // The bytes must have been changed before they were encoded, with key 0 as well.
                // "abc" shows this best, as its plain Base64 form has no padding that would make
                // the two differ anyway.
                EXPECT_NE(scrambled.toUtf8(), text.toUtf8().toBase64());
            }
        }
    }
    EXPECT_NE(EncodePassword(QStringLiteral("secret"), 1), EncodePassword(QStringLiteral("secret"), 2));
    // Stored passwords depend on the rule staying exactly as it is.
    EXPECT_EQ(EncodePassword(QStringLiteral("secret"), 12345), QStringLiteral("Q6Aw3M9r"));
}

// One or five characters leave a single one over, too little to hold a byte. "$" is outside the
// alphabet, and "=" is refused because the encoder writes no padding.
TEST(Passwords, BrokenScrambledTextRaises) {
    for (const char *text : {"A", "ABCDE", "AB$D", "AB=="})
        EXPECT_THROW(DecodePassword(QString::fromUtf8(text), 1), EConvertError) << text;
}

TEST(LaunchToken, ChecksumOfTodaysDate) {
    // The time is one minute before midnight, and the token must still be that of the 31st.
    Clock::Set(QDateTime(QDate(2025, 12, 31), QTime(23, 59)));
    // ((('2' * 31 + '0') * 31 + '2') ...) over "20251231", modulo 2^32.
    EXPECT_EQ(DailyLaunchToken(), 2373588160u);
    EXPECT_EQ(DailyLaunchToken(QStringLiteral("20251231")), 2373588160u);
    // The text form shows the same 32 bits as a signed number: 2373588160 less 4294967296 is
    // -1921379136.
    EXPECT_EQ(DailyLaunchTokenText(QStringLiteral("20251231")), QStringLiteral("-1921379136"));
    EXPECT_EQ(DailyLaunchToken(QStringLiteral("2025\t1231\n")), 2373588160u); // only printable characters count
    // One minute later the date has changed, and the token with it.
    Clock::Set(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_NE(DailyLaunchToken(), 2373588160u);
    // The clock is shared by the process, so the fixed date is not left behind for later tests.
    Clock::Set(QDateTime());
}
