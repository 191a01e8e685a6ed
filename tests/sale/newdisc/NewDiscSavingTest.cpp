// The receipt's total saving over the promotion engine's purchase-with-
// purchase rewards: a reward given as a discount is counted once, through
// the sale's money discounts, and one given as a price through the engine's
// regular price of the unit.
#include "NewDiscBalanceFixture.h"

namespace {

const QString kCode = QStringLiteral("0000200001");

struct SavingCase {
    const char *name;
    const char *reward; // "D": 3.00 off, "P": sold at 5.00
    double other;       // the rest of the sale against a target of 50
    double saving;
};
void PrintTo(const SavingCase &c, std::ostream *os) { *os << c.name; }

class NdSavingPwp : public NewDiscBalanceFixture, public ::testing::WithParamInterface<SavingCase> {};

TEST_P(NdSavingPwp, CountsTheRewardOnce) {
    const SavingCase &c = GetParam();
    BalPromoDef p;
    p.code = kCode;
    p.promType = QStringLiteral("PWP");
    p.qualify = QStringLiteral("V");
    p.minQty = 1;
    p.maxQty = 1;
    p.target = 50;
    p.reward = QString::fromLatin1(c.reward);
    p.discType = QStringLiteral("AMT");
    p.discAmt = 3;
    p.rewardAmt = 5;
    Promo(p);
    Unit(kCode, "W1", 8, "PWP");
    Plain("B1", c.other);
    engine->CalculatePWP();

    // The sales screen hands the saving the engine's regular price of the
    // line's unit (its code and row as the line keeps them).
    dm->NewSalesDisc = true;
    views.OnEngineRegularPrice = [&](const QString &code, const QString &link, const QString &row) {
        const double regular = engine->GetPWPSPrice(code.toLongLong(), link, row.toInt());
        return regular == 0 ? std::nullopt : std::optional<double>(regular);
    };
    EXPECT_NEAR(dm->CalcTotalSaving(), c.saving, 1e-9);
    dm->Settings.PrintTotalSaving = true;
    EXPECT_EQ(dm->ComposeTotalSavingLine().isEmpty(), c.saving == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NdSavingPwp,
                         ::testing::Values(SavingCase{"DiscountReached", "D", 50, 3},
                                           SavingCase{"DiscountShort", "D", 40, 0},
                                           SavingCase{"PriceReached", "P", 50, 3},
                                           SavingCase{"PriceShort", "P", 40, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
