// Subtotal discounts, store vouchers and premiums on the tender screen's
// sale: each at its bound and one step past, the cashier's limit, a refund's
// sign, the stops a stored payment and the tax start make, and the spread
// that follows even a cancelled pick.
#include "support/PaymentFixture.h"
#include "payment/SaleDiscounts.h"
#include "shell/KwbLib.h"
#include "promotions/dm_FCustomer.h"
#include "platform/data/LookupRoutines.h"
#include "support/SaleDiscountAnswers.h"
#include "support/SaleViewDoubles.h"

#include <deque>
#include <optional>

#include <gtest/gtest.h>

using namespace payment;

namespace {

// Rights granted to the cashier by default, so a stop in a test comes from the rule under test and
// not from a missing right. One test narrows this list to show which right the removal asks for.
const QString kAllRights = QStringLiteral("POSLGI POSLGO SUBDSP SUBDSM STVPCN STVAMT PSPREM PSPMIN");

// Shared ground for these tests: a till sale with the tender screen open on it, a TSaleDiscounts
// working on that screen, and scripted answers in place of the dialogs. A test sets the limit,
// builds a sale, fills `pick` and `typed`, calls Run, and then reads the header, the line shares
// and the recorded messages.
class SaleDiscountsFixture : public PaymentFixture {
protected:
    // Returns the member, so the rights in force at set-up are its initial value. A test that
    // changes `rights` in its body comes after SetUp and has to write the session's rights as
    // well.
    QString Rights() const override { return rights; }
    void SetUp() override {
        PaymentFixture::SetUp();
        // Limit updates the row of this same group. If the two codes differed, the limits set by
        // the tests would not reach the cashier.
        SysUtil->UserGroup = QStringLiteral("CSH");
        // Open masters for every kind, beside the demo's fixed ones.
        App(QStringLiteral("insert into MAS_DISCOUNT (M_CODE, M_DESC, M_STATUS, M_DISCOUNT_TYPE, M_DISCOUNT) "
                           "values ('SVOPEN', 'OPEN VOUCHER %', 'S', 'P', 0)"));
        // The type tells percent ('P') from amount ('A'), and a master discount of 0 leaves the
        // value to be typed. A row such as D10 or DA2 brings its own value and asks nothing.
        App(QStringLiteral("insert into MAS_DISCOUNT (M_CODE, M_DESC, M_STATUS, M_DISCOUNT_TYPE, M_DISCOUNT) "
                           "values ('SAOPEN', 'OPEN VOUCHER', 'S', 'A', 0)"));
        // A master is offered through its store row. These two cover both forms, one for ALL
        // stores and one for a named store; tests elsewhere delete such a row to take a discount
        // out of the choice.
        App(QStringLiteral("insert into MAS_DISCOUNT_STORE (M_DISCCODE, M_STORE) values ('SVOPEN', 'ALL')"));
        App(QStringLiteral("insert into MAS_DISCOUNT_STORE (M_DISCCODE, M_STORE) values ('SAOPEN', 'S01')"));
    }
    void TearDown() override {
        // The discounts were built on the screen and the answers, so they go before the base
        // fixture takes its parts down. Left to the member's own destructor, they would outlive
        // that step.
        discounts.reset();
        // The installed dialog was made from `answers`, which dies with the fixture, so another
        // one takes its place before the next test.
        InstallAmountDialog(UiAmountDialog());
        PaymentFixture::TearDown();
    }

