// The end-of-shift screen over the demo till: its controls, the cash
// declaration counted by keyboard and pad, the foreign groups, the staff
// card, and the buttons before and after a run.
#include "EosFormFixture.h"

#include "closing/forms/EosDeclarationPanel.h"
#include "closing/forms/dlg_EOD80Col.h"
#include "closing/forms/frm_EOSClose.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "payment/MultiCurrencyTender.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/EscPos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <vector>

using namespace closingforms;

namespace {

class EOSCloseForm : public EosFormFixture {
protected:
    QString Messages() const { return script.Texts().join(S(" | ")); }
    // The screen on the display with the keyboard, as the main menu shows it.
    TfrmEOSClose &Shown() {
        TfrmEOSClose &f = Make();
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    // The widget the keyboard types into; an editable combo's own line is
    // the combo.
    static QWidget *Focused() {
        QWidget *w = QApplication::focusWidget();
        if (w && qobject_cast<QComboBox *>(w->parentWidget())) w = w->parentWidget();
        return w;
    }
    static QString Name(const QWidget *w) { return w ? w->objectName() : S("(nothing)"); }
    // The local counts the screen offers, from the first.
    static std::vector<QLineEdit *> LocalCounts(TfrmEOSClose &f) {
        std::vector<QLineEdit *> counts;
        for (int row = 1; row <= TEosDeclarationPanel::Rows; ++row)
            if (f.Declaration().CountEdit(1, row)->isVisibleTo(&f)) counts.push_back(f.Declaration().CountEdit(1, row));
        return counts;
    }
};

// The declaration's panel alone, in a window of its own that has the
// keyboard, as the screen's right-hand side.
class DeclarationPanel : public ::testing::Test {
protected:
    TEosDeclarationPanel &Make(TEosDeclaration declaration, bool multiCurrency = false) {
        window = std::make_unique<QWidget>();
        panel = new TEosDeclarationPanel(std::move(declaration), multiCurrency, {}, window.get());
        panel->panel_TS_Numpad->setVisible(true);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        panel->SetupCurrencyPanels();
        return *panel;
    }
    static TEosDeclaration Local(std::vector<TEosMoneyNote> notes, bool withDecimals = true) {
        TEosDeclaration d(withDecimals, false);
        d.SetLocalNotes(std::move(notes));
        return d;
    }
    // A pad key pressed; it types once its moment is over.
    void Press(QToolButton *key) {
        key->click();
        EXPECT_TRUE(key->isDown()) << "the key shows pressed for a moment";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->timer_KeyCalculator->isActive(); }));
        EXPECT_FALSE(key->isDown());
    }
    void Digit(int d) { Press(panel->imgTS_key[size_t(d)]); }

    ui::ScriptedUi script;
    std::unique_ptr<QWidget> window;
    TEosDeclarationPanel *panel = nullptr;
};

TEosCurrencySettings Riel() {
    TEosCurrencySettings c;
    c.Enabled = true;
    c.Code = S("RIEL");
    c.NoteDesc[0] = S("RIEL 1000");
    c.NoteAmt[0] = S("1000");
    c.NoteDesc[2] = S("RIEL 100");
    c.NoteAmt[2] = S("100");
    return c;
}

} // namespace

TEST_F(EOSCloseForm, ControlsCarryTheirCaptionsAndTheHiddenOnesStayHidden) {
    TfrmEOSClose &f = Make();
    EXPECT_EQ(f.objectName(), S("frmEOSClose"));
    EXPECT_EQ(f.windowTitle(), S("EOS Closing"));
    EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "the frame cannot close the screen";
    QStringList title;
    for (QLabel *l : f.Panel2->findChildren<QLabel *>()) title << l->text();
    EXPECT_EQ(title, QStringList({S("[ EOS ]  POS End of Shift Closing"),
                                  S("- End of Shift Processing will generate and print the local Terminal "
                                    "Transaction Sales ,"),
                                  S("Sales Detail, Payment, Miscellaneous and Customer Log Transaction.")}));
    EXPECT_FALSE(f.dtpStr1->isEnabled());
    EXPECT_FALSE(f.dblcStrStore1->isEnabled());
    EXPECT_FALSE(f.dblcStrWork1->isEnabled());
    EXPECT_EQ(f.EditSC->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f.dblcOperID->isEditable());
    EXPECT_FALSE(f.DBLCShift->isEditable());
    ASSERT_EQ(f.Combobox1->count(), 2);
    EXPECT_EQ(f.Combobox1->itemText(0), S("40 Column"));
    EXPECT_EQ(f.Combobox1->itemText(1), S("80 Column"));
    EXPECT_EQ(f.dxButton1->text(), S("OK"));
    EXPECT_EQ(f.btnCancel->text(), S("Close"));
    EXPECT_EQ(f.dxButton3->text(), S("Re-print"));
    EXPECT_FALSE(f.dxButton3->isEnabled()) << "nothing to re-print before a run";
    EXPECT_EQ(f.CheckBox1->text(), S("Kick Drawer"));
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_TRUE(f.LabelEPAYTRX->text().isEmpty());
    EXPECT_EQ(f.dxButton2->text(), S("EOS Preview >>"));
    EXPECT_EQ(f.cbPrintEDC->text(), S("EDC"));
    EXPECT_FALSE(f.cbAllShift->isChecked());
    EXPECT_TRUE(f.cbAllOper->isChecked());
    EXPECT_TRUE(f.Memo1->isReadOnly());
    for (QWidget *w : std::initializer_list<QWidget *>{f.dtpEnd1, f.dblcEndStore1, f.dblcEndWork1, f.cbAllShift,
                                                       f.cbAllOper, f.dxButton2, f.Memo1, f.cbPrintEDC})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_NE(f.Declaration().findChild<QLabel *>(S("LabelD")), nullptr);
    EXPECT_EQ(f.Declaration().LabelTotal->text(), S("TOTAL :"));
    EXPECT_EQ(f.panel_TS_Numpad->objectName(), S("panel_TS_Numpad"));
}

