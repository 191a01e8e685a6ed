// The stock enquiries opened from the real sales screen on the demo home by
// their touch function codes: 0701 finds a demo item and OK in the grid
// puts its code into the code entry, also after the slip was printed; 0703
// lists the phone's serial number that a demo sale sold as sold.
#include "support/ScreenFormFixture.h"
#include "platform/data/DataSetModel.h"
#include "platform/ini/IniFile.h"
#include "stock/forms/dlg_StkBal.h"
#include "stock/forms/frm_SNEnq.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Steers the enquiry dialogs in steps and compares what they list with what reaches the sales
// screen. A step ends with the key or click that starts a search, a print or the closing, and the
// next step reads the result. ColumnTexts turns model columns into plain texts for these
// comparisons, and captured locals carry them out of the dialog. The slip file and the ini file
// under the demo home show what outlives the dialog.
const QString kWater = QStringLiteral("9555000010012");

// The texts of a column of the model, row by row.
QStringList ColumnTexts(const TDataSetModel *model, const QString &field) {
    QStringList out;
    const int c = model->ColumnOfField(field);
    // A missing field gives a text that names it, so the failed comparison shows the cause where
    // an empty list would look like no rows.
    if (c < 0) return {QStringLiteral("<no column %1>").arg(field)};
    for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, c).data().toString();
    return out;
}

