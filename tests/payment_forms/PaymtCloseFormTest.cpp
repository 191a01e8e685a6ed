// The tender screen over a sale rung up on the real sales screen: the
// amount typed on the keypad, two part payments stored with the sale, and
// Escape, which takes every stored payment back out of the database.
#include "support/ScreenFormFixture.h"
#include "payment/forms/dlg_MultiCurrencyTender.h"
#include "payment/forms/fm_ForCurN.h"
#include "payment/forms/frm_Deposit.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/KelvKeys.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Together the two items net 4.79, which cash rounds to 4.80. Many figures in the tests below rest
// on these two amounts.
const QString kWater = QStringLiteral("9555000010012"); // 1.50
const QString kBread = QStringLiteral("9555000010029"); // 3.20

// A test rings up items on the sales screen, builds the tender screen over the same sale and
// queues a ModalAnswer, whose steps run while ShowForSale blocks. The steps copy what they see
// into locals of the test, and the checks come after the screen has closed. Stored rows are read
// from the database and not from the screen.
class PaymtCloseForm : public ScreenFormFixture {
protected:
    void TearDown() override {
        tender.reset(); // before the sales screen that owns it
        ScreenFormFixture::TearDown();
    }

    // Builds the tender screen without showing it; a test queues its answers first and then calls
    // ShowForSale. It returns void because the ASSERT macros need a function without a result.
    void RingUpTwoItems() {
        // Sends the pole display to a file, from which Pole() reads the texts back.
        PoleToFile();
        Type(kWater);
        Scan(kBread);
        ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
        tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen);
    }
    // Reads the sale now open, so it gives the next number once a sale is completed. Tests keep
    // the number in trans before they tender.
    int TransNo() { return Header().FieldByName("SALES_TRANSNO")->AsInteger(); }
    // Counts rows in the database, not in the sale's own payment table, so a payment that was only
    // prepared does not count.
    int StoredPayments(int trans) {
        return Front(QStringLiteral("Select count(*) from POS_PAYMENT Where PYMT_TRANSNO = ?"), {trans}).toInt();
    }
    // Clicks one key for each character. Digits enter as cents, so "1000" gives 10.00 and "100"
    // gives 1.00.
    static void Keypad(TfrmPaymtClose &d, const QString &keys) {
        for (QChar k : keys) QTest::mouseClick(d.KeypadKey(QString(k)), Qt::LeftButton);
    }
    // Sent to the list of payment types, where the cashier's keys arrive, and not to the amount
    // edit.
    static void Key(TfrmPaymtClose &d, Qt::Key key) { QTest::keyClick(d.lbPayment, key); }
    // A remark typed into its edit and ended with Enter.
    static void Remark(TfrmPaymtClose &d, int i, const QString &text) {
        QTest::keyClicks(d.dbePymtRemark[i], text);
        QTest::keyClick(d.dbePymtRemark[i], Qt::Key_Return);
    }

    // The tender screen made on its own, without the sales screen's links.
    TNullTenderSalesScreen noSalesScreen;
    std::unique_ptr<TfrmPaymtClose> tender;
};

// A shop that never named its taxes sees the labels the POS setup shows
// and saves, so confirming the setup changes no caption.
TEST_F(PaymtCloseForm, WithoutTaxLabelsTheTaxTotalsTakeTheSetupsDefaults) {
    // Without this condition the captions could come from the ini file and the test would say
    // nothing about the defaults.
    ASSERT_FALSE(SysSettings().Paths.KelvIniFile->ValueExists(QStringLiteral("TAX"), QStringLiteral("TAX 1")));
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen);
    QStringList captions;
    // Has to exist before ShowForSale, which returns only when the screen has closed.
    ModalAnswer<TfrmPaymtClose> answer([&](TfrmPaymtClose &d) {
        // Copied while the screen is open and compared after it has closed.
        captions = {d.LMDLabel2->text(), d.LMDLabel3->text()};
        Key(d, Qt::Key_Escape);
    });
    tender->ShowForSale();
    ASSERT_TRUE(answer.Ran()) << Messages().toStdString();
    const QStringList setupDefaults = {
        QString::fromUtf8(FindKelvKey(QStringLiteral("TAX"), QStringLiteral("TAX 1"))->Default),
        QString::fromUtf8(FindKelvKey(QStringLiteral("TAX"), QStringLiteral("TAX 2"))->Default)};
    // Checked against fixed texts as well, so a change made to the defaults and the captions alike
    // is still noticed.
    EXPECT_EQ(setupDefaults, (QStringList{QStringLiteral("TAX 1"), QStringLiteral("TAX 2")}));
    EXPECT_EQ(captions, setupDefaults);
}

