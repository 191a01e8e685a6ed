// The decisions of the 80-column receipts, case by case, without a database.
#include "payment/Receipt80.h"
#include "platform/Latin1.h"
#include "shell/KwbLib.h"
#include "platform/data/DataSet.h"

#include <gtest/gtest.h>

using namespace payment;

namespace {
// Calls the receipt's decision functions directly with plain values, so no sale has to be stored.
// Most tests walk a table whose rows hold the inputs first and the expected results last, and many
// print the inputs on failure so the failing row can be told. The payment remarks need a record to
// read from and get an in-memory table. This helper only shortens writing Currency amounts.
Currency C(double v) { return Currency::FromDouble(v); }
} // namespace

// All three conditions must hold together: a net below zero, a status other than SP, and the
// switch on. Zero is not a refund, while -0.01 already is, and a loan return (LR) counts like a
// normal sale.
TEST(Receipt80Logic, RefundTemplateOnlyForANegativeSaleNotSuspendedWithTheSwitchOn) {
    struct Case {
        const char *status;
        bool refundSwitch;
        double net;
        bool refund;
    } cases[] = {
        {"NS", true, -20, true}, {"NS", false, -20, false}, {"SP", true, -20, false},
        {"NS", true, 0, false},  {"NS", true, 20, false},   {"LR", true, -0.01, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UseRefundTemplate(S(c.status), c.refundSwitch, C(c.net)), c.refund)
            << c.status << " " << c.refundSwitch << " " << c.net;
        // The file follows from the refund decision alone, so the expected flag is passed here and
        // a wrong decision above does not hide a wrong name.
        EXPECT_EQ(SaleReceiptTemplate(c.refund),
                  c.refund ? S("Report/Rcpt/Rcpt80_Refund.rtm") : S("Report/Rcpt/Rcpt80.rtm"));
    }
}

