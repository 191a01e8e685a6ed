// A held stock order into the sale on the demo till: its customer and lines,
// an order line whose item is gone, and the refusals.
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"
#include "support/OrderRows.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "screen/StockOrder.h"
#include "platform/data/LookupRoutines.h"
#include "support/OverrideAnswers.h"

namespace {

// Each test starts from the held order ORD1 written in SetUp and an answer for the lookup window
// held in `pick`. The flags and `pick` are the knobs; `lookups` tells a refusal before the window
// (0) from a window closed without a choice (1).
class OrderTest : public ScreenLogicFixture {
protected:
    QString Rights() const override { return S("SEARCH"); }
    // Copies the flags into the settings, so a derived class has to change its flag before calling
    // this one; a flag set afterwards would not reach them.
    void ChangeSettings() override {
        settings.EnableOrderPurchase = enableOrders;
        settings.EnjoyCustDiscForOrder = customerDiscount;
    }

    void SetUp() override {
        ScreenLogicFixture::SetUp();
        TDatabase &stock = *TDatabase::FindByAlias(S("dbGavStk"));
        order_rows::EnsureOrderColumns(stock);
        order = std::make_unique<screen::TStockOrder>(*screen, dialogs);
        // Stands in for the cashier at the order window. An empty `pick` closes it without a
        // choice; otherwise the table is moved to that order, and an order not in the list also
        // counts as no choice.
        dialogs.pickFromLookup = [this](TLookupSpec &spec) {
            ++lookups;
            lookupCaption = spec.Settings.Caption;
            return !pick.isEmpty() && spec.LookupTable->Locate(S("S_ID"), pick);
        };
        customer = AppValue(S("select first 1 M_CODE from MAS_CUSTOMER order by M_CODE")).toString().trimmed();
        // The 5 here is what OrderDiscountTest expects back as "5%"; with the setting off the same
        // customer must give no discount.
        App(S("update MAS_CUSTOMER set M_DISCOUNT = 5 where M_CODE = ?"), {customer});
        // Order lines refer to items by link, not by bar code, so the links are looked up first.
        water = LinkOf(S("9555000010012"));
        bread = LinkOf(S("9555000010029"));
        // Held order ORD1: water 2 at 1.10, an item since removed, bread 1 at
        // 2.35.
        order_rows::AddOrder(stock, S("ORD1"), customer);
        order_rows::AddOrderLine(stock, S("ORD1"), 1, water, 1.10, 0.80, 2);
        // Placed between two good lines, so the bread after it shows that loading goes on past the
        // gap.
        order_rows::AddOrderLine(stock, S("ORD1"), 2, S("GONE-ITEM"), 9.99, 5.00, 1);
        order_rows::AddOrderLine(stock, S("ORD1"), 3, bread, 2.35, 1.50, 1);
    }
    void TearDown() override {
        // Built on the fixture's screen, so it goes before the fixture is taken down.
        order.reset();
        ScreenLogicFixture::TearDown();
    }

    QString LinkOf(const QString &barcode) {
        return AppValue(S("select M_PLULINKID from MAS_STOCK where M_BARCODE = ?"), {barcode}).toString();
    }
    // Each line: link | qty | price | cost | order id.
    QStringList LineRows() {
        QStringList rows;
        TDataSet &l = Lines();
        // Walks the sale's own line table and leaves it at the end; a test reading a field
        // afterwards must position it again. The numbers come out without trailing zeros, so 1.10
        // reads as "1.1".
        for (l.First(); !l.Eof(); l.Next())
            rows << QStringList{l.FieldByName(S("SDTL_PLULINKID"))->AsString().trimmed(),
                                QString::number(l.FieldByName(S("SDTL_QTY"))->AsFloat()),
                                QString::number(l.FieldByName(S("SDTL_SELLPRICE"))->AsFloat()),
                                QString::number(l.FieldByName(S("SDTL_UNITCOST"))->AsFloat()),
                                l.FieldByName(S("SDTL_STATUSDESC"))->AsString().trimmed()}
                        .join(QLatin1Char('|'));
        return rows;
    }
    QString Header(const char *field) { return till->sale->tblSales.FieldByName(S(field))->AsString().trimmed(); }

