#include "platform/net/FtpTransfer.h"

namespace net {

namespace {
FtpResult NotYet() { return {false, QStringLiteral("FTP transfers are not available in this build")}; }
} // namespace

bool IsPlainRemoteName(const QString &) { return false; }
FtpResult FtpUpload(const FtpSettings &, const QString &, const QString &) { return NotYet(); }
FtpResult FtpList(const FtpSettings &, QStringList *) { return NotYet(); }
FtpResult FtpDownload(const FtpSettings &, const QString &, const QString &) { return NotYet(); }

} // namespace net

#include "platform/net/FtpOutbox.h"

namespace net {
QStringList WaitingFiles(const QString &) { return {}; }
FtpOutboxResult SendOutbox(const FtpSettings &, const QString &, const QStringList &names, AfterUpload, const QDate &) {
    FtpOutboxResult r;
    r.kept = names;
    return r;
}
bool MoveToSent(const QString &, const QString &, QString *) { return false; }
} // namespace net
