// A cashier's morning on the demo home, start to end on the real windows:
// cashier C01 logs in on the touch login, opens the sales screen in its
// touch layout with the key map the demo home writes, changes the price
// level, rings a refund line, suspends the sale at the tender, recalls it,
// pays it in cash and then voids it with the supervisor's approval. The
// database must tell the whole story afterwards, and the till must be ready
// for the next customer.
//
// Every function is reached the way the demo home lets a cashier reach it:
// its touch key when the key map shows one, else its function key from
// Kelv.ini, else its menu item. Which road each took is written to the test
// output, so a key map without keys for these functions is seen at once.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"

#include "payment/forms/frm_Deposit.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "shell/RightsCheck.h"
#include "shell/forms/LoginForms.h"
#include "shell/forms/dlg_Override.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/forms/frm_TSLogin.h"
#include "shell/u_SysUtil.h"
#include "support/OverrideAnswers.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <iostream>

namespace {

const QString kWater = S("9555000010012"); // 1.50, at the member level 1.40
const QString kBread = S("9555000010029"); // 3.20, at the member level 3.00

template <typename T>
using Steps = std::vector<typename ModalAnswer<T>::Step>;

class SaleFunctionsWalk : public ScreenFormFixture {
protected:
    // Nobody is logged in until the login form says so.
    QString Rights() const override { return QString(); }
    bool FormAtSetUp() const override { return false; }
    bool Touch() const override { return KelvBool(S("FRONT POS SETTING"), S("ENABLE TOUCHSCREEN"), false); }

    void BeforeForm() override {
        // The shop switched this till to its touch screen.
        SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("ENABLE TOUCHSCREEN"), S("1"));
        // The supervisor's real override dialog, as the program installs it.
        AnswerOverrides([](const QString &caption, const QString &code, QString &supervisor) {
            return ExecOverrideDialog(QApplication::activeWindow(), caption, code, supervisor);
        });
    }

    // The touch login of the program's start: the ID typed on the keyboard,
    // the password on the form's keypad.
    bool LogIn(const QString &user, const QString &password) {
        SysUtil->UserID.clear();
        SysUtil->UserGroup.clear();
        SysSettings().Session.UserRights.clear();
        // The form starts over whenever it becomes the active window: the
        // cashier waits for it to come up first.
        ModalAnswer<TfrmTSLogin> login(
            Steps<TfrmTSLogin>{[](TfrmTSLogin &f) { EXPECT_TRUE(QTest::qWaitForWindowActive(&f)); },
                               [user](TfrmTSLogin &f) {
                                   QTest::keyClicks(f.edInput, user);
                                   QTest::keyClick(f.edInput, Qt::Key_Return);
                               },
                               [password](TfrmTSLogin &f) {
                                   for (const QChar c : password) f.btnDigit[c.digitValue()]->click();
                               },
                               [](TfrmTSLogin &f) { f.btnAccept->click(); }});
        QDate businessDate;
        return ExecLoginForm(nullptr, Touch(), false, &businessDate);
    }

    // The supervisor approves the next guarded function at the override
    // dialog; the code it asked for is added to `asked`.
    std::unique_ptr<ModalAnswer<TdlgOverride>> SupervisorApproves() {
        return std::make_unique<ModalAnswer<TdlgOverride>>(Steps<TdlgOverride>{[this](TdlgOverride &d) {
            asked << d.FunctionCode;
            d.edSupervisor->setText(S("SUP01"));
            d.edPassword->setText(S("9999"));
            d.OKClick();
        }});
    }

    // Picks the row of a list where field is value; nothing is picked when
    // the list has no such row (then `missing` tells).
    std::unique_ptr<ModalAnswer<TfrmLookupDlg>> PickRow(const char *field, const QVariant &value) {
        return std::make_unique<ModalAnswer<TfrmLookupDlg>>(
            Steps<TfrmLookupDlg>{[this, field, value](TfrmLookupDlg &d) {
                listTitles << d.windowTitle();
                if (d.DataSet()->Locate(S(field), value)) {
                    d.PressOK();
                } else {
                    missing << S(field) + S("=") + value.toString();
                    d.reject();
                }
            }});
    }

