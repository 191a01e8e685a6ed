// The touch layout of the real sales screen from a key map fixture: the
// keys it shows, the keypad, the function keys' dispatch, log off and the
// touch re-login, and the idle log-off on a fixed clock.
#include "platform/Latin1.h"
#include "support/CaptionWhole.h"
#include "support/ScreenFormFixture.h"

#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/forms/frm_TSLogin.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

// The one item these tests sell. `Scan` and the lookup pick both use it, so a sale made here has a
// single known line.
const QString kBread = S("9555000010029");

// An A entry reads: shown flag, function code, key colour, caption, caption colour. A B entry adds
// font, size and a last 0/1 field, and leaves the flag empty. The number after a PANEL flag is how
// many keys share that row, and each row owns three B numbers, so B04 to B06 belong to PANEL2. The
// odd entries are deliberate: A02 misspells its colour, A16 has no code, A17 has an unknown one,
// and B07 sits in the row that PANEL3 switches off.
const char *kKeyMap = "[KEYMAP A]\r\n"
                      "FONTSIZE=12\r\n"
                      "A01=T|0104|clGreen|NEW SALE|clBlack\r\n"
                      "A02=T|0602|clGren|LOG OFF|clBlack\r\n"
                      "A05=T|0110|clRed|SUB TOTAL|clWhite\r\n"
                      "A15=T|0602|clYellow|LOG OFF|clBlack\r\n"
                      "A16=T||clYellow|NOTHING|clBlack\r\n"
                      "A17=T|0999|clYellow|UNKNOWN|clBlack\r\n"
                      "[KEYMAP B]\r\n"
                      "PANEL1=T|1\r\n"
                      "PANEL2=T|2\r\n"
                      "PANEL3=F|3\r\n"
                      "B01=|0602|clAqua|LOG OFF|clBlack|Sans|14|1\r\n"
                      "B04=|0214|clSilver|REFUND|clBlack|Sans|11|0\r\n"
                      "B05=|0219|clSilver|PRICE|clBlack|Sans|11|0\r\n"
                      "B06=|0221|clSilver|DISC|clBlack|Sans|11|0\r\n"
                      "B07=|0501|clBlue|RECALL|clWhite|Sans|12|0\r\n";

class TouchKeys : public ScreenFormFixture {
protected:
    bool Touch() const override { return true; }
    // Both files have to exist before the form is built. The folder is made first because QFile
    // does not create missing directories. The 60 seconds set here are the limit that the idle
    // test counts against as 60000 ticks.
    void PrepareHome(const QString &home) override {
        QDir(home).mkpath(S("TS"));
        QFile f(home + S("/TS/keymap.ini"));
        if (f.open(QIODevice::WriteOnly)) f.write(kKeyMap);
        TIniFile kelv(home + S("/Kelv.ini"));
        kelv.WriteInteger(S("FRONT POS SETTING"), S("TIME LOG OFF WHEN NO SALES IN SEC."), 60);
    }
    // Replaces the login form with a counted answer. An accepted login writes the user, shift and
    // counter; a cancelled one writes nothing, so whatever `SysUtil` then holds was left by the
    // screen itself. The tests for cancelled logins depend on that.
    void FormMade() override {
        AnswerLogins([this] {
            ++logins;
            const bool ok = loginAnswer;
            if (ok) {
                SysUtil->UserID = S("C01");
                SysUtil->ShiftCode = S("S1");
                SysUtil->CounterCode = S("C01");
            }
            return ok;
        });
    }

    // Looks a widget up by its object name and type, and gives null when no child matches both.
    template <typename W>
    W *Find(const char *name) {
        return form->findChild<W *>(S(name));
    }
    // A touch and the key's short pressed look.
    void Press(const char *name) {
        auto *key = Find<QWidget>(name);
        // A failed ASSERT returns from `Press` only; the calling test carries on with its next
        // line.
        ASSERT_NE(key, nullptr) << name;
        // Push buttons are clicked through their own `click()`, while the label and panel keys
        // need a real mouse event.
        if (auto *b = qobject_cast<QPushButton *>(key))
            b->click();
        else
            QTest::mouseClick(key, Qt::LeftButton);
        // The key's function runs only once the pressed look has ended, so checking straight after
        // the click would be too early.
        QTest::qWait(120);
        QApplication::processEvents();
    }

    int logins = 0;
    bool loginAnswer = true;
};

} // namespace

