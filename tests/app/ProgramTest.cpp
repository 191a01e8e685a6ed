// The real program, started as the shop starts it, on a demo home.
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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
    // at its login form.
    QProcess *Start(bool commandLine = true) {
        auto *p = new QProcess;
        procs << p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{"--home", home};
        if (commandLine) args << QStringList{"-S01", "-x", "-ADMIN", "-1234", "-S1", "-POSLGI"};
        p->start(QStringLiteral(GAVO_POS_BINARY), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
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
        return TIniFile(QDir(home).filePath("Kelv.ini")).ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", "");
    }

    TempDir dir;
    QString home;
    QList<QProcess *> procs;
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

    // The system asks the till to stop: it closes in order.
    ::kill(pid_t(first->processId()), SIGTERM);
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

TEST_F(Program, AStopRequestDuringTheLoginEndsTheProgram) {
    QProcess *p = Start(false);
    // The start-up has made its folders and waits at the login form.
    QDeadlineTimer deadline(90000);
    while (!QDir(QDir(home).filePath("Log/GavoLive")).exists() && !deadline.hasExpired()) QThread::msleep(100);
    ASSERT_TRUE(QDir(QDir(home).filePath("Log/GavoLive")).exists());
    QThread::msleep(1500);
    ASSERT_EQ(p->state(), QProcess::Running);
    ::kill(pid_t(p->processId()), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(30000)) << "the login form kept the program alive";
    EXPECT_FALSE(Tov().contains("Program [START]"));
}
