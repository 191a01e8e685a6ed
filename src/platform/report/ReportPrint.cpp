/*
 * Prints a finished PDF by running an external command, lp unless the target names another, and
 * waiting for it to end. Nothing is started when the file is missing. The outcome is read in a
 * fixed order, from not started through timed out and crashed to the exit code, and the first
 * failure found supplies the error text.
 */
#include "platform/report/Report.h"

#include "platform/process/Process.h"

#include <QFileInfo>

namespace report {

TPrintResult PrintPdf(const QString &pdfPath, const TPrintTarget &target) {
    TPrintResult r;
    const QString program = target.program.trimmed().isEmpty() ? QStringLiteral("lp") : target.program;
    if (!QFileInfo(pdfPath).isFile()) {
        r.error = QStringLiteral("The file to print, %1, does not exist").arg(pdfPath);
        return r;
    }
    QStringList args;
    if (!target.queue.trimmed().isEmpty()) args << QStringLiteral("-d") << target.queue.trimmed();
    // One copy or fewer passes no -n, which leaves the count to the command's default.
    if (target.copies > 1) args << QStringLiteral("-n") << QString::number(target.copies);
    args << pdfPath;

    process::Options options;
    options.timeoutMs = target.timeoutMs;
    const process::Result run = process::RunAndWait(program, args, options);
    if (!run.started) {
        r.error = QStringLiteral("The print command %1 could not be started: %2").arg(program, run.error);
        return r;
    }
    if (run.timedOut) {
        r.error = QStringLiteral("The print command %1 did not finish within %2 seconds")
                      .arg(program)
                      .arg(target.timeoutMs / 1000.0);
        return r;
    }
    if (run.crashed) {
        r.error = QStringLiteral("The print command %1 ended abnormally").arg(program);
        return r;
    }
    if (run.exitCode != 0) {
        // The command's own error output, when it wrote some, is appended as the reason.
        const QString why = QString::fromLocal8Bit(run.errorOutput).trimmed();
        r.error = QStringLiteral("The print command %1 failed (exit code %2)").arg(program).arg(run.exitCode);
        if (!why.isEmpty()) r.error += QStringLiteral(": ") + why;
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace report