// Pays 1.00 in cash and 2.00 by card on a sale of 4.79, then leaves with Escape. Each step starts
// once the one before it has been handled, so the second and third see the result of the payment
// before them.
TEST_F(PaymtCloseForm, KeypadAmountTwoPaymentsThenEscapeLeavesNoPaymentRows) {
    RingUpTwoItems();
    const int trans = TransNo();
    const double net = Header().FieldByName("SALES_NETSALES")->AsFloat();
    QString proposed, afterKeys, secondProposal, balanceShown, poleAfterFirst;
    // No count can be -1, so a step that did not run shows up in the checks.
    int storedBeforeEscape = -1, storedAfterFirst = -1;
    ModalAnswer<TfrmPaymtClose> answer(
        std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
                                                           proposed = d.DBEdAmt->text();
                                                           Keypad(d, QStringLiteral("100")); // 1.00 as cents
                                                           afterKeys = d.DBEdAmt->text();
                                                           Key(d, Qt::Key_Return);
                                                       },
                                                       [&](TfrmPaymtClose &d) {
                                                           storedAfterFirst = StoredPayments(trans);
                                                           poleAfterFirst = Pole();
                                                           secondProposal = d.DBEdAmt->text();
                                                           // The type is chosen before the amount is typed,
                                                           // since the digits belong to the payment then
                                                           // highlighted.
                                                           d.lbPayment->setCurrentRow(1); // the card
                                                           Keypad(d, QStringLiteral("200"));
                                                           // For the card, Enter leads to the remarks. The
                                                           // payment counts as stored only after both of them
                                                           // have been entered.
                                                           Key(d, Qt::Key_Return);
                                                           // The card's approval code and last digits.
                                                           Remark(d, 0, QStringLiteral("A12345"));
                                                           Remark(d, 1, QStringLiteral("4321"));
                                                       },
                                                       [&](TfrmPaymtClose &d) {
                                                           balanceShown = d.DBEdBalance->text();
                                                           storedBeforeEscape = StoredPayments(trans);
                                                           Key(d, Qt::Key_Escape);
                                                       }});
    const int result = tender->ShowForSale();

    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(answer.closedLeftOver) << Messages().toStdString();
    EXPECT_EQ(afterKeys, QStringLiteral("1.00"));
    EXPECT_EQ(storedAfterFirst, 1) << Messages().toStdString();
    // The pole line is 20 characters wide: "Tendered", eight spaces and "1.00" fill it, so
    // "Balance" follows at once as the start of the second line.
    EXPECT_TRUE(poleAfterFirst.contains(QStringLiteral("Tendered        1.00Balance"))) << poleAfterFirst.toStdString();
    // Multiplying by 20, rounding and dividing by 20 rounds to 0.05: 4.79 - 1.00 = 3.79, times 20
    // is 75.8, rounded to 76, which is 3.80.
    EXPECT_DOUBLE_EQ(secondProposal.toDouble(), std::round((net - 1.00) * 20) / 20) << "the cash balance, rounded";
    // The balance shown is paid less total, so it is negative while money is owed: 3.00 - 4.79 =
    // -1.79. It is the exact rest, not the cash rounding.
    EXPECT_NEAR(balanceShown.toDouble(), 3.00 - net, 1e-9);
    EXPECT_EQ(storedBeforeEscape, 2);

    // Escape has to undo the payments in three places: the database rows, the sale's own payment
    // table and the SALES_PAID total.
    EXPECT_EQ(StoredPayments(trans), 0);
    EXPECT_EQ(form->Sale().tblsPymt.RecordCount(), 0);
    EXPECT_EQ(Front(QStringLiteral("Select SALES_PAID from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toDouble(), 0);
    EXPECT_EQ(TransNo(), trans) << "the sale stays open";
    EXPECT_EQ(Lines().RecordCount(), 2);
}

// The demo's payment types as a shop sets them: 999999995 typed in cash on
// a sale of 3.20 (9,999,999.95) is over the cash limit of 99,999.00 and pays
// nothing; the card asks for its approval code and the card's last digits.
TEST_F(PaymtCloseForm, TheDemoCashRefusesAnAmountOverItsLimitAndTheCardAsksItsRemarks) {
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen);
    const int trans = TransNo();
    QString typed, refused;
    int storedAfterCash = -1;
    bool remarkShown[3] = {}, remarkFocused = false;
    QString captions[2];
    ModalAnswer<TfrmPaymtClose> answer(
        std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
                                                           Keypad(d, QStringLiteral("999999995"));
                                                           typed = d.DBEdAmt->text();
                                                           Key(d, Qt::Key_Return);
                                                       },
                                                       [&](TfrmPaymtClose &d) {
                                                           // Read at the start of the second step, when the
                                                           // Enter of the first has been handled. The exact
                                                           // comparison below also proves that no other message
                                                           // came before it.
                                                           refused = Messages();
                                                           storedAfterCash = StoredPayments(trans);
                                                           d.lbPayment->setCurrentRow(1); // the card
                                                           // No digits are typed, so Enter takes the proposed
                                                           // amount, and the screen goes on to the card's
                                                           // remarks instead of storing a payment.
                                                           Key(d, Qt::Key_Return);
                                                       },
                                                       [&](TfrmPaymtClose &d) {
                                                           for (int i = 0; i < 3; ++i)
                                                               remarkShown[i] = d.dbePymtRemark[i]->isVisible();
                                                           for (int i = 0; i < 2; ++i)
                                                               captions[i] = d.dbtRemark[i]->text();
                                                           // The cashier can type the approval code at once,
                                                           // without first clicking into the edit.
                                                           remarkFocused = d.dbePymtRemark[0]->hasFocus();
                                                           Key(d, Qt::Key_Escape);
                                                       }});
    // Opened through the sales screen's own Tender action here, and not by calling ShowForSale.
    form->RunAction(QStringLiteral("Tender"));
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(typed, QStringLiteral("9999999.95"));
    EXPECT_EQ(refused, QStringLiteral("Amount Below or Over Low And High Limit !"));
    EXPECT_EQ(storedAfterCash, 0);
    EXPECT_TRUE(remarkShown[0]);
    EXPECT_TRUE(remarkShown[1]);
    // The card asks for two remarks, so the third edit stays hidden.
    EXPECT_FALSE(remarkShown[2]);
    EXPECT_TRUE(remarkFocused);
    EXPECT_EQ(captions[0], QStringLiteral("Approval Code"));
    EXPECT_EQ(captions[1], QStringLiteral("Card No. (last 4 digits)"));
    EXPECT_EQ(StoredPayments(trans), 0);
    EXPECT_EQ(Lines().RecordCount(), 1) << "the sale stays open";
}

