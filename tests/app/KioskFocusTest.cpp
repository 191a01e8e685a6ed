// The real program on an X server without a window manager, as a kiosk till
// runs it: nobody but the program hands its windows the keyboard. The keys
// are typed through the server's test extension, so they go where a real
// keyboard's keys would go: to the window holding the input focus.
#include "app/XKeys.h"
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

constexpr xcb_keysym_t kF2 = TXClient::kF2, kF10 = TXClient::kF10, kReturn = TXClient::kReturn;

} // namespace

class KioskFocus : public TXSessionTest {};

TEST_F(KioskFocus, FunctionKeysWorkRightAfterTheLoginAndAfterAMessage) {
    const QString display = xs.display;

    TempDir dir;
    const QString home = dir.File("home");
    MakeKeyboardLoginHome(home, "Kiosk Test Till");

    QProcess till;
    TStopAtEnd stopTill{till};
    QProcessEnvironment env = XEnvironment(display);
    till.setProcessEnvironment(env);
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    till.start(QStringLiteral(GAVO_POS_BINARY), {"--home", home});
    ASSERT_TRUE(till.waitForStarted(10000));

    const xcb_window_t login =
        x.WaitForFocus([](xcb_window_t, const QString &title) { return title.contains("Security Login"); }, 90000);
    ASSERT_NE(login, 0u) << "the login form never held the keyboard; it went to " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Type("c01\r1111\r"));

    const xcb_window_t menu = x.WaitForFocus(
        [login](xcb_window_t w, const QString &title) { return w != login && title.contains("Kiosk Test Till"); },
        60000);
    ASSERT_NE(menu, 0u) << "after the login the keyboard went to " << x.FocusText().toStdString();

    // F2 right away: the reporting program is not set up, which a message says.
    ASSERT_TRUE(x.Key(kF2));
    const xcb_window_t box = x.WaitForFocus([menu](xcb_window_t w, const QString &) { return w != menu; }, 20000);
    ASSERT_NE(box, 0u) << "F2 did nothing; the keyboard is at " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(kReturn)); // closes the message

    ASSERT_EQ(x.WaitForFocus([menu](xcb_window_t w, const QString &) { return w == menu; }, 20000), menu)
        << "after the message the keyboard went to " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(kF10)); // System Quit: the till closes in order
    ASSERT_TRUE(till.waitForFinished(60000)) << "F10 did not close the till";
    EXPECT_EQ(till.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(till.exitCode(), 0);
    EXPECT_EQ(
        TIniFile(QDir(home).filePath("Kelv.ini")).ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""),
        "0");
}
