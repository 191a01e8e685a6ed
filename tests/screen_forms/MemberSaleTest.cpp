// A member's sale on the demo data from end to end: the member chosen by its
// code, two waters rung up at the member's own price level, the tender in
// cash, and the stored sale holding the member, its discount and the points
// its items collect.
#include "support/ScreenFormFixture.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "platform/forms/LookupComp.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.40 at level 2, one point a bottle

class MemberSale : public ScreenFormFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO POS001"); }
    void PrepareHome(const QString &home) override {
        ScreenFormFixture::PrepareHome(home);
        // Points by the items sold.
        TIniFile(QDir(home).filePath(QStringLiteral("Office/Setup.ini")))
            .WriteString(QStringLiteral("POS"), QStringLiteral("POINT_CALCULATION"), QStringLiteral("1"));
    }
    QVariant Stock(const QString &sql, const QVariantList &params = {}) {
        return TDatabase::FindByAlias(QStringLiteral("dbGavStk"))->SelectValue(sql, params);
    }
    // The member chosen by its code in the customer form.
    void PickMember(const QString &code) {
        ModalAnswer<TfrmSelectCustomer> pick([code](TfrmSelectCustomer &dlg) {
            dlg.dblcCust->setFocus();
            QTest::keyClicks(dlg.dblcCust, code);
            QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
        });
        form->RunAction(QStringLiteral("Select Customer"));
        Settle();
        ASSERT_TRUE(pick.Ran());
    }
    // Tender, 10.00 in cash; the sale is stored.
    void PayTenInCash() {
        ModalAnswer<TfrmPaymtClose> pay([](TfrmPaymtClose &d) {
            for (QChar k : QStringLiteral("1000")) QTest::mouseClick(d.KeypadKey(QString(k)), Qt::LeftButton);
            QTest::keyClick(d.lbPayment, Qt::Key_Return);
        });
        form->RunAction(QStringLiteral("Tender"));
        Settle();
        ASSERT_TRUE(pay.Ran());
    }
    // A field of the stored sale.
    QVariant Stored(int trans, const char *field) {
        return Front(QStringLiteral("select %1 from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and "
                                    "SALES_TRANSNO = ?")
                         .arg(QString::fromLatin1(field)),
                     {trans});
    }
};

TEST_F(MemberSale, TheMemberItsDiscountAndItsPointsAreStoredWithTheSale) {
    const double pointsBefore =
        Stock(QStringLiteral("select CB_TPOINT from SAL_CUSTOMER_BAL where CB_CODE = 'M001'")).toDouble();
    ASSERT_NO_FATAL_FAILURE(PickMember(QStringLiteral("M001")));
    ASSERT_EQ(Header().FieldByName("SALES_CUSTOMERID")->AsString(), QStringLiteral("M001")) << Messages().toStdString();
    Scan(kWater);
    Scan(kWater);
    ASSERT_DOUBLE_EQ(Header().FieldByName("SALES_QTY")->AsFloat(), 2.0) << Messages().toStdString();
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();

    ASSERT_NO_FATAL_FAILURE(PayTenInCash());
    auto sale = [&](const char *field) { return Stored(trans, field); };
    EXPECT_EQ(sale("SALES_STATUS").toString().trimmed(), QStringLiteral("NS")) << Messages().toStdString();
    EXPECT_EQ(sale("SALES_CUSTOMERID").toString().trimmed(), QStringLiteral("M001"));
    EXPECT_EQ(sale("SALES_PRICELVL").toString().trimmed(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(sale("SALES_SUBTOTALDISCPCN").toDouble(), 10.0);
    EXPECT_EQ(sale("SALES_DISCCODE").toString().trimmed(), QStringLiteral("10%"));
    // 10 % of the two bottles at 1.40.
    EXPECT_NEAR(sale("SALES_SUBTOTALDISCMNY").toDouble(), 0.28, 1e-9);
    EXPECT_DOUBLE_EQ(Front(QStringLiteral("select sum(SDTL_TOT_POINT_COLLECT) from POS_SALESDTL where SDTL_TRANSNO = ? "
                                          "and SDTL_CTRNO = 'C01'"),
                           {trans})
                         .toDouble(),
                     2.0);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("select CB_TPOINT from SAL_CUSTOMER_BAL where CB_CODE = 'M001'")).toDouble(),
                     pointsBefore + 2.0);
}

