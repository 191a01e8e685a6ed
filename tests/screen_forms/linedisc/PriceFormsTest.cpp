// Price Change, Item Price Disc and Free Of Charge on the real sales screen:
// each run through its action, its dialog answered as a cashier would.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"

#include "sale/dm_KElv.h"
#include "platform/forms/TouchNumPad.h"
#include "screen/forms/frm_FOC.h"
#include "screen/forms/frm_PluPriceDisc.h"
#include "screen/forms/frm_PriceChange.h"
#include "shell/KwbLib.h"
#include "shell/forms/dlg_ProgressLog.h"
#include "support/OverrideAnswers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kBread = S("9555000010029");    // 1002, 3.20, no tax
const QString kGiftWrap = S("9555000010067"); // 1006, an open price

// The tests ring up an item, run a function by its caption and answer its dialog from a
// ModalAnswer made beforehand. They then read the sale line through Num and Text, which look at
// the line the Lines() cursor stands on.
class PriceForms : public ScreenFormFixture {
protected:
    // PRICHG, DISMIN and POS003 are the rights of the three functions, so these run without asking
    // for a supervisor. COPNPC is left out, which is why the open price test has to answer an
    // override.
    QString Rights() const override { return S("POSLGI POSLGO PRICHG DISMIN POS003"); }
    void BeforeForm() override {
        // A global setting, kept before it is changed. The tests that type a price on the keyboard
        // run with it on: there the digits 250 give 2.50.
        Keep(NumberWithDecimalPlaces);
        NumberWithDecimalPlaces = true;
        // The login puts the cashier's group (CSH, 10 %) in the session.
        SysUtil->UserGroup = S("CSH");
    }
    double Num(const char *field) { return Lines().FieldByName(S(field))->AsFloat(); }
    QString Text(const char *field) { return Lines().FieldByName(S(field))->AsString(); }
};

// The same fixture with the touch layout, where the price dialog shows its number pad.
class TouchPriceForms : public PriceForms {
protected:
    bool Touch() const override { return true; }
};

TEST_F(PriceForms, PriceChangeTakesTheKeyboardAsACashRegister) {
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    QString shown, typed;
    ModalAnswer<TfrmPriceChange> answer(std::vector<ModalAnswer<TfrmPriceChange>::Step>{
        [&](TfrmPriceChange &dlg) {
            shown = dlg.cedPrice->text();
            // The whole price is selected: the first digit starts afresh.
            // The point and the minus sign are not taken.
            QTest::keyClicks(dlg.cedPrice, S("-8.5x0"));
            typed = dlg.cedPrice->text();
        },
        [&](TfrmPriceChange &dlg) { QTest::keyClick(dlg.cedPrice, Qt::Key_Return); }});

    ASSERT_TRUE(form->RunAction(S("Price Change")));

    ASSERT_TRUE(answer.Ran());
    EXPECT_FALSE(answer.closedLeftOver);
    EXPECT_EQ(shown, S("3.20"));
    EXPECT_EQ(typed, S("8.50"));
    EXPECT_DOUBLE_EQ(Num("SDTL_SELLPRICE"), 8.5);
    EXPECT_DOUBLE_EQ(Num("SDTL_NETPRICE"), 8.5);
    // SDTL_CHANGEPRC holds the price before the change, 3.20, beside the new one in
    // SDTL_SELLPRICE.
    EXPECT_DOUBLE_EQ(Num("SDTL_CHANGEPRC"), 3.2);
    EXPECT_EQ(Text("SDTL_CHANGEPRICE"), S("T"));
    EXPECT_EQ(Messages(), QString());
}

