/*
 * Packs one CSV file into a zip archive beside it and then puts the CSV away in the Sent
 * subfolder. Archive and copy are each built at a part path first, so a half-written file does not
 * stand under the final name. The CSV is removed last, so a failure at an earlier step leaves it
 * in place and the call can be repeated.
 */
#include "closing/InterfaceZip.h"

#include "closing/InterfaceFiles.h"
#include "platform/Errors.h"
#include "shell/FileRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <zip.h>

#define S QStringLiteral

namespace closing {

namespace {

QString ZipError(zip_t *archive) { return QString::fromLocal8Bit(zip_strerror(archive)); }

// A failed zip_open gives no archive to ask, only a code, so the text comes from a temporary
// zip_error_t and is copied into a QString before zip_error_fini releases it.
QString ZipOpenError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// The archive whole at part, or the reason it is not.
QString MakeArchive(const QString &part, const QString &csvFile) {
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return ZipOpenError(code);
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(csvFile).constData(), 0, -1);
    if (!source) {
        // The text is taken first, because zip_discard frees the archive it is read from.
        const QString error = ZipError(archive);
        zip_discard(archive);
        return error;
    }
    const QByteArray entry = QFileInfo(csvFile).fileName().toUtf8();
    if (zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        const QString error = ZipError(archive);
        // Until zip_file_add succeeds the source belongs to the caller and must be freed here;
        // afterwards the archive owns it, so the zip_close branch below discards only the archive.
        zip_source_free(source);
        zip_discard(archive);
        return error;
    }
    // The archive is written (and the CSV read) only here.
    if (zip_close(archive) != 0) {
        const QString error = ZipError(archive);
        zip_discard(archive);
        return error;
    }
    return QString();
}

} // namespace

void ArchiveInterfaceCsv(const QString &csvFile) {
    const QFileInfo csv(csvFile);
    // Only the last suffix is replaced: A.B-01022025.csv gives A.B-01022025.zip.
    const QString zipFile = csv.path() + QLatin1Char('/') + csv.completeBaseName() + S(".zip");
    const QString part = InterfacePartPath(zipFile);
    QFile::remove(part);
    const QString error = MakeArchive(part, csvFile);
    if (!error.isEmpty()) {
        QFile::remove(part);
        throw EPosError(S("Cannot make the archive %1: %2").arg(QDir::toNativeSeparators(zipFile), error));
    }
    // Over an older archive of the name in one step.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(zipFile).constData()) != 0) {
        // errno is read before the remove, which could overwrite it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        throw EPosError(S("Cannot make the archive %1: %2").arg(QDir::toNativeSeparators(zipFile), reason));
    }

    const QString sentFolder = csv.path() + S("/Sent");
    files::MakeFolder(sentFolder);
    const QString sent = sentFolder + QLatin1Char('/') + csv.fileName();
    const QString sentPart = InterfacePartPath(sent);
    // QFile::copy refuses an existing target, so a part left by a broken run would block it.
    QFile::remove(sentPart);
    QFile copy(csvFile);
    if (!copy.copy(sentPart)) {
        const QString reason = copy.errorString();
        QFile::remove(sentPart);
        throw EPosError(S("Cannot write %1: %2").arg(QDir::toNativeSeparators(sent), reason));
    }
    CommitInterfacePart(sentPart, sent);
    QFile original(csvFile);
    if (!original.remove())
        throw EPosError(S("Cannot remove %1: %2").arg(QDir::toNativeSeparators(csvFile), original.errorString()));
}

} // namespace closing
