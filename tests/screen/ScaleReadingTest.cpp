/*
 * Checks how a scale's answer becomes a weight text, how the scale's settings are read, and how a
 * whole reading runs over a serial line. The parsing cases call ParseScaleAnswer directly. The
 * settings tests fill a TScaleSettings from an ini file or by hand and pass it to
 * ScaleSerialSettings, which lists the texts it could not use. The line tests join two
 * pseudo-terminals, play the scale in a second thread and let ReadScaleWeight read the other end.
 * What that thread records may be compared only after it has been joined.
 */
#include "platform/Latin1.h"
#include "screen/ScaleReading.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <memory>

using namespace screen;

namespace {

// ReadScaleWeight breaks its error messages with CR and LF, so the expected texts are put together
// with the same pair.
const QString kCrLf = QStringLiteral("\r\n");

// ---------------------------------------------------------------- parsing

struct ParseCase {
    const char *name;
    QString answer;
    // Characters skipped at the front. It may reach past the end of the answer: 7 on "+1.5K"
    // leaves an empty cut.
    int prefix;
    // The rows fit a cut of at most length - unit - 1 characters, taken after the prefix.
    // "+001.250K" has 9 characters, so unit 1 takes 7 and gives "001.250". "12.5" with unit -3
    // asks for 6 and gets the 4 there are.
    int unit;
    // The text left between prefix and unit, before it is read as a number. It is expected for
    // failing cases too.
    QString cut;
    // The number without needless zeros and with a point as separator, or nullopt when the cut is
    // not a number.
    std::optional<QString> weight;
};

// GoogleTest prints a failing parameter through this operator; without it the struct would show up
// as raw bytes.
std::ostream &operator<<(std::ostream &os, const ParseCase &c) { return os << c.name; }

class ParseAnswer : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseAnswer, CutsAndWritesBackTheWeight) {
    const ParseCase &c = GetParam();
    // Starts with a text that no case expects, so a parser that leaves the cut unwritten on a
    // failure or an empty result is noticed.
    QString cut = QStringLiteral("untouched");
    const std::optional<QString> weight = ParseScaleAnswer(c.answer, c.prefix, c.unit, &cut);
    EXPECT_EQ(cut, c.cut);
    EXPECT_EQ(weight, c.weight);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ParseAnswer,
    ::testing::Values(ParseCase{"SignAndUnitDefaults", S("+001.250K"), 1, 1, S("001.250"), S("1.25")},
                      ParseCase{"BlankLeadTwoLetterUnit", S(" 0.450kg"), 1, 2, S("0.450"), S("0.45")},
                      // A longer prefix is not subtracted from the count: the cut keeps a
                      // letter of the unit and fails until the unit length is raised.
                      ParseCase{"LongPrefixKeepsUnitLetter", S("ST+001.250K"), 2, 1, S("+001.250K"), std::nullopt},
                      ParseCase{"LongPrefixUnitRaised", S("ST+001.250K"), 2, 2, S("+001.250"), S("1.25")},
                      ParseCase{"Zero", S("+000.000K"), 1, 1, S("000.000"), S("0")},
                      ParseCase{"MinusZeroIsZero", S("-000.000K"), 1, 1, S("000.000"), S("0")},
                      ParseCase{"Garbage", S("+0ab.cdeK"), 1, 1, S("0ab.cde"), std::nullopt},
                      ParseCase{"CommaDecimal", S("+001,250K"), 1, 1, S("001,250"), S("1.25")},
                      ParseCase{"CommaAndPoint", S("+1,001.5K"), 1, 1, S("1,001.5"), std::nullopt},
                      ParseCase{"TwoPoints", S("+1.2.3K"), 1, 1, S("1.2.3"), std::nullopt},
                      ParseCase{"NoUnit", S("=12000"), 1, 0, S("12000"), S("12000")},
                      ParseCase{"NegativeWeight", S("-000.450K"), 0, 0, S("-000.450"), S("-0.45")},
                      // Count beyond the end takes the rest; below 1 takes nothing.
                      ParseCase{"CountBeyondEnd", S("12.5"), 0, -3, S("12.5"), S("12.5")},
                      ParseCase{"NegativeCount", S("5K"), 0, 2, S(""), std::nullopt},
                      ParseCase{"PrefixPastEnd", S("+1.5K"), 7, 0, S(""), std::nullopt},
                      ParseCase{"EmptyAnswer", S(""), 1, 1, S(""), std::nullopt},
                      ParseCase{"NotANumberWord", S("+nanK"), 1, 1, S("nan"), std::nullopt}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return CaseName({S(info.param.name)}); });

