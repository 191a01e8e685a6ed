#pragma once
// Customer and cashier launchers of the sales screen: customer details,
// top-up refund, walk-in customer, sales remark, change of shift, the
// attendance clocker and the e-payment gateway.
//
// The outside programs are started with argument lists, never through a
// shell. Each is named in Kelv.ini [FRONT POS SETTING] (a path, relative to
// the program folder unless absolute, either slash):
//   ATTENDANCE_CLOCKER_PROGRAM  default pjtClocker.EXE; started, not waited for
//   EPAY_GATEWAY_PROGRAM        default Epay/Epay.exe; started, not waited for
//   WALK_IN_CUSTOMER_PROGRAM    no default; the till waits for it, at most
//                               WALK_IN_CUSTOMER_TIMEOUT seconds (600)
#include "screen/ScreenDialogs.h"
#include "shell/CompanionPrograms.h"

#include <QString>
#include <QStringList>

class TDataSet;
class TdmKELV;

namespace screen {

class TSalesScreen;

inline const QString kClockerProgramKey = QStringLiteral("ATTENDANCE_CLOCKER_PROGRAM");
using ::kEpayGatewayProgramKey;
inline const QString kWalkInProgramKey = QStringLiteral("WALK_IN_CUSTOMER_PROGRAM");
inline const QString kWalkInTimeoutKey = QStringLiteral("WALK_IN_CUSTOMER_TIMEOUT");

using ::OutsideProgramFromSetting;
using ::TOutsideProgram;

// The clocker's arguments: "-" + store, "-" + counter, "-" + shift.
QStringList ClockerArguments(const QString &store, const QString &counter, const QString &shift);
// The gateway's: "-" + day token, "-" + store, "-" + counter, "-" + user,
// "-" + shift; the day token is the decimal launch token of today's date.
QStringList EpayGatewayArguments(const QString &dayToken, const QString &store, const QString &counter,
                                 const QString &user, const QString &shift);

// The shift after the one closed last: the first when the closed one is not
// in the list, the last when it is the last.
QString ShiftAfterClosed(const QStringList &shiftCodes, const QString &closed);

class TCashierFunctions {
public:
    // The customer, remark and shift dialogs are the cashier's answers; the
    // shift labels are the screen's (its view).
    TCashierFunctions(TSalesScreen &screen, ISalesScreenDialogs &dialogs) : Dialogs(dialogs), m_screen(screen) {}
    ISalesScreenDialogs &Dialogs;

    // Customer details (right POS002 when started by its action): shows the
    // picked customer's figures; anything but OK with a valid amount takes
    // the sale's customer off.
    void CustomerDetails(bool fromAction);
    // Top-up refund (right TOUPRF): the checks only; a prepaid customer ends
    // it without a refund, as nothing of the refund is carried out.
    void TopupRefund(bool fromAction);
    // Runs the walk-in customer program and waits for it.
    void CreateWalkInCustomer();
    // Only on a sale without lines; a form ended otherwise than with OK puts
    // the three remarks back.
    void SalesRemark(bool fromAction);
    // Only on a sale without lines.
    void ChangeShift(bool fromAction);
    // Starts the clocker for the logged-in store, counter and shift.
    void AttendanceClocker();
    // Only on a sale without lines; a missing program is ignored. True when
    // the program was started.
    bool EpayGateways(bool fromAction);

private:
    bool SaleHasLines() const;
    void RefuseOpenSaleWithLines() const;
    TSalesScreen &m_screen;
};

} // namespace screen
