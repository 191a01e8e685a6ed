// The multi-currency tender's buttons on the demo exchange-rate master (USD
// 4.10/1, SGD 3.20/1, RIEL 1/1000, in that order): which currency takes which
// button, the amounts and rates they show, the second change currency's
// rounding and rate, the pole and customer display texts, and the pick.
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "payment/ChangeInTwoCurrencies.h"
#include "payment/MultiCurrencyTender.h"
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <memory>

using payment::TCurrencyButton;
using payment::TMultiCurrencyTender;

namespace {

// Each test calls Filled, which builds a new tender over the one sale made in SetUp, then reads
// the buttons and the sale's fields. A test that needs other master rows or sale settings changes
// them before Filled, as the tender shows what it found at the fill.
class MultiCurrencyTender : public DemoTill {
protected:
    // The base set-up comes first because the till must exist before it can make a sale. RIEL as
    // second change currency with a step of 100 is what gives button 3 its rounded figure in most
    // tests.
    void SetUp() override {
        DemoTill::SetUp();
        sale = &till->CreateSale();
        sale->BalanceChangeCurrency = S("RIEL");
        sale->BalanceChangeRoundTo = S("100");
        sale->DisplayCaption = S("Total Due");
        // A text that no fill is expected to leave behind: if a fill skipped the rate, the
        // comparisons with 1000, 1 or 0 would fail on it.
        sale->BalanceChangeRate = S("untouched");
    }
    QString Rights() const override { return S("POSLGI POSLGO"); }

    // The dialog's logic with fixed settings, filled from the master.
    TMultiCurrencyTender &Filled(const QString &due, const QString &defaultCurrency = S("USD")) {
        // Replaces the tender of an earlier call, so references taken from Button or returned by
        // Filled before this point dangle. The sale stays the same and keeps what earlier fills
        // and picks wrote.
        tender = std::make_unique<TMultiCurrencyTender>(*sale);
        tender->DefaultCurrency = defaultCurrency;
        tender->AmountPicture = S("#0.00");
        tender->ChangeFigurePicture = S("#,###,###,##0");
        tender->RatePicture = S("#,###,###,##0.0000");
        tender->PoleWidth = 20;
        // Comes after the settings, since the default currency decides the order of the buttons
        // and the pictures decide their texts.
        tender->Fill(due);
        return *tender;
    }
    // Counts from 1, as the test names do, while Pick counts from 0: Button(3) and Pick(2) are the
    // same currency. There is no range check, so n must stay within 1 to 4.
    const TCurrencyButton &Button(int n) const { return tender->Buttons()[n - 1]; }
    QStringList Captions() const {
        QStringList out;
        for (const TCurrencyButton &b : tender->Buttons()) out << b.Caption;
        return out;
    }
    // The rate reads as local money against foreign units: 4.50 and 1 make one unit worth 4.50,
    // while 1 and 35 make 35 units worth 1.
    void AddCurrency(const char *code, double local, double foreign) {
        App(S("INSERT INTO MAS_EXCHANGE (M_CODE, M_DESC, M_LOCAL, M_FOREIGN) VALUES (?, ?, ?, ?)"),
            {S(code), S(code) + S(" DESC"), local, foreign});
    }
    void RemoveCurrency(const char *code) { App(S("DELETE FROM MAS_EXCHANGE WHERE M_CODE = ?"), {S(code)}); }

    // Borrowed from the till; the fixture never deletes it.
    TdmKELV *sale = nullptr;
    std::unique_ptr<TMultiCurrencyTender> tender;
};

TEST_F(MultiCurrencyTender, DefaultCurrencyFirstThenTheOthersInOrder) {
    Filled(S("12.34"));
    EXPECT_EQ(Captions(), (QStringList{S("USD"), S("SGD"), S("RIEL"), S("-")}));

    // 12.34 x 0.2439 = 3.0097 -> 3.01; 12.34 x 0.3125 = 3.856 -> 3.86.
    EXPECT_EQ(Button(1).AmountText, S("3.01"));
    // The rate is foreign divided by local at the picture's four decimals: 1 / 4.10 = 0.24390
    // gives 0.2439, and 1 / 3.20 gives 0.3125.
    EXPECT_EQ(Button(1).RateText, S("0.2439"));
    EXPECT_EQ(Button(1).Hint, S("US DOLLAR"));
    // The hints carry the two master figures themselves, local 4.1 and foreign 1, not the quotient
    // shown as the rate.
    EXPECT_EQ(Button(1).LocalHint, S("4.1"));
    EXPECT_EQ(Button(1).RateHint, S("1"));
    EXPECT_EQ(Button(2).AmountText, S("3.86"));
    EXPECT_EQ(Button(2).RateText, S("0.3125"));
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Button(n).Enabled) << n;
}