TEST_F(PaymtCloseForm, CashAboveTheTotalCompletesTheSaleGivesChangeAndKicksTheDrawer) {
    RingUpTwoItems();
    // Sends the drawer's bytes to a file, so Drawer() can show what would have gone to the device.
    DrawerToFile();
    const int trans = TransNo();
    const double net = Header().FieldByName("SALES_NETSALES")->AsFloat();
    QString proposed;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
        proposed = d.DBEdAmt->text();
        Keypad(d, QStringLiteral("1000")); // 10.00
        // Confirms with the OK button, where other tests use Enter.
        QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
    }});
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << Messages().toStdString();
    // 4.79 x 20 = 95.8, rounded to 96, which is 4.80.
    EXPECT_EQ(proposed, QString::number(std::round(net * 20) / 20, 'f', 2)) << "cash rounds to 0.05";

    // A query parameter can stand for a value but not for a column name, so the column is put into
    // the text and the number is bound. It uses the saved trans, because the header has already
    // moved on to the next sale.
    auto stored = [&](const char *column) {
        return Front(QStringLiteral("Select %1 from POS_SALES Where SALES_TRANSNO = ?").arg(QLatin1String(column)),
                     {trans});
    };
    EXPECT_EQ(stored("SALES_COMPLETE").toString(), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(stored("SALES_PAID").toDouble(), 10.00);
    // Cash pays the total rounded to 0.05.
    const double cashTotal = std::round(net * 20) / 20;
    EXPECT_NEAR(stored("SALES_CHANGE").toDouble(), 10.00 - cashTotal, 1e-9);
    EXPECT_EQ(StoredPayments(trans), 1);
    EXPECT_NEAR(
        Front(QStringLiteral("Select PYMT_ACTPAID from POS_PAYMENT Where PYMT_TRANSNO = ?"), {trans}).toDouble(),
        cashTotal, 1e-9)
        << "the cash kept is the total, not the note";
    EXPECT_TRUE(Pole().contains(QStringLiteral("Tendered       10.00Changed"))) << Pole().toStdString();
    EXPECT_TRUE(Drawer().startsWith(QByteArray("\x1b@"))) << "the drawer is kicked: printer reset, then the kick code";
    // The reset is two bytes long, so a longer output means that a kick code follows it.
    EXPECT_GT(Drawer().size(), 2);

    EXPECT_EQ(TransNo(), trans + 1) << "the next sale waits";
    EXPECT_EQ(Lines().RecordCount(), 0);
}

// The cashier's answers, and what the tender screen showed behind the
// receipt printer's Retry/Abort question.
class PrinterQuestionWatch : public ui::ScriptedUi {
public:
    // Takes a reference to the test's pointer, so the test can build the watch first and set the
    // pointer later, in its step. The pointer variable must outlive the watch.
    explicit PrinterQuestionWatch(const TfrmPaymtClose *&screen) : m_screen(screen) {}
    ui::Button MessageBox(const QString &text, ui::MsgType type, ui::Buttons buttons, const QString &caption) override {
        // The printer's question is recognised by its Retry button. Other boxes go straight to the
        // scripted answer, as do those that come before the test has set the pointer.
        if ((buttons & ui::mbRetry) && m_screen) {
            total << m_screen->DBEdAmt->text();
            change << m_screen->DBEdBalance->text();
        }
        // The edits are read before this call, while the question is still unanswered; the base
        // class then gives the next queued button.
        return ScriptedUi::MessageBox(text, type, buttons, caption);
    }
    // Both lists gain one entry for each question, so the same index gives the total and the
    // change seen behind the same question.
    QStringList total, change;

private:
    const TfrmPaymtClose *&m_screen;
};

// An 8.00 magazine paid with 10.00 while the receipt printer cannot be
// reached: the sale is stored and complete, and while the printer's
// question waits (Retry once, then Abort) the tender screen still shows the
// sale's own figures, not those of the empty row that waits for a next
// payment.
TEST_F(PaymtCloseForm, WhileThePrinterAsksTheScreenKeepsTheSalesTotalAndChange) {
    // 8.00 is already a multiple of 0.05, so cash rounding plays no part in the figures below.
    Scan(QStringLiteral("9555000010081")); // 8.00, no tax
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen);
    const int trans = TransNo();
    PrinterInAMissingFolder();

    const TfrmPaymtClose *shown = nullptr;
    PrinterQuestionWatch cashier(shown);
    // The buttons are queued in the order of the questions: Retry answers the first and causes the
    // second, Abort answers that one.
    cashier.QueueButton(ui::mbRetry);
    cashier.QueueButton(ui::mbAbort);
    QString before;
    ModalAnswer<TfrmPaymtClose> answer([&](TfrmPaymtClose &d) {
        // Set before the payment is confirmed, so the watch has a screen to read when the
        // printer's question comes.
        shown = &d;
        Keypad(d, QStringLiteral("1000")); // 10.00
        // The edit holds the 10.00 typed here. The same edit must show the sale's 8.00 during the
        // questions.
        before = d.DBEdAmt->text();
        QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << cashier.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(before, QStringLiteral("10.00"));

    // An ASSERT, because the loop below reads entries 0 and 1.
    ASSERT_EQ(cashier.total.size(), 2) << "asked, retried, asked again: "
                                       << cashier.Texts().join(QStringLiteral(" | ")).toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cashier.total[i], QStringLiteral("8.00")) << "the sale's total, question " << i + 1;
        EXPECT_EQ(cashier.change[i], QStringLiteral("2.00")) << "its change, question " << i + 1;
    }
    auto stored = [&](const char *column) {
        return Front(QStringLiteral("Select %1 from POS_SALES Where SALES_TRANSNO = ?").arg(QLatin1String(column)),
                     {trans});
    };
    // Abort gives up the printing and not the sale: it stays complete with 10.00 paid and 2.00
    // change.
    EXPECT_EQ(stored("SALES_COMPLETE").toString(), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(stored("SALES_PAID").toDouble(), 10.00);
    EXPECT_DOUBLE_EQ(stored("SALES_CHANGE").toDouble(), 2.00);
    EXPECT_EQ(StoredPayments(trans), 1);
}

