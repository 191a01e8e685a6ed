// The tender screen's touch layout over a sale rung up on the real sales
// screen: the keys laid out from a key map file, a touch key that runs its
// action (deposit, suspend) as the shortcut does, and a touch key whose right
// the cashier lacks opening the supervisor override.
#include "support/ScreenFormFixture.h"
#include "payment/forms/frm_Deposit.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "shell/RightsCheck.h"
#include "shell/u_SysUtil.h"
#include "support/CaptionWhole.h"
#include "support/OverrideAnswers.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50
const QString kBread = QStringLiteral("9555000010029"); // 3.20

// Row 1: deposit, suspend, tax exempt 1; row 2 hidden; row 3: two keys,
// complete deposit and fast cash 5.00.
const QByteArray kKeyMap = "[KEYMAP PAYMENT]\n"
                           "PANEL1=T|3\n"
                           "PANEL2=F|3\n"
                           "PANEL3=T|2\n"
                           "P01=F|0901|clYellow|DEPOSIT|clBlack|Arial|12|1|\n"
                           "P02=F|0902|clYellow|SUSPEND|clBlack|Arial|12|1|\n"
                           "P03=F|0918|clSilver|EXEMPT 1|clBlack|Arial|12|0|\n"
                           "P04=F|0904|clAqua|DISC %|clBlack|Arial|12|0|\n"
                           "P07=F|0903|clYellow|COMPLETE|clBlack|Arial|12|0|\n"
                           "P08=F|0911|clLime|CASH 5|clBlack|Arial|12|1|5\n"
                           "P98=F|0998|clRed|CANCEL|clWhite|Arial|14|1|\n"
                           "P99=F|0999|clLime|PAID|clBlack|Arial|14|1|\n";

class TenderTouchForm : public ScreenFormFixture {
protected:
    // The cashier may suspend but holds neither DEPOST nor the exemptions.
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO VOIDIT VOIDAL REFUND SUSPEN"); }
    void TearDown() override {
        tender.reset();
        ScreenFormFixture::TearDown();
    }
    void RingUp(const QByteArray &keyMap = kKeyMap) {
        QDir().mkpath(SysSettings().Paths.AppPath + QStringLiteral("TS"));
        QFile f(SysSettings().Paths.AppPath + QStringLiteral("TS/keymap.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(keyMap);
        f.close();
        Type(kWater);
        Scan(kBread);
        ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
        tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen, true);
    }
    QFrame *KeyPanel(int n) const {
        return tender->findChild<QFrame *>(QStringLiteral("panel_TS_KeyMap_P_%1").arg(n, 2, 10, QLatin1Char('0')));
    }
    QLabel *KeyLabel(int n) const {
        return tender->findChild<QLabel *>(QStringLiteral("lbl_TS_KeyMap_P_%1").arg(n, 2, 10, QLatin1Char('0')));
    }
    QFrame *Row(int n) const {
        return tender->findChild<QFrame *>(QStringLiteral("panel_TS_KeyMap_P%1").arg(n, 2, 10, QLatin1Char('0')));
    }
    // Pressed as a finger would: the key runs once its pressed look has shown.
    static void Touch(QLabel *key) { QTest::mouseClick(key, Qt::LeftButton); }
    int TransNo() { return Header().FieldByName("SALES_TRANSNO")->AsInteger(); }

    // The tender screen made on its own, without the sales screen's links.
    TNullTenderSalesScreen noSalesScreen;
    std::unique_ptr<TfrmPaymtClose> tender;
};

TEST_F(TenderTouchForm, KeysLaidOutFromTheKeyMapWithTheDepositKeyHiddenByRights) {
    RingUp();
    bool rowShown[3] = {}, keyShown[9] = {};
    int widths[9] = {}, lefts[9] = {};
    QString caption;
    ModalAnswer<TfrmPaymtClose> answer([&](TfrmPaymtClose &d) {
        for (int r = 0; r < 3; ++r) rowShown[r] = Row(r + 1)->isVisible();
        for (int k = 0; k < 9; ++k) {
            keyShown[k] = KeyPanel(k + 1)->isVisible();
            widths[k] = KeyPanel(k + 1)->width();
            lefts[k] = KeyPanel(k + 1)->x();
        }
        caption = KeyLabel(2)->text();
        d.btnCloseClick();
    });
    tender->ShowForSale();
    EXPECT_TRUE(rowShown[0]);
    EXPECT_FALSE(rowShown[1]);
    EXPECT_TRUE(rowShown[2]);
    EXPECT_FALSE(keyShown[0]) << "deposit without DEPOST, though its row shows";
    EXPECT_TRUE(keyShown[1]) << "suspend with SUSPEN";
    EXPECT_TRUE(keyShown[2]);
    EXPECT_EQ(widths[1], 111);
    EXPECT_EQ(lefts[2], 222);
    EXPECT_TRUE(keyShown[6]);
    EXPECT_TRUE(keyShown[7]);
    EXPECT_FALSE(keyShown[8]) << "a row of two";
    EXPECT_EQ(widths[6], 167);
    EXPECT_EQ(lefts[7], 167);
    EXPECT_EQ(caption, QStringLiteral("SUSPEND"));
    EXPECT_EQ(tender->panel_TS_KeyMap_P_99->text(), QStringLiteral("PAID"));
}

// Long captions in large fonts on a row of three keys: each shows whole,
// in a smaller font where its own would cut it; a short one keeps its font.
TEST_F(TenderTouchForm, LongCaptionsShowWholeOnTheirKeys) {
    RingUp("[KEYMAP PAYMENT]\n"
           "PANEL1=T|3\n"
           "P01=T|0916|clYellow|CUSTOMER ADDRESS|clBlack|Arial|16|1|\n"
           "P02=T|0902|clYellow|SUSPEND|clBlack|Arial|18|1|\n"
           "P03=T|0911|clLime|CASH|clBlack|Arial|12|0|5\n");
    QStringList cut;
    int sizes[3] = {};
    ModalAnswer<TfrmPaymtClose> answer([&](TfrmPaymtClose &d) {
        for (int k = 1; k <= 3; ++k) {
            if (const QString c = CaptionCut(KeyLabel(k)); !c.isEmpty()) cut << c;
            sizes[k - 1] = KeyLabel(k)->font().pointSize();
        }
        d.btnCloseClick();
    });
    tender->ShowForSale();
    ASSERT_TRUE(answer.Ran()) << Messages().toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    EXPECT_LT(sizes[0], 16) << "ADDRESS is wider than a key of 111";
    EXPECT_LT(sizes[1], 18);
    EXPECT_EQ(sizes[2], 12);
}

// The exemption key of a cashier without EXMP01: the override is asked, as
// the action's shortcut asks it; refused, the message shows and the sale
// stays; approved, the exemption is authorised by the supervisor.
TEST_F(TenderTouchForm, RefusedTouchKeyOpensTheSupervisorOverride) {
    RingUp();
    QStringList asked;
    bool approve = false;
    AnswerOverrides([&](const QString &, const QString &code, QString &supervisor) {
        asked << code;
        supervisor = QStringLiteral("SUP01");
        return approve;
    });
    auto wait = [](TfrmPaymtClose &) {};
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{
        [&](TfrmPaymtClose &) { Touch(KeyLabel(3)); }, wait, wait, wait, wait,
        [&](TfrmPaymtClose &) {
            approve = true;
            Touch(KeyLabel(3));
        },
        wait, wait, wait, wait, [&](TfrmPaymtClose &d) { d.btnCloseClick(); }});
    tender->ShowForSale();
    ASSERT_EQ(asked, (QStringList{QStringLiteral("EXMP01"), QStringLiteral("EXMP01")})) << Messages().toStdString();
    EXPECT_EQ(script.Texts().count(QStringLiteral("Invalid User Level On Module Access !")), 1)
        << Messages().toStdString();
    EXPECT_EQ(Approval.ApprovedByUserID, QStringLiteral("SUP01"));
    EXPECT_FALSE(answer.closedLeftOver);
}

