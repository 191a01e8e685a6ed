// The choice of the CRM program: the program the functions start without
// asking, when the cashier is asked, which slot is taken without asking, and
// a chosen path that cannot be run. The programs are stub scripts in a
// temporary folder.
#include "payment/CrmChoice.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

using namespace payment;

namespace {

// The fixture keeps the settings, the folder and the asked flag together. GoogleTest builds a new
// object for each test, so slots set in one test don't leak into the next. A test fills the slots
// first and then calls Choose, which reads the settings as they stand.
class CrmChoice : public ::testing::Test {
protected:
    // An executable stub program of the folder.
    QString Program(const QString &name) {
        const QString path = dir.Write(name, "#!/bin/sh\nexit 0\n");
        // setPermissions replaces the whole set of rights, so read and write are listed again
        // beside the execute right.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Slots count from 1 and the arrays from 0, so Slot(3, ...) writes index 2. There is no range
    // check: n must be 1 to 4.
    void Slot(int n, bool inUse, const QString &path) {
        settings.CrmIntegration[n - 1] = inUse;
        settings.CrmAppsPath[n - 1] = path;
    }
    // The choice, recording whether the cashier was asked.
    TCrmChoice Choose(const QString &answer = QString()) {
        // Reset on each call, so the flag tells only about the latest choice.
        asked = false;
        // The callback takes the place of the dialog. It returns the given answer as the picked
        // path, and an empty answer means Cancel.
        return ChooseCrmProgram(settings, dir.Path(), [this, answer] {
            asked = true;
            return answer;
        });
    }

    TempDir dir;
    TSaleSettings settings;
    bool asked = false;
};

struct SlotCase {
    const char *name;
    bool inUse[4];
    bool mirble;
    bool asks;
    int taken; // slot whose path is taken without asking; 0 none, 5 the loyalty program
};
// GoogleTest prints a failing case through this operator, so the message shows the case name
// instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const SlotCase &c) { return os << c.name; }

class CrmSlots : public CrmChoice, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(CrmSlots, AskOnlyWithSlotsOneAndTwoElseTakeTheFirstInUse) {
    const SlotCase &c = GetParam();
    // The index is the slot number. Entry 0 is never filled, so a case with taken 0 expects an
    // empty path; entry 5 holds the loyalty program.
    QString paths[6];
    for (int n = 1; n <= 4; ++n) {
        // Slots that are off get a runnable program too. A wrong pick then shows up as the wrong
        // path and not as a problem with the file.
        paths[n] = Program(QStringLiteral("crm%1").arg(n));
        Slot(n, c.inUse[n - 1], paths[n]);
    }
    QDir(dir.Path()).mkpath(QStringLiteral("Mirble"));
    // The stub exists in every case, so the mirble setting alone decides whether it is taken, not
    // the presence of the file.
    paths[5] = Program(QStringLiteral("Mirble/MirbleIntegration.exe"));
    settings.MirbleIntegration = c.mirble;