// A table of the sale's write that refuses its row: the cashier reads why,
// the screen shows the same sale and proposes the same amount, and once the
// table takes rows again the same tender through the keypad completes it.
class PaymtCloseFailedWrite : public PaymtCloseForm, public ::testing::WithParamInterface<const char *> {
protected:
    static void Exec(const QString &sql) { TDatabase::FindByAlias(QStringLiteral("DBData"))->ExecSQL(sql); }
    static void Lock(const char *table) {
        // The exception must exist before the trigger that names it can be created.
        Exec(QStringLiteral("Create exception E_LOCKED 'locked for the test'"));
        // From then on an insert or update of the table fails, while reading it still works. The
        // table name is put into the text, since such a statement takes no parameters for names.
        Exec(QStringLiteral("Create trigger T_LOCKED for %1 before insert or update as begin exception E_LOCKED; end")
                 .arg(QLatin1String(table)));
    }
    // Drops the trigger but leaves the exception E_LOCKED in the database. A second Lock on the
    // same database would therefore fail on the name already in use.
    static void Unlock() { Exec(QStringLiteral("Drop trigger T_LOCKED")); }
};

// Runs once for each table in the list below. The first tender is refused, the table is released
// while the screen is still open, and the same keys are then sent again to the same screen.
TEST_P(PaymtCloseFailedWrite, TheSameTenderGoesThroughOnceTheTableTakesItAgain) {
    RingUpTwoItems();
    const int trans = TransNo();
    // Locked only after the items are rung up, so the refusal meets the tender and not the entry
    // of the lines.
    Lock(GetParam());
    QString proposed, proposedAfter, messageAfter;
    int linesAfter = -1, storedAfter = -1;
    bool concludeAfter = false;
    ModalAnswer<TfrmPaymtClose> answer(
        std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
                                                           proposed = d.DBEdAmt->text();
                                                           Keypad(d, QStringLiteral("1000"));
                                                           Key(d, Qt::Key_Return);
                                                       },
                                                       [&](TfrmPaymtClose &d) {
                                                           // The message is read before anything else is done
                                                           // in this step, so it is the one the refused tender
                                                           // gave.
                                                           messageAfter = script.LastText();
                                                           proposedAfter = d.DBEdAmt->text();
                                                           concludeAfter = d.BBtnConclude->isEnabled();
                                                           linesAfter = Lines().RecordCount();
                                                           storedAfter = StoredPayments(trans);
                                                           // Released from inside the step: ShowForSale has not
                                                           // returned, so the second attempt uses the same
                                                           // screen and the same sale.
                                                           Unlock();
                                                           Keypad(d, QStringLiteral("1000"));
                                                           Key(d, Qt::Key_Return);
                                                       }});
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << Messages().toStdString();
    // Only the two ends of the message are fixed. What stands between them is left open, as the
    // refusing table changes from run to run.
    EXPECT_TRUE(messageAfter.startsWith(QStringLiteral("The payment was not stored: the database refused ")))
        << messageAfter.toStdString();
    EXPECT_TRUE(
        messageAfter.endsWith(QStringLiteral(". The sale is as it was before this payment; please tender again.")))
        << messageAfter.toStdString();
    EXPECT_EQ(proposedAfter, proposed);
    EXPECT_TRUE(concludeAfter);
    EXPECT_EQ(linesAfter, 2);
    // Whichever table refused, no payment row stays behind, so the second attempt starts from the
    // same state as the first.
    EXPECT_EQ(storedAfter, 0);
    EXPECT_EQ(Front(QStringLiteral("Select SALES_COMPLETE from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toString(),
              QStringLiteral("T"));
    // Two lines and one payment: the failed attempt has not doubled any rows.
    EXPECT_EQ(Front(QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_TRANSNO = ?"), {trans}).toInt(), 2);
    EXPECT_EQ(StoredPayments(trans), 1);
    // The number moves on by one for the sale, not by one for each attempt.
    EXPECT_EQ(TransNo(), trans + 1) << "the next sale waits";
}

// The table names also serve as the names of the test cases, which may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, PaymtCloseFailedWrite,
                         ::testing::Values("POS_SALESDTL", "POS_PAYMENT", "POS_SALES", "POS_COUNTER"),
                         [](const auto &info) { return std::string(info.param); });

// After the failure, Escape and the Cancel button both leave the screen with
// the sale open as it was; the next tender of it completes it.
class PaymtCloseLeaveAfterFailure : public PaymtCloseFailedWrite {};

// The parameter here names the way out and not a table, unlike in the class it derives from, so
// Lock is given its table directly.
TEST_P(PaymtCloseLeaveAfterFailure, LeavesTheSaleOpenAndItIsPaidNextTime) {
    // Compared as QLatin1String, because == on two char pointers would compare addresses and not
    // texts.
    const bool byButton = QLatin1String(GetParam()) == QLatin1String("CancelButton");
    RingUpTwoItems();
    const int trans = TransNo();
    const double net = Header().FieldByName("SALES_NETSALES")->AsFloat();
    Lock("POS_SALESDTL");
    {
        // The block around this answer ends its life before the second one is made, so two answers
        // never wait for the same kind of screen.
        ModalAnswer<TfrmPaymtClose> answer(
            std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
                                                               Keypad(d, QStringLiteral("1000"));
                                                               Key(d, Qt::Key_Return);
                                                           },
                                                           [&](TfrmPaymtClose &d) {
                                                               if (byButton)
                                                                   QTest::mouseClick(d.TButton2, Qt::LeftButton);
                                                               else
                                                                   Key(d, Qt::Key_Escape);
                                                           }});
        EXPECT_EQ(tender->ShowForSale(), QDialog::Rejected) << Messages().toStdString();
        EXPECT_FALSE(answer.closedLeftOver) << Messages().toStdString();
    }
    EXPECT_FALSE(Messages().contains(QStringLiteral("Edit not allow"))) << Messages().toStdString();
    EXPECT_EQ(TransNo(), trans) << "the sale stays open";
    EXPECT_EQ(Lines().RecordCount(), 2);
    // The net total is unchanged too, so neither the refused write nor leaving the screen altered
    // the sale.
    EXPECT_DOUBLE_EQ(Header().FieldByName("SALES_NETSALES")->AsFloat(), net);
    EXPECT_EQ(form->Sale().tblsPymt.RecordCount(), 0);
    // Released only after the first screen has closed, so leaving is tested while the table still
    // refuses rows.
    Unlock();

    // A new screen over the same sale, as when the cashier presses Tender again. It is constructed
    // before the assignment destroys the old one.
    tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen);
    ModalAnswer<TfrmPaymtClose> again([&](TfrmPaymtClose &d) {
        Keypad(d, QStringLiteral("1000"));
        Key(d, Qt::Key_Return);
    });
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << Messages().toStdString();
    EXPECT_EQ(Front(QStringLiteral("Select SALES_COMPLETE from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toString(),
              QStringLiteral("T"));
    // The lines are stored once, although the sale was tendered twice.
    EXPECT_EQ(Front(QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_TRANSNO = ?"), {trans}).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, PaymtCloseLeaveAfterFailure, ::testing::Values("Escape", "CancelButton"),
                         [](const auto &info) { return std::string(info.param); });

// Two dialogs take part: the currency pick, answered with the dollar, and the tender screen, paid
// with 10.00. The change of 5.20 is then split into whole units of the till's money and a rest in
// riel.
TEST_F(PaymtCloseForm, WithChangeInTwoCurrenciesTheRestOfTheChangeGoesOutInTheSecond) {
    RingUpTwoItems();
    // Switched on before ShowForSale, which then also brings up the currency pick.
    form->Sale().Settings.MultiCurrencyChange = true;
    // The till's own money is the dollar; 4000 riel to the dollar.
    App(QStringLiteral("update MAS_EXCHANGE set M_LOCAL = 1, M_FOREIGN = 1 where M_CODE = 'USD'"));
    App(QStringLiteral("update MAS_EXCHANGE set M_LOCAL = 1, M_FOREIGN = 4000 where M_CODE = 'RIEL'"));
    const double net = Header().FieldByName("SALES_NETSALES")->AsFloat();
    // The customer pays in dollars: the first currency of the pick.
    QString dollarsDue;
    // Both answers wait at the same time, each for its own type of dialog, so the order in which
    // they are declared does not decide which is shown first.
    ModalAnswer<TdlgMultiCurrencyTender> pick([&](TdlgMultiCurrencyTender &d) {
        dollarsDue = d.lblTotal[0]->text();
        QTest::mouseClick(d.pnlCurrency[0], Qt::LeftButton);
    });
    QString memoShown;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
        Keypad(d, QStringLiteral("1000")); // 10.00
        // With digits typed but not yet confirmed, this edit already shows the same 10.00.
        memoShown = d.DBEdit_MultiCurChange->text();
        QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
    }});
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << Messages().toStdString();
    EXPECT_EQ(pick.shown, 1);
    EXPECT_EQ(dollarsDue, QStringLiteral("4.80")) << "the cash proposal, rounded";
    EXPECT_EQ(memoShown, QStringLiteral("10.00"));
    // The rate of the riel, although the dollar was picked: 4000 / 1 from the row changed above.
    EXPECT_EQ(form->Sale().BalanceChangeRate, QStringLiteral("4000")) << "set by the pick";
    // 4.79 is 4.80 in cash: 5.20 change.
    ASSERT_NEAR(net, 4.79, 1e-9) << "the figures below are for a change of 5.20";
    // The header has moved on to the next sale, so the completed one is found under the number
    // before it.
    EXPECT_NEAR(
        Front(QStringLiteral("Select SALES_CHANGE from POS_SALES Where SALES_TRANSNO = ?"), {TransNo() - 1}).toDouble(),
        5.20, 1e-9);
    // 5.00 in the till's own currency, 0.20 x 4000 = 800 in the second.
    EXPECT_TRUE(Pole().contains(QStringLiteral("USD             5.00RIEL             800"))) << Pole().toStdString();
    EXPECT_FALSE(Pole().contains(QStringLiteral("Changed"))) << "the single-currency change text is not shown";
    EXPECT_TRUE(tender->Conclusion().ChangeDisplayText.contains(QStringLiteral("800")))
        << tender->Conclusion().ChangeDisplayText.toStdString();
}

} // namespace

