#include "platform/process/Process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace process {

namespace {

constexpr int kEventSliceMs = 50;

// In the started program's process, before it runs: none of the till's own
// open files (the databases and the engine's lock files above all) passes
// to it. A program that outlives the till would otherwise hold them, and
// the till's next start could not open its databases. The standard
// channels stay; the rest close as the program starts (a failed start can
// still report through them).
void KeepOwnFilesFromProgram() {
    constexpr unsigned kFirst = 3;
#if defined(SYS_close_range)
    constexpr unsigned kCloseRangeCloexec = 1U << 2;
    if (::syscall(SYS_close_range, kFirst, ~0U, kCloseRangeCloexec) == 0) return;
#endif
    const long limit = std::min(::sysconf(_SC_OPEN_MAX), 1L << 16);
    for (int fd = int(kFirst); fd < limit; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// The program leads its own process group, so a time-out can end it together
// with whatever it started (a script's sleeping child, a helper program).
void StartOwnGroup(QProcess &p) {
    p.setChildProcessModifier([] {
        ::setpgid(0, 0);
        KeepOwnFilesFromProgram();
    });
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
    if (options.discardOutput) {
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
    }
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
        const bool sliced = options.keepEventsFlowing || options.whileWaiting;
        if (sliced && (slice < 0 || slice > kEventSliceMs)) slice = kEventSliceMs;
        if (options.whileWaiting)
            options.whileWaiting(options.timeoutMs >= 0 ? qMax<qint64>(0, options.timeoutMs - clock.elapsed()) : -1);
        if (p.waitForFinished(slice) || p.state() == QProcess::NotRunning) break;
        if (options.timeoutMs >= 0 && clock.elapsed() >= options.timeoutMs) {
            KillGroup(p);
            r.timedOut = true;
            r.error = QStringLiteral("%1 did not end within %2 ms and was stopped").arg(program).arg(options.timeoutMs);
            break;
        }
        if (options.keepEventsFlowing) QCoreApplication::processEvents();
    }

    if (!options.discardOutput) {
        r.output = p.readAllStandardOutput();
        r.errorOutput = p.readAllStandardError();
    }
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
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    if (program.trimmed().isEmpty()) return fail(QStringLiteral("No program given"));
    // Everything the started side needs is made before the fork: after it,
    // only calls that are safe in a copy of a threaded process.
    std::vector<QByteArray> args;
    args.push_back(QFile::encodeName(program));
    for (const QString &a : arguments) args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(workingFolder);

    // The program's own session, as a grandchild nobody waits for; a start
    // that fails reports its errno through the pipe, which closes unread
    // when the program runs.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(QString::fromLocal8Bit(std::strerror(e)));
    }
    if (child == 0) {
        ::close(report[0]);
        auto tell = [&](int e) {
            ssize_t ignored = ::write(report[1], &e, sizeof e);
            (void)ignored;
            ::_exit(127);
        };
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) tell(errno);
        if (grandchild > 0) ::_exit(0);
        ::signal(SIGPIPE, SIG_DFL);
        if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) tell(errno);
        KeepOwnFilesFromProgram();
        ::execvp(argv[0], argv.data());
        tell(errno);
    }
    ::close(report[1]);
    int startErrno = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &startErrno, sizeof startErrno);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    if (got == ssize_t(sizeof startErrno))
        return fail(QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(startErrno))));
    return true;
}

QStringList SplitCommandLine(const QString &commandLine) { return QProcess::splitCommand(commandLine); }

} // namespace process