TEST_F(TouchPriceForms, PriceChangeByTheKeypad) {
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    QString afterKeys, afterClear;
    bool twinShown = false, keyBack = false;
    // A key acts a little after its click, once its pressed twin has been shown. Without the wait
    // the field could be read before the last key had reached it.
    auto press = [](QToolButton *key) {
        QTest::mouseClick(key, Qt::LeftButton);
        QTest::qWait(150);
    };
    ModalAnswer<TfrmPriceChange> answer(std::vector<ModalAnswer<TfrmPriceChange>::Step>{
        [&](TfrmPriceChange &dlg) {
            TTouchNumPad *pad = dlg.panel_TS_Numpad;
            ASSERT_TRUE(pad->isVisible());
            // The pressed twin is on show until the key acts.
            QTest::mouseClick(pad->imgTS_key[1], Qt::LeftButton);
            twinShown = pad->imgTS_key_0[1]->isVisible() && !pad->imgTS_key[1]->isVisible();
            // ...and back soon after, however busy the machine is.
            keyBack = QTest::qWaitFor(
                [&] { return pad->imgTS_key[1]->isVisible() && !pad->imgTS_key_0[1]->isVisible(); }, 5000);
            // With the 1 already typed above, these keys complete 12.5. Unlike the keyboard, the
            // pad takes the point as typed and does not shift digits into the cents.
            for (QToolButton *key : {pad->imgTS_key[2], pad->imgTS_keyDot, pad->imgTS_key[5]}) press(key);
            afterKeys = dlg.cedPrice->text();
            press(pad->imgTS_KeyClear);
            afterClear = dlg.cedPrice->text();
            // Clear left the field empty, so the whole price is entered again, this time including
            // the 1.
            for (QToolButton *key : {pad->imgTS_key[1], pad->imgTS_key[2], pad->imgTS_keyDot, pad->imgTS_key[5]})
                press(key);
        },
        [&](TfrmPriceChange &dlg) { QTest::mouseClick(dlg.pnlOK, Qt::LeftButton); }});

    ASSERT_TRUE(form->RunAction(S("Price Change")));

    ASSERT_TRUE(answer.Ran());
    EXPECT_TRUE(twinShown);
    EXPECT_TRUE(keyBack);
    // The price was selected: the first key typed over it.
    EXPECT_EQ(afterKeys, S("12.5"));
    EXPECT_EQ(afterClear, QString());
    EXPECT_DOUBLE_EQ(Num("SDTL_SELLPRICE"), 12.5);
    EXPECT_DOUBLE_EQ(Num("SDTL_CHANGEPRC"), 3.2);
    EXPECT_EQ(Messages(), QString());
}