// The first row meets every condition, and each failing row changes just one of them. The second
// shows that a deposit of 0 and a positive change are allowed and that blanks around the split
// link are ignored. An empty or blank link must not pass for 0, which it would if it were merely
// converted to a number.
TEST(Receipt80Logic, CompletedDepositNeedsEveryCondition) {
    struct Case {
        const char *mark;
        double change, deposit;
        const char *status, *split;
        bool completed;
    } cases[] = {
        {"", 0, 100, "SP", "0", true},   {"", 5, 0, "SP", " 0 ", true}, {"LR", 0, 100, "SP", "0", false},
        {"", -1, 100, "SP", "0", false}, {"", 0, -1, "SP", "0", false}, {"", 0, 100, "NS", "0", false},
        {"", 0, 100, "SP", "2", false},  {"", 0, 100, "SP", "", false}, {"", 0, 100, "SP", "  ", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsCompletedDeposit(S(c.mark), C(c.change), C(c.deposit), S(c.status), S(c.split)), c.completed)
            << c.mark << "|" << c.change << "|" << c.deposit << "|" << c.status << "|" << c.split;
}

// The completed flag is decided first: the first and third rows differ only in it, yet one gives
// CHANGE and the other New Balance. Next comes a missing suspend date, which means no deposit, and
// last the status, which separates a suspended sale from a concluded one.
TEST(Receipt80Logic, ChangeLabelAndDepositGroupsInFourCases) {
    using K = TChangeLayout::Case;
    struct Case {
        bool completed, suspendNull;
        const char *status;
        K kind;
        const char *caption;
        // Three states: shown, hidden, or no decision. An empty optional must stay distinct from
        // false, so the two are compared as they are.
        std::optional<bool> paidGroup, depositGroup, depChange;
    } cases[] = {
        {true, false, "SP", K::CompletedDeposit, "CHANGE", true, false, false},
        {false, true, "NS", K::NoDeposit, "CHANGE", std::nullopt, std::nullopt, std::nullopt},
        {false, false, "SP", K::Suspended, "New Balance", false, true, std::nullopt},
        {false, false, "NS", K::Deposit, "CHANGE", true, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const TChangeLayout l = ChangeLayout(c.completed, c.suspendNull, S(c.status));
        EXPECT_EQ(l.Kind, c.kind) << c.status;
        EXPECT_EQ(l.Caption, S(c.caption));
        EXPECT_EQ(l.DepositPaidGroup, c.paidGroup);
        EXPECT_EQ(l.DepositGroup, c.depositGroup);
        EXPECT_EQ(l.DepChangeRegion, c.depChange);
    }
    EXPECT_EQ(DepositPaidGroupComponents().size(), 7);
    EXPECT_EQ(DepositGroupComponents(), (QStringList{S("ppLabel98"), S("ppLabel99"), S("vCURRDEP")}));
}

// The deposit region depends only on there being a suspend date; the deposit change also needs
// status SP. The last row has SP without a date and gets neither. The reprint flag passes through
// and changes nothing else.
TEST(Receipt80Logic, RegionsByDepositAndReprint) {
    struct Case {
        bool suspendNull;
        const char *status;
        bool reprint, deposit, depChange;
    } cases[] = {
        {true, "NS", false, false, false},
        {false, "SP", false, true, true},
        {false, "NS", true, true, false},
        {true, "SP", true, false, false},
    };
    for (const Case &c : cases) {
        const TReceiptRegions r = ReceiptRegions(c.suspendNull, S(c.status), c.reprint);
        EXPECT_EQ(r.Deposit, c.deposit);
        EXPECT_EQ(r.DepChange, c.depChange);
        EXPECT_EQ(r.Reprint, c.reprint);
    }
}

// Only the minus sign goes; grouping and decimals stay as formatted, so -1,234.50 prints as
// 1,234.50. Empty or blank text comes back as it was and does not turn into a zero amount.
TEST(Receipt80Logic, ChangePrintsWithoutItsSign) {
    EXPECT_EQ(ChangeText(S("-12.50"), -12.5), S("12.50"));
    EXPECT_EQ(ChangeText(S("-1,234.50"), -1234.5), S("1,234.50"));
    EXPECT_EQ(ChangeText(S("0.00"), 0), S("0.00"));
    EXPECT_EQ(ChangeText(S(""), 0), S(""));
    EXPECT_EQ(ChangeText(S("  "), 0), S("  "));
}

TEST(Receipt80Logic, AmountInWordsWithAndWithoutCents) {
    EXPECT_EQ(NetAmountInWords(C(1234.50), S("Ringgit"), S("Cents")),
              S("One Thousand Two Hundred Thirty Four Ringgit and Fifty Cents"));
    // With no cents the whole "and ... Cents" part is left out, not written as zero cents.
    EXPECT_EQ(NetAmountInWords(C(1234.00), S("Ringgit"), S("Cents")),
              S("One Thousand Two Hundred Thirty Four Ringgit"));
    // An amount below one still names its whole part, and that zero is in lower case unlike the
    // other number words.
    EXPECT_EQ(NetAmountInWords(C(0.05), S("Dollars"), S("Cents")), S("zero Dollars and Five Cents"));
    // The words are cut to the field's 155 characters.
    EXPECT_LE(NetAmountInWords(C(777777777.77), S("Ringgit"), S("Cents")).size(), 155);
}

// A null value, as a sum over no rows gives, reads as 0.00. A half at the third decimal moves away
// from zero on both sides: 1234.565 becomes 1,234.57 and -2.345 becomes -2.35.
TEST(Receipt80Logic, RedeemedPointsRoundedAndGrouped) {
    EXPECT_EQ(RedeemedPointsText(QVariant()), S("0.00"));
    EXPECT_EQ(RedeemedPointsText(QVariant(1234.565)), S("1,234.57"));
    EXPECT_EQ(RedeemedPointsText(QVariant(-2.345)), S("-2.35"));
    EXPECT_EQ(RedeemedPointsText(QVariant(0.0)), S("0.00"));
}

// With printing on, preview wins over asking for a sale receipt, and asking wins over plain
// printing; the view flag plays no part. With printing off, only the view flag brings anything up,
// and the preview flag alone gives nothing. Slips take no preview flag, so in the third row the
// slip asks and prints while the sale receipt is previewed.
TEST(Receipt80Logic, OutputOfSlipsAndSaleReceipts) {
    using O = TReceiptOutput;
    struct Case {
        bool printing, preview, ask, view;
        O slip, sale;
    } cases[] = {
        {true, false, false, false, O::Print, O::Print},
        {true, false, true, true, O::AskThenPrint, O::AskThenPrint},
        {true, true, true, false, O::AskThenPrint, O::Preview},
        {false, false, false, true, O::Preview, O::Preview},
        {false, true, false, false, O::Nothing, O::Nothing},
        {false, false, true, false, O::Nothing, O::Nothing},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SlipOutput(c.printing, c.ask, c.view), c.slip) << c.printing << c.ask << c.view;
        EXPECT_EQ(SaleReceiptOutput(c.printing, c.preview, c.ask, c.view), c.sale)
            << c.printing << c.preview << c.ask << c.view;
    }
}

// Two variable names share the sum of the present visit. Any name that is not a deposit sum gives
// no value, so it cannot be mistaken for a sum of zero.
TEST(Receipt80Logic, DepositVariablesByName) {
    EXPECT_EQ(DepositSumOf(S("vPREVDEP")), TDepositSum::Previous);
    EXPECT_EQ(DepositSumOf(S("vNOWDEP")), TDepositSum::Now);
    EXPECT_EQ(DepositSumOf(S("vCURRDEP")), TDepositSum::Now);
    EXPECT_EQ(DepositSumOf(S("vNewBalance")), std::nullopt);
}

TEST(Receipt80Logic, PaymentRemarksSkipEmptyOnesAndMaskTheCard) {
    TMemTable pay;
    for (const char *name :
         {"PYMT_REMARK1", "PYMT_REMARK2", "PYMT_REMARK3", "PYMT_CC_HOLDER", "PYMT_CC_TYPE", "PYMT_CC_NO"})
        pay.FieldDefs.push_back({S(name), TFieldType::ftString, 40});
    // The table is built from the field definitions, so they must all be added before this call.
    pay.CreateDataSet();
    pay.Append();
    pay.FieldByName(S("PYMT_REMARK1"))->SetAsString(S("APPROVAL 778899"));
    pay.FieldByName(S("PYMT_REMARK3"))->SetAsString(S("BATCH 12"));
    pay.FieldByName(S("PYMT_CC_TYPE"))->SetAsString(S("VISA"));
    pay.FieldByName(S("PYMT_CC_NO"))->SetAsString(S("4111111111111234"));
    pay.Post();
    // Keeps the last four characters and stars the rest: 16 digits give 12 stars and 1234. It
    // counts on at least four characters.
    const auto mask = [](const QString &n) { return QString(n.size() - 4, QLatin1Char('*')) + n.right(4); };
    // Remarks come first, then the card's type and number. PYMT_REMARK2 and the holder were never
    // set and leave no blank line between the others.
    EXPECT_EQ(PaymentRemarkLines(pay, mask),
              (QStringList{S("APPROVAL 778899"), S("BATCH 12"), S("VISA"), S("************1234")}));
    // Without a masking rule nothing of the number shows.
    const QStringList hidden = PaymentRemarkLines(pay, nullptr);
    // All 16 characters are starred, the last four included, so a caller that passes no rule
    // cannot print the number by accident.
    EXPECT_EQ(hidden.last(), S("****************"));

    // The new record becomes the current one, and only the current record is read. With every
    // field empty the list is empty too, so an empty card number adds no line of its own.
    pay.Append();
    pay.Post();
    EXPECT_TRUE(PaymentRemarkLines(pay, mask).isEmpty());
}

TEST(Receipt80Logic, MemoLinesFromEveryKindOfLineBreak) {
    // The pair of carriage return and line feed counts as one break; taken as two it would put an
    // empty line between A and B.
    EXPECT_EQ(MemoLines(S("A\r\nB\nC\rD")), (QStringList{S("A"), S("B"), S("C"), S("D")}));
    EXPECT_EQ(MemoLines(S("ONE")), QStringList{S("ONE")});
}
