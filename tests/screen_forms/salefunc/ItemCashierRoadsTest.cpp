// The item and cashier functions of the real sales screen, reached as a
// cashier reaches them: the menu item and the function key of Kelv.ini.
// Cashier C01 (group CSH) holds only what a test gives him; the supervisor
// SUP01 approves with his password or refuses. What the cashier sees (the
// check marks, the lists, the questions) and what is stored (the header,
// the lines, the TOV log, the arguments an outside program was given) is
// checked after each road.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"

#include "payment/forms/frm_DebtPd.h"
#include "payment/forms/frm_Deposit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "screen/CashierFunctions.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "shell/GenRoutines.h"
#include "shell/RightsCheck.h"
#include "platform/forms/LookupComp.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/OverrideAnswers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QThread>

namespace {

const QString kWater = S("9555000010012");    // 1.50, level 2: 1.40, tax 1
const QString kRice = S("9555000010050");     // 18.90
const QString kMagazine = S("9555000010081"); // 8.00, 5.00 with a purchase of 20.00

enum class Road { Menu, FunctionKey };

const char *RoadName(Road r) { return r == Road::Menu ? "Menu" : "FunctionKey"; }

// The function keys the till is given for these tests, as Kelv.ini stores
// them (virtual key F1 is 0x70, Ctrl 0x4000). Select Price Level keeps the
// demo home's own F7.
struct KeyBinding {
    const char *caption;
    Qt::Key key;
    bool ctrl;
};
constexpr int kCtrl = 0x4000, kVkF1 = 0x70;
const KeyBinding kKeys[] = {
    {"Select Price Level", Qt::Key_F7, false},
    {"Tax Exempt 1,2", Qt::Key_F1, true},
    {"Tax Exempt 1,3", Qt::Key_F2, true},
    {"Tax Exempt All", Qt::Key_F3, true},
    {"Reset Tax Exempt", Qt::Key_F4, true},
    {"VAT Zero-Rated", Qt::Key_F5, true},
    {"Purchase With Purchase", Qt::Key_F6, true},
    {"Display Item Photo", Qt::Key_F7, true},
    {"Sales Remark", Qt::Key_F8, true},
    {"Change Shift", Qt::Key_F9, true},
    {"Create Walk In Customer", Qt::Key_F10, true},
    {"Attendance Clocker", Qt::Key_F11, true},
    {"Epay_Gateways", Qt::Key_F12, true},
};

const QStringList &TaxExemptCaptions() {
    static const QStringList captions = {S("Tax Exempt All"), S("Tax Exempt 1"),   S("Tax Exempt 2"),
                                         S("Tax Exempt 3"),   S("Tax Exempt 4"),   S("Tax Exempt 1,2"),
                                         S("Tax Exempt 1,3"), S("Tax Exempt 1,4"), S("Tax Exempt 2,3")};
    return captions;
}

class ItemCashierScreen : public ScreenFormFixture {
protected:
    QString Rights() const override { return S("POSLGI POSLGO VOIDIT VOIDAL REFUND"); }
    bool FormAtSetUp() const override { return false; }

    void BeforeForm() override {
        SysUtil->UserGroup = S("CSH"); // as the login sets it for C01
        Keep(SysSettings().Devices.EnableTOVLog);
        Keep(SysSettings().Devices.TOVLogFileName);
        SysSettings().Devices.EnableTOVLog = true;
        SysSettings().Devices.TOVLogFileName = S("Log/TOV.txt");
        AnswerOverrides([this](const QString &, const QString &code, QString &supervisor) {
            overrides << code;
            if (!supervisorApproves) return false;
            supervisor = S("SUP01");
            return SupervisorApproves(S("SUP01"), S("9999"), code) == TOverrideVerdict::Approved;
        });
        for (const KeyBinding &k : kKeys)
            SysSettings().Paths.KelvIniFile->WriteInteger(S("P.O.S FUNCTION KEY"), S(k.caption),
                                                          (k.ctrl ? kCtrl : 0) | (kVkF1 + (k.key - Qt::Key_F1)));
    }

    // The cashier holds these rights besides his everyday ones.
    void Hold(const QString &codes) { SysSettings().Session.UserRights = QStringList{Rights() + S(" ") + codes}; }

