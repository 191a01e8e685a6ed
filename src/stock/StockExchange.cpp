/*
 * Carries stock documents between stores as text files: a posted transfer out leaves as a
 * comma-separated file, and the receiving store answers with a short and over note. The write
 * functions put files into a folder, RunDocTransfer sends what waits in the upload folder and
 * fetches what is addressed to this store, and ImportTransferFile turns a fetched file into the
 * lines of an empty, held receiving. The file name ties the steps together: it holds sender, kind,
 * number and addressee, and ParseExchangeName decides from it what each step may touch.
 * MarkTransfersUploaded then takes the names that were sent and stamps their headers.
 */
#include "stock/StockExchange.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "platform/net/FtpOutbox.h"
#include "platform/ui/UiService.h"
#include "shell/KwbLib.h"
#include "stock/StockLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

#define S QStringLiteral

namespace stock {

namespace {

const QString kSection = S("FTP_SERVER_DOC");
// Import writes this into S_SHIPPOST. Since import ignores a receiving whose S_SHIPPOST is not
// blank, the mark also keeps a second file out of the same document, even when the first one
// yielded no lines.
const QString kDownloaded = S("DOWNLOADED");
const QString kUploaded = S("UPLOAD-ED");

// Whole numbers as the files carry them: halves to the even number.
double Whole(double x) { return std::nearbyint(x); }

// The cast to an integer keeps large quantities out of exponent form: QString::number(1000000.0)
// would give "1e+06", which the whole-number pattern of ParseTransferFile refuses. Halves go to
// the even number, so 2.5 is written as "2" and 3.5 as "4".
QString WholeText(double x) { return QString::number(static_cast<qlonglong>(Whole(x))); }

// "#0.00" with "." whatever the locale (QString::number never uses one).
QString TwoDecimals(double x) {
    QString text = QString::number(x, 'f', 2);
    // A small negative amount such as -0.004 rounds to "-0.00"; the sign is dropped so that zero
    // has one spelling.
    if (text == u"-0.00") text = S("0.00");
    return text;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so the target is either
// complete or as it was before. That matters because a transfer sends whatever it finds in the
// upload folder. Every line, the last one too, ends in CR LF.
bool WriteLines(const QString &file, const QStringList &lines, QString *why) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        *why = S("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    QByteArray bytes;
    for (const QString &line : lines) bytes += line.toUtf8() + "\r\n";
    // The result is not looked at here because a failed write makes commit() return false as well,
    // and the error is reported there.
    out.write(bytes);
    if (!out.commit()) {
        *why = S("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    return true;
}

// A note that lists nothing short or over is kept for the record but is
// no news for the sender.
bool NoteListsItems(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The text searched for is the one ShortOverReportLines puts into each item line. Change both
    // together, or notes with differences stay behind unsent. A note that cannot be opened counts
    // as listing nothing.
    return f.readAll().contains(" SHORT/OVER [");
}

} // namespace

// ---------------------------------------------------------------- settings

TDocFtpSettings ReadDocFtpSettings(const TIniFile &k) {
    TDocFtpSettings s;
    s.Server = k.ReadString(kSection, S("FTP_SERVER"), QString()).trimmed();
    s.UserName = k.ReadString(kSection, S("USER_NAME"), QString());
    s.Password = k.ReadString(kSection, S("PASSWORD"), QString());
    s.UploadLocation = k.ReadString(kSection, S("UPLOAD_LOCATION"), s.UploadLocation);
    // Only "F", in either case and with blanks trimmed, switches this off. A missing key or any
    // other text leaves it on.
    s.PostingUploadTransfer =
        k.ReadString(kSection, S("POSTING_UPLOAD_TRANSFER"), S("T")).trimmed().compare(S("F"), Qt::CaseInsensitive) !=
        0;
    s.TlsRequired = net::IsTlsRequiredSetting(k.ReadString(kSection, S("FTP_SECURITY"), QString()));
    s.CaFile = k.ReadString(kSection, S("CA_FILE"), QString()).trimmed();
    return s;
}

// Writes the POSTING_UPLOAD_TRANSFER key only when asked to, so a caller that does not deal with
// that setting leaves the stored value alone. FTP_SECURITY and CA_FILE are not written here and
// keep what the ini file holds.
void WriteDocFtpSettings(TIniFile &k, const TDocFtpSettings &s, bool withPostingUpload) {
    k.WriteString(kSection, S("FTP_SERVER"), s.Server);
    k.WriteString(kSection, S("USER_NAME"), s.UserName);
    k.WriteString(kSection, S("PASSWORD"), s.Password);
    k.WriteString(kSection, S("UPLOAD_LOCATION"), s.UploadLocation);
    if (withPostingUpload)
        k.WriteString(kSection, S("POSTING_UPLOAD_TRANSFER"), s.PostingUploadTransfer ? S("T") : S("F"));
}

net::FtpSettings DocFtpServer(const TDocFtpSettings &s, const QString &home) {
    QString ca = s.CaFile;
    // Backslashes become slashes first so that a path typed the Windows way is joined properly.
    // With the home "/pos", "certs\ca.pem" becomes "/pos/certs/ca.pem"; an absolute path is kept,
    // and an empty one stays empty.
    ca.replace(u'\\', u'/');
    if (!ca.isEmpty() && !QDir::isAbsolutePath(ca)) ca = QDir(home).absoluteFilePath(ca);
    return net::FtpServerSettings(s.Server, s.UserName, s.Password, s.UploadLocation, s.TlsRequired, ca);
}

// ---------------------------------------------------------------- folders

TExchangeFolders ExchangeFolders(const QString &home, TExchangeScreen screen) {
    const QDir dir(home);
    // Each screen has its own download and upload tree, so transfer files and short and over notes
    // coming in do not share a folder. The folder for files already dealt with also differs:
    // "Excel_In" for receiving, "Read" for the other screen.
    const bool rec = screen == TExchangeScreen::Receiving;
    TExchangeFolders f;
    f.Download = dir.absoluteFilePath(rec ? S("Log/Download_Rec") : S("Log/Download_Trf"));
    f.Done = f.Download + (rec ? S("/Excel_In") : S("/Read"));
    f.Upload = dir.absoluteFilePath(rec ? S("Log/Upload_Rec") : S("Log/Upload_Trf"));
    f.Sent = f.Upload + S("/Sent");
    return f;
}

// Throws EPosError at the first folder that cannot be made. mkpath succeeds on a folder that
// already exists, so this can run before every transfer.
void MakeExchangeFolders(const TExchangeFolders &f) {
    for (const QString &folder : {f.Download, f.Done, f.Upload, f.Sent})
        if (!QDir().mkpath(folder)) throw EPosError(S("Cannot create ") + QDir::toNativeSeparators(folder));
}

void MakeDocumentFolders(const QString &home) {
    const QString download = QDir(home).absoluteFilePath(S("Log/Download_Doc"));
    for (const QString &folder : {download, download + S("/Excel_In")})
        if (!QDir().mkpath(folder)) throw EPosError(S("Cannot create ") + QDir::toNativeSeparators(folder));
}

QStringList ListDownloadedFiles(const QString &folder) {
    QStringList names = QDir(folder).entryList({S("*.txt")}, QDir::Files, QDir::Name);
    // Names starting with a dot are dropped explicitly, because not every platform treats them as
    // hidden and leaves them out of the listing.
    names.removeIf([](const QString &n) { return n.startsWith(u'.'); });
    return names;
}

// ---------------------------------------------------------------- names

QString TExchangeName::DocumentId() const {
    // Rebuilds the S_ID of the document the file was made from, with the sender standing at both
    // ends: sender A01 and number 0000000012 of a transfer give "A01-O-0000000012-A01".
    return Sender + (Kind == TDocKind::TransferFile ? S("-O-") : S("-R-")) + RefNo + u'-' + Sender;
}

// Splits a name such as "A01-O-0000000012-A01-B02.txt" into sender A01, kind O, number 0000000012
// and addressee B02; anything else gives nullopt. The pattern admits no slash, and no dot but the
// one of ".txt", so a name from the server that passes cannot lead out of the folder it is joined
// to. Matching is case-sensitive.
std::optional<TExchangeName> ParseExchangeName(const QString &name) {
    // Anchored at the very end: "$" alone would let a line break follow.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        S("([A-Za-z0-9_]{1,6})-([OR])-([0-9]{10})-([A-Za-z0-9_]{1,6})-([A-Za-z0-9_]{1,6})\\.txt")));
    const QRegularExpressionMatch m = pattern.match(name);
    // The first and fourth parts both come from the document's id and must agree, as DocumentId
    // rebuilds that id from the one Sender.
    if (!m.hasMatch() || m.captured(1) != m.captured(4)) return std::nullopt;
    TExchangeName n;
    n.Kind = m.captured(2) == u"O" ? TDocKind::TransferFile : TDocKind::ShortOverNote;
    n.Sender = m.captured(1);
    n.RefNo = m.captured(3);
    n.Addressee = m.captured(5);
    return n;
}

QString ExchangeFileName(const TStockHeader &h, QString *why) {
    // A transfer out is addressed to the store it goes to. A receiving's note goes back to its
    // supplier, which ImportTransferFile has set to the sending store.
    const QString to = h.Document == kTransferOut ? h.StoreTo.trimmed() : h.Supplier.trimmed();
    const QString name = h.Id + u'-' + to + S(".txt");
    // The finished name is put through the same parser the other end uses, so a name that could
    // not be recognised there is refused before a file is written. A store code with a blank or a
    // hyphen, or one longer than six characters, fails here.
    const auto parsed = ParseExchangeName(name);
    if (parsed && (h.Document == kTransferOut || h.Document == kReceiving)) return name;
    if (why)
        *why = S("\"%1\" is no name a document can be sent under (store codes of letters and digits only)")
                   .arg(name.simplified());
    return {};
}

// ---------------------------------------------------------------- transfer file

QStringList TransferFileLines(const std::vector<TStockLine> &lines, QString *why) {
    QStringList out;
    for (const TStockLine &l : lines) {
        // ParseTransferFile splits at plain commas and line breaks and knows no quoting, so one of
        // these inside a code would shift the fields behind it or break the row in two.
        for (const QString &code : {l.PluCode, l.Barcode})
            if (code.contains(u',') || code.contains(u'\r') || code.contains(u'\n')) {
                *why = S("Line %1: the code \"%2\" holds a comma or line break the transfer file cannot carry")
                           .arg(l.SeqNo)
                           .arg(code.simplified());
                return {};
            }
        // One row is PLU code, quantity, cost, price and bar code with a comma after the last, for
        // example "1001,12,3.50,5.90,95512,". The order must match the field positions in
        // ParseTransferFile. Missing amounts are written as 0.
        out << l.PluCode + u',' + WholeText(l.Qty.value_or(0)) + u',' + TwoDecimals(l.Cost.value_or(0)) + u',' +
                   TwoDecimals(l.Price.value_or(0)) + u',' + l.Barcode + u',';
    }
    return out;
}

// All or nothing: rows collect in a local list that reaches the caller only after the last one has
// passed. At the first bad row the result is false, *lines is empty and *why names the row and the
// reason.
bool ParseTransferFile(const QByteArray &text, std::vector<TTransferLine> *lines, QString *why) {
    lines->clear();
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(S("-?[0-9]+")));
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(S("-?[0-9]+(\\.[0-9]+)?")));
    std::vector<TTransferLine> read;
    const QList<QByteArray> rows = text.split('\n');
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QByteArray row = rows.at(i);
        // Splitting at the line feed and cutting a trailing CR accepts both kinds of line ending.
        if (row.endsWith('\r')) row.chop(1);
        const QString line = QString::fromUtf8(row);
        if (line.trimmed().isEmpty()) continue;
        // Counted over all rows, blank ones included, so the number in a message matches the line
        // seen in an editor.
        const int no = static_cast<int>(i) + 1;
        // Short rows are filled up to five fields. A missing quantity, cost or price then fails
        // its pattern as empty text, while a missing bar code is accepted. Fields after the fifth,
        // such as the empty one behind the closing comma, are ignored.
        QStringList f = line.split(u',');
        while (f.size() < 5) f << QString();
        const auto bad = [&](const QString &what) {
            *why = S("Line %1 (\"%2\"): %3").arg(no).arg(line.simplified().left(60), what);
            return false;
        };
        TTransferLine t;
        t.LineNo = no;
        t.PluCode = f.at(0).trimmed();
        if (t.PluCode.isEmpty()) return bad(S("no PLU code"));
        if (!whole.match(f.at(1).trimmed()).hasMatch())
            return bad(S("the quantity \"%1\" is not a whole number").arg(f.at(1).trimmed()));
        if (!decimal.match(f.at(2).trimmed()).hasMatch())
            return bad(S("the cost \"%1\" is not a number with \".\" decimals").arg(f.at(2).trimmed()));
        if (!decimal.match(f.at(3).trimmed()).hasMatch())
            return bad(S("the price \"%1\" is not a number with \".\" decimals").arg(f.at(3).trimmed()));
        // Digits beyond a double's read as infinity: more than a line holds.
        t.Qty = f.at(1).trimmed().toDouble();
        // A line sends goods: none, or less than none, is no line of a transfer.
        if (t.Qty <= 0) return bad(S("the quantity \"%1\" is not more than 0").arg(f.at(1).trimmed()));
        if (t.Qty > kMostLineQty)
            return bad(S("the quantity \"%1\" is more than %2").arg(f.at(1).trimmed(), MostLineQtyText()));
        t.Cost = f.at(2).trimmed().toDouble();
        if (t.Cost < 0) return bad(S("the cost \"%1\" is below 0").arg(f.at(2).trimmed()));
        if (t.Cost > kMostUnitAmount)
            return bad(S("the cost \"%1\" is more than %2").arg(f.at(2).trimmed(), MostUnitAmountText()));
        t.Price = f.at(3).trimmed().toDouble();
        if (t.Price < 0) return bad(S("the price \"%1\" is below 0").arg(f.at(3).trimmed()));
        if (t.Price > kMostUnitAmount)
            return bad(S("the price \"%1\" is more than %2").arg(f.at(3).trimmed(), MostUnitAmountText()));
        t.Barcode = f.at(4).trimmed();
        read.push_back(t);
    }
    *lines = std::move(read);
    return true;
}

QString WriteTransferFile(TStockDocuments &documents, const TStockHeader &h, const QString &folder, QString *why) {
    if (h.Document != kTransferOut || h.Status != kPosted) {
        *why = S("Only a posted transfer out is sent");
        return {};
    }
    const QString name = ExchangeFileName(h, why);
    if (name.isEmpty()) return {};
    std::vector<TStockLine> lines;
    try {
        lines = documents.ReadLines(h.Id);
    } catch (const EPosError &e) {
        *why = e.Message();
        return {};
    }
    // An empty document is caught here, because TransferFileLines returns an empty list both for
    // no lines and for a code it refuses; after this check an empty list means the latter, with
    // *why already set.
    if (lines.empty()) {
        *why = S("The transfer has no lines");
        return {};
    }
    const QStringList text = TransferFileLines(lines, why);
    if (text.isEmpty()) return {};
    if (!WriteLines(QDir(folder).absoluteFilePath(name), text, why)) return {};
    return name;
}

// ---------------------------------------------------------------- short and over note

int ShortOverCount(const std::vector<TStockLine> &lines) {
    // Counts on the rounded quantity, as the report does, so both agree: a quantity of -0.4 rounds
    // to 0 and is neither counted nor listed.
    int n = 0;
    for (const TStockLine &l : lines)
        if (Whole(l.Foc.value_or(0)) != 0) ++n;
    return n;
}

QStringList ShortOverReportLines(const TStockHeader &h, const std::vector<TStockLine> &lines, const QString &storeName,
                                 const QString &supplierName) {
    QStringList out;
    out << QString() << S("<SHORT OVER REPORT>");
    out << PadRight(S("REFNO : R") + h.RefNo, 29) + S("@ ") + PadLeft(h.StatusText(), 10);
    out << PadRight(S("STORE : ") + storeName, 40);
    out << PadRight(S("SUPPL : ") + supplierName, 40);
    out << PadRight(S("DATE  : ") + h.Date.toString(S("dd-MM-yyyy")), 40);
    if (!h.Ship2.trimmed().isEmpty()) out << S("FILE  : ") + h.Ship2.trimmed();
    out << QString();
    int count = 0;
    // The total is a net sum, so short and over cancel out: lines of -3 and 2 give ITEMS [2] and
    // TOTAL [-1].
    qlonglong total = 0;
    for (const TStockLine &l : lines) {
        const qlonglong n = static_cast<qlonglong>(Whole(l.Foc.value_or(0)));
        if (n == 0) continue;
        ++count;
        total += n;
        out << l.Desc;
        out << PadRight(l.Barcode, 20) + PadLeft(S(" SHORT/OVER [%1]").arg(n), 20);
    }
    out << QString(40, u'-');
    out << PadRight(S("ITEMS [%1]").arg(count), 20) + PadLeft(S(" TOTAL [%1]").arg(total), 20);
    out << QString(40, u'*');
    return out;
}

TShortOverNote WriteShortOverNote(TStockDocuments &documents, const TStockHeader &h, const QString &folder) {
    TShortOverNote note;
    // Not a posted receiving, or one without lines, returns with no name and no error set: there
    // was nothing to write. A failure fills in Error instead.
    if (h.Document != kReceiving || h.Status != kPosted) return note;
    try {
        const std::vector<TStockLine> lines = documents.ReadLines(h.Id);
        if (lines.empty()) return note;
        const QString name = ExchangeFileName(h, &note.Error);
        if (name.isEmpty()) return note;
        const TStockWork &w = documents.Work();
        const QString store =
            w.Sys.SelectValue(S("Select M_DESC From MAS_STORE Where M_CODE = ?"), {h.StoreFrom}).toString();
        const QString supplier =
            w.App.SelectValue(S("Select M_DESC From MAS_SUPPLIER Where M_CODE = ?"), {h.Supplier}).toString();
        if (!WriteLines(QDir(folder).absoluteFilePath(name), ShortOverReportLines(h, lines, store, supplier),
                        &note.Error))
            return note;
        // Set after the file is on disk, so a name in the result means the note exists. A note
        // with Items 0 is written too; RunDocTransfer later leaves it in the upload folder.
        note.Name = name;
        note.Items = ShortOverCount(lines);
    } catch (const EPosError &e) {
        note.Error = e.Message();
    }
    return note;
}

// ---------------------------------------------------------------- import

namespace {

struct TItem {
    QString PluLinkId, PluCode, LinkCode, Desc;
    double DefaultPrice = 0;
};

} // namespace

// Ignored means the document was not open to an import, and the user is told nothing; Refused
// means a message has been shown. The checks run from the cheapest to the database, then the whole
// file is parsed, then items are looked up, and only then is anything written. When the database
// changes are in, h is read again so the caller sees the stored header.
TImportOutcome ImportTransferFile(TStockDocuments &documents, TStockHeader &h, const TExchangeFolders &folders,
                                  const QString &fileName, QStringList *log) {
    const TStockWork &w = documents.Work();
    if (h.Document != kReceiving || !h.OnHold() || !h.ShipPost.trimmed().isEmpty() || fileName.trimmed().isEmpty())
        return TImportOutcome::Ignored;
    const auto refuse = [&](const QString &text) {
        ui::ShowError(text);
        return TImportOutcome::Refused;
    };
    const auto name = ParseExchangeName(fileName);
    if (!name || name->Kind != TDocKind::TransferFile)
        return refuse(S("\"%1\" is not the name of a transfer file").arg(fileName.simplified()));
    // Keeps goods sent to one store from being booked in at another that happens to have the file
    // in its folder.
    if (name->Addressee != h.StoreFrom)
        return refuse(S("The file %1 is addressed to store %2, not to %3").arg(fileName, name->Addressee, h.StoreFrom));
    try {
        if (!documents.ReadLines(h.Id).empty()) return TImportOutcome::Ignored;
        // Only this store's receivings count: on a stock database the stores
        // share, the sender's transfer out carries the same name once sent.
        if (!w.Stock
                 .SelectValue(S("Select first 1 S_ID From STK_MLEDGER Where S_SHIP2 = ? and S_DOCUMENT = ? and "
                                "S_STORE_KEY = ?"),
                              {fileName, kReceiving, h.StoreKey})
                 .isNull())
            return refuse(S("File Imported - ") + fileName);
    } catch (const EPosError &e) {
        return refuse(e.Message());
    }

    const QString path = QDir(folders.Download).absoluteFilePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(S("The file %1 is not in %2").arg(fileName, QDir::toNativeSeparators(folders.Download)));
    std::vector<TTransferLine> read;
    QString why;
    if (!ParseTransferFile(file.readAll(), &read, &why))
        return refuse(S("%1 is not imported, nothing was taken from it:\n%2").arg(fileName, why));
    file.close();

    // The items and their prices come from the other databases, read
    // before the document's own transaction starts.
    std::vector<std::pair<TTransferLine, TItem>> taken;
    try {
        const QString level =
            w.Sys.SelectValue(S("Select M_DEFAULTPRICE From MAS_STORE Where M_CODE = ?"), {h.StoreFrom}).toString();
        for (const TTransferLine &t : read) {
            const auto rows = SelectRows(
                w.App, S("Select M_PLULINKID, M_PLUCODE, M_LINKCODE, M_DESC From MAS_STOCK Where M_PLUCODE = ?"),
                {t.PluCode});
            // An unknown PLU code does not stop the import: its row is logged and left out. When
            // no row is known, the receiving stays without lines but is still marked with the
            // file's name.
            if (rows.empty()) {
                if (log) *log << S("Line %1: PLU code %2 is no item here, passed over").arg(t.LineNo).arg(t.PluCode);
                continue;
            }
            TItem item;
            // Codes and description come from this store's item record, whereas bar code,
            // quantity, cost and price are taken from the file.
            item.PluLinkId = rows.front().at(0).toString();
            item.PluCode = rows.front().at(1).toString();
            item.LinkCode = rows.front().at(2).toString();
            item.Desc = rows.front().at(3).toString();
            const QVariant price = w.App.SelectValue(
                S("Select M_PRICE From MAS_STOCK_PRICE Where M_PLULINKID = ? and M_LEVEL = ? and M_QTY = 1 and "
                  "M_OFQTY = 1"),
                {item.PluLinkId, level});
            item.DefaultPrice = price.isNull() ? 0.0 : RoundAmountByMode(-2, 0, true, price.toDouble());
            taken.emplace_back(t, item);
        }
    } catch (const EPosError &e) {
        return refuse(e.Message());
    }

    // Read once, so S_UPDATE and the text stamp in S_SHIP3 show the same moment. The stamp uses
    // the twelve-hour clock: 15:04:05 reads "03:04:05 PM".
    const QDateTime now = Clock::Now();
    const QString stamp = ExchangeStamp(now);
    try {
        TTransaction tx(w.Stock);
        // Holding the header's row: a posting, trashing or another import at
        // another counter waits for this one, and this one finds out when it
        // came too late.
        if (w.Stock.ExecSQL(S("Update STK_MLEDGER set S_STATUS = S_STATUS Where S_ID = ? and S_STATUS = ? and "
                              "coalesce(trim(S_SHIPPOST), '') = ''"),
                            {h.Id, kOnHold}) == 0 ||
            w.Stock.SelectValue(S("Select count(*) From STK_SLEDGER Where S_ID = ?"), {h.Id}).toInt() > 0) {
            // Too late: the document was posted, trashed, marked or given lines since the first
            // checks. The stored header replaces the caller's stale copy, if it can still be
            // found.
            tx.Rollback();
            if (auto stored = documents.ReadHeader(h.Id)) h = *stored;
            return TImportOutcome::Ignored;
        }
        // Numbers the lines from 1 without gaps, whatever rows were passed over, and afterwards
        // tells whether there is anything to total.
        int seq = 0;
        for (const auto &[t, item] : taken) {
            // Received, sent and label quantity all start as the quantity in the file, and S_FOC
            // starts at 0, meaning nothing short or over yet. A row of 12 at cost 3.50 and price
            // 5.90 gets the total 70.80 and the cost total 42.00.
            w.Stock.ExecSQL(
                S("Insert into STK_SLEDGER (S_ID, S_SEQNO, S_SEQNO_CALL, S_STORE, S_DOCUMENT, S_REFNO, S_STATUS, "
                  "S_DATE, S_SUPPLIER, S_BARCODE, S_PLUCODE, S_LINKCODE, S_PLULINKID, S_DESC, S_QTY, S_FOC, "
                  "S_SENTQTY, S_COST, S_PRICE, S_DEFAULT_PRICE, S_TOTAL, S_COSTTOTAL, S_LABELQTY) values (?, ?, 0, ?, "
                  "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"),
                {h.Id,
                 ++seq,
                 h.StoreFrom,
                 h.Document,
                 h.RefNo,
                 kOnHold,
                 h.Date.isValid() ? QVariant(h.Date) : QVariant(QMetaType(QMetaType::QDateTime)),
                 name->Sender,
                 t.Barcode,
                 item.PluCode,
                 item.LinkCode,
                 item.PluLinkId,
                 item.Desc,
                 t.Qty,
                 t.Qty,
                 t.Cost,
                 t.Price,
                 item.DefaultPrice,
                 t.Qty * t.Price,
                 t.Qty * t.Cost,
                 t.Qty});
        }
        // Without lines the sums would be null, so the totals are then left out of the update and
        // keep their stored values.
        QString totals;
        if (seq > 0)
            totals = S("S_QTY = (Select sum(S_QTY) From STK_SLEDGER Where S_ID = ?), "
                       "S_TOTAL = (Select sum(S_TOTAL) From STK_SLEDGER Where S_ID = ?), "
                       "S_NETTOTAL = (Select sum(S_TOTAL) From STK_SLEDGER Where S_ID = ?), "
                       "S_COSTTOTAL = (Select sum(S_COSTTOTAL) From STK_SLEDGER Where S_ID = ?), "
                       "S_COSTNETTTL = (Select sum(S_COSTTOTAL) From STK_SLEDGER Where S_ID = ?), ");
        QVariantList values;
        // The placeholders are filled by position. The sums stand first in the statement, so their
        // five ids must come before the other values.
        if (seq > 0) values << h.Id << h.Id << h.Id << h.Id << h.Id;
        values << kDownloaded << name->Sender << fileName << stamp << now << w.User << h.Id;
        w.Stock.ExecSQL(S("Update STK_MLEDGER set %1S_SHIPPOST = ?, S_SUPPLIER = ?, S_SHIP2 = ?, S_SHIP3 = ?, "
                          "S_UPDATE = ?, S_SALESPERSON = ? Where S_ID = ?")
                            .arg(totals),
                        values);
        tx.Commit();
    } catch (const EPosError &e) {
        return refuse(e.Message() + S("\n\r* Data rollback *"));
    }
    if (auto stored = documents.ReadHeader(h.Id)) h = *stored;
    if (log) *log << S("%1: %2 line(s) imported").arg(fileName).arg(taken.size());

    // Only now does the file leave the download folder: a failure before
    // the commit leaves it to be imported again.
    QString error;
    const QString done = QDir(folders.Done).absoluteFilePath(fileName);
    // QFile::rename does not overwrite, hence an older file of that name is removed first. A
    // failure is just a warning because the header already holds the name in S_SHIP2, and the
    // check for imported files refuses it from now on.
    if (!QDir().mkpath(folders.Done) || (QFile::exists(done) && !QFile::remove(done)) || !QFile::rename(path, done))
        ui::ShowWarning(S("%1 is imported but could not be moved to %2; it is not imported a second time.")
                            .arg(fileName, QDir::toNativeSeparators(folders.Done)));
    ui::ShowInfo(S("IMPORT done."));
    return TImportOutcome::Imported;
}

// ---------------------------------------------------------------- FTP

QString ExchangeStamp(const QDateTime &when) { return when.toString(S("dd/MM/yyyy hh:mm:ss AP")); }

// Sends first, then fetches if asked, and reports through the result instead of message boxes. A
// file that fails is logged and the others still get their turn; Ok is assigned at the end and is
// false if sending, listing or fetching failed anywhere.
TDocTransfer RunDocTransfer(const TDocFtpSettings &settings, const QString &home, TExchangeScreen screen,
                            const QString &homeStore, bool fetch, int waitMs) {
    TDocTransfer r;
    if (!settings.On()) {
        r.Log << QString::fromLatin1(kNoDocFtpServer);
        return r;
    }
    const TExchangeFolders folders = ExchangeFolders(home, screen);
    // One transfer of a home at a time: the screens of this program and of
    // a second one started on the same home share the upload folders and
    // the server's files.
    const QString lockPath = QDir(home).absoluteFilePath(S("Log/FTP_Doc.lock"));
    // The lock file cannot be created in a folder that does not exist, so this comes before the
    // lock is tried.
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    QLockFile lock(lockPath);
    // A long transfer is no stale lock; a program that died is found out by
    // its process.
    lock.setStaleLockTime(0);
    // A negative time would make tryLock wait without end, so it is raised to 0, which means a
    // single try. The lock is released when the function returns.
    if (!lock.tryLock(qMax(0, waitMs))) {
        r.Busy = true;
        r.Log << S("Another document transfer of this till is still running: try again when it has ended.");
        return r;
    }
    try {
        MakeExchangeFolders(folders);
    } catch (const EPosError &e) {
        r.Log << e.Message();
        return r;
    }
    const net::FtpSettings ftp = DocFtpServer(settings, home);
    // The two screens mirror each other: receiving sends notes and fetches transfer files, the
    // other sends transfer files and fetches notes.
    const TDocKind sends = screen == TExchangeScreen::Receiving ? TDocKind::ShortOverNote : TDocKind::TransferFile;
    const TDocKind fetches = screen == TExchangeScreen::Receiving ? TDocKind::TransferFile : TDocKind::ShortOverNote;
    bool ok = true;

    QStringList waiting;
    for (const QString &n : net::WaitingFiles(folders.Upload)) {
        const auto parsed = ParseExchangeName(n);
        if (!parsed || parsed->Kind != sends) {
            r.Log << S("%1: not a name this screen sends, left where it is").arg(n);
            continue;
        }
        if (sends == TDocKind::ShortOverNote && !NoteListsItems(QDir(folders.Upload).absoluteFilePath(n))) continue;
        waiting << n;
    }
    if (!waiting.isEmpty()) {
        const net::FtpOutboxResult sent =
            net::SendOutbox(ftp, folders.Upload, waiting, net::AfterUpload::MoveToSent, Clock::Now().date());
        // These names are what MarkTransfersUploaded expects, so a file that was not sent does not
        // get its document marked.
        r.Sent = sent.sent;
        for (const QString &n : sent.sent) r.Log << S("%1: sent").arg(n);
        for (const QString &e : sent.errors) r.Log << S("Not sent, sent again at the next transfer: ") + e;
        ok = sent.Ok();
    }

    if (fetch) {
        QStringList names;
        const net::FtpResult listed = net::FtpList(ftp, &names);
        if (!listed.ok) {
            r.Log << S("Cannot list the server's files: ") + listed.error;
            ok = false;
        }
        for (const QString &n : names) {
            const auto parsed = ParseExchangeName(n);
            // The server holds files for other stores too; whatever is of another kind or
            // addressed elsewhere is passed over without a log line and stays there.
            if (!parsed || parsed->Kind != fetches || parsed->Addressee != homeStore) continue;
            const net::FtpResult got = net::FtpDownload(ftp, n, QDir(folders.Download).absoluteFilePath(n));
            if (!got.ok) {
                r.Log << S("%1: not fetched: %2").arg(n, got.error);
                ok = false;
                continue;
            }
            // Counted as fetched before the delete, since the file is here either way. If the
            // delete fails, the file is fetched again next time; a transfer file already imported
            // is then refused by its name in S_SHIP2.
            r.Fetched << n;
            // The server's copy goes only now that ours is whole.
            const net::FtpResult removed = net::FtpDelete(ftp, n);
            if (removed.ok)
                r.Log << S("%1: fetched").arg(n);
            else
                r.Log << S("%1: fetched, but left on the server: %2").arg(n, removed.error);
        }
    }
    r.Ok = ok;
    // No server repeats a password, but what is shown and logged must not
    // carry one even if one did.
    if (!settings.Password.isEmpty())
        for (QString &line : r.Log) line.replace(settings.Password, S("********"));
    return r;
}

// Meant to follow a transfer, with the names it reports as sent. Names that are not transfer files
// are skipped, and a database error is shown without keeping the remaining names from being
// marked.
void MarkTransfersUploaded(TStockDocuments &documents, const QStringList &sentNames, const QDateTime &when) {
    const TStockWork &w = documents.Work();
    for (const QString &n : sentNames) {
        const auto parsed = ParseExchangeName(n);
        if (!parsed || parsed->Kind != TDocKind::TransferFile) continue;
        try {
            // The id comes from the file name alone, so type and status are checked as well: a
            // name that matches no posted transfer out changes no row.
            w.Stock.ExecSQL(S("Update STK_MLEDGER set S_SHIPPOST = ?, S_SHIP2 = ?, S_SHIP3 = ? Where S_ID = ? and "
                              "S_DOCUMENT = ? and S_STATUS = ?"),
                            {kUploaded, n, ExchangeStamp(when), parsed->DocumentId(), kTransferOut, kPosted});
        } catch (const EPosError &e) {
            ui::ShowError(e.Message());
        }
    }
}

} // namespace stock
