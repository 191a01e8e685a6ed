#pragma once
// The sale module on the demo till (cashier C01 at S01/C01, 10 March 2026)
// with an empty sale, and the sales value discounts of a test written into
// the application database.
#include "support/SaleCoreFixture.h"

#include "platform/data/Database.h"
#include "screen/SalesValueDiscount.h"

#include <QStringList>
#include <vector>

// Demo items: water is taxed (6 % on top), bread is not.
inline const QString kWater = QStringLiteral("9555000010012");
inline const QString kBread = QStringLiteral("9555000010029");

struct DiscountDef {
    QString code;
    QString reward = QStringLiteral("D");       // "D" discount, "P" price
    QString collective = QStringLiteral("Amt"); // "Amt", "Pct"
    double amount = 0;                          // the amount or percent
    double price = 0;                           // the group's price ("P")
    QString qualify = QStringLiteral("Q");
    double qualifyValue = 0;
    double groupQty = 0, groupOfQty = 0;
    QStringList items = {}; // PLU codes (M_FAMILY); none: the whole sale
    int priority = 1;
};

class SalesDiscFixture : public SaleCoreFixture {
protected:
    // The tax master's slots as the sales screen sets them up when it is
    // made: water's 6 % is then charged on its lines.
    void SetUp() override {
        Create();
        TdmKELV::RebuildTaxIni();
        dm->StartNextSale();
    }
    void TearDown() override { TdmFCustomer::TaxMode = 0; }

    void Define(const DiscountDef &d) {
        App("insert into MAS_SALESDISC (M_SALESDISC, M_SALESDISC_TYPE, M_SHORTDESC, M_DATE_START, M_DATE_END, "
            "M_PRIORITY, M_CUSTOMER_CLASS, M_REWARD_TYPE, M_REWARD_PRICE, M_COLLECTIVE_TYPE, M_COLLECTIVE_AMT) "
            "values (?, 'S', ?, '2026-03-10', '2026-03-10', ?, 'NONE', ?, ?, ?, ?)",
            {d.code, "DISC " + d.code, d.priority, d.reward, d.price, d.collective, d.amount});
        App("insert into MAS_SALESDISC_GROUP (M_SALESDISC, M_QUALIFY_TYPE, M_QUALIFY_VALUE, M_QUALIFY_QTY, "
            "M_QUALIFY_OF_QTY) values (?, ?, ?, ?, ?)",
            {d.code, d.qualify, d.qualifyValue, d.groupQty, d.groupOfQty});
        int seq = 0;
        for (const QString &plu : d.items)
            App("insert into MAS_SALESDISC_ITEM (M_SALESDISC, M_SEQ, M_FAMILY) values (?, ?, ?)", {d.code, ++seq, plu});
    }

    // The item at an open price, as a new line.
    void SellAt(const QString &barcode, double price, double qty = 1, bool discountable = true) {
        const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", barcode);
        ASSERT_TRUE(item && item->HasLevelPrice);
        dm->AddItemLine(*item, qty, "F", "", price, 0, false, discountable);
    }
    // A discount of money already on the last line.
    void DiscountLastLine(double amount) {
        TDataSet &l = dm->TblSalesDtl;
        l.Last();
        l.Edit();
        l.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(amount);
        l.Post();
    }

    // The day's discounts the sale qualifies for.
    QStringList Listed() {
        screen::TSalesValueDiscount d(*dm);
        d.OpenDiscountList();
        d.FindQualifyingDiscounts();
        return d.QualifyingCodes;
    }
    void Apply(const QString &code) {
        screen::TSalesValueDiscount d(*dm);
        d.OpenDiscountList();
        d.FindQualifyingDiscounts();
        ASSERT_TRUE(d.LocateCode(code)) << code.toStdString();
        d.Apply();
    }

    std::vector<double> LineValues(const char *field) {
        std::vector<double> v;
        TDataSet &l = dm->TblSalesDtl;
        for (l.First(); !l.Eof(); l.Next()) v.push_back(l.FieldByName(field)->AsCurrency().ToDouble());
        return v;
    }
    double Header(const char *field) { return dm->tblSales.FieldByName(field)->AsCurrency().ToDouble(); }

    int WorkRows(const QString &where, const QVariantList &params = {}) {
        return Front().SelectValue("select count(*) from PRCS_PROMOTION where " + where, params).toInt();
    }
};
