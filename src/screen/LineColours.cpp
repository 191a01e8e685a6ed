#include "screen/LineColours.h"

#include "platform/data/DBDataSet.h"
#include "shell/dm_FBackend.h"

#include <QStringList>

namespace screen {

LineColour LineMarkColour(const TLineMarks &marks) {
    static const QStringList promotionTypes = {QStringLiteral("PW"), QStringLiteral("BX"), QStringLiteral("MB"),
                                               QStringLiteral("QP"), QStringLiteral("PO"), QStringLiteral("QD")};
    LineColour colour = LineColour::None;
    if (marks.changePrice == QLatin1String("T")) colour = LineColour::Blue;
    if (promotionTypes.contains(marks.discType.trimmed()) || !marks.withPurchase.trimmed().isEmpty() ||
        marks.mixMatch == QLatin1String("T"))
        colour = LineColour::Maroon;
    return colour;
}

LineColour StockColour(const TStockLevels &stock) {
    if (stock.balance < 0) return LineColour::Red;
    if (stock.balance < stock.minLevel) return LineColour::Red;
    if (stock.balance < stock.reorderQty) return LineColour::Green;
    return LineColour::None;
}

TStockLevels ReadStockLevels(const QString &store, const QString &pluLinkId) {
    TStockLevels stock;
    if (!dmFBackEnd) return stock;
    const QVariant balance = dmFBackEnd->dbGavStkData.SelectValue(
        QStringLiteral("Select s_Balance from stk_Movement where s_Store = ? and s_PluLinkID = ?"), {store, pluLinkId});
    if (balance.isNull()) return stock;
    stock.balance = balance.toDouble();
    // A balance below zero is red whatever the item's levels are.
    if (stock.balance < 0) return stock;
    TQuery item(QStringLiteral("qryStockLevels"));
    item.DatabaseName = QStringLiteral("dbGavApp");
    item.SetSQL(QStringLiteral("Select M_ORDQTY, M_MINLEVEL from Mas_Stock where M_PluLinkID = :link"));
    item.ParamByName(QStringLiteral("link"))->SetAsString(pluLinkId);
    item.Open();
    if (!item.IsEmpty()) {
        const TField *ord = item.FieldByName(QStringLiteral("M_ORDQTY"));
        const TField *min = item.FieldByName(QStringLiteral("M_MINLEVEL"));
        if (!ord->IsNull()) stock.reorderQty = ord->AsFloat();
        if (!min->IsNull()) stock.minLevel = min->AsFloat();
    }
    return stock;
}

} // namespace screen