namespace {

// A sale of 4.79 paid 3.00 by the card terminal (a stub program that
// approves) and the rest in US dollars through the foreign-currency key.
TEST_F(PaymtCloseForm, PaidByTheCardTerminalAndInAForeignCurrency) {
    // Added before the tender screen is built, so that its list of payment types holds the new
    // row.
    App(QStringLiteral("insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_DRAWER, M_ROUND, M_SEQNO, M_ODESC, "
                       "M_ACTIVE) values ('EF', 'Card Terminal', 'EF', 'F', 'F', 4, 'Card Terminal', 'T')"));
    // Switches the use of the card terminal on before the screen is built.
    SysSettings().Paths.KelvIniFile->WriteBool(QStringLiteral("HARDWARE SETTING"), QStringLiteral("USE EDC"), true);
    {
        QFile stub(SysSettings().Paths.AppPath + QStringLiteral("EDC.EXE"));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The stub is a shell script that changes to its own folder and writes an approved answer
        // into EDC.ini there, without looking at any arguments.
        stub.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
                   "printf '[C200]\\nStatusCode=00\\nCardNumber=4111111111111111\\nCardType=VISA\\n"
                   "CardholderName=LEE MEI\\nApprovalCode=A1B2C3\\n' > EDC.ini\n");
        stub.close();
        // The script needs the execute right to be started as a program. It is closed first,
        // because Linux refuses to run a file that is still open for writing.
        stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    }
    RingUpTwoItems();
    const int trans = TransNo();