    // ---- the roads to a function

    // A shown touch key of the layout whose code is this one.
    QLabel *TouchKey(const QString &code, bool &aKey) {
        for (int i = 0; i < 18; ++i)
            if (form->panel_TS_KeyMap_B[i]->isVisibleTo(form.get()) &&
                form->lbl_TS_KeyMap_B[i]->property("Hint").toString() == code) {
                aKey = false;
                return form->lbl_TS_KeyMap_B[i];
            }
        for (int i = 0; i < 28; ++i)
            if (!form->panel_TS_KeyMap_A[i]->isHidden() &&
                form->lbl_TS_KeyMap_A[i]->property("Hint").toString() == code) {
                aKey = true;
                return form->lbl_TS_KeyMap_A[i];
            }
        return nullptr;
    }
    QAction *MenuItem(const QString &caption) {
        for (QAction *menu : form->findChild<QMenuBar *>(S("MainMenu1"))->actions())
            if (menu->menu())
                for (QAction *a : menu->menu()->actions())
                    if (a->text() == caption) return a;
        return nullptr;
    }
    // Runs the function as the cashier reaches it and names the road taken.
    QString Press(const char *code, const char *caption) {
        bool aKey = false;
        if (QLabel *key = TouchKey(S(code), aKey)) {
            if (aKey) {
                // The A keys lie under Fn, on page 1 or 2.
                QTest::mouseClick(form->findChild<QPushButton *>(S("imgTS_keyFn")), Qt::LeftButton);
                QTest::qWait(100);
                if (form->panel_TS_FuncKeyA_Pg2->isAncestorOf(key))
                    QTest::mouseClick(form->findChild<QPushButton *>(S("panel_TS_FuncKeyA_Next")), Qt::LeftButton);
            }
            QTest::mouseClick(key, Qt::LeftButton);
            // The key shows pressed for a moment, then its function runs.
            QTest::qWait(100);
            Settle();
            return Road(code, caption, S("touch key ") + key->objectName());
        }
        QAction *action = form->Action(S(caption));
        if (action && !action->shortcut().isEmpty()) {
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form.get())) return S("window not active");
            QTest::keySequence(form->EntryField(), action->shortcut());
            Settle();
            return Road(code, caption, S("function key ") + action->shortcut().toString());
        }
        if (QAction *item = MenuItem(S(caption))) {
            item->trigger();
            Settle();
            return Road(code, caption, S("menu item"));
        }
        return S("no road");
    }
    QString Road(const char *code, const char *caption, const QString &road) {
        const QString line = S(caption) + S(" (") + S(code) + S("): ") + road;
        std::cout << "[ road     ] " << line.toStdString() << std::endl;
        roads << line;
        return road;
    }

    // ---- what the database holds

    QVariant SaleValue(int trans, const char *column) {
        return Front(S("select %1 from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and "
                       "SALES_TRANSNO = ?")
                         .arg(S(column)),
                     {trans});
    }
    QString SaleText(int trans, const char *column) { return SaleValue(trans, column).toString().trimmed(); }
    struct StoredLine {
        QString plu, status;
        double qty, net;
    };
    QList<StoredLine> StoredLines(int trans) {
        TQuery q(S("qWalkLines"));
        q.DatabaseName = S("DBData");
        q.SetSQL(S("select SDTL_PLUNO, SDTL_QTY, SDTL_NETPRICE, SDTL_STATUS from POS_SALESDTL where SDTL_STORE = "
                   "'S01' and SDTL_CTRNO = 'C01' and SDTL_TRANSNO = :T order by SDTL_SEQNO"));
        q.ParamByName(S("T"))->SetAsInteger(trans);
        q.Open();
        QList<StoredLine> lines;
        for (q.First(); !q.Eof(); q.Next())
            lines << StoredLine{q.Fields(0)->AsString().trimmed(), q.Fields(3)->AsString().trimmed(),
                                q.Fields(1)->AsFloat(), q.Fields(2)->AsFloat()};
        return lines;
    }
    QStringList Activities(int trans) {
        TQuery q(S("qWalkActivities"));
        q.DatabaseName = S("DBData");
        q.SetSQL(S("select AL_CODE, AL_AUTHORISEID, AL_OPERID from POS_ACTIVITIESLOG where AL_TRANSNO = :T "
                   "order by AL_ID"));
        q.ParamByName(S("T"))->SetAsInteger(trans);
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.Fields(0)->AsString().trimmed() + S("/") + q.Fields(1)->AsString().trimmed() + S("/") +
                        q.Fields(2)->AsString().trimmed();
        return rows;
    }

    int TransNo() { return Header().FieldByName("SALES_TRANSNO")->AsInteger(); }
    double LineNet() { return Lines().FieldByName("SDTL_NETPRICE")->AsFloat(); }
    QString Why() const { return Messages() + S(" || roads: ") + roads.join(S("; ")); }

    QStringList asked, listTitles, missing, roads;
};

} // namespace

