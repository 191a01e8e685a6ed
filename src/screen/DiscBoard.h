#pragma once
// The discount board of the newer promotion engine: the promotions the sale's
// items have entered that still want something bought, in the list below the
// lines (the same entries the offer list uses, only the caption and the three
// shown columns filled).
#include "sale/OfferList.h"

#include <QList>
#include <QString>

class TDatabase;

namespace screen {

// One promotion row of the sale's working rows, as the board reads it.
struct TDiscBoardRow {
    QString promCode, salesDiscType, desc, pluDesc, qualifyType;
    int minQty = 0, maxQty = 0, balQty = 0;
    double rewardAmt = 0, balAmt = 0;
};

// The entry of one row. symbol: [FRONT POS SETTING] DISPLAY CURRENCY SYMBOL;
// amtPicture: AMT_PICTURE, for an amount still to spend.
TOfferEntry DiscBoardEntry(const TDiscBoardRow &row, const QString &symbol, const QString &amtPicture);

// The board of a sale: its promotion rows with a quantity or an amount still
// to reach, by priority and then in the order they were entered. The board
// only informs: a failing read ends it with the entries read so far.
QList<TOfferEntry> DiscBoardEntries(TDatabase &db, const QString &store, const QString &ctrNo, int transNo,
                                    const QString &symbol, const QString &amtPicture);

} // namespace screen