// The choice OK hands the run is what the screen shows, the declaration's
// rows as counted.
TEST_F(EOSCloseForm, TheChoiceIsWhatTheScreenShows) {
    TfrmEOSClose &f = Make();
    f.dblcOperID->setEditText(S(" C01"));
    f.CheckBox1->setChecked(false);
    f.Combobox1->setCurrentIndex(1);
    const TEndOfShiftChoice c = f.Choice();
    EXPECT_EQ(c.operatorText, S(" C01")) << "untrimmed, as typed";
    EXPECT_TRUE(c.allOperators);
    EXPECT_FALSE(c.allShifts);
    EXPECT_FALSE(c.kickDrawer);
    EXPECT_TRUE(c.print80);
    EXPECT_EQ(c.shiftDescription, f.DBLCShift->currentText());
}

// Before a run closed the shift the screen can only run and close; a run
// that did not close it leaves it so.
TEST_F(EOSCloseForm, RePrintWaitsForARunThatClosedTheShift) {
    TfrmEOSClose &f = Make();
    f.EnableButtons(TEndOfShiftControls{});
    EXPECT_TRUE(f.dxButton1->isEnabled());
    EXPECT_TRUE(f.btnCancel->isEnabled());
    EXPECT_FALSE(f.dxButton3->isEnabled());
    if (!f.EndOfShift().ShiftClosed()) {
        f.dblcOperID->setEditText(S("NOBODY"));
        f.dxButton1->click();
        if (!f.EndOfShift().ShiftClosed()) {
            EXPECT_FALSE(f.dxButton3->isEnabled()) << Messages().toStdString();
            EXPECT_TRUE(f.btnCancel->isEnabled());
        }
    }
    // What the run reports, the buttons show.
    f.EnableButtons(TEndOfShiftControls{false, true, true});
    EXPECT_FALSE(f.dxButton1->isEnabled());
    EXPECT_TRUE(f.btnCancel->isEnabled());
    EXPECT_TRUE(f.dxButton3->isEnabled());
}

TEST_F(EOSCloseForm, TheRunsViewFillsTheScreen) {
    TfrmEOSClose &f = Make();
    f.SetEpayLine(S("EPAY TOTAL          2      10.00"));
    EXPECT_EQ(f.LabelEPAYTRX->text(), S("EPAY TOTAL          2      10.00"));
    f.SetOperatorHint(S("CASHIER 1"));
    EXPECT_EQ(f.dblcOperID->toolTip(), S("CASHIER 1"));
    f.ShowReading({S("line 1"), S("line 2")});
    EXPECT_EQ(f.Memo1->toPlainText(), S("line 1\nline 2"));
    EXPECT_TRUE(f.Memo1->isHidden());
    // A reading that cannot be read is told, and nothing is printed.
    EXPECT_FALSE(f.PrintShiftReport80(Home() + S("Log/NoSuchReading.txt")));
    EXPECT_TRUE(Messages().contains(S("Cannot read the report"))) << Messages().toStdString();
}

// ---------------------------------------------------------------- the declaration

