#pragma once
// The 40-column slip of a receiving, return outward, adjustment or transfer
// out: the document's header, each line's item and quantity, the total and,
// on a receiving, the short and over summary of what the sending store sent.
// It is kept in Log/TmpSrc.Txt of the program folder (the last slip made)
// and printed on the receipt printer the way the closing prints its
// readings. Quantities show by the picture "#0", without grouping, whatever
// the machine's locale; a weighed or decimal quantity keeps its decimals
// (FormatQuantity: 2.5 reads 2.500), and a figure wider than its column is
// never cut.
#include "stock/StockDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

struct TTillContext;

// What the slip shows beside the document's own rows.
struct TStockSlipNames {
    // The shop name and registration of the licence (the system object's
    // report header).
    QString ShopLine;
    // The document's store; on a transfer out the home store.
    QString StoreName;
    // The supplier; on a transfer out the store the goods go to.
    QString PartyName;
    // The counter's store and the user logged in, for "PRINTED BY".
    QString StoreCode;
    QString UserName;
    // The item description of each line, in line order.
    QStringList Descriptions;
    QDateTime PrintedAt;
};

// The document's title that the slip's title line carries for the type
// ("ADJUSTMENT", not the adjustment form's name); empty for the types that
// have no such slip (stock order, transfer request).
QString StockSlipTitle(const QString &type);

// The slip's lines; none for a document without lines or of a type without
// this slip.
QStringList StockSlipLines(const TStockHeader &header, const std::vector<TStockLine> &lines,
                           const TStockSlipNames &names);

// The stored document's slip with its names looked up, printed now by the
// user logged in; none for an unknown key or a document without lines.
// Raises EPosError when the databases cannot be read.
QStringList ReadStockSlip(const TTillContext &till, const QString &documentKey);

// Where the last slip is kept.
QString StockSlipFile(const TTillContext &till);

// Makes the document's slip, keeps it in the slip file and prints it
// copies times (the receiving and the transfer out print two after
// posting). Copies 0 (the screen's "40 Columns" box unchecked) and a
// receipt printer set to 80 columns keep the file without printing. A
// document without lines leaves the file as it was. True when every copy
// was printed; whatever failed has been told.
bool PrintStockSlip(const TTillContext &till, const QString &documentKey, int copies);