TEST_F(TenderTouchForm, SuspendKeyPutsTheSaleAsideAndTheNextSaleWaits) {
    RingUp();
    const int trans = TransNo();
    ModalAnswer<TfrmDeposit> remarks([](TfrmDeposit &d) {
        d.edRemark1->setText(QStringLiteral("BACK AT FIVE"));
        d.OkClicked();
    });
    ModalAnswer<TfrmPaymtClose> answer([&](TfrmPaymtClose &) { Touch(KeyLabel(2)); });
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << Messages().toStdString();
    EXPECT_EQ(remarks.shown, 1);
    auto stored = [&](const char *f) {
        return Front(QStringLiteral("select %1 from POS_SALES where SALES_TRANSNO = ?").arg(QLatin1String(f)), {trans});
    };
    EXPECT_EQ(stored("SALES_STATUS").toString(), QStringLiteral("SP"));
    EXPECT_EQ(stored("SALES_REMARK1").toString().trimmed(), QStringLiteral("BACK AT FIVE"));
    EXPECT_EQ(TransNo(), trans + 1) << "one next sale, not two";
    EXPECT_EQ(Lines().RecordCount(), 0);
}

// With DEPOST the deposit key shows; its amount form takes the deposit and
// the tender waits for it in deposit mode.
class TenderTouchDeposit : public TenderTouchForm {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO VOIDIT VOIDAL REFUND SUSPEN DEPOST"); }
};

