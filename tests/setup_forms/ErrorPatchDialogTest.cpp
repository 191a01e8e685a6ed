// The sales payment patch dialog: locked until the code is typed (a wrong
// one does nothing, the code is never offered), then Find and Patch+ over
// the office stock database of a demo till.
#include "devices/TillContext.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "setup/forms/dlg_ErrorPatch.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the payment patch dialog by key and mouse and checks both what it shows and what it
// leaves in the stock database. The fixture builds a till with two sales that have no payment row,
// one day apart, and a closing row for each day. A test opens the dialog on the shared context,
// unlocks it, presses Find to list the unpaid sale of the chosen day, and Patch+ to write its
// payment and that day's rounding. Tests that open it from the menu queue their clicks beforehand,
// because that call returns only once the dialog is closed.
const QDate kDay(2026, 3, 9); // the day before the till's clock

class ErrorPatchDialogTest : public ::testing::Test {
protected:
    ErrorPatchDialogTest()
        : till([] {
              TillOptions o = TillOptions().DemoCashier();
              // With the clock fixed at 10 March 2026, yesterday is 9 March: the day the dialog
              // starts on and the day of sale 1.
              o.clock = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 0));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, noDevices} {
        Sale(1, 12.50, 0.02, kDay);
        Sale(2, 30.00, 0, kDay.addDays(-1));
        // Both closing rows start with a rounding of 7, which neither sale would give (0.02 and
        // 0), so a row still at 7 was left alone and a row at 0.02 was recalculated.
        for (QDate d : {kDay, kDay.addDays(-1)})
            Stock().ExecSQL(S("Insert into POS_CLOSEINFO (CI_STORE, CI_CTRNO, CI_CLOSEDATE, CI_TOTROUNDING) "
                              "values ('S01', 'C01', ?, 7)"),
                            {d});
    }
    TDatabase &Stock() { return till.be->dbGavStkData; }
    // The sale gets no POS_PAYMENT row, and that gap is what Find lists as an error. The
    // transaction number doubles as the receipt number, and the closing date is midnight of the
    // day while the sale itself is at 9:00.
    void Sale(int transNo, double net, double round, QDate day) {
        Stock().ExecSQL(S("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                          "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, SALES_NETSALES, "
                          "SALES_ROUND_ADJ, SALES_CLOSEDATE) values ('S01', 'C01', ?, 'C01', ?, ?, 'S1', 'NS', 1, ?, "
                          "?, ?)"),
                        {transNo, QDateTime(day, QTime(9, 0)), transNo, net, round, QDateTime(day, QTime(0, 0))});
    }
    double Rounding(QDate day) {
        return Stock()
            .SelectValue(S("select CI_TOTROUNDING from POS_CLOSEINFO where CI_STORE = 'S01' and CI_CTRNO = 'C01' "
                           "and CI_CLOSEDATE = ?"),
                         {day})
            .toDouble();
    }
    // Typing adds to what the field already holds, so a test that tried other codes must clear it
    // first.
    void Unlock(TdlgErrorPatch &d) {
        QTest::keyClicks(d.edPassword, S("klombravitexu"));
        QTest::keyClick(d.edPassword, Qt::Key_Return);
    }

    ui::ScriptedUi script;
    // Members are built in this order, and the context takes its parts from till and noDevices, so
    // it must stay below both.
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
};

TEST_F(ErrorPatchDialogTest, AWrongCodeDoesNothingAndTheCodeIsNeverOffered) {
    TdlgErrorPatch d(context);
    d.show();
    EXPECT_EQ(d.pgPages->currentIndex(), 0);
    EXPECT_TRUE(d.edPassword->toolTip().isEmpty());
    EXPECT_TRUE(d.edPassword->statusTip().isEmpty());
    EXPECT_TRUE(d.edPassword->placeholderText().isEmpty());
    QTest::mouseDClick(d.edPassword, Qt::LeftButton);
    EXPECT_TRUE(d.edPassword->text().isEmpty());

    // Two of these miss by a single letter, one too short and one too long, so matching the
    // beginning is not enough. Each is tried with Return and with OK, and OK must stay enabled for
    // another attempt.
    for (const char *wrong : {"WRONG", "KLOMBRAVITEX", "KLOMBRAVITEXUU", ""}) {
        d.edPassword->clear();
        QTest::keyClicks(d.edPassword, S(wrong));
        QTest::keyClick(d.edPassword, Qt::Key_Return);
        d.bbtnOK->click();
        EXPECT_EQ(d.pgPages->currentIndex(), 0) << wrong;
        EXPECT_TRUE(d.bbtnOK->isEnabled());
    }
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();

    d.edPassword->clear();
    Unlock(d);
    EXPECT_EQ(d.pgPages->currentIndex(), 1);
    EXPECT_FALSE(d.bbtnOK->isEnabled());
}

TEST_F(ErrorPatchDialogTest, ThePatchPageStartsOnTheStoreListAndYesterday) {
    TdlgErrorPatch d(context);
    // The expected limits are read from the store table, so the check does not depend on which
    // stores the demo data holds.
    const QVariant first = till.be->dbGavSysData.SelectValue(S("select min(M_CODE) from MAS_STORE"));
    const QVariant last = till.be->dbGavSysData.SelectValue(S("select max(M_CODE) from MAS_STORE"));
    EXPECT_EQ(d.cbStoreFrom->currentText(), first.toString());
    EXPECT_EQ(d.cbStoreTo->currentText(), last.toString());
    EXPECT_EQ(d.dtpDate->date(), kDay);
    EXPECT_EQ(d.dtpDate->displayFormat(), S("dd/MM/yyyy"));
    EXPECT_EQ(d.edPayCode->text(), S("CS"));
    EXPECT_EQ(d.edPayDesc->text(), S("CASH"));
    EXPECT_EQ(d.edMasCode->text(), S("CASH"));
    // isHidden reads the widget's own flag, which works although the dialog is not shown here;
    // isVisible would be false for these buttons either way.
    EXPECT_TRUE(d.btnAll->isHidden());
    EXPECT_TRUE(d.btnError->isHidden());
}