TEST_F(TouchKeys, TheKeyMapLaysOutPagesRowsAndWidths) {
    // The arrays count from 0 and the key map from 1, so A05 is index 4 and A15 is index 14.
    auto *a05 = form->panel_TS_KeyMap_A[4];
    EXPECT_FALSE(a05->isHidden());
    EXPECT_EQ(a05->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(form->lbl_TS_KeyMap_A[4]->text(), "SUB TOTAL");
    EXPECT_EQ(form->lbl_TS_KeyMap_A[4]->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(form->lbl_TS_KeyMap_A[4]->property("Hint").toString(), "0110");
    // A03 has no entry in the key map, so its key stays hidden.
    EXPECT_TRUE(form->panel_TS_KeyMap_A[2]->isHidden());
    EXPECT_EQ(a05->parentWidget(), form->panel_TS_FuncKeyA_Pg1);
    EXPECT_EQ(form->panel_TS_KeyMap_A[14]->parentWidget(), form->panel_TS_FuncKeyA_Pg2);
    EXPECT_TRUE(form->panel_TS_FuncB->isHidden()) << "the A keys wait for Fn";

    // Keys in a row split its width of 246: B01 is alone in row 1 and takes all of it, while B04
    // and B05 in a row of two get 123 each. B02 has no entry. B06 has one, but it is the third key
    // of a row set to two. B07 is in the hidden row.
    struct {
        int key;
        bool shown;
        int width;
    } b[] = {{0, true, 246}, {1, false, 0}, {3, true, 123}, {4, true, 123}, {5, false, 0}, {6, false, 0}};
    for (const auto &c : b) {
        EXPECT_EQ(!form->panel_TS_KeyMap_B[c.key]->isHidden(), c.shown) << "B_" << c.key + 1;
        if (c.shown) {
            EXPECT_EQ(form->panel_TS_KeyMap_B[c.key]->width(), c.width) << "B_" << c.key + 1;
        }
    }
    // B05 starts where B04 ends, one key width of 123 from the left.
    EXPECT_EQ(form->panel_TS_KeyMap_B[4]->x(), 123);
    EXPECT_TRUE(form->panel_TS_KeyMap_Row[2]->isHidden());
    EXPECT_EQ(form->panel_TS_KeyMap_Row[1]->property("Hint").toString(), "T|2");

    // The key with the misspelt colour shows white, and the cashier is told once.
    EXPECT_FALSE(form->panel_TS_KeyMap_A[1]->isHidden());
    EXPECT_EQ(form->panel_TS_KeyMap_A[1]->palette().color(QPalette::Window), QColor(Qt::white));
    const QStringList texts = script.Texts();
    // This has to be an ASSERT, because the next line reads element 0 of the filtered list.
    ASSERT_EQ(texts.filter("keymap.ini").size(), 1) << Messages().toStdString();
    EXPECT_TRUE(texts.filter("keymap.ini")[0].contains("A02: colour \"clGren\""));
}

TEST_F(TouchKeys, AnAKeyRunsItsFunctionThenThePanelHidesOnPageOne) {
    Press("imgTS_keyFn");
    ASSERT_FALSE(form->panel_TS_FuncB->isHidden());
    Press("panel_TS_FuncKeyA_Next");
    ASSERT_FALSE(form->panel_TS_FuncKeyA_Pg2->isHidden());
    ASSERT_TRUE(form->panel_TS_FuncKeyA_Pg1->isHidden());

    // An empty or unknown code does nothing after its pressed look.
    Press("lbl_TS_KeyMap_A16");
    EXPECT_FALSE(form->lbl_TS_KeyMap_A[15]->autoFillBackground()) << "the pressed look ends";
    // The panel is opened with Fn and turned to page two again before each of these keys, since
    // A15 to A17 all lie on the second page.
    Press("imgTS_keyFn");
    Press("panel_TS_FuncKeyA_Next");
    Press("lbl_TS_KeyMap_A17");
    EXPECT_EQ(logins, 0);

    Press("imgTS_keyFn");
    Press("panel_TS_FuncKeyA_Next");
    Press("lbl_TS_KeyMap_A15");
    EXPECT_EQ(logins, 1) << "0602 logs off and asks for the login";
    EXPECT_TRUE(form->panel_TS_FuncB->isHidden());
    EXPECT_FALSE(form->panel_TS_FuncKeyA_Pg1->isHidden());
    EXPECT_TRUE(form->panel_TS_FuncKeyA_Pg2->isHidden());
}

TEST_F(TouchKeys, NoKeyRunsWhileActionsAreBlocked) {
    // Two ways to log off are tried under the block, the B01 key and the logout button. The count
    // of exactly 1 after the block is lifted also shows that the blocked touches were dropped and
    // not kept for later.
    form->ActionsBlocked = true;
    Press("lbl_TS_KeyMap_B_01");
    Press("imgTS_Logout");
    EXPECT_EQ(logins, 0);
    form->ActionsBlocked = false;
    Press("lbl_TS_KeyMap_B_01");
    EXPECT_EQ(logins, 1);
}

TEST_F(TouchKeys, TheKeypadTypesAQuantityAndEnterOpensTheItemList) {
    Press("imgTS_keyDel");
    EXPECT_EQ(form->edInputValue->text(), "") << "Del on an empty entry";
    // The entry goes 1, 15, 1 after Del, 12, and then 12* with the X key.
    Press("imgTS_key1");
    Press("imgTS_key5");
    Press("imgTS_keyDel");
    Press("imgTS_key2");
    Press("imgTS_keyX");
    EXPECT_EQ(form->edInputValue->text(), "12*");
    // The answer is set up before Enter is pressed, because the item list opens during that press.
    // If the item is not found the list is cancelled, so the test fails on the line count instead
    // of waiting on an open dialog.
    ModalAnswer<TfrmLookupDlg> pick([](TfrmLookupDlg &dlg) {
        if (dlg.DataSet()->Locate("M_BARCODE", QVariant(kBread)))
            dlg.PressOK();
        else
            dlg.reject();
    });
    Press("imgTS_keyEnter");
    Settle();
    EXPECT_TRUE(pick.Ran());
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    // The 12 typed before the * became the quantity of the picked item.
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 12.0);
    Press("imgTS_key3");
    Press("imgTS_keyClear");
    EXPECT_EQ(form->edInputValue->text(), "");
}

TEST_F(TouchKeys, LogOffAndReLoginRefuseWhileTheSaleHasLines) {
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1);
    // The re-login looks at the lines first; the log off asks the guard
    // against an unpaid sale first, which may refuse in its own words.
    form->execFunction("0601");
    EXPECT_TRUE(Messages().contains("Incomplete Transaction !")) << Messages().toStdString();
    // Without this, the message of the refused re-login would still be there and would satisfy the
    // check on the log off.
    script.Clear();
    Press("imgTS_Logout");
    EXPECT_TRUE(Messages().contains("Incomplete Transaction !") || Messages().contains("Incomplete Payment !"))
        << Messages().toStdString();
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(SysUtil->UserID, "C01");
    EXPECT_EQ(Lines().RecordCount(), 1);
}

