/*
 * Sends the files waiting in an interface's folder to the FTP server of the settings.
 * UploadOutputParam turns the interface number into the text that UploadInterfaceFiles later reads
 * back, so the two must agree on its format. With no server, no uploading interface or no waiting
 * file the upload ends silently; otherwise whatever could not be sent is gathered into one
 * warning.
 */
#include "closing/InterfaceUpload.h"

#include "closing/InterfaceFiles.h"
#include "platform/net/FtpOutbox.h"
#include "platform/ui/UiService.h"
#include "shell/FileRoutines.h"

#include <QDateTime>
#include <QDir>

#define S QStringLiteral

namespace closing {

bool InterfaceUploads(int choice) {
    switch (choice) {
    case 1:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return true;
    default: return false;
    }
}

net::FtpSettings InterfaceFtpSettings(const TDayEndSettings &settings) {
    // A blank CA file stays an empty string; SettingsPath is asked only for a real name.
    return net::FtpServerSettings(
        settings.FtpServer, settings.FtpUser, settings.FtpPassword, settings.FtpUploadLocation, settings.FtpTlsRequired,
        settings.FtpCaFile.trimmed().isEmpty() ? QString() : files::SettingsPath(settings.FtpCaFile));
}

QString UploadOutputParam(int choice) { return QString::number(choice); }

void UploadInterfaceFiles(const TDayEndSettings &settings, const QString &param, const QDate &today) {
    if (settings.FtpServer.trimmed().isEmpty()) return;
    // A text that is no number gives 0, which InterfaceUploads refuses, so nothing is sent for it.
    const int choice = param.toInt();
    if (!InterfaceUploads(choice)) return;
    // The folder as the interface's file is written: no name needed for it.
    const QString folder = InterfaceFileOf(choice, settings, today, 0, QString(), QDateTime()).folder;
    if (folder.isEmpty() || !QDir(folder).exists()) return;
    const QStringList waiting = net::WaitingFiles(folder);
    if (waiting.isEmpty()) return;
    const net::FtpOutboxResult result =
        net::SendOutbox(InterfaceFtpSettings(settings), folder, waiting, net::AfterUpload::MoveToSent, today);
    if (result.Ok()) return;
    QString text = S("Interface Files Not Sent :\n") + result.errors.join(QLatin1Char('\n')) +
                   S("\nThey wait in %1 for the next day end.").arg(QDir::toNativeSeparators(folder));
    // The transfer never names the password; should a server's answer
    // echo it, it is not shown either.
    if (!settings.FtpPassword.isEmpty()) text.replace(settings.FtpPassword, S("********"));
    ui::ShowWarning(text);
}

} // namespace closing