// German writes the decimal separator as a comma, so parsing by the default locale would treat
// "001.250" and "001,250" differently. Both must give "1.25". The cut is passed as nullptr here,
// which callers may do when they do not want it.
TEST(ParseAnswerLocale, DecimalSeparatorOfTheLocaleDoesNotMatter) {
    // A default-constructed QLocale takes the default of this moment. That default belongs to the
    // whole process, so it has to be put back for the tests that follow. The checks in between are
    // EXPECT and not ASSERT, so a failure still reaches the restoring line.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ParseScaleAnswer(S("+001.250K"), 1, 1, nullptr), S("1.25"));
    EXPECT_EQ(ParseScaleAnswer(S("+001,250K"), 1, 1, nullptr), S("1.25"));
    QLocale::setDefault(saved);
}

// ---------------------------------------------------------------- settings

TEST(ScaleSettings, DefaultsWhenKeysAreMissing) {
    TempDir dir;
    // Nothing has been written to this path, so the values compared below are the defaults.
    const TScaleSettings s = TScaleSettings::Read(TIniFile(dir.File(QStringLiteral("Kelv.ini"))));
    EXPECT_EQ(s.port, S("COM2"));
    EXPECT_EQ(s.captureSeconds, 3);
    EXPECT_EQ(s.prefixLength, 1);
    EXPECT_EQ(s.unitLength, 1);
    EXPECT_FALSE(s.useSendCommand);
    EXPECT_TRUE(s.sendCommand.isEmpty());
    QStringList problems;
    // The default texts must themselves be understood, so the list of problems stays empty and the
    // line comes out as 9600 baud, 7 data bits, even parity and 1 stop bit.
    const device::SerialSettings line = ScaleSerialSettings(s, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(line.baudRate, 9600);
    EXPECT_EQ(line.dataBits, 7);
    EXPECT_EQ(line.stopBits, device::StopBits::One);
    EXPECT_EQ(line.parity, device::Parity::Even);
    EXPECT_EQ(line.flow, device::FlowControl::None);
}

TEST(ScaleSettings, ReadFromTheHardwareSection) {
    TempDir dir;
    // Gives each key a value that differs from its default, so a key that is misspelt or not read
    // shows up as the default. The parity is in small letters to show that case does not matter
    // there.
    const QString path = dir.Write(QStringLiteral("Kelv.ini"), "[HARDWARE SETTING]\n"
                                                               "WEIGHT PORT=COM4\n"
                                                               "WEIGHT BAUD RATE=4800\n"
                                                               "WEIGHT DATA BITS=8\n"
                                                               "WEIGHT STOP BITS=2\n"
                                                               "WEIGHT PARITY=odd\n"
                                                               "WEIGHT FLOW CONTROL=Hardware\n"
                                                               "CAPTURE WEIGHT IN SECONDS=5\n"
                                                               "WEIGHT PREFIX LENGTH=2\n"
                                                               "WEIGHT MEASUREMENT LENGTH=3\n"
                                                               "USE WEIGH SEND COMMAND=1\n"
                                                               "WEIGH SEND COMMAND=#$57#$0D\n");
    const TScaleSettings s = TScaleSettings::Read(TIniFile(path));
    EXPECT_EQ(s.port, S("COM4"));
    EXPECT_EQ(s.captureSeconds, 5);
    EXPECT_EQ(s.prefixLength, 2);
    EXPECT_EQ(s.unitLength, 3);
    EXPECT_TRUE(s.useSendCommand);
    // The command stays in its written notation in the settings. It becomes bytes only when the
    // scale is read.
    EXPECT_EQ(s.sendCommand, S("#$57#$0D"));
    QStringList problems;
    const device::SerialSettings line = ScaleSerialSettings(s, &problems);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(line.baudRate, 4800);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.stopBits, device::StopBits::Two);
    EXPECT_EQ(line.parity, device::Parity::Odd);
    EXPECT_EQ(line.flow, device::FlowControl::Hardware);
}

