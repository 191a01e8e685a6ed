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
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDataSet;
class TdmKELV;

namespace screen {

class TSalesScreen;

inline const QString kClockerProgramKey = QStringLiteral("ATTENDANCE_CLOCKER_PROGRAM");
inline const QString kEpayGatewayProgramKey = QStringLiteral("EPAY_GATEWAY_PROGRAM");
inline const QString kWalkInProgramKey = QStringLiteral("WALK_IN_CUSTOMER_PROGRAM");
inline const QString kWalkInTimeoutKey = QStringLiteral("WALK_IN_CUSTOMER_TIMEOUT");

// The program a key names, or its default; Program is empty when the key
// and the default are both empty (NotSet) or the file is not there (Missing
// names the path looked for).
struct TOutsideProgram {
    QString Program;
    bool NotSet = false;
    QString Missing;
};
TOutsideProgram OutsideProgramFromSetting(const QString &key, const QString &defaultPath);

// The clocker's arguments: "-" + store, "-" + counter, "-" + shift.
QStringList ClockerArguments(const QString &store, const QString &counter, const QString &shift);
// The gateway's: "-" + day token, "-" + store, "-" + counter, "-" + user,
// "-" + shift; the day token is the decimal launch token of today's date.
QStringList EpayGatewayArguments(quint32 dayToken, const QString &store, const QString &counter, const QString &user,
                                 const QString &shift);

// The shift after the one closed last: the first when the closed one is not
// in the list, the last when it is the last.
QString ShiftAfterClosed(const QStringList &shiftCodes, const QString &closed);

// What the customer details form shows for the loaded customer.
struct TCustomerDetailsView {
    QString LimitTypeText;   // "DEBT LIMIT", "SALES LIMIT" or "NONE"
    bool PointsOnly = false; // M_LIMITTYPE "N": the limits are hidden, the total shows POINT
    bool HidePoints = false; // ... and hidden too when points are not calculated
};

struct TCashierFunctionHooks {
    // The customer selection form; the picked code, nullopt for Cancel.
    std::function<std::optional<QString>()> PickCustomer;
    // The customer details form in its view mode over the loaded customer;
    // true when it closed with OK and a valid amount.
    std::function<bool(TDataSet &customer, const TCustomerDetailsView &view)> ShowCustomerDetails;
    // The sales remark form over the header's three remarks; true for OK.
    std::function<bool()> EditSalesRemark;
    // The shift lookup: the picked M_CODE and M_DESC, nullopt for none.
    std::function<std::optional<std::pair<QString, QString>>()> PickShift;
    // The shift labels of both layouts (first 16 characters).
    std::function<void(const QString &)> ShowShift;
};

class TCashierFunctions {
public:
    explicit TCashierFunctions(TSalesScreen &screen) : m_screen(screen) {}
    TCashierFunctionHooks Hooks;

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