    // Waits for the screen that the foreign-currency action opens in the tender screen's second
    // step. It runs nested inside that step, so the step ends only after this dialog has closed.
    ModalAnswer<Tfm_ForCurN> foreign([&](Tfm_ForCurN &d) {
        QListWidgetItem *usd = d.lbForCur->findItems(QStringLiteral("US DOLLAR"), Qt::MatchExactly).value(0);
        // The value(0) call gives a null pointer when no row matches, so this check comes before
        // the item is used. It ends only this step, not the whole test.
        ASSERT_NE(usd, nullptr);
        // A list item is no widget of its own, so the click goes to the list's viewport at the
        // middle of the item's rectangle.
        QTest::mouseClick(d.lbForCur->viewport(), Qt::LeftButton, {}, d.lbForCur->visualItemRect(usd).center());
        QTest::mouseClick(d.bbtnok, Qt::LeftButton);
    });
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{
        [&](TfrmPaymtClose &d) {
            // The row is looked up by its text, so the test does not depend on where the list
            // places the new type.
            d.lbPayment->setCurrentRow(
                d.lbPayment->row(d.lbPayment->findItems(QStringLiteral("Card Terminal"), Qt::MatchExactly).value(0)));
            Keypad(d, QStringLiteral("300"));
            Key(d, Qt::Key_Return);
        },
        [&](TfrmPaymtClose &d) { d.Action(QStringLiteral("acForeignCurr"))->trigger(); }});
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << Messages().toStdString();
    EXPECT_EQ(foreign.shown, 1);

    // The sale has two payments, so each is picked by its code: EF is the terminal's row, CS the
    // cash row that carries the foreign-currency fields.
    auto pymt = [&](const char *field, const char *code) {
        return Front(QStringLiteral("Select %1 from POS_PAYMENT Where PYMT_TRANSNO = ? and PYMT_PAYBYCODE = ?")
                         .arg(QString::fromLatin1(field)),
                     {trans, QString::fromLatin1(code)});
    };
    EXPECT_DOUBLE_EQ(pymt("PYMT_PAYAMT", "EF").toDouble(), 3.00);
    // The first six and last four of the sixteen digits are kept, with six stars in place of the
    // rest.
    EXPECT_EQ(pymt("PYMT_CC_NO", "EF").toString().trimmed(), QStringLiteral("411111******1111"));
    EXPECT_EQ(pymt("PYMT_CC_SLIPNO", "EF").toString().trimmed(), QStringLiteral("A1B2C3"));
    // 1.79 left, 1.80 in cash: 0.44 dollars at 4.10.
    EXPECT_DOUBLE_EQ(pymt("PYMT_PAYAMT", "CS").toDouble(), 1.80);
    EXPECT_EQ(pymt("PYMT_FORCUR", "CS").toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(pymt("PYMT_FORCURCODE", "CS").toString().trimmed(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(pymt("PYMT_FORCURTENDER", "CS").toDouble(), 0.44);
    EXPECT_DOUBLE_EQ(pymt("PYMT_FORCURRATE", "CS").toDouble(), 4.10);
    // 0.44 x 4.10 is 1.804, recorded as 1.80, the same as the cash amount of the payment.
    EXPECT_DOUBLE_EQ(pymt("PYMT_FORCONVERT", "CS").toDouble(), 1.80);
    EXPECT_EQ(Front(QStringLiteral("Select count(*) from POS_PAYMENT Where PYMT_TRANSNO = ?"), {trans}).toInt(), 2);
}

} // namespace

namespace {

// The customer address of an India GST sale: a GST number of another state
// than the store's makes the sale inter-state; Cancel puts the header back.
TEST_F(PaymtCloseForm, CustomerAddressOfAnotherStateMakesTheSaleInterState) {
    SysSettings().Paths.KelvIniFile->WriteBool(QStringLiteral("FRONT POS SETTING"), QStringLiteral("ENABLE_INDIA_GST"),
                                               true);
    // Gives the store the state code 29. An Indian GST number begins with the two digits of its
    // state, so 07... is another state and 29... the store's own.
    TDatabase::FindByAlias(QStringLiteral("dbGavSys"))
        ->ExecSQL(QStringLiteral("update MAS_STORE set M_STATECODE = '29' where M_CODE = 'S01'"));
    RingUpTwoItems();
    // A dataset takes field values only in an edit state, so the header is put into one before the
    // name is set.
    Header().Edit();
    Header().FieldByName("SALES_CUSTOMERDESC")->SetAsString(QStringLiteral("WALK IN"));

    // Builds a step for a given GST number. The number is captured as a pointer, which stays valid
    // because the callers pass string literals.
    const auto fill = [](const char *gst) {
        return [gst](TfrmDeposit &d) {
            d.edName->setText(QStringLiteral("ACME TRADING"));
            d.edAddress1->setText(QStringLiteral("1 HIGH STREET"));
            d.edAddress2->setText(QStringLiteral("BANGALORE"));
            d.edGstNo->setText(QString::fromLatin1(gst));
            d.OkClicked();
        };
    };
    {
        ModalAnswer<TfrmDeposit> answer([](TfrmDeposit &d) {
            // Typed and then rejected, so the check below shows that the header does not keep it.
            d.edName->setText(QStringLiteral("SOMEONE"));
            d.reject();
        });
        // CustomerAddress opens the address dialog itself, so the tender screen need not be shown
        // in this test. It returns false when the dialog is cancelled.
        EXPECT_FALSE(tender->CustomerAddress(true));
        EXPECT_EQ(Header().FieldByName("SALES_CUSTOMERDESC")->AsString(), QStringLiteral("WALK IN"));
        EXPECT_FALSE(form->Sale().InterStateSale);
    }
    {
        ModalAnswer<TfrmDeposit> answer(fill("07ABCDE1234F1Z5"));
        EXPECT_TRUE(tender->CustomerAddress(true)) << Messages().toStdString();
        EXPECT_TRUE(form->Sale().InterStateSale);
    }
    {
        ModalAnswer<TfrmDeposit> answer(fill("29ABCDE1234F1Z5"));
        EXPECT_TRUE(tender->CustomerAddress(true)) << Messages().toStdString();
        // The same sale was inter-state a moment ago; a number from the store's own state turns
        // the flag off again, so it is worked out anew with each address.
        EXPECT_FALSE(form->Sale().InterStateSale);
        EXPECT_EQ(Header().FieldByName("SALES_CUSTOMERGSTNO")->AsString(), QStringLiteral("29ABCDE1234F1Z5"));
    }
}

// The sale module asks the payment screen to close (a failed serial-number
// check that took the subtotal discount off, a suspended sale): the screen
// stays until the key that led to the ask has returned, then leaves as
// Escape does, taking the stored payments back; the sale stays open.
TEST_F(PaymtCloseForm, TheSaleModulesCloseLeavesAsEscapeOnceTheKeyHasReturned) {
    RingUpTwoItems();
    const int trans = TransNo();
    int storedBeforeAsk = -1;
    bool openAfterAsk = false;
    ModalAnswer<TfrmPaymtClose> answer(
        std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
                                                           Keypad(d, QStringLiteral("100"));
                                                           Key(d, Qt::Key_Return);
                                                       },
                                                       [&](TfrmPaymtClose &d) {
                                                           storedBeforeAsk = StoredPayments(trans);
                                                           // Called from within a step, as the sale module
                                                           // would call it while a key is still being handled.
                                                           form->Sale().TenderView().ClosePaymentScreen();
                                                           // Read directly after the request: the screen must
                                                           // still be open, since closing is put off until the
                                                           // running key has returned.
                                                           openAfterAsk = d.isVisible();
                                                           // A key handled by the screen: once it returns, the screen goes.
                                                           Key(d, Qt::Key_5);
                                                       }});
    EXPECT_EQ(tender->ShowForSale(), QDialog::Rejected);
    EXPECT_FALSE(answer.closedLeftOver) << Messages().toStdString();
    EXPECT_EQ(storedBeforeAsk, 1) << Messages().toStdString();
    EXPECT_TRUE(openAfterAsk) << "closed in the middle of the step that asked";
    // The part payment of 1.00 was stored before the request, so this proves that closing took it
    // out of the database.
    EXPECT_EQ(StoredPayments(trans), 0) << "left as Escape leaves";
    EXPECT_EQ(TransNo(), trans) << "back to the same sale";
    EXPECT_EQ(Lines().RecordCount(), 2);
}

