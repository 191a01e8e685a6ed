#pragma once
// The text colours of the sale lines in the grid: a price the cashier
// changed, a promotion line, and, in the quantity cell, an item whose stock
// runs low.
#include <QString>

namespace screen {

enum class LineColour { None, Blue, Maroon, Red, Green };

// The marks of a line that decide its colour.
struct TLineMarks {
    QString changePrice;  // SDTL_CHANGEPRICE
    QString discType;     // SDTL_DISCTYPE
    QString withPurchase; // SDTL_WITHPURCHASE
    QString mixMatch;     // SDTL_MIXMATCH
};

// Blue for a changed price, maroon for a promotion line (which wins over
// blue); None otherwise.
LineColour LineMarkColour(const TLineMarks &marks);

// The stock of an item as the indicator reads it; -1 stands for no row or an
// empty value.
struct TStockLevels {
    double balance = -1;
    double minLevel = -1;
    double reorderQty = -1;
};

// Red below zero (so also without a stock row) or below the minimum level,
// green below the reorder quantity, otherwise none (the line's colour stays).
LineColour StockColour(const TStockLevels &stock);

// The stock of an item in a store: its balance from the stock database, its
// minimum level and reorder quantity from the item master.
TStockLevels ReadStockLevels(const QString &store, const QString &pluLinkId);

} // namespace screen
