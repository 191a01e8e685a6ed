#pragma once
// Goods on loan: a sale with the status "LO" whose lines go out and come
// back. Loan Out marks a new, empty sale as a loan; Loan Conclude posts it
// and prints the loan-out receipt. Loan Return recalls an open loan of the
// store and marks its lines returned one by one (status "LR" with the return
// date), Overall Loan Return all at once; posting it again records the
// return, and once no line is out the sale is completed as "LR". The loan
// functions need no right of their own: their use is logged.
#include "screen/ScreenDialogs.h"

#include <QString>

class TdmKELV;

namespace screen {

class TSalesScreen;

class TLoans {
public:
    // The loan recall list is the cashier's answer; the action-list block and
    // the line display are the screen's (its view).
    TLoans(TSalesScreen &screen, ISalesScreenDialogs &dialogs);

    TSalesScreen &Screen;
    TdmKELV &Sale;
    ISalesScreenDialogs &Dialogs;

    void LoanOut(bool fromAction);
    void LoanReturn(bool fromAction);
    void OverallLoanReturn(bool fromAction);
    void LoanConclude(bool fromAction);
    // Writes the loan: the sale, its completion once no line is out and, for
    // a recalled loan, the loan insert all in one transaction; then the
    // loan-out ("LO") or loan-return ("LR") receipt and a new sale.
    void PostLoan();

    // The header is a loan ("LO").
    bool IsLoan() const;
    // The header has not been written yet.
    bool HeaderIsNew() const;

private:
    QString StoreCode() const;
    void RecallLoan();
    // Marks the current line returned today and posts it; a line back
    // already is left alone.
    void ReturnCurrentLine();
    void CheckNoSaleInProgress();
};

} // namespace screen