// The sale module enables the Deposit action each time its header is
// posted while the payment screen is open.
TEST_F(PaymtCloseForm, PostingTheSaleHeaderEnablesTheDepositAction) {
    RingUpTwoItems();
    bool offBefore = false, onAfterPost = false;
    ModalAnswer<TfrmPaymtClose> answer([&](TfrmPaymtClose &d) {
        QAction *deposit = d.Action(QStringLiteral("acPymtDeposit"));
        ASSERT_NE(deposit, nullptr);
        // Switched off first, so the enabled state found afterwards can come only from the post.
        deposit->setEnabled(false);
        offBefore = !deposit->isEnabled();
        TDataSet &h = Header();
        // Post needs a dataset that is being edited. One in the browse state is put into edit
        // first, and one already in edit is left as it is.
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.Post();
        onAfterPost = deposit->isEnabled();
        d.btnCloseClick();
    });
    tender->ShowForSale();
    EXPECT_FALSE(answer.closedLeftOver);
    EXPECT_TRUE(offBefore);
    EXPECT_TRUE(onAfterPost) << Messages().toStdString();
}

} // namespace

namespace {

// The payments already taken are listed on the screen: a part payment in
// cash shows as its row while the rest is proposed.
TEST_F(PaymtCloseForm, APartPaymentIsListedWhileTheRestIsProposed) {
    RingUpTwoItems();
    QString cash;
    QStringList listed;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{
        [&](TfrmPaymtClose &d) {
            // With nothing highlighted the text stays empty, which the ASSERT after the run
            // catches.
            cash = d.lbPayment->currentItem() ? d.lbPayment->currentItem()->text() : QString();
            Keypad(d, QStringLiteral("100"));
            Key(d, Qt::Key_Return);
        },
        [&](TfrmPaymtClose &d) {
            // Lets waiting events run, so the grid is read after it has taken in the payment.
            QApplication::processEvents();
            const QAbstractItemModel *m = d.TeDBGrid1->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString payment = m->index(r, 0).data().toString().trimmed();
                // Rows without a payment name, such as the one that waits for the next payment,
                // are left out, so the list holds only payments taken. Each is kept as
                // name=amount.
                if (!payment.isEmpty())
                    listed << payment + QLatin1Char('=') + m->index(r, 1).data().toString().trimmed();
            }
            Key(d, Qt::Key_Escape);
        }});
    tender->ShowForSale();
    ASSERT_TRUE(answer.Ran()) << Messages().toStdString();
    ASSERT_FALSE(cash.isEmpty());
    ASSERT_EQ(listed.size(), 1) << listed.join(" | ").toStdString();
    // Compared without regard to case, since the grid may write the name of the payment type
    // differently from the list.
    EXPECT_TRUE(listed[0].startsWith(cash.trimmed(), Qt::CaseInsensitive)) << listed[0].toStdString();
    EXPECT_TRUE(listed[0].endsWith(QStringLiteral("=1.00"))) << listed[0].toStdString();
}

// The sales screen as the tender screen tells it how it leaves: every
// status text, and where the entry field took the focus back.
class TRecordingSalesScreen : public TNullTenderSalesScreen {
public:
    // Status texts and the focus mark share one list, so a test can compare their order as well as
    // their presence.
    QStringList Steps;
    void ShowStatusText(const QString &text) override { Steps << text; }
    // The angle brackets keep this mark apart from the status texts in the same list.
    void FocusEntryField() override { Steps << QStringLiteral("<entry focused>"); }
};

// Leaving by the Close button after a part payment (as Cancel: the payment
// stored goes, the sale stays open) and leaving by a completed sale: the
// sales screen shows each step, gets the focus back on its entry field
// once the sale is settled either way, and its status text is cleared.
struct LeaveCase {
    const char *name;
    // Selects both the amount typed and the set of checks made after the screen has closed.
    bool byCloseButton;
};

class PaymtCloseLeaving : public PaymtCloseForm, public ::testing::WithParamInterface<LeaveCase> {};

