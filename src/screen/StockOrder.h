#pragma once
// A held stock order (a stock document of kind "I" kept in the stock
// database) turned into the current sale: the order's customer becomes the
// sale's customer and every order line becomes a sale line at the order's
// price, cost and quantity, carrying the order's id in SDTL_STATUSDESC. The
// order itself is marked as taken when the sale is concluded.
#include "platform/money/Currency.h"
#include "screen/ScreenDialogs.h"

#include <QString>
#include <QStringList>

class TdmKELV;
class TDataSet;
struct TStockItem;

namespace screen {

class TSalesScreen;

class TStockOrder {
public:
    // The order lookup over the held orders is the cashier's answer.
    TStockOrder(TSalesScreen &screen, ISalesScreenDialogs &dialogs);

    TSalesScreen &Screen;
    TdmKELV &Sale;
    ISalesScreenDialogs &Dialogs;

    // "FIELD\tWIDTH\tTITLE" columns of the order lookup; empty: every field.
    QStringList LookupColumns;
    // An order was loaded into the current sale: the conclusion marks the
    // sale's orders as taken.
    bool OrderLoaded = false;
    // The order lines of the last loaded order whose item is no longer in
    // the item master: their PLU link ids, in order.
    QStringList MissingItems;

    // Opens the held orders (kind "I", status "H") in the customer module's
    // order list.
    void OpenOrderList();
    // "Search By Order": the order picked in the lookup into the sale.
    void SelectOrder(bool fromAction);
    // The order's customer and lines into the sale. An order line whose item
    // is gone is left out and named to the cashier afterwards.
    void LoadOrder(const QString &orderId);

    struct TOrderLine {
        QString pluLinkId;
        Currency price, cost;
        double qty = 0;
    };

private:
    void TakeOrderCustomer(const QString &orderId, QString &customer, QString &level, bool &loaded);
    void AppendOrderLine(const TStockItem &item, const TOrderLine &orderLine, const QString &orderId,
                         const QString &customer, const QString &level, bool customerLoaded);
};

} // namespace screen
