#pragma once
// The item entries the sale core's own lookup does not cover: a code with
// the price or the weight inside it (price and weight labels printed by a
// scale or the deli counter), and an item that has no price at the sale's
// level, sold at a price the cashier keys. Each fills one new line itself.
#include <QString>

struct TStockItem;

namespace screen {

class TSalesScreen;

class TItemEntryRoads {
public:
    explicit TItemEntryRoads(TSalesScreen &screen) : m_screen(screen) {}

    // A price label: item code, then the amount to pay in hundredths. False
    // when the code is not one (the weight label is tried next); a refusal
    // after its message aborts the entry.
    bool AddPriceCodeItem(const QString &code);
    // A weight label: item code, then the weight in the smallest unit of the
    // item's measure. False when the code is not one (not found).
    bool AddWeightCodeItem(const QString &code);
    // The item found without a price row at the sale's level: the line waits
    // for the price the cashier confirms; without one it is taken back.
    bool AddUnpricedItem(const QString &entry, const TStockItem &item);

private:
    void AddPriceLine(const TStockItem &item, double qty, const QString &note, bool fromPrice);
    TSalesScreen &m_screen;
};

// The two pieces of an embedded code: the item code of itemLength
// characters and the value of the valueLength that follow. None when the
// code is too short or a length is not set.
struct TEmbeddedCode {
    QString itemCode, valueText;
};
bool SplitEmbeddedCode(const QString &code, int itemLength, int valueLength, TEmbeddedCode &out);

} // namespace screen