class EnquiryScreen : public ScreenFormFixture {
protected:
    // File names are joined directly to this path, so it has to end with a slash.
    QString Home() const { return SysSettings().Paths.AppPath; }
    // A file that does not open gives empty bytes, and the comparison of its content then fails.
    QByteArray FileBytes(const QString &path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The option is the index in rbSearch: 1 searches by bar code, 3 finds the item by a word of
    // its description. It is clicked before the text is typed, and Return starts the search.
    static void Search(TdlgStkBal &dlg, int option, const QString &text) {
        dlg.rbSearch[option]->click();
        QTest::keyClicks(dlg.edSearch, text);
        QTest::keyClick(dlg.edSearch, Qt::Key_Return);
    }
};

TEST_F(EnquiryScreen, StockBalanceFindsADemoItemAndOkPutsItsCodeIntoTheEntry) {
    QString caption, total, status, found;
    ModalAnswer<TdlgStkBal> answer({
        [&](TdlgStkBal &dlg) {
            caption = dlg.windowTitle();
            Search(dlg, 3, QStringLiteral("mineral"));
        },
        [&](TdlgStkBal &dlg) {
            total = dlg.StatusPanel1->text();
            status = dlg.StatusPanel2->text();
            // Joined with a bar, a second hit would lengthen the text, so the comparison also
            // proves that only one row was found.
            found = ColumnTexts(dlg.Model(), QStringLiteral("M_DESC")).join(QLatin1Char('|'));
            dlg.dbgStkBal->setFocus();
            QTest::keyClick(dlg.dbgStkBal, Qt::Key_Return);
        },
    });
    form->execFunction(QStringLiteral("0701"));
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_FALSE(answer.closedLeftOver) << "Enter in the grid closed it";
    EXPECT_EQ(caption, "Search Qty By PLU/Desc");
    EXPECT_EQ(found, "MINERAL WATER 500ML BOTTLE");
    EXPECT_EQ(total, "Total Record : 1");
    EXPECT_EQ(status, "Done");
    // The screen looks items up by bar code.
    EXPECT_EQ(form->EntryField()->text(), kWater);
    EXPECT_EQ(Lines().RecordCount(), 0) << "the cashier confirms the code himself";
    QTest::keyClick(form->EntryField(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Lines().RecordCount(), 1);
    // The default of -1 is no option, so a setting that was never written cannot pass for the 3
    // used in the search.
    EXPECT_EQ(SysSettings().Paths.KelvIniFile->ReadInteger("FRONT POS SETTING", "SEARCH QTY BALANCE INDEX", -1), 3);
}

TEST_F(EnquiryScreen, AfterPrintingOkHandsOverTheChosenRowAndTheNextShowingStartsWithTheSameOption) {
    QString chosen, slipTitle;
    bool startedOnBarCode = false;
    ModalAnswer<TdlgStkBal> answer({
        [&](TdlgStkBal &dlg) { Search(dlg, 1, QStringLiteral("95550000100")); },
        [&](TdlgStkBal &dlg) {
            // With more than three rows, row 2 exists and is not the last: of four rows the last
            // is 3. Otherwise the chosen row could not be told from the last one.
            ASSERT_GT(dlg.Model()->rowCount(), 3);
            dlg.dbgStkBal->setFocus();
            dlg.dbgStkBal->setCurrentIndex(dlg.Model()->index(2, 0));
            chosen = ColumnTexts(dlg.Model(), QStringLiteral("M_BARCODE")).value(2);
            dlg.btnPrint->click();
        },
        [&](TdlgStkBal &dlg) {
            // Read one step after the print click. The title is the fourth line, index 3; value()
            // gives an empty text if the slip is shorter.
            slipTitle = QString::fromUtf8(FileBytes(Home() + QStringLiteral("Log/TmpSku.Txt"))).split("\r\n").value(3);
            // The row is not selected again, so printing must have left row 2 current for its code
            // to be handed over.
            QTest::keyClick(dlg.dbgStkBal, Qt::Key_Return);
        },
    });
    form->execFunction(QStringLiteral("0701"));
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(slipTitle, "...........SKU BALANCE REPORT...........");
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(form->EntryField()->text(), chosen) << "the row chosen, not the last one";

    ModalAnswer<TdlgStkBal> again([&](TdlgStkBal &dlg) {
        // Nothing is clicked before this check, so option 1 can only come from the search of the
        // first showing.
        startedOnBarCode = dlg.rbSearch[1]->isChecked() && dlg.lblSearch->text() == QLatin1String("Bar Code");
        dlg.btnClose->click();
    });
    // A marker in the code field: it would be lost if closing without a choice wrote anything
    // there.
    form->EntryField()->setText(QStringLiteral("keep"));
    form->execFunction(QStringLiteral("0701"));
    Settle();
    ASSERT_TRUE(again.Ran());
    EXPECT_TRUE(startedOnBarCode);
    EXPECT_EQ(form->EntryField()->text(), "keep") << "closed without a choice";
}

TEST_F(EnquiryScreen, SerialNumberEnquiryListsTheNumberTheDemoSaleSoldAsSold) {
    QString caption;
    QStringList movement, periodic, periodicTitles;
    ModalAnswer<TfrmSNEnq> answer({
        [&](TfrmSNEnq &dlg) {
            caption = dlg.windowTitle();
            QTest::keyClicks(dlg.edCode, QStringLiteral("1013"));
            dlg.pnlOK->click();
        },
        [&](TfrmSNEnq &dlg) {
            const QStringList serials = ColumnTexts(dlg.Model(), QStringLiteral("S_SN"));
            const QStringList words = ColumnTexts(dlg.Model(), QStringLiteral("STATUS"));
            // Serial and status are paired by row, as in PH0003=SOLD; value() gives an empty text
            // where a status is missing.
            for (int i = 0; i < serials.size(); ++i) movement << serials[i] + QLatin1Char('=') + words.value(i);
            // The closed sales of 13-12-2026, run by Enter in the "To" date.
            dlg.cbEnquiry->setCurrentIndex(2);
            // The same day in both fields makes a period of one day.
            dlg.deFrom->setDate(QDate(2026, 12, 13));
            dlg.deTo->setDate(QDate(2026, 12, 13));
            dlg.deTo->setFocus();
            QTest::keyClick(dlg.deTo, Qt::Key_Return);
        },
        [&](TfrmSNEnq &dlg) {
            // The list now shows sales, so the serial number comes from SD_SN in place of S_SN,
            // and the counter is added to tell where it was sold.
            const QStringList serials = ColumnTexts(dlg.Model(), QStringLiteral("SD_SN"));
            const QStringList words = ColumnTexts(dlg.Model(), QStringLiteral("STATUS"));
            const QStringList counters = ColumnTexts(dlg.Model(), QStringLiteral("SD_CTRNO"));
            for (int i = 0; i < serials.size(); ++i)
                periodic << serials[i] + QLatin1Char('=') + words.value(i) + QLatin1Char('@') + counters.value(i);
            // Hidden columns are left out, so the titles are those the cashier sees, in the
            // model's order.
            for (int c = 0; c < dlg.Model()->columnCount(); ++c)
                if (!dlg.dbgEnqSN->isColumnHidden(c))
                    periodicTitles << dlg.Model()->headerData(c, Qt::Horizontal).toString();
            QTest::keyClick(&dlg, Qt::Key_Escape);
        },
    });
    form->execFunction(QStringLiteral("0703"));
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_FALSE(answer.closedLeftOver) << "Esc closed it";
    EXPECT_EQ(caption, "Serial Number Enquiry");
    EXPECT_EQ(movement, (QStringList{"PH0001=AVAILABLE", "PH0002=AVAILABLE", "PH0003=SOLD", "PH0004=WRITE OFF"}));
    // Of the four numbers only PH0003 appears, the one listed as SOLD above, here with its sale at
    // counter C02.
    EXPECT_EQ(periodic, QStringList{"PH0003=NORMAL SALES@C02"});
    EXPECT_EQ(periodicTitles.join(QLatin1Char(',')),
              "STORE,COUNTER,DATE,OPERATOR,RECEIPT,CUST #,SERIAL NUMBER,STATUS,PLU CODE,BAR CODE,ALU CODE,"
              "DESCRIPTION,COLOR,SIZE");
}

} // namespace
