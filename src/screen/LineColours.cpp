/*
 * Turns a sale line's marks and an item's stock figures into a text colour. The two colour
 * functions decide purely on the values handed to them, while ReadStockLevels fetches the figures
 * StockColour judges, stopping early once the balance alone settles the result.
 */
#include "screen/LineColours.h"

#include "platform/data/Database.h"
#include "shell/dm_FBackend.h"

#include <QStringList>

namespace screen {

LineColour LineMarkColour(const TLineMarks &marks) {
    static const QStringList promotionTypes = {QStringLiteral("PW"), QStringLiteral("BX"), QStringLiteral("MB"),
                                               QStringLiteral("QP"), QStringLiteral("PO"), QStringLiteral("QD")};
    LineColour colour = LineColour::None;
    if (marks.changePrice == QLatin1String("T")) colour = LineColour::Blue;
    // Tested after the changed price so that it overwrites blue; the type and with-purchase marks
    // are trimmed first, so blanks alone do not count.
    if (promotionTypes.contains(marks.discType.trimmed()) || !marks.withPurchase.trimmed().isEmpty() ||
        marks.mixMatch == QLatin1String("T"))
        colour = LineColour::Maroon;
    return colour;
}

LineColour StockColour(const TStockLevels &stock) {
    if (stock.balance < 0) return LineColour::Red;
    if (stock.balance < stock.minLevel) return LineColour::Red;
    // With minimum 3 and reorder 10, a balance of 2 has already returned red, 5 turns green and 10
    // stays uncoloured. Levels left at -1 never colour a balance of zero or more.
    if (stock.balance < stock.reorderQty) return LineColour::Green;
    return LineColour::None;
}

// Read for every quantity cell the grid paints, so on statements the
// connections keep prepared: they read what is committed when they run.
TStockLevels ReadStockLevels(const QString &store, const QString &pluLinkId) {
    TStockLevels stock;
    if (!dmFBackEnd) return stock;
    const QVariant balance = dmFBackEnd->dbGavStkData.SelectKept(
        QStringLiteral("Select s_Balance from stk_Movement where s_Store = ? and s_PluLinkID = ?"), {store, pluLinkId});
    if (balance.isNull()) return stock;
    stock.balance = balance.toDouble();
    // A balance below zero is red whatever the item's levels are.
    if (stock.balance < 0) return stock;
    const QVariantList levels = dmFBackEnd->dbGavAppData.SelectKeptRow(
        QStringLiteral("Select M_ORDQTY, M_MINLEVEL from Mas_Stock where M_PluLinkID = ?"), {pluLinkId});
    // Values are taken by position, so this must follow the column order of the select.
    if (levels.size() == 2) {
        if (!levels[0].isNull()) stock.reorderQty = levels[0].toDouble();
        if (!levels[1].isNull()) stock.minLevel = levels[1].toDouble();
    }
    return stock;
}

} // namespace screen
