// Foreign currency settlement: the proposal for the amount due, the digits
// shifting in from the right, the conversion to local money, a currency with
// no usable rate, and the fields OK leaves on a payment row stored with the
// sale. Expected figures are worked out by hand.
#include "support/PaymentFixture.h"
#include "payment/ForeignCurrency.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <ostream>

using payment::TExchangeRate;
using payment::TForeignCurrency;

namespace {

// Works a currency object with hand-made rates first, then against the demo till's exchange rates
// and payment row. The due comes in as text, is proposed in foreign units as due x Foreign /
// Local, may be replaced key by key, and goes back to local money as tender x Local / Foreign.
// SetDueText comes before the keys, because both the proposal and the amount Erase brings back
// rest on it. The parameterised tests build a new object for each case, so no typed digits carry
// over. The sale tests end in Accept, which fills the foreign fields of the row or refuses and
// leaves them unset.
TExchangeRate Rate(const char *code, double local, double foreign) {
    TExchangeRate r;
    r.Code = QString::fromLatin1(code);
    r.Desc = r.Code + QStringLiteral(" NOTES");
    r.Local = local;
    r.Foreign = foreign;
    return r;
}

// ------------------------------------------------------------ proposal

struct ProposalCase {
    // Becomes part of the test's name through CaseName, so it has to differ from the other names
    // of the suite.
    const char *name;
    const char *due; // as the payment row shows it
    // Two sides of one rate: `local` in till money buys `foreign` units. 4.10 and 1 make a unit
    // worth 4.10; 1 and 1000 make a thousand units worth 1.00.
    double local, foreign;
    const char *proposal;
    const char *converted; // of the proposal
};
// googletest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the struct.
std::ostream &operator<<(std::ostream &os, const ProposalCase &c) { return os << c.name; }

class Proposal : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(Proposal, CoversTheDueAndConverts) {
    const ProposalCase &c = GetParam();
    // The single rate is in use without a call of Select, so the first row of the list is the
    // starting currency.
    TForeignCurrency fc({Rate("XXX", c.local, c.foreign)});
    fc.SetDueText(QString::fromLatin1(c.due));
    ASSERT_TRUE(fc.Ready()) << fc.Refusal().toStdString();
    EXPECT_EQ(fc.ProposalText(), QString::fromLatin1(c.proposal));
    // Until a key is pressed the tender is the proposal itself.
    EXPECT_EQ(fc.TenderText(), QString::fromLatin1(c.proposal));
    EXPECT_EQ(fc.ConvertedText(), QString::fromLatin1(c.converted));
    EXPECT_GE(fc.Converted(), fc.Due()) << "the proposal is never worth less than the due";
}

// Rounding happens on the way out and again on the way back. For 1,234.50 at 3.20 the added cent
// gives 385.79, and 385.79 x 3.20 = 1234.528 shows as 1234.53. With 41 for 10, 100.01 x 10 / 41 =
// 24.3927 is cut to 24.39, falls short and is raised to 24.40.
INSTANTIATE_TEST_SUITE_P(ForeignCurrency, Proposal,
                         ::testing::Values(
                             // 24.39 x 4.10 = 99.999, below the due: a cent more.
                             ProposalCase{"RoundedDownGetsACentMore", "100.00", 4.10, 1, "24.40", "100.04"},
                             ProposalCase{"ExactRateNoCentMore", "41.00", 4.10, 1, "10.00", "41.00"},
                             ProposalCase{"RefundDueTakenAsAbsolute", "-100.00", 4.10, 1, "24.40", "100.04"},
                             // 1234.50 / 3.20 = 385.78125 -> 385.78, worth 1234.496.
                             ProposalCase{"CommasInTheDue", "1,234.50", 3.20, 1, "385.79", "1234.53"},
                             ProposalCase{"ManyUnitsToTheLocal", "100.00", 1, 1000, "100000.00", "100.00"},
                             // 41 local for 10 foreign is 4.10 for 1: 24.39 is worth 99.999, short
                             // of 100.01, so the rate's both sides decide the cent.
                             ProposalCase{"RateForTenUnitsUsesBothSides", "100.01", 41, 10, "24.40", "100.04"},
                             ProposalCase{"DueRoundedHalfAwayFromZero", "10.005", 1, 1, "10.01", "10.01"},
                             ProposalCase{"NothingDue", "0.00", 4.10, 1, "0.00", "0.00"},
                             ProposalCase{"DueThatIsNoNumberIsNothing", "abc", 4.10, 1, "0.00", "0.00"}),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// ------------------------------------------------------------ keys

struct KeysCase {
    const char *name;
    const char *due;
    double local, foreign;
    const char *keys;      // digits; B is Backspace/Delete
    const char *shown;     // the tender text after each key, "|" between
    const char *converted; // after the last key
};
std::ostream &operator<<(std::ostream &os, const KeysCase &c) { return os << c.name; }

class Keys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(Keys, TenderTextAfterEachKey) {
    const KeysCase &c = GetParam();
    TForeignCurrency fc({Rate("XXX", c.local, c.foreign)});
    fc.SetDueText(QString::fromLatin1(c.due));
    QStringList shown;
    // Looping over a std::string leaves out the terminating null, which a loop over the array
    // itself would pass on as a key.
    for (const char k : std::string(c.keys)) {
        if (k == 'B')
            fc.Erase();
        else
            fc.Digit(k - '0');
        // Taken after each key, so a wrong step in between fails the case even when the last text
        // is right.
        shown << fc.TenderText();
    }
    EXPECT_EQ(shown.join(QLatin1Char('|')), QString::fromLatin1(c.shown));
    EXPECT_EQ(fc.ConvertedText(), QString::fromLatin1(c.converted));
}

INSTANTIATE_TEST_SUITE_P(
    ForeignCurrency, Keys,
    ::testing::Values(
        KeysCase{"DigitsShiftInFromTheRight", "100.00", 4.10, 1, "5372", "0.05|0.53|5.37|53.72", "220.25"},
        KeysCase{"BackspaceBringsTheProposalBack", "100.00", 4.10, 1, "53B", "0.05|0.53|24.40", "100.04"},
        KeysCase{"DigitAfterBackspaceStartsAgain", "100.00", 4.10, 1, "5B7", "0.05|24.40|0.07", "0.29"},
        KeysCase{"LeadingZerosStayZero", "100.00", 4.10, 1, "007", "0.00|0.00|0.07", "0.29"},
        // A proposal of 20,000,000 riel is above the key limit; the first
        // digit replaces it, so the keys still work.
        KeysCase{"LargeProposalDoesNotLockTheKeys", "20000.00", 1, 1000, "12", "0.01|0.12", "0.00"},
        KeysCase{"DigitsAboveTheLimitAreIgnored", "1.00", 1, 1, "12345678995",
                 "0.01|0.12|1.23|12.34|123.45|1234.56|12345.67|123456.78|1234567.89|12345678.99|12345678.99",
                 "12345678.99"}),
    [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// A point in the input does not count: "5.372" is read as the digits 5372 and the point is set
// again before the last two. Two digits alone come back as they are, without a leading "0.".
TEST(ForeignCurrencyText, TwoLastDigitsAreTheDecimals) {
    EXPECT_EQ(TForeignCurrency::Normalised(QStringLiteral("5.372")), QStringLiteral("53.72"));
    EXPECT_EQ(TForeignCurrency::Normalised(QStringLiteral("100")), QStringLiteral("1.00"));
    EXPECT_EQ(TForeignCurrency::Normalised(QStringLiteral("05")), QStringLiteral("05"));
}

// ------------------------------------------------------------ unusable rates

struct BadRateCase {
    const char *name;
    double local, foreign;
};
std::ostream &operator<<(std::ostream &os, const BadRateCase &c) { return os << c.name; }

class UnusableRate : public ::testing::TestWithParam<BadRateCase> {};

TEST_P(UnusableRate, IsNeverDividedByAndGivesNoProposal) {
    const BadRateCase &c = GetParam();
    // The good rate stands first, so the object is ready before the bad one is chosen.
    TForeignCurrency fc({Rate("USD", 4.10, 1), Rate("BAD", c.local, c.foreign)});
    fc.SetDueText(QStringLiteral("100.00"));
    ASSERT_TRUE(fc.Ready());
    // A refused Select still moves the choice: the refusal names the bad currency and the dollar
    // tender disappears, so no amount is left showing under the wrong currency.
    EXPECT_FALSE(fc.Select(1));
    EXPECT_FALSE(fc.Ready());
    EXPECT_TRUE(fc.Refusal().contains(QStringLiteral("BAD NOTES"))) << fc.Refusal().toStdString();
    EXPECT_TRUE(fc.TenderText().isEmpty());
    EXPECT_TRUE(fc.ConvertedText().isEmpty());
    EXPECT_FALSE(fc.Digit(5));
    // Erase elsewhere restores the proposal; here there is none, and the dollar's 24.40 must not
    // come back.
    fc.Erase();
    EXPECT_TRUE(fc.TenderText().isEmpty());
    // The due outlives the refused currency: 24.40 is worked out again without a second
    // SetDueText.
    EXPECT_TRUE(fc.Select(0)) << "another currency can still be chosen";
    EXPECT_EQ(fc.TenderText(), QStringLiteral("24.40"));
}

// Both sides act as divisor, Local for the proposal and Foreign for the conversion, so a zero in
// either makes the rate unusable. A negative side divides without error but would turn the sign,
// and is refused too.
INSTANTIATE_TEST_SUITE_P(ForeignCurrency, UnusableRate,
                         ::testing::Values(BadRateCase{"LocalZero", 0, 1}, BadRateCase{"ForeignZero", 3.2, 0},
                                           BadRateCase{"BothZero", 0, 0}, BadRateCase{"LocalNegative", -4.1, 1}),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// There is no currency to name here, yet Refusal must still give the cashier a text.
TEST(ForeignCurrencyList, EmptyTableIsNeverReady) {
    TForeignCurrency fc({});
    fc.SetDueText(QStringLiteral("10.00"));
    EXPECT_FALSE(fc.Ready());
    EXPECT_FALSE(fc.Digit(1));
    EXPECT_FALSE(fc.Refusal().isEmpty());
}

// ------------------------------------------------------------ on the demo till

class ForeignCurrencyOnSale : public PaymentFixture {
protected:
    TDataSet &Row() { return till->sale->tblsPymt; }
    // Select takes a position, and looking it up by code keeps the tests independent of the order
    // of the list.
    int IndexOf(const TForeignCurrency &fc, const char *code) {
        for (size_t i = 0; i < fc.Rates().size(); ++i)
            if (fc.Rates()[i].Code == QLatin1String(code)) return int(i);
        return -1;
    }
    // Queries the table instead of the dataset, so it shows what was really stored. The column
    // name is put into the text because SQL cannot bind it as a parameter; the transaction number
    // is bound.
    QVariant Stored(const char *column, int trans) {
        return Front(QStringLiteral("Select %1 from POS_PAYMENT Where PYMT_TRANSNO = ?").arg(QLatin1String(column)),
                     {trans});
    }
};

TEST_F(ForeignCurrencyOnSale, ReadsTheDemoRatesByCode) {
    const auto rates = payment::ReadExchangeRates();
    // An assertion, not an expectation: the lines below index the list and must not run on a
    // shorter one.
    ASSERT_EQ(rates.size(), 3u);
    EXPECT_EQ(rates[0].Code, QStringLiteral("RIEL"));
    EXPECT_EQ(rates[1].Code, QStringLiteral("SGD"));
    EXPECT_EQ(rates[2].Code, QStringLiteral("USD"));
    EXPECT_EQ(rates[2].Desc, QStringLiteral("US DOLLAR"));
    EXPECT_DOUBLE_EQ(rates[2].Local, 4.10);
    EXPECT_DOUBLE_EQ(rates[0].Foreign, 1000);
}

TEST_F(ForeignCurrencyOnSale, OkWritesTheSevenFieldsToTheStoredPaymentRow) {
    SaleOf(100.00);
    TForeignCurrency fc(payment::ReadExchangeRates());
    // The due is read from the payment row's own text, so its format is tested along with the
    // value.
    fc.SetDueText(PymtText("PYMT_PAYAMT"));
    ASSERT_EQ(fc.Due(), Currency::FromString(QStringLiteral("100.00"))) << PymtText("PYMT_PAYAMT").toStdString();
    ASSERT_TRUE(fc.Select(IndexOf(fc, "USD")));
    for (int d : {2, 5, 0, 0}) fc.Digit(d);
    ASSERT_EQ(fc.TenderText(), QStringLiteral("25.00"));
    ASSERT_EQ(fc.ConvertedText(), QStringLiteral("102.50"));

    // Browsing: OK puts the row in edit itself.
    Row().FieldByName("PYMT_PAYBYCODE")->SetAsString(QStringLiteral("CS"));
    Row().FieldByName("PYMT_MASTCODE")->SetAsString(QStringLiteral("CS"));
    Row().Post();
    ASSERT_EQ(Row().State(), TDataSetState::dsBrowse);
    ASSERT_TRUE(fc.Accept(Row())) << Messages().toStdString();
    EXPECT_EQ(Row().State(), TDataSetState::dsEdit);
    // Accept fills the foreign fields but leaves the row unposted in edit; the amount paid is set
    // here, before the Post that stores them together.
    Row().FieldByName("PYMT_PAYAMT")->SetAsString(fc.ConvertedText());
    Row().Post();
    const int trans = till->Write();

    EXPECT_EQ(Stored("PYMT_FORCUR", trans).toString(), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(Stored("PYMT_FORCURTENDER", trans).toDouble(), 25.00);
    // The stored rate is the Local side, and PYMT_FORCURPERFORRATE holds the Foreign side. Both
    // are needed to repeat the conversion: 25.00 x 4.10 / 1 = 102.50.
    EXPECT_DOUBLE_EQ(Stored("PYMT_FORCURRATE", trans).toDouble(), 4.10);
    EXPECT_DOUBLE_EQ(Stored("PYMT_FORCONVERT", trans).toDouble(), 102.50);
    EXPECT_EQ(Stored("PYMT_FORCURTYPE", trans).toString(), QStringLiteral("US DOLLAR"));
    EXPECT_DOUBLE_EQ(Stored("PYMT_FORCURPERFORRATE", trans).toDouble(), 1);
    EXPECT_EQ(Stored("PYMT_FORCURCODE", trans).toString(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(Stored("PYMT_PAYAMT", trans).toDouble(), 102.50);
}

TEST_F(ForeignCurrencyOnSale, ConvertedAmountAboveTheLimitIsRefusedAndNothingWritten) {
    SaleOf(100.00);
    // 1 foreign is worth 100 local: 9,999,999.99 of it is far above 99,000,000.
    TForeignCurrency fc({Rate("GLD", 100, 1)});
    fc.SetDueText(QStringLiteral("100.00"));
    // Nine digits stay within the key limit, so it is the converted amount that Accept refuses.
    for (int d : {9, 9, 9, 9, 9, 9, 9, 9, 9}) fc.Digit(d);
    ASSERT_EQ(fc.TenderText(), QStringLiteral("9999999.99"));
    EXPECT_FALSE(fc.Accept(Row()));
    EXPECT_TRUE(Messages().contains(QStringLiteral("Invalid Amount !"))) << Messages().toStdString();
    // An untouched row may hold a blank or "F" here; what matters is that it was not marked as
    // foreign.
    EXPECT_TRUE(PymtText("PYMT_FORCUR").trimmed().isEmpty() || PymtText("PYMT_FORCUR") == QStringLiteral("F"));
    EXPECT_DOUBLE_EQ(Pymt("PYMT_FORCURTENDER"), 0);
}

TEST_F(ForeignCurrencyOnSale, ZeroRateInTheMasterIsRefusedOnOk) {
    // The rate is changed before ReadExchangeRates, because the currency object works on the list
    // it was given.
    App(QStringLiteral("Update MAS_EXCHANGE Set M_LOCAL = ? Where M_CODE = ?"), {0, QStringLiteral("SGD")});
    SaleOf(100.00);
    TForeignCurrency fc(payment::ReadExchangeRates());
    fc.SetDueText(QStringLiteral("100.00"));
    EXPECT_FALSE(fc.Select(IndexOf(fc, "SGD")));
    // Accept is tried although Select failed: the choice stays on the bad currency, so the refusal
    // names it and no other rate is used instead.
    EXPECT_FALSE(fc.Accept(Row()));
    EXPECT_TRUE(Messages().contains(QStringLiteral("SINGAPORE DOLLAR has no exchange rate")))
        << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Pymt("PYMT_FORCURTENDER"), 0);
    EXPECT_TRUE(PymtText("PYMT_FORCURCODE").isEmpty());
}

} // namespace