// The cashier's group allows 10 %: three breads at 2.80 instead of 3.20 is
// 12.50 % and refused, the dialog stays open, and 3.00 (6.25 %) is taken.
TEST_F(PriceForms, ItemPriceDiscOverTheLimitIsRefused) {
    // The quantity prefix rings up three breads as one line: 3 x 3.20 = 9.60.
    Type(S("3*") + kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    QStringList figures, live;
    QString refusedLine;
    bool stayedOpen = false;
    ModalAnswer<TfrmPluPriceDisc> answer(std::vector<ModalAnswer<TfrmPluPriceDisc>::Step>{
        [&](TfrmPluPriceDisc &dlg) {
            figures = QStringList{dlg.edtPrice->text(),      dlg.edtQuantity->text(), dlg.edtTotal->text(),
                                  dlg.edtEnterPrice->text(), dlg.edtDisc->text(),     dlg.edtNewTotal->text()};
            // The x is dropped and the first digit replaces the price shown, leaving 2.80. The
            // discount follows while typing: 3 x 0.40 = 1.20 off, new total 8.40.
            QTest::keyClicks(dlg.edtEnterPrice, S("2x.80"));
            live = QStringList{dlg.edtEnterPrice->text(), dlg.edtDisc->text(), dlg.edtNewTotal->text()};
            // 1.20 of 9.60 is 12.50 %, over the limit of 10 %. The dialog and the line are looked
            // at in this same step, before the second price is tried.
            QTest::mouseClick(dlg.pnlOK, Qt::LeftButton);
            stayedOpen = dlg.isVisible();
            // Read while the dialog is still open: a refused price must not have put a discount on
            // the line.
            refusedLine = QString::number(Num("SDTL_DISCBYMNY"));
        },
        [&](TfrmPluPriceDisc &dlg) {
            // Selected so that 3.00 replaces whatever the field holds after the refusal.
            dlg.edtEnterPrice->selectAll();
            QTest::keyClicks(dlg.edtEnterPrice, S("3.00"));
            QTest::keyClick(dlg.edtEnterPrice, Qt::Key_Return);
        }});

    ASSERT_TRUE(form->RunAction(S("Item Price Disc")));

    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(figures, (QStringList{"3.20", "3", "9.60", "3.20", "0.00", "9.60"}));
    EXPECT_EQ(live, (QStringList{"2.80", "1.20", "8.40"}));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(refusedLine, S("0"));
    // Comparing the whole list shows that the refusal was the only message and that 3.00 was taken
    // silently.
    EXPECT_EQ(script.Texts(), QStringList{S("Discount Over Limit 10 Percent !\n\r  -> [12.50%] found.")});
    // 3 x 0.20 = 0.60 off 9.60 is 6.25 %. SDTL_NETPRICE is the amount for all three breads, 9.00,
    // not the price of one.
    EXPECT_DOUBLE_EQ(Num("SDTL_DISCBYMNY"), 0.6);
    EXPECT_DOUBLE_EQ(Num("SDTL_DISCBYPCN"), 6.25);
    EXPECT_DOUBLE_EQ(Num("SDTL_NETPRICE"), 9.0);
    EXPECT_EQ(Text("SDTL_DISCCODE"), S("PLUOFF"));
}

TEST_F(PriceForms, FreeOfChargeWithRemarks) {
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    bool secondFocused = false;
    ModalAnswer<TfrmFOC> answer(
        std::vector<ModalAnswer<TfrmFOC>::Step>{[&](TfrmFOC &dlg) {
                                                    QTest::keyClicks(dlg.edtRmk1, S("gift"));
                                                    // Enter in the first remark moves on to the second,
                                                    // which the next step checks. Enter in the third
                                                    // confirms the dialog.
                                                    QTest::keyClick(dlg.edtRmk1, Qt::Key_Return);
                                                },
                                                [&](TfrmFOC &dlg) {
                                                    secondFocused = dlg.edtRmk2->hasFocus();
                                                    // The second remark is skipped on purpose, to show
                                                    // how a gap is stored.
                                                    dlg.edtRmk3->setFocus();
                                                    QTest::keyClicks(dlg.edtRmk3, S("by manager"));
                                                    QTest::keyClick(dlg.edtRmk3, Qt::Key_Return);
                                                }});

    ASSERT_TRUE(form->RunAction(S("Free Of Charge")));

    ASSERT_TRUE(answer.Ran());
    EXPECT_FALSE(answer.closedLeftOver);
    EXPECT_TRUE(secondFocused);
    EXPECT_DOUBLE_EQ(Num("SDTL_SELLPRICE"), 0);
    EXPECT_DOUBLE_EQ(Num("SDTL_NETPRICE"), 0);
    EXPECT_TRUE(FlagIsOn(Text("SDTL_FUNCSTATUS"), 40, 1));
    // The line joins the remarks in capitals, one per row, and leaves out the empty second one.
    // The header below keeps them in their own fields, so the third stays in SALES_REMARK3 and
    // SALES_REMARK2 is empty.
    EXPECT_EQ(Text("SDTL_REMARK"), S("GIFT\nBY MANAGER\n"));
    EXPECT_EQ(Header().FieldByName(S("SALES_REMARK1"))->AsString(), S("GIFT"));
    EXPECT_EQ(Header().FieldByName(S("SALES_REMARK2"))->AsString(), QString());
    EXPECT_EQ(Header().FieldByName(S("SALES_REMARK3"))->AsString(), S("BY MANAGER"));
    EXPECT_DOUBLE_EQ(Header().FieldByName(S("SALES_NETSALES"))->AsFloat(), 0);
    EXPECT_EQ(Messages(), QString());
}

// The demo's gift wrap asks its price when it is rung up (after the
// supervisor allows the compulsory open price); the entry's "... Search in
// progress ..." window, which comes up while the entry waits, never lies
// over the question.
TEST_F(PriceForms, TheOpenPriceIsAskedInFrontOfTheEntrysProgressWindow) {
    QStringList asked;
    // Approves whatever is asked in SUP01's name and notes the caption and code, so the test can
    // check that exactly one override was requested.
    AnswerOverrides([&asked](const QString &caption, const QString &code, QString &supervisor) {
        asked << caption + QLatin1Char('/') + code;
        supervisor = S("SUP01");
        return true;
    });
    QString caption, covered;
    bool progressShown = false;
    ModalAnswer<TfrmPriceChange> answer(std::vector<ModalAnswer<TfrmPriceChange>::Step>{
        [&](TfrmPriceChange &dlg) {
            caption = dlg.windowTitle();
            // Longer than the entry waits before it shows its window.
            QTest::qWait(600);
            progressShown = dlgProgressLog != nullptr;
            // The pointer is tested first, as the window may not exist. The window may be visible
            // as long as its frame does not touch the dialog's; if it does, its text is kept so
            // that a failure shows what lay there.
            if (dlgProgressLog && dlgProgressLog->isVisible() &&
                dlgProgressLog->frameGeometry().intersects(dlg.frameGeometry()))
                covered = dlgProgressLog->pnlText->text();
            QTest::keyClicks(dlg.cedPrice, S("250"));
        },
        [&](TfrmPriceChange &dlg) { QTest::keyClick(dlg.cedPrice, Qt::Key_Return); }});

    // The question comes up during this call, so the override answer and the dialog's steps must
    // be in place before it.
    Scan(kGiftWrap);

    ASSERT_TRUE(answer.Ran()) << Messages().toStdString();
    EXPECT_EQ(asked, QStringList{S("Supervisor Override - Compulsory Open Price/COPNPC")});
    EXPECT_EQ(caption, S("Open Pricing"));
    EXPECT_TRUE(progressShown) << "the entry shows its window while it waits";
    EXPECT_EQ(covered, QString()) << "the window lies over the question";
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(Text("SDTL_PLUNO"), S("1006"));
    EXPECT_DOUBLE_EQ(Num("SDTL_SELLPRICE"), 2.5);
    EXPECT_EQ(dlgProgressLog, nullptr) << "the window goes with the entry";
}

} // namespace