// M001 (10 % off, level 2) with two waters at 1.40, taxed 6 % on top. The
// demo's tax is charged on the line's net price (basis 1 of the tax
// status), so the customer's discount does not lower it:
//   gross 2.80, discountable 2.80, discount 10 % of 2.80 = 0.28,
//   taxable 2.80, tax 2.80 x 6 % = 0.168 -> 0.17,
//   total 2.80 + 0.17 - 0.28 = 2.69.
// The screen shows that total from the moment the bottles are rung up, the
// stored sale and its receipt hold the same figures.
TEST_F(MemberSale, TheScreenShowsTheTotalTheMemberIsCharged) {
    const std::pair<const char *, double> figures[] = {{"SALES_GROSS", 2.80},
                                                       {"SALES_DISCOUNTABLEAMT", 2.80},
                                                       {"SALES_SUBTOTALDISCMNY", 0.28},
                                                       {"SALES_TAXABLEAMT1", 2.80},
                                                       {"SALES_TAX1", 0.17},
                                                       {"SALES_TAXAMT", 0.17},
                                                       {"SALES_NETSALES", 2.69}};
    ASSERT_NO_FATAL_FAILURE(PickMember(QStringLiteral("M001")));
    Type(QStringLiteral("2*") + kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 2.0);
    EXPECT_NEAR(Lines().FieldByName("SDTL_NETPRICE")->AsFloat(), 2.80, 1e-9);
    for (const auto &[field, value] : figures)
        EXPECT_NEAR(Header().FieldByName(QString::fromLatin1(field))->AsFloat(), value, 1e-9) << "on screen: " << field;
    EXPECT_EQ(form->dbNetSales->text(), QStringLiteral("2.69"));
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();

    ASSERT_NO_FATAL_FAILURE(PayTenInCash());
    ASSERT_EQ(Stored(trans, "SALES_STATUS").toString().trimmed(), QStringLiteral("NS")) << Messages().toStdString();
    for (const auto &[field, value] : figures)
        EXPECT_NEAR(Stored(trans, field).toDouble(), value, 1e-9) << "stored: " << field;
    // The customer's share of the discount sits on the line.
    EXPECT_NEAR(Front(QStringLiteral("select sum(SDTL_DISCSUBTOTAL) from POS_SALESDTL where SDTL_CTRNO = 'C01' and "
                                     "SDTL_TRANSNO = ?"),
                      {trans})
                    .toDouble(),
                0.28, 1e-9);

    const QStringList receipt =
        Stored(trans, "SALES_RCPT").toString().split(QRegularExpression(QStringLiteral("\\r?\\n")));
    const std::string shown = receipt.join(QLatin1Char('\n')).toStdString();
    auto line = [](const QString &label, const QString &amount) {
        return label + QString(40 - label.size() - amount.size(), QLatin1Char(' ')) + amount;
    };
    EXPECT_TRUE(receipt.contains(line(QStringLiteral("SUBTOTAL"), QStringLiteral("2.80")))) << shown;
    EXPECT_TRUE(receipt.contains(line(QStringLiteral("DISCOUNTABLE AMOUNT"), QStringLiteral("2.80"))));
    EXPECT_EQ(receipt.filter(QRegularExpression(QStringLiteral("^Cust\\. Discount 10% +- *0\\.28$"))).size(), 1);
    // The taxed subtotal is the gross less the discount.
    EXPECT_TRUE(receipt.contains(line(QStringLiteral("SUBTOTAL"), QStringLiteral("2.52"))));
    EXPECT_TRUE(receipt.contains(line(QStringLiteral("TAXABLE AMOUNT 1"), QStringLiteral("2.80"))));
    EXPECT_TRUE(receipt.contains(line(QStringLiteral("SALES TAX 6%"), QStringLiteral("0.17"))));
    EXPECT_EQ(receipt.filter(QRegularExpression(QStringLiteral("^<?TOTAL[ >]+2\\.69$"))).size(), 1) << shown;
}

