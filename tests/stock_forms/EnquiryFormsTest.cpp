// The stock balance dialog and the serial-number screen on the demo till,
// offscreen: the grid's columns from Setting/SearchPluQtyField.txt with an
// unknown field reported once, the options greying what cannot be used, the
// refusals, the keys of the grid; the serial screen's inputs by enquiry
// type, Enter moving on or running, and a blank code keeping the answer.
#include "StockFormsFixture.h"
#include "platform/data/DataSetModel.h"
#include "stock/forms/dlg_StkBal.h"
#include "stock/forms/frm_SNEnq.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

QStringList Headers(const TDataSetModel *model, const QTableView *grid) {
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) out << model->headerData(c, Qt::Horizontal).toString();
    return out;
}

QString Cell(const TDataSetModel *model, int row, const QString &field) {
    const int c = model->ColumnOfField(field);
    return c < 0 ? QStringLiteral("<no column>") : model->index(row, c).data().toString();
}

class EnquiryForms : public StockFormsFixture {
public:
    QString Home() const { return till.su->Settings.Paths.AppPath; }
    void Show(QWidget &w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

TEST_F(EnquiryForms, TheColumnFileSetsTheGridAndAnUnknownFieldIsReportedOnce) {
    QDir(Home()).mkpath(QStringLiteral("Setting"));
    QFile f(Home() + QStringLiteral("Setting/SearchPluQtyField.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "M_PLUCODE\t16\tSKU\tF\r\nM_PRICE\t10\tSelling Price\tF\r\nM_SECRET\t10\tCost\tF\r\nStkBalance\t8\tQty\tF\r\n");
    f.close();

    TdlgStkBal dlg(context);
    ASSERT_EQ(ui.Texts().size(), 1) << Messages().toStdString();
    EXPECT_TRUE(ui.Texts().at(0).contains(QLatin1String("M_SECRET"))) << Messages().toStdString();
    EXPECT_EQ(Headers(dlg.Model(), dlg.dbgStkBal), (QStringList{"SKU", "Selling Price", "Qty"}));

    dlg.rbSearch[0]->click();
    dlg.edSearch->setText(QStringLiteral("1001"));
    dlg.RunSearch();
    ASSERT_EQ(dlg.Model()->rowCount(), 1) << Messages().toStdString();
    EXPECT_EQ(Cell(dlg.Model(), 0, "M_PRICE"), "1.50");
    EXPECT_EQ(Cell(dlg.Model(), 0, "StkBalance"), "100");
    EXPECT_EQ(Headers(dlg.Model(), dlg.dbgStkBal), (QStringList{"SKU", "Selling Price", "Qty"}));
    EXPECT_EQ(ui.Texts().size(), 1) << "told once, at opening";
}

TEST_F(EnquiryForms, OptionsGreyWhatCannotBeUsedAndRefusalsAreTold) {
    // A home without the demo's column list and search option.
    ASSERT_TRUE(QFile::remove(Home() + QStringLiteral("Setting/SearchPluQtyField.txt")));
    till.su->Settings.Paths.KelvIniFile->DeleteKey("FRONT POS SETTING", "SEARCH QTY BALANCE INDEX");
    TdlgStkBal dlg(context);
    Show(dlg);
    EXPECT_EQ(Headers(dlg.Model(), dlg.dbgStkBal),
              (QStringList{"SKU Code", "Bar Code", "ALU Code", "Description", "ATTR", "SIZE", "Unit Cost", "Balance",
                           "OTHER DESC.", "REMARK", "M_PLULINKID"}));
    EXPECT_TRUE(dlg.rbSearch[0]->isChecked());
    EXPECT_FALSE(dlg.rgRange->isEnabled());
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    EXPECT_EQ(dlg.StatusPanel1->text(), "Total Record : 0");

    dlg.RunSearch();
    EXPECT_EQ(ui.Texts(), QStringList{"Invalid Input !"});

    // The brand range: its pair alone, over all the brands.
    dlg.rbSearch[4]->click();
    dlg.rbRange[3]->click();
    EXPECT_TRUE(dlg.rgRange->isEnabled());
    EXPECT_FALSE(dlg.edSearch->isEnabled());
    EXPECT_TRUE(dlg.cbFrom[3]->isEnabled());
    EXPECT_FALSE(dlg.cbFrom[0]->isEnabled());
    EXPECT_EQ(dlg.cbFrom[3]->currentData().toString(), "B01");
    EXPECT_EQ(dlg.cbTo[3]->currentData().toString(),
              till.be->dbGavAppData.SelectValue("select max(M_CODE) from MAS_BRAND").toString());
    dlg.cbTo[3]->setCurrentIndex(0);
    dlg.btnSearch->click();
    const int b01 = till.be->dbGavAppData.SelectValue("select count(*) from MAS_STOCK where M_BRAND = 'B01'").toInt();
    EXPECT_EQ(dlg.Model()->rowCount(), b01);
    EXPECT_EQ(dlg.StatusPanel1->text(), QStringLiteral("Total Record : %1").arg(b01));
    EXPECT_EQ(dlg.StatusPanel2->text(), "Done");

    // Up on the first row goes back to the search text.
    dlg.rbSearch[3]->click();
    QTest::keyClicks(dlg.edSearch, QStringLiteral("BREAD"));
    QTest::keyClick(dlg.edSearch, Qt::Key_Return);
    ASSERT_GE(dlg.Model()->rowCount(), 1);
    dlg.dbgStkBal->setFocus();
    dlg.dbgStkBal->setCurrentIndex(dlg.Model()->index(0, 0));
    QTest::keyClick(dlg.dbgStkBal, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), dlg.edSearch);

    // Esc closes without OK.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// The demo home opens the dialog on the description and shows each item's
// price beside its balance, so that a word of an item's name finds it.
TEST_F(EnquiryForms, TheDemoFindsAnItemByAWordOfItsNameWithItsPriceAndBalance) {
    TdlgStkBal dlg(context);
    Show(dlg);
    EXPECT_TRUE(ui.Texts().isEmpty()) << Messages().toStdString();
    EXPECT_TRUE(dlg.rbSearch[3]->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), dlg.edSearch);
    const QStringList headers = Headers(dlg.Model(), dlg.dbgStkBal);
    EXPECT_TRUE(headers.contains(QStringLiteral("Selling Price"))) << headers.join(" | ").toStdString();
    EXPECT_TRUE(headers.contains(QStringLiteral("Balance")));
    EXPECT_FALSE(headers.contains(QStringLiteral("Unit Cost")));

    QTest::keyClicks(dlg.edSearch, QStringLiteral("water"));
    QTest::keyClick(dlg.edSearch, Qt::Key_Return);
    ASSERT_EQ(dlg.Model()->rowCount(), 1) << Messages().toStdString();
    EXPECT_EQ(Cell(dlg.Model(), 0, "M_DESC"), "MINERAL WATER 500ML BOTTLE");
    EXPECT_EQ(Cell(dlg.Model(), 0, "M_PRICE"), "1.50");
    EXPECT_EQ(Cell(dlg.Model(), 0, "StkBalance"), "100");
    // Read beside the name, without scrolling the list.
    for (const char *field : {"M_DESC", "M_PRICE", "StkBalance"}) {
        const int c = dlg.Model()->ColumnOfField(QString::fromLatin1(field));
        EXPECT_LE(dlg.dbgStkBal->columnViewportPosition(c) + dlg.dbgStkBal->columnWidth(c),
                  dlg.dbgStkBal->viewport()->width())
            << field;
    }
}

// Each range look-up shows the code in its box and lists the codes with
// their description and other description.
TEST_F(EnquiryForms, TheRangeLookUpsListTheDescriptionAndTheOtherDescription) {
    till.be->dbGavAppData.ExecSQL("update MAS_BRAND set M_ODESC = 'MATA AIR' where M_CODE = 'B01'");
    TdlgStkBal dlg(context);
    Show(dlg);
    for (QComboBox *box : {dlg.cbFrom[3], dlg.cbTo[3]}) {
        const QAbstractItemModel *list = box->model();
        ASSERT_EQ(list->columnCount(), 3);
        EXPECT_EQ(list->headerData(1, Qt::Horizontal).toString(), "Description");
        EXPECT_EQ(list->headerData(2, Qt::Horizontal).toString(), "Other Description");
        EXPECT_EQ(list->index(0, 0).data().toString(), "B01");
        EXPECT_EQ(list->index(0, 1).data().toString(), "SPRING");
        EXPECT_EQ(list->index(0, 2).data().toString(), "MATA AIR");
        auto *view = qobject_cast<QTableView *>(box->view());
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->horizontalHeader()->isHidden());
    }
    EXPECT_EQ(dlg.cbFrom[3]->currentText(), "B01");
    EXPECT_EQ(dlg.cbFrom[3]->currentData().toString(), "B01");
}

TEST_F(EnquiryForms, SerialScreenInputsFollowTheTypeAndABlankCodeKeepsTheAnswer) {
    TfrmSNEnq dlg(context);
    Show(dlg);
    EXPECT_EQ(dlg.cbEnquiry->currentText(), "Movement");
    EXPECT_FALSE(dlg.deFrom->isEnabled());
    EXPECT_EQ(dlg.deFrom->date(), QDate(2026, 3, 10));
    EXPECT_EQ(dlg.edStoreFrom->text(), "S01");
    EXPECT_FALSE(dlg.pnlHidden->isVisible());

    // Enter in the serial number runs the enquiry while the dates are off.
    dlg.edCode->setText(QStringLiteral("9555000010135"));
    dlg.edSerial->setFocus();
    QTest::keyClicks(dlg.edSerial, QStringLiteral("PH0004"));
    QTest::keyClick(dlg.edSerial, Qt::Key_Return);
    ASSERT_EQ(dlg.Model()->rowCount(), 1) << Messages().toStdString();
    EXPECT_EQ(Cell(dlg.Model(), 0, "STATUS"), "WRITE OFF");
    EXPECT_EQ(Headers(dlg.Model(), dlg.dbgEnqSN), (QStringList{"STORE", "SERIAL NUMBER", "STATUS"}));

    // A blank code: the answer stays.
    dlg.edCode->setText(QStringLiteral("  "));
    dlg.pnlOK->click();
    EXPECT_EQ(ui.Texts(), QStringList{"Invalid Entry !"});
    EXPECT_EQ(dlg.Model()->rowCount(), 1);

    // Periodic: the dates are on, Enter in the serial number moves on.
    dlg.cbEnquiry->setCurrentIndex(2);
    EXPECT_TRUE(dlg.deFrom->isEnabled());
    EXPECT_TRUE(dlg.deTo->isEnabled());
    dlg.edCode->setText(QStringLiteral("1013"));
    dlg.edSerial->clear();
    dlg.edSerial->setFocus();
    QTest::keyClick(dlg.edSerial, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg.deFrom);
    EXPECT_EQ(dlg.Model()->rowCount(), 1) << "not run yet";
    dlg.deFrom->setDate(QDate(2026, 12, 1));
    dlg.deTo->setDate(QDate(2026, 12, 31));
    dlg.pnlOK->click();
    ASSERT_EQ(dlg.Model()->rowCount(), 1);
    EXPECT_EQ(Cell(dlg.Model(), 0, "SD_SN"), "PH0003");
    EXPECT_TRUE(Headers(dlg.Model(), dlg.dbgEnqSN).contains(QStringLiteral("DESCRIPTION")));

    // Daily: the counter sold none of them.
    dlg.cbEnquiry->setCurrentIndex(1);
    EXPECT_FALSE(dlg.deFrom->isEnabled());
    dlg.pnlOK->click();
    EXPECT_EQ(dlg.Model()->rowCount(), 0);
    EXPECT_TRUE(Headers(dlg.Model(), dlg.dbgEnqSN).contains(QStringLiteral("DESRIPTION")));

    ui.Clear();
    dlg.edCode->setText(QStringLiteral("NOSUCH"));
    dlg.pnlOK->click();
    EXPECT_EQ(ui.Texts(), QStringList{"Item Not Found !"});
    EXPECT_EQ(dlg.Model()->DataSet(), nullptr) << "the grid stays detached";
}

} // namespace
