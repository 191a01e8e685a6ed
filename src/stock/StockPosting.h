#pragma once
// Posting a held receiving, return outward, adjustment or transfer out to
// the store's stock balances (STK_MOVEMENT): every line moves its item's
// balance and adds its quantity and cost to the pair of accumulators of the
// document's kind; the document and its lines become posted. All of it is
// one transaction on the stock database, or nothing.
#include "stock/StockDocument.h"

#include <QString>

enum class TStockPostOutcome {
    NotHeld,  // not on hold (or not a posted type): nothing asked, nothing done
    Declined, // the user said no
    Posted,
    Failed, // rolled back; the user was told why
};

struct TStockPostResult {
    TStockPostOutcome Outcome = TStockPostOutcome::NotHeld;
    // Posted: "Stock receiving updated." (and the others) with the
    // reference number; already told for all but a transfer out, whose
    // screen prints and sends it first.
    QString Message;
};

// Asks "Are you sure want to [UPDATE]?" and posts the document as stored.
// The header is changed from on hold to posted only when it still is, so a
// document is never posted twice, not even by two counters at once. The
// balance rows change relative to what they hold when the posting reaches
// them, waiting for a sale or posting that holds one, so nothing another
// counter adds is lost. A receiving makes the average cost the weighted
// average of the stock on hand and the goods received. The screen takes no
// input while this runs.
TStockPostResult PostStockDocument(TStockDocuments &documents, TStockHeader &header);

// The text told once a document of the type is posted.
QString StockPostedText(const QString &type, const QString &refNo);
