#pragma once
// The sale module created as the sales screen creates it, on the demo home
// with cashier C01 on shift S1 at counter S01/C01, and the few steps a
// payment screen takes to conclude a sale.
#include "support/SaleFixture.h"

#include "promotions/dm_FCustomer.h"
#include "support/SaleViewDoubles.h"

#include <memory>

#include <gtest/gtest.h>

class SaleCoreFixture : public SaleFixture {
protected:
    SaleCoreFixture() : SaleFixture(SaleFixture::Options().DemoCashier()) {}

    // Creates the modules; the test may change the databases and settings
    // before.
    TdmKELV &Create() {
        TdmKELV &m = till.CreateSale();
        views.Attach(m);
        return m;
    }
    // The modules created and an empty sale started.
    TdmKELV &Start() {
        TdmKELV &m = Create();
        m.StartNextSale();
        return m;
    }
    // Finds the item by bar code and adds it as the sales screen does.
    void Sell(const QString &barcode, double qty = 1) {
        const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", barcode);
        ASSERT_TRUE(item && item->HasLevelPrice) << barcode.toStdString();
        dm->AddItemLine(*item, qty, "F", "", 0, 0, true, true);
    }

    void AddLine(const QString &plu, double qty, double price, bool discountable = true) {
        till.AddLine(plu, qty, price, discountable);
    }
    // The header's totals from its lines, as the line posting keeps them.
    void Total() { till.TotalFromLines(); }
    void Pay(double amount, double roundAdj = 0, const QString &code = "CS") { till.Pay(amount, roundAdj, code); }

    // Finalise, write, mark completed and start the next sale.
    int Conclude() { return Concluded(till.Write()); }

    // One whole cash sale of the given lines (price each, quantity 1).
    int CashSale(std::initializer_list<double> prices) { return Concluded(till.PostCashSale(prices)); }

    int CounterTrans() {
        return Count("select CTR_TRANSNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'");
    }
    int CounterRcpt() {
        return Count("select CTR_RCPTNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'");
    }

    std::unique_ptr<TdmFCustomer> &cust = till.customer;
    // The screens' answers the tests give the sale module.
    TestSaleViews views;
    std::unique_ptr<TdmKELV> &dm = till.sale;

private:
    int Concluded(int trans) {
        till.Complete();
        dm->StartNextSale();
        return trans;
    }
};
