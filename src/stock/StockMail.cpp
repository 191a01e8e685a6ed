/*
 * Builds the mail for a stock document, leaves it on disk for a sender and marks the document once
 * it went out. ReadStockMailInput gathers rows and names from the databases, ComposeStockMail
 * turns them into text without touching database or disk, and WriteStockMail stores body,
 * attachment and settings under the home folder. StockMailSent then reads the result from the same
 * settings file. MarkStockOrderMailed does not look at that result itself, so the caller has to
 * ask first.
 */
#include "stock/StockMail.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/money/NumberPicture.h"
#include "shell/FileRoutines.h"
#include "shell/KwbLib.h"

#include <QDir>
#include <QFile>

using namespace stock;

namespace {

const QString kSendMail = QStringLiteral("SEND_MAIL");

// A line without a quantity is mailed as 0 rather than left out.
QString MailWhole(const std::optional<double> &value) { return FormatFloat(QStringLiteral("#0"), value.value_or(0)); }

QString MailDate(const QDateTime &d) { return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString(); }

// The word of the document and its article in the body's third line; the
// direction word for the other store.
struct TMailWords {
    QString Word, Article, Direction;
};

// Any type other than a transfer request gets the order wording.
TMailWords MailWordsOf(const QString &type) {
    if (type == kTransferRequest) return {QStringLiteral("Transfer"), QStringLiteral("a"), QStringLiteral("to")};
    return {QStringLiteral("Order"), QStringLiteral("an"), QStringLiteral("from")};
}

// A file that is not there is no error; one that is there and cannot be deleted stops the mail, so
// an old text is never taken for the new one.
void RemoveIfThere(const QString &file) {
    if (QFile::exists(file) && !QFile::remove(file))
        throw EPosError(QStringLiteral("Cannot delete ") + QDir::toNativeSeparators(file));
}

} // namespace

QString StockMailFolder(const QString &type, TStockMailFlavour flavour) {
    // Differs from the order folder only in case: one folder on Windows, two on a case-sensitive
    // file system.
    if (flavour == TStockMailFlavour::TransferOut) return QStringLiteral("Log/ORDER/");
    return type == kTransferRequest ? QStringLiteral("Log/Transfer/") : QStringLiteral("Log/Order/");
}

TStockMail ComposeStockMail(const TStockMailInput &in, TStockMailFlavour flavour) {
    const TStockHeader &h = in.Header;
    const bool transferOut = flavour == TStockMailFlavour::TransferOut;
    // The transfer-out screen has always mailed its documents as orders.
    const QString code = transferOut ? kStockOrder : h.Document;
    const TMailWords words = MailWordsOf(code);
    const QString storeFrom = h.StoreFrom.trimmed(), storeTo = h.StoreTo.trimmed();

    TStockMail mail;
    mail.Folder = StockMailFolder(h.Document, flavour);
    // Number 0000000007 from S01 to S02 gives "S01_", the type code, then "_0000000007_S02.txt".
    // The body's "Attachment:" line repeats this name.
    mail.AttachmentName =
        storeFrom + QLatin1Char('_') + code + QLatin1Char('_') + h.RefNo + QLatin1Char('_') + storeTo + ".txt";
    mail.Subject = transferOut ? QStringLiteral("You have an order #") + h.RefNo + QStringLiteral(" from ") + storeFrom
                               : QStringLiteral("You have an ") + words.Word + QStringLiteral(" #") + h.RefNo +
                                     QStringLiteral(" from ") + storeFrom;

    QStringList &b = mail.Body;
    b << QStringLiteral("Dear Sir or Madam,") << QString();
    if (transferOut)
        b << QStringLiteral("You have an order #") + h.RefNo + QStringLiteral(" from ") + storeFrom + QLatin1Char(',');
    else
        b << QStringLiteral("You have ") + words.Article + QLatin1Char(' ') + words.Word + QStringLiteral(" #") +
                 h.RefNo + QStringLiteral(" from ") + storeFrom + QLatin1Char(',');
    b << QStringLiteral("please quote this in any correspondence with us.") << QString();
    b << QStringLiteral("Below is a summary of details:") << QString();
    b << QStringLiteral("Store info: ") + storeFrom + QStringLiteral(" (") + in.StoreName.trimmed() + QLatin1Char(')');
    b << (transferOut ? QStringLiteral("Stock Order from: ")
                      : QStringLiteral("Stock ") + words.Direction + QStringLiteral(": ")) +
             storeTo + QStringLiteral(" (") + h.ShipDesc.trimmed() + QLatin1Char(')');
    b << QString();
    b << QStringLiteral("Doc Date: ") + MailDate(h.Date);
    b << QStringLiteral("Remark: ") + h.Remark;
    b << QString() << QStringLiteral("Details:-");
    // Each line goes into both texts: code 1001 with quantity 12 becomes "1001", a tab, the
    // description, a tab and " [12]" in the body, and "1001,12," in the attachment. value() yields
    // an empty description when the list is shorter than the lines, where at() would be out of
    // range.
    for (size_t i = 0; i < in.Lines.size(); ++i) {
        const TStockLine &l = in.Lines[i];
        b << l.PluCode.trimmed() + QLatin1Char('\t') + in.Descriptions.value(qsizetype(i)).trimmed() +
                 QStringLiteral("\t [") + MailWhole(l.Qty) + QLatin1Char(']');
        mail.Attachment << l.PluCode.trimmed() + QLatin1Char(',') + MailWhole(l.Qty) + QLatin1Char(',');
    }
    b << QString() << QString();
    b << QStringLiteral("Attachment: ") + mail.AttachmentName;
    b << QStringLiteral("Sender: ") + in.UserId.trimmed() + QStringLiteral(" (") + in.UserName.trimmed() +
             QStringLiteral(") ") + in.Now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    b << QString() << Replicate(QStringLiteral("*"), 65);
    b << QStringLiteral("This message was generated automatically by the system.");
    b << Replicate(QStringLiteral("*"), 65);
    return mail;
}

