// The re-print and printer functions on the real sales screen of the demo
// till: a cash sale of water paid on the tender screen and printed again by
// its number in 40 columns to the printer port file; nothing at all with a
// line on the sale; the printer switched off and on; the page eject; the
// payment-change road through the form; the on-line titled block.
#include "RecordingReprintActions.h"
#include "ReprintPrinter.h"
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"

#include "screen/forms/frm_RePrintRc.h"
#include "payment/forms/frm_PaymtClose.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "platform/forms/LookupComp.h"
#include "support/OverrideAnswers.h"

#include <QAction>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace reprint_test;

namespace {

const QString kWater = S("9555000010012");

// Each test starts with the printer port and the pole display pointed at files and the printer
// switched on, so what the screen sends out can be read back as bytes or text. The tests drive the
// form by action name and answer its modal dialogs through ModalAnswer objects set up beforehand.
class ReprintScreen : public ScreenFormFixture {
protected:
    // CHGPAY is left out on purpose: the last test needs the first try at Change Payment Detail to
    // be refused, and adds the right itself.
    QString Rights() const override { return S("POSLGI POSLGO REPRNT"); }
    void BeforeForm() override {
        // The globals are kept before anything below changes them; PrinterToFile overwrites
        // PrinterPort and leaves the keeping to its caller.
        Keep(SysSettings().Devices.DirectToPrinter);
        Keep(SysSettings().Devices.PrinterPort);
        Keep(SysSettings().Receipt.Receipt40ColOnLPT);
        SysSettings().Receipt.Receipt40ColOnLPT = false;
        PrinterToFile();
        SysSettings().Devices.DirectToPrinter = true;
        PoleToFile();
    }

    // Reads the header of the sale now open, so after a completed payment it gives the number of
    // the next sale, not of the paid one.
    int TransNo() { return Header().FieldByName("SALES_TRANSNO")->AsInteger(); }
    QVariant Stored(const char *column, int trans) {
        // The column name is joined into the statement because a placeholder can only stand for a
        // value; the transaction number is bound.
        return Front(S("select ") + S(column) + S(" from POS_SALES where SALES_TRANSNO = ?"), {trans});
    }
    // Water rung up and paid with 10.00 cash on the tender screen; returns
    // the sale's transaction number.
    int PaidWater() {
        Type(kWater);
        // Taken before the tender, since paying moves the header on to the next sale.
        const int trans = TransNo();
        // The answer must exist before the action runs: Tender opens a modal dialog, and these
        // clicks are what closes it.
        ModalAnswer<TfrmPaymtClose> pay(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[](TfrmPaymtClose &d) {
            // The keypad takes the amount without a decimal point, so the keys 1, 0, 0, 0 make
            // 10.00.
            for (QChar k : S("1000")) QTest::mouseClick(d.KeypadKey(QString(k)), Qt::LeftButton);
            QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
        }});
        form->RunAction(S("Tender"));
        Settle();
        EXPECT_TRUE(pay.Ran());
        // A sale that did not complete is reported here but does not stop the caller, which still
        // gets the number.
        EXPECT_EQ(Stored("SALES_COMPLETE", trans).toString(), S("T")) << Messages().toStdString();
        return trans;
    }
};

