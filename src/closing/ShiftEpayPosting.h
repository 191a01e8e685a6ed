#pragma once
// The shift's e-payment sales in its X reading: the e-payment program keeps
// them in its own reconciliation database, so the end of shift writes their
// sum into the front sale tables as one cash sale inside a transaction that
// the run undoes once the reading is built. Nothing of it stays.
#include "closing/EpaySales.h"

#include <QDate>
#include <QString>

class TDatabase;

struct TShiftEpayInput {
    QString store, counter, shiftCode, operatorId;
    QDate date;         // the screen's report date
    QString priceLevel; // the store's default price level
};

struct TShiftEpayPosting {
    bool posted = false; // rows written; the front database's transaction is open
    double amount = 0, quantity = 0;
    QString totalLine; // "TOTAL EPAY" line when posted, else empty
};

// Sums the shift's e-payment sales of the reconciliation database and, when
// above 0, writes the sale and its cash payment with the counter's current
// numbers (plain inserts: a row already there refuses the posting). Starts
// a transaction on the front database and leaves it open only when it
// posted. An error is shown ("Error Occur :" ... "System Abort !"), the
// transaction undone, and the result says nothing was posted.
TShiftEpayPosting PostShiftEpaySales(TDatabase &epay, TDatabase &front, const TShiftEpayInput &input);
