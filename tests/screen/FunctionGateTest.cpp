// The entry of the sales screen's functions: the function-use entry in the
// TOV log and the audit trail, the right with the supervisor override, and
// the approving user carried into the activity log.
#include "GuardedTill.h"

#include "platform/Errors.h"
#include "screen/LogPermission.h"
#include "shell/FunctionGate.h"
#include "support/CaseName.h"
#include "support/OverrideAnswers.h"

namespace {

struct GateCase {
    QString name;
    QString right; // guarding the function; empty: unguarded
    bool fromAction;
    bool cashierHolds; // the right is in the cashier's list
    bool supervisorOk; // the override dialog closes with OK for "SUP1"
    // expected
    bool aborted;
    QString approver;
    bool logged; // "Login To Void Item" in the TOV log and audit trail
    bool dialogShown;
};

std::ostream &operator<<(std::ostream &os, const GateCase &c) { return os << c.name.toStdString(); }

class FunctionGate : public GuardedTill, public ::testing::WithParamInterface<GateCase> {};

} // namespace

TEST_P(FunctionGate, LogsTheUseThenChecksTheRight) {
    const GateCase &c = GetParam();
    SysSettings().Session.UserRights =
        c.cashierHolds ? QStringList{QStringLiteral("PRICHG"), QStringLiteral("VOIDIT")} : QStringList{};
    bool dialogShown = false;
    AnswerOverrides([&](const QString &, const QString &code, QString &supervisor) {
        dialogShown = true;
        EXPECT_EQ(code, c.right);
        supervisor = QStringLiteral("SUP1");
        return c.supervisorOk;
    });

    QString approver;
    bool aborted = false;
    try {
        approver = EnterScreenFunction({QStringLiteral("Void Item"), c.right}, c.fromAction);
    } catch (const EAbort &) {
        aborted = true;
    }

    EXPECT_EQ(aborted, c.aborted);
    if (!c.aborted) {
        EXPECT_EQ(approver, c.approver);
    }
    EXPECT_EQ(dialogShown, c.dialogShown);
    EXPECT_EQ(TovLog().contains(QStringLiteral("Login To Void Item")), c.logged) << TovLog().join('|').toStdString();
    EXPECT_EQ(Messages(AuditTrail()).contains(QStringLiteral("Login To Void Item")), c.logged)
        << AuditTrail().join('|').toStdString();
    if (c.aborted) {
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Invalid User Level On Module Access !")});
    } else {
        EXPECT_TRUE(script.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionGate,
    ::testing::Values(GateCase{"CashierHoldsTheRight", "VOIDIT", true, true, false, false, "C01", true, false},
                      GateCase{"SupervisorOverrides", "VOIDIT", true, false, true, false, "SUP1", true, true},
                      GateCase{"OverrideRefused", "VOIDIT", true, false, false, true, "", true, true},
                      GateCase{"Unguarded", "", true, false, false, false, "C01", true, false},
                      GateCase{"CalledWithoutItsAction", "VOIDIT", false, false, false, false, "C01", false, false}),
    [](const ::testing::TestParamInfo<GateCase> &info) { return CaseName({info.param.name}); });

// The whole road of a guarded function: the supervisor's override reaches
// the activity row as its authoriser, while the cashier stays the operator.
TEST_F(GuardedTill, OverrideApproverIsLoggedAsAuthoriser) {
    SysSettings().Session.UserRights.clear();
    AnswerOverrides([](const QString &, const QString &, QString &supervisor) {
        supervisor = QStringLiteral("SUP1");
        return true;
    });
    OneLine();

    const QString approver = EnterScreenFunction({QStringLiteral("Void Item"), QStringLiteral("VOIDIT")}, true);
    LogPermission(Sale(), approver, QStringLiteral("VOIDIT"), QStringLiteral("ITEM VOID"));

    TDatabase &db = till->be->DBGavo;
    EXPECT_EQ(db.SelectValue(QStringLiteral("select AL_AUTHORISEID from POS_ACTIVITIESLOG")).toString(), "SUP1");
    EXPECT_EQ(db.SelectValue(QStringLiteral("select AL_OPERID from POS_ACTIVITIESLOG")).toString(), "C01");
}