TEST_F(TenderTouchDeposit, DepositKeyAsksTheAmountAndProposesIt) {
    RingUp();
    QString proposed, balanceCaption;
    bool depositMode = false, stayedWhileDue = false, leftDepositMode = false;
    // Typed as on a cash register: 2, 0, 0 is 2.00.
    ModalAnswer<TfrmDeposit> amount(std::vector<ModalAnswer<TfrmDeposit>::Step>{
        [](TfrmDeposit &d) { QTest::keyClicks(d.cedAmount, QStringLiteral("200")); },
        [](TfrmDeposit &d) { d.OkClicked(); }});
    auto wait = [](TfrmPaymtClose &) {};
    ModalAnswer<TfrmPaymtClose> answer(
        std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &) {
                                                           ASSERT_TRUE(KeyPanel(1)->isVisible());
                                                           Touch(KeyLabel(1));
                                                       },
                                                       wait, wait, wait, wait, wait,
                                                       [&](TfrmPaymtClose &d) {
                                                           proposed = d.DBEdAmt->text();
                                                           depositMode = d.Screen().DepositMode;
                                                           balanceCaption = d.lblBalance->text();
                                                           // Until its deposit is paid the screen stays; Delete resets the
                                                           // tender, then it may leave.
                                                           d.btnCloseClick();
                                                           stayedWhileDue = d.isVisible();
                                                           QTest::keyClick(d.lbPayment, Qt::Key_Delete);
                                                           leftDepositMode = !d.Screen().DepositMode;
                                                           d.btnCloseClick();
                                                       }});
    tender->ShowForSale();
    EXPECT_EQ(amount.shown, 1);
    EXPECT_TRUE(depositMode) << "messages: " << Messages().toStdString();
    EXPECT_EQ(proposed, QStringLiteral("2.00"));
    EXPECT_EQ(balanceCaption, QStringLiteral("DEPOSIT"));
    EXPECT_TRUE(stayedWhileDue);
    EXPECT_TRUE(leftDepositMode);
    EXPECT_FALSE(answer.closedLeftOver);
}

} // namespace

namespace {

// A till whose key map is empty or garbled: both touch screens show the
// default key map's keys, the sales screen says so once, and the cashier's
// file is left as it was for the key map editor.
const QByteArray kDefaultKeyMap = "[KEYMAP A]\r\nA03=T|0110|clRed|SUB TOTAL|clWhite\r\n"
                                  "[KEYMAP B]\r\nPANEL1=T|1\r\nB01=|0501|clBlue|RECALL|clWhite|Sans|12|0\r\n"
                                  "[KEYMAP PAYMENT]\r\nPANEL1=T|1\r\n"
                                  "P01=F|0906|clYellow|PREMIUM|clBlack|Arial|12|1|\r\n"
                                  "P99=F|0999|clLime|PAID|clBlack|Arial|14|1|\r\n";

class TenderTouchDefaultKeys : public TenderTouchForm, public ::testing::WithParamInterface<QByteArray> {
protected:
    bool Touch() const override { return true; }
    void PrepareHome(const QString &home) override {
        QDir(home).mkpath(QStringLiteral("TS"));
        for (const auto &[name, text] :
             {std::pair{"/TS/keymap.ini", GetParam()}, {"/TS/default_keymap.ini", kDefaultKeyMap}}) {
            QFile f(home + QLatin1String(name));
            if (f.open(QIODevice::WriteOnly)) f.write(text);
        }
    }
};

TEST_P(TenderTouchDefaultKeys, BothScreensShowTheDefaultKeysAndTheCashierIsTold) {
    EXPECT_FALSE(form->panel_TS_KeyMap_A[2]->isHidden());
    EXPECT_EQ(form->lbl_TS_KeyMap_A[2]->text(), QStringLiteral("SUB TOTAL"));
    EXPECT_FALSE(form->panel_TS_KeyMap_B[0]->isHidden());
    const QStringList told = script.Texts().filter(QStringLiteral("keymap.ini"));
    ASSERT_EQ(told.size(), 1) << Messages().toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("The default keys of TS/default_keymap.ini are shown")))
        << told[0].toStdString();

    RingUp(GetParam());
    bool rowShown = false, keyShown = false;
    QString caption;
    ModalAnswer<TfrmPaymtClose> answer([&](TfrmPaymtClose &d) {
        rowShown = Row(1)->isVisible();
        keyShown = KeyPanel(1)->isVisible();
        caption = KeyLabel(1)->text();
        d.btnCloseClick();
    });
    tender->ShowForSale();
    EXPECT_TRUE(rowShown);
    EXPECT_TRUE(keyShown);
    EXPECT_EQ(caption, QStringLiteral("PREMIUM"));
    EXPECT_EQ(tender->panel_TS_KeyMap_P_99->text(), QStringLiteral("PAID"));

    QFile kept(SysSettings().Paths.AppPath + QStringLiteral("TS/keymap.ini"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(KeyMaps, TenderTouchDefaultKeys,
                         ::testing::Values(QByteArray(), QByteArray("\x01\x02 binary junk\n[[[\n=\n\xff\xfe", 21)),
                         [](const auto &info) { return info.index == 0 ? "Empty" : "Garbled"; });

} // namespace
