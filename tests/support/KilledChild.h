#pragma once
// A crash in the middle of a write, for real: the test starts this test
// program again on one test of its own (the child), waits until the child
// says it reached the point of interest, and kills it there with SIGKILL.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <csignal>

struct TKilledChild {
    QString output;       // what the child printed before it was killed
    QString errors;       // its error output
    bool reached = false; // it printed the marker
    QProcess::ExitStatus status = QProcess::NormalExit;
};

// Runs the test of the filter with the extra environment; the child prints
// the marker once it stands at the point to kill.
inline TKilledChild RunChildAndKill(const QString &gtestFilter, const QProcessEnvironment &extra,
                                    const QString &marker) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : extra.keys()) env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + gtestFilter});
    TKilledChild result;
    const QDeadlineTimer deadline(120000);
    while (!result.output.contains(marker) && !deadline.hasExpired()) {
        if (!p.waitForReadyRead(1000) && p.state() == QProcess::NotRunning) break;
        result.output += QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    if (p.state() != QProcess::NotRunning) {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(60000);
    }
    result.reached = result.output.contains(marker);
    result.errors = QString::fromLocal8Bit(p.readAllStandardError());
    result.status = p.exitStatus();
    return result;
}
