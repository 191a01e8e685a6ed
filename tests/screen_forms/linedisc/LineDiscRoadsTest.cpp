// The cashier's line discounts on the real sales screen, reached by every
// road a cashier has: the menu item, the function key of Kelv.ini and the
// touch code. Cashier C01 holds none of their rights, so each road asks for
// the supervisor, and the activity row names the function and SUP01.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"

#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "promotions/dm_FCustomer.h"
#include "screen/forms/frm_FOC.h"
#include "screen/forms/frm_PluPriceDisc.h"
#include "screen/forms/frm_PriceChange.h"
#include "shell/RightsCheck.h"
#include "platform/forms/frm_LookupDlg.h"
#include "support/OverrideAnswers.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <optional>

namespace {

const QString kWater = S("9555000010012");
const QString kBread = S("9555000010029");
const QString kRice = S("9555000010050");
const QString kMagazine = S("9555000010081");
const QString kParacetamol = S("9555000010159"); // SC and PWD
const QString kGlasses = S("9555000010166");     // SC only

enum class Road { Menu, FunctionKey, TouchCode };

struct RoadCase {
    const char *name;
    const char *caption;
    const char *touchCode;
    int key;            // Qt key of the short cut (with Ctrl)
    const char *right;  // the override asked for
    const char *logged; // the activity code; empty: none is logged
    QString item;
    bool bir;
    const char *discType; // the line's discount type afterwards; empty: not checked
};

// Every function key as Kelv.ini writes it: Ctrl (0x4000) and a virtual
// key F1 (0x70) onwards.
constexpr int kCtrl = 0x4000, kVkF1 = 0x70;

const RoadCase kFunctions[] = {
    {"Percent", "Discount (%)", "0221", Qt::Key_F1, "DISPER", "DISPER", kWater, false, "DP"},
    {"Amount", "Discount (-)", "0222", Qt::Key_F2, "DISMIN", "DISMIN", kRice, false, "DA"},
    {"VoucherPercent", "Vendor Voucher ( % )", "0223", Qt::Key_F3, "VVCPCN", "VVCPCN", kBread, false, "VP"},
    {"VoucherAmount", "Vendor Voucher  ( - )", "0224", Qt::Key_F4, "VVCAMT", "VVCAMT", kBread, false, "VA"},
    {"PriceChange", "Price Change", "0219", Qt::Key_F5, "PRICHG", "PRICHG", kWater, false, ""},
    {"ItemPriceDisc", "Item Price Disc", "0220", Qt::Key_F6, "DISMIN", "DISMIN", kMagazine, false, "DA"},
    {"FreeOfCharge", "Free Of Charge", "0212", Qt::Key_F7, "POS003", "", kBread, false, ""},
    {"BirSpecial", "BIR SC/PWD Disc(%)", "0216", Qt::Key_F8, "DISPER", "DISPER", kGlasses, true, "CP"},
    {"BirSC", "BIR SC Disc(%)", "0217", Qt::Key_F9, "DISPER", "DISPER", kGlasses, true, "CP"},
    {"BirPWD", "BIR PWD Disc(%)", "0218", Qt::Key_F10, "DISPER", "DISPER", kParacetamol, true, "PP"},
};

// The demo supervisor approving with his password: his group must hold the
// right itself.
class LineDiscScreen : public ScreenFormFixture {
protected:
    QString Rights() const override { return S("POSLGI POSLGO VOIDIT VOIDAL REFUND"); }
    bool FormAtSetUp() const override { return false; }

    void BeforeForm() override {
        // As the login sets it for C01.
        SysUtil->UserGroup = S("CSH");
        AnswerOverrides([this](const QString &, const QString &code, QString &supervisor) {
            overrides << code;
            supervisor = S("SUP01");
            return SupervisorApproves(S("SUP01"), S("9999"), code) == TOverrideVerdict::Approved;
        });
    }
    void SetBir(bool on) {
        SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("ENABLE_BIR"), on ? S("1") : S("0"));
    }
    // Only these discounts are offered at the store: with one row of a kind
    // no list is shown.
    void OfferOnly(const QStringList &codes) {
        App(S("delete from MAS_DISCOUNT_STORE"));
        for (const QString &c : codes)
            App(S("insert into MAS_DISCOUNT_STORE (M_DISCCODE, M_STORE) values (?, 'ALL')"), {c});
    }

