// A till killed in the middle of its day end: after a restart the front,
// stock and history databases hold the whole closed day or none of it, a
// day end made again closes it once, and the outputs a kill left undone are
// finished once when the day end is made again.
#include "closing/CloseOut.h"
#include "closing/DayEnd.h"
#include "devices/TillContext.h"
#include "platform/data/Database.h"
#include "platform/data/FbDriver.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/KilledTill.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using killedtill::AuditRoll;

const QDate kDay(2026, 3, 10);

TillOptions HomeTill(const QString &home) { return killedtill::OnHome(home, QDateTime(kDay, QTime(18, 0))); }

// The screen of the child: stops for good when the day end reaches the step.
class TStoppingView final : public TNullDayEndView {
public:
    explicit TStoppingView(QString stopAt) : m_stopAt(std::move(stopAt)) {}
    void ShowProgress(const QString &step) override {
        if (step == m_stopAt) Hang(step);
    }
    bool PrintClosingReport80(const QString &) override { return true; }

private:
    QString m_stopAt;
};

using DayEndChild = killedtill::TillChild;

TEST_F(DayEndChild, ClosesAndWaitsToBeKilled) {
    TillHarness till(HomeTill(home));
    const QString stopAt = step;
    TFbDriver::OnCommitPhase = [&](const char *phase) {
        if (QStringLiteral("phase ") + QString::fromLatin1(phase) == stopAt) Hang(stopAt);
    };
    ui::ScriptedUi answers;
    TdmDeviceMgR *noDevices = nullptr;
    const TTillContext context{*till.be, *till.su, till.su->Settings, noDevices};
    TStoppingView view(stopAt);
    TDayEnd dayEnd(context, view, {});
    dayEnd.Run();
    TFbDriver::OnCommitPhase = nullptr;
    std::printf("NOT STOPPED %s\n", qPrintable(answers.Texts().join(QStringLiteral(" / "))));
    std::fflush(stdout);
}

// What the databases hold of the day.
struct TDayState {
    int z = 0, counterAudits = 0, stockSales = 0, frontSales = 0, closedInfo = 0, outputs = 0, undone = 0;
};

class KilledDayEnd : public killedtill::KilledTill, public ::testing::WithParamInterface<const char *> {
protected:
    // The till with the day's two cash sales, made once: every step starts
    // from a copy of it, closed as the last sale left it.
    static void SetUpTestSuite() {
        MakeHome(
            [](TillHarness &till) {
                till.ConcludeCashSale({3.20}, 5.00);
                till.ConcludeCashSale({1.00}, 1.00);
                QFile::remove(Made() + QStringLiteral("/printer.txt"));
                s_before = State(till);
            },
            QDateTime(kDay, QTime(18, 0)));
    }
    static inline TDayState s_before;

