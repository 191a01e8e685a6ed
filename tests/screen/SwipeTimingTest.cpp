// The compulsory swipe: a card code is accepted when its keys arrived within
// 600 ms from the first to the last, on the clock service's ticks.
#include "screen/SwipeTiming.h"
#include "support/CaseName.h"

#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

namespace {

// Feeds keys with made-up times to a TSwipeBuffer and checks when they count as a swipe, then
// checks the tick clock by itself. The table cases fix the ticks, step them between keys and pass
// the reading on, so nothing waits in real time. Fixed ticks are state shared through Clock, so
// whoever sets them has to set -1 again afterwards.
struct SpanCase {
    const char *name;
    qint64 gapMs; // between two keys
    int keys;
    bool swipe;
};
void PrintTo(const SpanCase &c, std::ostream *os) { *os << c.name; }

class SwipeSpan : public ::testing::TestWithParam<SpanCase> {
protected:
    void SetUp() override { Clock::SetTicks(1000); }
    // -1 lets the ticks run again; left fixed, they would stand still for later tests in the same
    // process.
    void TearDown() override { Clock::SetTicks(-1); }
};

TEST_P(SwipeSpan, IsJudgedFromFirstToLastKey) {
    const SpanCase &c = GetParam();
    screen::TSwipeBuffer buffer;
    for (int i = 0; i < c.keys; ++i) {
        // No step comes before the first key, so n keys make n - 1 gaps: 9 keys at 75 ms span 600
        // and pass, at 76 ms they span 608 and fail.
        if (i > 0) Clock::AdvanceTicks(c.gapMs);
        buffer.Key(Clock::Ticks(), QString::number(i % 10));
    }
    EXPECT_EQ(buffer.Span(), c.gapMs * (c.keys - 1));
    EXPECT_EQ(buffer.IsSwipe(), c.swipe);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwipeSpan,
                         ::testing::Values(SpanCase{"At600msPasses", 600, 2, true},
                                           SpanCase{"At601msRefused", 601, 2, false},
                                           SpanCase{"EightKeys75msApartPasses", 75, 9, true},
                                           SpanCase{"EightKeysJustOver", 76, 9, false},
                                           SpanCase{"OneKeyPasses", 0, 1, true}),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

TEST(SwipeBuffer, KeepsTheCodeUntilCleared) {
    screen::TSwipeBuffer buffer;
    EXPECT_TRUE(buffer.IsBlank());
    EXPECT_FALSE(buffer.IsSwipe()) << "no keys are no swipe";
    // A blank is stored, as the text " C1" shows below, yet does not by itself end the blank
    // state.
    buffer.Key(5, " ");
    EXPECT_TRUE(buffer.IsBlank());
    buffer.Key(10, "C");
    buffer.Key(20, "1");
    EXPECT_EQ(buffer.Text(), " C1");
    buffer.Clear();
    EXPECT_TRUE(buffer.IsBlank());
    EXPECT_EQ(buffer.Span(), 0);
    // A new code is timed from its own first key.
    buffer.Key(5000, "X");
    // The span is 100 ms from 5000. Had Clear kept the old first time of 5, it would be 5095 and
    // no swipe.
    buffer.Key(5100, "Y");
    EXPECT_TRUE(buffer.IsSwipe());
}

TEST(ClockTicks, RunOnTheirOwnAndCanBeFixedAndAdvanced) {
    const qint64 a = Clock::Ticks();
    EXPECT_GE(Clock::Ticks(), a) << "monotonic";
    Clock::SetTicks(42);
    EXPECT_EQ(Clock::Ticks(), 42);
    Clock::AdvanceTicks(8);
    EXPECT_EQ(Clock::Ticks(), 50);
    Clock::Advance(1000);
    EXPECT_EQ(Clock::Ticks(), 50) << "the wall clock's advance leaves the ticks";
    Clock::SetTicks(-1);
    EXPECT_GE(Clock::Ticks(), a);
    Clock::AdvanceTicks(1000000);
    EXPECT_LT(Clock::Ticks(), a + 1000000) << "running ticks are not moved by hand";
}

} // namespace