    bool enableOrders = true, customerDiscount = false;
    std::unique_ptr<screen::TStockOrder> order;
    QString pick = S("ORD1");
    int lookups = 0;
    QString lookupCaption, customer, water, bread;
};

// The order's lines at its own prices, costs and quantities, each naming the
// order; the line whose item is gone is left out and named to the cashier.
TEST_F(OrderTest, OrderWithAMissingItemBecomesTheSaleAndNamesTheGap) {
    order->SelectOrder(true);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(lookupCaption, S("Lookup"));
    EXPECT_EQ(LineRows(), (QStringList{water + S("|2|1.1|0.8|ORD1"), bread + S("|1|2.35|1.5|ORD1")}))
        << Messages().toStdString();
    EXPECT_EQ(order->MissingItems, QStringList{S("GONE-ITEM")});
    EXPECT_TRUE(Messages().contains(S("GONE-ITEM"))) << Messages().toStdString();
    EXPECT_TRUE(order->OrderLoaded);
    EXPECT_EQ(Header("SALES_CUSTOMERID"), customer);
    // Without ENJOY_CUSTDISC_FOR_ORDER the customer's discount stays off.
    EXPECT_EQ(Header("SALES_DISCCODE"), QString());
    // LineRows left the table past the last line.
    Lines().First();
    EXPECT_EQ(Lines().FieldByName(S("SDTL_SALES_CUSTOMERID"))->AsString().trimmed(), customer);
    // 2.20 for the water plus 2.35 for the bread makes 4.55; the 9.99 of the missing item is not
    // in it.
    EXPECT_DOUBLE_EQ(till->sale->tblSales.FieldByName(S("SALES_NETSALES"))->AsFloat(), 2 * 1.10 + 2.35);
}

TEST_F(OrderTest, PickingTheOrderAgainOnAnOrderSaleAppendsItsLinesAgain) {
    order->SelectOrder(true);
    order->SelectOrder(true);
    // Two lines are found per pick, and the second pick adds new lines rather than raising the
    // quantities of the first.
    EXPECT_EQ(LineRows().size(), 4);
}

class OrderDiscountTest : public OrderTest {
protected:
    void ChangeSettings() override {
        customerDiscount = true;
        OrderTest::ChangeSettings();
    }
};

TEST_F(OrderDiscountTest, CustomerDiscountGoesToTheSaleWhenSet) {
    order->SelectOrder(true);
    EXPECT_EQ(Header("SALES_DISCCODE"), S("5%"));
    EXPECT_EQ(Header("SALES_DISCDESC"), S("Cust. Discount 5%"));
    EXPECT_EQ(Header("SALES_SUBDISCTYPE"), S("DP"));
}

class OrderOffTest : public OrderTest {
protected:
    void ChangeSettings() override {
        enableOrders = false;
        OrderTest::ChangeSettings();
    }
};

TEST_F(OrderOffTest, WithOrderPurchaseOffNothingHappens) {
    // Drops anything said during setup, so the empty check below covers SelectOrder alone.
    script.Clear();
    order->SelectOrder(true);
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(Lines().IsEmpty());
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(OrderTest, RefusedOnASaleWithOrdinaryLines) {
    const std::optional<TStockItem> item = till->sale->FindItemWithPrices(S("M_BARCODE"), S("9555000010012"));
    ASSERT_TRUE(item && item->HasLevelPrice);
    till->sale->AddItemLine(*item, 1, S("F"), QString(), 0, 0, true, true);
    order->SelectOrder(true);
    EXPECT_EQ(script.LastText(), S("Order select function is allowed at this moment !"));
    // The refusal comes before the window opens, and the one ordinary line stays.
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(LineRows().size(), 1);
}

TEST_F(OrderTest, RefusedSearchRightShowsNoLookup) {
    SysSettings().Session.UserRights = QStringList{};
    // With the right missing, the supervisor's refusal is needed too for the call to abort.
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    EXPECT_TRUE(Aborted([&] { order->SelectOrder(true); }));
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(Lines().IsEmpty());
}

TEST_F(OrderTest, CancelledLookupChangesNothing) {
    pick.clear();
    order->SelectOrder(true);
    // The window did open, unlike in the refusals; only the choice was missing.
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(Lines().IsEmpty());
    EXPECT_FALSE(order->OrderLoaded);
}

} // namespace