TEST_F(MultiCurrencyTender, ForeignAmountNeverFallsACentShortOfTheDue) {
    // 1,234.56 x 0.2439 = 301.109 -> 301.11, but 301.11 x 4.10 = 1,234.551.
    Filled(S("1,234.56"));
    // One cent is added because 301.11 would pay less than the due; 301.12 x 4.10 = 1,234.592
    // covers it.
    EXPECT_EQ(Button(1).AmountText, S("301.12"));
}

TEST_F(MultiCurrencyTender, SecondChangeCurrencyRoundedByItsStepAndItsRateKept) {
    Filled(S("12.34"));
    // 12,340 riel to the nearest 100.
    EXPECT_EQ(Button(3).AmountText, S("12,300"));
    // The button drops the picture's empty decimals but keeps the thousands separator. The sale
    // gets the same rate as plain 1000, without the separator.
    EXPECT_EQ(Button(3).RateText, S("1,000"));
    EXPECT_TRUE(Button(3).ChangeFigures);
    EXPECT_EQ(sale->BalanceChangeRate, S("1000"));

    // The step is read from the sale at the next fill, so the same 12,340 riel now goes to the
    // nearest 1,000.
    sale->BalanceChangeRoundTo = S("1000");
    Filled(S("12.34"));
    EXPECT_EQ(Button(3).AmountText, S("12,000"));
}

struct OrderCase {
    const char *defaultCurrency;
    QStringList captions;
    const char *balanceChangeRate; // after the fill
};

// Covers a default that is already first in the master, one further down, and one the master
// lacks. EUR has no row here, so no button is reserved for it and the master order stands.
class ButtonOrder : public MultiCurrencyTender, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ButtonOrder, DefaultTakesButtonOneOrTheRowsFillFromOne) {
    Filled(S("12.34"), S(GetParam().defaultCurrency));
    EXPECT_EQ(Captions(), GetParam().captions);
    EXPECT_EQ(sale->BalanceChangeRate, S(GetParam().balanceChangeRate));
}

INSTANTIATE_TEST_SUITE_P(Defaults, ButtonOrder,
                         ::testing::Values(OrderCase{"SGD", {S("SGD"), S("USD"), S("RIEL"), S("-")}, "1000"},
                                           OrderCase{"EUR", {S("USD"), S("SGD"), S("RIEL"), S("-")}, "1000"},
                                           // The default currency is shown as an amount, and the
                                           // second change currency has no rate from the dialog.
                                           OrderCase{"RIEL", {S("RIEL"), S("USD"), S("SGD"), S("-")}, "1"}),
                         [](const auto &info) { return CaseName({S(info.param.defaultCurrency)}); });

TEST_F(MultiCurrencyTender, DefaultSecondChangeCurrencyShowsItsAmountUnrounded) {
    Filled(S("12.34"), S("RIEL"));
    // The ordinary amount picture applies, with two decimals and no separators, and the step of
    // 100 is left out; as a change figure the same amount would read 12,300.
    EXPECT_EQ(Button(1).AmountText, S("12340.00"));
    EXPECT_FALSE(Button(1).ChangeFigures);
}

// The added rows come after the three demo rows. With USD as default, EUR gets the last button and
// JPY none; with JPY as default it takes button 1, and the others move down until EUR drops out.
TEST_F(MultiCurrencyTender, RowsAfterTheFourthButtonAreNotShown) {
    AddCurrency("EUR", 4.50, 1);
    AddCurrency("JPY", 1, 35);
    Filled(S("10"));
    EXPECT_EQ(Captions(), (QStringList{S("USD"), S("SGD"), S("RIEL"), S("EUR")}));

    Filled(S("10"), S("JPY"));
    EXPECT_EQ(Captions(), (QStringList{S("JPY"), S("USD"), S("SGD"), S("RIEL")}));
}

