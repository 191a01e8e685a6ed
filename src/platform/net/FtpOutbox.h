#pragma once
// A folder of files waiting to go to an FTP server. Each file goes on its
// own; only once the server has confirmed it whole is it moved into the
// folder's "Sent/<yyyy-MM-dd>" (an equal name there is never replaced: the
// newcomer takes a numbered name) or deleted. A file that failed stays where
// it is and goes with the next send; one failure never keeps the others
// back. Hidden files (a name starting with ".") are files still being
// written and are never sent.
#include "platform/net/FtpTransfer.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace net {

enum class AfterUpload { MoveToSent, Delete };

struct FtpOutboxResult {
    QStringList sent;   // names confirmed by the server (and moved or deleted)
    QStringList kept;   // names still waiting: failed, or sent but not movable (said in errors)
    QStringList errors; // one line per kept file: its name and why
    bool Ok() const { return kept.isEmpty(); }
};

// The names in the folder that wait to be sent: plain files only, hidden
// ones left out, in name order.
QStringList WaitingFiles(const QString &folder);

// Sends the named files of the folder (names only, each a plain name).
// A file sent but then neither movable nor deletable is reported kept: it
// would go again with the next send.
FtpOutboxResult SendOutbox(const FtpSettings &settings, const QString &folder, const QStringList &names,
                           AfterUpload after, const QDate &today);

// Moves the file into sentFolder (made when missing) under its own name, or
// a numbered one when that name is taken there; false with the reason when
// it stays where it is.
bool MoveToSent(const QString &file, const QString &sentFolder, QString *error);

} // namespace net