TEST_F(ErrorPatchDialogTest, FindThenPatchPaysTheFoundDayEvenWhenTheDateFieldMoved) {
    TdlgErrorPatch d(context);
    bool shown = false;
    // Runs once ExecuteFromMenu below has started the dialog's event loop. The flag proves that it
    // ran, since checks inside a callback that is not called would go unnoticed.
    QTimer::singleShot(0, &d, [&] {
        shown = true;
        EXPECT_EQ(d.windowTitle(), S("6.Sales Payment patch"));
        Unlock(d);
        d.cbStoreFrom->setCurrentText(S("S01"));
        d.cbStoreTo->setCurrentText(S("S01"));
        // The log shows each sale as it is read, in black, before the
        // errors take its place.
        QStringList reading;
        const auto watch = QObject::connect(d.mmoLog, &QTextEdit::textChanged, &d, [&] {
            if (d.mmoLog->toPlainText().startsWith(S("Reading...")))
                reading << d.mmoLog->toPlainText() + S(" / ") + d.mmoLog->textColor().name();
        });
        d.btnFind->click();
        QObject::disconnect(watch);
        // One sale is read, because sale 2 belongs to 8 March. The log writes the month first, so
        // 03/09/2026 is 9 March, while the date field shows the day first.
        EXPECT_EQ(reading, QStringList{S("Reading...S01,C01,03/09/2026,1, / #000000")});
        EXPECT_EQ(d.btnError->text(), S("ERROR\n\r(1)"));
        EXPECT_EQ(d.mmoLog->toPlainText(), S("S01,C01,03/09/2026,1,Error"));
        EXPECT_EQ(d.mmoLog->textColor(), QColor(Qt::red));

        d.dtpDate->setDate(kDay.addDays(-1));
        d.btnPatch->click();
        EXPECT_TRUE(d.mmoLog->toPlainText().endsWith(S("Updating ... S01,C01,03/09/2026,1,Error\n--> Complete")))
            << d.mmoLog->toPlainText().toStdString();
        EXPECT_EQ(d.btnError->text(), S("ERROR\n\r(0)"));
        d.bbtnCancel->click();
    });
    d.ExecuteFromMenu(S("6.Sales Payment patch"), 1);
    ASSERT_TRUE(shown);
    // The payment is net sales plus rounding: 12.50 + 0.02 = 12.52.
    EXPECT_EQ(Stock()
                  .SelectValue(S("select PYMT_PAYAMT from POS_PAYMENT where PYMT_STORE = 'S01' and PYMT_CTRNO = "
                                 "'C01' and PYMT_TRANSNO = 1"))
                  .toDouble(),
              12.52);
    // The sale's rounding replaces the old 7; adding to it would give 7.02.
    EXPECT_NEAR(Rounding(kDay), 0.02, 1e-9);
    EXPECT_NEAR(Rounding(kDay.addDays(-1)), 7.0, 1e-9); // the date shown at Patch+ is not touched
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();
}

// Sale 1 is unpaid on the day the dialog starts on, so the empty log comes from the mode 0 passed
// below and not from a lack of data.
TEST_F(ErrorPatchDialogTest, FindOutsideTheMenusModeListsNothing) {
    TdlgErrorPatch d(context);
    QTimer::singleShot(0, &d, [&] {
        Unlock(d);
        d.btnFind->click();
        EXPECT_EQ(d.mmoLog->toPlainText(), QString());
        d.bbtnCancel->click();
    });
    d.ExecuteFromMenu(S("Sales Payment patch"), 0);
}

TEST_F(ErrorPatchDialogTest, AFailedPatchIsToldAndChangesNothing) {
    Stock().ExecSQL(S("create exception E_PATCH_FORM 'closing records locked'"));
    // Fires on update alone, so Find still works and the patch fails when it reaches the closing
    // row.
    Stock().ExecSQL(S("create trigger T_PATCH_FORM for POS_CLOSEINFO before update as begin exception E_PATCH_FORM; "
                      "end"));
    TdlgErrorPatch d(context);
    QTimer::singleShot(0, &d, [&] {
        Unlock(d);
        d.cbStoreFrom->setCurrentText(S("S01"));
        d.cbStoreTo->setCurrentText(S("S01"));
        d.btnFind->click();
        d.btnPatch->click();
        EXPECT_EQ(d.btnError->text(), S("ERROR\n\r(1)"));
        EXPECT_TRUE(d.mmoLog->toPlainText().endsWith(S("Error occur while updating POS_CLOSEINFO !! \n"
                                                       "--> Rolled back: nothing was changed")))
            << d.mmoLog->toPlainText().toStdString();
        d.bbtnCancel->click();
    });
    d.ExecuteFromMenu(S("6.Sales Payment patch"), 1);
    // The payment and the closing row stand or fall together: no payment may remain when the
    // rounding could not be written.
    EXPECT_EQ(Stock()
                  .SelectValue(S("select count(*) from POS_PAYMENT where PYMT_TRANSNO = 1 and PYMT_STORE = 'S01' "
                                 "and PYMT_CTRNO = 'C01'"))
                  .toInt(),
              0);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    EXPECT_TRUE(script.messages[0].text.contains(S("closing records locked"))) << script.LastText().toStdString();
}

} // namespace