    static TDayState State(TillHarness &till) {
        auto count = [](TDatabase &db, const QString &sql) { return db.SelectValue(sql).toInt(); };
        TDayState s;
        s.z = count(till.be->DBGavo, QStringLiteral("Select CTR_ZCTRNO from POS_COUNTER Where CTR_CODE = 'C01'"));
        s.counterAudits = count(till.be->dbFrontPosCtr, QStringLiteral("Select count(*) from CTRAUDIT"));
        s.stockSales = count(till.be->dbGavStkData, QStringLiteral("Select count(*) from POS_SALES"));
        s.frontSales = count(till.be->DBGavo, QStringLiteral("Select count(*) from POS_SALES"));
        s.closedInfo =
            count(till.be->dbGavStkData, QStringLiteral("Select count(*) from POS_CLOSEINFO Where CI_RESETNO > 0"));
        if (till.be->DBGavo.TableExists(QStringLiteral("POS_EODOUTPUT"))) {
            s.outputs = count(till.be->DBGavo, QStringLiteral("Select count(*) from POS_EODOUTPUT"));
            s.undone =
                count(till.be->DBGavo, QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_DONE <> 'T'"));
        }
        return s;
    }
    static QString ReadFile(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString home = dir.File(QStringLiteral("home"));
    QString batchLog = dir.File(QStringLiteral("batch.txt"));
};

TEST_P(KilledDayEnd, LeavesTheWholeDayOrNoneAndClosesItOnce) {
    const QString step = QString::fromLatin1(GetParam());
    ASSERT_TRUE(CopyHome(Made(), home));
    const QString batch =
        dir.Write(QStringLiteral("after-eod"), QStringLiteral("#!/bin/sh\necho ran >> '%1'\n").arg(batchLog).toUtf8());
    QFile::setPermissions(batch, QFile::permissions(batch) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    const TDayState before = s_before;
    {
        TIniFile kelv(home + QStringLiteral("/Kelv.ini"));
        kelv.WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("EXECUTE BATCH AFTER EOD"),
                         QStringLiteral("1"));
        kelv.WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("BATCH_LOCATION"), batch);
        kelv.WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("LAST CLOSE TERMINAL"),
                         QStringLiteral("1"));
        kelv.WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SREWA_JOB"), QString());
        kelv.WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SAVE_AUDITTRAIL_EOD"),
                         QStringLiteral("1"));
    }
    ASSERT_EQ(before.frontSales, 2);
    // The day's audit roll kept in its file.
    const QString rollFolder = home + QStringLiteral("/Log/RCPT/S01/AUDITROLL/");
    QDir().mkpath(rollFolder);
    {
        QFile roll(rollFolder + QStringLiteral("C01_Audit.txt"));
        ASSERT_TRUE(roll.open(QIODevice::Append));
        roll.write("roll line of the day\r\n");
    }

    const TKilledChild child =
        RunChildAndKill(QStringLiteral("DayEndChild.*"), ChildOn(home, step), QStringLiteral("HANG ") + step);
    ASSERT_TRUE(child.reached) << "output: " << child.output.toStdString()
                               << "; errors: " << child.errors.toStdString();
    EXPECT_EQ(child.status, QProcess::CrashExit);

    // The restart finishes a commit cut between its phases: all or none.
    TDayState killed;
    {
        TillHarness restart(HomeTill(home));
        killed = State(restart);
    }
    static const QStringList afterCommit = {
        QStringLiteral("phase one committed"),        QStringLiteral("Journal And Audit Roll..."),
        QStringLiteral("Archiving Audit Roll..."),    QStringLiteral("Removing Audit Roll..."),
        QStringLiteral("Printing Day End Report..."), QStringLiteral("Batch After Day End...")};
    const bool committed = afterCommit.contains(step);
    if (committed) {
        EXPECT_EQ(killed.z, before.z + 1);
        EXPECT_EQ(killed.counterAudits, 1);
        EXPECT_EQ(killed.stockSales, 2);
        EXPECT_EQ(killed.frontSales, 0);
        EXPECT_EQ(killed.closedInfo, 1);
        EXPECT_GT(killed.outputs, 0);
    } else {
        EXPECT_EQ(killed.z, before.z);
        EXPECT_EQ(killed.counterAudits, 0);
        EXPECT_EQ(killed.stockSales, 0);
        EXPECT_EQ(killed.frontSales, 2);
        EXPECT_EQ(killed.closedInfo, 0);
        EXPECT_EQ(killed.outputs, 0);
    }

    // Made again: the undone outputs are finished; a day left open closes now,
    // a closed one is refused.
    {
        TillHarness till(HomeTill(home));
        ui::ScriptedUi answers;
        TdmDeviceMgR *noDevices = nullptr;
        const TTillContext context{*till.be, *till.su, till.su->Settings, noDevices};
        TNullDayEndView view;
        TDayEnd dayEnd(context, view, {});
        EXPECT_EQ(dayEnd.Run(), !committed) << answers.Texts().join(QStringLiteral(" / ")).toStdString();
        const TDayState after = State(till);
        EXPECT_EQ(after.z, before.z + 1);
        EXPECT_EQ(after.counterAudits, 1);
        EXPECT_EQ(after.stockSales, 2);
        EXPECT_EQ(after.frontSales, 0);
        EXPECT_EQ(after.undone, 0);
        EXPECT_EQ(till.su->Settings.Paths.KelvIniFile->ReadString(QStringLiteral("FRONT POS SETTING"),
                                                                  QStringLiteral("SREWA_JOB"), QString()),
                  QStringLiteral("EOD"));
        // The reading went to the printer once, whoever printed it.
        const QString reading =
            till.be->DBGavo.SelectValue(QStringLiteral("Select EO_TEXT from POS_EODOUTPUT Where EO_KIND = 'PRINT'"))
                .toString();
        QString mark;
        for (const QString &line : reading.split(QStringLiteral("\r\n")))
            if (line.trimmed().size() > mark.size() && !line.contains(QLatin1Char('<'))) mark = line.trimmed();
        ASSERT_FALSE(mark.isEmpty());
        EXPECT_EQ(ReadFile(home + QStringLiteral("/printer.txt")).count(mark), reading.count(mark))
            << mark.toStdString();
    }
    // The day's roll went once into the counter's audit copy and once into
    // an archive, and left the roll file.
    {
        TillHarness till(HomeTill(home));
        const QString audit =
            till.be->dbFrontPosCtr.SelectValue(QStringLiteral("Select AUD_AUDITLST from CTRAUDIT")).toString();
        EXPECT_EQ(audit.count(QStringLiteral("roll line of the day")), 1) << audit.toStdString();
    }
    int archived = 0;
    for (const QString &name : QDir(rollFolder).entryList({QStringLiteral("C01_20260310*.old")}))
        archived += ReadFile(rollFolder + name).count(QStringLiteral("roll line of the day"));
    EXPECT_EQ(archived, 1);
    EXPECT_FALSE(ReadFile(rollFolder + QStringLiteral("C01_Audit.txt")).contains(QStringLiteral("roll line")));
    // The batch ran once, whoever started it.
    for (int i = 0; i < 200 && ReadFile(batchLog).isEmpty(); ++i) QThread::msleep(50);
    EXPECT_EQ(ReadFile(batchLog), QStringLiteral("ran\n"));
}

