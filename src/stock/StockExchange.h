#pragma once
// Stock documents passed between stores that share no stock database: the
// sending store's transfer out goes as a comma-text transfer file through
// an FTP server, the receiving store imports it into a receiving and sends
// back a short and over note. The FTP work is done here over libcurl: no
// script or batch file is written, so the password lives in Kelv.ini alone
// and no log line or message carries it.
//
// The network functions touch neither the database nor the user: a screen
// may run them on a worker thread and stay live, then show their log lines
// and mark what was sent (MarkTransfersUploaded) on its own thread. Only
// one transfer of a home runs at a time (a lock file in its Log folder).
//
// The screens' steps:
// - receiving, on opening and "Download": RunDocTransfer(Receiving, fetch)
//   then ListDownloadedFiles(Download); "IMPORT TO RECEIVING":
//   ImportTransferFile; after a posting: WriteShortOverNote, and when it
//   lists items and a server is set, RunDocTransfer(Receiving, no fetch);
// - transfer out, on opening and "Download": RunDocTransfer(TransferOut,
//   fetch), then MarkTransfersUploaded with what it sent; "UPLOAD" (or the
//   posting): WriteTransferFile, RunDocTransfer(TransferOut, no fetch),
//   MarkTransfersUploaded. A file not sent stays in the upload folder and
//   goes with the screen's next transfer; its header stays unmarked.
#include "platform/net/FtpTransfer.h"
#include "stock/StockDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TIniFile;

namespace stock {

// [FTP_SERVER_DOC] of Kelv.ini.
struct TDocFtpSettings {
    QString Server;                                      // FTP_SERVER; empty: no automatic transfer
    QString UserName;                                    // USER_NAME
    QString Password;                                    // PASSWORD: shown masked, never logged
    QString UploadLocation = QStringLiteral("Kelv_Doc"); // UPLOAD_LOCATION
    bool PostingUploadTransfer = true;                   // POSTING_UPLOAD_TRANSFER "T"
    // As the day end's server: FTP_SECURITY "TLS_REQUIRED" refuses a server
    // without TLS (otherwise TLS when offered); CA_FILE against the home.
    bool TlsRequired = false;
    QString CaFile;