    // The function as the cashier starts it: its menu item, or its key with
    // the screen active.
    void Press(const QString &caption, Road road) {
        if (road == Road::Menu) {
            QAction *item = nullptr;
            for (QAction *menu : form->findChild<QMenuBar *>(S("MainMenu1"))->actions())
                if (menu->menu())
                    for (QAction *a : menu->menu()->actions())
                        if (a->text() == caption) item = a;
            ASSERT_NE(item, nullptr) << caption.toStdString();
            item->trigger();
        } else {
            const KeyBinding *binding = nullptr;
            for (const KeyBinding &k : kKeys)
                if (caption == QLatin1String(k.caption)) binding = &k;
            ASSERT_NE(binding, nullptr) << caption.toStdString();
            const Qt::KeyboardModifiers mods = binding->ctrl ? Qt::ControlModifier : Qt::NoModifier;
            ASSERT_EQ(form->Action(caption)->shortcut(), QKeySequence(binding->key | mods));
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            QTest::keyClick(form->EntryField(), binding->key, mods);
        }
        Settle();
    }

    bool Checked(const QString &caption) const {
        QAction *a = form->Action(caption);
        return a && a->isChecked();
    }
    // The TOV log keeps 30 characters of an entry.
    bool Logged(const QString &caption) const { return Tov().contains((S("Login To ") + caption).left(30)); }
    bool Refused() const { return script.Texts().contains(S("Invalid User Level On Module Access !")); }

    QString LineText(const char *field) { return Lines().FieldByName(S(field))->AsString().trimmed(); }
    double LineNum(const char *field) { return Lines().FieldByName(S(field))->AsFloat(); }
    QString HeaderText(const char *field) { return Header().FieldByName(S(field))->AsString().trimmed(); }
    void SetHeader(const char *field, const QString &value) {
        EnsureEdit(Header());
        Header().FieldByName(S(field))->SetAsString(value);
    }
    void Kelv(const char *section, const char *key, const QString &value) {
        SysSettings().Paths.KelvIniFile->WriteString(S(section), S(key), value);
    }

    QStringList overrides;
    bool supervisorApproves = true;
};

// ---------------------------------------------------------------- price level

struct LevelCase {
    const char *name;
    bool held;     // C01 holds PRILVL
    bool approves; // the supervisor approves the override
    bool listShown;
    const char *level; // the sale's level afterwards
    double water;      // the water line's price afterwards
};

const LevelCase kLevelCases[] = {
    {"Held", true, false, true, "2", 1.40},
    {"Overridden", false, true, true, "2", 1.40},
    {"Refused", false, false, false, "1", 1.50},
};

class PriceLevelRoads : public ItemCashierScreen, public ::testing::WithParamInterface<std::tuple<LevelCase, Road>> {};

// The cashier's group may use both levels; the sale has a water line when
// the level changes, so the warning is asked and the line priced again.
TEST_P(PriceLevelRoads, TheLevelListRepricesTheLinesAfterTheWarning) {
    const LevelCase &c = std::get<0>(GetParam());
    const Road road = std::get<1>(GetParam());
    App(S("insert into MAS_USER_PRICELEVEL (M_USER, M_LEVEL) values ('CSH', '2')"));
    if (c.held) Hold(S("PRILVL"));
    supervisorApproves = c.approves;
    MakeForm();
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    ASSERT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), 1.50);
    script.Clear();

    QString title;
    QStringList headers, rows;
    ModalAnswer<TfrmLookupDlg> list([&](TfrmLookupDlg &dlg) {
        title = dlg.windowTitle();
        QAbstractItemModel *m = dlg.grdLookup->model();
        for (int i = 0; i < m->columnCount(); ++i) headers << m->headerData(i, Qt::Horizontal).toString();
        TDataSet *levels = dlg.DataSet();
        for (levels->First(); !levels->Eof(); levels->Next())
            rows << levels->FieldByName(S("M_CODE"))->AsString().trimmed() + S("|") +
                        levels->FieldByName(S("M_ODESC"))->AsString().trimmed();
        if (levels->Locate(S("M_CODE"), QVariant(S("2"))))
            dlg.PressOK();
        else
            dlg.reject();
    });
    Press(S("Select Price Level"), road);

    EXPECT_TRUE(Logged(S("Select Price Level")));
    EXPECT_EQ(overrides, c.held ? QStringList{} : QStringList{S("PRILVL")});
    EXPECT_EQ(Refused(), !c.approves && !c.held) << Messages().toStdString();
    EXPECT_EQ(list.Ran(), c.listShown);
    if (c.listShown) {
        EXPECT_EQ(title, S("Price Level"));
        EXPECT_EQ(headers, (QStringList{S("CODE"), S("DESCRIPTION"), S("OTHER_DESCRIPTION")}));
        EXPECT_EQ(rows, (QStringList{S("1|SHELF PRICE"), S("2|MEMBER PRICE")}));
        EXPECT_TRUE(script.Texts().contains(
            S("Warning ! Item(s) Pricing Will Revise To Price Level \"MEMBER\"\r\n- Item Discount Will Reset.")))
            << Messages().toStdString();
    }
    EXPECT_EQ(HeaderText("SALES_PRICELVL"), S(c.level));
    Lines().First();
    EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), c.water);
}