TEST_F(TouchKeys, LogOffAndTheTouchLoginOfTheNextCashier) {
    PoleToFile();
    form->UseLogin(nullptr); // the real touch login form
    // The steps run in order while the login form is up. The first only looks at the state between
    // the two cashiers; the next two type into the same `edInput`, one entry after the other, each
    // ended with Return.
    ModalAnswer<TfrmTSLogin> login(std::vector<ModalAnswer<TfrmTSLogin>::Step>{
        [this](TfrmTSLogin &) {
            // Nobody is logged in while the form shows, and the sale is out of sight.
            EXPECT_EQ(SysUtil->UserID, "");
            EXPECT_EQ(SysUtil->UserDrawer, "N");
            EXPECT_TRUE(form->findChild<QWidget *>("PageControl1")->isHidden());
            EXPECT_TRUE(Pole().contains("USER LOG OFF")) << Pole().toStdString();
        },
        [](TfrmTSLogin &f) {
            f.edInput->setText("C01");
            QTest::keyClick(f.edInput, Qt::Key_Return);
        },
        [](TfrmTSLogin &f) {
            f.edInput->setText("1111");
            QTest::keyClick(f.edInput, Qt::Key_Return);
        }});
    Press("imgTS_Logout");
    Settle();
    EXPECT_TRUE(login.Ran());
    EXPECT_FALSE(login.closedLeftOver) << Messages().toStdString();
    EXPECT_EQ(SysUtil->UserID, "C01");
    EXPECT_EQ(SysUtil->ShiftCode.isEmpty(), false);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->findChild<QWidget *>("PageControl1")->isHidden());
    EXPECT_EQ(Header().State(), TDataSetState::dsInsert) << "a new sale is open";
    Scan(kBread);
    EXPECT_EQ(Lines().RecordCount(), 1);
}

TEST_F(TouchKeys, ACancelledLoginAfterLogOffClosesTheScreen) {
    loginAnswer = false;
    Press("imgTS_Logout");
    Settle();
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(form->isVisible());
    // The cancelled answer does not touch `UserID`, so it was the log off that emptied it before
    // the login was asked for.
    EXPECT_EQ(SysUtil->UserID, "");
}