// Counts typed give the line amounts and the total, in the number picture.
TEST_F(DeclarationPanel, CountsGiveLineAmountsAndTheTotal) {
    struct Case {
        bool withDecimals;
        QStringList amounts;
        QString total;
    };
    for (const Case &c :
         {Case{true, {S("0.15"), S("0.00"), S("7.00")}, S("7.15")}, Case{false, {S("0"), S("0"), S("7")}, S("7")}}) {
        TEosDeclarationPanel &p = Make(
            Local({{S("ONE"), S("1.00")}, {S("FIVE CENTS"), S("0.05")}, {S("TEN CENTS"), S("0.10")}}, c.withDecimals));
        // Ascending by value.
        EXPECT_EQ(p.RowCaption(1, 1)->text(), S("FIVE CENTS"));
        EXPECT_EQ(p.RowCaption(1, 3)->text(), S("ONE"));
        EXPECT_TRUE(p.CountEdit(1, 3)->isVisible());
        EXPECT_FALSE(p.CountEdit(1, 4)->isVisible()) << "a row without a note is hidden";
        EXPECT_FALSE(p.PanelNote[0]->isVisible()) << "one currency: no group headers";
        p.CountEdit(1, 1)->setText(S("3"));
        p.CountEdit(1, 3)->setText(S("7"));
        EXPECT_EQ(QStringList({p.RowAmount(1, 1)->text(), p.RowAmount(1, 2)->text(), p.RowAmount(1, 3)->text()}),
                  c.amounts);
        EXPECT_EQ(p.LabelD->text(), c.total);
        const TCashDeclaration decl = CashDeclarationOf(p.Declaration());
        ASSERT_EQ(decl.local.rows.size(), 3u);
        EXPECT_EQ(decl.local.rows[0].desc, S("FIVE CENTS"));
        EXPECT_EQ(decl.local.rows[0].count, 3);
        EXPECT_DOUBLE_EQ(decl.local.rows[0].amount, 0.15) << "the value counted, whatever the picture";
        EXPECT_DOUBLE_EQ(decl.local.rows[2].amount, 7.0);
        EXPECT_DOUBLE_EQ(decl.local.subtotal, 7.15);
        EXPECT_DOUBLE_EQ(decl.declared, 7.15);
        EXPECT_FALSE(decl.foreign1.shown);
        EXPECT_FALSE(decl.foreign2.shown);
        window.reset();
    }
}

// The pad types into the count that has the focus.
TEST_F(DeclarationPanel, ThePadTypesIntoTheFocusedCount) {
    TEosDeclarationPanel &p = Make(Local({{S("FIVE"), S("5.00")}, {S("TEN"), S("10.00")}}));
    QLineEdit *five = p.CountEdit(1, 1);
    QLineEdit *ten = p.CountEdit(1, 2);
    EXPECT_TRUE(five->hasFocus()) << "the open group's first count takes the focus";

    five->deselect();
    five->end(false);
    Digit(5);
    EXPECT_EQ(five->text(), S("5")) << "a lone 0 is typed over";
    Digit(2);
    EXPECT_EQ(five->text(), S("52"));
    EXPECT_EQ(p.RowAmount(1, 1)->text(), S("260.00"));
    five->selectAll();
    Digit(3);
    EXPECT_EQ(five->text(), S("3")) << "a selection is typed over";

    ten->setFocus();
    ten->setText(S("12"));
    ten->deselect();
    Digit(5);
    EXPECT_EQ(ten->text(), S("125"));
    EXPECT_EQ(p.LabelD->text(), S("1265.00"));
    Press(p.imgTS_keyDot);
    EXPECT_EQ(ten->text(), S("125")) << "the point has no use in a count";
    Press(p.imgTS_KeyClear);
    EXPECT_EQ(ten->text(), QString());
    EXPECT_EQ(p.Declaration().Count(1, 2), 0) << "an empty count counts 0";
    EXPECT_EQ(p.LabelD->text(), S("15.00"));

    // Seven digits at most, as the keyboard.
    ten->setText(S("9999999"));
    ten->deselect();
    Digit(1);
    EXPECT_EQ(ten->text(), S("9999999"));

    // With the focus elsewhere the pad types nothing.
    auto *other = new QLineEdit(window.get());
    other->show();
    other->setFocus();
    Digit(4);
    EXPECT_EQ(other->text(), QString());
    EXPECT_EQ(five->text(), S("3"));
    EXPECT_EQ(ten->text(), S("9999999"));
}

TEST_F(DeclarationPanel, UpAndDownStepTheCount) {
    TEosDeclarationPanel &p = Make(Local({{S("ONE"), S("1.00")}}));
    QLineEdit *one = p.CountEdit(1, 1);
    QTest::keyClick(one, Qt::Key_Up);
    QTest::keyClick(one, Qt::Key_Up);
    EXPECT_EQ(one->text(), S("2"));
    QTest::keyClick(one, Qt::Key_Down);
    QTest::keyClick(one, Qt::Key_Down);
    QTest::keyClick(one, Qt::Key_Down);
    EXPECT_EQ(one->text(), S("0")) << "no count below 0";
    QTest::keyClicks(one, S("-4"));
    EXPECT_EQ(p.Declaration().Count(1, 1), 4) << "a minus cannot be typed";
}

// A unit value that is no number refuses the count and says why.
TEST_F(DeclarationPanel, ARowWhoseValueIsNoNumberRefusesItsCount) {
    TEosDeclarationPanel &p = Make(Local({{S("ONE"), S("1.00")}, {S("ODD"), S("1,5")}}));
    p.CountEdit(1, 1)->setText(S("2"));
    p.CountEdit(1, 2)->setText(S("3"));
    EXPECT_EQ(script.LastText(), S("'1,5' is not a valid floating point value"));
    EXPECT_EQ(p.RowAmount(1, 2)->text(), S("0.00"));
    EXPECT_EQ(p.LabelD->text(), S("2.00"));
}

