// The sale's price level chosen on the demo till (levels 1 RETAIL and 2
// MEMBER; group CSH may use level 1, SUP both) and the refund key.
#include "support/LineDiscFixture.h"

#include "platform/data/DataSet.h"
#include "screen/PriceLevelChange.h"
#include "shell/u_SysUtil.h"

#include "platform/ini/IniFile.h"
#include "support/OverrideAnswers.h"

namespace {

class PriceLevel : public LineDiscFixture {
protected:
    QString Rights() const override { return QStringLiteral("PRILVL\nREFUND"); }
    void SetUp() override {
        LineDiscFixture::SetUp();
        till->su->UserGroup = QStringLiteral("SUP");
        dialogs.pickFromLookup = [this](TLookupSpec &spec) {
            ++listsShown;
            shownCodes.clear();
            TDataSet &q = *spec.LookupTable;
            for (q.First(); !q.Eof(); q.Next()) shownCodes << q.FieldByName("M_CODE")->AsString().trimmed();
            listCaption = spec.Settings.Caption;
            return !levelPick.isEmpty() && q.Locate("M_CODE", levelPick);
        };
    }
    QString Level() { return Sale().tblSales.FieldByName("SALES_PRICELVL")->AsString().trimmed(); }
    void Select() { screen::SelectPriceLevel(*screen, dialogs, true); }

    QString levelPick;
    QStringList shownCodes;
};

} // namespace

// The list offers the group's levels only; a group without rows sees none.
TEST_F(PriceLevel, ListHoldsTheGroupsLevels) {
    struct Case {
        const char *group;
        QStringList codes;
    };
    for (const Case &c : {Case{"SUP", {"1", "2"}}, Case{"CSH", {"1"}}, Case{"NOGRP", {}}}) {
        till->su->UserGroup = QString::fromLatin1(c.group);
        listsShown = 0;
        shownCodes.clear();
        Select();
        EXPECT_EQ(shownCodes, c.codes) << c.group;
        // A group without levels of its own sees the list, empty.
        EXPECT_EQ(listsShown, 1) << c.group;
        EXPECT_EQ(Level(), "1") << c.group;
    }
    EXPECT_EQ(listCaption, "Price Level");
    // The module's own statement is back for its other users.
    EXPECT_FALSE(dmFCustomer->qryPriceLvl.SQL().contains("UserGroup"));
}

// On an empty sale the level changes with no warning.
TEST_F(PriceLevel, EmptySaleChangesOnlyTheLevel) {
    levelPick = "2";
    Select();
    EXPECT_EQ(Level(), "2");
    EXPECT_TRUE(script.Texts().isEmpty()) << Messages().toStdString();
}

// With lines: the warning names the level; Cancel keeps level and prices,
// OK prices the lines again and drops their discounts.
TEST_F(PriceLevel, LinesArePricedAgainOnlyWhenConfirmed) {
    Ring(kWaterCode);
    SetLine({{"SDTL_DISCBYPCN", 5.0}, {"SDTL_DISCCODE", "D5"}, {"SDTL_DISCTYPE", "DP"}});
    levelPick = "2";
    for (bool confirm : {false, true}) {
        script.Clear();
        script.QueueButton(confirm ? ui::mbOK : ui::mbCancel);
        Select();
        ASSERT_EQ(script.Texts().size(), 1) << Messages().toStdString();
        EXPECT_EQ(script.Texts()[0],
                  "Warning ! Item(s) Pricing Will Revise To Price Level \"MEMBER\"\r\n- Item Discount Will Reset.");
        EXPECT_EQ(Level(), confirm ? "2" : "1");
        EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), confirm ? 1.40 : 1.50);
        EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), confirm ? 0 : 5);
        EXPECT_EQ(LineText("SDTL_DISCCODE") == "D5", !confirm);
    }
    EXPECT_DOUBLE_EQ(Sale().tblSales.FieldByName("SALES_DISCOUNTABLEAMT")->AsFloat(), LineNum("SDTL_NETPRICE"));
}

// A line taken under a with-purchase offer keeps its offer price: the mark
// holds the offer's code, never "T".
TEST_F(PriceLevel, WithPurchaseLineKeepsItsOfferPrice) {
    RingAt(kWaterCode, 0.90);
    SetLine({{"SDTL_WITHPURCHASE", "PWP01"}});
    Ring(kWaterCode);
    levelPick = "2";
    script.QueueButton(ui::mbOK);
    Select();
    ASSERT_EQ(Level(), "2") << Messages().toStdString();
    GoToLine(1);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), 0.90);
    GoToLine(2);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_SELLPRICE"), 1.40);
}

