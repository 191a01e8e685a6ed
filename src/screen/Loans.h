#pragma once
// Goods on loan: a sale with the status "LO" whose lines go out and come
// back. Loan Out marks a new, empty sale as a loan; Loan Conclude posts it
// and prints the loan-out receipt. Loan Return recalls an open loan of the
// store and marks its lines returned one by one (status "LR" with the return
// date), Overall Loan Return all at once; posting it again records the
// return, and once no line is out the sale is completed as "LR". The loan
// functions need no right of their own: their use is logged.
#include <QString>
#include <functional>

class TdmKELV;
struct TSearchDialogDef;

namespace screen {

class TSalesScreen;

struct TLoanHooks {
    // The recall dialog over the dialog's shadow table (filtered to the
    // store's open loans); true when a loan was picked, which is then the
    // shadow table's current row.
    std::function<bool(TSearchDialogDef &dialog)> PickLoan;
    // The screen's action-list block, set while a loan is returned or posted.
    std::function<void(bool blocked)> SetActionsBlocked;
    // The line display, switched off while every line is marked.
    std::function<void(bool on)> SetLineDisplay;
    // The screen's reload of a recalled sale's customer; unset: the sale
    // functions' own (TSaleFunctions::ReloadSaleCustomer).
    std::function<void()> ReloadSaleCustomer;
};

class TLoans {
public:
    explicit TLoans(TSalesScreen &screen);

    TSalesScreen &Screen;
    TdmKELV &Sale;
    TLoanHooks Hooks;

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