// Multi-currency mode: the groups are headed, one open at a time; a foreign
// group converts its sum and the total takes it.
TEST_F(DeclarationPanel, AForeignGroupConvertsItsSumIntoTheTotal) {
    TEosDeclaration d(true, true);
    d.SetLocalNotes({{S("ONE"), S("1.00")}});
    d.SetForeignGroup(2, Riel(), TEosExchangeRow{1, 4100});
    TEosDeclarationPanel &p = Make(std::move(d), true);
    EXPECT_TRUE(p.PanelNote[0]->isVisible());
    EXPECT_TRUE(p.PanelNote[1]->isVisible());
    EXPECT_FALSE(p.PanelNote[2]->isVisible()) << "CURRENCY2 is not enabled";
    EXPECT_EQ(p.LabelNote[0]->text(), S("USD"));
    EXPECT_EQ(p.LabelNote[1]->text(), S("RIEL @4100"));
    EXPECT_TRUE(p.GroupOpen(1));
    EXPECT_FALSE(p.GroupOpen(2));

    p.acPymtMultiCurrency[1]->trigger();
    EXPECT_TRUE(p.GroupOpen(2));
    EXPECT_FALSE(p.GroupOpen(1));
    EXPECT_TRUE(p.CountEdit(2, 1)->hasFocus());
    EXPECT_EQ(p.RowCaption(2, 1)->text(), S("RIEL 1000"));
    EXPECT_FALSE(p.CountEdit(2, 2)->isVisible()) << "a row without a description is hidden";
    Digit(8);
    p.CountEdit(2, 3)->setText(S("2"));
    EXPECT_EQ(p.LabelNote[1]->text(), S("RIEL@4100 8200.00"));
    EXPECT_EQ(p.LabelSubTotal[1]->text(), S("2.00"));
    QTest::mouseClick(p.LabelNote[0], Qt::LeftButton);
    EXPECT_TRUE(p.GroupOpen(1));
    p.CountEdit(1, 1)->setText(S("3"));
    EXPECT_EQ(p.LabelSubTotal[0]->text(), S("3.00"));
    EXPECT_EQ(p.LabelD->text(), S("5.00"));

    const TCashDeclaration decl = CashDeclarationOf(p.Declaration());
    ASSERT_TRUE(decl.foreign1.shown);
    EXPECT_EQ(decl.foreign1.heading, S("RIEL@4100 8200.00"));
    ASSERT_EQ(decl.foreign1.rows.size(), 2u);
    EXPECT_EQ(decl.foreign1.rows[1].desc, S("RIEL 100"));
    EXPECT_DOUBLE_EQ(decl.foreign1.rows[1].amount, 200);
    EXPECT_DOUBLE_EQ(decl.foreign1.subtotal, 2.0);
    EXPECT_DOUBLE_EQ(decl.declared, 5.0);
}

// Enter goes down the open group's counts that show, passing the rows a
// currency leaves out, and after its last count tells the screen the
// counting is done.
TEST_F(DeclarationPanel, EnterSkipsTheRowsLeftOutAndEndsWithTheGroup) {
    TEosDeclaration d(true, true);
    d.SetLocalNotes({{S("ONE"), S("1.00")}});
    d.SetForeignGroup(2, Riel(), TEosExchangeRow{1, 4100});
    TEosDeclarationPanel &p = Make(std::move(d), true);
    QSignalSpy done(&p, &TEosDeclarationPanel::LastCountEntered);
    p.OpenGroup(2);
    ASSERT_TRUE(p.CountEdit(2, 1)->hasFocus());
    QTest::keyClick(p.CountEdit(2, 1), Qt::Key_Enter);
    EXPECT_TRUE(p.CountEdit(2, 3)->hasFocus()) << "row 2 has no note";
    EXPECT_EQ(p.CountEdit(2, 3)->selectedText(), S("0"));
    EXPECT_EQ(done.count(), 0);
    QTest::keyClick(p.CountEdit(2, 3), Qt::Key_Return);
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(p.CountEdit(3, 1)->hasFocus()) << "the next group is not walked into";
}

// A foreign currency without an exchange row says so and counts nothing.
TEST_F(DeclarationPanel, AForeignGroupWithoutARateShowsWhy) {
    TEosDeclaration d(true, true);
    d.SetForeignGroup(3, Riel(), std::nullopt);
    TEosDeclarationPanel &p = Make(std::move(d), true);
    EXPECT_TRUE(p.PanelNote[2]->isVisible());
    EXPECT_EQ(p.LabelNote[2]->text(), S("RIEL @1"));
    EXPECT_TRUE(p.LabelMessage[2]->isVisible());
    EXPECT_EQ(p.LabelMessage[2]->text(), S("Exchange Rate of RIEL not found !"));
    EXPECT_FALSE(p.LabelMessage[1]->isVisible());
    QTest::mouseClick(p.PanelNote[2], Qt::LeftButton);
    p.CountEdit(3, 1)->setText(S("5"));
    EXPECT_EQ(p.LabelD->text(), S("0.00"));
    EXPECT_EQ(p.LabelSubTotal[2]->text(), S("0.00"));
}

