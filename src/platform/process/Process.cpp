#include "platform/process/Process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace process {

namespace {

constexpr int kEventSliceMs = 50;

// The program leads its own process group, so a time-out can end it together
// with whatever it started (a script's sleeping child, a helper program).
void StartOwnGroup(QProcess &p) {
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void KillGroup(QProcess &p) {
    const qint64 pid = p.processId();
    if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
    p.kill();
    p.waitForFinished(5000);
}

} // namespace

Result RunAndWait(const QString &program, const QStringList &arguments, const Options &options) {
    Result r;
    if (program.trimmed().isEmpty()) {
        r.error = QStringLiteral("No program given");
        return r;
    }
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!options.workingFolder.isEmpty()) p.setWorkingDirectory(options.workingFolder);
    StartOwnGroup(p);
    p.start();
    if (!p.waitForStarted(-1)) {
        r.error = p.errorString();
        return r;
    }
    r.started = true;
    if (!options.input.isEmpty()) p.write(options.input);
    // A program that reads its input must see the end of it, never wait on us.
    p.closeWriteChannel();

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int slice = -1;
        if (options.timeoutMs >= 0) slice = static_cast<int>(qMax<qint64>(0, options.timeoutMs - clock.elapsed()));
        if (options.keepEventsFlowing && (slice < 0 || slice > kEventSliceMs)) slice = kEventSliceMs;
        if (p.waitForFinished(slice) || p.state() == QProcess::NotRunning) break;
        if (options.timeoutMs >= 0 && clock.elapsed() >= options.timeoutMs) {
            KillGroup(p);
            r.timedOut = true;
            r.error = QStringLiteral("%1 did not end within %2 ms and was stopped").arg(program).arg(options.timeoutMs);
            break;
        }
        if (options.keepEventsFlowing) QCoreApplication::processEvents();
    }

    r.output = p.readAllStandardOutput();
    r.errorOutput = p.readAllStandardError();
    if (!r.timedOut) {
        if (p.exitStatus() == QProcess::CrashExit) {
            r.crashed = true;
            r.error = p.errorString();
        } else {
            r.exitCode = p.exitCode();
        }
    }
    return r;
}

bool StartDetached(const QString &program, const QStringList &arguments, const QString &workingFolder, QString *error) {
    if (program.trimmed().isEmpty()) {
        if (error) *error = QStringLiteral("No program given");
        return false;
    }
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingFolder.isEmpty()) p.setWorkingDirectory(workingFolder);
    if (p.startDetached()) return true;
    if (error) *error = p.errorString();
    return false;
}

QStringList SplitCommandLine(const QString &commandLine) { return QProcess::splitCommand(commandLine); }

} // namespace process
