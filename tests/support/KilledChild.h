#pragma once
// A crash in the middle of a write, for real: the test starts this test
// program again on one test of its own (the child), waits until the child
// says it reached the point of interest, and kills it there with SIGKILL.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <csignal>
#include <utility>
#include <cstdio>
#include <vector>

struct TKilledChild {
    QString output;       // what the child printed before it was killed
    QString errors;       // its error output
    bool reached = false; // it printed the marker
    QProcess::ExitStatus status = QProcess::NormalExit;
};

// The child's side: says where it stands ("HANG <where>") and stands still
// until the parent kills it.
[[noreturn]] inline void Hang(const QString &where) {
    std::printf("HANG %s\n", qPrintable(where));
    std::fflush(stdout);
    for (;;) QThread::sleep(1);
}

// Runs the program with the arguments and the extra environment, and kills
// it once it prints the marker (it then stands at the point to kill) or
// when it has not within waitMs.
inline TKilledChild RunAndKill(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra,
                               const QString &marker, int waitMs = 120000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : extra.keys()) env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    TKilledChild result;
    const QDeadlineTimer deadline(waitMs);
    while (!result.output.contains(marker) && !deadline.hasExpired()) {
        if (!p.waitForReadyRead(1000) && p.state() == QProcess::NotRunning) break;
        result.output += QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    result.output += QString::fromLocal8Bit(p.readAllStandardOutput());
    if (p.state() != QProcess::NotRunning) {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(60000);
    }
    result.reached = result.output.contains(marker);
    result.errors = QString::fromLocal8Bit(p.readAllStandardError());
    result.status = p.exitStatus();
    return result;
}

// Runs the test of the filter in this test program with the extra
// environment; the child prints the marker once it stands at the point to
// kill.
inline TKilledChild RunChildAndKill(const QString &gtestFilter, const QProcessEnvironment &extra,
                                    const QString &marker) {
    return RunAndKill(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + gtestFilter}, extra,
                      marker);
}

#ifdef COMMIT_STOP_LIBRARY
// The child's environment with the stop library loaded first
// (support/commit_stop.cpp).
inline QProcessEnvironment WithStopLibrary(QProcessEnvironment extra) {
    extra.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(COMMIT_STOP_LIBRARY));
    // A sanitized build has its runtime loaded first otherwise.
    extra.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
    return extra;
}

// The same child stopped inside a commit call of the second phase of a commit
// over several databases (support/commit_stop.cpp): as page write number
// `write` begins inside the commit call of prepared part number `part`,
// counted from the child's start. reached is false when that part's commit
// made fewer writes (the child then ran to its end).
inline TKilledChild RunChildStoppedInCommit(const QString &gtestFilter, QProcessEnvironment extra, int part,
                                            int write) {
    extra = WithStopLibrary(std::move(extra));
    extra.insert(QStringLiteral("POS_COMMIT_STOP"), QStringLiteral("%1:%2").arg(part).arg(write));
    return RunChildAndKill(gtestFilter, extra, QStringLiteral("HANG part "));
}

// The same child stopped as rename number `rename` onto a file whose path
// ends with `suffix` begins (a settings file's whole-file save), counted from
// the child's call of PosCommitStopArmRenames. reached is false when the
// child made fewer (it then ran to its end).
inline TKilledChild RunChildStoppedAtRename(const QString &gtestFilter, QProcessEnvironment extra,
                                            const QString &suffix, int rename) {
    extra = WithStopLibrary(std::move(extra));
    extra.insert(QStringLiteral("POS_STOP_RENAME"), QStringLiteral("%1:%2").arg(suffix).arg(rename));
    return RunChildAndKill(gtestFilter, extra, QStringLiteral("HANG rename"));
}

// The parts a child run to its end committed in the second phase of its
// commits over several databases, in order: the commit (from 0) each
// belonged to and how many page writes its commit call made.
struct TCommitPart {
    int index = 0;  // counted over the child's run, as RunChildStoppedInCommit takes it
    int commit = 0; // the commit over several databases it belonged to
    int writes = 0;
};
inline std::vector<TCommitPart> CommitPartsOfChild(const QString &gtestFilter, QProcessEnvironment extra) {
    extra = WithStopLibrary(std::move(extra));
    extra.insert(QStringLiteral("POS_COMMIT_TRACE"), QStringLiteral("1"));
    const TKilledChild run = RunChildAndKill(gtestFilter, extra, QStringLiteral("\x01never"));
    std::vector<TCommitPart> parts;
    for (const QString &line : run.errors.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("COMMIT part "))) continue;
        parts.push_back({line.section(QLatin1Char(' '), 2, 2).toInt(), line.section(QLatin1Char(' '), 6, 6).toInt(),
                         line.section(QLatin1Char(' '), 4, 4).toInt()});
    }
    return parts;
}

// The parts of the child's last commit over several databases.
inline std::vector<TCommitPart> LastCommitOfChild(const QString &gtestFilter, const QProcessEnvironment &extra) {
    std::vector<TCommitPart> parts = CommitPartsOfChild(gtestFilter, extra);
    std::vector<TCommitPart> last;
    if (parts.empty()) return last;
    for (const TCommitPart &p : parts)
        if (p.commit == parts.back().commit) last.push_back(p);
    return last;
}
#endif
