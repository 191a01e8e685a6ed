/*
 * Runs small shell scripts through the process functions and checks what comes back: exit code,
 * output, time-out and error text. WriteScript places each script in the test's own folder.
 * RunAndWait hands back a Result to look at, while StartDetached does not wait for the program, so
 * its test watches for a file the script writes. Waiting for another process is done by polling
 * with a ten-second deadline, so that a failure ends the test and does not hang it.
 */
#include "platform/process/Process.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString WriteScript(const TempDir &dir, const QString &name, const QByteArray &body) {
    const QString path = dir.Write(name, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Gone, or a zombie waiting to be reaped: either way no longer running.
bool ProcessEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The entry under /proc disappears with the process, so a file that cannot be opened counts as
    // ended.
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    // The program name stands in brackets and may itself contain brackets or blanks, so the last
    // one is searched for. The state letter follows after one blank: in "12 (a) b) Z 1" it is
    // found at close + 2.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

TEST(Process, ReportsTheExitCode) {
    TempDir dir;
    // 255 is the highest exit code a Unix parent gets to see; a code kept in a signed byte would
    // turn it into -1.
    for (int code : {0, 3, 255}) {
        const QString script = WriteScript(dir, QStringLiteral("exit%1.sh").arg(code), "exit $1\n");
        const process::Result r = process::RunAndWait(script, {QString::number(code)});
        EXPECT_TRUE(r.started) << code;
        EXPECT_FALSE(r.timedOut) << code;
        EXPECT_EQ(r.exitCode, code);
        EXPECT_EQ(r.Succeeded(), code == 0);
    }
}

TEST(Process, ArgumentsArriveUnchanged) {
    TempDir dir;
    const QString script =
        WriteScript(dir, QStringLiteral("args.sh"), "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    // A shell would expand, split or run most of these. The empty argument must arrive as [] and
    // not disappear.
    const QStringList args = {QStringLiteral("two words"),     QStringLiteral("it's"),
                              QStringLiteral("\"quoted\""),    QStringLiteral("$HOME"),
                              QStringLiteral("`id`;rm -rf x"), QString(),
                              QStringLiteral("back\\slash"),   QStringLiteral("*")};
    const process::Result r = process::RunAndWait(script, args);
    ASSERT_TRUE(r.Succeeded()) << r.error.toStdString();
    QString expected;
    for (const QString &a : args) expected += QLatin1Char('[') + a + QLatin1Char(']');
    EXPECT_EQ(QString::fromUtf8(r.output), expected);
}

TEST(Process, TimeOutKillsTheProgramAndWhatItStarted) {
    TempDir dir;
    const QString pidFile = dir.File(QStringLiteral("child.pid"));
    // The script starts a background child, records its number and waits for it, so it outlasts
    // the 300 ms limit. Killing the script alone would leave the sleep running.
    const QString script = WriteScript(dir, QStringLiteral("hang.sh"), "sleep 60 &\necho $! > \"$1\"\nwait\n");
    process::Options options;
    options.timeoutMs = 300;
    const process::Result r = process::RunAndWait(script, {pidFile}, options);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_FALSE(r.error.isEmpty());

    const qint64 childPid = dir.Read(QStringLiteral("child.pid")).trimmed().toLongLong();
    ASSERT_GT(childPid, 0);
    // A killed process may take a moment to go, so its end is polled for.
    QDeadlineTimer deadline(10000);
    while (!ProcessEnded(childPid) && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_TRUE(ProcessEnded(childPid)) << "the sleeping child of a timed-out program still runs";
}

TEST(Process, RunsInTheWorkingFolderAndTakesInput) {
    TempDir dir;
    QDir(dir.Path()).mkdir(QStringLiteral("work"));
    const QString script = WriteScript(dir, QStringLiteral("pwdcat.sh"), "pwd -P\ncat\n");
    process::Options options;
    options.workingFolder = dir.File(QStringLiteral("work"));
    // The 15 bytes include a NUL and one byte that is not valid UTF-8. cat stops only at the end
    // of its input, so the run would not finish unless the input is closed after them.
    options.input = QByteArray("line one\n\0\xff end", 15);
    const process::Result r = process::RunAndWait(script, {}, options);
    ASSERT_TRUE(r.Succeeded());
    // pwd -P prints the path with links resolved, so the expected path needs the same treatment in
    // case the temporary folder is reached through a link.
    const QString work = QFileInfo(options.workingFolder).canonicalFilePath();
    EXPECT_EQ(r.output, work.toUtf8() + "\n" + options.input);
}

TEST(Process, MissingProgramIsNotStarted) {
    TempDir dir;
    for (const QString &program : {dir.File(QStringLiteral("nothing-here")), QString()}) {
        const process::Result r = process::RunAndWait(program, {});
        EXPECT_FALSE(r.started);
        EXPECT_FALSE(r.error.isEmpty());
    }
    // This file exists but lacks the right to be executed, which must count as not started, not as
    // a failed run.
    const QString plain = dir.Write(QStringLiteral("notexec.sh"), "#!/bin/sh\nexit 0\n");
    EXPECT_FALSE(process::RunAndWait(plain, {}).started);
}

TEST(Process, StartDetachedReturnsAtOnce) {
    TempDir dir;
    const QString mark = dir.File(QStringLiteral("mark.txt"));
    const QString script = WriteScript(dir, QStringLiteral("mark.sh"), "printf '%s' \"$2\" > \"$1\"\n");
    ASSERT_TRUE(process::StartDetached(script, {mark, QStringLiteral("a b")}));
    // The script may not have run yet. The content is compared, not just the file's presence,
    // because the shell creates the file before printf fills it.
    QDeadlineTimer deadline(10000);
    while (dir.Read(QStringLiteral("mark.txt")) != "a b" && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_EQ(dir.Read(QStringLiteral("mark.txt")), "a b");

    QString error;
    EXPECT_FALSE(process::StartDetached(dir.File(QStringLiteral("missing")), {}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Process, SplitCommandLine) {
    // Blanks separate the parts however many there are, and double quotes hold a part together and
    // are removed. No shell is involved, so $, ; and | are ordinary characters.
    const struct {
        const char *line;
        QStringList parts;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   a  ", {"prog", "a"}},
        {"\"/opt/my prog/run\" \"two words\" x", {"/opt/my prog/run", "two words", "x"}},
        {"prog $HOME;ls|wc", {"prog", "$HOME;ls|wc"}},
        {"", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(process::SplitCommandLine(QString::fromUtf8(c.line)), c.parts) << c.line;
}
