/*
 * Prepares a transfer out for sending by upload or by mail, and takes in the note that comes back.
 * Upload and mail both read the document's lines from the database again, stop when there are none
 * and ask the user before they write files. A failed read of the lines is shown here and reaches
 * the caller as an empty name or false. Reading a note shows nothing itself: it fills why and
 * leaves the telling to its caller.
 */
#include "stock/TransferOut.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "stock/StockMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace stock {

namespace {

// A name the list of downloaded notes can hold: a plain ".txt" file of the
// folder itself, never a path out of it nor a file still being fetched.
bool IsPlainNoteName(const QString &name) {
    // A leading dot rules out names like ".N1.txt.part", the form ReadTransferNote gives its
    // half-made copies; "N1.TXT" passes, as the ending ignores case.
    if (name.isEmpty() || name.startsWith(u'.')) return false;
    if (name.contains(u'/') || name.contains(u'\\')) return false;
    return name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

} // namespace

bool CanUploadTransfer(const TStockHeader &h, const std::vector<TStockLine> &lines) {
    return h.Document == kTransferOut && h.Status == kPosted && !lines.empty();
}

QString PrepareTransferUpload(TStockDocuments &documents, const TStockHeader &h, const TExchangeFolders &folders,
                              bool postingWithUpload) {
    std::vector<TStockLine> lines;
    try {
        // These lines serve the check only: WriteTransferFile is given the header, not them.
        lines = documents.ReadLines(h.Id);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return {};
    }
    if (!CanUploadTransfer(h, lines)) return {};
    // Posting with upload never reaches the question, as && stops at its first false operand.
    // Cancel gives the same empty name as nothing to send.
    if (!postingWithUpload &&
        ui::MessageBox(QStringLiteral("Are you sure want to upload ") + h.RefNo + QStringLiteral("?"),
                       ui::MsgType::Information, ui::mbOK | ui::mbCancel) != ui::mbOK)
        return {};
    QString why;
    if (!QDir().mkpath(folders.Upload))
        why = QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folders.Upload);
    // A folder that could not be made has already filled why, so the write is skipped and the one
    // message below tells either failure.
    const QString name = why.isEmpty() ? WriteTransferFile(documents, h, folders.Upload, &why) : QString();
    if (name.isEmpty()) ui::ShowError(QStringLiteral("The transfer %1 is not sent:\n%2").arg(h.RefNo, why));
    return name;
}

bool PrepareTransferMail(TStockDocuments &documents, const TStockHeader &h, const QString &home,
                         const QString &userName) {
    // Refused without a message, before the database is read or the user is asked.
    if (h.Document != kTransferOut || h.StoreFrom.trimmed().isEmpty() || h.StoreTo.trimmed().isEmpty() ||
        h.RefNo.trimmed().isEmpty())
        return false;
    try {
        if (documents.ReadLines(h.Id).empty()) return false;
        if (!ui::Confirm(QStringLiteral("Are You Sure Confirm Send [Email] #") + h.RefNo + QStringLiteral(" ?")))
            return false;
        const TStockMail mail =
            ComposeStockMail(ReadStockMailInput(documents, h, userName, Clock::Now()), TStockMailFlavour::TransferOut);
        const QString folder = QDir(home).absoluteFilePath(mail.Folder);
        // Thrown inside the try, so that the catch below tells it like a failed read or write.
        if (!QDir().mkpath(folder))
            throw EPosError(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folder));
        WriteStockMail(home, mail, documents.Work().User);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    return true;
}

QString ReadTransferNote(const TExchangeFolders &folders, const QString &name, QString *why) {
    // The pointer why is written without a null check, so callers must pass a valid one; on
    // success it is left untouched.
    if (!IsPlainNoteName(name)) {
        *why = QStringLiteral("\"%1\" is not a note of the download folder").arg(name.simplified());
        return {};
    }
    const QString from = QDir(folders.Download).absoluteFilePath(name);
    if (!QFileInfo(from).isFile()) {
        *why = QStringLiteral("%1 is no longer in %2").arg(name, QDir::toNativeSeparators(folders.Download));
        return {};
    }
    if (!QDir().mkpath(folders.Done)) {
        *why = QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folders.Done);
        return {};
    }
    // Copied whole under a hidden name first: an earlier copy is replaced
    // only by a complete one, and the download goes only once it is there.
    const QString copy = QDir(folders.Done).absoluteFilePath(name);
    const QString part = QDir(folders.Done).absoluteFilePath(u'.' + name + QStringLiteral(".part"));
    // QFile::copy does not overwrite: a part file left by an interrupted run would make the copy
    // fail.
    QFile::remove(part);
    if (!QFile::copy(from, part)) {
        *why = QStringLiteral("Cannot copy %1 to %2").arg(name, QDir::toNativeSeparators(folders.Done));
        return {};
    }
    // QFile::rename does not overwrite either, so an older copy goes first; without one the rename
    // runs at once. On failure the download is still in place for another try.
    if ((QFile::exists(copy) && !QFile::remove(copy)) || !QFile::rename(part, copy)) {
        QFile::remove(part);
        *why = QStringLiteral("Cannot replace %1").arg(QDir::toNativeSeparators(copy));
        return {};
    }
    // Left behind it would only be listed again and read once more.
    QFile::remove(from);
    return copy;
}

} // namespace stock
