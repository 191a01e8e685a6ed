// The automatic log-off and the idle message on a fixed clock: time is moved
// on by hand and the screen's one-second tick is called as its timer would.
#include "platform/clock/Clock.h"
#include "screen/IdleTimers.h"

#include <gtest/gtest.h>

using screen::TIdleTimers;

namespace {

class IdleTimers : public ::testing::Test, public screen::IIdleScreen {
protected:
    bool SaleHasLines() const override { return hasLines; }
    bool ScreenActive() const override { return active; }
    bool EntryFocused() const override { return focused; }
    QString DisplayMessage() const override { return message; }
    void IdleLogOff() override { ++logOffs; }
    void ShowIdleMessage(const screen::TDisplayLines &l) override { shown.push_back(l); }

    void SetUp() override {
        Clock::SetTicks(500000);
        Clock::Set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        idle.LogOffSeconds = 60;
        idle.DisplayDuration = 30;
    }
    void TearDown() override {
        Clock::SetTicks(-1);
        Clock::Set(QDateTime());
    }
    // Seconds pass with the screen's timer ticking each one.
    void Pass(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            Clock::AdvanceTicks(1000);
            idle.Tick();
        }
    }

    TIdleTimers idle{*this};
    bool hasLines = false, active = true, focused = true;
    QString message;
    int logOffs = 0;
    std::vector<screen::TDisplayLines> shown;
};

} // namespace

TEST_F(IdleTimers, NothingCountsBeforeTheFirstKey) {
    Pass(600);
    EXPECT_EQ(logOffs, 0);
    EXPECT_EQ(idle.LogOffCounter(), 0);
}

TEST_F(IdleTimers, TheLogOffComesTheSetTimeAfterTheLastKey) {
    idle.KeyPressed();
    Pass(45);
    idle.KeyPressed(); // a key starts the count again
    Pass(59);
    EXPECT_EQ(logOffs, 0);
    Pass(1);
    EXPECT_EQ(logOffs, 1);
    EXPECT_FALSE(idle.LogOffRunning());
    Pass(300);
    EXPECT_EQ(logOffs, 1) << "once, until the next key";
}

TEST_F(IdleTimers, ATimerStoppedForAWhileCountsTheTimeThatPassed) {
    // A busy event loop delivers the tick late: the clock, not the number of
    // ticks, decides.
    idle.KeyPressed();
    Clock::AdvanceTicks(59999);
    idle.Tick();
    EXPECT_EQ(logOffs, 0);
    Clock::AdvanceTicks(1);
    idle.Tick();
    EXPECT_EQ(logOffs, 1);
}

TEST_F(IdleTimers, NeverWithALineOnTheSaleOrTheScreenInactive) {
    idle.KeyPressed();
    Pass(50);
    hasLines = true;
    Pass(600);
    EXPECT_EQ(logOffs, 0);
    EXPECT_EQ(idle.LogOffCounter(), 50000) << "kept, not reset";
    hasLines = false;
    active = false;
    Pass(600);
    EXPECT_EQ(logOffs, 0);
    active = true;
    Pass(9);
    EXPECT_EQ(logOffs, 0);
    Pass(1);
    EXPECT_EQ(logOffs, 1) << "the count goes on from where the sale stopped it";
}

TEST_F(IdleTimers, WithoutALogOffTimeTheScreenNeverLogsOff) {
    idle.LogOffSeconds = 0;
    idle.KeyPressed();
    Pass(3600);
    EXPECT_EQ(logOffs, 0);
    EXPECT_FALSE(idle.LogOffRunning());
}

TEST_F(IdleTimers, TheIdleMessageShowsOnceWithTheDayAndWeekday) {
    message = "WELCOME";
    idle.KeyPressed();
    Pass(29);
    EXPECT_TRUE(shown.empty());
    Pass(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].line1, "WELCOME");
    EXPECT_EQ(shown[0].line2, "14/12/2026 Monday");
    Pass(120);
    EXPECT_EQ(shown.size(), 1u) << "stays off until the next key";
    idle.KeyPressed();
    Pass(30);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(IdleTimers, NoMessageWithoutOneOrWithTheFocusElsewhere) {
    idle.KeyPressed();
    Pass(300);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(idle.DisplayRunning()) << "it goes on counting";
    // Set while the till runs: read at the next second.
    message = "HELLO";
    focused = false;
    Pass(5);
    EXPECT_TRUE(shown.empty());
    focused = true;
    Pass(1);
    EXPECT_EQ(shown.size(), 1u);
}