// Each text that cannot be used costs only its own field: the default stays and one problem is
// added. The problems come in a fixed order, with the baud rate at index 0 and the parity at index
// 3, and each names the ini key and the refused text in quotes.
TEST(ScaleSettings, TextsNotUnderstoodKeepTheDefaultAndAreNamed) {
    TScaleSettings s;
    s.baudRate = S("fast");
    s.dataBits = S("9");
    s.stopBits = S("3");
    s.parity = S("Maybe");
    s.flowControl = S("DTR");
    QStringList problems;
    const device::SerialSettings line = ScaleSerialSettings(s, &problems);
    EXPECT_EQ(line.baudRate, 9600);
    EXPECT_EQ(line.dataBits, 7);
    EXPECT_EQ(line.stopBits, device::StopBits::One);
    EXPECT_EQ(line.parity, device::Parity::Even);
    EXPECT_EQ(line.flow, device::FlowControl::None);
    ASSERT_EQ(problems.size(), 5);
    EXPECT_TRUE(problems[0].contains(S("WEIGHT BAUD RATE")) && problems[0].contains(S("\"fast\"")));
    EXPECT_TRUE(problems[3].contains(S("WEIGHT PARITY")) && problems[3].contains(S("\"Maybe\"")));

    // Shows the looser spellings that are accepted: blanks around a number, a single letter for
    // the parity and another name for software flow control. The data bits still hold "9" from
    // above, which leaves one problem.
    s.baudRate = S(" 19200 ");
    s.stopBits = S("1.5");
    s.parity = S("n");
    s.flowControl = S("xon/xoff");
    problems.clear();
    const device::SerialSettings other = ScaleSerialSettings(s, &problems);
    EXPECT_EQ(problems.size(), 1); // only the data bits
    EXPECT_EQ(other.baudRate, 19200);
    EXPECT_EQ(other.stopBits, device::StopBits::OneAndHalf);
    EXPECT_EQ(other.parity, device::Parity::None);
    EXPECT_EQ(other.flow, device::FlowControl::Software);
}

// ---------------------------------------------------------------- reading a scale

// Two pseudo-terminals joined by socat: the till reads one, the test plays
// the scale on the other.
class ScaleLine : public ::testing::Test {
protected:
    void SetUp() override {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        // A failed ASSERT in SetUp skips the test's body but not TearDown, which therefore has to
        // cope with a missing thread and a process that never started.
        ASSERT_FALSE(socat.isEmpty()) << "socat is needed for the scale tests and was not found";
        // Serial ports are locked by their base name, so the names are unique per run.
        const QString base = QFileInfo(m_dir.Path()).fileName();
        m_till = m_dir.File(base + QStringLiteral("-till"));
        m_scale = m_dir.File(base + QStringLiteral("-scale"));
        // Each pty gets a link under the name chosen above. Raw mode without echo passes the bytes
        // through as they are; otherwise a terminal could turn a CR into an LF or send the till's
        // command back to it.
        m_socat.start(
            socat, {QStringLiteral("pty,raw,echo=0,link=") + m_till, QStringLiteral("pty,raw,echo=0,link=") + m_scale});
        ASSERT_TRUE(m_socat.waitForStarted()) << m_socat.errorString().toStdString();
        // A started process has not necessarily made its links yet, so both are polled every 20 ms
        // for up to ten seconds.
        QDeadlineTimer deadline(10000);
        while (!(QFileInfo::exists(m_till) && QFileInfo::exists(m_scale)) && !deadline.hasExpired())
            QThread::msleep(20);
        ASSERT_TRUE(QFileInfo::exists(m_till) && QFileInfo::exists(m_scale)) << "socat did not make its terminals";
        m_settings.port = m_till;
        // Shorter than the default of 3 to save time, but long enough for the streaming scale,
        // which sends after 300 ms.
        m_settings.captureSeconds = 2;
        // Pseudo-terminals take only eight data bits without parity.
        m_settings.dataBits = S("8");
        m_settings.parity = S("None");
    }
    void TearDown() override {
        // The thread uses the terminals and the fixture's members, so it must end before socat is
        // stopped and the fixture is destroyed.
        JoinScale();
        m_socat.kill();
        m_socat.waitForFinished();
    }

