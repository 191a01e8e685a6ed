// The tender screen's amount entry in a picked currency on the demo till:
// the keys typed into the memo, its conversion into the till's money by the
// picked rate and the type's cash rounding, the foreign tender written into
// the payment row, the type list while a foreign currency is picked, and a
// missing rate that is never divided by.
#include "support/PaymentFixture.h"
#include "payment/Conclusion.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Follows an amount from the picked currency to the stored payment row. Pick fills the currency
// fields of the sale and tells the screen; AmountKey or MultiCurrencyMemoChanged then changes the
// memo, and its conversion lands in both ConvertText and the screen's AmountText. The payment type
// in force decides the rounding, so a memo of 24.40 gives 100.04 by card and 100.05 in cash. Enter
// writes the foreign fields and hands over to TConclusion, or throws when the rate gives no amount
// to pay.
QString L(const char *text) { return QString::fromLatin1(text); }

class MultiCurrencyFixture : public PaymentFixture {
protected:
    // A sale of `net` with the multi-currency change on and the tender
    // screen open on it.
    void OpenMulti(double net) {
        // Switched on before SaleOf, so that the tender screen opens with the multi-currency
        // change already in force.
        till->sale->Settings.MultiCurrencyChange = true;
        SaleOf(net);
    }
    // What the multi-currency dialog leaves when the cashier picks a
    // currency (the rates as the exchange master holds them), then the
    // screen's switch to the memo.
    void Pick(const char *code, const char *amount, const char *local, const char *foreign,
              const char *type = "US DOLLAR") {
        // All the fields are set before MultiCurrencyPicked, which builds the memo from them. They
        // are texts, so a rate can also be empty or unreadable, as the missing rate cases need.
        TdmKELV &s = *till->sale;
        s.MultiCurrencyCode = L(code);
        s.MultiCurrencyAmount = L(amount);
        s.MultiCurrencyRate = L(local);
        s.MultiCurrencyPerRate = L(foreign);
        s.MultiCurrencyType = L(type);
        screen->MultiCurrencyPicked();
    }
    void Keys(const char *keys) {
        // AmountKey must answer true even for a key that changes nothing, such as the point or a
        // digit above the limit: the memo has dealt with it.
        for (const char *k = keys; *k; ++k) EXPECT_TRUE(screen->AmountKey(QChar::fromLatin1(*k))) << *k;
    }
    // Returned by reference, so a test reads the state the screen itself works on.
    payment::TMultiCurrencyEntry &Entry() { return screen->MultiCurrency(); }
};

// ---------------------------------------------------------------- keys

struct KeyCase {
    const char *name;
    const char *code; // RIEL is the second change currency: whole figures
    const char *picked, *local, *foreign;
    const char *keys;
    const char *memo, *convert;
};
// googletest finds this by the type of its argument, so it has to stay in the namespace of
// KeyCase.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class MultiCurrencyKeys : public MultiCurrencyFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MultiCurrencyKeys, TypeIntoTheMemoAndConvert) {
    const KeyCase &c = GetParam();
    OpenMulti(100.04);
    Choose(L("Credit Card")); // no cash rounding: the convert is the plain conversion
    // The pick comes after the type is chosen, so choosing the type cannot disturb the picked
    // amount.
    Pick(c.code, c.picked, c.local, c.foreign);
    Keys(c.keys);
    EXPECT_EQ(Entry().MemoText, L(c.memo));
    EXPECT_EQ(Entry().ConvertText, L(c.convert));
    EXPECT_EQ(screen->AmountText, L(c.convert)) << "the amount edit shows the converted amount";
}