    bool On() const { return !Server.trimmed().isEmpty(); }
};
// The log line of a transfer asked for while no server is set.
inline constexpr const char *kNoDocFtpServer = "No FTP server is set: nothing sent or fetched.";
TDocFtpSettings ReadDocFtpSettings(const TIniFile &kelv);
// The settings page's "Update": the four server keys, and
// POSTING_UPLOAD_TRANSFER from the transfer out screen. The security keys
// are the administrator's, set in the file.
void WriteDocFtpSettings(TIniFile &kelv, const TDocFtpSettings &settings, bool withPostingUpload);
// The server to reach: home is the program folder (CA_FILE is taken
// against it).
net::FtpSettings DocFtpServer(const TDocFtpSettings &settings, const QString &home);

// ---- folders (under the program folder)

enum class TExchangeScreen { Receiving, TransferOut };

struct TExchangeFolders {
    QString Download; // fetched files waiting (Log/Download_Rec, Log/Download_Trf)
    QString Done;     // imported or read (.../Excel_In, .../Read)
    QString Upload;   // files waiting to go (Log/Upload_Rec, Log/Upload_Trf)
    QString Sent;     // sent files (.../Sent)
};
TExchangeFolders ExchangeFolders(const QString &home, TExchangeScreen screen);
// Makes the screen's folders; raises EPosError "Cannot create " + the
// folder when one cannot be made (the screen then does not open).
void MakeExchangeFolders(const TExchangeFolders &folders);
// The return outward and adjustment screens' Log/Download_Doc and its
// Excel_In, made as they open (nothing else uses them); "Cannot create " as
// above.
void MakeDocumentFolders(const QString &home);
// The ".txt" files of the folder waiting there, in name order (a file
// still being fetched, under its hidden temporary name, is not one).
QStringList ListDownloadedFiles(const QString &folder);

// ---- names

// A transfer file: the transfer out's key, "-", the store it goes to,
// ".txt" ("S01-O-0000000007-S01-S02.txt"). A short and over note: the
// receiving's key, "-", the store that sent the goods
// ("S02-R-0000000003-S02-S01.txt"). Store codes are letters, digits and
// "_", at most 6; the number 10 digits; the sender stands twice.
enum class TDocKind { TransferFile, ShortOverNote };

struct TExchangeName {
    TDocKind Kind = TDocKind::TransferFile;
    QString Sender;    // the first field: the store that wrote it
    QString RefNo;     // its document's number
    QString Addressee; // the store it goes to (before ".txt")
    QString DocumentId() const;
};
// The parts of a name of that pattern; nothing for any other name (a
// folder part, a wild card, a hidden temporary name ...).
std::optional<TExchangeName> ParseExchangeName(const QString &name);
// The file name of a document: a posted transfer out's transfer file, an
// imported receiving's note; empty (with why) when its key and store do not
// make a name of the pattern.
QString ExchangeFileName(const TStockHeader &header, QString *why = nullptr);

// ---- the transfer file

// One line of the file: "1001,12,2.50,3.90,480123," with "." decimals
// whatever the locale.
struct TTransferLine {
    int LineNo = 0; // in the file, from 1
    QString PluCode;
    double Qty = 0; // whole
    double Cost = 0, Price = 0;
    QString Barcode;
};
// The document's lines in line order: the quantity whole (halves to the
// even number), cost and price with two decimals. Empty with why when a
// code holds a comma or line break, which the file cannot carry.
QStringList TransferFileLines(const std::vector<TStockLine> &lines, QString *why);
// Reads the whole text first: blank lines are passed over; any other line
// needs a PLU code, a whole quantity above 0 and a cost and price in "."
// decimals, neither below 0. False with the first bad line named, and no
// lines then.
bool ParseTransferFile(const QByteArray &text, std::vector<TTransferLine> *lines, QString *why);

// Writes the posted transfer out's file into the folder (an older one of
// the name replaced); its name, or empty with the reason told in why.
QString WriteTransferFile(TStockDocuments &documents, const TStockHeader &header, const QString &folder, QString *why);

// ---- the short and over note

// The note's 40-column text: names of the store and of the supplier (the
// sending store after an import) as the screen shows them.
QStringList ShortOverReportLines(const TStockHeader &header, const std::vector<TStockLine> &lines,
                                 const QString &storeName, const QString &supplierName);
// The number of lines the note lists (short or over not 0).
int ShortOverCount(const std::vector<TStockLine> &lines);

struct TShortOverNote {
    QString Name;  // written into the folder; empty when nothing was written
    int Items = 0; // lines listed: a note listing none is kept, never sent
    QString Error;
};
// After a posted receiving: writes its note into the upload folder (an
// older one of the name replaced). Nothing for a document without lines or
// not posted.
TShortOverNote WriteShortOverNote(TStockDocuments &documents, const TStockHeader &header, const QString &folder);

// ---- import into a receiving

enum class TImportOutcome {
    Ignored,  // not an empty held receiving never imported, or no file chosen: nothing done
    Refused,  // told why; nothing changed
    Imported, // lines and header mark committed, file moved (or told why not)
};
// Imports the chosen file of the download folder into the open receiving:
// the whole file is read and checked before anything is stored; the lines
// and the header's "DOWNLOADED", sender, file name and moment are one
// commit; only then does the file move to the imported folder. Lines whose
// PLU code names no item are passed over. Tells "File Imported - " for a
// file imported before, the bad line of a damaged file, and "IMPORT done.".
TImportOutcome ImportTransferFile(TStockDocuments &documents, TStockHeader &header, const TExchangeFolders &folders,
                                  const QString &fileName, QStringList *log = nullptr);

// ---- FTP transfers

struct TDocTransfer {
    bool Ok = false;     // everything asked for was done
    bool Busy = false;   // another transfer of the home was running: nothing done
    QStringList Fetched; // names now in the download folder
    QStringList Sent;    // names the server confirmed, moved under Sent
    QStringList Log;     // lines for the screen's log; never the password
};

// How long a transfer waits for another of the same home to end before it
// gives up: the buttons wait, the opening of a screen does not.
constexpr int kDocTransferWaitMs = 30000;

// Sends what waits in the screen's upload folder (a failure keeps the file
// there for the next transfer), then fetches from the server the files of
// the screen's kind addressed to the home store (the receiving: transfer
// files; the transfer out: short and over notes), each under a temporary
// name renamed when whole, and only then deleted on the server.
TDocTransfer RunDocTransfer(const TDocFtpSettings &settings, const QString &home, TExchangeScreen screen,
                            const QString &homeStore, bool fetch, int waitMs = kDocTransferWaitMs);

// The transfer out headers of the transfer files sent: "UPLOAD-ED", the
// file's name and the moment. Told when the database refuses.
void MarkTransfersUploaded(TStockDocuments &documents, const QStringList &sentNames, const QDateTime &when);

// The moment as the headers keep it: "dd/MM/yyyy hh:mm:ss AM".
QString ExchangeStamp(const QDateTime &when);

} // namespace stock
