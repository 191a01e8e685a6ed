/*
 * Checks the decisions behind the main menu without showing a form: start parameters cut into
 * login fields, user rights turned into tiles that are visible, enabled and placed, tile positions
 * for a form width, the date of an automatic day end, and the login and clock texts. The current
 * time is passed in as an argument, so the results do not depend on when the tests run.
 */
#include "shell/MainMenuLogic.h"

#include <gtest/gtest.h>

TEST(MainMenuLogic, CommandLineTakesSixDashedParameters) {
    // Position decides: -x is second and lands in none of the fields checked, yet C01 is still
    // found as the third. The leading dash is dropped.
    auto c = ParseCommandLine({"gavo-pos", "-S01", "-x", "-C01", "-1111", "-S1", "-POSEND"});
    EXPECT_TRUE(c.Given);
    EXPECT_EQ(c.Store, "S01");
    EXPECT_EQ(c.UserID, "C01");
    EXPECT_EQ(c.Password, "1111");
    EXPECT_EQ(c.Shift, "S1");
    EXPECT_EQ(c.Function, "POSEND");
    EXPECT_FALSE(ParseCommandLine({"gavo-pos"}).Given);
    EXPECT_FALSE(ParseCommandLine({"gavo-pos", "--home", "/tmp/h"}).Given) << "our own option is not a parameter";
    // The --home option takes up no position, so -POS is the first parameter and becomes the
    // store.
    auto short_ = ParseCommandLine({"gavo-pos", "--home=/x", "-POS"});
    EXPECT_TRUE(short_.Given);
    EXPECT_EQ(short_.Store, "POS");
    EXPECT_EQ(short_.Function, "");
}

TEST(MainMenuLogic, RightsShowAndEnableTheFunctions) {
    using F = TMenuFunction;
    struct Case {
        QStringList rights;
        QList<F> visible;
    };
    const Case cases[] = {
        {{}, {F::SalesReporting, F::SwitchUser, F::SystemQuit}},
        {{"POSLGI\r\n"}, {F::PointOfSales, F::SalesReporting, F::SwitchUser, F::SystemQuit}},
        {{"POSEND\r\n", "POSEOS\r\n", "HARDST\r\n"},
         {F::SalesReporting, F::DayEnd, F::EndOfShift, F::SwitchUser, F::PosSetup, F::SystemQuit}},
        {{"RECEIV\r\n", "RETURN\r\n", "ADJUST\r\n", "TRFOUT\r\n"},
         {F::SalesReporting, F::SwitchUser, F::StockReceiving, F::ReturnOutward, F::StockAdjustment, F::SystemQuit,
          F::StockOrder, F::StockTransfer}},
    };
    for (const auto &c : cases) {
        // ComputeMenuRights can clear the list it is given, so it gets a copy and the case stays
        // whole for the message.
        QStringList rights = c.rights;
        TMenuState m = ComputeMenuRights("U1", rights, {});
        for (int i = 0; i < kMenuFunctionCount; ++i) {
            EXPECT_EQ(m.Visible[i], c.visible.contains(F(i)))
                << "function " << i << " rights " << c.rights.join("").toStdString();
            EXPECT_EQ(m.Enabled[i], m.Visible[i]);
        }
    }
    // No user: the rights list is cleared.
    QStringList rights = {"POSLGI\r\n"};
    TMenuState m = ComputeMenuRights(" ", rights, {});
    EXPECT_TRUE(rights.isEmpty());
    EXPECT_FALSE(m.Is(F::PointOfSales));
    // Companion tiles follow their settings only.
    TMenuSettings s;
    s.BackupData = true;
    m = ComputeMenuRights("U1", rights, s);
    EXPECT_TRUE(m.Is(F::BackupData));
    EXPECT_FALSE(m.Is(F::ShutDownPC));
}

TEST(MainMenuLogic, StockOrderAndTransferMoveUpIntoHiddenPlaces) {
    QStringList rights = {"TRFOUT\r\n"};
    // Without RECEIV and RETURN their places are free and the two tiles take row 1; with both
    // rights StockOrder goes to row 2.
    TMenuState m = ComputeMenuRights("U1", rights, {});
    EXPECT_EQ(m.Row[int(TMenuFunction::StockOrder)], 1);
    EXPECT_EQ(m.Column[int(TMenuFunction::StockOrder)], 0);
    EXPECT_EQ(m.Row[int(TMenuFunction::StockTransfer)], 1);
    EXPECT_EQ(m.Column[int(TMenuFunction::StockTransfer)], 1);
    rights = {"TRFOUT\r\n", "RECEIV\r\n", "RETURN\r\n"};
    m = ComputeMenuRights("U1", rights, {});
    EXPECT_EQ(m.Row[int(TMenuFunction::StockOrder)], 2);
    EXPECT_EQ(m.Column[int(TMenuFunction::StockOrder)], 0);
}

TEST(MainMenuLogic, TilePlacesFollowTheFormWidth) {
    // Columns are 176 apart. A form 256 narrower starts 128 further left, 208 to 80, so the group
    // stays centred.
    EXPECT_EQ(KeyboardTileColumns(1280), (QList<int>{208, 384, 560, 736, 912}));
    EXPECT_EQ(TouchTileColumns(1280).first(), 168);
    EXPECT_EQ(KeyboardTileColumns(1024).first(), 80);
}

TEST(MainMenuLogic, AutomaticDayEndDateByCutOff) {
    const QDate march1(2026, 3, 1);
    EXPECT_EQ(AutoDayEndDate(march1, "23:59:59", false, QDateTime(march1, QTime(22, 0))), march1);
    // Past the cut-off the date moves on a day; the exact second of the cut-off, checked next,
    // still counts as before it.
    EXPECT_EQ(AutoDayEndDate(march1, "11:59:59", false, QDateTime(march1, QTime(12, 0))), march1.addDays(1));
    EXPECT_EQ(AutoDayEndDate(march1, "11:59:59", false, QDateTime(march1, QTime(11, 59, 59))), march1);
    // With the flag set the cut-off lies on the next morning: 05:00 on 2 March is before 06:00, so
    // 1 March is still the day to close.
    EXPECT_EQ(AutoDayEndDate(march1, "06:00:00", true, QDateTime(march1.addDays(1), QTime(5, 0))), march1);
}

TEST(MainMenuLogic, ClockAndLastLoginTexts) {
    const QDateTime t(QDate(2025, 2, 3), QTime(14, 15, 7));
    EXPECT_EQ(LastLoginText(t), QStringLiteral("Last Login : 03/02/2025  02:15:07 PM"));
    EXPECT_EQ(MenuClockText(t), QStringLiteral("Monday , 03/02/2025  02:15:07 PM "));
}