std::string LevelCaseName(const ::testing::TestParamInfo<std::tuple<LevelCase, Road>> &info) {
    return std::string(std::get<0>(info.param).name) + "By" + RoadName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Cases, PriceLevelRoads,
                         ::testing::Combine(::testing::ValuesIn(kLevelCases),
                                            ::testing::Values(Road::Menu, Road::FunctionKey)),
                         LevelCaseName);

// With the lines printed as they are rung up, a printed line cannot be
// priced again: the function stops before it logs or asks for anything.
TEST_F(ItemCashierScreen, PriceLevelLeavesALinePrintedOnLineAlone) {
    Kelv("FRONT POS SETTING", "ON-LINE PRINTING", S("1"));
    App(S("insert into MAS_USER_PRICELEVEL (M_USER, M_LEVEL) values ('CSH', '2')"));
    MakeForm();
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    ModalAnswer<TfrmLookupDlg> list([](TfrmLookupDlg &dlg) { dlg.PressOK(); });
    Press(S("Select Price Level"), Road::FunctionKey);
    EXPECT_FALSE(list.Ran());
    EXPECT_TRUE(overrides.isEmpty());
    EXPECT_FALSE(Logged(S("Select Price Level")));
    EXPECT_EQ(HeaderText("SALES_PRICELVL"), S("1"));
    EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), 1.50);
}

// ---------------------------------------------------------------- tax exemption

struct ExemptCase {
    const char *name;
    const char *caption;
    const char *right;
    bool held, approves;
    bool lineFirst; // the water is rung up before the action, else after
    Road road;
    bool exempt; // the water's tax 1 is exempted
    bool marked; // the action is checked afterwards
};

const ExemptCase kExemptCases[] = {
    {"HeldMarksTheEmptySale", "Tax Exempt 1,2", "EXMP12", true, false, false, Road::Menu, true, true},
    {"HeldMarksTheEmptySaleByKey", "Tax Exempt 1,2", "EXMP12", true, false, false, Road::FunctionKey, true, true},
    {"OverriddenMarksTheEmptySale", "Tax Exempt All", "EXMP07", false, true, false, Road::FunctionKey, true, true},
    {"RefusedMarksNothing", "Tax Exempt 1,3", "EXMP13", false, false, false, Road::Menu, false, false},
    {"HeldExemptsTheLine", "Tax Exempt 1,2", "EXMP12", true, false, true, Road::FunctionKey, true, false},
    {"RefusedLeavesTheLine", "Tax Exempt 1,3", "EXMP13", false, false, true, Road::FunctionKey, false, false},
};

class TaxExemptRoads : public ItemCashierScreen, public ::testing::WithParamInterface<ExemptCase> {};