// The totals panel over the same sale, in both layouts: the member's 0.28
// stands with the discount, so that gross less discount plus tax is the
// total the member is charged, while the subtotal stays the gross plus tax.
class MemberSaleTotals : public MemberSale, public ::testing::WithParamInterface<bool> {
protected:
    bool Touch() const override { return GetParam(); }
};

TEST_P(MemberSaleTotals, ThePanelShowsTheMembersDiscountAndItsFiguresAddUp) {
    ASSERT_NO_FATAL_FAILURE(PickMember(QStringLiteral("M001")));
    Type(QStringLiteral("2*") + kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    const bool touch = GetParam();
    QLabel *gross = touch ? form->dbTS_Gross : form->dbGross;
    QLabel *discount = touch ? form->dbTS_Discount : form->dbDiscount;
    QLabel *tax = touch ? form->dbTS_Tax[0] : form->dbTaxAmt;
    QLabel *subTotal = touch ? form->dbTS_SubTotal : form->dbSubTotal;
    QLabel *total = touch ? form->dbTS_NetSales : form->dbNetSales;
    EXPECT_EQ(gross->text(), QStringLiteral("2.80"));
    EXPECT_EQ(discount->text(), QStringLiteral("0.28")) << "the member's 10 %";
    EXPECT_EQ(tax->text(), QStringLiteral("0.17"));
    EXPECT_EQ(subTotal->text(), QStringLiteral("2.97")) << "gross plus tax";
    EXPECT_EQ(total->text(), QStringLiteral("2.69"));
    EXPECT_NEAR(gross->text().toDouble() - discount->text().toDouble() + tax->text().toDouble(),
                total->text().toDouble(), 1e-9);

    // A second bottle: the discount follows the lines.
    Scan(kWater);
    EXPECT_EQ(gross->text(), QStringLiteral("4.20"));
    EXPECT_EQ(discount->text(), QStringLiteral("0.42"));
    EXPECT_EQ(tax->text(), QStringLiteral("0.25")) << "4.20 x 6 % = 0.252";
    EXPECT_EQ(total->text(), QStringLiteral("4.03"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, MemberSaleTotals, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Touch" : "Keyboard");
                         });

// A shop that taxes the amount after the member's discount (position 12 of
// the tax status 3: the net price less the line's share of the discount):
// the shares go onto the lines at the tender key, and from there on the tax
// is 6 % of the 2.52 paid.
class MemberSaleTaxedAfterDiscount : public MemberSale {
protected:
    void BeforeForm() override {
        App(QStringLiteral("Update MAS_TAX set M_STATUS = '150020600003' Where M_CODE = 'TAX1'"));
    }
};

TEST_F(MemberSaleTaxedAfterDiscount, TheTenderChargesTheTaxOnTheDiscountedAmount) {
    ASSERT_NO_FATAL_FAILURE(PickMember(QStringLiteral("M001")));
    Type(QStringLiteral("2*") + kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(form->dbTaxAmt->text(), QStringLiteral("0.17")) << "the shares are not on the line yet";
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();

    ASSERT_NO_FATAL_FAILURE(PayTenInCash());
    ASSERT_EQ(Stored(trans, "SALES_STATUS").toString().trimmed(), QStringLiteral("NS")) << Messages().toStdString();
    EXPECT_NEAR(Stored(trans, "SALES_TAXABLEAMT1").toDouble(), 2.52, 1e-9);
    EXPECT_NEAR(Stored(trans, "SALES_TAX1").toDouble(), 0.15, 1e-9) << "2.52 x 6 % = 0.1512";
    EXPECT_NEAR(Stored(trans, "SALES_NETSALES").toDouble(), 2.67, 1e-9);
}

} // namespace