// The shortcuts of [TENDER FUNCTION KEY] open the groups.
TEST_F(EOSCloseForm, TheTenderKeysOpenTheGroups) {
    Kelv(S("TENDER FUNCTION KEY"), S("MultiCurrency2"), S("113")); // F2
    TEosDeclaration d(true, true);
    d.SetForeignGroup(2, Riel(), TEosExchangeRow{1, 4100});
    QWidget window;
    auto *p = new TEosDeclarationPanel(std::move(d), true,
                                       payment::ReadMultiCurrencyShortcuts(*SysSettings().Paths.KelvIniFile), &window);
    p->SetupCurrencyPanels();
    EXPECT_EQ(p->acPymtMultiCurrency[1]->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(p->LabelShortCut[1]->text(), S("F2"));
    EXPECT_TRUE(p->acPymtMultiCurrency[0]->shortcut().isEmpty());
}

// ---------------------------------------------------------------- with the end of shift

TEST_F(EOSCloseForm, CreationShowsTheCounterTheShiftsAndTheUsers) {
    TfrmEOSClose &f = Make();
    EXPECT_EQ(f.dtpStr1->date(), QDate(2026, 12, 14));
    EXPECT_EQ(f.dblcStrStore1->text(), S("S01"));
    EXPECT_EQ(f.dblcStrWork1->text(), S("C01"));
    EXPECT_EQ(f.dblcEndWork1->text(), S("C01"));
    ASSERT_EQ(f.DBLCShift->count(), 2);
    EXPECT_EQ(f.DBLCShift->itemText(0), S("MORNING"));
    EXPECT_EQ(f.DBLCShift->itemText(1), S("EVENING"));
    EXPECT_EQ(f.DBLCShift->currentText(), S("MORNING")) << "the shift running at 10:00";
    EXPECT_TRUE(f.dblcOperID->currentText().isEmpty()) << "all operators";
    for (const char *user : {"ADMIN", "C01", "C02", "SUP01"}) EXPECT_GE(f.dblcOperID->findText(S(user)), 0) << user;
    for (QWidget *w : std::initializer_list<QWidget *>{f.EditSC, f.dblcOperID, f.DBLCShift})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(f.Combobox1->currentText(), S("40 Column"));
    EXPECT_FALSE(f.cbPrintEDC->isChecked());
    EXPECT_TRUE(f.LabelLogFileName->text().endsWith(S("Log/EOS/2026M12/C01_EOS14_")))
        << f.LabelLogFileName->text().toStdString();
    EXPECT_TRUE(QDir(Home() + S("Log/EOS/2026M12")).exists());
    EXPECT_TRUE(f.panel_TS_Numpad->isHidden());
    EXPECT_TRUE(f.Image8->isHidden());
    // The demo's notes and coins, smallest first.
    EXPECT_EQ(f.Declaration().RowCaption(1, 1)->text(), S("0.05"));
    EXPECT_TRUE(f.Declaration().PanelD->isVisibleTo(&f));
    EXPECT_EQ(f.Declaration().LabelD->text(), S("0.00"));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(EOSCloseForm, TheSettingsPresetTheScreen) {
    Kelv(S("RECEIPT SETTING"), S("RECEIPT COLUMN"), S("80"));
    Kelv(S("FRONT POS SETTING"), S("ENABLE TOUCHSCREEN"), S("1"));
    Kelv(S("EOD_CLOSING"), S("PRINT_EDC_DETAIL"), S("1"));
    TfrmEOSClose &f = Make();
    EXPECT_EQ(f.Combobox1->currentText(), S("80 Column"));
    EXPECT_FALSE(f.panel_TS_Numpad->isHidden());
    EXPECT_FALSE(f.Image8->isHidden());
    EXPECT_TRUE(f.cbPrintEDC->isChecked());
}

// The operator and the shift locked: the logged-in cashier, the shift
// offered, nothing to change.
TEST_F(EOSCloseForm, ALockedOperatorIsTheLoggedInCashier) {
    Kelv(S("CLOSING REPORT"), S("EOS_LOCK_OPER_SHIFT"), S("1"));
    TfrmEOSClose &f = Make();
    EXPECT_EQ(f.dblcOperID->currentText(), SysUtil->UserID);
    EXPECT_EQ(f.dblcOperID->currentText(), S("C01"));
    EXPECT_EQ(f.DBLCShift->currentText(), S("MORNING"));
    for (QWidget *w : std::initializer_list<QWidget *>{f.EditSC, f.dblcOperID, f.DBLCShift})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(f.Choice().operatorText, S("C01"));
}

// Enter in the card field chooses the card's user; a card nobody holds is
// told and empties both fields.
TEST_F(EOSCloseForm, EnterOnAStaffCardChoosesItsUser) {
    App(S("Update MAS_USER set M_CARDID = 'CARD77' where M_CODE = 'C02'"));
    TfrmEOSClose &f = Make();
    f.EditSC->setText(S("  "));
    QTest::keyClick(f.EditSC, Qt::Key_Return);
    EXPECT_TRUE(script.messages.empty()) << "a blank card does nothing";

    f.EditSC->setText(S(" CARD77 "));
    QTest::keyClick(f.EditSC, Qt::Key_Return);
    EXPECT_EQ(f.dblcOperID->currentText(), S("C02"));
    EXPECT_EQ(f.dblcOperID->toolTip(), S("CASHIER 2"));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();

    f.EditSC->setText(S("CARD78"));
    QTest::keyClick(f.EditSC, Qt::Key_Enter);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    EXPECT_TRUE(script.LastText().startsWith(S("Card No. not found !"))) << Messages().toStdString();
    EXPECT_FALSE(script.LastText().contains(S("CARD78"))) << "the masked card is not shown";
    EXPECT_TRUE(f.dblcOperID->currentText().isEmpty());
    EXPECT_TRUE(f.EditSC->text().isEmpty());
}

TEST_F(EOSCloseForm, ALogFolderThatCannotBeMadeEndsTheCreation) {
    QDir().mkpath(Home() + S("Log"));
    QFile blocker(Home() + S("Log/EOS"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        Make();
        FAIL() << "made";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().startsWith(S("Cannot create "))) << e.Message().toStdString();
    }
}

// Touch counters count with the pad: the keys type into the focused count,
// its amount and the total follow.
TEST_F(EOSCloseForm, CountsOnThePadGiveTheAmountAndTheTotal) {
    Kelv(S("FRONT POS SETTING"), S("ENABLE TOUCHSCREEN"), S("1"));
    TfrmEOSClose &f = Make();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    TEosDeclarationPanel &d = f.Declaration();
    auto press = [&](QToolButton *key) {
        key->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d.timer_KeyCalculator->isActive(); }));
    };
    ASSERT_TRUE(d.CountEdit(1, 1)->hasFocus()) << "the first count takes the focus";
    press(d.imgTS_key[5]);
    EXPECT_EQ(d.RowAmount(1, 1)->text(), S("0.25"));
    EXPECT_EQ(d.LabelD->text(), S("0.25"));
    ASSERT_EQ(d.RowCaption(1, 7)->text(), S("10.00"));
    d.CountEdit(1, 7)->setFocus();
    press(d.imgTS_key[2]);
    EXPECT_EQ(d.RowAmount(1, 7)->text(), S("20.00"));
    EXPECT_EQ(d.LabelD->text(), S("20.25"));
    EXPECT_DOUBLE_EQ(f.Choice().declaration.declared, 20.25);
    // A touch display of 800 x 600 holds the whole screen, its frame, OK and
    // Close included, without scrolling.
    EXPECT_LE(f.minimumSizeHint().height(), 560);
    EXPECT_LE(f.minimumSizeHint().width(), 780);
}

