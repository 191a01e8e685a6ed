#pragma once
// The stock documents: a header in STK_MLEDGER with its lines in
// STK_SLEDGER, numbered per store and type. A document is entered while on
// hold ("H") and ends posted ("P") or trashed ("T"); there is no way back.
// Every change goes through TStockDocuments, which keeps the rules the
// receiving, return outward, adjustment and transfer out screens share.
#include "stock/StockWork.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace stock {

// Document types (S_DOCUMENT).
inline const QString kReceiving = QStringLiteral("R");
inline const QString kReturnOutward = QStringLiteral("E");
inline const QString kAdjustment = QStringLiteral("A");
inline const QString kTransferOut = QStringLiteral("O");
inline const QString kStockOrder = QStringLiteral("I");
inline const QString kTransferRequest = QStringLiteral("F");

// Statuses (S_STATUS).
inline const QString kOnHold = QStringLiteral("H");
inline const QString kPosted = QStringLiteral("P");
inline const QString kTrashed = QStringLiteral("T");

// Receiving, return outward, adjustment and transfer out: the types posted
// to the stock balances.
bool IsPostedType(const QString &type);
// Stock order and transfer request.
bool IsOrderType(const QString &type);

} // namespace stock

// "ON-HOLD", "UPDATE", "TRASH"; nothing for any other status.
QString StockStatusText(const QString &status);

struct TStockHeader {
    QString Id;
    QString StoreFrom, StoreKey, StoreTo;
    QString Document, RefNo, RefNoCall, Status;
    QDateTime Date;
    QString Supplier, Remark;
    QString User, SalesPerson, UserPost;
    QDateTime Update;
    QString PrintLabel, Settle;
    // Empty for a document without lines.
    std::optional<double> Qty, Total, NetTotal, CostTotal, CostNetTtl;
    // "R": "DOWNLOADED" once lines came from a transfer file, with its name
    // and moment in Ship2 and Ship3; "O": "UPLOAD-ED" once sent. Orders:
    // the addressed store's post code, name, address and contact.
    QString ShipPost, ShipDesc, Ship1, Ship2, Ship3, ShipTel, ShipFax, ShipPtc;
    QString Customer;

    bool OnHold() const { return Status == stock::kOnHold; }
    QString StatusText() const { return StockStatusText(Status); }
};

struct TStockLine {
    QString Id;
    int SeqNo = 0;
    int SeqNoCall = 0;
    QString Store, Document, RefNo, Status;
    QDateTime Date;
    QString Supplier, StoreTo;
    QString Barcode; // the code as typed, blanks trimmed
    QString PluCode, LinkCode, PluLinkId, Desc;
    // FOC: on a receiving the short (below 0) or over quantity of an
    // imported line, never goods; elsewhere the free quantity.
    std::optional<double> Qty, Foc, SentQty, Cost, Price, DefaultPrice, Total, CostTotal, LabelQty;
    QString Reason, Customer;

    bool HasItem() const { return !PluLinkId.trimmed().isEmpty(); }
};

// The number a new line of the document takes: one after its last (1 for
// the first). Raises EPosError when the database cannot be read.
int NextStockLineNo(TDatabase &stock, const QString &id);

class TStockDocuments {
public:
    explicit TStockDocuments(TStockWork work);

    const TStockWork &Work() const { return m_work; }

    // ---- reading (for the screens' search and document pages)

    std::optional<TStockHeader> ReadHeader(const QString &id);
    // In line order.
    std::vector<TStockLine> ReadLines(const QString &id);
    // The documents of a store (S_STORE_KEY) and type, newest number first.
    std::vector<TStockHeader> ListDocuments(const QString &storeKey, const QString &type);

    // ---- the header

    // Draws the number and saves the new header at once: from then on the
    // document exists, even when left empty. No number, no document: the
    // user has been told why.
    std::optional<TStockHeader> CreateHeader(const QString &type);
    // Stamps the header with the moment and the user, saves it and copies
    // its supplier (transfer out: the store it goes to) and date into its
    // lines. Only a held document changes: false, without a word, for any
    // other. A failure to copy into the lines is told; the header stands.
    bool SaveHeader(TStockHeader &header);
    // A header is never deleted: "Access Denied !".
    bool DeleteHeader(const TStockHeader &header);
    // Trashes a held document after the user's yes: header and lines
    // together. False when nothing changed.
    bool TrashDocument(TStockHeader &header);

    // ---- the lines

    // Editing a held document's header or lines is allowed; any other is
    // refused without a word.
    static bool CanEdit(const TStockHeader &header) { return header.OnHold(); }
    // A new line after the document's last, filled from the header, not yet
    // saved; none on a document not on hold, on a receiving or return
    // outward without supplier, or a transfer out without the store it goes
    // to.
    std::optional<TStockLine> NewLine(const TStockHeader &header);
    // Looks the code up as PLU code, bar code or ALU, then as item key, and
    // fills the line from the item; a code that matches nothing is told
    // ("Enter code not found - ") and the line keeps the typed code and no
    // item.
    bool EnterCode(const TStockHeader &header, TStockLine &line, const QString &code);
    // Works out the line's totals and saves it, then the header's totals.
    // A line without an item is refused with a message.
    bool SaveLine(TStockHeader &header, TStockLine &line);
    bool DeleteLine(TStockHeader &header, int seqNo);
    // The header's quantity, value and cost from its lines, saved with the
    // header. A receiving's quantity is the quantity received, its short
    // or over quantity left out; the other types count the free quantity
    // too.
    void RecalcDocumentTotals(TStockHeader &header);

    // Inside a transaction: holds the header's row while the document is
    // on hold; else reads the header again and says no.
    bool StillHeld(TStockHeader &header);

private:
    // Rows written; an update writes only a header still held.
    int WriteHeader(const TStockHeader &header, bool insert);
    void Refresh(TStockHeader &header);
    TStockWork m_work;
};