// Killed as any page write begins inside the commit call of each part of the
// close-out's commit over the front, stock and history databases: after a
// restart nothing is left in limbo and the day is closed in all three or in
// none; made again, it closes once.
TEST_F(KilledDayEnd, InsideEachCommitCallLeavesTheWholeDayOrNone) {
    const QString child = QStringLiteral("DayEndChild.*"), noStep = QStringLiteral("none");
    const std::vector<TCommitPart> parts = SurveyLastCommit(child, QStringLiteral("survey"), noStep);
    ASSERT_EQ(parts.size(), 3u) << "the front, stock and history databases";
    const int killed = KillInsideEachCommitCall(
        child, parts,
        [](const QString &at, size_t part) {
            TDayState state;
            {
                TillHarness restart(HomeTill(at));
                state = State(restart);
            }
            const QString roll = AuditRoll(at);
            EXPECT_FALSE(roll.contains(QStringLiteral("Left In Limbo"))) << roll.toStdString();
            const bool closed = state.z == s_before.z + 1;
            // Once a later part's commit had begun, the first part's was done.
            if (part > 0) {
                EXPECT_TRUE(closed);
            }
            EXPECT_EQ(state.counterAudits, closed ? 1 : 0);
            EXPECT_EQ(state.stockSales, closed ? 2 : 0);
            EXPECT_EQ(state.frontSales, closed ? 0 : 2);
            EXPECT_EQ(state.closedInfo, closed ? 1 : 0);
            {
                TillHarness till(HomeTill(at));
                ui::ScriptedUi answers;
                TdmDeviceMgR *noDevices = nullptr;
                const TTillContext context{*till.be, *till.su, till.su->Settings, noDevices};
                TNullDayEndView view;
                TDayEnd dayEnd(context, view, {});
                EXPECT_EQ(dayEnd.Run(), !closed) << answers.Texts().join(QStringLiteral(" / ")).toStdString();
                const TDayState after = State(till);
                EXPECT_EQ(after.z, s_before.z + 1);
                EXPECT_EQ(after.stockSales, 2);
                EXPECT_EQ(after.frontSales, 0);
            }
        },
        noStep);
    EXPECT_GE(killed, 3);
}

// Stopped at each step of the close-out, between the two phases of its
// commit over the three databases (all prepared; one committed), and at
// outputs once the day is closed.
INSTANTIATE_TEST_SUITE_P(
    Steps, KilledDayEnd,
    ::testing::Values("E-Payment Sales...", "Z Reading...", "Initializing...", "Summary Record...", "Sales Data...",
                      "Sales Item Data...", "Sub-Detail Item Data...", "Payment Data...", "Payment EFT Data...",
                      "Miscellaneous Data...", "Transaction Void Data...", "Customer Log...", "Daily Stock Sales...",
                      "Updating Audit Trail...", "Electronic Audit Roll Record...", "Operation Activities Record...",
                      "Clearing Counter Data...", "Z Counter...", "Day End Outputs...", "Saving Day End...",
                      "phase prepared", "phase one committed", "Journal And Audit Roll...", "Archiving Audit Roll...",
                      "Removing Audit Roll...", "Printing Day End Report...", "Batch After Day End..."),
    [](const ::testing::TestParamInfo<const char *> &i) {
        return CaseName({QStringLiteral("at"), QString::fromLatin1(i.param)});
    });

} // namespace