// The longest count the cashier may type shows whole, with the pad shown
// and the screen at its narrowest.
TEST_F(EOSCloseForm, ASevenDigitCountShowsWhole) {
    Kelv(S("FRONT POS SETTING"), S("ENABLE TOUCHSCREEN"), S("1"));
    TfrmEOSClose &f = Make();
    f.show();
    f.resize(1, 1);
    f.layout()->activate();
    QLineEdit *count = f.Declaration().CountEdit(1, 1);
    count->setText(S("9999999"));
    // The room the field paints its text in: inside its frame, less the
    // margin it keeps on each side.
    QStyleOptionFrame frame;
    frame.initFrom(count);
    frame.lineWidth = count->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, count);
    const int room = count->style()->subElementRect(QStyle::SE_LineEditContents, &frame, count).width() - 2 * 2 -
                     count->textMargins().left() - count->textMargins().right();
    EXPECT_GE(room, count->fontMetrics().horizontalAdvance(count->text())) << count->width();
    f.reject();
}

// Multi-currency mode: the foreign currencies of EOSDeclaration.ini, one
// without an exchange row saying why it counts nothing.
TEST_F(EOSCloseForm, AForeignCurrencyWithoutARateIsToldOnTheScreen) {
    Kelv(S("FRONT POS SETTING"), S("ENABLE_MULTI_CURRENCY_CHANGE"), S("1"));
    TIniFile ini(SysUtil->EOSDeclarationIni);
    ini.WriteString(S("CURRENCY1"), S("ENABLE_EOS_CURRENCY"), S("1"));
    ini.WriteString(S("CURRENCY1"), S("EOS_CURRENCY_CODE"), S("XYZ"));
    ini.WriteString(S("CURRENCY1"), S("EOS_CURRENCY_NOTE_DESC1"), S("XYZ 10"));
    ini.WriteString(S("CURRENCY1"), S("EOS_CURRENCY_NOTE_AMT1"), S("10"));
    ini.WriteString(S("CURRENCY2"), S("ENABLE_EOS_CURRENCY"), S("1"));
    ini.WriteString(S("CURRENCY2"), S("EOS_CURRENCY_CODE"), S("RIEL"));
    ini.WriteString(S("CURRENCY2"), S("EOS_CURRENCY_NOTE_DESC1"), S("RIEL 5000"));
    ini.WriteString(S("CURRENCY2"), S("EOS_CURRENCY_NOTE_AMT1"), S("5000"));
    TfrmEOSClose &f = Make();
    f.show();
    TEosDeclarationPanel &d = f.Declaration();
    EXPECT_TRUE(d.PanelNote[1]->isVisible());
    EXPECT_TRUE(d.LabelMessage[1]->isVisible());
    EXPECT_EQ(d.LabelMessage[1]->text(), S("Exchange Rate of XYZ not found !"));
    EXPECT_EQ(d.LabelNote[2]->text(), S("RIEL @1000"));
    EXPECT_FALSE(d.LabelMessage[2]->isVisible());
    d.OpenGroup(3);
    d.CountEdit(3, 1)->setText(S("2"));
    EXPECT_EQ(d.LabelSubTotal[2]->text(), S("10.00"));
    EXPECT_EQ(d.LabelD->text(), S("10.00"));
    f.reject();
}

