// A member's sale on the demo data from end to end: the member chosen by its
// code, two waters rung up at the member's own price level, the tender in
// cash, and the stored sale holding the member, its discount and the points
// its items collect.
#include "ScreenFormFixture.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "shell/forms/LookupComp.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs one sale through the real form and then reads it back from the databases. Each modal dialog
// gets its answer object before the action that opens it, because the action is what brings the
// dialog up. The sale number is read from the open header before the tender and serves afterwards
// as the key of the stored rows. Front reads the sale tables, Stock the member's point balance.
const QString kWater = QStringLiteral("9555000010012"); // 1.40 at level 2, one point a bottle

class MemberSale : public ScreenFormFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO POS001"); }
    // The base class prepares the home first; the setting is then written into that home's own
    // Setup.ini.
    void PrepareHome(const QString &home) override {
        ScreenFormFixture::PrepareHome(home);
        // Points by the items sold.
        TIniFile(QDir(home).filePath(QStringLiteral("Office/Setup.ini")))
            .WriteString(QStringLiteral("POS"), QStringLiteral("POINT_CALCULATION"), QStringLiteral("1"));
    }
    QVariant Stock(const QString &sql, const QVariantList &params = {}) {
        return TDatabase::FindByAlias(QStringLiteral("dbGavStk"))->SelectValue(sql, params);
    }
};

TEST_F(MemberSale, TheMemberItsDiscountAndItsPointsAreStoredWithTheSale) {
    // Taken before the sale, so that the last check compares a difference and doesn't depend on
    // the balance the demo data starts with.
    const double pointsBefore =
        Stock(QStringLiteral("select CB_TPOINT from SAL_CUSTOMER_BAL where CB_CODE = 'M001'")).toDouble();
    {
        ModalAnswer<TfrmSelectCustomer> pick([](TfrmSelectCustomer &dlg) {
            dlg.dblcCust->setFocus();
            QTest::keyClicks(dlg.dblcCust, QStringLiteral("M001"));
            QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
        });
        form->RunAction(QStringLiteral("Select Customer"));
        Settle();
        ASSERT_TRUE(pick.Ran());
    }
    ASSERT_EQ(Header().FieldByName("SALES_CUSTOMERID")->AsString(), QStringLiteral("M001")) << Messages().toStdString();
    Scan(kWater);
    Scan(kWater);
    ASSERT_DOUBLE_EQ(Header().FieldByName("SALES_QTY")->AsFloat(), 2.0) << Messages().toStdString();
    // Kept now, while the header still shows this sale; the queries after the tender look the rows
    // up by it.
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();

    // The goods come to 2 x 1.40 = 2.80, less 0.28 discount = 2.52, so the amount keyed covers
    // them.
    ModalAnswer<TfrmPaymtClose> pay([](TfrmPaymtClose &d) {
        for (QChar k : QStringLiteral("1000")) QTest::mouseClick(d.KeypadKey(QString(k)), Qt::LeftButton);
        QTest::keyClick(d.lbPayment, Qt::Key_Return);
    });
    form->RunAction(QStringLiteral("Tender"));
    Settle();
    ASSERT_TRUE(pay.Ran());

    // The column name goes into the SQL text because a name can't be bound; the sale number is
    // bound as a parameter.
    auto sale = [&](const char *field) {
        return Front(QStringLiteral("select %1 from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and "
                                    "SALES_TRANSNO = ?")
                         .arg(QString::fromLatin1(field)),
                     {trans});
    };
    EXPECT_EQ(sale("SALES_STATUS").toString().trimmed(), QStringLiteral("NS")) << Messages().toStdString();
    EXPECT_EQ(sale("SALES_CUSTOMERID").toString().trimmed(), QStringLiteral("M001"));
    EXPECT_EQ(sale("SALES_PRICELVL").toString().trimmed(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(sale("SALES_SUBTOTALDISCPCN").toDouble(), 10.0);
    EXPECT_EQ(sale("SALES_DISCCODE").toString().trimmed(), QStringLiteral("10%"));
    // 10 % of the two bottles at 1.40.
    EXPECT_NEAR(sale("SALES_SUBTOTALDISCMNY").toDouble(), 0.28, 1e-9);
    // Summed over the lines, so it holds whether the two bottles share one line or have one each:
    // 2 x 1 point = 2.
    EXPECT_DOUBLE_EQ(Front(QStringLiteral("select sum(SDTL_TOT_POINT_COLLECT) from POS_SALESDTL where SDTL_TRANSNO = ? "
                                          "and SDTL_CTRNO = 'C01'"),
                           {trans})
                         .toDouble(),
                     2.0);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("select CB_TPOINT from SAL_CUSTOMER_BAL where CB_CODE = 'M001'")).toDouble(),
                     pointsBefore + 2.0);
}

} // namespace
