// The text logs of the back-end module: TOV log, audit roll, audit trail,
// electronic journal and tender log. Every screen writes through these so
// that file names and line layouts stay the same everywhere. Each line is on
// disk when the call returns; nothing here reads a log back.
#include "shell/dm_FBackend.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {

// The logs are read by people and by the office tools in the shop's usual
// English layout, whatever language the machine runs in.
const QLocale &LogLocale() {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english;
}

QString TimeText(const QDateTime &now) { return LogLocale().toString(now.time(), QStringLiteral("HH:mm:ss")); }

QString DateStamp(const QDateTime &now) { return now.date().toString(QStringLiteral("yyyyMMdd")); }

QString StoreCode() { return SysUtil ? SysUtil->StoreCode : QString(); }
QString CounterCode() { return SysUtil ? SysUtil->CounterCode : QString(); }
QString UserID() { return SysUtil ? SysUtil->UserID : QString(); }

// The message cut or padded with blanks to exactly width characters.
QString Fixed(const QString &message, int width) {
    width = std::max(0, width);
    return message.left(width).leftJustified(width, QLatin1Char(' '));
}

// "hh:mm:ss[user]:  " that opens the audit-trail and tender-log lines.
QString UserLinePrefix(const QDateTime &now, const QString &user) {
    return TimeText(now) + QLatin1Char('[') + user + QStringLiteral("]:  ");
}

void EnsureFolder(const QString &folder) {
    if (QDir(folder).exists()) return;
    if (!QDir().mkpath(folder)) throw EPosError(QStringLiteral("Cannot create ") + folder);
}

// Appends one line to the file under the folder, creating the folder first.
void AppendLogLine(const QString &folder, const QString &fileName, const QString &line) {
    EnsureFolder(folder);
    AppendLine(folder + QLatin1Char('/') + fileName, line, false);
}

// The folder of a log under the program folder, e.g. "Log/RCPT/<store>/JOURNAL".
QString LogFolder(const QString &relative) { return SysSettings().Paths.AppPath + relative; }

} // namespace

void TdmFBackEnd::WriteTovLog(const QString &message, bool purge) {
    if (!SysSettings().Devices.EnableTOVLog || SysSettings().Devices.TOVLogFileName.trimmed().isEmpty()) return;
    // Settings may hold Windows paths; a relative name lies in the program
    // folder, wherever the program was started from.
    QString fileName = HomePath(SysSettings().Devices.TOVLogFileName.trimmed());
    fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(fileName);
    const QString line = TimeText(Clock::Now()) + QStringLiteral("  ") + Fixed(message, 30);
    AppendLogLine(info.dir().path(), info.fileName(), line);
    if (purge) {
        QFile f(fileName);
        if (!f.remove())
            ui::MessageBox(QStringLiteral("bTov_Purge Fails") + QLatin1Char('\n') + f.errorString(),
                           ui::MsgType::Error);
    }
}

namespace {
QString AuditRollEntry(const QString &message) {
    const QDateTime now = Clock::Now();
    const QString header = QStringLiteral("[%1, %2, %3 ]")
                               .arg(LogLocale().toString(now, QStringLiteral("dd/MM/yyyy  hh:mm:ss AP")),
                                    LogLocale().toString(now.date(), QStringLiteral("dddd")), UserID());
    QString text = message;
    text.remove(QLatin1Char('&')); // accelerator marks of captions
    return header + QStringLiteral("\r\n") + text + QStringLiteral("\r\n");
}
} // namespace

void TdmFBackEnd::WriteAuditRollFile(const QString &message) {
    // Before the counter is applied its codes come from Kelv.ini.
    QString store = StoreCode(), counter = CounterCode();
    if (store.isEmpty() || counter.isEmpty()) {
        const QString terminal =
            KelvString(QStringLiteral("TERMINAL SETTING"), QStringLiteral("STORE / TERMINAL / DESCRIPTION"), QString());
        if (store.isEmpty()) store = GetToken(terminal, QStringLiteral(","), 0).trimmed();
        if (counter.isEmpty()) counter = GetToken(terminal, QStringLiteral(","), 1).trimmed();
    }
    // The entry already ends with a line break, so an empty line follows it.
    AppendLogLine(LogFolder(QStringLiteral("Log/RCPT/") + store + QStringLiteral("/AUDITROLL")),
                  counter + QStringLiteral("_Audit.txt"), AuditRollEntry(message));
}

void TdmFBackEnd::WriteAuditRoll(const QString &message) {
    const QString entry = AuditRollEntry(message);
    if (SaveAuditToFile) {
        WriteAuditRollFile(message);
    } else {
        qryAudit.Close();
        SetCtrParam(qryAudit);
        qryAudit.Open();
        if (qryAudit.IsEmpty()) {
            ui::MessageBox(QStringLiteral("Counter Not Setup Yet !\nSystem May Not Work Properly !"),
                           ui::MsgType::Warning);
            Abort();
        }
        qryAudit.Edit();
        try {
            TField *list = qryAudit.FieldByName(QStringLiteral("CTR_AUDITLST"));
            list->SetAsString(list->AsString() + entry);
            qryAudit.Post();
        } catch (...) {
            qryAudit.Cancel();
            throw;
        }
    }

    if (!message.startsWith(QLatin1Char('*'))) WriteAuditTrail(message);
}

void TdmFBackEnd::WriteAuditTrail(const QString &message) {
    const QDateTime now = Clock::Now();
    const QString user = UserID().trimmed();
    AppendLogLine(LogFolder(QStringLiteral("Log/RCPT/") + StoreCode() + QStringLiteral("/AUDITTRAIL")),
                  CounterCode() + QLatin1Char('_') + DateStamp(now) + QStringLiteral(".txt"),
                  UserLinePrefix(now, user) + Fixed(message, 27 - int(user.size())));
}

void TdmFBackEnd::WriteJournal(const QString &line) {
    AppendLogLine(LogFolder(QStringLiteral("Log/RCPT/") + StoreCode() + QStringLiteral("/JOURNAL")),
                  CounterCode() + QLatin1Char('_') + DateStamp(Clock::Now()) + QStringLiteral(".txt"), line);
}

void TdmFBackEnd::WriteTenderLog(const QString &message) {
    if (!ShowTenderLog) return;
    const QDateTime now = Clock::Now();
    AppendLogLine(LogFolder(QStringLiteral("Log/TENDER/") + StoreCode()),
                  CounterCode() + QLatin1Char('_') + DateStamp(now) + QStringLiteral(".txt"),
                  UserLinePrefix(now, UserID().trimmed()) + message);
}