    // Runs the scale's side in a thread of its own while the till reads;
    // returns once the scale's end is open, so that nothing sent is lost.
    void PlayScale(std::function<void(device::Port &)> play) {
        QSemaphore open;
        // play is captured by value because the thread goes on using it after PlayScale has
        // returned.
        m_scaleThread.reset(QThread::create([this, play, &open] {
            try {
                device::Port scale(m_scale);
                scale.Open();
                open.release();
                play(scale);
            } catch (const EPosError &e) {
                // An exception must not leave the thread's function, so the message is kept as
                // text for the test to compare.
                m_scaleError = e.Message();
                open.release();
            }
        }));
        m_scaleThread->start();
        // Waits until the port is open or opening it has failed, so a failure there does not block
        // the test for good.
        open.acquire();
    }
    void JoinScale() {
        // May be called without a thread and more than once, as a test can join early and TearDown
        // joins again. Waiting for a finished thread returns at once.
        if (m_scaleThread) m_scaleThread->wait();
    }

    // Reads the scale and gives the error message, or "" when it read.
    QString ReadError() {
        try {
            // When the reading throws, the assignment does not happen and m_weight keeps its
            // former value. A test can therefore check that a refused weight was not handed out.
            m_weight = ReadScaleWeight(m_settings);
        } catch (const EPosError &e) {
            return e.Message();
        }
        return QString();
    }

    // The scale answers once the till's command has come.
    void AnswerCommand(const QByteArray &answer) {
        PlayScale([this, answer](device::Port &scale) {
            m_heard = scale.Read(1024, 5000, 200);
            scale.Write(answer);
        });
    }

    // Declared before the process and the thread, so the directory with the terminal links is
    // destroyed after them.
    TempDir m_dir;
    QProcess m_socat;
    QString m_till, m_scale;
    TScaleSettings m_settings;
    std::unique_ptr<QThread> m_scaleThread;
    QByteArray m_heard; // what the scale was sent
    // Written by the scale's thread like m_heard, so read it only after JoinScale.
    QString m_scaleError;
    QString m_weight;
};

// The answer holds two weights, and only "+001.250K" before the first CR may count. With prefix 1
// and unit 1 the cut is "001.250", which gives "1.25".
TEST_F(ScaleLine, ScaleAskedByCommandAnswersUpToTheFirstCr) {
    m_settings.useSendCommand = true;
    m_settings.sendCommand = S("#$57#$0D");
    AnswerCommand("+001.250K\r+009.999K\r");
    EXPECT_EQ(ReadError(), QString());
    EXPECT_EQ(m_weight, S("1.25"));
    JoinScale();
    // In the command's notation #$57 is the byte hex 57, the letter W, and #$0D is the CR.
    EXPECT_EQ(m_heard, QByteArray("W\r"));
    EXPECT_EQ(m_scaleError, QString());
}

// Two characters are skipped although the answer has only a sign in front. Of the 9 characters, 7
// are taken from the third on, which gives "01.250K". The K makes it no number, and the message
// shows this cut so that the lengths can be corrected.
TEST_F(ScaleLine, AnswerInAnotherLayoutNamesTheCut) {
    m_settings.useSendCommand = true;
    m_settings.sendCommand = S("#$57#$0D");
    m_settings.prefixLength = 2;
    AnswerCommand("+001.250K\r");
    EXPECT_EQ(ReadError(), S("Weight Reading Error !") + kCrLf + S("Please Config Weight Setting Properly.") + kCrLf +
                               S(" Result : '01.250K'"));
}