TEST_P(TaxExemptRoads, TheActionMarksOrExemptsAsItsRightAllows) {
    const ExemptCase &c = GetParam();
    if (c.held) Hold(S(c.right));
    supervisorApproves = c.approves;
    MakeForm();
    const QString caption = S(c.caption);
    ASSERT_TRUE(form->Action(caption)->isCheckable());
    if (c.lineFirst) {
        Scan(kWater);
        ASSERT_GT(LineNum("SDTL_TAXABLEAMT1"), 0) << Messages().toStdString();
    }
    Press(caption, c.road);
    if (!c.lineFirst) Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();

    EXPECT_TRUE(Logged(caption));
    EXPECT_EQ(overrides, c.held ? QStringList{} : QStringList{S(c.right)});
    for (const QString &other : TaxExemptCaptions())
        EXPECT_EQ(Checked(other), c.marked && other == caption) << other.toStdString();
    if (c.exempt) {
        EXPECT_DOUBLE_EQ(LineNum("SDTL_TAXABLEAMT1"), 0);
        EXPECT_EQ(LineText("SDTL_TAX1STATUS").mid(7, 1), S("1")) << LineText("SDTL_TAX1STATUS").toStdString();
    } else {
        EXPECT_GT(LineNum("SDTL_TAXABLEAMT1"), 0);
        EXPECT_NE(LineText("SDTL_TAX1STATUS").mid(7, 1), S("1")) << LineText("SDTL_TAX1STATUS").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TaxExemptRoads, ::testing::ValuesIn(kExemptCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Reset Tax Exempt takes every mark off without asking for a right, even
// of a cashier who holds none and a supervisor who would refuse; the next
// item keeps its tax.
TEST_F(ItemCashierScreen, ResetTaxExemptUnchecksEveryOneAndAsksForNoRight) {
    Hold(S("EXMP12"));
    MakeForm();
    Press(S("Tax Exempt 1,2"), Road::Menu);
    ASSERT_TRUE(Checked(S("Tax Exempt 1,2"))) << Messages().toStdString();

    SysSettings().Session.UserRights = QStringList{Rights()};
    supervisorApproves = false;
    Press(S("Reset Tax Exempt"), Road::FunctionKey);
    EXPECT_TRUE(overrides.isEmpty()) << overrides.join(' ').toStdString();
    EXPECT_FALSE(Refused()) << Messages().toStdString();
    for (const QString &caption : TaxExemptCaptions()) EXPECT_FALSE(Checked(caption)) << caption.toStdString();
    EXPECT_EQ(form->Sale().TaxExemptAction, 0);
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_GT(LineNum("SDTL_TAXABLEAMT1"), 0);
}

// ---------------------------------------------------------------- VAT zero-rated

struct ZeroRateCase {
    const char *name;
    bool bir;
    bool held, approves;
    bool yes; // the answer to "Zero-Rate for Diplomat ?"
    Road road;
    bool asked; // the question was shown
    bool zeroRated;
};

const ZeroRateCase kZeroRateCases[] = {
    {"HeldByMenu", true, true, false, true, Road::Menu, true, true},
    {"HeldByKey", true, true, false, true, Road::FunctionKey, true, true},
    {"OverriddenByKey", true, false, true, true, Road::FunctionKey, true, true},
    {"RefusedByMenu", true, false, false, true, Road::Menu, true, false},
    {"AnsweredNo", true, true, false, false, Road::Menu, true, false},
    {"BirOffByMenu", false, true, false, true, Road::Menu, false, false},
    {"BirOffByKey", false, false, false, true, Road::FunctionKey, false, false},
};

class ZeroRateRoads : public ItemCashierScreen, public ::testing::WithParamInterface<ZeroRateCase> {};

TEST_P(ZeroRateRoads, TheDiplomatSaleMovesTheVatToTheZeroRatedSlot) {
    const ZeroRateCase &c = GetParam();
    Kelv("FRONT POS SETTING", "ENABLE_BIR", c.bir ? S("1") : S("0"));
    if (c.held) Hold(S("EXMP07"));
    supervisorApproves = c.approves;
    MakeForm();
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    const double vatable = LineNum("SDTL_TAXABLEAMT1");
    ASSERT_GT(vatable, 0);
    script.Clear();
    script.QueueButton(c.yes ? ui::mbYes : ui::mbNo);
    Press(S("VAT Zero-Rated"), c.road);

    EXPECT_EQ(script.Texts().contains(S("Zero-Rate for Diplomat ?")), c.asked) << Messages().toStdString();
    // The use is logged and the right asked only once the cashier said Yes.
    const bool entered = c.asked && c.yes;
    EXPECT_EQ(Logged(S("VAT Zero-Rated")), entered);
    EXPECT_EQ(overrides, entered && !c.held ? QStringList{S("EXMP07")} : QStringList{});
    Lines().First();
    EXPECT_EQ(LineText("SDTL_TAX1STATUS").mid(9, 1) == S("1"), c.zeroRated)
        << LineText("SDTL_TAX1STATUS").toStdString();
    EXPECT_DOUBLE_EQ(LineNum("SDTL_TAXABLEAMT1"), c.zeroRated ? 0 : vatable);
    if (c.zeroRated) {
        EXPECT_DOUBLE_EQ(LineNum("SDTL_TAXABLEAMT2"), vatable);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeroRateRoads, ::testing::ValuesIn(kZeroRateCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The zero-rated sale is a diplomat sale for the rest of its road: the
// customer information form at tender asks for the diplomat's ID and the
// receipt prints the diplomat copy by this mark.
TEST_F(ItemCashierScreen, ZeroRatingMarksTheSaleAsADiplomatSale) {
    Kelv("FRONT POS SETTING", "ENABLE_BIR", S("1"));
    Hold(S("EXMP07"));
    MakeForm();
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    script.QueueButton(ui::mbYes);
    Press(S("VAT Zero-Rated"), Road::Menu);
    ASSERT_EQ(LineText("SDTL_TAX1STATUS").mid(9, 1), S("1")) << Messages().toStdString();
    EXPECT_EQ(form->Screen().ReceiptCopyMark, S("DIPLOMAT"));
}

// ---------------------------------------------------------------- purchase with purchase

class PwpScreen : public ItemCashierScreen {
protected:
    void BeforeForm() override {
        ItemCashierScreen::BeforeForm();
        TIniFile(SysUtil->SetupIni).WriteString(S("POS"), S("PURCHASE_WITH_PURCHASE"), S("T"));
        Hold(S("PURPUR"));
    }
    QString Status() const { return form->StatusPanel4->text(); }
    bool PwpChecked() const { return Checked(S("Purchase With Purchase")); }
};

class PwpRoads : public PwpScreen, public ::testing::WithParamInterface<Road> {};

// The demo band PWP01 starts at 20.00: the rice and the water make the
// purchase, the magazine is then sold at 5.00 under it.
TEST_P(PwpRoads, TheCheckMarkFollowsTheMode) {
    const Road road = GetParam();
    MakeForm();
    ASSERT_TRUE(form->Action(S("Purchase With Purchase"))->isEnabled());
    ASSERT_FALSE(PwpChecked());
    Scan(kRice);
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();

    Press(S("Purchase With Purchase"), road);
    EXPECT_TRUE(PwpChecked()) << Messages().toStdString();
    EXPECT_EQ(Status(), S("Enter PWP Item"));
    EXPECT_EQ(form->Screen().PwpCode, S("PWP01"));
    EXPECT_TRUE(Logged(S("Purchase With Purchase"))) << Tov().toStdString();

    // Pressed again while the last line is an ordinary item: the mode ends.
    Press(S("Purchase With Purchase"), road);
    EXPECT_FALSE(PwpChecked()) << Messages().toStdString();
    EXPECT_FALSE(form->Screen().PwpActionChecked);
    EXPECT_EQ(Status(), QString());

    Press(S("Purchase With Purchase"), road);
    ASSERT_TRUE(PwpChecked()) << Messages().toStdString();
    Scan(kMagazine);
    ASSERT_EQ(Lines().RecordCount(), 3) << Messages().toStdString();
    EXPECT_FALSE(LineText("SDTL_WITHPURCHASE").isEmpty());
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 5.00);
    // Pressed after the with-purchase item: the mode stays for the next one.
    Press(S("Purchase With Purchase"), road);
    EXPECT_TRUE(PwpChecked()) << Messages().toStdString();
    EXPECT_TRUE(form->Screen().PwpActionChecked);
    EXPECT_TRUE(overrides.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Roads, PwpRoads, ::testing::Values(Road::Menu, Road::FunctionKey),
                         [](const auto &info) { return std::string(RoadName(info.param)); });

TEST_F(PwpScreen, APurchaseBelowEveryBandIsRefusedAndLeavesTheMarkOff) {
    MakeForm();
    Scan(kWater);
    script.Clear();
    Press(S("Purchase With Purchase"), Road::FunctionKey);
    EXPECT_EQ(script.Texts(), QStringList{S("Amount Out Of Purchase With Purchase Range !")});
    EXPECT_FALSE(PwpChecked());
    EXPECT_FALSE(form->Screen().PwpActionChecked);
}

// The next sale starts with the mode off; the check mark must not go on
// showing it.
TEST_F(PwpScreen, VoidAllEndsTheModeAndItsCheckMark) {
    MakeForm();
    Scan(kRice);
    Scan(kWater);
    Press(S("Purchase With Purchase"), Road::Menu);
    ASSERT_TRUE(PwpChecked()) << Messages().toStdString();
    form->RunAction(S("Void All"));
    Settle();
    ASSERT_EQ(Lines().RecordCount(), 0) << Messages().toStdString();
    ASSERT_FALSE(form->Screen().PwpActionChecked);
    EXPECT_FALSE(PwpChecked());
}

// ---------------------------------------------------------------- item photo

// The check mark and the photo switch move together, by the menu, the key
// and a right click on the photo.
TEST_F(ItemCashierScreen, DisplayItemPhotoTogglesByMenuKeyAndRightClick) {
    MakeForm();
    QAction *photo = form->Action(S("Display Item Photo"));
    ASSERT_TRUE(photo->isCheckable());
    // DISPLAY ITEM PHOTO absent: on, as the setup shows it.
    ASSERT_TRUE(photo->isChecked());
    ASSERT_TRUE(form->Sale().DisplayItemPhoto);

    Press(S("Display Item Photo"), Road::Menu);
    EXPECT_FALSE(photo->isChecked());
    EXPECT_FALSE(form->Sale().DisplayItemPhoto);

    Press(S("Display Item Photo"), Road::FunctionKey);
    EXPECT_TRUE(photo->isChecked());
    EXPECT_TRUE(form->Sale().DisplayItemPhoto);

    QLabel *picture = form->imItem;
    ASSERT_TRUE(picture->isVisible());
    // A right click reaches the photo through its window, as the mouse's does.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, Qt::NoModifier, picture->mapTo(form.get(), QPoint(2, 2)));
    Settle();
    EXPECT_FALSE(photo->isChecked());
    EXPECT_FALSE(form->Sale().DisplayItemPhoto);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2), picture->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(picture, &menuKey);
    Settle();
    EXPECT_TRUE(photo->isChecked());
    EXPECT_TRUE(form->Sale().DisplayItemPhoto);
}

// ---------------------------------------------------------------- sales remark

struct RemarkCase {
    const char *name;
    bool lineFirst;
    bool ok;
    Road road;
    bool formShown;
    const char *remark; // SALES_REMARK1 afterwards; "KEPT" was there before
};

const RemarkCase kRemarkCases[] = {
    {"TypedAndOk", false, true, Road::Menu, true, "GIFT WRAP PLEASE"},
    {"TypedAndCancelled", false, false, Road::FunctionKey, true, "KEPT"},
    {"OnASaleWithLines", true, true, Road::FunctionKey, false, "KEPT"},
};

class SalesRemarkRoads : public ItemCashierScreen, public ::testing::WithParamInterface<RemarkCase> {};

TEST_P(SalesRemarkRoads, TheRemarkFormKeepsOrPutsBackTheRemarks) {
    const RemarkCase &c = GetParam();
    MakeForm();
    if (c.lineFirst) Scan(kWater);
    SetHeader("SALES_REMARK1", S("KEPT"));
    QString title;
    ModalAnswer<TfrmDeposit> remarkForm([&](TfrmDeposit &dlg) {
        title = dlg.windowTitle();
        dlg.edRemark1->setText(S("GIFT WRAP PLEASE"));
        if (c.ok)
            dlg.OkClicked();
        else
            dlg.reject();
    });
    Press(S("Sales Remark"), c.road);
    EXPECT_EQ(remarkForm.Ran(), c.formShown);
    if (c.formShown) {
        EXPECT_EQ(title, S("Sales Remark"));
    }
    EXPECT_EQ(Logged(S("Sales Remark")), c.formShown);
    EXPECT_EQ(HeaderText("SALES_REMARK1"), S(c.remark));
}

INSTANTIATE_TEST_SUITE_P(Cases, SalesRemarkRoads, ::testing::ValuesIn(kRemarkCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- change shift

struct ShiftCase {
    const char *name;
    bool autoShift;   // AUTO_SHIFT_RUNNING, with S1 the last shift closed
    const char *pick; // empty: the list is cancelled
    Road road;
    const char *shift; // the current shift afterwards (S1 before)
    const char *label;
};

const ShiftCase kShiftCases[] = {
    {"PickedShift", false, "S2", Road::Menu, "S2", "EVENING"},
    {"AfterTheLastClosed", true, "S1", Road::FunctionKey, "S2", "S2"},
    {"Cancelled", false, "", Road::FunctionKey, "S1", ""},
};

class ChangeShiftRoads : public ItemCashierScreen, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ChangeShiftRoads, TheShiftGoesToTheLoginTheLabelsAndTheSale) {
    const ShiftCase &c = GetParam();
    Kelv("CLOSING REPORT", "AUTO_SHIFT_RUNNING", c.autoShift ? S("1") : S("0"));
    Kelv("EOS", "EOS_SHIFT_CLOSED", S("S1"));
    MakeForm();
    ASSERT_EQ(SysUtil->ShiftCode, S("S1"));
    const QString labelBefore = form->lblSalesShift->text();
    QString title;
    ModalAnswer<TfrmLookupDlg> list([&](TfrmLookupDlg &dlg) {
        title = dlg.windowTitle();
        if (*c.pick && dlg.DataSet()->Locate(S("M_CODE"), QVariant(S(c.pick))))
            dlg.PressOK();
        else
            dlg.reject();
    });
    Press(S("Change Shift"), c.road);
    ASSERT_TRUE(list.Ran());
    EXPECT_EQ(title, S("Change Shift"));
    EXPECT_TRUE(Logged(S("Change Shift")));
    EXPECT_EQ(SysUtil->ShiftCode, S(c.shift));
    if (*c.pick) {
        EXPECT_EQ(form->lblSalesShift->text(), S(c.label));
        EXPECT_EQ(HeaderText("SALES_SHIFT"), S(c.shift));
    } else {
        EXPECT_EQ(form->lblSalesShift->text(), labelBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangeShiftRoads, ::testing::ValuesIn(kShiftCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- customer details

struct DetailsCase {
    const char *name;
    bool held, approves;
    bool picker; // the customer selection was shown
    bool ok;     // the details are closed with OK, else with Cancel
};

const DetailsCase kDetailsCases[] = {
    {"HeldAndCancelled", true, false, true, false},
    {"HeldAndOk", true, false, true, true},
    {"OverriddenAndCancelled", false, true, true, false},
    {"Refused", false, false, false, false},
};

class CustomerDetailsMenu : public ItemCashierScreen, public ::testing::WithParamInterface<DetailsCase> {};

// The menu item asks for POS002 like every other guarded road; cancelled
// details take the customer off the sale, OK and a refusal leave it on.
TEST_P(CustomerDetailsMenu, AsksForItsRightThenShowsTheDebtCustomer) {
    const DetailsCase &c = GetParam();
    if (c.held) Hold(S("POS002"));
    supervisorApproves = c.approves;
    MakeForm();
    SetHeader("SALES_CUSTOMERID", S("M001"));
    ModalAnswer<TfrmSelectCustomer> picker([](TfrmSelectCustomer &dlg) {
        dlg.dblcCust->setFocus();
        QTest::keyClicks(dlg.dblcCust, S("D001"));
        QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
    });
    QString title, limitType;
    ModalAnswer<TfrmDebtPd> details([&](TfrmDebtPd &dlg) {
        title = dlg.windowTitle();
        limitType = dlg.wwDBEdit4->text();
        if (c.ok)
            dlg.OkClicked();
        else
            dlg.reject();
    });
    Press(S("Customer Details"), Road::Menu);

    EXPECT_EQ(overrides, c.held ? QStringList{} : QStringList{S("POS002")});
    EXPECT_EQ(picker.Ran(), c.picker);
    EXPECT_EQ(details.Ran(), c.picker) << Messages().toStdString();
    if (c.picker) {
        EXPECT_EQ(title, S("Customer Details"));
        EXPECT_EQ(limitType, S("DEBT LIMIT"));
        EXPECT_FALSE(details.closedLeftOver) << "the details did not close";
        EXPECT_EQ(HeaderText("SALES_CUSTOMERID"), c.ok ? S("M001") : QString());
    } else {
        EXPECT_EQ(HeaderText("SALES_CUSTOMERID"), S("M001"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomerDetailsMenu, ::testing::ValuesIn(kDetailsCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- outside programs

struct ProgramCase {
    const char *name;
    const char *caption;
    const QString &key; // the setting that names the program
    Road road;
    bool lineFirst;
    // The arguments expected, "|"-separated, with {token} {store} {counter}
    // {user} {shift} put in; nullptr: the program does not run.
    const char *arguments;
    bool logged; // "Login To " + caption
};

const ProgramCase kProgramCases[] = {
    {"ClockerByMenu", "Attendance Clocker", screen::kClockerProgramKey, Road::Menu, false,
     "-{store}|-{counter}|-{shift}", false},
    {"ClockerByKeyWithALine", "Attendance Clocker", screen::kClockerProgramKey, Road::FunctionKey, true,
     "-{store}|-{counter}|-{shift}", false},
    {"EpayByKey", "Epay_Gateways", screen::kEpayGatewayProgramKey, Road::FunctionKey, false,
     "-{token}|-{store}|-{counter}|-{user}|-{shift}", true},
    {"EpayByMenuWithALine", "Epay_Gateways", screen::kEpayGatewayProgramKey, Road::Menu, true, nullptr, false},
    {"WalkInByMenu", "Create Walk In Customer", screen::kWalkInProgramKey, Road::Menu, false, "", false},
    {"WalkInByKey", "Create Walk In Customer", screen::kWalkInProgramKey, Road::FunctionKey, false, "", false},
};

class OutsidePrograms : public ItemCashierScreen, public ::testing::WithParamInterface<ProgramCase> {
protected:
    // A stub that writes its arguments, one a line, to <name>.args.
    QString Stub(const QString &name) {
        const QString out = dir.Path() + S("/") + name + S(".args");
        const QString path = dir.Write(name, (S("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"") + out + S(".tmp\"\nmv \"") +
                                              out + S(".tmp\" \"") + out + S("\"\n"))
                                                 .toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // What the stub wrote; a program started detached is waited for.
    std::optional<QStringList> ArgsOf(const QString &name, int waitMs) {
        const QString file = dir.Path() + S("/") + name + S(".args");
        QDeadlineTimer deadline(waitMs);
        while (!QFile::exists(file) && !deadline.hasExpired()) QThread::msleep(20);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    TempDir dir;
};

TEST_P(OutsidePrograms, TheStubReceivesItsArgumentList) {
    const ProgramCase &c = GetParam();
    PoleToFile();
    SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), c.key, Stub(S("program")));
    MakeForm();
    if (c.lineFirst) Scan(kWater);
    Press(S(c.caption), c.road);

    // The walk-in program is waited for: its arguments are there at once.
    const bool waited = c.key == screen::kWalkInProgramKey;
    const std::optional<QStringList> got = ArgsOf(S("program"), waited ? 0 : (c.arguments ? 20000 : 1000));
    if (!c.arguments) {
        EXPECT_FALSE(got.has_value());
    } else {
        QString expected = S(c.arguments);
        expected.replace(S("{token}"), S("-1920455674"))
            .replace(S("{store}"), SysUtil->StoreCode)
            .replace(S("{counter}"), SysUtil->CounterCode)
            .replace(S("{user}"), SysUtil->UserID)
            .replace(S("{shift}"), SysUtil->ShiftCode);
        ASSERT_TRUE(got.has_value()) << Messages().toStdString();
        EXPECT_EQ(*got, expected.split(QLatin1Char('|'), Qt::SkipEmptyParts));
    }
    EXPECT_EQ(Logged(S(c.caption)), c.logged);
    if (S(c.caption) == QLatin1String("Epay_Gateways")) {
        EXPECT_EQ(Pole().contains(S("EPAY_GATEWAYS")), !c.lineFirst) << Pole().toStdString();
    }
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, OutsidePrograms, ::testing::ValuesIn(kProgramCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Without a program named, the action says which setting to fill in.
TEST_F(ItemCashierScreen, WalkInWithoutAProgramSaysWhichSettingToSet) {
    SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), screen::kWalkInProgramKey, QString());
    MakeForm();
    Press(S("Create Walk In Customer"), Road::Menu);
    ASSERT_EQ(script.messages.size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(script.LastText().startsWith(S("Create Walk In Customer is not set up."))) << Messages().toStdString();
    EXPECT_TRUE(script.LastText().contains(screen::kWalkInProgramKey)) << Messages().toStdString();
}

} // namespace