    QList<QStringList> ActivityRows() {
        QList<QStringList> rows;
        TQuery q(S("qActivity"));
        q.DatabaseName = S("DBData");
        q.SetSQL(S("select AL_CODE, AL_AUTHORISEID, AL_OPERID, AL_PLUNO from POS_ACTIVITIESLOG order by AL_ID"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < 4; ++i) row << q.Fields(i)->AsString().trimmed();
            rows << row;
        }
        return rows;
    }
    // The demo's SC and PWD items kept valid for their discounts but without
    // the VAT exemption, which the demo's tax 1 (added on top) does not fit.
    void BirItemsWithoutVatExemption() {
        App(S("update MAS_STOCK set M_STATUS = '00000000110200002000' where M_PLUCODE = '1015'"));
        App(S("update MAS_STOCK set M_STATUS = '00000000100200000000' where M_PLUCODE = '1016'"));
    }
    QString LineText(const char *field) { return Lines().FieldByName(S(field))->AsString().trimmed(); }

    QStringList overrides;
};

void PrintTo(const RoadCase &c, std::ostream *os) { *os << c.name; }

class LineDiscRoads : public LineDiscScreen, public ::testing::WithParamInterface<std::tuple<RoadCase, Road>> {};

} // namespace

TEST_P(LineDiscRoads, TheSupervisorApprovesAndTheActivityRowNamesHim) {
    const RoadCase &c = std::get<0>(GetParam());
    const Road road = std::get<1>(GetParam());
    SetBir(c.bir);
    SysSettings().Paths.KelvIniFile->WriteInteger(S("P.O.S FUNCTION KEY"), S(c.caption),
                                                  kCtrl | (kVkF1 + (c.key - Qt::Key_F1)));
    OfferOnly({S("D10"), S("DA2"), S("VV10"), S("VV1"), S("SC20"), S("PWD20")});
    // 1.00 off the rice stays inside the cashier's 10 %.
    App(S("update MAS_DISCOUNT set M_DISCOUNT = 1 where M_CODE = 'DA2'"));
    // The SC/PWD action lists both kinds; with SC alone there is no list.
    if (QLatin1String(c.name) == QLatin1String("BirSpecial")) OfferOnly({S("SC20")});
    if (c.bir) {
        // 20 % is over the cashier's 10 % on one line; the limit is not what
        // these roads are about.
        till->be->dbGavSysData.ExecSQL(S("update MAS_USERGROUP set M_DISCOUNT = 20 where M_CODE = 'CSH'"));
        BirItemsWithoutVatExemption();
    }
    MakeForm();
    Scan(c.item);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();

    ModalAnswer<TfrmPriceChange> price([](TfrmPriceChange &d) {
        d.cedPrice->setText(S("1.40"));
        d.OkClicked();
    });
    ModalAnswer<TfrmPluPriceDisc> itemPrice([](TfrmPluPriceDisc &d) {
        d.edtEnterPrice->setText(S("7.50"));
        d.OkClicked();
    });
    ModalAnswer<TfrmFOC> foc([](TfrmFOC &d) {
        d.edtRmk1->setText(S("SAMPLE"));
        d.OkClicked();
    });

    switch (road) {
    case Road::Menu: {
        QAction *item = nullptr;
        for (QAction *menu : form->findChild<QMenuBar *>(S("MainMenu1"))->actions())
            if (menu->menu())
                for (QAction *a : menu->menu()->actions())
                    if (a->text() == S(c.caption)) item = a;
        ASSERT_NE(item, nullptr) << c.caption;
        item->trigger();
        break;
    }
    case Road::FunctionKey:
        ASSERT_EQ(form->Action(S(c.caption))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(c.key)));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->EntryField(), Qt::Key(c.key), Qt::ControlModifier);
        break;
    case Road::TouchCode: form->execFunction(S(c.touchCode)); break;
    }
    Settle();

    ASSERT_FALSE(overrides.isEmpty()) << Messages().toStdString();
    EXPECT_EQ(overrides.first(), S(c.right)) << overrides.join(' ').toStdString();
    EXPECT_FALSE(script.Texts().contains(S("Invalid User Level On Module Access !")))
        << Messages().toStdString() << " / " << overrides.join(' ').toStdString();
    if (*c.discType) {
        EXPECT_EQ(LineText("SDTL_DISCTYPE"), S(c.discType)) << Messages().toStdString();
    }
    const QList<QStringList> rows = ActivityRows();
    if (*c.logged) {
        ASSERT_EQ(rows.size(), 1) << Messages().toStdString();
        EXPECT_EQ(rows[0][0], S(c.logged));
        EXPECT_EQ(rows[0][1], S("SUP01"));
        EXPECT_EQ(rows[0][2], S("C01"));
    } else {
        EXPECT_TRUE(rows.isEmpty());
    }
    // What each function did to the line.
    const QString name = S(c.name);
    if (name == QLatin1String("PriceChange")) {
        EXPECT_TRUE(price.Ran());
        EXPECT_EQ(LineText("SDTL_CHANGEPRICE"), S("T"));
        EXPECT_DOUBLE_EQ(Lines().FieldByName(S("SDTL_SELLPRICE"))->AsFloat(), 1.40);
    } else if (name == QLatin1String("ItemPriceDisc")) {
        EXPECT_TRUE(itemPrice.Ran());
        EXPECT_EQ(LineText("SDTL_DISCCODE"), S("PLUOFF"));
        EXPECT_DOUBLE_EQ(Lines().FieldByName(S("SDTL_NETPRICE"))->AsFloat(), 7.50);
    } else if (name == QLatin1String("FreeOfCharge")) {
        EXPECT_TRUE(foc.Ran());
        EXPECT_EQ(LineText("SDTL_FUNCSTATUS").left(1), S("1"));
        EXPECT_DOUBLE_EQ(Lines().FieldByName(S("SDTL_NETPRICE"))->AsFloat(), 0);
    }
}