TEST_F(ReprintScreen, ADemoSaleIsPrintedAgainByItsNumberInFortyColumns) {
    const int trans = PaidWater();
    const QString rcptNo = Stored("SALES_RCPTNO", trans).toString();
    const QString stored = Stored("SALES_RCPT", trans).toString();
    // An empty stored receipt would let the line-by-line comparison below pass without comparing
    // anything.
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_NE(TransNo(), trans) << "the next sale waits";
    // The first receipt was printed at the sale; only the re-print counts.
    QFile::remove(PortFile());
    SysSettings().Devices.DirectToPrinter = false; // switched off: the re-print still prints

    QString boxAtOpening, memoAtOpening;
    ModalAnswer<TfrmRePrintRc> answer(
        std::vector<ModalAnswer<TfrmRePrintRc>::Step>{[&](TfrmRePrintRc &f) {
                                                          // The box and the memo are read before the number is
                                                          // typed, so they hold what the form filled in by
                                                          // itself on opening.
                                                          boxAtOpening = f.dblcRcpt->text();
                                                          memoAtOpening = f.memo1->toPlainText();
                                                          f.dblcRcpt->setText(rcptNo);
                                                          f.acPrintTo->trigger();
                                                      },
                                                      [](TfrmRePrintRc &f) { QTest::keyClick(&f, Qt::Key_Escape); }});
    form->RunAction(S("Reprint Receipt"));
    Settle();

    ASSERT_TRUE(answer.Ran());
    EXPECT_FALSE(answer.closedLeftOver);
    EXPECT_EQ(boxAtOpening, rcptNo) << "the newest receipt of the counter";
    EXPECT_TRUE(memoAtOpening.contains(S("1.50"))) << memoAtOpening.toStdString();
    // Prints counts the ESC @ that starts every print of the test printer. With the first
    // receipt's file removed, 1 means the re-print went out exactly once.
    EXPECT_EQ(Prints(), 1) << Messages().toStdString();
    const QStringList printed = PrintedTexts();
    // Counts whole entries, so REPRINT has to stand as a text run of its own; the word inside a
    // longer line would not count.
    EXPECT_EQ(printed.count(S("REPRINT")), 1) << printed.join('|').toStdString();
    for (const QString &line : screen::ReceiptTextLines(stored)) {
        const QString t = line.trimmed();
        // Blank lines have no text to look for, and a line with size markers is printed without
        // them, so its stored form would never be found.
        if (t.isEmpty() || t.contains('<') || t.startsWith(S("->CUT"))) continue;
        // Both sides are trimmed, so padding to the column width does not matter, but the stored
        // line must come out as one unbroken text run.
        EXPECT_TRUE(printed.contains(t)) << "not printed: " << t.toStdString();
    }
    EXPECT_FALSE(SysSettings().Devices.DirectToPrinter) << "the printing flag is as it was";
    EXPECT_TRUE(Tov().contains(S("Login To Reprint Receipt")));
    EXPECT_EQ(Lines().RecordCount(), 0);
}

// The preview shows the receipt as the paper does: the shop's name and the
// total without the printer's double-size markers; the work file the
// after-sale changes read keeps the stored text, markers and all.
TEST_F(ReprintScreen, ThePreviewShowsTheReceiptAsThePaperDoes) {
    const int trans = PaidWater();
    // This holds the whole stored receipt text, not its number. Without a marker in that text the
    // checks on the preview and the work file would prove nothing.
    const QString rcptNo = Stored("SALES_RCPT", trans).toString();
    ASSERT_TRUE(rcptNo.contains(S("<")) && rcptNo.contains(S(">"))) << "the demo receipt has a double-size line";
    QString shown;
    ModalAnswer<TfrmRePrintRc> answer(
        std::vector<ModalAnswer<TfrmRePrintRc>::Step>{[&](TfrmRePrintRc &f) {
                                                          f.dblcRcpt->setText(Stored("SALES_RCPTNO", trans).toString());
                                                          f.Show();
                                                      },
                                                      [&](TfrmRePrintRc &f) {
                                                          shown = f.memo1->toPlainText();
                                                          f.SaveMemo();
                                                          QTest::keyClick(&f, Qt::Key_Escape);
                                                      }});
    form->RunAction(S("Reprint Receipt"));
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_TRUE(shown.contains(S("GAVO DEMO MART"))) << shown.toStdString();
    // A line fails only when it has both signs, so a single < or > in an item's text is allowed.
    for (const QString &line : shown.split('\n'))
        EXPECT_FALSE(line.contains('<') && line.contains('>')) << "a marker shows: " << line.toStdString();
    QFile work(screen::ReprintWorkFile());
    ASSERT_TRUE(work.open(QIODevice::ReadOnly));
    const QString kept = QString::fromUtf8(work.readAll());
    EXPECT_TRUE(kept.contains(S("GAVO DEMO MART")));
    EXPECT_TRUE(kept.contains(S("<"))) << "the work file lost its markers";
}

TEST_F(ReprintScreen, ValidatePrintsTheLastPaymentOnTheSlipStationWhenTheSaleIsEmpty) {
    // Written when the form already stands, so the setting takes effect only if it is read from
    // the ini file after that.
    SysSettings().Paths.KelvIniFile->WriteBool(S("FRONT POS SETTING"), S("USE SLIP PRINTING"), true);
    const int trans = PaidWater();
    const QString rcptNo = Stored("SALES_RCPTNO", trans).toString();
    // Drops the receipt printed at the sale, leaving only what Validate sends.
    QFile::remove(PortFile());
    form->RunAction(S("Validate"));
    const QByteArray bytes = PortBytes();
    // The slip station is selected, the validation line of the last payment
    // follows, and the printer is reset after it.
    ASSERT_TRUE(bytes.contains(QByteArray("\x1b"
                                          "c0\x04")))
        << bytes.toHex().toStdString();
    // The literal is split after \x1b because a hex escape swallows every hex digit that follows,
    // and c and 0 are both hex digits. The sequence is four bytes, ESC, c, 0 and 04, so adding 4
    // to its position gives the start of the slip text. The assertion above rules out a position
    // of -1.
    const int at = int(bytes.indexOf(QByteArray("\x1b"
                                                "c0\x04"))) +
                   4;
    // Latin-1 turns each byte into one character, so printer commands among the text cannot upset
    // the decoding.
    const QString slip = QString::fromLatin1(bytes.mid(at));
    EXPECT_TRUE(slip.contains(rcptNo)) << slip.toStdString();
    EXPECT_TRUE(slip.contains(S("CASH"))) << slip.toStdString();
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x1b\x40")));
    EXPECT_TRUE(Tov().contains(S("Login To Validate")));
}

