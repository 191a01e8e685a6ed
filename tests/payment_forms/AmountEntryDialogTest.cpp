// The amount entry dialog shown offscreen and answered as a cashier would:
// keys typed into the amount box, the OK and Cancel panels, Enter and Esc,
// and what InputAmountDlg hands back to its caller.
#include "support/ScreenFormFixture.h"
#include "payment/AmountEntry.h"
#include "payment/forms/frm_EntDlg.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Step = ModalAnswer<TfrmEntDlg>::Step;

// Each test opens the real dialog through Ask, which plays a list of steps on it while the call
// waits, and then compares the answer and the text handed back.
class AmountEntryDialogTest : public ::testing::Test {
protected:
    // NumberWithDecimalPlaces is global, so a test that changes it would change the ones that run
    // after it. It is saved here and put back in TearDown.
    void SetUp() override { m_decimals = NumberWithDecimalPlaces; }
    void TearDown() override {
        NumberWithDecimalPlaces = m_decimals;
        // One test installs another amount dialog for the whole program, and this puts the usual
        // one back.
        payment::InstallAmountDialog(payment::UiAmountDialog());
    }

    // Opens the dialog with the start amount, runs the steps on it and
    // gives what the caller gets back.
    bool Ask(QString &amount, std::vector<Step> steps, const QString &line1 = QString(),
             const QString &line2 = QString(), const QString &line3 = QString()) {
        // Has to exist before the call below, which does not return until the dialog is closed.
        ModalAnswer<TfrmEntDlg> answer(std::move(steps));
        const bool ok = InputAmountDlg(QStringLiteral("Item Discount"), QStringLiteral("Discount Amount"), amount,
                                       line1, line2, line3);
        EXPECT_EQ(answer.shown, 1);
        // Catches a list of steps that ends without an OK, Cancel, Enter or Esc that works.
        EXPECT_FALSE(answer.closedLeftOver) << "the dialog did not close by itself";
        return ok;
    }

    // The keys are copied into the step, because it runs later, when the caller's temporary string
    // is gone.
    static Step Typed(const QString &keys) {
        return [keys](TfrmEntDlg &d) { QTest::keyClicks(d.cedAmount, keys); };
    }
    static Step Key(Qt::Key key) {
        return [key](TfrmEntDlg &d) { QTest::keyClick(d.cedAmount, key); };
    }
    // Keeps just the pointer, so the string it fills has to live until Ask returns.
    static Step Seen(QString *into) {
        return [into](TfrmEntDlg &d) { *into = d.cedAmount->text(); };
    }

    ui::ScriptedUi cashier;

private:
    bool m_decimals = true;
};