TEST_F(ScaleLine, NegativeWeightIsRefused) {
    m_settings.useSendCommand = true;
    m_settings.sendCommand = S("#$57#$0D");
    // The prefix takes the first minus and leaves "-000.450". The parser accepts that as -0.45, so
    // the refusal has to come from ReadScaleWeight.
    AnswerCommand("--000.450K\r");
    const QString error = ReadError();
    EXPECT_TRUE(error.startsWith(S("Weight Reading Error !") + kCrLf)) << error.toStdString();
    EXPECT_TRUE(error.contains(S("negative"))) << error.toStdString();
    EXPECT_EQ(m_weight, QString());
}

// No command is sent here; the till listens for the capture time and then chooses. The blank line
// and the unfinished "+004.0" are passed over, which leaves "+003.500K" as the last whole line.
TEST_F(ScaleLine, StreamingScaleGivesItsLastWholeLine) {
    PlayScale([](device::Port &scale) {
        QThread::msleep(300);
        // The line still coming in when the wait ends must not be read as 4.
        scale.Write("+001.000K\r\n+002.000K\r\n+003.500K\r\n\r\n+004.0");
    });
    EXPECT_EQ(ReadError(), QString());
    EXPECT_EQ(m_weight, S("3.5"));
}

// No scale thread is started, so nothing arrives. Listening and asking by command must end in the
// same message, which has no line about the configuration because there was no text to cut.
TEST_F(ScaleLine, SilentScaleGivesEmptyString) {
    const QString expected = S("Weight Reading Error !") + kCrLf + S(" Result : 'Empty String'");
    m_settings.captureSeconds = 1;
    EXPECT_EQ(ReadError(), expected);
    m_settings.useSendCommand = true;
    m_settings.sendCommand = S("#$57#$0D");
    EXPECT_EQ(ReadError(), expected);
}

// A plain "W" is not in the #$ notation. The message must name the ini key to correct, and no
// scale has to answer for that.
TEST_F(ScaleLine, CommandNotInTheNotationIsNamed) {
    m_settings.useSendCommand = true;
    m_settings.sendCommand = S("W");
    const QString error = ReadError();
    EXPECT_TRUE(error.startsWith(S("Weight Reading Error !") + kCrLf)) << error.toStdString();
    EXPECT_TRUE(error.contains(S("WEIGH SEND COMMAND"))) << error.toStdString();
}

TEST(ScalePort, MissingPortRaisesAClearMessage) {
    TempDir dir;
    TScaleSettings s;
    s.port = dir.File(QStringLiteral("no-scale"));
    s.captureSeconds = 1;
    try {
        ReadScaleWeight(s);
        // Reached only when no exception came. An exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "a missing port read a weight";
    } catch (const device::EPortError &e) {
        EXPECT_TRUE(e.Message().startsWith(S("Weight Reading Error !") + kCrLf)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(s.port)) << e.Message().toStdString();
    }
    // Opening a port must not create the file it names, or a mistyped port would leave a stray
    // file behind.
    EXPECT_FALSE(QFileInfo::exists(s.port)) << "reading the scale created a file";
}

TEST(ScalePort, PlainFileIsNoScaleAndStaysUntouched) {
    TempDir dir;
    TScaleSettings s;
    // The content would parse as 1.25 if the file were simply read, so the exception shows that
    // the kind of file matters and not its text.
    s.port = dir.Write(QStringLiteral("weights.txt"), "+001.250K\r\n");
    EXPECT_THROW(ReadScaleWeight(s), device::EPortError);
    EXPECT_EQ(dir.Read(QStringLiteral("weights.txt")), QByteArray("+001.250K\r\n"));
}

} // namespace
