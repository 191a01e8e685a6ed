#pragma once
// Reference numbers of the stock documents: one running number per store
// and document type in STK_REFERENCE, ten digits, wrapping after 9999999999
// to 1, and the document key built from it.
#include <QString>

class TDatabase;

// The number after the stored one ("" or blank: the first), as ten digits;
// empty when the stored text is no whole number.
QString StockRefNoAfter(const QString &stored);

// Draws the next number for the store and type and keeps it at once, in a
// transaction of its own: one statement raises the stored number, so
// counters drawing together never share one and none is skipped. A number
// drawn is never given again, even when its document is abandoned. A
// failure tells the user why and gives an empty number.
QString NextStockRefNo(TDatabase &stock, const QString &store, const QString &type);

// "<store>-<type>-<refno>-<store>", e.g. 0001-R-0000000012-0001.
QString StockDocumentKey(const QString &store, const QString &type, const QString &refNo);
