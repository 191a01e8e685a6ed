// The non-found item through the sales screen: its right with the
// supervisor override, the dialog filled in by keys as the cashier does,
// and the new item rung up on the sale once it is written.
#include "support/ScreenFormFixture.h"
#include "screen/SalesScreen.h"
#include "screen/forms/dlg_NPLU.h"
#include "support/OverrideAnswers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace {

class NonFoundItemForm : public ScreenFormFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO NONPLU"); }
    // A new item has no stock yet; this shop sells what it has not counted.
    void FormMade() override { form->Sale().Settings.ItemIndicatorBelowStockNoSell = false; }

    // Runs the function; the dialog, when it opens, is handed to fill, which
    // ends it (OK or Esc).
    void Run(const std::function<void(TdlgNPLU *)> &fill) {
        ModalAnswer<TdlgNPLU> answer([&fill](TdlgNPLU &dlg) {
            QApplication::setActiveWindow(&dlg);
            dlg.activateWindow();
            fill(&dlg);
        });
        form->RunAction(QStringLiteral("Non Found PLU"));
        QTest::qWait(30);
        QApplication::processEvents();
        opened = answer.shown;
    }
    static void Key(QWidget *w, Qt::Key key) { QTest::keyClick(w, key); }
    static void Keys(QWidget *w, const QString &text) { QTest::keyClicks(w, text); }

    int Items(const QString &sku) {
        return AppValue(QStringLiteral("Select count(*) from MAS_STOCK Where M_PLUCODE = ?"), {sku}).toInt();
    }

    int opened = 0;
};

TEST_F(NonFoundItemForm, TheFilledDialogWritesTheItemAndRingsItUp) {
    QString copiedBarcode, price, cost;
    Run([&](TdlgNPLU *dlg) {
        EXPECT_EQ(dlg->Heading->text(), QStringLiteral("Non Found SKU"));
        dlg->wwDBEdit1->setFocus();
        Keys(dlg->wwDBEdit1, QStringLiteral("new7 "));
        Key(dlg->wwDBEdit1, Qt::Key_Return); // to the bar code, which takes the SKU
        copiedBarcode = dlg->wwDBEdit2->text();
        Keys(dlg->wwDBEdit3, QStringLiteral("fresh juice"));
        EXPECT_TRUE(dlg->SelectDepartment(QStringLiteral("D02")));
        // Keyed in as on a cash register, grouping included.
        Keys(dlg->wwDBEdit4, QStringLiteral("125000"));
        price = dlg->wwDBEdit4->text();
        Keys(dlg->wwDBEdit5, QStringLiteral("800"));
        cost = dlg->wwDBEdit5->text();
        Key(dlg->wwDBEdit5, Qt::Key_Return); // OK
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(copiedBarcode, QStringLiteral("NEW7"));
    EXPECT_EQ(price, QStringLiteral("1,250.00"));
    EXPECT_EQ(cost, QStringLiteral("8.00"));
    ASSERT_EQ(Items(QStringLiteral("NEW7")), 1) << script.Texts().join(" | ").toStdString();
    ASSERT_EQ(Lines().RecordCount(), 1) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Lines().FieldByName("SDTL_PLUNO")->AsString(), QStringLiteral("NEW7"));
    EXPECT_EQ(Lines().FieldByName("SDTL_SHORTDESC")->AsString(), QStringLiteral("FRESH JUICE"));
    EXPECT_NEAR(Lines().FieldByName("SDTL_SELLPRICE")->AsFloat(), 1250.0, 1e-9);
    EXPECT_EQ(form->lcdSearchCode->text(), QString());
}

TEST_F(NonFoundItemForm, ARefusedEntryKeepsTheDialogOpenForCorrection) {
    bool openAfterRefusal = false;
    QString keptBarcode;
    Run([&](TdlgNPLU *dlg) {
        Keys(dlg->wwDBEdit2, QStringLiteral("8880000000028"));
        Keys(dlg->wwDBEdit1, QStringLiteral("1001")); // an item's code
        dlg->wwDBEdit1->setFocus();
        dlg->wwDBEdit3->setFocus(); // leaving the SKU: the typed bar code stays
        keptBarcode = dlg->wwDBEdit2->text();
        Keys(dlg->wwDBEdit3, QStringLiteral("JAM"));
        dlg->SelectDepartment(QStringLiteral("D01"));
        Keys(dlg->wwDBEdit4, QStringLiteral("300"));
        dlg->pnlOK->click();
        openAfterRefusal = dlg->isVisible();
        dlg->wwDBEdit1->setText(QStringLiteral("NEW8"));
        dlg->pnlOK->click();
    });
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(keptBarcode, QStringLiteral("8880000000028"));
    EXPECT_TRUE(script.Texts().join("|").contains(QStringLiteral("Error : Item Code Already Exist !")));
    EXPECT_EQ(Items(QStringLiteral("NEW8")), 1);
    // Looked up by bar code, the SKU alone finds no item: the code field
    // reports it and the sale stays as it was.
    EXPECT_EQ(Lines().RecordCount(), 0);
}

TEST_F(NonFoundItemForm, EscapeLeavesTheSaleAndTheItemMasterAlone) {
    Run([&](TdlgNPLU *dlg) {
        Keys(dlg->wwDBEdit1, QStringLiteral("NEW9"));
        Key(dlg->wwDBEdit1, Qt::Key_Escape);
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Items(QStringLiteral("NEW9")), 0);
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(NonFoundItemForm, WithoutTheRightASupervisorIsAskedAndARefusalOpensNothing) {
    SysSettings().Session.UserRights = QStringList{QStringLiteral("POSLGI POSLGO")};
    QStringList asked;
    AnswerOverrides([&asked](const QString &caption, const QString &code, QString &supervisor) {
        asked << caption + QLatin1Char('/') + code;
        supervisor = QStringLiteral("SUP01");
        return asked.size() == 2; // refused first, approved the second time
    });
    auto fill = [](TdlgNPLU *dlg) {
        Keys(dlg->wwDBEdit1, QStringLiteral("NEW5"));
        Keys(dlg->wwDBEdit2, QStringLiteral("NEW5"));
        Keys(dlg->wwDBEdit3, QStringLiteral("TEA"));
        dlg->SelectDepartment(QStringLiteral("D01"));
        Keys(dlg->wwDBEdit4, QStringLiteral("200"));
        dlg->pnlOK->click();
    };
    Run(fill);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Invalid User Level On Module Access !")});
    EXPECT_EQ(Items(QStringLiteral("NEW5")), 0);

    Run(fill);
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Supervisor Override - Non Found PLU/NONPLU")));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Items(QStringLiteral("NEW5")), 1);
    ASSERT_EQ(Lines().RecordCount(), 1) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Lines().FieldByName("SDTL_PLUNO")->AsString(), QStringLiteral("NEW5"));
}

TEST_F(NonFoundItemForm, StartedGstRefusesBeforeTheRightAndTheDialog) {
    SysSettings().Session.UserRights = QStringList{QStringLiteral("POSLGI POSLGO")};
    bool asked = false;
    AnswerOverrides([&asked](const QString &, const QString &, QString &) {
        asked = true;
        return true;
    });
    form->Screen().Settings.StartGst = true;
    Run([](TdlgNPLU *dlg) { dlg->reject(); });
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(asked);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("NPLU not allow - GST Started.")});
}

} // namespace
