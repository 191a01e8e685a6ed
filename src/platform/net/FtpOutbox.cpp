/*
 * Works through the named files one at a time: check the name, upload, then delete the local file
 * or move it to the dated folder. Every name ends in either sent or kept, and a failure only moves
 * the loop on to the next name. The local file is not touched until FtpUpload has reported
 * success. SendOutbox repeats the checks behind WaitingFiles, since its names may come from
 * elsewhere or be out of date.
 */
#include "platform/net/FtpOutbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace net {

namespace {

// A name in the folder that no file has: the name itself, else with " (2)",
// " (3)", ... before its extension.
QString FreeName(const QDir &dir, const QString &name) {
    if (!dir.exists(name)) return name;
    const QFileInfo info(name);
    // Only the last extension is split off: "a.tar.gz" becomes "a.tar (2).gz".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        if (!dir.exists(candidate)) return candidate;
    }
}

} // namespace

QStringList WaitingFiles(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    names.sort();
    return names;
}

FtpOutboxResult SendOutbox(const FtpSettings &settings, const QString &folder, const QStringList &names,
                           AfterUpload after, const QDate &today) {
    FtpOutboxResult result;
    const QDir dir(folder);
    // Only a path so far; MoveToSent creates the folder when the first file needs it.
    const QString sentFolder = dir.absoluteFilePath(QStringLiteral("Sent/") + today.toString(QStringLiteral("yyyy-MM-dd")));
    const auto keep = [&](const QString &name, const QString &why) {
        // kept and errors grow together, so equal indexes describe the same file.
        result.kept << name;
        result.errors << name + QStringLiteral(": ") + why;
    };
    for (const QString &name : names) {
        // Must come before the path is built: a name with a separator or ".." could point outside
        // the folder.
        if (!IsPlainRemoteName(name)) {
            keep(name, QStringLiteral("not a plain file name"));
            continue;
        }
        if (name.startsWith(u'.')) {
            keep(name, QStringLiteral("a hidden file is one still being written: not sent"));
            continue;
        }
        const QString file = dir.absoluteFilePath(name);
        if (!QFileInfo(file).isFile()) {
            keep(name, QStringLiteral("not a file in %1").arg(QDir::toNativeSeparators(dir.absolutePath())));
            continue;
        }
        const FtpResult sent = FtpUpload(settings, file, name);
        if (!sent.ok) {
            keep(name, sent.error);
            continue;
        }
        QString error;
        if (after == AfterUpload::Delete) {
            QFile f(file);
            if (f.remove()) {
                result.sent << name;
                continue;
            }
            error = QStringLiteral("Cannot delete %1: %2").arg(QDir::toNativeSeparators(file), f.errorString());
        } else if (MoveToSent(file, sentFolder, &error)) {
            result.sent << name;
            continue;
        }
        // On the server, but still here: it would go a second time with the
        // next send, which is better told now than found there.
        keep(name, QStringLiteral("sent, but still waiting: ") + error);
    }
    return result;
}

bool MoveToSent(const QString &file, const QString &sentFolder, QString *error) {
    const QString cannot = QStringLiteral("Cannot move %1 to %2")
                               .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(sentFolder));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(sentFolder)) {
        *error = cannot;
        return false;
    }
    const QDir dir(sentFolder);
    // The name is chosen after mkpath, against what the folder holds now.
    const QString target = dir.absoluteFilePath(FreeName(dir, QFileInfo(file).fileName()));
    // Neither a rename nor a copy replaces a file already there.
    if (QFile::rename(file, target)) return true;
    if (QFile::copy(file, target)) {
        if (QFile::remove(file)) return true;
        // The original could not be removed, so the copy goes instead; otherwise the file would be
        // both waiting and filed as sent.
        QFile::remove(target);
    }
    *error = cannot;
    return false;
}

} // namespace net
