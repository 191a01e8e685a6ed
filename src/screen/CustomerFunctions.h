#pragma once
// The customer functions of the sales screen that decide something without
// a form: the customer found by the outside CRM program put on the sale,
// the customer group the newer promotion engine matches, and the customer
// maintenance key.
//
// The CRM program itself is run by the caller (the exchange lives above this
// library); it hands over what the program answered.
#include <QString>
#include <functional>

class TdmKELV;

namespace screen {

class TSalesScreen;

// What one CRM search gave.
struct TCrmSearchAnswer {
    bool Found = false; // the program ran and answered STATUS 1
    // For the cashier when the run itself went wrong (time-out, crash, no
    // start); empty when the program ran, whatever it answered.
    QString Problem;
    QString Id, Name, PriceLevel, Group, Point = QStringLiteral("0");
    QString Address[4];
};

// Seconds the till waits for the CRM program's search
// ([FRONT POS SETTING] CRM_PROGRAM_TIMEOUT, 300; below 1 gives 300).
int CrmSearchTimeoutSeconds();

// What the CRM step of Select Customer did.
struct TCrmSelectResult {
    bool Searched = false; // the program was run
    bool Applied = false;  // its customer is on the sale
    QString Group;         // the answer's customer group
};

// The CRM step of Select Customer on a sale whose customer was just taken
// off: nothing while the sale has payments; else the program is chosen
// (askProgram when slots 1 and 2 are both on), run through search, and a
// found customer is put on the sale. A failed run is shown to the cashier
// and leaves the sale without a customer; an answer other than found shows
// nothing.
TCrmSelectResult SelectCrmCustomer(TdmKELV &sale, const QString &home, const std::function<QString()> &askProgram,
                                   const std::function<TCrmSearchAnswer(const QString &program)> &search);

// Puts a found CRM customer on the sale header: the sale's price level
// changes to the answer's when it names another one; the telephone field
// takes the customer code (the answer has no telephone). The point balance
// goes to the sale module's CrmLastPoint.
void PutCrmCustomerOnSale(TdmKELV &sale, const TCrmSearchAnswer &answer);

// The pole display's text for a customer: the trimmed code, CR LF, the name
// cut to the display width.
QString CustomerPoleText(const QString &id, const QString &name, int width);

// The group the newer promotion engine matches: the CRM group when one was
// read, else the trimmed M_TYPE of the customer's MAS_CUSTOMER row; empty
// without either.
QString CustomerGroupFor(const QString &crmGroup, const QString &customerId);

// The guard of the customer payment, a transaction of its own on the
// screen's empty sale: an unpaid sale refuses with "Incomplete Payment !"
// (the screen's guard against a sale in progress), any other sale with lines
// with "Incomplete Transaction !" (raised), whether it is being rung up or
// was recalled (a loan brought back).
void CheckCustomerPaymentAllowed(TSalesScreen &screen);

// The customer maintenance key: refused with "Incomplete Transaction !"
// (raised) while the sale has lines and its header is open, with
// "Customer Record Currently Active !" while it has lines; otherwise the
// sale's customer is taken off and the customer module closed, and then the
// function-use entry is written (fromAction).
void CustomerMaintenance(TSalesScreen &screen, bool fromAction);

} // namespace screen
