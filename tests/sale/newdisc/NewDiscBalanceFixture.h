#pragma once
// A sale on the demo till with the promotion engine over it, and the
// engine's working rows and linked sale lines written directly, so the
// balances and discounts can be checked without the item entry.
#include "HeaderEqualsLines.h"
#include "support/SaleCoreFixture.h"

#include "platform/data/Database.h"
#include "sale/dm_NewSalesDisc.h"

#include <map>
#include <memory>

struct BalPromoDef {
    QString code;                             // ten digits
    QString kind = QStringLiteral("I");       // "I", "O", "S"
    QString promType = QStringLiteral("PO");  // "PO", "PWP"
    QString reward = QStringLiteral("D");     // "D" discount, "P" price
    QString discType = QStringLiteral("PCT"); // "PCT", "AMT"
    double discAmt = 0;                       // percent or amount
    double rewardAmt = 0;                     // the reward price
    QString qualify = QStringLiteral("Q");    // "Q", "V"
    int minQty = 0, maxQty = 0;
    double target = 0;
    QString link; // kind "O" only
    int priority = 1;
};

class NewDiscBalanceFixture : public SaleCoreFixture {
protected:
    void SetUp() override {
        Start();
        engine = std::make_unique<TdmNewSalesDisc>(*dm);
    }
    void TearDown() override { engine.reset(); }

    QVariantList SaleKey() {
        return {dm->tblSales.FieldByName("SALES_STORE")->AsString(),
                dm->tblSales.FieldByName("SALES_CTRNO")->AsString(),
                dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger()};
    }

    void Promo(const BalPromoDef &p) {
        QVariantList v = SaleKey();
        v << p.link << p.priority << p.promType << p.code << ("PROMO " + p.code) << ("P" + p.code.right(4)) << p.kind
          << p.reward << p.rewardAmt << p.discType << p.discAmt << p.qualify << p.minQty << p.maxQty << p.target;
        Front().ExecSQL("insert into PRCS_SALESDISC (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_PLULINKID, PM_PRIORITY, "
                        "PM_LEVEL, PM_STATUS, PM_PROMTYPE, PM_PROMCODE, PM_DESC, PM_PROMDESC, PM_SALESDISCTYPE, "
                        "PM_REWARDTYPE, PM_REWARDAMT, PM_DISCTYPE, PM_DISCAMT, PM_QUALIFYTYPE, PM_MINQTY, PM_MAXQTY, "
                        "PM_TARGETVALUE) values (?, ?, ?, ?, ?, '1', 'NS', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        v);
    }

    // One unit of item plu in a promotion: its unit row and its sale line
    // (quantity 1, linked by code and row number). Returns the row number.
    int Unit(const QString &code, const QString &plu, double price, const QString &promType = "PO", double qty = 1) {
        const int rno = ++lastRno;
        QVariantList v = SaleKey();
        v << rno << code << ("L" + plu) << promType << qty << price << qty * price;
        Front().ExecSQL("insert into PRCS_SALESDISCDTL (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_RNO, PM_PROMCODE, "
                        "PM_PLULINKID, PM_PROMTYPE, PM_QTY, PM_SELLPRICE, PM_NETPRICE, PM_PLUPRICE, PM_PLUWEIGHT, "
                        "PM_DISCAMT) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', 0)",
                        v);
        TDataSet &l = till.AppendLine(plu, qty, price);
        l.FieldByName("SDTL_SURVEY4")->SetAsInteger(code.toInt());
        l.FieldByName("SDTL_SURVEY5")->SetAsInteger(rno);
        l.FieldByName("SDTL_CONS_FLAG")->SetAsString("F");
        l.Post();
        return rno;
    }
    void DropUnit(int rno) {
        Front().ExecSQL("delete from PRCS_SALESDISCDTL where PM_RNO = ?", {rno});
        ASSERT_TRUE(dm->TblSalesDtl.Locate("SDTL_SURVEY5", rno));
        dm->TblSalesDtl.Delete();
        dm->RecalcSaleTotals();
    }

    // A line outside any promotion.
    void Plain(const QString &plu, double price, double qty = 1) { AddLine(plu, qty, price); }

    // A field of the line of a unit row.
    double LineOf(int rno, const char *field) {
        EXPECT_TRUE(dm->TblSalesDtl.Locate("SDTL_SURVEY5", rno)) << rno;
        return dm->TblSalesDtl.FieldByName(field)->AsCurrency().ToDouble();
    }
    QString LineText(int rno, const char *field) {
        EXPECT_TRUE(dm->TblSalesDtl.Locate("SDTL_SURVEY5", rno)) << rno;
        return dm->TblSalesDtl.FieldByName(field)->AsString();
    }
    double Bal(const QString &code, const char *field) {
        return Front()
            .SelectValue(QString("select %1 from PRCS_SALESDISC where PM_PROMCODE = ?").arg(field), {code})
            .toDouble();
    }
    double Header(const char *field) { return dm->tblSales.FieldByName(field)->AsCurrency().ToDouble(); }

    void ExpectHeaderEqualsLines() {
        ::ExpectHeaderEqualsLines(*dm);
        EXPECT_EQ(dm->tblSales.FieldByName("SALES_NETSALES")->AsCurrency().Raw(),
                  dm->tblSales.FieldByName("SALES_GROSS")->AsCurrency().Raw());
    }

    std::unique_ptr<TdmNewSalesDisc> engine;
    int lastRno = 0;
};