TEST_F(ReprintScreen, WithALineOnTheSaleTheReprintKeyDoesNothingAtAll) {
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1);
    // Forgets messages from the scan, so the check below sees only those the two keys cause.
    script.Clear();
    ModalAnswer<TfrmRePrintRc> any;
    // True is returned although nothing opens, so the result says nothing about whether the form
    // was shown.
    EXPECT_TRUE(form->RunAction(S("Reprint Receipt")));
    EXPECT_TRUE(form->RunAction(S("Change Payment Detail")));
    Settle();
    EXPECT_EQ(any.shown, 0);
    // The user has no CHGPAY right, yet no refusal appears: the check for lines on the sale comes
    // before the check of rights.
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    EXPECT_FALSE(Tov().contains(S("Login To Reprint Receipt")));
    EXPECT_FALSE(Tov().contains(S("Login To Change Payment Detail")));
    EXPECT_EQ(Lines().RecordCount(), 1);
}

TEST_F(ReprintScreen, PrinterOffAndOnTwiceLeavesTheFlagAsItWasAndSaysSoOnThePole) {
    const bool before = SysSettings().Devices.DirectToPrinter;
    QAction *key = form->Action(S("Printer On/Off"));
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->isChecked());
    form->RunAction(S("Printer On/Off"));
    EXPECT_FALSE(SysSettings().Devices.DirectToPrinter);
    EXPECT_FALSE(key->isChecked());
    EXPECT_TRUE(Pole().contains(S("PRINTER OFF"))) << Pole().toStdString();
    form->RunAction(S("Printer On/Off"));
    EXPECT_EQ(SysSettings().Devices.DirectToPrinter, before);
    EXPECT_TRUE(key->isChecked());
    // The pole file keeps earlier texts, so PRINTER OFF is still in it; the last positions tell
    // which came later. A missing PRINTER ON would give -1 and fail.
    EXPECT_GT(Pole().lastIndexOf(S("PRINTER ON")), Pole().lastIndexOf(S("PRINTER OFF")));
    EXPECT_EQ(Tov().count(S("Login To Printer On/Off")), 2) << Tov().toStdString();
    // The menu item toggles the same way.
    key->trigger();
    EXPECT_FALSE(SysSettings().Devices.DirectToPrinter);
    EXPECT_FALSE(key->isChecked());
    key->trigger();
    EXPECT_TRUE(SysSettings().Devices.DirectToPrinter);
    EXPECT_TRUE(key->isChecked());
}

TEST_F(ReprintScreen, TheEjectKeySendsNothingWhileThePrinterIsOff) {
    SysSettings().Devices.DirectToPrinter = false;
    form->RunAction(S("Eject Page"));
    EXPECT_TRUE(PortBytes().isEmpty());
    SysSettings().Devices.DirectToPrinter = true;
    form->RunAction(S("Eject Page"));
    // ESC j and seven line feeds are the entire file, so this also confirms that the first key
    // press left nothing behind.
    EXPECT_EQ(PortBytes(), QByteArray("\x1bj\n\n\n\n\n\n\n"));
}

TEST_F(ReprintScreen, OnlineTextPrintsOnlyWithOnLinePrinting) {
    form->PrintOnlineText(S("FOC"), 10, {S("ITEM A")});
    EXPECT_TRUE(PortBytes().isEmpty());
    // The printer itself is on throughout this test, so this setting alone decides whether the
    // block is sent.
    form->Screen().Settings.OnLinePrinting = true;
    form->PrintOnlineText(S("FOC"), 10, {S("ITEM A")});
    // The title is centred in the width of 10: FOC leaves 7 spaces, 3 before it and 4 after. A
    // blank line stands before the title, after it and after the items.
    EXPECT_EQ(PortBytes(), QByteArray("\r\n   FOC    \r\n\r\nITEM A\r\n\r\n"));
}

