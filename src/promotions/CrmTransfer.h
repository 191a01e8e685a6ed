#pragma once
// The files exchanged with the CRM service's FTP server: the "POST" files
// waiting in the upload folder go up, the server's "Member" files come down
// into the download folder. Each transfer gives its log, a line per file,
// which the screens show; no line ever holds the password.
#include "platform/net/FtpTransfer.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The CRM folders below the program folder (made at the menu's start).
QString CrmUploadFolder();
QString CrmDownloadFolder();

// The names (no folder) of the plain files of the folder whose names begin
// with the prefix, in name order; folders, links to elsewhere and hidden
// files (still being written) left out.
QStringList CrmFolderFiles(const QString &folder, const QString &prefix);
// The upload files: "POST*" of the upload folder.
QStringList ListPostFiles(const QString &uploadFolder);
// The fetched member files: "Member*" of the download folder.
QStringList ListMemberFiles(const QString &downloadFolder);

// The member files of a server's name list: the plain names beginning with
// "Member", in name order; a name that holds a folder (or is otherwise no
// plain name) goes to refused and is never fetched.
struct TMemberNames {
    QStringList Plain;
    QStringList Refused;
};
TMemberNames MemberRemoteNames(const QStringList &listing);

// Sends the named files of the upload folder, one by one; each is deleted
// only once the server confirmed it whole, and one that failed stays for the
// next time. Returns the log.
QStringList UploadPostFiles(const net::FtpSettings &server, const QString &uploadFolder, const QStringList &names,
                            const QDate &today);

// Fetches every member file of the server's folder into the download
// folder (each whole, or not at all); nothing is removed on the server.
// Returns the log.
QStringList DownloadMemberFiles(const net::FtpSettings &server, const QString &downloadFolder);