    // The answer is slot 2's path, not slot 1's. With slots 1 and 2 on, a result of paths[1] would
    // show that the first slot was taken and the answer ignored.
    const TCrmChoice choice = Choose(paths[2]);
    EXPECT_EQ(asked, c.asks);
    EXPECT_EQ(choice.Asked, c.asks);
    // CrmChoiceAsked sees only the settings, yet must agree with whether the callback really ran.
    EXPECT_EQ(CrmChoiceAsked(settings), c.asks);
    EXPECT_EQ(choice.Problem, QString());
    const QString expected = c.asks ? paths[2] : paths[c.taken];
    EXPECT_EQ(QDir::cleanPath(choice.Path), QDir::cleanPath(expected));
}

// Slot2AloneIsTaken also has the loyalty program on, which proves that a slot in use goes before
// it. For slots 1 and 3, nobody is asked and paths[1] is expected.
INSTANTIATE_TEST_SUITE_P(
    , CrmSlots,
    ::testing::Values(SlotCase{"Slots1And2AskTheCashier", {true, true, false, false}, false, true, 0},
                      SlotCase{"Slots1And2And3AskTheCashier", {true, true, true, false}, false, true, 0},
                      SlotCase{"Slots1And3TakeSlot1", {true, false, true, false}, false, false, 1},
                      SlotCase{"Slot2AloneIsTaken", {false, true, false, false}, true, false, 2},
                      SlotCase{"Slot4AloneIsTaken", {false, false, false, true}, false, false, 4},
                      SlotCase{"NoSlotTakesTheLoyaltyProgram", {false, false, false, false}, true, false, 5},
                      SlotCase{"NothingOnChoosesNothing", {false, false, false, false}, false, false, 0}),
    [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

TEST_F(CrmChoice, CancelInTheDialogChoosesNothing) {
    Slot(1, true, Program(QStringLiteral("crm1")));
    Slot(2, true, Program(QStringLiteral("crm2")));
    const TCrmChoice choice = Choose(QString());
    EXPECT_TRUE(asked);
    EXPECT_EQ(choice.Path, QString());
    EXPECT_EQ(choice.Problem, QString()) << "Cancel is no fault";
}

// The first slot in use decides even when its path is empty. Slot 3 has a runnable program here,
// but the choice doesn't move on to it, and no problem is reported.
TEST_F(CrmChoice, ASlotInUseWithoutAPathChoosesNothing) {
    Slot(1, true, QString());
    Slot(3, true, Program(QStringLiteral("crm3")));
    const TCrmChoice choice = Choose();
    EXPECT_FALSE(asked);
    EXPECT_EQ(choice.Path, QString());
    EXPECT_EQ(choice.Problem, QString());
}

struct BadPathCase {
    const char *name;
    const char *file; // created in the folder: "" none, a name ending in "/" a folder
    bool executable;
};
std::ostream &operator<<(std::ostream &os, const BadPathCase &c) { return os << c.name; }

class CrmBadPaths : public CrmChoice, public ::testing::WithParamInterface<BadPathCase> {};

// The sale goes on without CRM: the path is dropped and the message names it.
TEST_P(CrmBadPaths, AreDroppedWithAClearMessage) {
    const BadPathCase &c = GetParam();
    const QString name = QString::fromLatin1(c.file);
    // Nothing creates this file, so an empty name in the case leaves a path that doesn't exist.
    QString path = dir.File(QStringLiteral("missing.exe"));
    if (name.endsWith(QLatin1Char('/'))) {
        QDir(dir.Path()).mkpath(name);
        // The closing slash only marks a folder: "CrmFolder/" becomes the path of "CrmFolder".
        path = dir.File(name.chopped(1));
    } else if (!name.isEmpty()) {
        path = dir.Write(name, "#!/bin/sh\nexit 0\n");
        // The content is the same script as in Program, so the lack of the execute right is the
        // only thing that rules the file out.
        if (!c.executable) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    Slot(1, true, path);
    const TCrmChoice choice = Choose();
    EXPECT_EQ(choice.Path, QString());
    // The message shows the path with the platform's own separators, so the expected text is
    // converted the same way.
    EXPECT_TRUE(choice.Problem.contains(QDir::toNativeSeparators(path))) << choice.Problem.toStdString();
    EXPECT_TRUE(choice.Problem.contains(QStringLiteral("without CRM"))) << choice.Problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, CrmBadPaths,
                         ::testing::Values(BadPathCase{"Missing", "", false},
                                           BadPathCase{"NotExecutable", "crm.txt", false},
                                           BadPathCase{"AFolder", "CrmFolder/", false}),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

struct CrmCase {
    QString name;
    QList<int> slotsOn; // 1 to 4
    bool mirble;
    QString expected; // "<home>" stands for the program folder
};
std::ostream &operator<<(std::ostream &os, const CrmCase &c) { return os << c.name.toStdString(); }

class CrmProgram : public ::testing::TestWithParam<CrmCase> {};

// CrmProgramPath has no callback: with slots 1 and 2 on it returns slot 1, where ChooseCrmProgram
// asks. The test creates none of these files, so the path must come back without a check that it
// exists.
TEST_P(CrmProgram, IsTheFirstSlotOnElseTheLoyaltyProgram) {
    const CrmCase &c = GetParam();
    TSaleSettings sale;
    for (int i = 0; i < 4; ++i) sale.CrmAppsPath[i] = QStringLiteral("C:\\Crm%1\\crm.exe").arg(i + 1);
    // The order of slotsOn has no effect, as it only sets flags: {4, 3} turns on indexes 3 and 2,
    // and slot 3 is expected.
    for (int slot : c.slotsOn) sale.CrmIntegration[slot - 1] = true;
    sale.MirbleIntegration = c.mirble;
    QString expected = c.expected;
    expected.replace("<home>", "/pos/home");
    EXPECT_EQ(CrmProgramPath(sale, "/pos/home"), expected);
}

INSTANTIATE_TEST_SUITE_P(Slots, CrmProgram,
                         ::testing::Values(CrmCase{"NoneOn", {}, false, ""},
                                           CrmCase{"First", {1}, false, "C:\\Crm1\\crm.exe"},
                                           CrmCase{"FirstBeforeLoyalty", {1, 2}, true, "C:\\Crm1\\crm.exe"},
                                           CrmCase{"Second", {2}, false, "C:\\Crm2\\crm.exe"},
                                           CrmCase{"ThirdBeforeFourth", {4, 3}, false, "C:\\Crm3\\crm.exe"},
                                           CrmCase{"Fourth", {4}, true, "C:\\Crm4\\crm.exe"},
                                           CrmCase{"LoyaltyOnly", {}, true, "<home>/Mirble/MirbleIntegration.exe"}),
                         [](const auto &info) { return CaseName({info.param.name}); });

TEST_F(CrmChoice, TheSlotsAreReadFromKelvIni) {
    // Slot 2 has no keys and slot 3 no name, which covers the defaults: off and an empty name. The
    // doubled backslashes are C++ escapes; the file holds single ones, and they must be read back
    // unchanged.
    TIniFile kelv(dir.Write(QStringLiteral("Kelv.ini"), "[FRONT POS SETTING]\n"
                                                        "CRM_INTEGRATION_1=1\nCRM_APPS_PATH_1=C:\\A\\a.exe\n"
                                                        "CRM_NAME_1=Alpha Club\n"
                                                        "CRM_INTEGRATION_3=1\nCRM_APPS_PATH_3=c.exe\n"
                                                        "CRM_INTEGRATION_4=T\nCRM_APPS_PATH_4=d.exe\n"));
    const auto crmSlots = ReadCrmSlots(kelv);
    EXPECT_TRUE(crmSlots[0].InUse);
    EXPECT_EQ(crmSlots[0].Name, QStringLiteral("Alpha Club"));
    EXPECT_EQ(crmSlots[0].Path, QStringLiteral("C:\\A\\a.exe"));
    EXPECT_FALSE(crmSlots[1].InUse);
    EXPECT_TRUE(crmSlots[2].InUse);
    EXPECT_EQ(crmSlots[2].Name, QString());
    EXPECT_FALSE(crmSlots[3].InUse) << "a flag is a number: \"T\" keeps the default (off)";
}

} // namespace
