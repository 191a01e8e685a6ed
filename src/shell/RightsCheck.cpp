/*
 * Decides whether a function may be used, by the cashier's own rights or else by a supervisor's
 * override. CheckFunctionAccess looks in the session's rights list first, then asks the installed
 * override dialog, notes in the shared Approval who allowed it and logs overrides and refusals.
 * SupervisorApproves judges a supervisor's ID and password against the database, and the card
 * variant looks both up and goes the same way. The dialog must be installed before a check meets a
 * function the cashier lacks.
 */
#include "shell/RightsCheck.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/ui/UiService.h"
#include "shell/dm_FBackend.h"
#include "shell/dm_SystemLogin.h"
#include "shell/u_SysUtil.h"

#include <stdexcept>

// Each access check overwrites ApprovedByUserID, so read it before the next check runs. The refund
// field changes only in a check for "REFUND" and outlasts other checks in between.
TApprovalState Approval;

namespace {

// Not owned here: the installed dialog must live as long as access checks can ask for it.
IOverrideDialog *g_overrideDialog = nullptr;

} // namespace

void InstallOverrideDialog(IOverrideDialog &dialog) { g_overrideDialog = &dialog; }

IOverrideDialog &OverrideDialog() {
    if (!g_overrideDialog)
        throw std::logic_error("the supervisor override is asked before the program installed its override dialog");
    return *g_overrideDialog;
}

QString UserRightsText() { return SysSettings().Session.UserRights.join(QLatin1Char('\n')); }

bool HoldsFunctionCode(const QString &code) { return UserRightsText().contains(code); }

// Upper-cases the code first, so "refund" finds "REFUND". CheckFunctionAccess does not, so its
// callers must give the code in the case of the rights list.
bool UserHasRight(const QString &code) { return HoldsFunctionCode(code.toUpper()); }

namespace {

QString SupervisorName(const QString &supervisorId) {
    TQuery q(QStringLiteral("qryOverrideUser"));
    q.DatabaseName = QStringLiteral("dbGavApp");
    q.SetSQL(QStringLiteral("Select m_Desc from mas_User Where m_Code = :code"));
    q.ParamByName(QStringLiteral("code"))->SetAsString(supervisorId);
    q.Open();
    // An unknown ID gives an empty name, and the override is then logged without one.
    return q.IsEmpty() ? QString() : q.Fields(0)->AsString();
}

// No user ID is longer than MAS_USER.M_CODE; a longer one is no user.
constexpr int kUserIdWidth = 6;

} // namespace

bool CheckFunctionAccess(const QString &Code, const QString &Message, bool AbortOnDeny) {
    const QString cashier = SysUtil ? SysUtil->UserID : QString();
    const bool refund = Code == QLatin1String("REFUND");
    // Set before the rights are looked at, so a function the cashier holds is recorded under the
    // cashier. After a refusal the cashier still stands here, so only the return value tells
    // whether access was given.
    Approval.ApprovedByUserID = cashier;
    if (refund) Approval.RefundApprovedByUserID = cashier;

    if (HoldsFunctionCode(Code)) return true;

    QString supervisor;
    const bool approved = OverrideDialog().Ask(QStringLiteral("Supervisor Override - ") + Message, Code, supervisor);
    if (approved) {
        Approval.ApprovedByUserID = supervisor;
        if (refund) Approval.RefundApprovedByUserID = supervisor;
        const QString line = QStringLiteral("Supervisor ") + SupervisorName(supervisor) + QStringLiteral("\r\n") +
                             QStringLiteral(" Override ") + Message;
        // Without the back end the override still counts; only its log entries are left out.
        if (dmFBackEnd) {
            dmFBackEnd->WriteTovLog(line);
            dmFBackEnd->WriteAuditRoll(line);
        }
        return true;
    }

    // A refusal is kept as well, with the supervisor ID that was typed (or
    // that a swiped card gave); the password never goes to a log, nor does
    // an "ID" too long to be one, which may be a password typed in the
    // wrong field. The TOV log cuts each entry short, so each line is an
    // entry of its own there.
    QStringList refused{QStringLiteral("Override Refused ") + Message};
    const QString typed = supervisor.trimmed();
    if (!typed.isEmpty() && typed.size() <= kUserIdWidth) refused << QStringLiteral(" Supervisor ID ") + typed;
    if (dmFBackEnd) {
        // The leading blank of the ID line is an indent for the audit roll, which takes all lines
        // as one entry; the TOV entries go without it.
        for (const QString &line : refused) dmFBackEnd->WriteTovLog(line.trimmed());
        dmFBackEnd->WriteAuditRoll(refused.join(QStringLiteral("\r\n")));
    }
    ui::ShowInfo(QStringLiteral("Invalid User Level On Module Access !"));
    // Comes last, so the refusal is logged and shown whether the caller gets an abort or false.
    if (AbortOnDeny) Abort();
    return false;
}