// Converted amounts are rounded to the cent: 0.15 x 4.10 = 0.615 gives 0.62, and 1234 riel / 1000
// = 1.234 gives 1.23. The limit looks at the memo before the key: 9999999.99 still takes a 9 and
// becomes 99999999.99, after which the remaining keys are dropped. Counted in whole figures,
// 12,345,678 is likewise the last amount reached, and the 9 is lost.
INSTANTIATE_TEST_SUITE_P(
    Demo, MultiCurrencyKeys,
    ::testing::Values(
        // Digits shift in from the right as cents; the first key replaces the proposal.
        KeyCase{"CentsShiftIn", "USD", "24.40", "4.10", "1", "2440", "24.40", "100.04"},
        KeyCase{"OneCent", "USD", "24.40", "4.10", "1", "1", "0.01", "0.04"},
        KeyCase{"ThousandsTypedInCents", "USD", "24.40", "4.10", "1", "123456", "1234.56", "5061.70"},
        KeyCase{"ProposalReplacedNotExtended", "SGD", "31.27", "3.20", "1", "5", "0.05", "0.16"},
        KeyCase{"PointIsDropped", "USD", "24.40", "4.10", "1", "1.5", "0.15", "0.62"},
        // Above 9,999,999.99 further keys are dropped.
        KeyCase{"LimitSwallowsKeys", "USD", "24.40", "4.10", "1", "9999999999999", "99999999.99", "409999999.96"},
        // The change currency is counted in whole figures under its picture.
        KeyCase{"WholeFiguresReplaceTheProposal", "RIEL", "410000", "1", "1000", "50000", "50,000", "50.00"},
        KeyCase{"WholeFiguresAppend", "RIEL", "410000", "1", "1000", "1234", "1,234", "1.23"},
        KeyCase{"WholeFiguresLimit", "RIEL", "410000", "1", "1000", "123456789", "12,345,678", "12345.68"}),
    [](const auto &info) { return CaseName({L(info.param.name)}); });

TEST_F(MultiCurrencyFixture, TheMemoShowsThePickUnderTheCurrencysCaption) {
    OpenMulti(100.04);
    // References into the view double, bound before the pick; they show whatever the screen writes
    // there later.
    const QString &caption = doubles.View.MemoCaption;
    const QString &memo = doubles.View.Memo;
    // The type text stays at its default "US DOLLAR", so the RIEL expected in the caption has to
    // come from the code.
    Pick("RIEL", "410200", "1", "1000");
    EXPECT_EQ(caption, L("TOTAL RIEL"));
    EXPECT_EQ(memo, L("410,200"));
    // By the rate 410,200 riel would be 410.20. The 100.05 is the due of 100.04 rounded to 0.05,
    // which shows that the pick alone converts nothing.
    EXPECT_EQ(Entry().ConvertText, L("100.05")) << "the convert keeps the due until the cashier types";
}

TEST_F(MultiCurrencyFixture, DeleteShowsThePickedAmountAgain) {
    OpenMulti(100.04);
    Choose(L("Credit Card"));
    Pick("USD", "24.40", "4.10", "1");
    Keys("5");
    ASSERT_EQ(Entry().MemoText, L("0.05"));
    // The key takes back the whole typed amount, not one digit, and the converted amount follows
    // it.
    screen->DeleteKey();
    EXPECT_EQ(Entry().MemoText, L("24.40"));
    EXPECT_EQ(screen->AmountText, L("100.04"));
    // A payment row is being inserted meanwhile; it must stay in that state, since only the amount
    // is taken back.
    EXPECT_EQ(till->sale->tblsPymt.State(), TDataSetState::dsInsert) << "the tender itself is not started again";
}

// ---------------------------------------------------------------- conversion

struct ConvertCase {
    const char *name;
    const char *type; // highlighted payment type
    const char *typed, *memo, *convert;
};
void PrintTo(const ConvertCase &c, std::ostream *os) { *os << c.name; }

class MultiCurrencyConvert : public MultiCurrencyFixture, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(MultiCurrencyConvert, TheMemoConvertsByTheRateAndTheTypesRounding) {
    const ConvertCase &c = GetParam();
    OpenMulti(100.04);
    ASSERT_TRUE(screen->SelectCaption(L(c.type)));
    // The picked 20.00 differs from the memo expected in the cases, so a memo left unchanged by
    // the typing would fail.
    Pick("USD", "20.00", "4.10", "1");
    screen->MultiCurrencyMemoChanged(L(c.typed));
    EXPECT_EQ(Entry().MemoText, L(c.memo));
    EXPECT_EQ(Entry().ConvertText, L(c.convert));
    EXPECT_TRUE(Entry().Message.isEmpty()) << Entry().Message.toStdString();
}