TEST_F(MultiCurrencyTender, EmptyButtonCannotBePicked) {
    Filled(S("12.34"));
    const TCurrencyButton &empty = Button(4);
    EXPECT_FALSE(empty.Enabled);
    EXPECT_EQ(empty.AmountText, S("-"));
    EXPECT_EQ(empty.RateText, S("-"));
    // A marker that shows whether a refused pick still wrote to the sale.
    sale->MultiCurrencyCode = S("before");
    EXPECT_FALSE(tender->Pick(3));
    EXPECT_EQ(sale->MultiCurrencyCode, S("before"));
}

TEST_F(MultiCurrencyTender, PickWritesTheCurrencyIntoTheSale) {
    Filled(S("1,234.56"));
    ASSERT_TRUE(tender->Pick(2));
    EXPECT_EQ(sale->MultiCurrencyCode, S("RIEL"));
    // The sale gets the rounded figure without separators: 1,234.56 x 1000 = 1,234,560, to the
    // nearest 100 is 1,234,600.
    EXPECT_EQ(sale->MultiCurrencyAmount, S("1234600"));
    EXPECT_EQ(sale->MultiCurrencyRate, S("1"));
    EXPECT_EQ(sale->MultiCurrencyPerRate, S("1000"));
    EXPECT_EQ(sale->MultiCurrencyType, S("CAMBODIAN RIEL"));

    // A second pick on the same fill must replace all five fields, so nothing of the riel pick may
    // remain.
    ASSERT_TRUE(tender->Pick(0));
    EXPECT_EQ(sale->MultiCurrencyCode, S("USD"));
    EXPECT_EQ(sale->MultiCurrencyAmount, S("301.12"));
    EXPECT_EQ(sale->MultiCurrencyRate, S("4.1"));
    EXPECT_EQ(sale->MultiCurrencyPerRate, S("1"));
    EXPECT_EQ(sale->MultiCurrencyType, S("US DOLLAR"));
}

// A rate of 0, below 0, missing, or too small for the rate picture.
struct ZeroRateCase {
    const char *name;
    const char *column;
    // An empty QVariant is bound as SQL NULL, which stands for the missing rate.
    QVariant value;
};

class ZeroRate : public MultiCurrencyTender, public ::testing::WithParamInterface<ZeroRateCase> {};

TEST_P(ZeroRate, CurrencyShownDisabledAndNeverDividedBy) {
    // A column name cannot be a bound parameter, so it is put into the statement text; the value
    // is bound.
    App(S("UPDATE MAS_EXCHANGE SET %1 = ? WHERE M_CODE = 'SGD'").arg(S(GetParam().column)), {GetParam().value});
    Filled(S("12.34"));
    const TCurrencyButton &sgd = Button(2);
    EXPECT_EQ(sgd.Caption, S("SGD"));
    EXPECT_FALSE(sgd.Enabled);
    EXPECT_EQ(sgd.AmountText, S("-"));
    EXPECT_EQ(sgd.RateText, S("-"));
    EXPECT_FALSE(tender->Pick(1));
    // The other currencies are untouched by it.
    EXPECT_EQ(Button(3).AmountText, S("12,300"));
    // The pole's second line is the next currency that shows an amount.
    EXPECT_EQ(tender->PoleText(), S("USD") + QString(16, QLatin1Char(' ')) + S("3.01"));
}

// LocalNegative would give 1 / -3.2 = -0.3125. RoundsToZero has two valid figures, but 1 /
// 1,000,000 = 0.000001 is 0.0000 at four decimals and so counts as no rate.
INSTANTIATE_TEST_SUITE_P(Rates, ZeroRate,
                         ::testing::Values(ZeroRateCase{"LocalZero", "M_LOCAL", 0.0},
                                           ZeroRateCase{"ForeignZero", "M_FOREIGN", 0.0},
                                           ZeroRateCase{"LocalNegative", "M_LOCAL", -3.2},
                                           ZeroRateCase{"LocalNull", "M_LOCAL", QVariant()},
                                           ZeroRateCase{"RoundsToZero", "M_LOCAL", 1000000.0}),
                         [](const auto &info) { return std::string(info.param.name); });

