// The redemption screen started from the sales screen, shown offscreen: a
// cashier keys the customer, "3*" and Enter, picks the chocolate bar from the
// item list, and REDEEM with the cash part paid in the fast-track dialog
// stores the redemption and takes the points off. A sale with lines refuses
// to start it.

#include "support/ScreenFormFixture.h"

#include "payment/forms/fm_Redeem.h"
#include "payment/forms/fm_RedeemPymt.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/u_SysUtil.h"
#include "support/OverrideAnswers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QTableView>

namespace {

QString L(const char *text) { return QString::fromLatin1(text); }

void TypeInto(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class RedemptionForm : public ScreenFormFixture {
protected:
    QString Rights() const override { return L("POSLGI POSLGO VOIDIT VOIDAL REFUND POS004"); }

    double Points() {
        return TDatabase::FindByAlias(L("dbGavStk"))
            ->SelectValue(L("select CB_TPOINT from SAL_CUSTOMER_BAL where CB_CODE = 'T001'"))
            .toDouble();
    }
};

TEST_F(RedemptionForm, QuantityPrefixThenPickedItemIsRedeemed) {
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();
    double qtyOnScreen = 0, pointsOnScreen = 0;
    QString prefixBeforeList;
    ModalAnswer<TfrmLookupDlg> list([](TfrmLookupDlg &dlg) {
        ASSERT_TRUE(dlg.DataSet()->Locate(L("M_PLUCODE"), L("1004")));
        dlg.PressOK();
    });
    ModalAnswer<Tfm_RedeemPymt> cash([](Tfm_RedeemPymt &dlg) {
        // The cash due is proposed; OK takes it.
        EXPECT_EQ(dlg.cedPrice->text(), L("3.00"));
        dlg.OkClicked();
    });
    ModalAnswer<Tfm_Redeem> screen(std::vector<ModalAnswer<Tfm_Redeem>::Step>{
        [](Tfm_Redeem &dlg) { TypeInto(dlg.lcdCust, L("T001")); },
        [&prefixBeforeList](Tfm_Redeem &dlg) {
            dlg.lcdRedeem->setFocus();
            QTest::keyClicks(dlg.lcdRedeem, L("3*"));
            prefixBeforeList = dlg.lcdRedeem->text();
            QTest::keyClick(dlg.lcdRedeem, Qt::Key_Return);
        },
        [&](Tfm_Redeem &dlg) {
            TDataSet &lines = dlg.Logic().Sale().tblPointDtl;
            qtyOnScreen = lines.IsEmpty() ? 0 : lines.FieldByName("SDTL_QTY")->AsFloat();
            pointsOnScreen = dlg.Logic().Sale().RedeemPointTotal;
            dlg.bbtnok->click();
        }});
    ASSERT_TRUE(form->RunAction(L("Customer Redemption")));
    Settle();
    EXPECT_TRUE(screen.Ran());
    EXPECT_TRUE(list.Ran());
    EXPECT_TRUE(cash.Ran());
    EXPECT_EQ(prefixBeforeList, L("3*"));
    EXPECT_EQ(qtyOnScreen, 3);
    EXPECT_EQ(pointsOnScreen, 300);
    EXPECT_FALSE(screen.closedLeftOver) << Messages().toStdString();
    EXPECT_EQ(Front(L("select SALES_STATUS from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString(), L("RD"));
    EXPECT_EQ(Front(L("select SDTL_QTY from POS_SALESDTL where SDTL_TRANSNO = ?"), {trans}).toDouble(), 3);
    EXPECT_EQ(Front(L("select PYMT_PAYAMT from POS_PAYMENT where PYMT_TRANSNO = ?"), {trans}).toDouble(), 3);
    EXPECT_EQ(Points(), 200);
    // The sales screen goes on with a new sale.
    EXPECT_NE(Header().FieldByName("SALES_TRANSNO")->AsInteger(), trans);
}

TEST_F(RedemptionForm, SaleWithLinesRefusesToStartIt) {
    Scan(L("9555000010012"));
    ASSERT_FALSE(Lines().IsEmpty());
    ModalAnswer<Tfm_Redeem> screen;
    ASSERT_TRUE(form->RunAction(L("Customer Redemption")));
    Settle();
    EXPECT_FALSE(screen.Ran());
    // A sale waiting for its payment is refused before its lines are looked at.
    EXPECT_TRUE(Messages().contains(L("Incomplete Payment !"))) << Messages().toStdString();
    EXPECT_EQ(Points(), 500);
}

TEST_F(RedemptionForm, RefusedRightOpensNoScreen) {
    SysSettings().Session.UserRights = QStringList{L("POSLGI POSLGO")};
    QStringList asked;
    AnswerOverrides([&asked](const QString &, const QString &code, QString &) {
        asked << code;
        return false;
    });
    ModalAnswer<Tfm_Redeem> screen;
    ASSERT_TRUE(form->RunAction(L("Customer Redemption")));
    Settle();
    EXPECT_FALSE(screen.Ran());
    EXPECT_EQ(asked, QStringList{L("POS004")});
    EXPECT_EQ(Points(), 500);
}

// All VOID on the redemption screen stores the redemption voided and prints
// its ALL VOID slip on the receipt printer: the demo home's printer file.
TEST_F(RedemptionForm, AllVoidPrintsTheVoidSlipOnThePrinter) {
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();
    // The port is a file of the home.
    const QString port = QFileInfo(SysSettings().Devices.PrinterPort).isRelative()
                             ? SysSettings().Paths.AppPath + SysSettings().Devices.PrinterPort
                             : SysSettings().Devices.PrinterPort;
    QFile::remove(port);
    ModalAnswer<TfrmLookupDlg> list([](TfrmLookupDlg &dlg) {
        ASSERT_TRUE(dlg.DataSet()->Locate(L("M_PLUCODE"), L("1004")));
        dlg.PressOK();
    });
    ModalAnswer<Tfm_Redeem> screen(std::vector<ModalAnswer<Tfm_Redeem>::Step>{
        [](Tfm_Redeem &dlg) { TypeInto(dlg.lcdCust, L("T001")); },
        [](Tfm_Redeem &dlg) { TypeInto(dlg.lcdRedeem, L("1*")); }, [](Tfm_Redeem &dlg) { dlg.BitBtn2->click(); }});
    ASSERT_TRUE(form->RunAction(L("Customer Redemption")));
    Settle();
    ASSERT_TRUE(screen.Ran());
    ASSERT_TRUE(list.Ran());
    EXPECT_FALSE(screen.closedLeftOver) << Messages().toStdString();
    ASSERT_EQ(Front(L("select SALES_STATUS from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString(), L("AV"));

    QFile printer(port);
    ASSERT_TRUE(printer.open(QIODevice::ReadOnly)) << "nothing reached " << port.toStdString();
    const QString printed = QString::fromLatin1(printer.readAll());
    EXPECT_TRUE(printed.contains(L("**   ALL VOID   **"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(L("REC. NO. "))) << printed.toStdString();
    EXPECT_EQ(Points(), 500) << "a voided redemption takes no points";
}