// Each refusal leaves the sale's level as it was and shows no list.
TEST_F(PriceLevel, Refusals) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message; // empty: silent
    };
    const std::vector<Case> cases = {
        {"loan sale",
         [&] {
             EnsureEdit(Sale().tblSales);
             Sale().tblSales.FieldByName("SALES_STATUS")->SetAsString("LO");
         },
         "Function Not Allow For Loan Out !"},
        {"promotion item",
         [&] {
             EnsureEdit(Sale().tblSales);
             Sale().tblSales.FieldByName("SALES_FUNCSTATUS")->SetAsString("01");
         },
         "Promotion Item Found !\r\nSystem Abort !"},
        {"on-line printing with a line",
         [&] {
             screen->Settings.OnLinePrinting = true;
             Ring(kWaterCode);
         },
         ""},
        {"purchase-with-purchase mode",
         [&] {
             screen->PwpActionEnabled = screen->PwpActionChecked = true;
             views.OnPurchaseWithPurchaseOn = [&] { return screen->PwpActionChecked; };
         },
         ""},
        {"right refused",
         [&] {
             SysSettings().Session.UserRights = QStringList{QStringLiteral("REFUND")};
             AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
         },
         ""},
    };
    for (const Case &c : cases) {
        Sale().StartNextSale();
        EnsureEdit(Sale().tblSales);
        Sale().tblSales.FieldByName("SALES_STATUS")->SetAsString("NS");
        Sale().tblSales.FieldByName("SALES_FUNCSTATUS")->SetAsString("00");
        screen->Settings.OnLinePrinting = false;
        screen->PwpActionChecked = false;
        SysSettings().Session.UserRights = QStringList{Rights()};
        c.arrange();
        script.Clear();
        listsShown = 0;
        levelPick = "2";
        Aborted([&] { Select(); });
        EXPECT_EQ(listsShown, 0) << c.name;
        EXPECT_EQ(Level(), "1") << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(script.Texts().contains(c.message)) << c.name << Messages().toStdString();
        }
    }
}

// A sale with a tax exemption is refused with its message.
TEST_F(PriceLevel, TaxExemptSaleIsRefused) {
    EnsureEdit(Sale().tblSales);
    Sale().tblSales.FieldByName("SALES_TAXEXEMPT1TOT")->SetAsFloat(1.0);
    levelPick = "2";
    EXPECT_TRUE(Aborted([&] { Select(); }));
    EXPECT_TRUE(script.Texts().contains("Tax Exempted !\r\nFunction Not Allow !")) << Messages().toStdString();
    EXPECT_EQ(Level(), "1");
}

// ---------------------------------------------------------------- refund key

namespace {

class RefundKeyTest : public PriceLevel {
protected:
    void PrepareHome(const QString &home) override {
        TIniFile kelv(home + "/Kelv.ini");
        kelv.WriteBool("CLOSING REPORT", "NOT_ALLOW_POSITIVE_NEGATIVE_QTY_SAME_RECEIPT", notMixed);
    }
    bool notMixed = true;
};

} // namespace

// Refunds may not share a receipt with sales: the key is refused once a
// line exists, and both ways it asks for the right.
TEST_F(RefundKeyTest, RefusedWithLinesAndGuardedBothWays) {
    EXPECT_TRUE(screen::RefundKey(*screen, true));
    EXPECT_TRUE(screen->RefundMode());
    EXPECT_EQ(screen->RefundAuthoriserId, "C01");
    EXPECT_FALSE(screen::RefundKey(*screen, true));
    EXPECT_FALSE(screen->RefundMode());

    // Switching off is refused without the right, too.
    screen::RefundKey(*screen, true);
    SysSettings().Session.UserRights = QStringList{QStringLiteral("PRILVL")};
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    EXPECT_TRUE(Aborted([&] { screen::RefundKey(*screen, true); }));
    EXPECT_TRUE(screen->RefundMode());

    SysSettings().Session.UserRights = QStringList{Rights()};
    screen->SetRefundMode(false, false);
    Ring(kWaterCode);
    script.Clear();
    EXPECT_TRUE(Aborted([&] { screen::RefundKey(*screen, true); }));
    EXPECT_EQ(script.Texts(), QStringList{"Not Allow Normal Qty And Refund Qty\r\nIn Same Receipt."});
    EXPECT_FALSE(screen->RefundMode());
}
