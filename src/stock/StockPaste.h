#pragma once
// The spreadsheet paste-in: rows of item code and quantity, pasted from a
// spreadsheet or opened as a comma-separated file, added to the stock order
// or transfer request shown, or to the transfer out shown. The rows are all
// checked before anything is written, and the lines with the header's totals
// are written together or not at all.
#include "stock/StockDocument.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The two kinds of document that take a paste.
enum class TPasteTarget {
    Order,       // stock order "I" or transfer request "F": active items, at the screen's price level
    TransferOut, // transfer out "O": every item, at the home store's default level
};

// One row of the paste as it stands: the code is the first piece and the
// quantity the second, pieces split at a tab or a comma and not trimmed;
// further pieces are ignored and a missing one is empty.
struct TPasteRow {
    int RowNo = 0; // 1 for the first line of the text
    QString Text;  // the whole row
    QString Code;
    QString Qty;
};

// The rows of a pasted text or row file, one a line (CR LF, LF or CR). The
// line break at the end of the last row makes no empty row.
std::vector<TPasteRow> ParsePasteRows(const QString &text);

// A quantity as a whole number whatever the machine's locale: digits with
// an optional sign, "." as the decimal point, nothing after it but zeros,
// however many digits. No value for anything else (empty, "1,5", "2.5",
// "abc").
std::optional<double> ParsePasteQty(const QString &text);

// "Log/TmpExcelDoc.txt" in the home folder: what the paste dialog leaves
// for the import.
QString ExcelRowFilePath(const QString &home);

struct TPasteResult {
    // True when every row was gone through (found or not); false when the
    // document takes no paste, or for a bad row or a failure (Error says
    // why), and then nothing was written.
    bool Imported = false;
    // Lines added and lines whose quantity grew.
    int Added = 0;
    int Merged = 0;
    // Stock order and transfer request: "[Excel In] not found - " and the
    // whole row, for each row whose item was not found, for the screen's log.
    QStringList NotFound;
    // Empty unless the import failed: a bad quantity, one that is no whole
    // number, not above 0 or more than a line holds, alone or added to its
    // item's line (its row number and text), or a database failure. Nothing
    // was written then.
    QString Error;
};

// Told of each row as the import reaches it ("Loading ... " and the row).
class IStockPasteProgress {
public:
    virtual ~IStockPasteProgress() = default;
    virtual void Loading(const QString &text) = 0;
};

// For a run with nobody to tell.
class TNoPasteProgress : public IStockPasteProgress {
public:
    void Loading(const QString &) override {}
};

class TStockPaste {
public:
    TStockPaste(TStockDocuments &docs, IStockPasteProgress &progress);

    // Adds the rows to the document shown. An item already on the document
    // or met again in the paste gets the quantity added to its line, whose
    // price stays; a new item gets a line after the last one with the item's
    // price (Order: at priceLevel, first row of that level; TransferOut: at
    // the home store's default level for one unit, 0 without one), its cost
    // and description. The header's totals are worked out as after a line
    // save on that screen. The header is read again afterwards.
    // The document must be of the target's type and allow it (Order: not
    // sent; TransferOut: on hold); otherwise nothing happens.
    TPasteResult Import(TStockHeader &header, TPasteTarget target, const std::vector<TPasteRow> &rows,
                        const QString &priceLevel = QString());

private:
    TStockDocuments &m_docs;
    IStockPasteProgress &m_progress;
};
