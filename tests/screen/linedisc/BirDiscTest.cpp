// The BIR senior-citizen and PWD discounts (ENABLE_BIR on) on the demo till:
// the SC and PWD actions' pass over the lines with the VAT exemption, the
// better-discount test, the either-or rule read from the lines, items not
// valid for the kind, and the rights of the actions.
#include "support/LineDiscFixture.h"

#include "payment/TenderActions.h"
#include "platform/ui/UiService.h"
#include "support/OverrideAnswers.h"

namespace {

// Item flags: VAT treatment (8), valid for SC (9) and PWD (10), own SC and
// PWD percentages x 100 (11-15, 16-20).
QString Flags(QChar vat, bool sc, bool pwd, const QString &scPct = "02000", const QString &pwdPct = "02000") {
    return QString(7, QLatin1Char('0')) + vat + (sc ? "1" : "0") + (pwd ? "1" : "0") + scPct + pwdPct;
}

class BirDisc : public LineDiscFixture {
protected:
    void SetUp() override {
        LineDiscFixture::SetUp();
        // VAT 12 % inside the price, as BIR sales are taxed.
        App("update MAS_TAX set M_STATUS = '150031200001' where M_CODE = 'TAX1'");
        TdmKELV::RebuildTaxIni();
        Sale().StartNextSale(); // the header takes the tax slots at its start
        Sale().Settings.EnableBir = true;
        // The exemption takes the VAT out of the price.
        Sale().Settings.ExemptAddInTaxFromSubtotal = QStringLiteral("1");
        views.OnTaxExempt1Action = [this] {
            ++exemptRuns;
            payment::ApplyTaxExemptKey(Sale(), 1, QStringLiteral("Tax Exempt 1"), true);
        };
        // Water: VAT-exempt under SC, valid for both kinds. Bread: neither.
        SetItemFlags("1001", Flags('2', true, true));
        SetItemFlags("1002", Flags('0', false, false), false);
    }
    int exemptRuns = 0;
};

} // namespace

// The SC action: every valid line gets "CP" with its VAT exempted, the
// others stay; the mark, the pole and one log row follow.
TEST_F(BirDisc, ScPassExemptsVatOnValidLines) {
    RingAt(kWaterCode, 10.00);
    RingAt(kBreadCode, 5.00);
    ASSERT_FALSE(Aborted([&] { disc->BirSCDisc(true); })) << Messages().toStdString();

    EXPECT_TRUE(script.Texts().contains("Discount given to Senior Citizen ?")) << Messages().toStdString();
    GoToLine(1);
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "CP");
    EXPECT_EQ(LineText("SDTL_DISCCODE"), "SC20");
    EXPECT_EQ(LineText("SDTL_DISCDESC"), "SENIOR CITIZEN 20%");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 20);
    EXPECT_EQ(LineText("SDTL_TAX1STATUS").mid(7, 1), "1");
    GoToLine(2);
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 0);
    EXPECT_GE(exemptRuns, 1);
    EXPECT_EQ(screen->ReceiptCopyMark, "SC");
    const auto rows = ActivityRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["AL_CODE"], "DISPER");
    EXPECT_EQ(rows[0]["AL_AUTHORISEID"], "C01");
    EXPECT_FALSE(disc->DiscModeSC || disc->DiscModePWD || disc->DiscModeSpecial);
}

// One item at 112.00 with VAT 12 % and an ordinary 5 % (net 106.40): the
// SC target is 80.00, below the net, so the SC discount replaces it.
TEST_F(BirDisc, BetterDiscountReplacesAnOrdinaryPercentage) {
    SetGroupLimit(50);
    RingAt(kWaterCode, 112.00);
    SetLine({{"SDTL_DISCBYPCN", 5.0}, {"SDTL_DISCCODE", "D5"}, {"SDTL_DISCTYPE", "DP"}});
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 106.40);
    const auto item = disc->BirItemOfLine();
    EXPECT_TRUE(disc->BetterDiscount(true, 20, item));

    disc->BirSCDisc(true);
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "CP");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 20);
    EXPECT_EQ(LineText("SDTL_TAX1STATUS").mid(7, 1), "1");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 80.00);
}