// The first step pays part of the sale or all of it. After a full payment the screen closes by
// itself, so the second step, with its click on Close, matters only for the part payment.
TEST_P(PaymtCloseLeaving, TheSalesScreenSeesEachStepAndGetsTheFocusBack) {
    const LeaveCase c = GetParam();
    RingUpTwoItems();
    TRecordingSalesScreen salesScreen;
    // Replaces the screen made by RingUpTwoItems, which was tied to noSalesScreen and would record
    // nothing.
    tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), salesScreen);
    const int trans = TransNo();
    int storedBeforeClose = -1;
    QString closeCaption;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{
        [&](TfrmPaymtClose &d) {
            // On the sale of 4.79, 1.00 leaves a rest to pay and 10.00 completes it.
            Keypad(d, QString::fromLatin1(c.byCloseButton ? "100" : "1000"));
            Key(d, Qt::Key_Return);
        },
        [&](TfrmPaymtClose &d) {
            storedBeforeClose = StoredPayments(trans);
            closeCaption = d.btnClose->text();
            QTest::mouseClick(d.btnClose, Qt::LeftButton);
        }});
    const int result = tender->ShowForSale();
    // These three texts come first in both ways of leaving; a completed sale adds "Appending
    // Sales" after them.
    const QStringList leaving{QStringLiteral("Check Complete Deposit"), QStringLiteral("Set Payment"),
                              QStringLiteral("Set Completed Bill")};
    // The empty text at the end is the call that clears the status text, after the entry field has
    // the focus again.
    const QStringList focused{QStringLiteral("Set Focus"), QStringLiteral("<entry focused>"), QString()};
    if (c.byCloseButton) {
        EXPECT_EQ(result, QDialog::Rejected) << Messages().toStdString();
        EXPECT_EQ(closeCaption, QStringLiteral("Close"));
        EXPECT_EQ(storedBeforeClose, 1) << Messages().toStdString();
        EXPECT_EQ(StoredPayments(trans), 0) << "the part payment goes with the Close button";
        EXPECT_EQ(TransNo(), trans) << "the sale stays open";
        EXPECT_EQ(Lines().RecordCount(), 2);
        // The whole list is compared, so an extra, missing or misplaced step fails the test.
        EXPECT_EQ(salesScreen.Steps, leaving + focused);
    } else {
        EXPECT_EQ(result, QDialog::Accepted) << Messages().toStdString();
        EXPECT_EQ(TransNo(), trans + 1) << "the next sale waits";
        EXPECT_EQ(salesScreen.Steps, leaving + QStringList{QStringLiteral("Appending Sales")} + focused);
    }
}

// The name field supplies the name of each test case.
INSTANTIATE_TEST_SUITE_P(Ways, PaymtCloseLeaving,
                         ::testing::Values(LeaveCase{"CloseButtonAfterAPartPayment", true},
                                           LeaveCase{"SaleCompleted", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Keys that are no part of an amount, typed among its digits: the amount
// edit shows them, Enter refuses the text with its message and pays
// nothing, and the amount due is proposed again.
struct TypedCase {
    const char *name;
    // Typed one after the other as keyboard keys and not on the screen's keypad.
    const char *keys;
};

class PaymtCloseTypedText : public PaymtCloseForm, public ::testing::WithParamInterface<TypedCase> {};

// The first step types the keys and presses Enter; the second reads the refusal, the stored rows
// and the new proposal before it leaves with Escape.
TEST_P(PaymtCloseTypedText, IsShownRefusedAndPaysNothing) {
    RingUpTwoItems();
    const int trans = TransNo();
    const QString keys = QString::fromLatin1(GetParam().keys);
    QString typed, proposed, reproposed, highlighted, highlightedAfter, refused;
    int stored = -1;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{
        [&](TfrmPaymtClose &d) {
            proposed = d.DBEdAmt->text();
            highlighted = d.lbPayment->currentItem() ? d.lbPayment->currentItem()->text() : QString();
            // Sent to the list because it takes the cashier's keys. A Qt list normally uses
            // letters to search for a matching item, so the highlighted type is read before and
            // after.
            QTest::keyClicks(d.lbPayment, keys);
            typed = d.DBEdAmt->text();
            highlightedAfter = d.lbPayment->currentItem() ? d.lbPayment->currentItem()->text() : QString();
            Key(d, Qt::Key_Return);
        },
        [&](TfrmPaymtClose &d) {
            // Read before Escape, so the messages belong to the refused Enter.
            refused = Messages();
            stored = StoredPayments(trans);
            reproposed = d.DBEdAmt->text();
            Key(d, Qt::Key_Escape);
        }});
    tender->ShowForSale();
    ASSERT_TRUE(answer.Ran()) << Messages().toStdString();
    for (const QChar k : keys) {
        // Only letters are looked for, as digits move around the decimal point while they enter as
        // cents.
        if (k.isLetter()) {
            EXPECT_TRUE(typed.contains(k)) << "the edit shows " << typed.toStdString();
        }
    }
    EXPECT_EQ(highlightedAfter, highlighted) << "the letters picked another payment type";
    EXPECT_TRUE(refused.contains(QStringLiteral("Invalid Amount !"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("Conversion Error"))) << refused.toStdString();
    EXPECT_EQ(stored, 0);
    // The refused text is gone from the edit, and the amount due stands there as it did before the
    // typing.
    EXPECT_EQ(reproposed, proposed);
    EXPECT_EQ(StoredPayments(trans), 0);
    EXPECT_EQ(Lines().RecordCount(), 2) << "the sale stays open";
}

// The cases put the letter between digits, alone, after the digits and in capitals, so neither its
// place nor its case lets it through.
INSTANTIATE_TEST_SUITE_P(Keys, PaymtCloseTypedText,
                         ::testing::Values(TypedCase{"LetterOForZero", "5O0"}, TypedCase{"LettersOnly", "abc"},
                                           TypedCase{"LetterAfterTheCents", "500x"}, TypedCase{"CapitalC", "1C"}),
                         [](const ::testing::TestParamInfo<TypedCase> &i) { return std::string(i.param.name); });

} // namespace