// Digits come in from the right with two decimals: 1 gives 0.01, 12 gives 0.12 and 125 gives 1.25.
// The start amount is selected when the dialog opens, so the first digit replaces it.
TEST_F(AmountEntryDialogTest, TypedDigitsReplaceTheStartZeroAndEnterGivesTheAmount) {
    QString amount = QStringLiteral("0");
    QString selected;
    const bool ok = Ask(amount, {[&](TfrmEntDlg &d) { selected = d.cedAmount->selectedText(); },
                                 Typed(QStringLiteral("125")), Key(Qt::Key_Return)});
    EXPECT_EQ(selected, QStringLiteral("0"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(amount, QStringLiteral("1.25"));
}

// Of "1x.2,5" the digits 1, 2 and 5 count. The keypad's Enter closes the dialog here, where other
// tests use Return.
TEST_F(AmountEntryDialogTest, LettersAndThePointAreIgnored) {
    QString amount = QStringLiteral("0");
    QString shown;
    EXPECT_TRUE(Ask(amount, {Typed(QStringLiteral("1x.2,5")), Seen(&shown), Key(Qt::Key_Enter)}));
    EXPECT_EQ(shown, QStringLiteral("1.25"));
    EXPECT_EQ(amount, QStringLiteral("1.25"));
}

// 1259 reads 12.59, and taking away the 9 moves the digits back to 1.25.
TEST_F(AmountEntryDialogTest, BackspaceTakesBackTheLastDigit) {
    QString amount;
    EXPECT_TRUE(Ask(amount, {Typed(QStringLiteral("1259")), Key(Qt::Key_Backspace), Key(Qt::Key_Return)}));
    EXPECT_EQ(amount, QStringLiteral("1.25"));
}

// Ctrl+A selects the whole amount, so the next digit starts it afresh.
TEST_F(AmountEntryDialogTest, SelectAllThenADigitStartsTheAmountAfresh) {
    QString amount = QStringLiteral("0");
    QString selected;
    EXPECT_TRUE(Ask(amount, {Typed(QStringLiteral("125")),
                             [&](TfrmEntDlg &d) {
                                 // Without the selection the 7 would be added to 1.25 and give
                                 // 12.57.
                                 QTest::keyClick(d.cedAmount, Qt::Key_A, Qt::ControlModifier);
                                 selected = d.cedAmount->selectedText();
                             },
                             Typed(QStringLiteral("7")), Key(Qt::Key_Return)}));
    EXPECT_EQ(selected, QStringLiteral("1.25"));
    EXPECT_EQ(amount, QStringLiteral("0.07"));
}

TEST_F(AmountEntryDialogTest, WholeNumberTillAppendsDigits) {
    // Without decimal places 15 stays 15 and does not become 0.15.
    NumberWithDecimalPlaces = false;
    QString amount = QStringLiteral("0");
    EXPECT_TRUE(Ask(amount, {Typed(QStringLiteral("15")), Key(Qt::Key_Return)}));
    EXPECT_EQ(amount, QStringLiteral("15"));
}

TEST_F(AmountEntryDialogTest, EscCancelsAndLeavesTheCallersText) {
    QString amount = QStringLiteral("12.50");
    // The box has already changed to another amount when Esc is pressed. The caller's text is
    // written on OK alone, so 12.50 survives.
    EXPECT_FALSE(Ask(amount, {Typed(QStringLiteral("99")), Key(Qt::Key_Escape)}));
    EXPECT_EQ(amount, QStringLiteral("12.50"));
}

TEST_F(AmountEntryDialogTest, TheCancelPanelCancels) {
    QString amount = QStringLiteral("12.50");
    EXPECT_FALSE(Ask(
        amount, {Typed(QStringLiteral("99")), [](TfrmEntDlg &d) { QTest::mouseClick(d.pnlCancel, Qt::LeftButton); }}));
    EXPECT_EQ(amount, QStringLiteral("12.50"));
}

TEST_F(AmountEntryDialogTest, TheOkPanelAccepts) {
    QString amount = QStringLiteral("12.50");
    EXPECT_TRUE(
        Ask(amount, {Typed(QStringLiteral("3")), [](TfrmEntDlg &d) { QTest::mouseClick(d.pnlOK, Qt::LeftButton); }}));
    // The start amount was selected, so the 3 stands alone as 0.03 and is not added to 12.50.
    EXPECT_EQ(amount, QStringLiteral("0.03"));
}

// OK with an emptied box hands back "0", never an empty text.
TEST_F(AmountEntryDialogTest, OkWithAnEmptiedBoxGivesZero) {
    QString amount = QStringLiteral("12.50");
    // One Backspace empties the box, because the whole start amount is selected.
    EXPECT_TRUE(Ask(amount, {Key(Qt::Key_Backspace), [](TfrmEntDlg &d) { d.pnlOK->click(); }}));
    EXPECT_EQ(amount, QStringLiteral("0"));
}

TEST_F(AmountEntryDialogTest, LeavingAnEmptiedBoxPutsZeroBack) {
    QString amount = QStringLiteral("12.50");
    QString emptied, left;
    EXPECT_FALSE(Ask(amount, {Key(Qt::Key_Backspace), Seen(&emptied),
                              [](TfrmEntDlg &d) {
                                  // The event is sent straight to the box, so the test does not
                                  // depend on another widget taking the focus.
                                  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                                  QApplication::sendEvent(d.cedAmount, &out);
                              },
                              Seen(&left), Key(Qt::Key_Escape)}));
    // The box may stay empty while the cashier is still in it. The zero comes back when the focus
    // leaves.
    EXPECT_EQ(emptied, QString());
    EXPECT_EQ(left, QStringLiteral("0"));
}

TEST_F(AmountEntryDialogTest, ShowsCaptionPromptAndContextLines) {
    QString amount = QStringLiteral("0");
    QString caption, prompt, lines;
    // The texts are copied in a step, while the dialog is still open. The third line is empty,
    // which leaves the bar at the end of the expected text.
    Ask(amount,
        {[&](TfrmEntDlg &d) {
             caption = d.windowTitle();
             prompt = d.Label1->text();
             lines = d.LabelName1->text() + QLatin1Char('|') + d.LabelName2->text() + QLatin1Char('|') +
                     d.LabelName3->text();
         },
         Key(Qt::Key_Escape)},
        QStringLiteral("9555000010012"), QStringLiteral("WATER 500ML"), QString());
    EXPECT_EQ(caption, QStringLiteral("Item Discount"));
    EXPECT_EQ(prompt, QStringLiteral("Discount Amount"));
    EXPECT_EQ(lines, QStringLiteral("9555000010012|WATER 500ML|"));
}

// A digit that would take the amount past the keypad's limit beeps and
// leaves the amount as it was.
TEST_F(AmountEntryDialogTest, ADigitPastTheLimitBeepsAndKeepsTheAmount) {
    QString amount = QStringLiteral("10,000,000.00");
    // The start amount is deselected first. Otherwise the 1 would replace it and be accepted as
    // 0.01, while added at the end it would make 100,000,000.01.
    EXPECT_TRUE(
        Ask(amount, {[](TfrmEntDlg &d) { d.cedAmount->deselect(); }, Typed(QStringLiteral("1")), Key(Qt::Key_Return)}));
    EXPECT_EQ(amount, QStringLiteral("10,000,000.00"));
    EXPECT_EQ(cashier.beeps, 1);
}

TEST_F(AmountEntryDialogTest, PanelsFollowTheDialogsWidth) {
    TfrmEntDlg d(nullptr, QStringLiteral("Premium"));
    // The dialog is shown at one size and then resized, so the widths below have to come from
    // following the change and not from the first layout.
    d.resize(800, 600);
    d.show();
    QApplication::processEvents();
    d.resize(1024, 768);
    QApplication::processEvents();
    EXPECT_EQ(d.Panel7->width(), 1024 - 16);
    EXPECT_EQ(d.Panel8->width(), 1024 - 20);
    EXPECT_EQ(d.Panel5->width(), 1024 - 16);
    // With a width of 1024 the panel is 1008 wide and the amount box 1000.
    EXPECT_EQ(d.cedAmount->width(), d.Panel5->width() - 8);
    EXPECT_TRUE(d.findChild<QToolButton *>(QStringLiteral("imgTS_Keyboard")));
    EXPECT_FALSE(d.bbtnok->isVisible());
    EXPECT_FALSE(d.bbtnClose->isVisible());
}

// Logic that asks through payment::AskAmount gets the dialog once the
// program has installed it.
TEST_F(AmountEntryDialogTest, AskAmountOpensTheInstalledDialog) {
    InstallAmountEntryDialog();
    // Set up by hand, because Ask goes through InputAmountDlg and would pass by the installed
    // dialog that is tested here.
    ModalAnswer<TfrmEntDlg> answer({Typed(QStringLiteral("250")), Key(Qt::Key_Return)});
    payment::TAmountRequest request;
    request.Caption = QStringLiteral("Store Voucher");
    request.Prompt = QStringLiteral("Amount");
    QString amount = QStringLiteral("0");
    EXPECT_TRUE(payment::AskAmount(request, amount));
    EXPECT_EQ(amount, QStringLiteral("2.50"));
    EXPECT_EQ(answer.shown, 1);
}

} // namespace