// ---------------------------------------------------------------- by keyboard alone

// The cashier counts the drawer by keyboard alone: each Enter takes the next
// count with its 0 ready to be typed over, the last count's Enter goes to
// OK, and Enter on OK closes the shift. A home without e-payment shows no
// e-payment line, and Esc then leaves the screen.
TEST_F(EOSCloseForm, EnterWalksTheCountsToOkAndOkRunsOnEnter) {
    till->ConcludeCashSale({12.50}, 20.00);
    TfrmEOSClose &f = Shown();
    f.CheckBox1->setChecked(false);
    TEosDeclarationPanel &d = f.Declaration();
    const std::vector<QLineEdit *> counts = LocalCounts(f);
    ASSERT_EQ(counts.size(), 10u) << "the demo's notes and coins";
    ASSERT_EQ(d.RowCaption(1, 7)->text(), S("10.00"));
    ASSERT_EQ(Focused(), counts[0]) << "the first count takes the focus";
    for (size_t i = 0; i < counts.size(); ++i) {
        ASSERT_EQ(Focused(), counts[i]) << "count " << i + 1 << ", focus on " << Name(Focused()).toStdString();
        if (i == 0) QTest::keyClicks(Focused(), S("3"));
        if (i == 6) QTest::keyClicks(Focused(), S("2"));
        QTest::keyClick(Focused(), Qt::Key_Return);
    }
    EXPECT_EQ(counts[0]->text(), S("3")) << "the first count's 0 is typed over";
    EXPECT_EQ(counts[6]->text(), S("2")) << "the 0 is typed over";
    EXPECT_EQ(d.LabelD->text(), S("20.15"));
    ASSERT_EQ(Focused(), f.dxButton1) << "the last count's Enter goes to OK, not " << Name(Focused()).toStdString();
    EXPECT_FALSE(f.EndOfShift().ShiftClosed()) << "reaching OK runs nothing";

    // A held Enter repeats; the repeat does not run the shift.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(f.dxButton1, &repeat);
    EXPECT_FALSE(f.EndOfShift().ShiftClosed()) << "a held key ran the shift";

    QTest::keyClick(f.dxButton1, Qt::Key_Return);
    ASSERT_TRUE(f.EndOfShift().ShiftClosed()) << Messages().toStdString();
    EXPECT_TRUE(script.Texts().contains(S("Shift End Closing Completed !"))) << Messages().toStdString();
    EXPECT_TRUE(f.LabelEPAYTRX->text().isEmpty()) << f.LabelEPAYTRX->text().toStdString();
    QTest::keyClick(Focused() ? Focused() : &f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

// Tab walks the screen as it reads: the choice on the left from top to
// bottom, the counts, the buttons, and round again; Shift+Tab walks back.
// Enter on Close closes.
TEST_F(EOSCloseForm, TabWalksTheScreenInItsOrderAndEnterPressesTheButton) {
    TfrmEOSClose &f = Shown();
    std::vector<QWidget *> order{f.DBLCShift, f.EditSC, f.dblcOperID, f.Combobox1, f.CheckBox1};
    for (QLineEdit *count : LocalCounts(f)) order.push_back(count);
    // Re-print waits for the run.
    order.insert(order.end(), {f.dxButton1, f.btnCancel, f.DBLCShift});
    QStringList wanted, walked;
    for (QWidget *w : order) wanted << Name(w);
    f.DBLCShift->setFocus(Qt::TabFocusReason);
    walked << Name(Focused());
    for (size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        walked << Name(Focused());
    }
    EXPECT_EQ(walked, wanted);

    QStringList back;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(Focused(), Qt::Key_Backtab);
        back << Name(Focused());
    }
    EXPECT_EQ(back, QStringList({S("btnCancel"), S("dxButton1"), Name(LocalCounts(f).back())}));

    f.btnCancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.btnCancel, Qt::Key_Enter);
    EXPECT_FALSE(f.isVisible()) << "Enter on Close";
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.EndOfShift().ShiftClosed());
}

