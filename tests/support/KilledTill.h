#pragma once
// A till killed in the middle of its work (support/KilledChild.h), as the
// tests of a crash during a sale, a payment, an end of shift or a day end
// have it: the suite makes a home once, every kill starts from a copy of it,
// and the test program started again on the suite's child test works on
// that copy as the till would until it is killed. After the kill the test
// starts the till again on the copy and looks at what the databases hold.
//
//   class KilledWork : public killedtill::KilledTill {
//   protected:
//       static void SetUpTestSuite() { MakeHome([](TillHarness &till) { ...the day so far... }); }
//   };
//   using WorkChild = killedtill::TillChild; // TEST_F(WorkChild, ...) runs only in a child
//
// The parent hands its child the copy and a step (where to stop) in the
// environment; the child stops with Hang(where) (support/KilledChild.h).
#include "support/KilledChild.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "support/TillHarness.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace killedtill {

inline const char *const kHomeVariable = "POS_KILLED_TILL_HOME";
inline const char *const kStepVariable = "POS_KILLED_TILL_STEP";

// The demo cashier's till on a home made before, at that time of the
// clock (none: the machine's).
inline TillOptions OnHome(const QString &home, const QDateTime &clock = QDateTime()) {
    TillOptions options = TillOptions().DemoCashier();
    options.home = home;
    options.makeHome = false;
    if (clock.isValid()) options.clock = clock;
    return options;
}

// The counter's audit roll in the home, where a start notes how it finished
// a commit a kill left between its phases ("Left In Limbo" when it could not).
inline QString AuditRoll(const QString &home) {
    QFile roll(QDir(home).filePath(QStringLiteral("Log/RCPT/S01/AUDITROLL/C01_Audit.txt")));
    return roll.open(QIODevice::ReadOnly) ? QString::fromUtf8(roll.readAll()) : QString();
}

// The child's side: a test of a suite of this fixture runs only in a child
// a KilledTill test started, on the home (and with the step) it was given.
class TillChild : public ::testing::Test {
protected:
    void SetUp() override {
        if (home.isEmpty()) GTEST_SKIP() << "started by a test that kills it only";
    }
    const QString home = qEnvironmentVariable(kHomeVariable);
    const QString step = qEnvironmentVariable(kStepVariable);
};

// The parent's side.
class KilledTill : public ::testing::Test {
protected:
    // Makes the home every test of the suite starts from (call it from the
    // suite's SetUpTestSuite): the demo home, then what prepare does on a
    // till over it, closed again before the first copy.
    static void MakeHome(const std::function<void(TillHarness &till)> &prepare = {},
                         const QDateTime &clock = QDateTime()) {
        s_made = new TempDir;
        const QString home = Made();
        MakeTestHome(home);
        if (!prepare) return;
        TillHarness till(OnHome(home, clock));
        prepare(till);
    }
    static void TearDownTestSuite() {
        delete s_made;
        s_made = nullptr;
    }
    static QString Made() { return s_made->File(QStringLiteral("home")); }

    // The child's environment: the home it works on and the step it stops at.
    static QProcessEnvironment ChildOn(const QString &home, const QString &step = QString()) {
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(kHomeVariable), home);
        if (!step.isEmpty()) env.insert(QString::fromLatin1(kStepVariable), step);
        return env;
    }

#ifdef COMMIT_STOP_LIBRARY
    // The parts of the child's last commit over several databases, from a run
    // to its end on a copy of the made home (named `survey` in the test's
    // folder, left there to look at).
    std::vector<TCommitPart> SurveyLastCommit(const QString &child, const QString &survey = QStringLiteral("survey"),
                                              const QString &step = QString()) {
        const QString home = dir.File(survey);
        if (!CopyHome(Made(), home)) {
            ADD_FAILURE() << "the made home was not copied to " << home.toStdString();
            return {};
        }
        return LastCommitOfChild(child, ChildOn(home, step));
    }

    // Kills the child on a fresh copy of the made home as each page write
    // begins inside the commit call of each of the parts, and calls check
    // with the copy and the part after each kill (the copy is removed
    // after it). Returns how many runs were killed: a run whose part made
    // fewer writes ends by itself and is not checked.
    int KillInsideEachCommitCall(const QString &child, const std::vector<TCommitPart> &parts,
                                 const std::function<void(const QString &home, size_t part)> &check,
                                 const QString &step = QString()) {
        int killed = 0;
        for (size_t part = 0; part < parts.size(); ++part) {
            for (int write = 0; write < parts[part].writes; ++write) {
                SCOPED_TRACE(QStringLiteral("part %1 write %2").arg(part).arg(write).toStdString());
                const QString home = dir.File(QStringLiteral("home%1_%2").arg(part).arg(write));
                if (!CopyHome(Made(), home)) {
                    ADD_FAILURE() << "the made home was not copied to " << home.toStdString();
                    return killed;
                }
                const TKilledChild run = RunChildStoppedInCommit(child, ChildOn(home, step), parts[part].index, write);
                if (!run.reached) continue;
                ++killed;
                check(home, part);
                QDir(home).removeRecursively();
            }
        }
        return killed;
    }
#endif

    TempDir dir;

private:
    static inline TempDir *s_made = nullptr;
};

} // namespace killedtill
