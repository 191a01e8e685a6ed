/*
 * Appends the steps of a screen close to a text file, with failures going to qWarning instead of
 * the caller.
 */
#include "screen/CloseTrace.h"

#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace screen {

QString CloseTraceFile() {
    if (SysSettings().Paths.AppPath.isEmpty()) return QString();
    return AppFile(QStringLiteral("Log/TraceLog.Txt"));
}

void WriteCloseTrace(const QString &step) {
    try {
        const QString path = CloseTraceFile();
        if (path.isEmpty()) return;
        // mkpath also succeeds when the folder already exists, so it can run on each call.
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            qWarning("Close trace: cannot create the folder of %s", qPrintable(path));
            return;
        }
        // The file is opened and closed for each step, so earlier lines are already written if a
        // later step hangs.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            qWarning("Close trace: cannot open %s: %s", qPrintable(path), qPrintable(f.errorString()));
            return;
        }
        const QByteArray data = (step + QStringLiteral("\r\n")).toUtf8();
        if (f.write(data) != data.size())
            qWarning("Close trace: cannot write %s: %s", qPrintable(path), qPrintable(f.errorString()));
    } catch (const std::exception &e) {
        qWarning("Close trace: %s", e.what());
    }
}

} // namespace screen