// The sale gets 0 here, unlike the 1 it gets when the second change currency is the default or has
// no row at all.
TEST_F(MultiCurrencyTender, SecondChangeCurrencyWithoutRateLeavesNoRateToSplitBy) {
    App(S("UPDATE MAS_EXCHANGE SET M_LOCAL = 0 WHERE M_CODE = 'RIEL'"));
    Filled(S("12.34"));
    EXPECT_FALSE(Button(3).Enabled);
    EXPECT_EQ(sale->BalanceChangeRate, S("0"));
}

TEST_F(MultiCurrencyTender, PoleAndDisplayShowTheFirstTwoCurrencies) {
    // Without SGD, riel moves up to button 2 and so becomes the second currency on both displays.
    RemoveCurrency("SGD");
    Filled(S("12.34"));
    // The pads are the pole width of 20 less the length of each amount: 20 - 4 for 3.01 and 20 - 6
    // for 12,300. On the customer display the second line is indented by 10 blanks, the length of
    // "Total Due" and its blank.
    const QString pad16(16, QLatin1Char(' ')), pad14(14, QLatin1Char(' '));
    EXPECT_EQ(tender->PoleText(), S("USD") + pad16 + S("3.01\r\nRIEL") + pad14 + S("12,300"));
    EXPECT_EQ(tender->DisplayText(),
              S("Total Due USD 3.01") + payment::kChangeDisplaySplit + S("          RIEL 12,300"));
}

TEST_F(MultiCurrencyTender, SecondCurrencyOnTheDisplaysKeepsItsCents) {
    Filled(S("12.34"));
    EXPECT_EQ(tender->PoleText(),
              S("USD") + QString(16, QLatin1Char(' ')) + S("3.01\r\nSGD") + QString(16, QLatin1Char(' ')) + S("3.86"));
}

TEST_F(MultiCurrencyTender, FewerThanTwoCurrenciesShowOnlyWhatThereIs) {
    RemoveCurrency("SGD");
    RemoveCurrency("RIEL");
    Filled(S("12.34"));
    EXPECT_EQ(tender->PoleText(), S("USD") + QString(16, QLatin1Char(' ')) + S("3.01"));
    EXPECT_EQ(tender->DisplayText(), S("Total Due USD 3.01"));

    // With no rows left the fill still runs through: four empty buttons, empty texts rather than a
    // lone caption, and a rate of 1 in the sale.
    RemoveCurrency("USD");
    Filled(S("12.34"));
    EXPECT_EQ(Captions(), (QStringList{S("-"), S("-"), S("-"), S("-")}));
    EXPECT_EQ(tender->PoleText(), QString());
    EXPECT_EQ(tender->DisplayText(), QString());
    EXPECT_EQ(sale->BalanceChangeRate, S("1"));
}

// A due of zero does not disable a button; only a missing or unusable rate does.
TEST_F(MultiCurrencyTender, EmptyOrUnreadableDueCountsAsZero) {
    Filled(QString());
    EXPECT_EQ(Button(1).AmountText, S("0.00"));
    EXPECT_TRUE(Button(1).Enabled);
    Filled(S("abc"));
    EXPECT_EQ(Button(1).AmountText, S("0.00"));
}

TEST(MultiCurrencyShortcuts, ReadFromTheTenderKeySectionOnly) {
    TempDir dir;
    TIniFile kelv(dir.File(S("Kelv.ini")));
    EXPECT_EQ(payment::ReadMultiCurrencyShortcuts(kelv), (std::array<int, 4>{0, 0, 0, 0}));
    kelv.WriteInteger(S("TENDER FUNCTION KEY"), S("MultiCurrency2"), 117);
    // Text that is not a number reads as 0, the same as a missing key. The array counts from 0, so
    // MultiCurrency2 lands in element 1.
    kelv.WriteString(S("TENDER FUNCTION KEY"), S("MultiCurrency4"), S("F9"));
    EXPECT_EQ(payment::ReadMultiCurrencyShortcuts(kelv), (std::array<int, 4>{0, 117, 0, 0}));
}

} // namespace
