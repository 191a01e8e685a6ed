#pragma once
// The sale module created as the sales screen creates it, on the demo home
// with cashier C01 on shift S1 at counter S01/C01, and the few steps a
// payment screen takes to conclude a sale.
#include "SaleFixture.h"

#include "promotions/dm_FCustomer.h"

#include <memory>

class SaleCoreFixture : public SaleFixture {
protected:
    SaleCoreFixture() {
        su->UserID = QStringLiteral("C01");
        su->ShiftCode = QStringLiteral("S1");
        su->CounterCode = QStringLiteral("C01");
        su->DefaultPriceLevel = QStringLiteral("1");
    }
    ~SaleCoreFixture() override {
        dm.reset();
        cust.reset();
    }

    // Creates the modules; the test may change the databases and settings
    // before.
    TdmKELV &Create() {
        cust = std::make_unique<TdmFCustomer>();
        dm = std::make_unique<TdmKELV>();
        dm->DataModuleCreate();
        return *dm;
    }

    void AddLine(const QString &plu, double qty, double price, bool discountable = true) {
        TDataSet &l = dm->TblSalesDtl;
        l.Append();
        l.FieldByName("SDTL_PLUNO")->SetAsString(plu);
        l.FieldByName("SDTL_SHORTDESC")->SetAsString("ITEM " + plu);
        l.FieldByName("SDTL_PLULINKID")->SetAsString("L" + plu);
        l.FieldByName("SDTL_ITEMTYPE")->SetAsString("NM");
        l.FieldByName("SDTL_QTY")->SetAsFloat(qty);
        l.FieldByName("SDTL_SELLPRICE")->SetAsFloat(price);
        l.FieldByName("SDTL_NETPRICE")->SetAsCurrency(Currency::FromDouble(qty * price));
        l.FieldByName("SDTL_DISCOUNTABLE")->SetAsString(discountable ? "T" : "F");
        l.Post();
    }

    // The header's totals from its lines, as the line posting keeps them.
    void Total() {
        Currency gross, discountable;
        double qty = 0;
        TDataSet &l = dm->TblSalesDtl;
        for (l.First(); !l.Eof(); l.Next()) {
            gross += l.FieldByName("SDTL_NETPRICE")->AsCurrency();
            if (l.FieldByName("SDTL_DISCOUNTABLE")->AsString() == "T")
                discountable += l.FieldByName("SDTL_NETPRICE")->AsCurrency();
            qty += l.FieldByName("SDTL_QTY")->AsFloat();
        }
        TDataSet &h = dm->tblSales;
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName("SALES_QTY")->SetAsFloat(qty);
        h.FieldByName("SALES_DISCOUNTABLEAMT")->SetAsCurrency(discountable);
        h.FieldByName("SALES_GROSS")->SetAsCurrency(gross);
    }

    void Pay(double amount, double roundAdj = 0, const QString &code = "CS") {
        TDataSet &p = dm->tblsPymt;
        p.Append();
        p.FieldByName("PYMT_PAYBYCODE")->SetAsString(code);
        p.FieldByName("PYMT_MASTCODE")->SetAsString(code);
        p.FieldByName("PYMT_PAYAMT")->SetAsFloat(amount);
        p.FieldByName("PYMT_ROUND_ADJ")->SetAsFloat(roundAdj);
        p.Post();
    }

    // Finalise, write, mark completed and start the next sale.
    int Conclude() {
        const int trans = dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
        dm->FinaliseSale(dm->tblSales.FieldByName("SALES_STATUS")->AsString());
        dm->tblSales.Post();
        dm->SetSaleCompleted("F", "NS");
        dm->StartNextSale();
        return trans;
    }

    // One whole cash sale of the given lines (price each, quantity 1).
    int CashSale(std::initializer_list<double> prices) {
        dm->StartNextSale();
        int i = 0;
        Currency total;
        for (double p : prices) {
            AddLine(QStringLiteral("P%1").arg(++i), 1, p);
            total += Currency::FromDouble(p);
        }
        Total();
        Pay(total.ToDouble());
        return Conclude();
    }

    int CounterTrans() {
        return Count("select CTR_TRANSNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'");
    }
    int CounterRcpt() {
        return Count("select CTR_RCPTNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'");
    }

    std::unique_ptr<TdmFCustomer> cust;
    std::unique_ptr<TdmKELV> dm;
};
