/*
 * Logs the start of a screen function first and checks its right afterwards, so that a refused
 * attempt leaves its entry too.
 */
#include "shell/FunctionGate.h"

#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

QString EnterScreenFunction(const TFunctionGate &gate, bool fromAction) {
    // SysUtil may be null; the cashier is then returned as empty text.
    const QString cashier = SysUtil ? SysUtil->UserID : QString();
    if (!fromAction) return cashier;

    const QString entry = QStringLiteral("Login To ") + gate.Caption;
    if (dmFBackEnd) {
        dmFBackEnd->WriteTovLog(entry);
        dmFBackEnd->WriteAuditRoll(entry);
    }
    if (gate.RightCode.trimmed().isEmpty()) return cashier;

    // Aborts on refusal; on success the approving user is recorded.
    CheckFunctionAccess(gate.RightCode, gate.Caption, true);
    return Approval.ApprovedByUserID;
}