TOverrideVerdict SupervisorApproves(const QString &supervisorId, const QString &password, const QString &code) {
    const QString id = supervisorId.trimmed();
    if (id.isEmpty()) return TOverrideVerdict::FocusId;
    // Trimming serves only to find a blank password; the comparison below takes it as typed, while
    // the ID is looked up trimmed.
    if (password.trimmed().isEmpty()) return TOverrideVerdict::FocusPassword;
    if (id.size() > kUserIdWidth) return TOverrideVerdict::Refused;

    TQuery user(QStringLiteral("tblOverrideUser"));
    user.DatabaseName = QStringLiteral("dbGavApp");
    user.SetSQL(QStringLiteral("Select * from MAS_USER Where M_CODE = :code"));
    user.ParamByName(QStringLiteral("code"))->SetAsString(id);
    user.Open();
    // An unknown ID, a wrong password and an inactive user all give the same verdict, so the
    // caller cannot tell them apart.
    if (user.IsEmpty()) return TOverrideVerdict::Refused;
    if (!PasswordMatches(password, user.FieldByName(QStringLiteral("M_PASSWORD"))->AsString()))
        return TOverrideVerdict::Refused;
    if (user.FieldByName(QStringLiteral("M_ACTIVE"))->AsString().trimmed() != QLatin1String("T"))
        return TOverrideVerdict::Refused;
    // Checked after the password, so the message about the hours appears only for an active user
    // who gave the right one. StayOpen rather than Refused tells the caller that this was no final
    // refusal.
    if (!WithinLoginHours(user.FieldByName(QStringLiteral("M_DATEFROM"))->Value(),
                          user.FieldByName(QStringLiteral("M_DATETO"))->Value(), Clock::Now())) {
        ui::ShowInfo(QStringLiteral("User not allow to login at this time !"));
        return TOverrideVerdict::StayOpen;
    }

    // The supervisor's group must hold the code itself, not a longer code
    // containing it as the cashier's own list would accept.
    TQuery right(QStringLiteral("qryOverrideRight"));
    // The group rights are in dbGavSys, while the users are read from dbGavApp, so this takes a
    // second query instead of a join.
    right.DatabaseName = QStringLiteral("dbGavSys");
    right.SetSQL(QStringLiteral("Select * from Mas_UserGroupAccess Where M_Code = :grp and M_Access = :code"));
    right.ParamByName(QStringLiteral("grp"))
        ->SetAsString(user.FieldByName(QStringLiteral("M_USERGROUP"))->AsString().trimmed());
    right.ParamByName(QStringLiteral("code"))->SetAsString(code);
    right.Open();
    return right.IsEmpty() ? TOverrideVerdict::Refused : TOverrideVerdict::Approved;
}

TOverrideVerdict SupervisorApprovesByCard(const QString &card, const QString &code, QString &supervisorId) {
    // Cleared first, so an unreadable or unknown card cannot leave an earlier supervisor's ID with
    // the caller.
    supervisorId.clear();
    if (card.trimmed().isEmpty()) return TOverrideVerdict::StayOpen;
    const TCardLogin found = LookupCardLogin(card);
    if (!found.Found) return TOverrideVerdict::StayOpen;
    // Handed over before the verdict, so a refused card still leaves an ID that can be logged.
    supervisorId = found.UserID;
    // A card replaces only the typing: active flag, login hours and group right are checked as for
    // a typed ID.
    return SupervisorApproves(found.UserID, found.Password, code);
}