// Either-or: SC after PWD is refused, also once another item is rung up
// (the mark is gone then, the PWD line is not); without the rule it is
// given.
TEST_F(BirDisc, ScAfterPwdRefusedAlsoAfterAnotherItem) {
    RingAt(kWaterCode, 10.00);
    ASSERT_FALSE(Aborted([&] { disc->BirPWDDisc(true); })) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "PP");
    EXPECT_EQ(screen->ReceiptCopyMark, "PWD");

    script.Clear();
    disc->BirSCDisc(true);
    EXPECT_EQ(script.Texts(), QStringList{"Discount already given to PWD !"});

    ASSERT_FALSE(Aborted([&] { RingAt(kWaterCode, 10.00); })) << Messages().toStdString();
    screen->ReceiptCopyMark.clear(); // as a new line leaves it
    script.Clear();
    disc->BirSCDisc(true);
    EXPECT_EQ(script.Texts(), QStringList{"Discount already given to PWD !"});
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "");

    // The list road: SC20 picked on the new line.
    script.Clear();
    pick = "SC20";
    disc->Discount(true);
    EXPECT_EQ(script.Texts(), QStringList{"Discount already given to PWD !"});
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "");

    screen->Settings.AllowEitherOscaOrPwdDiscount = false;
    SetGroupLimit(50); // the one-line road holds every kind to the limit
    ASSERT_FALSE(Aborted([&] { disc->Discount(true); })) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "CP");
}

TEST_F(BirDisc, ItemNotValidForOsca) {
    RingAt(kBreadCode, 5.00);
    pick = "SC20";
    disc->Discount(true);
    EXPECT_EQ(script.LastText(), "Item is not valid for OSCA discount !");
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "");
    EXPECT_TRUE(ActivityRows().isEmpty());
}

// The SC action refused by the rights check leaves no mode behind: the
// ordinary action then shows its list.
TEST_F(BirDisc, RefusedScActionLeavesTheModesClear) {
    RingAt(kWaterCode, 10.00);
    const QString rights = UserRightsText();
    SysSettings().Session.UserRights.clear();
    AnswerOverrides([](const QString &, const QString &, QString &) { return false; });
    EXPECT_TRUE(Aborted([&] { disc->BirSCDisc(true); }));
    EXPECT_FALSE(disc->DiscModeSC || disc->DiscModePWD || disc->DiscModeSpecial);
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "");

    SysSettings().Session.UserRights = QStringList{rights};
    pick = "D10";
    disc->Discount(true);
    EXPECT_EQ(listsShown, 1);
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "DP");
}

// The action's approver reaches the activity row; without ENABLE_BIR the
// actions do nothing at all.
TEST_F(BirDisc, ActionLogsTheApprovingUser) {
    RingAt(kWaterCode, 10.00);
    SysSettings().Session.UserRights.clear();
    QString askedFor;
    AnswerOverrides([&](const QString &, const QString &code, QString &supervisor) {
        askedFor = code;
        supervisor = QStringLiteral("SUP01");
        return true;
    });
    disc->BirPWDDisc(true);
    EXPECT_EQ(askedFor, "DISPER");
    const auto rows = ActivityRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["AL_CODE"], "DISPER");
    EXPECT_EQ(rows[0]["AL_AUTHORISEID"], "SUP01");
    EXPECT_TRUE(disc->BirApprovedBy.isEmpty());

    Sale().Settings.EnableBir = false;
    script.Clear();
    disc->BirSCDisc(true);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(ActivityRows().size(), 1);
}

// The item's own percentage when the master row is open; digits that are
// no number end with "Invalid Amount !".
TEST_F(BirDisc, OwnPercentageOfTheItem) {
    App("update MAS_DISCOUNT set M_DISCOUNT = 0 where M_CODE = 'PWD20'");
    SetItemFlags("1001", Flags('3', true, true, "02000", "01250"));
    RingAt(kWaterCode, 10.00);
    disc->BirPWDDisc(true);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYPCN"), 12.5);
    EXPECT_EQ(LineText("SDTL_DISCDESC"), "PWD 20% 12.5%");

    SetItemFlags("1003", Flags('3', true, true, "02000", "0X250"));
    RingAt(kCoffeeCode, 10.00);
    EXPECT_TRUE(Aborted([&] { disc->BirPWDDisc(true); }));
    EXPECT_EQ(script.LastText(), "Invalid Amount !");
}

// With the demo's tax added on top of the price, an SC line exempt from it
// is still sold at its price less the discount: the exempt total of such a
// line is the line itself, not nothing.
TEST_F(LineDiscFixture, ScOnAnItemExemptFromATaxAddedOnTop) {
    Sale().Settings.EnableBir = true;
    views.OnTaxExempt1Action = [this] { payment::ApplyTaxExemptKey(Sale(), 1, QStringLiteral("Tax Exempt 1"), true); };
    SetItemFlags("1001", Flags('2', true, true));
    RingAt(kWaterCode, 10.00);
    ASSERT_FALSE(Aborted([&] { disc->BirSCDisc(true); })) << Messages().toStdString();

    GoToLine(1);
    EXPECT_EQ(LineText("SDTL_DISCTYPE"), "CP");
    EXPECT_EQ(LineText("SDTL_TAX1STATUS").mid(7, 1), "1");
    EXPECT_DOUBLE_EQ(LineNum("SDTL_DISCBYMNY"), 2.00);
    EXPECT_DOUBLE_EQ(LineNum("SDTL_NETPRICE"), 8.00);
}
