// The real program, started as the shop starts it, on a demo home.
//
// The offscreen platform takes no keys from outside, so the program is
// driven by its testing aids: GAVO_TRACE_WINDOWS=1 writes every window it
// shows to the error output, GAVO_TEST_KEYS presses menu keys once the menu
// shows.
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class Program : public ::testing::Test {
protected:
    Program() {
        home = dir.File("home");
        MakeTestHome(home);
    }
    ~Program() override {
        for (auto *p : procs) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
            delete p;
        }
    }
    // Starts the till logged in from the command line (no form to fill), or
    // at its login form; keys are pressed once the menu shows.
    QProcess *Start(bool commandLine = true, const QString &keys = QString(), const QString &homeName = QString()) {
        auto *p = new QProcess;
        procs << p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("GAVO_TRACE_WINDOWS", "1");
        if (!keys.isEmpty()) env.insert("GAVO_TEST_KEYS", keys);
        p->setProcessEnvironment(env);
        QStringList args{"--home", homeName.isEmpty() ? home : homeName};
        if (commandLine) args << QStringList{"-S01", "-x", "-ADMIN", "-1234", "-S1", "-POSLGI"};
        p->start(QStringLiteral(GAVO_POS_BINARY), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    // What the program's windows did so far, in order: "shown class/object
    // name" or "hidden class/object name" each.
    QStringList Events(QProcess *p) {
        QByteArray &out = errors[p];
        out += p->readAllStandardError();
        QStringList events;
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("gavo-pos: shown ") || line.startsWith("gavo-pos: hidden "))
                events << QString::fromUtf8(line.mid(10, line.indexOf(" after ") - 10));
        return events;
    }
    // The windows the program has shown so far, "class/object name" each.
    QStringList Windows(QProcess *p) {
        QStringList shown;
        for (const QString &e : Events(p))
            if (e.startsWith("shown ")) shown << e.mid(6);
        return shown;
    }
    bool WaitForWindow(QProcess *p, const QString &window) {
        for (QDeadlineTimer deadline(90000); !deadline.hasExpired();) {
            if (Windows(p).contains(window)) return true;
            if (p->state() == QProcess::NotRunning) return false;
            p->waitForReadyRead(100);
        }
        return false;
    }
    void Stop(QProcess *p) { ::kill(pid_t(p->processId()), SIGTERM); }
    QString Tov() {
        QFile f(QDir(home).filePath("Log/TOV.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Waits until the TOV log holds the text n times.
    bool WaitForTov(const QString &text, int n) {
        QDeadlineTimer deadline(90000);
        while (!deadline.hasExpired()) {
            if (Tov().count(text) >= n) return true;
            QThread::msleep(100);
        }
        return false;
    }
    QString Flag() {
        return TIniFile(QDir(home).filePath("Kelv.ini"))
            .ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", "");
    }

    TempDir dir;
    QString home;
    QList<QProcess *> procs;
    QHash<QProcess *, QByteArray> errors;
};

} // namespace

TEST_F(Program, StartsOnceEndsInOrderOnRequestAndSurvivesAKill) {
    QProcess *first = Start();
    ASSERT_TRUE(WaitForTov("Program [START]", 1)) << Tov().toStdString();
    EXPECT_EQ(Flag(), "1");

    // A second start on the same home ends at once without touching anything.
    QProcess *second = Start();
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(Tov().count("Program [START]"), 1);
    // Nor does a start on the same home reached through a symbolic link.
    const QString link = dir.File("link-to-home");
    ASSERT_TRUE(QFile::link(home, link));
    QProcess *linked = Start(true, QString(), link);
    ASSERT_TRUE(linked->waitForFinished(30000));
    EXPECT_EQ(linked->exitCode(), 0);
    EXPECT_EQ(Tov().count("Program [START]"), 1);

    // The system asks the till to stop: it closes in order.
    Stop(first);
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(Flag(), "0");
    EXPECT_TRUE(Tov().contains("Program [SHUTDOWN]"));
    EXPECT_TRUE(TIniFile(QDir(home).filePath("Kelv.ini"))
                    .ReadString("TERMINAL SETTING", "LAST_LOGIN", "")
                    .startsWith("Last Login : "));

    // A till that is killed leaves the mark for the next start.
    QProcess *third = Start();
    ASSERT_TRUE(WaitForTov("Program [START]", 2));
    third->kill();
    ASSERT_TRUE(third->waitForFinished(30000));
    EXPECT_EQ(Flag(), "1");
    EXPECT_EQ(Tov().count("Program [SHUTDOWN]"), 1);
}

namespace {
struct StopCase {
    const char *name;
    bool commandLine; // logged in from the command line, so the menu runs
    const char *keys; // pressed on the menu
    const char *open; // the dialog on screen when the stop comes
};
class StopRequest : public Program, public ::testing::WithParamInterface<StopCase> {};
} // namespace

// Whatever is on screen, a stop request closes it and ends the program in
// order, as System Quit does; a second request on top changes nothing.
TEST_P(StopRequest, ClosesTheOpenDialogAndEndsInOrder) {
    const StopCase &c = GetParam();
    QProcess *p = Start(c.commandLine, QString::fromLatin1(c.keys));
    ASSERT_TRUE(WaitForWindow(p, QString::fromLatin1(c.open))) << Windows(p).join(", ").toStdString();
    Stop(p);
    QThread::msleep(20);
    Stop(p);
    ASSERT_TRUE(p->waitForFinished(60000)) << "still running with " << Windows(p).join(", ").toStdString();
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(Windows(p).contains("QDialog/frmStartLoad")) << "no shut-down window";
    EXPECT_EQ(Tov().count("Program [SHUTDOWN]"), 1);
    EXPECT_EQ(Tov().contains("Program [START]"), c.commandLine);
    EXPECT_EQ(Flag(), "0");
    if (!c.commandLine) {
        // Nothing the cashier must answer hides behind the splash.
        const QStringList events = Events(p);
        EXPECT_LT(events.indexOf("hidden QWidget/frmSplash"), events.indexOf("shown TfrmSystemLogin/frmSystemLogin"))
            << events.join(", ").toStdString();
        EXPECT_NE(events.indexOf("hidden QWidget/frmSplash"), -1) << events.join(", ").toStdString();
        // The counter was freed: the next start goes straight to the login,
        // without asking for the counter of a run that did not end in order.
        QProcess *next = Start(false);
        ASSERT_TRUE(WaitForWindow(next, "TfrmSystemLogin/frmSystemLogin")) << Windows(next).join(", ").toStdString();
        EXPECT_EQ(Windows(next), (QStringList{"QWidget/frmSplash", "TfrmSystemLogin/frmSystemLogin"}));
        Stop(next);
        ASSERT_TRUE(next->waitForFinished(60000));
        EXPECT_EQ(next->exitCode(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Program, StopRequest,
                         ::testing::Values(StopCase{"AtTheStartUpLogin", false, "", "TfrmSystemLogin/frmSystemLogin"},
                                           StopCase{"WithSwitchUserOpen", true, "F5", "TfrmSystemLogin/frmSystemLogin"},
                                           StopCase{"WithTheEmailArmedAndItsMessageOpen", true, "email,F10",
                                                    "QMessageBox/"}),
                         [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });
