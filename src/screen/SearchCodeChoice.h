#pragma once
// The code the cashier types and the item list looks items up by: the PLU
// ("SKU") code, the bar code or the ALU code. The screen starts with DEFAULT
// CODE and the cashier may switch it with Search By Code for the rest of the
// screen's run (the setting itself is not written back).
#include "screen/ScreenFieldLists.h"

#include <QList>
#include <QString>
#include <optional>

namespace screen {

enum SearchCodeKind : int { kSkuCode = 0, kBarCode = 1, kAluCode = 2 };

struct TSearchCode {
    int kind = kBarCode;
    QString caption;     // the code label, also the start of the not-found message
    QString lookupField; // the item master's column the entry is looked up in
    int maxLength = 0;   // the code field's and the item list's longest text
};

// The search code of a kind; none for a kind other than 0, 1 or 2.
std::optional<TSearchCode> SearchCodeOf(int kind);

// The item list's and the line grid's columns for a kind: the full lists
// without the two other code columns (the item list has its code columns
// first, the grid after its first column). A kind other than 0, 1 or 2
// keeps the lists whole.
struct TSearchCodeColumns {
    QList<TColumnDef> itemList;
    QList<TColumnDef> grid;
};
TSearchCodeColumns SearchCodeColumns(int kind, const QList<TColumnDef> &fullItemList,
                                     const QList<TColumnDef> &fullGrid);

// The three codes of an item.
struct TItemCodes {
    QString pluCode, barCode, alu;
};

// The code of an item the cashier would type for a kind, trimmed; the PLU
// code for a kind other than 1 or 2, as items are then looked up by it.
QString ItemCodeByKind(const TItemCodes &codes, int kind);

} // namespace screen
