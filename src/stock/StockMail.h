#pragma once
// The mail that tells another store of a stock order, a transfer request or
// a transfer out: a body text, a comma-text attachment of the lines (code
// and quantity, the rows the spreadsheet paste-in reads back) and the
// subject, left with the sender in section "SEND_MAIL" of Send_Email.ini for
// the mail dialog to send. After a mail went out, a stock order or transfer
// request still on hold becomes "P" (sent), its lines stamped with the
// moment.
#include "stock/StockDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// Whose wording the mail carries.
enum class TStockMailFlavour {
    OrderOrRequest, // the stock order screen: "I" or "F" by the document's type
    TransferOut,    // the transfer-out screen: always worded as an order
};

// What the mail says beside the document's own rows.
struct TStockMailInput {
    TStockHeader Header;
    std::vector<TStockLine> Lines;
    // The item description of each line, in line order.
    QStringList Descriptions;
    // The home store's name (M_DESC); empty when the store is missing.
    QString StoreName;
    QString UserId, UserName;
    QDateTime Now;
};

struct TStockMail {
    QString Subject;
    QStringList Body;
    QStringList Attachment;
    // The attachment's file name, without folder.
    QString AttachmentName;
    // The folder of the attachment, relative to the program folder, ending
    // in "/": "Log/Order/", "Log/Transfer/", "Log/ORDER/" (transfer out).
    QString Folder;
};

// The mail of the document.
TStockMail ComposeStockMail(const TStockMailInput &input, TStockMailFlavour flavour);

// The folder the flavour keeps its attachments in for the document type
// (relative to the program folder, ending in "/").
QString StockMailFolder(const QString &type, TStockMailFlavour flavour);

// The descriptions, the home store's name and the user's name read for the
// stored document, its lines in order. Raises EPosError when the databases
// cannot be read.
TStockMailInput ReadStockMailInput(TStockDocuments &documents, const TStockHeader &header, const QString &userName,
                                   const QDateTime &now);

// Where the files went.
struct TStockMailFiles {
    QString Body;       // full path of Log/TempEmailContextFile.txt
    QString Attachment; // full path of the attachment
};

// Writes the body to Log/TempEmailContextFile.txt and the attachment into
// its folder under home (old files deleted first; the folder must exist:
// the stock order screen makes its own, the transfer-out screen relies on
// it), then section "SEND_MAIL" of home's Send_Email.ini: SENDER_NAME,
// SEND_SUBJECT, DATA_CONTENT, DATA_ATTH and SEND_RESULT "F". Runs nothing
// else. Raises EPosError when a file cannot be written.
TStockMailFiles WriteStockMail(const QString &home, const TStockMail &mail, const QString &senderId);

// "SEND_RESULT" of section "SEND_MAIL" in home's Send_Email.ini is "T".
bool StockMailSent(const QString &home);

// A stock order or transfer request still on hold after its mail went out:
// every line "P" with S_EXPIRED the moment, then the header "P", in one
// transaction, so both change or neither does. False, with nothing changed,
// for a document no longer on hold (a second mail) or of another type.
// Raises EPosError when the database refuses (nothing is changed then).
bool MarkStockOrderMailed(TDatabase &stock, TStockHeader &header, const QString &user, const QDateTime &now);
