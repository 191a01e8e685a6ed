#pragma once
// A held stock order (a stock document of kind "I" kept in the stock
// database) turned into the current sale: the order's customer becomes the
// sale's customer and every order line becomes a sale line at the order's
// price, cost and quantity, carrying the order's id in SDTL_STATUSDESC. The
// order itself is marked as taken when the sale is concluded.
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>

class TdmKELV;
class TDataSet;
struct TLookupSpec;

namespace screen {

class TSalesScreen;

struct TStockOrderHooks {
    // The order lookup over the open held-order list; true when an order
    // was picked, which is then the list's current row.
    std::function<bool(TLookupSpec &spec)> PickOrder;
};

class TStockOrder {
public:
    explicit TStockOrder(TSalesScreen &screen);

    TSalesScreen &Screen;
    TdmKELV &Sale;
    TStockOrderHooks Hooks;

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
    void AppendOrderLine(const TOrderLine &orderLine, const QString &orderId, const QString &customer,
                         const QString &level, bool customerLoaded);
};

} // namespace screen
