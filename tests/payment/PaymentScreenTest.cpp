// The tender screen's logic on the demo till: the payment-type list and its
// copy in the front database, the amount proposed for each type, the amount
// keys of a cash register, several payments and Escape.
#include "support/PaymentFixture.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using payment::TStoredPayment;

// Drives the tender screen from a demo sale and reads the result back in three places: the
// screen's own state, the payment row in the till's cache and the front database. Tests that need
// other type settings change MAS_PAYMENT through App first. SaleOf then makes the sale, after
// which the screen can be used. Choose, AmountKey, DeleteKey and CloseScreen move the tender on
// from there.
class PaymentScreenTest : public PaymentFixture {};

// Separates what the list shows from what is copied. The added SX type has pay type S+ and stays
// out of the captions, while the front table still counts it: three visible types and one hidden
// make four.
TEST_F(PaymentScreenTest, ListsTheStoresTypesInOrderAndCopiesEveryTypeToTheFront) {
    App(QStringLiteral(
        "Insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_SEQNO) values ('SX', 'Hidden', 'S+', 4)"));
    SaleOf(1.50, 1.72);
    QStringList captions;
    for (const auto &it : screen->Items()) captions << it.Caption;
    EXPECT_EQ(captions, QStringList({"Cash", "Credit Card", "Cash Voucher"}));
    EXPECT_EQ(Front(QStringLiteral("Select count(*) from MAS_PAYMENT")).toInt(), 4) << "the hidden type is copied";
    // The front row joins a number and the caption with a bar. For CR the number is 2, which is
    // also its place in the list.
    EXPECT_EQ(Front(QStringLiteral("Select M_ODESC from MAS_PAYMENT Where M_CODE = 'CR'")).toString(),
              QStringLiteral("2|Credit Card"));
    // The joined text is compared whole, so a change in the order, the separators or the decimals
    // of its parts fails here.
    EXPECT_EQ(screen->Items()[0].ObjectText(), QStringLiteral("T,N,0.05,0.00,0.05,Cash"));

    // A store with a list of its own sees only those types.
    App(QStringLiteral("Insert into MAS_PAYMENT_STORE (M_STORE, M_CODE) values ('S01', 'VC')"));
    // Cash goes in after the voucher but is still expected first, so the order of the store's rows
    // does not decide the order of the list.
    App(QStringLiteral("Insert into MAS_PAYMENT_STORE (M_STORE, M_CODE) values ('S01', 'CS')"));
    // Items() is already filled for the sale. Loading again replaces the list, so it shrinks from
    // three entries to two instead of growing.
    screen->LoadPaymentTypes(QStringLiteral("S01"));
    // Stops on a wrong size, because the next two lines index the list.
    ASSERT_EQ(screen->Items().size(), 2u);
    EXPECT_EQ(screen->Items()[0].Caption, QStringLiteral("Cash"));
    EXPECT_EQ(screen->Items()[1].Caption, QStringLiteral("Cash Voucher"));
}

// The lines of 1.50 and 1.72 make 3.22. The row keeps that figure, the proposed text is the
// nearest 0.05, which is 3.20, and the balance is the full due with a minus sign because nothing
// is paid yet.
TEST_F(PaymentScreenTest, StartStateHasOneNewRowTheDefaultTypeAndTheDueAmount) {
    SaleOf(1.50, 1.72);
    // A row being inserted is not counted until it is posted, so this state and the count of 0
    // below hold together.
    EXPECT_EQ(till->sale->tblsPymt.State(), TDataSetState::dsInsert) << "one new row";
    EXPECT_EQ(till->sale->tblsPymt.RecordCount(), 0) << "and none stored";
    EXPECT_EQ(screen->Current()->Caption, QStringLiteral("Cash")) << "first type without a default";
    EXPECT_NEAR(Pymt("PYMT_PAYAMT"), 3.22, 1e-9) << "the row holds the unrounded due";
    EXPECT_EQ(screen->AmountText, QStringLiteral("3.20")) << "cash proposes the rounded due";
    EXPECT_EQ(screen->BalanceText(), QStringLiteral("-3.22"));
}

