// A till killed in the middle of its end of shift, as each save of Kelv.ini
// begins: after a restart the X number has moved on exactly when the
// shift's "EOS" activity row is there, the next end of shift takes the next
// number, and the day's over or short counts the shift once.
#include "closing/ClosingRules.h"
#include "closing/EndOfShift.h"
#include "devices/TillContext.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/u_SysUtil.h"
#include "support/KilledTill.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <memory>

namespace {

const QDate kDay(2026, 3, 10);
const QDateTime kNoon(kDay, QTime(12, 0));

// The morning shift of every operator, 20.00 declared against 8.20 in the
// drawer.
TEndOfShiftChoice Choice() {
    TEndOfShiftChoice c;
    c.operatorText = QStringLiteral("C01");
    c.shiftDescription = QStringLiteral("MORNING");
    c.kickDrawer = false;
    c.declaration.declared = 20.00;
    return c;
}

TEndOfShiftOutcome CloseShift(TillHarness &till) {
    TdmDeviceMgR *noDevices = nullptr;
    const TTillContext context{*till.be, *till.su, till.su->Settings, noDevices};
    TNullEndOfShiftView view;
    TEndOfShift eos(context, view);
    return eos.Run(Choice());
}

using EndOfShiftChild = killedtill::TillChild;

TEST_F(EndOfShiftChild, ClosesAndWaitsToBeKilled) {
    TillHarness till(killedtill::OnHome(home, kNoon));
    ui::ScriptedUi answers;
    auto arm = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "PosCommitStopArmRenames"));
    ASSERT_NE(arm, nullptr) << "the stop library is not loaded";
    arm();
    const TEndOfShiftOutcome outcome = CloseShift(till);
    std::printf("NOT STOPPED %d\n", int(outcome));
    std::fflush(stdout);
}

class KilledEndOfShift : public killedtill::KilledTill {
protected:
    // The counter's morning: two cash sales (8.20), X number 7 next.
    static void SetUpTestSuite() {
        MakeHome(
            [](TillHarness &till) {
                till.ConcludeCashSale({3.20}, 5.00);
                till.ConcludeCashSale({5.00}, 5.00);
                till.su->Settings.Paths.KelvIniFile->WriteInteger(QStringLiteral("EOS"), QStringLiteral("EOS_NEXT_NO"),
                                                                  7);
            },
            kNoon);
    }
};

TEST_F(KilledEndOfShift, TheNumberMovesWithTheShiftsRowAndTheDayCountsTheShiftOnce) {
    int stopped = 0;
    for (int save = 0; save < 6; ++save) {
        SCOPED_TRACE("killed as save " + std::to_string(save) + " of Kelv.ini began");
        const QString home = dir.File(QStringLiteral("home%1").arg(save));
        ASSERT_TRUE(CopyHome(Made(), home));
        const TKilledChild child = RunChildStoppedAtRename(QStringLiteral("EndOfShiftChild.*"), ChildOn(home),
                                                           QStringLiteral("/Kelv.ini"), save);
        if (!child.reached) {
            ASSERT_TRUE(child.output.contains(QStringLiteral("NOT STOPPED 2")))
                << "output: " << child.output.toStdString() << "; errors: " << child.errors.toStdString();
            break; // the run made fewer saves
        }
        ++stopped;

        // The restart, then the same shift closed again.
        TillHarness restart(killedtill::OnHome(home, kNoon));
        ui::ScriptedUi answers;
        TIniFile &kelv = *restart.su->Settings.Paths.KelvIniFile;
        TDatabase &front = restart.be->DBGavo;
        const int rows = front
                             .SelectValue(QStringLiteral("Select count(*) from POS_ACTIVITIES Where OR_CODE = 'EOS' "
                                                         "and OR_SEQNO = 7"))
                             .toInt();
        ASSERT_LE(rows, 1);
        restart.be->ReconcileShiftKeys(QStringLiteral("S01"), QStringLiteral("C01"));
        EXPECT_EQ(kelv.ReadInteger(QStringLiteral("EOS"), QStringLiteral("EOS_NEXT_NO"), 1), 7 + rows)
            << (rows ? "the X number did not move with the shift's row" : "the X number moved without the shift's row");
        if (rows) {
            EXPECT_EQ(kelv.ReadString(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_CLOSED"), QString()),
                      QStringLiteral("S1"));
        }
        ASSERT_EQ(CloseShift(restart), TEndOfShiftOutcome::Closed) << answers.Texts().join(" / ").toStdString();
        EXPECT_EQ(
            front.SelectValue(QStringLiteral("Select max(OR_SEQNO) from POS_ACTIVITIES Where OR_CODE = 'EOS'")).toInt(),
            7 + rows);
        EXPECT_EQ(kelv.ReadInteger(QStringLiteral("EOS"), QStringLiteral("EOS_NEXT_NO"), 1), 8 + rows);
        EXPECT_DOUBLE_EQ(closing::DayOverShort(front, QStringLiteral("S01"), QStringLiteral("C01"), kDay), 11.80);
    }
    EXPECT_GE(stopped, 1) << "no save of Kelv.ini was stopped";
}

} // namespace