    // Sets the group's discount limit in percent, straight in the system database. Tests that
    // don't call it run with the limit the demo data holds.
    void Limit(double percent) {
        TDatabase::FindByAlias(QStringLiteral("dbGavSys"))
            ->ExecSQL(QStringLiteral("update MAS_USERGROUP set M_DISCOUNT = ? where M_CODE = 'CSH'"), {percent});
    }
    // Water 1.50 and bread 3.20 (gross 4.70), or their refund.
    void Sale(bool refund = false) {
        // The sign of the quantity alone makes the refund: -1 x 1.50 and -1 x 3.20 give a gross of
        // -4.70, while the prices stay positive.
        const double qty = refund ? -1 : 1;
        till->AddLine(QStringLiteral("1001"), qty, 1.50);
        till->AddLine(QStringLiteral("1002"), qty, 3.20);
        // The header's totals must exist before the tender opens on them, and MakeDiscounts
        // dereferences the screen, so it comes after OpenScreen.
        till->TotalFromLines();
        OpenScreen();
        MakeDiscounts();
    }
    // Kept apart from Sale so that tests with their own lines or a stored payment can build the
    // discounts after opening the screen themselves.
    void MakeDiscounts() {
        discounts = std::make_unique<TSaleDiscounts>(*screen, answers);
        // The expected pole text depends on these three settings. With 20 columns, "Disc 10.00 %"
        // (12) and "0.47" (4) leave 4 spaces between them; a currency symbol or another number of
        // decimals would shift that padding.
        discounts->Settings.PoleWidth = 20;
        discounts->Settings.CurrencySymbol.clear();
        discounts->Settings.AmountDecimals = 2;
        InstallAmountDialog(answers);
    }
    // The last pole lines.
    QString Pole() const { return doubles.Devices.Pole.isEmpty() ? QString() : doubles.Devices.Pole.last(); }
    // "" when the action went through, "abort" for a silent stop (after any
    // message), else the raised message.
    QString Run(const QString &action) {
        // Turns the three ways an action can end into one string that a test can compare. An
        // exception of any other type is not caught here and fails the test.
        try {
            discounts->Run(action);
            return QString();
        } catch (const EAbort &) {
            return QStringLiteral("abort");
        } catch (const EPosError &e) {
            return e.Message();
        }
    }
    QString HeadText(const char *f) { return till->sale->tblSales.FieldByName(f)->AsString(); }
    // Sums the subtotal discount held by the sale's lines, to be compared with the header's
    // amount. It walks the live detail dataset and leaves its cursor at the end, so a test that
    // needs a certain line must position it again.
    double LineShares() {
        double sum = 0;
        TDataSet &l = till->sale->TblSalesDtl;
        for (l.First(); !l.Eof(); l.Next()) sum += l.FieldByName("SDTL_DISCSUBTOTAL")->AsFloat();
        return sum;
    }