// One rounding rule and its result: net is the due, method and step go into the CS row, and
// proposed is the exact text with its two decimals.
struct ProposalCase {
    const char *name;
    double net;
    const char *method;
    double step;
    const char *proposed;
};

class ProposalRounding : public PaymentFixture, public ::testing::WithParamInterface<ProposalCase> {
protected:
    // The test body starts with SaleOf and reads the proposal right after it, so the case's rule
    // has to be in the CS row by then.
    void BeforeSale() override {
        App(QStringLiteral("Update MAS_PAYMENT set M_ROUND_METHOD = ?, M_ROUND_AMT = ? Where M_CODE = 'CS'"),
            {QString::fromLatin1(GetParam().method), GetParam().step});
    }
};

TEST_P(ProposalRounding, CashProposesTheDueRoundedByItsRule) {
    SaleOf(GetParam().net);
    EXPECT_EQ(screen->AmountText, QString::fromLatin1(GetParam().proposed));
    // The card type has no rounding and proposes the due as it is.
    Choose(QStringLiteral("Credit Card"));
    // The expected text comes straight from the net, so a cash rule that reached the card as well
    // would show, for example as 3.25 where 3.23 is due.
    EXPECT_EQ(screen->AmountText, QString::number(GetParam().net, 'f', 2));
}

