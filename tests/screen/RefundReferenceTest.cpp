// The refund reference kept in a sale header: split for the dialog with the
// current store and counter in the gaps, joined back, and refused when it
// could not be read back whole or would not fit its column.
#include "platform/Latin1.h"
#include "screen/RefundReference.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

using screen::TRefundReference;

namespace {

// A stored reference and the three parts the dialog should show for it.
struct EntryCase {
    const char *name;
    QString stored;
    QString store, terminal, receipt;
};

// Shows a failing case by its name.
std::ostream &operator<<(std::ostream &os, const EntryCase &c) { return os << c.name; }

class RefundEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(RefundEntry, EmptyStoreAndTerminalAreTheCurrentOnes) {
    const EntryCase &c = GetParam();
    // The current store S01 and counter C01 differ from the stored S02 and T09, so each result
    // shows which source it came from.
    const TRefundReference r = TRefundReference::ForEntry(c.stored, S("S01"), S("C01"));
    EXPECT_EQ(r.Store, c.store);
    EXPECT_EQ(r.Terminal, c.terminal);
    EXPECT_EQ(r.ReceiptNo, c.receipt);
}

// Gaps are filled one by one: "S02||123" keeps its store and receipt number and takes only the
// counter C01. Parts missing at the end count as empty, as in "S02". The receipt number has no
// default and stays empty.
INSTANTIATE_TEST_SUITE_P(References, RefundEntry,
                         ::testing::Values(EntryCase{"NoReference", QString(), S("S01"), S("C01"), QString()},
                                           EntryCase{"Complete", S("S02|T09|123"), S("S02"), S("T09"), S("123")},
                                           EntryCase{"StoreMissing", S("|T09|123"), S("S01"), S("T09"), S("123")},
                                           EntryCase{"TerminalMissing", S("S02||123"), S("S02"), S("C01"), S("123")},
                                           EntryCase{"StoreOnly", S("S02"), S("S02"), S("C01"), QString()}),
                         [](const ::testing::TestParamInfo<EntryCase> &info) {
                             return CaseName({S(info.param.name)});
                         });

TEST(RefundReference, JoinsThePartsOrClearsWithoutAReceiptNumber) {
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((TRefundReference{S("S01"), S("C01"), S("42")}.Join()), S("S01|C01|42"));
    EXPECT_EQ((TRefundReference{S("S01"), S("C01"), QString()}.Join()), QString());
    // Splitting and joining again must give the same text, or a reference would change just by
    // being opened and saved.
    const TRefundReference back = TRefundReference::Split(S("S01|C01|42"));
    EXPECT_EQ(back.Join(), S("S01|C01|42"));
}

TEST(RefundReference, TheLongestPartsFillTheColumnExactly) {
    // 6 + 1 + 6 + 1 + 26 characters, the two separators included, make 40, the most that is
    // accepted. One more digit below makes 41 and is refused.
    const TRefundReference r{S("STORE1"), S("TERM01"), QString(26, QLatin1Char('7'))};
    EXPECT_EQ(r.Join().size(), TRefundReference::kMaxLength);
    EXPECT_EQ(r.Problem(), QString());
    TRefundReference longer = r;
    longer.ReceiptNo += QLatin1Char('7');
    EXPECT_TRUE(longer.Problem().contains(S("too long")));
}

TEST(RefundReference, ASeparatorInsideAPartIsRefused) {
    // Stored as "S|1|C01|5", the first of these would split into four parts and come back with
    // store S and counter 1. Each of the three parts is tried in turn.
    for (const TRefundReference &r :
         {TRefundReference{S("S|1"), S("C01"), S("5")}, TRefundReference{S("S01"), S("C|1"), S("5")},
          TRefundReference{S("S01"), S("C01"), S("5|6")}})
        EXPECT_FALSE(r.Problem().isEmpty()) << r.Store.toStdString() << ' ' << r.Terminal.toStdString();
    // Nothing to store clears the reference, whatever the other fields hold.
    EXPECT_EQ((TRefundReference{S("S|1"), S("C01"), QString()}.Problem()), QString());
}

} // namespace