    QString rights = kAllRights;
    TDiscountAnswers answers;
    // These references give the tests short names for the parts of `answers`. They bind in
    // declaration order, so `answers` has to stay above them.
    QString &pick = answers.pick;
    std::deque<std::optional<QString>> &typed = answers.typed;
    QStringList &lists = answers.lists, &prompts = answers.prompts;
    // Created late, because the screen it works on is there only once OpenScreen has run.
    std::unique_ptr<TSaleDiscounts> discounts;
};

// ---------------------------------------------------------------- bounds

struct BoundCase {
    // Becomes part of the generated test's name, so it must be unique in the suite and hold just
    // letters, digits and underscores.
    const char *name;
    const char *action;
    double limit;        // the cashier group's limit
    // Empty for the premium amount, which is typed without choosing a master row.
    const char *pick;    // the master row picked
    const char *typed;   // typed into the dialog; null: nothing asked
    // Compared with what Run returns, so it covers the raised text but not a box shown on the way.
    // "AmountNotANumber" has both: the box reports the conversion error, then "Invalid Discount !"
    // is raised.
    const char *outcome; // "" applied, "abort" silent stop, else the raised message
    const char *field;   // the header field checked
    double value;        // its value afterwards
    const char *message; // a message box shown, or null
};

class SaleDiscountBounds : public SaleDiscountsFixture, public ::testing::WithParamInterface<BoundCase> {};

// One action on the 4.70 sale per case. A refused value must leave the checked field at 0, so the
// test proves that nothing was applied as well as that the right stop was made.
TEST_P(SaleDiscountBounds, AcceptsTheBoundAndRefusesOneStepPast) {
    const BoundCase &c = GetParam();
    Limit(c.limit);
    Sale();
    pick = QString::fromLatin1(c.pick);
    // Queued only when the case expects a question. A fixed master row gets no answer prepared, as
    // its value comes from the row.
    if (c.typed) typed.push_back(QString::fromLatin1(c.typed));
    EXPECT_EQ(Run(QString::fromLatin1(c.action)), QString::fromLatin1(c.outcome)) << Messages().toStdString();
    EXPECT_NEAR(Head(c.field), c.value, 1e-9) << c.field;
    if (c.message) {
        EXPECT_TRUE(script.Texts().contains(QString::fromLatin1(c.message))) << Messages().toStdString();
    } else {
        // Without an expected message no box at all may appear, so an unexpected warning fails
        // even a case whose value is right.
        EXPECT_TRUE(script.Texts().isEmpty()) << Messages().toStdString();
    }
    // An asked value is taken from the queue. One left over means the action ended before its
    // dialog, and the outcome above would then have come from another check than the one meant.
    EXPECT_TRUE(typed.empty()) << "the value was asked";
}

INSTANTIATE_TEST_SUITE_P(
    Tender, SaleDiscountBounds,
    ::testing::Values(
        // percent discount against the limit of 10
        BoundCase{"PercentAtTheLimit", "acPymtDiscountPcn", 10, "DOPEN", "10", "", "SALES_SUBTOTALDISCMNY", 0.47,
                  nullptr},
        BoundCase{"PercentOneStepPastTheLimit", "acPymtDiscountPcn", 10, "DOPEN", "10.01", "abort",
                  "SALES_SUBTOTALDISCPCN", 0, "Discount Over Limit 10 Percent !"},
        BoundCase{"FixedPercentAtTheLimit", "acPymtDiscountPcn", 10, "D10", nullptr, "", "SALES_SUBTOTALDISCPCN", 10,
                  nullptr},
        BoundCase{"PercentNegative", "acPymtDiscountPcn", 10, "DOPEN", "-0.01", "Invalid Discount !",
                  "SALES_SUBTOTALDISCPCN", 0, nullptr},
        BoundCase{"PercentZero", "acPymtDiscountPcn", 10, "DOPEN", "0", "", "SALES_SUBTOTALDISCPCN", 0, nullptr},
        BoundCase{"PercentPastAllOfTheSale", "acPymtDiscountPcn", 200, "DOPEN", "100.01", "Invalid Discount !",
                  "SALES_SUBTOTALDISCPCN", 0, nullptr},
        // amount discount: the limit as a share of the net (0.47 is 10% of 4.70), then the gross
        BoundCase{"AmountAtTheLimit", "acPymtDiscountAmt", 10, "DAOPEN", "0.47", "", "SALES_SUBTOTALDISCMNY", 0.47,
                  nullptr},
        BoundCase{"AmountOneCentPastTheLimit", "acPymtDiscountAmt", 10, "DAOPEN", "0.48", "abort",
                  "SALES_SUBTOTALDISCMNY", 0, "Discount Over Limit 10 Percent !"},
        BoundCase{"AmountEqualToTheGross", "acPymtDiscountAmt", 200, "DAOPEN", "4.70", "", "SALES_SUBTOTALDISCMNY",
                  4.70, nullptr},
        BoundCase{"AmountOneCentPastTheGross", "acPymtDiscountAmt", 200, "DAOPEN", "4.71", "Invalid Discount !",
                  "SALES_SUBTOTALDISCMNY", 0, nullptr},
        BoundCase{"AmountNegative", "acPymtDiscountAmt", 200, "DAOPEN", "-0.01", "Invalid Discount !",
                  "SALES_SUBTOTALDISCMNY", 0, nullptr},
        BoundCase{"AmountNotANumber", "acPymtDiscountAmt", 200, "DAOPEN", "1.2x", "Invalid Discount !",
                  "SALES_SUBTOTALDISCMNY", 0, "Invalid Amount !\nConversion Error"},
        BoundCase{"FixedAmountFromTheMaster", "acPymtDiscountAmt", 50, "DA2", nullptr, "", "SALES_SUBTOTALDISCMNY",
                  2.00, nullptr},
        // store vouchers: no group limit, within 0..100 % and the gross
        BoundCase{"VoucherPercentAtAllOfTheSale", "acPymtStoreVoucherPcn", 10, "SVOPEN", "100", "",
                  "SALES_SUBTOTALDISCPCN", 100, nullptr},
        BoundCase{"VoucherPercentOneStepPast", "acPymtStoreVoucherPcn", 10, "SVOPEN", "100.01", "Invalid Discount !",
                  "SALES_SUBTOTALDISCPCN", 0, nullptr},
        BoundCase{"VoucherPercentNegative", "acPymtStoreVoucherPcn", 10, "SVOPEN", "-0.01", "Invalid Discount !",
                  "SALES_SUBTOTALDISCPCN", 0, nullptr},
        BoundCase{"VoucherAmountEqualToTheGross", "acPymtStoreVoucherAmt", 10, "SAOPEN", "4.70", "",
                  "SALES_SUBTOTALDISCMNY", 4.70, nullptr},
        BoundCase{"VoucherAmountOneCentPast", "acPymtStoreVoucherAmt", 10, "SAOPEN", "4.71", "Invalid Discount !",
                  "SALES_SUBTOTALDISCMNY", 0, nullptr},
        BoundCase{"VoucherAmountNegative", "acPymtStoreVoucherAmt", 10, "SAOPEN", "-0.01", "Invalid Discount !",
                  "SALES_SUBTOTALDISCMNY", 0, nullptr},
        // premiums: the percentage within 0..100, the amount never negative
        BoundCase{"PremiumAtAHundredPercent", "acPymtPremium", 10, "POPEN", "100", "", "SALES_PREMIUM", 4.70, nullptr},
        BoundCase{"PremiumOneStepPast", "acPymtPremium", 10, "POPEN", "100.01", "Invalid Premium Percentage",
                  "SALES_PREMIUMPCN", 0, nullptr},
        BoundCase{"PremiumNegative", "acPymtPremium", 10, "POPEN", "-0.01", "Invalid Premium Percentage",
                  "SALES_PREMIUM", 0, nullptr},
        BoundCase{"FixedPremiumFromTheMaster", "acPymtPremium", 10, "SVC5", nullptr, "", "SALES_PREMIUM", 0.24,
                  nullptr},
        BoundCase{"PremiumAmountZero", "acPymtPremiumAmt", 10, "", "0", "", "SALES_PREMIUM", 0, nullptr},
        BoundCase{"PremiumAmountTyped", "acPymtPremiumAmt", 10, "", "1.255", "", "SALES_PREMIUM", 1.26, nullptr},
        BoundCase{"PremiumAmountNegative", "acPymtPremiumAmt", 10, "", "-0.01", "Invalid Amount !", "SALES_PREMIUM", 0,
                  nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the stops

struct StopCase {
    const char *name;
    const char *action;
    // True where the tax start must end the action before any list or prompt. The two vouchers are
    // the exceptions.
    bool stopsOnTaxStart;
};

class SaleDiscountStops : public SaleDiscountsFixture, public ::testing::WithParamInterface<StopCase> {};

// A part payment of 1.00 on a sale of 1.50 is stored before the tender opens. Each action must
// then abort before it offers anything, and the removal is the one that also shows a box.
TEST_P(SaleDiscountStops, AStoredPaymentStopsAllButTheRemovalWhichSaysWhy) {
    const StopCase &c = GetParam();
    till->AddLine(QStringLiteral("1001"), 1, 1.50);
    till->TotalFromLines();
    till->Pay(1.00);
    OpenScreen();
    MakeDiscounts();
    // A valid choice stands ready, so an action that got past the stop would find something to
    // apply and the test would notice.
    pick = QStringLiteral("D10");
    const QString action = QString::fromLatin1(c.action);
    EXPECT_EQ(Run(action), QStringLiteral("abort"));
    EXPECT_TRUE(lists.isEmpty() && prompts.isEmpty()) << "nothing was offered";
    if (action == QLatin1String("acPymtDiscountVoid")) {
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Access Denied\n\rPayment Record Found !")});
    } else {
        EXPECT_TRUE(script.Texts().isEmpty()) << Messages().toStdString();
    }
}

// The flag is set after the sale is built and the discounts are made, so the action has to read it
// when it runs.
TEST_P(SaleDiscountStops, TheTaxStartStopsTheDiscountsAndPremiumsButNotTheVouchers) {
    const StopCase &c = GetParam();
    Sale();
    till->sale->Settings.StartGst = true;
    // The abort counts as this stop only if no list or prompt came first. That tells the early
    // guard from an abort further on: a voucher with nothing picked may end as it likes, provided
    // it was not cut off before its list.
    EXPECT_EQ(Run(QString::fromLatin1(c.action)) == QLatin1String("abort") && lists.isEmpty() && prompts.isEmpty(),
              c.stopsOnTaxStart)
        << "lists " << lists.join(',').toStdString() << " prompts " << prompts.join(',').toStdString();
    if (c.stopsOnTaxStart) {
        EXPECT_TRUE(script.Texts().isEmpty()) << Messages().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Tender, SaleDiscountStops,
                         ::testing::Values(StopCase{"DiscountPercent", "acPymtDiscountPcn", true},
                                           StopCase{"DiscountAmount", "acPymtDiscountAmt", true},
                                           StopCase{"DiscountRemoval", "acPymtDiscountVoid", true},
                                           StopCase{"VoucherPercent", "acPymtStoreVoucherPcn", false},
                                           StopCase{"VoucherAmount", "acPymtStoreVoucherAmt", false},
                                           StopCase{"Premium", "acPymtPremium", true},
                                           StopCase{"PremiumAmount", "acPymtPremiumAmt", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- single rules

using SaleDiscounts = SaleDiscountsFixture;

// With a limit of 0 no amount could pass, so the action ends before the list opens. DA2 is picked
// to show that the choice is not reached, and the message names the limit of 0.
TEST_F(SaleDiscounts, ACashierWithALimitOfZeroGetsNoAmountDiscountAndNoList) {
    Limit(0);
    Sale();
    pick = QStringLiteral("DA2");
    EXPECT_EQ(Run(QStringLiteral("acPymtDiscountAmt")), QStringLiteral("abort"));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Discount Over Limit 0 Percent !")});
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_EQ(Head("SALES_SUBTOTALDISCMNY"), 0);
}

// The master holds a positive 2.00, which takes the sign of the gross: on -4.70 the header stores
// -2.00 and the lines' shares add up to the same. The limit of 50 lets it through, as 2.00 is
// 42.55 % of 4.70 whatever the sign.
TEST_F(SaleDiscounts, ARefundsDiscountAmountIsStoredNegativeAndSpreadOverItsLines) {
    Limit(50);
    Sale(true);
    ASSERT_LT(Head("SALES_GROSS"), 0);
    pick = QStringLiteral("DA2");
    EXPECT_EQ(Run(QStringLiteral("acPymtDiscountAmt")), QString()) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Head("SALES_SUBTOTALDISCMNY"), -2.00);
    EXPECT_NEAR(LineShares(), -2.00, 1e-9);
    EXPECT_EQ(HeadText("SALES_DISCCODE"), QStringLiteral("DA2"));
    EXPECT_EQ(HeadText("SALES_SUBDISCTYPE"), QStringLiteral("DA"));
}

TEST_F(SaleDiscounts, ACancelledPickListStillSpreadsTheHeadersDiscount) {
    Sale(true);
    // A refund's discount is below 0, so it does not stop the action; its
    // lines have not been given their shares yet.
    TDataSet &h = till->sale->tblSales;
    h.Edit();
    // Setting the percentage makes the header work out its amount, 10 % of -4.70 or -0.47, but
    // does not touch the lines. The two assertions below hold that starting point, without which
    // the later spread would prove nothing.
    h.FieldByName("SALES_SUBTOTALDISCPCN")->SetAsFloat(10);
    ASSERT_NEAR(Head("SALES_SUBTOTALDISCMNY"), -0.47, 1e-9);
    ASSERT_EQ(LineShares(), 0);
    // An empty pick closes the list without a choice. Run still returns "", so a cancel counts as
    // a normal end and the spread after it takes place.
    pick.clear();
    EXPECT_EQ(Run(QStringLiteral("acPymtDiscountPcn")), QString()) << Messages().toStdString();
    EXPECT_EQ(lists, QStringList{QStringLiteral("Subtotal Discount %")});
    EXPECT_NEAR(LineShares(), -0.47, 1e-9);
}

// With DA2 taken out of the store, DAOPEN is the one amount discount left. A list of one would be
// pointless, so its amount is asked directly, and the header still gets its code as if it had been
// picked.
TEST_F(SaleDiscounts, TheOnlyOpenAmountIsAskedAtOnceWithoutAList) {
    Limit(50);
    App(QStringLiteral("delete from MAS_DISCOUNT_STORE where M_DISCCODE = 'DA2'"));
    Sale();
    typed.push_back(QStringLiteral("1.00"));
    EXPECT_EQ(Run(QStringLiteral("acPymtDiscountAmt")), QString()) << Messages().toStdString();
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Discount Dialog: Enter Discount -")});
    EXPECT_DOUBLE_EQ(Head("SALES_SUBTOTALDISCMNY"), 1.00);
    EXPECT_EQ(HeadText("SALES_DISCCODE"), QStringLiteral("DAOPEN"));
}

// The pole gets two lines in one text: the discount with its rate and amount, then what is left to
// pay, 4.70 - 0.47 = 4.23. The header's type is "DP" here and "DA" for an amount discount.
TEST_F(SaleDiscounts, APercentDiscountShowsItselfAndTheNewTotalOnThePole) {
    Sale();
    pick = QStringLiteral("D10");
    EXPECT_EQ(Run(QStringLiteral("acPymtDiscountPcn")), QString()) << Messages().toStdString();
    EXPECT_EQ(Pole(), QStringLiteral("Disc 10.00 %    0.47\r\nTotal Due       4.23"));
    EXPECT_EQ(HeadText("SALES_DISCDESC"), QStringLiteral("10% OFF"));
    EXPECT_EQ(HeadText("SALES_SUBDISCTYPE"), QStringLiteral("DP"));
    EXPECT_NEAR(LineShares(), 0.47, 1e-9);
}

// Each list shows its rates and amounts with the amount decimals, as the
// line discounts' list does: a fixed 10 % and an open one read "10.00" and
// "0.00".
TEST_F(SaleDiscounts, TheListsShowEachDiscountWithTheAmountDecimals) {
    Sale();
    // This local table hides the fixture's `lists` for the rest of the test; what the dialogs
    // showed is read through `answers` instead.
    const struct {
        const char *action;
        QStringList shown;
    } lists[] = {
        {"acPymtDiscountPcn", {QStringLiteral("0.00"), QStringLiteral("10.00")}},
        {"acPymtDiscountAmt", {QStringLiteral("0.00"), QStringLiteral("2.00")}},
        {"acPymtStoreVoucherPcn", {QStringLiteral("0.00"), QStringLiteral("10.00")}},
        {"acPymtStoreVoucherAmt", {QStringLiteral("0.00"), QStringLiteral("5.00")}},
    };
    // A limit of 0 would stop the amount discount before its list, so the limit is set wide enough
    // for each list to open.
    Limit(100);
    for (const auto &l : lists) {
        SCOPED_TRACE(l.action);
        // Closed without a pick.
        EXPECT_EQ(Run(QString::fromLatin1(l.action)), QString()) << Messages().toStdString();
        // Sorted as text in a copy, because the order of the rows is not what is tested. The exact
        // comparison also needs the record to hold the latest list alone, not those of earlier
        // passes.
        QStringList shown = answers.shownDiscounts;
        shown.sort();
        EXPECT_EQ(shown, l.shown);
    }
}

// The master's description is longer than the header's column: the header
// takes what its column holds, so the sale can still be written.
TEST_F(SaleDiscounts, ADescriptionLongerThanItsColumnIsCutToIt) {
    App(QStringLiteral("update MAS_DISCOUNT set M_DESC = 'TEN PERCENT OFF THE WHOLE SALE' where M_CODE = 'D10'"));
    Sale();
    pick = QStringLiteral("D10");
    EXPECT_EQ(Run(QStringLiteral("acPymtDiscountPcn")), QString()) << Messages().toStdString();
    // The first 20 characters remain, the space after "THE" included: the text is cut at the
    // column's width and not trimmed.
    EXPECT_EQ(HeadText("SALES_DISCDESC"), QStringLiteral("TEN PERCENT OFF THE "));
}

// A real discount is applied first, with 2.00 on the lines, so the zeros afterwards are the
// removal's work. The net returns to the full 4.70 because the sale has no premium or tax to
// change it.
TEST_F(SaleDiscounts, TheRemovalClearsTheHeaderTheLinesAndTheDiscountsName) {
    Limit(50);
    Sale();
    pick = QStringLiteral("DA2");
    ASSERT_EQ(Run(QStringLiteral("acPymtDiscountAmt")), QString()) << Messages().toStdString();
    ASSERT_NEAR(LineShares(), 2.00, 1e-9);
    EXPECT_EQ(Run(QStringLiteral("acPymtDiscountVoid")), QString()) << Messages().toStdString();
    EXPECT_EQ(Head("SALES_SUBTOTALDISCMNY"), 0);
    EXPECT_EQ(Head("SALES_SUBTOTALDISCPCN"), 0);
    EXPECT_EQ(LineShares(), 0);
    EXPECT_EQ(HeadText("SALES_DISCCODE"), QString());
    EXPECT_DOUBLE_EQ(Head("SALES_NETSALES"), 4.70);
}

// The cashier keeps the amount discount's right but not the percent discount's. The same user can
// therefore give DA2 and is refused when taking it off again, and the 2.00 stays on the sale.
TEST_F(SaleDiscounts, TheRemovalIsGuardedByThePercentDiscountsRight) {
    rights = QStringLiteral("POSLGI POSLGO SUBDSM");
    // The base fixture has been set up by now, so changing the member alone is not enough: the
    // session's rights are replaced too.
    SysSettings().Session.UserRights = QStringList{rights};
    Limit(50);
    Sale();
    pick = QStringLiteral("DA2");
    ASSERT_EQ(Run(QStringLiteral("acPymtDiscountAmt")), QString()) << Messages().toStdString();
    EXPECT_EQ(Run(QStringLiteral("acPymtDiscountVoid")), QStringLiteral("abort"));
    EXPECT_TRUE(Messages().contains(QStringLiteral("Invalid User Level On Module Access !")))
        << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Head("SALES_SUBTOTALDISCMNY"), 2.00);
}

// Two separate stops on one sale, each made before a list opens. The last check covers both runs,
// since `lists` is not emptied between them.
TEST_F(SaleDiscounts, PurchaseWithPurchaseAndTaxExemptionStopWithTheirMessages) {
    Sale();
    TestSaleViews views(*till->sale);
    // The views double stands in for the screen that knows about the running promotion. The hook
    // is cleared before the second half, so that the tax exemption is the one reason left to stop.
    views.OnPurchaseWithPurchaseOn = [] { return true; };
    pick = QStringLiteral("SV10");
    EXPECT_EQ(Run(QStringLiteral("acPymtStoreVoucherPcn")), QStringLiteral("abort"));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Store Voucher - Not Allow !\r\n"
                                                         "Purchase With Purchase Currently Active !")});
    views.OnPurchaseWithPurchaseOn = nullptr;
    // The texts are compared as a whole list, so the first stop's message has to go before the
    // second is checked.
    script.Clear();
    TDataSet &h = till->sale->tblSales;
    // A field can be written only while its dataset is in an edit state, and the header may
    // already be in one after the earlier steps.
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName("SALES_TAXEXEMPT2TOT")->SetAsFloat(1.50);
    pick = QStringLiteral("D10");
    EXPECT_EQ(Run(QStringLiteral("acPymtDiscountPcn")), QStringLiteral("abort"));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Tax Exempted !\r\nFunction Not Allow !")});
    EXPECT_TRUE(lists.isEmpty());
}

// A first premium of 5 % is on the sale when "5%" is typed for the open one. The percent sign
// can't be read as a number, and the failure clears amount and percentage together instead of
// going back to the earlier premium.
TEST_F(SaleDiscounts, AnUnreadablePremiumClearsBothPremiumFields) {
    Sale();
    pick = QStringLiteral("SVC5");
    ASSERT_EQ(Run(QStringLiteral("acPymtPremium")), QString()) << Messages().toStdString();
    ASSERT_GT(Head("SALES_PREMIUM"), 0);
    pick = QStringLiteral("POPEN");
    typed.push_back(QStringLiteral("5%"));
    EXPECT_EQ(Run(QStringLiteral("acPymtPremium")), QStringLiteral("Invalid Amount !"));
    EXPECT_EQ(Head("SALES_PREMIUM"), 0);
    EXPECT_EQ(Head("SALES_PREMIUMPCN"), 0);
    EXPECT_FALSE(dmFCustomer->tblPremium.Active()) << "the premium master is closed again";
}

// In contrast to the unreadable entry, a negative amount is refused before anything is written.
// The first premium stays and so does the net it led to, 4.70 + 2.00 = 6.70.
TEST_F(SaleDiscounts, ANegativePremiumAmountLeavesTheEarlierPremium) {
    Sale();
    typed.push_back(QStringLiteral("2.00"));
    ASSERT_EQ(Run(QStringLiteral("acPymtPremiumAmt")), QString());
    typed.push_back(QStringLiteral("-2.00"));
    EXPECT_EQ(Run(QStringLiteral("acPymtPremiumAmt")), QStringLiteral("Invalid Amount !"));
    EXPECT_DOUBLE_EQ(Head("SALES_PREMIUM"), 2.00);
    EXPECT_DOUBLE_EQ(Head("SALES_NETSALES"), 6.70);
}

// ---------------------------------------------------------------- a line without discount

// Two lines of 2.00 that take discounts and one of 6.00 that does not: every
// subtotal discount keeps the amount it was given once its shares are on the
// lines, and the header's discount is the sum of the lines' shares.
struct KeptCase {
    const char *name;
    // Runs the same roads with EnableBir off and on; the expected discount is the same for both.
    bool bir;
    // Chooses how the discount gets onto the sale. A value other than "amount" or "percent" takes
    // the customer's road.
    const char *road; // "amount", "percent", "customer"
    // The percentage counts on the two discountable lines alone: 10 % of 4.00 is 0.40, not 1.00 of
    // the whole 10.00. A typed amount of 1.00 stays 1.00.
    double discount;  // the header's discount once spread
};

// GoogleTest finds this through the argument's namespace, so it must stay beside KeptCase. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const KeptCase &c, std::ostream *os) { *os << c.name; }

class SubtotalDiscountKept : public SaleDiscountsFixture, public ::testing::WithParamInterface<KeptCase> {};

// Puts a discount on by one of three roads, then has the totals worked out twice more. Header and
// lines must agree after each step, so a recalculation that counted the 6.00 line, or rounded the
// shares anew, would show up as a drift.
TEST_P(SubtotalDiscountKept, TheGivenAmountStaysAndEqualsTheLinesShares) {
    const KeptCase c = GetParam();
    Limit(50);
    till->sale->Settings.EnableBir = c.bir;
    till->AddLine(QStringLiteral("1001"), 1, 2.00);
    till->AddLine(QStringLiteral("1002"), 1, 2.00);
    // The last argument marks the line as taking no discount. It still counts in the gross of
    // 10.00.
    till->AddLine(QStringLiteral("1003"), 1, 6.00, false);
    till->TotalFromLines();
    OpenScreen();
    MakeDiscounts();
    const QString road = QString::fromLatin1(c.road);
    if (road == QLatin1String("amount")) {
        // Leaves DAOPEN as the single choice, so the amount is asked without a list and no pick is
        // needed.
        App(QStringLiteral("delete from MAS_DISCOUNT_STORE where M_DISCCODE = 'DA2'"));
        typed.push_back(QStringLiteral("1.00"));
        ASSERT_EQ(Run(QStringLiteral("acPymtDiscountAmt")), QString()) << Messages().toStdString();
    } else if (road == QLatin1String("percent")) {
        pick = QStringLiteral("D10");
        ASSERT_EQ(Run(QStringLiteral("acPymtDiscountPcn")), QString()) << Messages().toStdString();
    } else {
        // The member's 10 % goes on with the customer; the tender's check
        // spreads it.
        till->sale->SetSaleCustomer(QStringLiteral("M001"));
        // The order matters: the discountable amount is the base for the percentage, UpdateNet
        // turns the percentage into the header's amount, and the spread then shares that amount
        // out over the lines.
        till->sale->UpdateDiscountableAmt();
        till->sale->UpdateNet(till->sale->tblSales.FieldByName("SALES_SUBTOTALDISCPCN"));
        till->sale->SpreadSubtotalDisc();
    }
    EXPECT_NEAR(Head("SALES_SUBTOTALDISCMNY"), c.discount, 1e-9);
    EXPECT_NEAR(LineShares(), c.discount, 1e-9);
    EXPECT_NEAR(Head("SALES_NETSALES"), Head("SALES_GROSS") + Head("SALES_TAXAMT") + Head("SALES_PREMIUM") - c.discount,
                1e-9);
    // A later recalculation of the totals (a line posted again) keeps it,
    // and so does the tender's check when the tender opens again.
    till->sale->RecalcSaleTotals();
    EXPECT_NEAR(Head("SALES_SUBTOTALDISCMNY"), c.discount, 1e-9);
    EXPECT_NEAR(LineShares(), c.discount, 1e-9);
    // The same three calls as on the customer's road, now on a sale whose shares are already on
    // its lines. Repeating them must not discount a second time.
    till->sale->UpdateDiscountableAmt();
    till->sale->UpdateNet(till->sale->tblSales.FieldByName("SALES_SUBTOTALDISCPCN"));
    till->sale->SpreadSubtotalDisc();
    EXPECT_NEAR(Head("SALES_SUBTOTALDISCMNY"), c.discount, 1e-9);
    EXPECT_NEAR(LineShares(), c.discount, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SubtotalDiscountKept,
    ::testing::Values(KeptCase{"amount", false, "amount", 1.00}, KeptCase{"percent", false, "percent", 0.40},
                      KeptCase{"customer", false, "customer", 0.40}, KeptCase{"bir_amount", true, "amount", 1.00},
                      KeptCase{"bir_percent", true, "percent", 0.40}, KeptCase{"bir_customer", true, "customer", 0.40}),
    [](const ::testing::TestParamInfo<KeptCase> &i) { return std::string(i.param.name); });

// Checks the limit rule by itself, without a till. The arguments are the amount, the net, the
// limit in percent and the decimals for rounding the share.
TEST(SaleDiscountLimit, TheAmountsShareOfTheNetIsRoundedBeforeItMeetsTheLimit) {
    const Currency net = Currency::FromDouble(4.70);
    EXPECT_TRUE(DiscountAmountWithinLimit(Currency::FromDouble(0.47), net, 10, 2));
    // 0.4702 is 10.004 %: 10.00 once rounded.
    EXPECT_TRUE(DiscountAmountWithinLimit(Currency::FromDouble(0.4702), net, 10, 2));
    // 0.4705 is 10.011 % of 4.70 and rounds to 10.01, the first step past the limit.
    EXPECT_FALSE(DiscountAmountWithinLimit(Currency::FromDouble(0.4705), net, 10, 2));
    EXPECT_TRUE(DiscountAmountWithinLimit(Currency::FromDouble(-0.47), -net, 10, 2)) << "a refund's sign";
    // A net of zero has no share to work out, so the function lets the amount pass even at a limit
    // of 0.
    EXPECT_TRUE(DiscountAmountWithinLimit(Currency::FromDouble(1), Currency(), 0, 2))
        << "no net: the amount check decides";
    // The limit is printed without padding zeros: 12.5 stays "12.5", just as 10 reads "10" in the
    // cases above.
    EXPECT_EQ(DiscountOverLimitText(12.5), QStringLiteral("Discount Over Limit 12.5 Percent !"));
}

} // namespace
