#pragma once
// A counter's closing run as a process of its own, for the tests that close
// two counters on one database server at the same time: this test program
// started again on one child test, told by its environment which home and
// counter to close, saying each step on a line of its standard output so
// that the parent can follow (and hold) it. Also the parent's reading of the
// shared databases on the server.
#include "FbServer.h"

#include "closing/CloseOut.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ui/ScriptedUi.h"
#include "support/TillHarness.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <memory>
#include <utility>

namespace server_test {

// The till of a counter home made by MakeCounterHomes, its cashier named
// after the counter (as the demo cashiers are), on shift S1.
inline TillOptions CounterTill(const QString &home, const QString &counter, const QDateTime &clock) {
    TillOptions o;
    o.home = home;
    o.makeHome = false;
    o.counterFromSettings = true;
    o.user = counter;
    o.shift = QStringLiteral("S1");
    o.priceLevel = QStringLiteral("1");
    o.clock = clock;
    return o;
}

// A line for the parent, out at once.
inline void Say(const QString &line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Waits for the file the parent makes (an empty name: no wait); false when
// it never came.
inline bool WaitForFile(const QString &file, int milliseconds = 120000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!file.isEmpty() && !QFile::exists(file) && !deadline.hasExpired()) QThread::msleep(5);
    return file.isEmpty() || QFile::exists(file);
}

// The child's verdict line: "RESULT " + verdict + what it was told, one line.
inline void SayResult(const QString &verdict, const ui::ScriptedUi &answers) {
    Say(QStringLiteral("RESULT ") + verdict + QStringLiteral(" / ") +
        answers.Texts()
            .join(QStringLiteral(" / "))
            .replace(QLatin1Char('\r'), QString())
            .replace(QLatin1Char('\n'), QStringLiteral(" | ")));
}

// One child process and what it said.
class TCounterChild {
public:
    // Runs the child test (suite.case) with the variables added to the
    // environment.
    void Start(const QString &test, const std::vector<std::pair<const char *, QString>> &variables) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : variables) env.insert(QString::fromLatin1(name), value);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    }
    // Readiness only: true once the child printed the line.
    bool WaitFor(const QString &line) {
        const QDeadlineTimer deadline(120000);
        while (!m_output.contains(line) && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning) break;
            m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        }
        return m_output.contains(line);
    }
    // Waits for the end (a hung child is killed); true when it exited well.
    bool Finish() {
        if (!m_process.waitForFinished(180000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    // A child stopped in the middle of its run, killed there: its
    // connections drop and the server rolls its transactions back.
    void Kill() {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    // The child's verdict line.
    QString Result() const {
        for (const QString &line : m_output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("RESULT "))) return line.mid(7).trimmed();
        return QString();
    }
    QString Said() const { return m_output + QStringLiteral("\nerrors: ") + m_errors; }

private:
    QProcess m_process;
    QString m_output, m_errors;
};

// A database file of the homes' shared data (a path under dataHome) opened
// through the server, as the office would look at it.
inline std::unique_ptr<TDatabase> OpenOnServer(const TestFbServer &server, const QString &dataHome, const QString &file,
                                               const QString &connection) {
    auto db = std::make_unique<TDatabase>(connection + QLatin1Char('-') + file.section(QLatin1Char('/'), -1));
    db->SetParam("SERVER NAME", server.HostName() + ':' + QDir(dataHome).filePath(file));
    db->SetParam("USER NAME", "SYSDBA");
    db->SetParam("PASSWORD", TestFbServer::kPassword);
    db->Open();
    return db;
}

inline int Count(TDatabase &db, const QString &sql, const QVariantList &params = {}) {
    return db.SelectValue(sql, params).toInt();
}
// The rows as "a|b|c", each value trimmed.
inline QStringList Rows(TDatabase &db, const QString &sql, const QVariantList &params = {}) {
    QStringList rows;
    for (const QVariantList &r : SelectRows(db, sql, params)) {
        QStringList cells;
        for (const QVariant &v : r) cells << v.toString().trimmed();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}
inline double Sum(TDatabase &db, const QString &sql, const QVariantList &params = {}) {
    return db.SelectValue(sql, params).toDouble();
}

} // namespace server_test
