/*
 * Moves files between two local folders and an FTP server and writes a log of what happened.
 * Uploading hands the chosen names to the outbox and turns its lists of sent, failed and kept
 * files into lines. Downloading lists the server, sorts the names into plain and refused ones, and
 * fetches the plain ones one at a time. Both logs start with the lines from Heading, and error
 * texts go through Masked.
 */
#include "promotions/CrmTransfer.h"

#include "platform/net/FtpOutbox.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The layer never names the password; a server's answer might echo what it
// was sent, so a line is checked once more before anybody sees it.
QString Masked(QString line, const net::FtpSettings &server) {
    // The test for an empty password is needed: replacing an empty text would put the stars
    // between all characters of the line.
    if (!server.password.isEmpty()) line.replace(server.password, QStringLiteral("*****"));
    return line;
}

QStringList Heading(const net::FtpSettings &server) {
    QStringList log;
    log << Masked(QStringLiteral("Server %1, user %2").arg(server.host, server.userName), server);
    if (!server.remoteFolder.isEmpty()) log << Masked(QStringLiteral("Folder %1").arg(server.remoteFolder), server);
    return log;
}

} // namespace

QString CrmUploadFolder() { return AppFile(QStringLiteral("CRM_Data/Upload")); }
QString CrmDownloadFolder() { return AppFile(QStringLiteral("CRM_Data/Download")); }

QStringList CrmFolderFiles(const QString &folder, const QString &prefix) {
    QStringList names;
    const QDir dir(folder);
    // A folder that does not exist gives an empty list, not an error.
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!f.isFile() || f.fileName().startsWith(QLatin1Char('.'))) continue;
        // The comparison is case sensitive: with the prefix "POST", "post1.txt" is passed over.
        if (f.fileName().startsWith(prefix)) names << f.fileName();
    }
    return names;
}

QStringList ListPostFiles(const QString &uploadFolder) { return CrmFolderFiles(uploadFolder, QStringLiteral("POST")); }

QStringList ListMemberFiles(const QString &downloadFolder) {
    return CrmFolderFiles(downloadFolder, QStringLiteral("Member"));
}

TMemberNames MemberRemoteNames(const QStringList &listing) {
    TMemberNames names;
    for (const QString &name : listing) {
        // "dir/Member01.txt" or "../Member01.txt" is a member file to the
        // server, and is refused, not passed over in silence.
        const QString last = name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        // Both tests are needed: "../Member01.txt" is caught by its last part, "Member/a.txt" only
        // by its beginning.
        if (!name.startsWith(QLatin1String("Member")) && !last.startsWith(QLatin1String("Member"))) continue;
        (net::IsPlainRemoteName(name) ? names.Plain : names.Refused) << name;
    }
    std::sort(names.Plain.begin(), names.Plain.end());
    // A name the server lists twice would otherwise be fetched and counted twice. Refused names
    // keep the server's order and any repeats.
    names.Plain.removeDuplicates();
    return names;
}

QStringList UploadPostFiles(const net::FtpSettings &server, const QString &uploadFolder, const QStringList &names,
                            const QDate &today) {
    QStringList log = Heading(server);
    // Returns before the server is contacted.
    if (names.isEmpty()) {
        log << QStringLiteral("No file ticked: nothing sent");
        return log;
    }
    const net::FtpOutboxResult r = net::SendOutbox(server, uploadFolder, names, net::AfterUpload::Delete, today);
    for (const QString &name : r.sent) log << QStringLiteral("Sent %1").arg(name);
    for (const QString &error : r.errors) log << Masked(QStringLiteral("Failed %1").arg(error), server);
    // A kept file the layer gave no reason for is still told.
    for (const QString &name : r.kept)
        if (std::none_of(r.errors.cbegin(), r.errors.cend(), [&](const QString &e) { return e.contains(name); }))
            log << QStringLiteral("Failed %1: not sent").arg(name);
    // With three names given and one failed this reads "2 of 3 file(s) sent".
    log << QStringLiteral("%1 of %2 file(s) sent").arg(r.sent.size()).arg(names.size());
    if (!r.kept.isEmpty()) log << QStringLiteral("What was not sent stays in the folder and goes next time");
    return log;
}

QStringList DownloadMemberFiles(const net::FtpSettings &server, const QString &downloadFolder) {
    QStringList log = Heading(server);
    QStringList listing;
    const net::FtpResult listed = net::FtpList(server, &listing);
    // Without a listing there is nothing to choose from, so the log ends here without a count
    // line.
    if (!listed.ok) {
        log << Masked(QStringLiteral("Failed to list the server's files: %1").arg(listed.error), server);
        return log;
    }
    const TMemberNames names = MemberRemoteNames(listing);
    for (const QString &name : names.Refused)
        log << Masked(QStringLiteral("Refused %1: a name with a folder is never fetched").arg(name), server);
    int fetched = 0;
    for (const QString &name : names.Plain) {
        // Only plain names may reach this join; one with a folder in it could put the file outside
        // the download folder.
        const net::FtpResult r = net::FtpDownload(server, name, QDir(downloadFolder).filePath(name));
        if (r.ok) {
            ++fetched;
            log << QStringLiteral("Fetched %1").arg(name);
        } else {
            // A failed file is logged and the loop goes on with the next.
            log << Masked(QStringLiteral("Failed %1: %2").arg(name, r.error), server);
        }
    }
    // Refused names are not in the second number: of five member names with one refused and one
    // failed, it says "3 of 4".
    log << QStringLiteral("%1 of %2 member file(s) fetched").arg(fetched).arg(names.Plain.size());
    return log;
}