TEST_F(SaleFunctionsWalk, CashierChangesLevelRefundsSuspendsRecallsPaysAndTheSaleIsVoided) {
    // The demo home lists only the retail level for the cashiers' group; the
    // walk needs the member level in the cashier's list.
    if (AppValue(S("select count(*) from MAS_USER_PRICELEVEL where M_USER = 'CSH' and M_LEVEL = '2'")).toInt() == 0)
        App(S("insert into MAS_USER_PRICELEVEL (M_USER, M_LEVEL) values ('CSH', '2')"));

    ASSERT_TRUE(LogIn(S("C01"), S("1111"))) << Messages().toStdString();
    ASSERT_EQ(SysUtil->UserID, S("C01"));
    ASSERT_EQ(SysUtil->UserGroup, S("CSH"));
    // The cashier holds none of the walk's guarded rights: each asks for the
    // supervisor.
    for (const char *right : {"PRILVL", "REFUND", "TRVOID"}) ASSERT_FALSE(UserHasRight(S(right))) << right;
    MakeForm();
    ASSERT_TRUE(form->TouchLayout());
    ASSERT_EQ(form->EntryField(), form->edInputValue);

    // ---- the sale: bread at retail, then the member level for the customer
    const int trans = TransNo();
    Type(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(LineNet(), 3.20);
    {
        auto supervisor = SupervisorApproves();
        auto level = PickRow("M_CODE", S("2"));
        Press("0101", "Select Price Level");
        EXPECT_TRUE(supervisor->Ran()) << Why().toStdString();
        EXPECT_TRUE(level->Ran()) << Why().toStdString();
    }
    ASSERT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
    EXPECT_EQ(listTitles.value(0), S("Price Level"));
    EXPECT_EQ(Header().FieldByName("SALES_PRICELVL")->AsString().trimmed(), S("2")) << Why().toStdString();
    EXPECT_TRUE(script.Texts().contains(S("Warning ! Item(s) Pricing Will Revise To Price Level \"MEMBER\"\r\n"
                                          "- Item Discount Will Reset.")))
        << Why().toStdString();
    Lines().First();
    EXPECT_DOUBLE_EQ(LineNet(), 3.00) << "the bread at the member price";

    Type(kWater);
    ASSERT_EQ(Lines().RecordCount(), 2) << Why().toStdString();
    EXPECT_DOUBLE_EQ(LineNet(), 1.40) << "water at the member level";

    // ---- a bottle of water brought back: the refund key, then its code
    {
        auto supervisor = SupervisorApproves();
        Press("0214", "Refund");
        EXPECT_TRUE(supervisor->Ran()) << Why().toStdString();
    }
    EXPECT_TRUE(form->Sale().RefundMode) << Why().toStdString();
    EXPECT_EQ(form->lblTS_Refund->text(), S("* REFUND *"));
    Type(kWater);
    ASSERT_EQ(Lines().RecordCount(), 3) << Why().toStdString();
    EXPECT_DOUBLE_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), -1);
    EXPECT_DOUBLE_EQ(LineNet(), -1.40);
    const double net = Header().FieldByName("SALES_NETSALES")->AsFloat();
    EXPECT_NEAR(net, 3.00, 1e-9) << "bread 3.00 + water 1.40 - water 1.40";

    // ---- the customer goes for his wallet: suspended at the tender
    {
        ModalAnswer<TfrmDeposit> remark([](TfrmDeposit &d) {
            d.edRemark1->setText(S("WALLET IN CAR"));
            d.OkClicked();
        });
        ModalAnswer<TfrmPaymtClose> tender([](TfrmPaymtClose &d) {
            // The demo's tender key map: SUSPEND on the first row.
            auto *suspend = d.findChild<QLabel *>(S("lbl_TS_KeyMap_P_02"));
            ASSERT_NE(suspend, nullptr);
            ASSERT_EQ(suspend->text(), S("SUSPEND"));
            ASSERT_TRUE(suspend->isVisible());
            QTest::mouseClick(suspend, Qt::LeftButton);
        });
        Press("0110", "Tender");
        EXPECT_TRUE(tender.Ran()) << Why().toStdString();
        EXPECT_EQ(remark.shown, 1) << Why().toStdString();
    }
    EXPECT_EQ(SaleText(trans, "SALES_STATUS"), S("SP")) << Why().toStdString();
    EXPECT_EQ(SaleText(trans, "SALES_REMARK1"), S("WALLET IN CAR"));
    EXPECT_EQ(StoredLines(trans).size(), 3);
    EXPECT_NE(TransNo(), trans) << "the next customer's sale waits";
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_FALSE(form->Sale().RefundMode) << "the tender ends refund mode";

    // ---- back with the wallet: recalled from the store's suspended sales
    {
        auto bill = PickRow("SALES_TRANSNO", trans);
        Press("0501", "Recall");
        EXPECT_TRUE(bill->Ran()) << Why().toStdString();
    }
    ASSERT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
    EXPECT_EQ(listTitles.value(1), S("Recall"));
    ASSERT_EQ(TransNo(), trans) << Why().toStdString();
    ASSERT_EQ(Lines().RecordCount(), 3);
    EXPECT_EQ(Header().FieldByName("SALES_PRICELVL")->AsString().trimmed(), S("2"));
    EXPECT_NEAR(Header().FieldByName("SALES_NETSALES")->AsFloat(), net, 1e-9);

    // ---- paid with a 5.00 note on the tender's keypad and PAID
    {
        QString typed;
        ModalAnswer<TfrmPaymtClose> tender(
            Steps<TfrmPaymtClose>{[](TfrmPaymtClose &d) {
                                      for (const QChar k : S("500"))
                                          QTest::mouseClick(d.KeypadKey(QString(k)), Qt::LeftButton);
                                  },
                                  [&typed](TfrmPaymtClose &d) {
                                      typed = d.DBEdAmt->text();
                                      QTest::mouseClick(d.panel_TS_KeyMap_P_99, Qt::LeftButton);
                                  }});
        Press("0110", "Tender");
        EXPECT_TRUE(tender.Ran()) << Why().toStdString();
        EXPECT_FALSE(tender.closedLeftOver) << Why().toStdString();
        EXPECT_EQ(typed, S("5.00"));
    }
    EXPECT_DOUBLE_EQ(SaleValue(trans, "SALES_PAID").toDouble(), 5.00) << Why().toStdString();
    // Paid in full, the recalled sale is an ordinary concluded sale: off the
    // recall list, and one the void can find.
    ASSERT_EQ(SaleText(trans, "SALES_COMPLETE"), S("T")) << "the recalled sale was paid but never completed";
    ASSERT_EQ(SaleText(trans, "SALES_STATUS"), S("NS")) << "the recalled sale was paid but is still suspended";
    EXPECT_NEAR(SaleValue(trans, "SALES_CHANGE").toDouble(), 2.00, 1e-9);
    EXPECT_EQ(Front(S("select PYMT_PAYBYCODE from POS_PAYMENT where PYMT_CTRNO = 'C01' and PYMT_TRANSNO = ?"), {trans})
                  .toString()
                  .trimmed(),
              S("CS"));
    const int next = TransNo();
    EXPECT_GT(next, trans);

    // ---- the customer changes his mind: the concluded sale is voided
    {
        auto supervisor = SupervisorApproves();
        auto bill = PickRow("SALES_TRANSNO", trans);
        Press("0107", "Transaction Void");
        EXPECT_TRUE(supervisor->Ran()) << Why().toStdString();
        EXPECT_TRUE(bill->Ran()) << Why().toStdString();
    }
    ASSERT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
    EXPECT_EQ(listTitles.value(2), S("Void Sales Transaction"));
    EXPECT_TRUE(std::any_of(script.messages.begin(), script.messages.end(), [](const ui::RecordedMessage &m) {
        return m.text.startsWith(S("Confirm Void Transaction -Receipt No \""));
    })) << Why().toStdString();
    EXPECT_EQ(asked, (QStringList{S("PRILVL"), S("REFUND"), S("TRVOID")}));

    EXPECT_EQ(SaleText(trans, "SALES_STATUS"), S("TV")) << Why().toStdString();
    const QList<StoredLine> stored = StoredLines(trans);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].plu, S("1002"));
    EXPECT_DOUBLE_EQ(stored[0].net, 3.00);
    EXPECT_EQ(stored[1].plu, S("1001"));
    EXPECT_DOUBLE_EQ(stored[1].qty, 1);
    EXPECT_DOUBLE_EQ(stored[1].net, 1.40);
    EXPECT_EQ(stored[2].plu, S("1001"));
    EXPECT_DOUBLE_EQ(stored[2].qty, -1);
    EXPECT_DOUBLE_EQ(stored[2].net, -1.40);
    for (const StoredLine &l : stored) EXPECT_EQ(l.status, S("TV")) << l.plu.toStdString();
    EXPECT_EQ(Front(S("select PYMT_STATUS from POS_PAYMENT where PYMT_CTRNO = 'C01' and PYMT_TRANSNO = ?"), {trans})
                  .toString()
                  .trimmed(),
              S("TV"));
    EXPECT_EQ(Front(S("select count(*) from POS_TRANSVOID where TV_STORE = 'S01' and TV_CTRNO = 'C01' and "
                      "TV_TRANSNO = ?"),
                    {trans})
                  .toInt(),
              1);
    EXPECT_NEAR(
        Front(S("select TV_VOIDAMT from POS_TRANSVOID where TV_CTRNO = 'C01' and TV_TRANSNO = ?"), {trans}).toDouble(),
        net, 1e-9);
    EXPECT_EQ(Front(S("select TV_VOIDBY from POS_TRANSVOID where TV_CTRNO = 'C01' and TV_TRANSNO = ?"), {trans})
                  .toString()
                  .trimmed(),
              S("C01"));
    EXPECT_EQ(Activities(trans), (QStringList{S("REFUND/SUP01/C01"), S("TRVOID/SUP01/C01")}));

    // ---- and the till is ready for the next customer, at retail again
    EXPECT_EQ(Header().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Header().FieldByName("SALES_STATUS")->AsString().trimmed(), S("NS"));
    EXPECT_GE(TransNo(), next);
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_FALSE(form->Sale().RefundMode);
    EXPECT_FALSE(form->ActionsBlocked);
    Type(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Why().toStdString();
    EXPECT_DOUBLE_EQ(LineNet(), 1.50) << "a new sale takes the default level";
}

// The touch screen the demo home gives a cashier carries a key for each
// function of the walk above, with nothing in the key map the till cannot
// read.
TEST_F(SaleFunctionsWalk, DemoKeyMapGivesTheWalkItsTouchKeys) {
    MakeForm();
    ASSERT_TRUE(form->TouchLayout());
    for (const char *code : {"0101", "0214", "0110", "0501", "0107"}) {
        bool aKey = false;
        EXPECT_NE(TouchKey(S(code), aKey), nullptr) << code;
    }
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}