TEST_F(ReprintScreen, CtrlTwoHandsTheFoundSaleToThePaymentChangeAndCtrlOneNeedsItsButton) {
    const int trans = PaidWater();
    // The screen's own actions are the program's after-sale dialogs; a
    // double stands in for them here.
    EXPECT_NE(dynamic_cast<TReprintActions *>(&form->ReprintActions()), nullptr);
    RecordingReprintActions changes;
    form->UseReprintActions(&changes);
    const std::vector<TFoundSale> &payment = changes.payment, &customer = changes.customer;
    const QString &paymentAllowedBy = changes.paymentAllowedBy;
    bool formHasTheActions = false;
    // These start as the opposite of what is expected, so a step that never ran cannot pass for a
    // hidden button.
    bool payButtonShown = true, custButtonShown = true;
    ModalAnswer<TfrmRePrintRc> answer(
        std::vector<ModalAnswer<TfrmRePrintRc>::Step>{[&](TfrmRePrintRc &f) {
                                                          formHasTheActions = &f.Actions() == &changes;
                                                          payButtonShown = f.PanelChgPaymentDetail->isVisible();
                                                          custButtonShown = f.PanelCustAddr->isVisible();
                                                          // Both actions are triggered while their panels are
                                                          // hidden: the customer change must then do nothing,
                                                          // while the payment change must still go through.
                                                          f.acCustGSTChange->trigger();
                                                          f.acChgPaymentDetail->trigger();
                                                      },
                                                      [](TfrmRePrintRc &f) { f.reject(); }});
    form->RunAction(S("Reprint Receipt"));
    Settle();
    // The double is a local of this test, so the form must let go of it before it is destroyed.
    // This stands ahead of the ASSERT because a failing ASSERT leaves the test at once.
    form->UseReprintActions(nullptr);
    ASSERT_TRUE(answer.Ran());
    EXPECT_TRUE(formHasTheActions);
    EXPECT_FALSE(payButtonShown);
    EXPECT_FALSE(custButtonShown);
    EXPECT_TRUE(customer.empty()) << "Ctrl+1 works only where its button shows";
    // Must stop the test on failure, as the lines below index the first entry.
    ASSERT_EQ(payment.size(), 1u) << Messages().toStdString();
    EXPECT_EQ(payment[0].transNo, QString::number(trans));
    EXPECT_EQ(payment[0].store, S("S01"));
    EXPECT_EQ(payment[0].ctrNo, S("C01"));
    EXPECT_EQ(payment[0].source, 0);
    // The double starts with "not called" here, so an empty text proves the call came and carried
    // no authorisation.
    EXPECT_TRUE(paymentAllowedBy.isEmpty()) << "the re-print road leaves the right to the change itself";
    EXPECT_EQ(payment[0].rcptNo, Stored("SALES_RCPTNO", trans).toString());
}

TEST_F(ReprintScreen, ChangePaymentDetailNeedsItsRightAndOpensTheFormInItsMode) {
    QStringList asked;
    // Refuses every override and notes the code asked for, so the missing right cannot be granted
    // by another user.
    AnswerOverrides([&asked](const QString &, const QString &code, QString &) {
        asked << code;
        return false;
    });
    ModalAnswer<TfrmRePrintRc> refused;
    form->RunAction(S("Change Payment Detail"));
    Settle();
    EXPECT_EQ(refused.shown, 0);
    EXPECT_EQ(asked, QStringList{S("CHGPAY")});
    EXPECT_TRUE(Messages().contains(S("Invalid User Level On Module Access !")));

    // All codes go in as one space-separated string, as Rights gives them, and count for the
    // running session without a new login.
    SysSettings().Session.UserRights = QStringList{S("POSLGI POSLGO REPRNT CHGPAY")};
    bool payButtonShown = false, custButtonShown = true;
    QString allowedBy;
    {
        ModalAnswer<TfrmRePrintRc> answer([&](TfrmRePrintRc &f) {
            allowedBy = f.PaymentChangeAuthorisedBy;
            payButtonShown = f.PanelChgPaymentDetail->isVisible();
            custButtonShown = f.PanelCustAddr->isVisible();
            f.reject();
        });
        form->RunAction(S("Change Payment Detail"));
        Settle();
        ASSERT_TRUE(answer.Ran());
    }
    EXPECT_TRUE(payButtonShown);
    EXPECT_FALSE(custButtonShown);
    // Unlike the way through Reprint Receipt, where this text stays empty, the right was already
    // checked before the form opened.
    EXPECT_FALSE(allowedBy.isEmpty()) << "the change is not asked for a second time in this run";
    EXPECT_FALSE(SysSettings().Paths.KelvIniFile->ValueExists(S("FRONT POS SETTING"), S("ALLOW_PYMT_DETAIL_CHANGE")))
        << "the mode is handed over in memory";
}

} // namespace
