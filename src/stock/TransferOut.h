#pragma once
// What the transfer out screen decides, apart from its widgets: when a
// transfer is sent and how its header is marked, and how a short and over
// note that came back is read.
//
// Sending runs in three steps so that the screen stays live while the
// server is talked to: PrepareTransferUpload writes the transfer file into
// the upload folder (on the screen's thread, after the user's OK),
// RunDocTransfer sends it (on a worker thread), MarkTransfersUploaded marks
// the headers of what the server confirmed (on the screen's thread again).
// A file the server did not take stays in the upload folder, its header
// unmarked, and goes with the screen's next transfer.
#include "stock/StockDocument.h"
#include "stock/StockExchange.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace stock {

// "UPLOAD" acts only on a posted transfer out that has lines.
bool CanUploadTransfer(const TStockHeader &header, const std::vector<TStockLine> &lines);

// Asks "Are you sure want to upload <number>?" unless the posting uploads
// without asking (postingWithUpload), then writes the transfer file into
// the upload folder, replacing an older one of its name. The file's name;
// empty when nothing is to be sent: not a posted transfer with lines
// (silently), the user said Cancel, or the file could not be written (told).
QString PrepareTransferUpload(TStockDocuments &documents, const TStockHeader &header, const TExchangeFolders &folders,
                              bool postingWithUpload);

// "Email", on a saved transfer out with both stores and lines, after the
// user's yes: writes the mail's body, its attachment (into Log/ORDER/,
// made here when missing) and Send_Email.ini for the mail dialog. A mail
// sent changes nothing on the transfer: only its posting does. False when
// there is nothing to mail, the user said no, or a file could not be
// written (told).
bool PrepareTransferMail(TStockDocuments &documents, const TStockHeader &header, const QString &home,
                         const QString &userName);

// "READ": moves the chosen note out of the download folder into the read
// folder (an older copy of that name replaced) and gives the copy's full
// path. Empty, with why, when the name is not a note of the download
// folder or the copy could not be made; the downloaded note then stays.
QString ReadTransferNote(const TExchangeFolders &folders, const QString &name, QString *why);

} // namespace stock
