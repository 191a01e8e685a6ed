#pragma once
// The activity log of the guarded functions of the sales screen: one row of
// POS_ACTIVITIESLOG (procedure PRCACTIVITIESLOG, the sale module's
// spPermission) per use, with the function code, the user who authorised it,
// the cashier's session, the header's totals and a snapshot of the current
// sale line.
#include <QStringList>

class TdmKELV;

// The codes that are logged, in their fixed order: "VOIDIT", "VOIDAL",
// "TRVOID", "PRICHG", "DISMIN", "DISPER", "REFUND", "VVCPCN", "VVCAMT".
const QStringList &PermissionFunctionCodes();

// Writes the row for functionCode (matched ignoring case, stored as passed)
// from the current header and line of the sale. authoriser is the user who
// allowed the function (for refund lines the refund authoriser). A database
// error propagates to the calling action. A code outside the list writes
// nothing and raises an EPosError naming it, so a wrong caller is seen at
// once instead of leaving a row that no report reads.
void LogPermission(TdmKELV &sale, const QString &authoriser, const QString &functionCode, const QString &description);

// The colour and size logged for a void of the line: the line's note text
// up to its first ","; empty without one (embedded-price lines, whose note
// starts with ",", log none either).
QString VoidedLineColourSize(const QString &memoMisc);