// With a step of 0.05, N takes 3.23 to the nearer 3.25, U lifts 3.21 to 3.25 and D lowers 3.24 to
// 3.20, while 3.25 is already a whole step and stays. A step of 0.03 is not applied: it would turn
// 3.22 into 3.21, yet 3.22 is expected.
INSTANTIATE_TEST_SUITE_P(Demo, ProposalRounding,
                         ::testing::Values(ProposalCase{"NearestDown", 3.22, "N", 0.05, "3.20"},
                                           ProposalCase{"NearestUp", 3.23, "N", 0.05, "3.25"},
                                           ProposalCase{"Up", 3.21, "U", 0.05, "3.25"},
                                           ProposalCase{"Down", 3.24, "D", 0.05, "3.20"},
                                           ProposalCase{"WholeStepStays", 3.25, "N", 0.05, "3.25"},
                                           ProposalCase{"TenCents", 3.26, "N", 0.10, "3.30"},
                                           ProposalCase{"UnknownStepLeavesIt", 3.22, "N", 0.03, "3.22"}),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// The first digit replaces the proposal of 3.20, and each later one moves the amount a place to
// the left: 1 gives 0.01, 2 gives 0.12, 5 gives 1.25, 4 gives 12.54 and 3 gives 125.43.
TEST_F(PaymentScreenTest, DigitsOverTheProposalShiftInAsCents) {
    decimalEntry = true;
    SaleOf(1.50, 1.72);
    const QStringList shown = {"0.01", "0.12", "1.25", "12.54", "125.43"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(screen->AmountKey(QStringLiteral("12543")[i]));
        EXPECT_EQ(screen->AmountText, shown[i]) << i;
    }
    EXPECT_EQ(screen->TypedAmountValue(), Currency::FromDouble(125.43));
    // Set directly, past AmountKey. The text has a point of its own, so it reads as 12.50 and not
    // as a number of cents.
    screen->AmountText = QStringLiteral("12.5");
    EXPECT_EQ(screen->TypedAmountValue(), Currency::FromDouble(12.5)) << "a typed point is kept";
}

// Decimal entry is not switched on here. The amount is below one before each of the three keys,
// 0.50, then 0.05, then 0.53, so the case says nothing about digits typed over larger amounts.
TEST_F(PaymentScreenTest, WithoutDecimalEntryAProposalBelowOneShiftsDigitsIn) {
    SaleOf(0.50);
    ASSERT_EQ(screen->AmountText, QStringLiteral("0.50"));
    const QStringList expected = {"0.05", "0.53", "5.30"};
    for (int i = 0; i < 3; ++i) {
        screen->AmountKey(QStringLiteral("530")[i]);
        EXPECT_EQ(screen->AmountText, expected[i]) << i;
    }
}

// The default value of 50 is proposed in place of the due, although only 3.22 is owed. AmountKey
// returns false for the ignored digit, which lets a caller tell it from one that was taken.
TEST_F(PaymentScreenTest, ATypeWithAFixedAmountIgnoresDigits) {
    App(QStringLiteral("Update MAS_PAYMENT set M_DEFAULT_VALUE = 50 Where M_CODE = 'VC'"));
    SaleOf(1.50, 1.72);
    Choose(QStringLiteral("Cash Voucher"));
    EXPECT_EQ(screen->AmountText, QStringLiteral("50.00"));
    EXPECT_FALSE(screen->AmountKey(QLatin1Char('7')));
    EXPECT_EQ(screen->AmountText, QStringLiteral("50.00"));
}

// Two payments stored with the sale, as a part payment and its balance leave
// them, then Escape.
class EscapeTest : public PaymentFixture {
protected:
    // Stores 1.00 by card and 2.20 by cash, so the header shows 3.20 paid of 3.22. A failed ASSERT
    // leaves only this helper: the failure is recorded, but the calling test runs on.
    void StoreTwoPayments() {
        SaleOf(1.50, 1.72);
        StorePayment(QStringLiteral("CR"), 1.00);
        StorePayment(QStringLiteral("CS"), 2.20);
        ASSERT_EQ(StoredRows(), 2);
        ASSERT_NEAR(
            Front(QStringLiteral("Select SALES_PAID from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toDouble(), 3.20,
            1e-9);
    }
    // The first call fills the new row that the screen has already opened, so fields set before
    // it, such as PYMT_VCID, stay on that row. After Post the set is in browse state, and the next
    // call has to append a row first.
    void StorePayment(const QString &code, double amount) {
        TDataSet &p = till->sale->tblsPymt;
        if (p.State() == TDataSetState::dsBrowse) p.Append();
        p.FieldByName("PYMT_PAYBYCODE")->SetAsString(code);
        p.FieldByName("PYMT_MASTCODE")->SetAsString(code);
        p.FieldByName("PYMT_PAYAMT")->SetAsFloat(amount);
        p.Post();
        trans = till->Write();
    }
    int StoredRows() {
        return Front(QStringLiteral("Select count(*) from POS_PAYMENT Where PYMT_TRANSNO = ?"), {trans}).toInt();
    }
    // Taken from the last Write and used by the queries as their key; it is 0 until StorePayment
    // has run.
    int trans = 0;
    payment::TNoStoredPaymentReversal noReversal;
};

// The reversal of the stored payments: each call's rows kept; it refuses
// with the message set.
class TReversalDouble : public payment::IStoredPaymentReversal {
public:
    std::vector<TStoredPayment> seen;
    QString refusal;
    // Throws before it copies, so a refused call leaves seen as it was. Neither database is
    // touched.
    void ReverseCustomerBalances(const std::vector<TStoredPayment> &rows, TDatabase &, TDatabase &) override {
        if (!refusal.isEmpty()) throw EPosError(refusal);
        seen = rows;
    }
};

TEST_F(EscapeTest, DeletesTheStoredRowsAndZeroesTheHeaderInOneGo) {
    StoreTwoPayments();
    TReversalDouble reversal;
    const std::vector<TStoredPayment> &seen = reversal.seen;
    // SaleOf opened the screen before these rows existed, so the payment is prepared again after
    // they are stored.
    screen->PreparePayment();
    screen->EscapePressed = 1;
    ASSERT_TRUE(screen->CloseScreen(reversal));
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_EQ(till->sale->tblsPymt.RecordCount(), 0);
    EXPECT_EQ(Front(QStringLiteral("Select SALES_PAID from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toDouble(), 0);
    // Nothing paid: the change field shows the whole net as due again.
    EXPECT_NEAR(Front(QStringLiteral("Select SALES_CHANGE from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toDouble(),
                -3.22, 1e-9);
    // The size is asserted before the elements are read. They come in the order they were stored,
    // card first and cash second.
    ASSERT_EQ(seen.size(), 2u) << "the reversal hook is told every stored payment";
    EXPECT_EQ(seen[0].PayByCode, QStringLiteral("CR"));
    EXPECT_EQ(seen[1].PayAmt, Currency::FromDouble(2.20));
    // The sale goes on: same transaction, lines kept.
    EXPECT_EQ(till->sale->tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), trans);
    EXPECT_EQ(till->sale->TblSalesDtl.RecordCount(), 2);
}

// CloseScreen lets the reversal's EPosError through to its caller. Both rows must then still be
// stored and the header must still show 3.20 paid, so the reversal may not fail after a deletion
// that stands.
TEST_F(EscapeTest, AFailedReversalLeavesEveryStoredPaymentInPlace) {
    StoreTwoPayments();
    TReversalDouble reversal;
    reversal.refusal = QStringLiteral("balance row locked");
    screen->PreparePayment();
    screen->EscapePressed = 1;
    EXPECT_THROW(screen->CloseScreen(reversal), EPosError);
    EXPECT_EQ(StoredRows(), 2);
    EXPECT_EQ(till->sale->tblsPymt.RecordCount(), 2) << "the cache shows the stored rows again";
    EXPECT_NEAR(Front(QStringLiteral("Select SALES_PAID from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toDouble(),
                3.20, 1e-9);
}

TEST_F(EscapeTest, ReleasesTheVouchersOfTheStoredRows) {
    Stock(QStringLiteral("Insert into MAS_VOUCHER (M_ID, M_STATUS) values ('V0001', 'F')"));
    till->sale->Settings.RunVoucherTracking = true;
    SaleOf(1.50, 1.72);
    TDataSet &p = till->sale->tblsPymt;
    // Set while the screen's new row is still open. StorePayment finds the set in insert state and
    // goes on with this same row.
    p.FieldByName("PYMT_VCID")->SetAsString(QStringLiteral("V0001"));
    StorePayment(QStringLiteral("VC"), 1.00);
    ASSERT_EQ(Front(QStringLiteral("Select PYMT_VCID from POS_PAYMENT Where PYMT_TRANSNO = ?"), {trans}).toString(),
              QStringLiteral("V0001"));
    screen->PreparePayment();
    screen->EscapePressed = 1;
    ASSERT_TRUE(screen->CloseScreen(noReversal));
    // The status is kept in the stock database, not in the front database with the payment rows,
    // so Escape has to reach both. It turns F back into T.
    EXPECT_EQ(TDatabase::FindByAlias(QStringLiteral("dbGavStk"))
                  ->SelectValue(QStringLiteral("Select M_STATUS from MAS_VOUCHER Where M_ID = 'V0001'"))
                  .toString(),
              QStringLiteral("T"));
}

// Nothing is written to the front here, so trans is still 0 and the checks read the till's cache
// and header instead of the database.
TEST_F(EscapeTest, WithoutStoredRowsOnlyTheCacheGoes) {
    SaleOf(1.50, 1.72);
    screen->EscapePressed = 1;
    ASSERT_TRUE(screen->CloseScreen(noReversal));
    EXPECT_EQ(till->sale->tblsPymt.RecordCount(), 0);
    EXPECT_EQ(Head("SALES_PAID"), 0);
    EXPECT_NEAR(Head("SALES_NETSALES"), 3.22, 1e-9) << "the sale itself is untouched";
}

// With only an unposted row, the key drops the typed 9 and proposes 3.20 again. Once a row is
// posted, the key keeps it and leaves the new row open.
TEST_F(PaymentScreenTest, DeleteKeyStartsTheTenderAgainOnlyBeforeAnyRowIsStored) {
    SaleOf(1.50, 1.72);
    screen->AmountKey(QLatin1Char('9'));
    screen->DeleteKey();
    EXPECT_EQ(screen->AmountText, QStringLiteral("3.20"));
    EXPECT_EQ(till->sale->tblsPymt.State(), TDataSetState::dsInsert);

    TDataSet &p = till->sale->tblsPymt;
    p.FieldByName("PYMT_PAYBYCODE")->SetAsString(QStringLiteral("CS"));
    // Posted to the cache only, without till->Write. That is already enough for the row to be
    // kept.
    p.Post();
    p.Append();
    screen->DeleteKey();
    EXPECT_EQ(p.RecordCount(), 1) << "a stored payment row is kept";
    EXPECT_EQ(p.State(), TDataSetState::dsInsert);
}

} // namespace
