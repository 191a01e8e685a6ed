// The day end run from the command line ("-POSEND") by the real program on
// an X server of its own: the day-end screen takes the keyboard with OK in
// focus, Enter runs the day end, and the program ends with 0 once the day is
// closed; a screen closed without a day end ends it with 1.
#include "app/XKeys.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

constexpr xcb_keysym_t kEscape = TXClient::kEscape;
// The demo counter's Z number before its first day end.
constexpr int kDemoZNumber = 1;

QStringList PosEnd(const QString &home) { return {"--home", home, "-S01", "-x", "-ADMIN", "-1234", "-S1", "-POSEND"}; }

int ZNumber(const QString &home) {
    TDatabase db(QStringLiteral("DayEndCommandLineCheck"));
    db.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath("Data/FRONTPOS.FDB"));
    db.Open();
    return db
        .SelectValue(QStringLiteral("Select CTR_ZCTRNO From POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"),
                     {QStringLiteral("S01"), QStringLiteral("C01")})
        .toInt();
}

} // namespace

class DayEndCommandLine : public TXSessionTest {
protected:
    // Starts the program on the test's display with the command line.
    void Start(QProcess &till, const QStringList &args) {
        till.setProcessEnvironment(XEnvironment(xs.display));
        till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        till.start(QStringLiteral(GAVO_POS_BINARY), args);
        ASSERT_TRUE(till.waitForStarted(10000));
    }
    xcb_window_t WaitForDayEndScreen() {
        return x.WaitForFocus(
            [](xcb_window_t, const QString &title) { return title.startsWith(QLatin1String("EOD Closing")); }, 90000);
    }
};

TEST_F(DayEndCommandLine, EnterClosesTheDayAndTheProgramEndsWithZero) {
    TempDir dir;
    const QString home = dir.File("home");
    MakeTestHome(home);

    QProcess till;
    TStopAtEnd stopTill{till};
    Start(till, PosEnd(home));
    const xcb_window_t screen = WaitForDayEndScreen();
    ASSERT_NE(screen, 0u) << "the day-end screen never held the keyboard; it went to " << x.FocusText().toStdString();

    // OK holds the focus: Enter runs the day end, the next ones answer its
    // confirmation and its closing message, whatever else the home asks.
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (till.state() == QProcess::NotRunning) return true;
            x.Key(TXClient::kReturn, 0);
            return till.waitForFinished(700);
        },
        120000))
        << "the program did not end; the keyboard is at " << x.FocusText().toStdString();
    EXPECT_EQ(till.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(till.exitCode(), 0);
    EXPECT_EQ(ZNumber(home), kDemoZNumber + 1);
    const TIniFile kelv(QDir(home).filePath("Kelv.ini"));
    EXPECT_EQ(kelv.ReadString("EOS", "EOS_SHIFT_RESET", ""), "1");
    EXPECT_EQ(kelv.ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""), "0");
    EXPECT_TRUE(QFile::exists(QDir(home).filePath("Log/TmpClose.Txt")));
}

TEST_F(DayEndCommandLine, TheScreenClosedWithoutADayEndEndsTheProgramWithOne) {
    TempDir dir;
    const QString home = dir.File("home");
    MakeTestHome(home);

    QProcess till;
    TStopAtEnd stopTill{till};
    Start(till, PosEnd(home));
    ASSERT_NE(WaitForDayEndScreen(), 0u) << "the keyboard went to " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(kEscape));
    ASSERT_TRUE(till.waitForFinished(60000)) << "Escape did not close the day-end screen";
    EXPECT_EQ(till.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(till.exitCode(), 1);
    EXPECT_EQ(ZNumber(home), kDemoZNumber);
}

// Cancel at the confirmation gives the screen the keyboard back, which is
// not a new entry onto OK: no second confirmation follows, and the screen
// then closes without a day end.
TEST_F(DayEndCommandLine, CancelAtTheConfirmationAsksNoMore) {
    TempDir dir;
    const QString home = dir.File("home");
    MakeTestHome(home);

    QProcess till;
    TStopAtEnd stopTill{till};
    Start(till, PosEnd(home));
    const xcb_window_t screen = WaitForDayEndScreen();
    ASSERT_NE(screen, 0u) << "the keyboard went to " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(TXClient::kReturn));
    const xcb_window_t box = x.WaitForFocus([screen](xcb_window_t w, const QString &) { return w != screen; }, 30000);
    ASSERT_NE(box, 0u) << "OK asked nothing; the keyboard is at " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(kEscape));
    ASSERT_EQ(x.WaitForFocus([screen](xcb_window_t w, const QString &) { return w == screen; }, 30000), screen)
        << "the keyboard went to " << x.FocusText().toStdString();
    // A while later the screen still holds the keyboard: nothing else opened.
    EXPECT_FALSE(WaitUntil([&] { return x.Focus() != screen; }, 1500))
        << "something opened over the screen: " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(kEscape));
    ASSERT_TRUE(till.waitForFinished(60000)) << "Escape did not close the day-end screen";
    EXPECT_EQ(till.exitCode(), 1);
    EXPECT_EQ(ZNumber(home), kDemoZNumber);
}