namespace {
std::string RoadCaseName(const ::testing::TestParamInfo<std::tuple<RoadCase, Road>> &info) {
    static const char *roads[] = {"Menu", "FunctionKey", "TouchCode"};
    return std::string(std::get<0>(info.param).name) + "By" + roads[int(std::get<1>(info.param))];
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Functions, LineDiscRoads,
                         ::testing::Combine(::testing::ValuesIn(kFunctions),
                                            ::testing::Values(Road::Menu, Road::FunctionKey, Road::TouchCode)),
                         RoadCaseName);

// Touch code 0221 with the discount list: the cashier picks the open
// discount and types 7.5 in the amount dialog.
TEST_F(LineDiscScreen, TouchCode0221ShowsTheListAndTakesThePick) {
    MakeForm();
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    QStringList listed;
    QString caption;
    ModalAnswer<TfrmLookupDlg> list([&](TfrmLookupDlg &dlg) {
        caption = dlg.windowTitle();
        TDataSet *rows = dlg.DataSet();
        for (rows->First(); !rows->Eof(); rows->Next()) listed << rows->FieldByName(S("M_CODE"))->AsString().trimmed();
        if (rows->Locate(S("M_CODE"), QVariant(S("DOPEN"))))
            dlg.PressOK();
        else
            dlg.reject();
    });
    script.QueueText(S("7.5"));
    script.QueueAmount(Currency::FromDouble(7.5));
    form->execFunction(S("0221"));
    Settle();

    ASSERT_TRUE(list.Ran());
    EXPECT_EQ(caption, S("Discount %"));
    listed.sort();
    EXPECT_EQ(listed, (QStringList{S("D10"), S("DOPEN")}));
    EXPECT_EQ(LineText("SDTL_DISCCODE"), S("DOPEN"));
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), S("DP"));
    EXPECT_EQ(overrides, QStringList{S("DISPER")});
}

// With ALLOW FOR EITHER OSCA OR PWD DISCOUNT on (the default): a PWD line
// makes the SC action refuse, also once another item has been rung up,
// which empties the receipt copy mark.
TEST_F(LineDiscScreen, SeniorCitizenAfterPwdIsRefusedAlsoAfterAnotherItem) {
    SetBir(true);
    BirItemsWithoutVatExemption();
    MakeForm();
    Scan(kParacetamol);
    form->execFunction(S("0218"));
    Settle();
    ASSERT_EQ(LineText("SDTL_DISCTYPE"), S("PP")) << Messages().toStdString();

    script.Clear();
    form->execFunction(S("0217"));
    Settle();
    EXPECT_TRUE(script.Texts().contains(S("Discount already given to PWD !"))) << Messages().toStdString();

    Scan(kGlasses);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    script.Clear();
    form->execFunction(S("0217"));
    Settle();
    EXPECT_TRUE(script.Texts().contains(S("Discount already given to PWD !"))) << Messages().toStdString();
    EXPECT_NE(LineText("SDTL_DISCTYPE"), S("CP")) << "the glasses keep their price";
    Lines().First();
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), S("PP"));
}
