#pragma once
// The interface files go to the landlord's FTP server ([FTP_SERVER1] of
// Kelv.ini) as their own output of the day end, after the files are
// written: a failed upload never makes the files again, and what it could
// not send waits in the folder for the next day end's upload. The password
// stays in Kelv.ini: no script, command line, message or log holds it.
#include "closing/DayEndSettings.h"
#include "platform/net/FtpTransfer.h"

#include <QDate>
#include <QString>

namespace closing {

// The interfaces whose files are uploaded: 1, 3, 5, 6, 7, 8 and 9.
bool InterfaceUploads(int choice);

// The server of the settings: FTP_SERVER ("host" or "host:port"), the user,
// the password, UPLOAD_LOCATION as the remote folder, FTP_SECURITY and
// CA_FILE (against the home).
net::FtpSettings InterfaceFtpSettings(const TDayEndSettings &settings);

// The recorded upload output's detail: the interface chosen.
QString UploadOutputParam(int choice);

// The waiting files of the interface's folder (whatever their names; hidden
// files are still being written) sent one by one and moved into the
// folder's "Sent/<yyyy-MM-dd>" of today once the server has them. Without a
// server nothing is sent. Files not sent stay and are told in one warning
// ("Interface Files Not Sent :" with each name and reason); the upload
// counts as done all the same.
void UploadInterfaceFiles(const TDayEndSettings &settings, const QString &param, const QDate &today);

} // namespace closing