TEST_F(TouchKeys, TheReLoginKeepsTheScreenAndStartsANewSale) {
    // No key of this key map carries 0601, so the function is run directly by its code.
    form->execFunction("0601");
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Header().State(), TDataSetState::dsInsert);
    loginAnswer = false;
    form->execFunction("0601");
    EXPECT_EQ(logins, 2);
    EXPECT_TRUE(form->isVisible()) << "a cancelled re-login changes nothing";
    EXPECT_EQ(SysUtil->UserID, "C01");
}

TEST_F(TouchKeys, TheIdleLogOffFiresTheSetTimeAfterTheLastKeyNeverWithALine) {
    Clock::SetTicks(1000000);
    // Registered at once and not written as the last line, since a failed ASSERT would leave the
    // test before reaching it.
    AtEnd([] { Clock::SetTicks(-1); });
    form->activateWindow();
    // Keyboard focus needs an active window, so the entry field gets it only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->edInputValue->setFocus();
    QTest::keyClick(form->edInputValue, Qt::Key_Escape);
    // A sale in progress holds the count.
    Scan(kBread);
    // Ten times the limit passes, yet the line on the sale keeps the log off from firing.
    Clock::AdvanceTicks(600000);
    form->IdleTimers().Tick();
    EXPECT_EQ(logins, 0);
    form->execFunction("0106"); // Void All
    Settle();
    ASSERT_EQ(Lines().RecordCount(), 0) << Messages().toStdString();
    // This key starts the count afresh. At 59000 ticks nothing happens; the further 1000 reach
    // 60000, and the log off fires on the limit itself, not one tick past it.
    QTest::keyClick(form->edInputValue, Qt::Key_Escape);
    Clock::AdvanceTicks(59000);
    form->IdleTimers().Tick();
    EXPECT_EQ(logins, 0);
    Clock::AdvanceTicks(1000);
    form->IdleTimers().Tick();
    EXPECT_EQ(logins, 1);
}

namespace {

// Long captions in large fonts on the sales screen's keys.
class TouchKeysLongCaptions : public TouchKeys {
protected:
    void PrepareHome(const QString &home) override {
        // The base call makes the folder and `Kelv.ini`; only the key map is then replaced as a
        // whole.
        TouchKeys::PrepareHome(home);
        QFile f(home + S("/TS/keymap.ini"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("[KEYMAP A]\r\nFONTSIZE=20\r\nBOLD=1\r\n"
                    "A01=T|0403|clYellow|CUSTOMER DETAILS|clBlack\r\n"
                    "A02=T|0107|clRed|TRANSACTION VOID|clWhite\r\n"
                    "A03=T|0104|clGreen|NEW|clBlack\r\n"
                    "[KEYMAP B]\r\nPANEL1=T|3\r\n"
                    "B01=T|0401|clAqua|CUSTOMER|clBlack|Sans|16|1\r\n"
                    "B02=T|0502|clAqua|REPRINT RECEIPT|clBlack|Sans|16|1\r\n"
                    "B03=T|0227|clAqua|VOID|clBlack|Sans|11|0\r\n");
    }
};

} // namespace

// Every caption shows whole on its key, in a smaller font where its own
// would cut it; one that fits keeps the key map's font.
TEST_F(TouchKeysLongCaptions, EveryCaptionShowsWholeOnItsKey) {
    Press("panel_TS_FuncR_Top"); // the section-A keys
    QStringList cut;
    int shown = 0;
    for (const QLabel *face : form->findChildren<QLabel *>()) {
        // `isVisible` is false as well when a parent is hidden, so keys on a closed panel or page
        // are passed over.
        if (!face->objectName().startsWith(S("lbl_TS_KeyMap_")) || !face->isVisible() || face->text().isEmpty())
            continue;
        ++shown;
        if (const QString c = CaptionCut(face); !c.isEmpty()) cut << c;
    }
    // Three A keys and three B keys. Without this count the test would also pass if no caption had
    // been looked at.
    EXPECT_EQ(shown, 6);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(S("; ")).toStdString();
    EXPECT_EQ(form->lbl_TS_KeyMap_A[2]->font().pointSize(), 20) << "NEW fits";
    EXPECT_EQ(form->lbl_TS_KeyMap_B[2]->font().pointSize(), 11) << "VOID fits";
    // PANEL1 puts three keys in the row, so each gets 246 / 3 = 82.
    EXPECT_LT(form->lbl_TS_KeyMap_B[0]->font().pointSize(), 16) << "CUSTOMER does not, on a key of 82";
}