// A whole shift: a cash sale, the drawer counted, OK. The shift closes, its
// reading reaches the printer, and Re-print gives the framed copy at 40
// columns and the reading on the page at 80.
TEST_F(EOSCloseForm, OkClosesTheShiftAndRePrintServesBothFormats) {
    SysSettings().Devices.DirectToPrinter = true;
    SysUtil->ReportHeader = S("GAVO DEMO MART (123456-X)");
    till->ConcludeCashSale({12.50}, 20.00);
    const QString printer = Home() + S("printer.txt");
    QFile::remove(printer);

    TfrmEOSClose &f = Make();
    f.show();
    TEosDeclarationPanel &d = f.Declaration();
    ASSERT_EQ(d.RowCaption(1, 7)->text(), S("10.00"));
    ASSERT_EQ(d.RowCaption(1, 6)->text(), S("5.00"));
    d.CountEdit(1, 7)->setText(S("1"));
    d.CountEdit(1, 6)->setText(S("1"));
    EXPECT_EQ(d.LabelD->text(), S("15.00"));
    f.CheckBox1->setChecked(false);
    EXPECT_FALSE(f.dxButton3->isEnabled());
    f.dxButton1->click();
    ASSERT_TRUE(f.EndOfShift().ShiftClosed()) << Messages().toStdString();
    EXPECT_TRUE(script.Texts().contains(S("Shift End Closing Completed !"))) << Messages().toStdString();
    EXPECT_FALSE(f.dxButton1->isEnabled()) << "one shift an opening";
    EXPECT_TRUE(f.btnCancel->isEnabled());
    EXPECT_TRUE(f.dxButton3->isEnabled());
    // The counts and the choice the reading was made with stay as they were;
    // the print format and the drawer still serve Re-print.
    EXPECT_FALSE(d.isEnabled());
    EXPECT_FALSE(f.DBLCShift->isEnabled());
    EXPECT_FALSE(f.dblcOperID->isEnabled());
    EXPECT_TRUE(f.Combobox1->isEnabled());
    EXPECT_TRUE(f.CheckBox1->isEnabled());

    const QStringList reading = f.Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GT(reading.size(), 2);
    auto lineWith = [&](const QString &start) {
        for (const QString &l : reading)
            if (l.simplified().startsWith(start)) return l.simplified();
        return QString();
    };
    EXPECT_EQ(lineWith(S("CASH DECLARED")), S("CASH DECLARED 15.00")) << reading.join(S("\n")).toStdString();
    EXPECT_EQ(lineWith(S("OVER / SHORT")), S("OVER / SHORT 2.50")) << reading.join(S("\n")).toStdString();
    QStringList printed = escpos::Decode(FileText(printer).toLatin1());
    // The first line only asks the driver for large print; the rest is text.
    for (const QString &line : reading.mid(1)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(printed.contains(S("TEXT ") + line)) << line.toStdString();
        }
    }
    const QString reprint = QString(16, QLatin1Char(' ')) + S("RE-PRINT") + QString(16, QLatin1Char(' '));
    EXPECT_FALSE(printed.contains(S("TEXT ") + reprint));

    // Re-print at 40 columns: the framed copy.
    QFile::remove(printer);
    f.dxButton3->click();
    printed = escpos::Decode(FileText(printer).toLatin1());
    EXPECT_EQ(printed.count(S("TEXT ") + reprint), 2) << printed.join(S(" | ")).toStdString();
    EXPECT_TRUE(printed.contains(S("TEXT ") + reading[2]));

    // Re-print at 80 columns: the reading without its first two lines under
    // the page's own title.
    QFile::remove(printer);
    RecordingPageWindows page;
    StubPrintCommand();
    Kelv(S("RECEIPT SETTING"), S("80 COLUMN SHOW PRINT DIALOG"), S("0"));
    Kelv(S("RECEIPT SETTING"), S("ASKING FOR PRINT RECEIPT"), S("0"));
    f.Combobox1->setCurrentIndex(1);
    std::function<void()> printPage = [&] {
        if (!dlgEOD80Col) {
            QTimer::singleShot(10, printPage);
            return;
        }
        EXPECT_EQ(dlgEOD80Col->windowTitle(), S("EOS Closing Report"));
        dlgEOD80Col->btnCancel->click();
        dlgEOD80Col->dxButton3->click();
    };
    QTimer::singleShot(0, printPage);
    f.dxButton3->click();
    EXPECT_FALSE(QFile::exists(printer)) << "nothing on the receipt printer";
    const QRegularExpression footer(S("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d Page \\d+ of \\d+$"));
    QStringList body;
    for (const QString &line : SqueezedLines(PrintedText()))
        if (line != S("GAVO DEMO MART (123456-X)") && line != S("EOS Closing Report") && !footer.match(line).hasMatch())
            body << line;
    EXPECT_EQ(body, SqueezedLines(reading.mid(2).join(S("\n")))) << PrintedText().toStdString();
    f.btnCancel->click();
}
