#pragma once
// Function rights of the logged-in cashier and the supervisor override.
// A six-letter function code is held when it occurs anywhere in the text of
// UserRights (no tokenising). A guarded function without the right may be
// authorised on the spot by a supervisor in the "Supervisor Override"
// dialog; the dialog is a form of the user interface, installed by the
// program as the IOverrideDialog below, and its OK button decides through
// SupervisorApproves, so the whole rule runs without widgets.
#include <QString>

// Who authorised the guarded functions, read by the activity log of
// guarded functions and by the sale core's refund lines.
struct TApprovalState {
    // The user that authorised the last function passed to
    // CheckFunctionAccess: the cashier himself when he holds the code, the
    // supervisor after an override.
    QString ApprovedByUserID;
    // The same, set only by checks of "REFUND".
    QString RefundApprovedByUserID;
};
extern TApprovalState Approval;

// The text of UserRights: its entries joined with line breaks.
QString UserRightsText();
// The code, taken as given, occurs in the rights list's text.
bool HoldsFunctionCode(const QString &code);
// The upper-cased code occurs in the rights list's text; no dialog, no log.
bool UserHasRight(const QString &code);

// The "Supervisor Override" dialog.
class IOverrideDialog {
public:
    virtual ~IOverrideDialog() = default;
    // Shows the dialog with the caption for the function code; true when it
    // closed with OK, with the approving supervisor's ID in supervisorId.
    // Refused, supervisorId holds the ID that was typed, empty when none.
    virtual bool Ask(const QString &caption, const QString &code, QString &supervisorId) = 0;
};
// No dialog (a till without windows): every override is refused.
class TNoOverrideDialog final : public IOverrideDialog {
public:
    bool Ask(const QString &, const QString &, QString &) override { return false; }
};
// The dialog the guarded functions ask: the program installs its form at
// start (InstallShellDialogs), a till without windows TNoOverrideDialog. The
// dialog stays with the caller for as long as it is installed.
void InstallOverrideDialog(IOverrideDialog &dialog);
// The dialog installed; raises std::logic_error when none is (a fault of the
// program's wiring).
IOverrideDialog &OverrideDialog();

// True when the cashier holds Code or a supervisor authorised it (then
// "Supervisor <name>" CR LF " Override <Message>" goes to the TOV log and the
// audit roll). Otherwise "Override Refused <Message>", with CR LF
// " Supervisor ID <id>" when an ID was typed, goes to both, then
// "Invalid User Level On Module Access !" shows and
// the result is false, or, with AbortOnDeny, the caller's operation is
// aborted silently (EAbort).
bool CheckFunctionAccess(const QString &Code, const QString &Message, bool AbortOnDeny);

// What the override dialog does on OK.
enum class TOverrideVerdict {
    Approved,      // close with OK
    Refused,       // close with Cancel
    StayOpen,      // a message was shown; the supervisor may retry or close
    FocusId,       // empty supervisor ID: focus it, nothing else
    FocusPassword, // empty password: focus it, nothing else
};
// The supervisor's ID and password for the function code: the user exists,
// the password matches, the user is active, the login hours hold (else
// "User not allow to login at this time !" and StayOpen) and the user's
// group holds exactly that code.
TOverrideVerdict SupervisorApproves(const QString &supervisorId, const QString &password, const QString &code);
// A card swiped in the override dialog: the card's user and password go
// through SupervisorApproves; supervisorId receives the card's user. An
// unknown card shows "Card No. not found !" and gives StayOpen; an empty one
// gives StayOpen without a message.
TOverrideVerdict SupervisorApprovesByCard(const QString &card, const QString &code, QString &supervisorId);