// The conversion is rounded to the cent first and to 0.05 for cash afterwards: 24.40 x 4.10 =
// 100.04 goes up to 100.05, while 24.39 x 4.10 = 99.999 becomes 100.00.
INSTANTIATE_TEST_SUITE_P(Demo, MultiCurrencyConvert,
                         ::testing::Values(ConvertCase{"Card", "Credit Card", "24.40", "24.40", "100.04"},
                                           // Cash is rounded to the nearest 0.05.
                                           ConvertCase{"CashRounded", "Cash", "24.40", "24.40", "100.05"},
                                           ConvertCase{"CashRoundedDown", "Cash", "24.39", "24.39", "100.00"},
                                           // Typed without a point, the last two digits are the cents.
                                           ConvertCase{"TypedWithoutPoint", "Credit Card", "2440", "24.40", "100.04"},
                                           ConvertCase{"PointMisplaced", "Credit Card", "2.440", "24.40", "100.04"}),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

TEST_F(MultiCurrencyFixture, ACashProposalKeepsThePickedAmountInTheMemo) {
    OpenMulti(100.04);
    Pick("SGD", "31.27", "3.20", "1", "SINGAPORE DOLLAR");
    // Here the type is chosen after the pick. That proposes the due in till money, 100.04 rounded
    // to 100.05, and the proposal must not overwrite the memo, which counts in the other currency.
    Choose(L("Cash"));
    EXPECT_EQ(screen->AmountText, L("100.05"));
    EXPECT_EQ(Entry().MemoText, L("31.27")) << "the till's money is no amount in dollars of Singapore";
    EXPECT_EQ(till->sale->MultiCurrencyAmount, L("31.27"));
    EXPECT_EQ(Entry().ConvertText, L("100.05")) << "31.27 x 3.20 = 100.06, cash to 0.05";
}

// ---------------------------------------------------------------- missing rate

struct RateCase {
    const char *name;
    const char *local, *foreign;
};
void PrintTo(const RateCase &c, std::ostream *os) { *os << c.name; }

class MissingRate : public MultiCurrencyFixture, public ::testing::WithParamInterface<RateCase> {};

TEST_P(MissingRate, IsNeverDividedByAndNothingIsPaid) {
    OpenMulti(100.04);
    Choose(L("Cash"));
    const QString &message = doubles.View.ConvertMessage;
    Pick("SGD", "31.27", GetParam().local, GetParam().foreign, "SINGAPORE DOLLAR");
    // The keys still work without a rate: the memo takes the digits, and just the conversion stays
    // empty.
    Keys("3127");
    EXPECT_EQ(Entry().MemoText, L("31.27"));
    EXPECT_TRUE(Entry().ConvertText.isEmpty());
    EXPECT_TRUE(message.contains(L("SGD"))) << message.toStdString();
    EXPECT_TRUE(screen->AmountText.isEmpty()) << "no amount is left to pay with";

    // Enter has to throw, and with the text already shown beside the conversion; if it returns,
    // ADD_FAILURE reports the case.
    try {
        screen->Enter();
        ADD_FAILURE() << "the tender was taken without a rate";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), message);
    }
    EXPECT_NE(PymtText("PYMT_FORCUR"), L("T"));
    // Null, not zero: the field was not written at all, so the refusal comes before the foreign
    // tender is recorded.
    EXPECT_TRUE(till->sale->tblsPymt.FieldByName("PYMT_FORCURTENDER")->IsNull());
    EXPECT_EQ(till->sale->tblsPymt.RecordCount(), 0) << "no payment stored";
}