TStockMailInput ReadStockMailInput(TStockDocuments &documents, const TStockHeader &header, const QString &userName,
                                   const QDateTime &now) {
    const TStockWork &work = documents.Work();
    TStockMailInput in;
    in.Header = header;
    in.Lines = documents.ReadLines(header.Id);
    // One entry is appended for every line, whatever the query finds, because ComposeStockMail
    // pairs descriptions and lines by position. Item descriptions come from the App database, the
    // store's name below from Sys.
    for (const TStockLine &l : in.Lines)
        in.Descriptions << work.App
                               .SelectValue(QStringLiteral("Select M_DESC From MAS_STOCK Where M_PLULINKID = ?"),
                                            {l.PluLinkId})
                               .toString();
    in.StoreName =
        work.Sys
            .SelectValue(QStringLiteral("Select M_DESC From MAS_STORE Where M_CODE = ?"), {header.StoreFrom.trimmed()})
            .toString();
    in.UserId = work.User;
    in.UserName = userName;
    in.Now = now;
    return in;
}

// The steps run from deleting to writing to settings. An exception in the file steps therefore
// leaves Send_Email.ini as it was, and the settings name the two files only after both were
// written.
TStockMailFiles WriteStockMail(const QString &home, const TStockMail &mail, const QString &senderId) {
    const QDir dir(home);
    TStockMailFiles files;
    files.Body = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("Log/TempEmailContextFile.txt")));
    files.Attachment = QDir::cleanPath(dir.absoluteFilePath(mail.Folder + mail.AttachmentName));
    RemoveIfThere(files.Body);
    RemoveIfThere(files.Attachment);
    files::MakeFolder(QFileInfo(files.Body).absolutePath());
    files::WriteTextFile(files.Body, mail.Body);
    // Only the body's folder is made here. The attachment's folder must already exist, and the
    // message names the whole attachment path.
    if (!QFileInfo(QFileInfo(files.Attachment).absolutePath()).isDir())
        throw EPosError(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(files.Attachment));
    files::WriteTextFile(files.Attachment, mail.Attachment);

    // The file also holds the mail account's password: written as a settings
    // file, it stays its owner's.
    const QString ini = dir.absoluteFilePath(QStringLiteral("Send_Email.ini"));
    TIniFile settings(ini);
    settings.WriteString(kSendMail, QStringLiteral("SENDER_NAME"), senderId.trimmed());
    settings.WriteString(kSendMail, QStringLiteral("SEND_SUBJECT"), mail.Subject);
    settings.WriteString(kSendMail, QStringLiteral("DATA_CONTENT"), files.Body);
    settings.WriteString(kSendMail, QStringLiteral("DATA_ATTH"), files.Attachment);
    // Clears a "T" left by an earlier mail, which StockMailSent would otherwise report for this
    // one.
    settings.WriteString(kSendMail, QStringLiteral("SEND_RESULT"), QStringLiteral("F"));
    return files;
}

bool StockMailSent(const QString &home) {
    const QString ini = QDir(home).absoluteFilePath(QStringLiteral("Send_Email.ini"));
    // A missing key counts as not sent, through the default "F".
    return TIniFile(ini).ReadString(kSendMail, QStringLiteral("SEND_RESULT"), QStringLiteral("F")).trimmed() ==
           QLatin1String("T");
}

bool MarkStockOrderMailed(TDatabase &stock, TStockHeader &header, const QString &user, const QDateTime &now) {
    // A cheap check on the caller's copy, which may be out of date; the update below asks the
    // database itself.
    if (!IsOrderType(header.Document) || header.Status.trimmed() != kOnHold) return false;
    TTransaction tx(stock);
    // The lines first, as they always went; the header only while still on
    // hold, so a mail sent twice from two counters stamps the lines once.
    const int held =
        stock.ExecSQL(QStringLiteral("Update STK_MLEDGER set S_STATUS = S_STATUS Where S_ID = ? and S_STATUS = ?"),
                      {header.Id, kOnHold});
    if (held == 0) {
        tx.Rollback();
        return false;
    }
    // Takes all lines of the document whatever their own status; the header row claimed above is
    // the gate.
    stock.ExecSQL(QStringLiteral("Update STK_SLEDGER set S_STATUS = ?, S_EXPIRED = ? Where S_ID = ?"),
                  {kPosted, now, header.Id});
    stock.ExecSQL(QStringLiteral("Update STK_MLEDGER set S_STATUS = ?, S_UPDATE = ?, S_SALESPERSON = ? "
                                 "Where S_ID = ? and S_STATUS = ?"),
                  {kPosted, now, user, header.Id, kOnHold});
    tx.Commit();
    // The caller's header follows only after the commit, so when the database refuses it still
    // says on hold, as the stored row does.
    header.Status = kPosted;
    header.Update = now;
    header.SalesPerson = user;
    return true;
}