// Either side of the rate can be the missing one. An empty or unreadable text counts as no rate,
// just like zero, and a negative side is refused as well.
INSTANTIATE_TEST_SUITE_P(Demo, MissingRate,
                         ::testing::Values(RateCase{"ZeroPerRate", "3.20", "0"}, RateCase{"EmptyPerRate", "3.20", ""},
                                           RateCase{"ZeroLocalRate", "0", "1"},
                                           RateCase{"UnreadablePerRate", "3.20", "one"},
                                           RateCase{"NegativePerRate", "3.20", "-1"}),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

// ---------------------------------------------------------------- type list

TEST_F(MultiCurrencyFixture, AForeignCurrencyTakesOnlyTheFirstType) {
    OpenMulti(100.04);
    Pick("SGD", "31.27", "3.20", "1", "SINGAPORE DOLLAR");
    // Cleared so that the text checked below comes from the move in the list and not from opening
    // the sale.
    script.Clear();
    ASSERT_TRUE(screen->SelectCaption(L("Credit Card")));
    // SelectCaption just sets the highlight; the check is made in ListHighlightMoved, which
    // answers false and puts the highlight back on Cash.
    EXPECT_FALSE(screen->ListHighlightMoved());
    EXPECT_EQ(script.LastText(), L("Only accept Cash"));
    EXPECT_EQ(screen->Current()->Caption, L("Cash"));

    // The till's own currency may be paid by any type.
    till->sale->MultiCurrencyCode = L("USD");
    script.Clear();
    ASSERT_TRUE(screen->SelectCaption(L("Credit Card")));
    EXPECT_TRUE(screen->ListHighlightMoved());
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(screen->Current()->Caption, L("Credit Card"));
}

TEST_F(MultiCurrencyFixture, WithTheChangeOffTheListTakesEveryType) {
    SaleOf(100.04);
    // A foreign code left in the sale must have no effect while the change is off: the card is
    // accepted and the digit does not reach the memo.
    till->sale->MultiCurrencyCode = L("SGD");
    ASSERT_TRUE(screen->SelectCaption(L("Credit Card")));
    EXPECT_TRUE(screen->ListHighlightMoved());
    EXPECT_EQ(screen->AmountText, L("100.04"));
    EXPECT_TRUE(screen->AmountKey(QLatin1Char('5')));
    EXPECT_TRUE(Entry().MemoText.isEmpty()) << "keys go to the amount edit";
}

// ---------------------------------------------------------------- recorded tender

class ForeignTenderStored : public MultiCurrencyFixture {};

TEST_F(ForeignTenderStored, TheRowHoldsTheForeignTenderAndTheConvertedAmount) {
    OpenMulti(100.04);
    payment::TConclusion conclusion(*screen);
    conclusion.Settings.CustCalculate = false;
    Pick("SGD", "31.27", "3.20", "1", "SINGAPORE DOLLAR");
    Keys("3130");
    ASSERT_EQ(Entry().MemoText, L("31.30"));
    ASSERT_EQ(Entry().ConvertText, L("100.15")) << "31.30 x 3.20 = 100.16, cash to 0.05";

    ASSERT_EQ(screen->Enter(), payment::TPaymentScreen::TAfterEnter::Conclude);
    // Checked between Enter and Run, while the row is still the current one, because the
    // conclusion goes on to store it and finish the sale.
    EXPECT_EQ(PymtText("PYMT_FORCUR"), L("T")) << "written before the type is applied";
    ASSERT_EQ(conclusion.Run(), payment::TConclusion::TResult::Completed)
        << script.Texts().join(L(" | ")).toStdString();

    const int trans = conclusion.SaleTransNo;
    auto stored = [&](const char *column) {
        return Front(L("Select ") + L(column) + L(" from POS_PAYMENT Where PYMT_TRANSNO = ?"), {trans});
    };
    // With a single row for the transaction, the one-column queries below cannot pick up another
    // payment.
    EXPECT_EQ(Front(L("Select count(*) from POS_PAYMENT Where PYMT_TRANSNO = ?"), {trans}).toInt(), 1);
    EXPECT_EQ(stored("PYMT_FORCUR").toString(), L("T"));
    EXPECT_EQ(stored("PYMT_FORCURCODE").toString(), L("SGD"));
    EXPECT_EQ(stored("PYMT_FORCURTYPE").toString(), L("SINGAPORE DOLLAR"));
    // Compared within a tolerance, since amounts such as 31.30 have no exact binary form.
    EXPECT_NEAR(stored("PYMT_FORCURTENDER").toDouble(), 31.30, 1e-9);
    EXPECT_NEAR(stored("PYMT_FORCURRATE").toDouble(), 3.20, 1e-9);
    EXPECT_NEAR(stored("PYMT_FORCURPERFORRATE").toDouble(), 1, 1e-9);
    // The converted amount is stored after cash rounding, 100.15 and not 100.16, and so equals the
    // amount paid. Multiplying the stored tender by the stored rate therefore need not give it
    // exactly.
    EXPECT_NEAR(stored("PYMT_FORCONVERT").toDouble(), 100.15, 1e-9);
    EXPECT_NEAR(stored("PYMT_PAYAMT").toDouble(), 100.15, 1e-9);
}

TEST_F(ForeignTenderStored, TheTillsOwnCurrencyRecordsNoForeignTender) {
    OpenMulti(100.04);
    Choose(L("Credit Card"));
    // At a rate of 1 for 1 the 24.40 typed converts to itself.
    Pick("USD", "24.40", "1", "1");
    Keys("2440");
    // Called directly, without Enter, so the empty fields below show that this step itself skips
    // the till's own currency, although a memo amount and a rate are present.
    screen->RecordForeignTender();
    EXPECT_TRUE(PymtText("PYMT_FORCUR").isEmpty());
    EXPECT_TRUE(PymtText("PYMT_FORCURCODE").isEmpty());
    EXPECT_EQ(screen->AmountText, L("24.40"));
}

} // namespace
