#pragma once
// The functions of the sales screen that act on a whole sale: New Sales,
// Transaction Void of a concluded sale of this counter, Recall of a
// suspended sale of the store, the guard against a rung-up sale waiting for
// payment and the reload of a returning sale's customer. The form hands in
// its dialogs and the outside programs; tests drive it headless.
#include "screen/ScreenDialogs.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class TDatabase;
class TdmKELV;

namespace screen {

class TSalesScreen;

// The concluded sale a transaction void works on, as the void's list read it.
struct TVoidTarget {
    QString Store, CtrNo, RcptNo, Status, CustomerId, OnlineBuff;
    int TransNo = 0;
    QDateTime DateTime;
    double NetSales = 0;
};

// The outside programs the sale functions tell.
class ISaleFunctionPrograms {
public:
    virtual ~ISaleFunctionPrograms() = default;
    // Tells the outside CRM program about the void; gives why the program
    // did not run to its end (empty when it did). Never throws.
    virtual QString ReportVoidToCrm(const TVoidTarget &t) = 0;
};

// A till without an outside CRM program: nothing is told, nothing fails.
class TNoSaleFunctionPrograms : public ISaleFunctionPrograms {
public:
    QString ReportVoidToCrm(const TVoidTarget &) override { return {}; }
};

class TSaleFunctions {
public:
    // The void and recall lists are the cashier's answers; the void is
    // reported to the CRM program through the programs.
    TSaleFunctions(TSalesScreen &screen, ISalesScreenDialogs &dialogs, ISaleFunctionPrograms &programs);

    TSalesScreen &Screen;
    TdmKELV &Sale;
    ISalesScreenDialogs &Dialogs;
    ISaleFunctionPrograms &Programs;

    // True only while the recall runs: every other function is swallowed.
    bool RecallRunning() const { return m_recallRunning; }

    // Refuses ("Incomplete Payment !", an error) an open normal sale with a
    // positive net; true otherwise.
    bool CheckNoSaleInProgress();
    void NewSales(bool fromAction);
    void TransactionVoid(bool fromAction);
    void Recall(bool fromAction);
    // Loads the sale's customer into the customer module; raises "Error
    // Loading Customer Info" when it cannot be.
    static void ReloadSaleCustomer(TdmKELV &sale);

    // ---- the void's checks, each showing its refusal
    // Loan sales closed by the day end or updated outside the till, and sales
    // holding a loan-return line, stay as they are.
    bool VoidStatusAllowed(const TVoidTarget &t);
    // The "VST" vouchers the sale was paid with (to be released); false when
    // the office database runs on its backup server and there are any.
    bool CollectVoidVouchers(const TVoidTarget &t, QStringList &voucherIds);
    // The stock database's verdict on each serial number of the sale.
    bool VoidSerialsAllowed(const TVoidTarget &t);
    // A payment of the sale that an earlier day end closed (a deposit).
    bool VoidDepositAllowed(const TVoidTarget &t);

    // The void itself, all or nothing over the front and stock databases:
    // the vouchers released, the customer's balances taken back, the sale
    // voided, the permission logged and, in BIR mode, the void numbered. The
    // counter's void number moves on only once all of it is committed.
    // Returns the BIR void number given (0 outside BIR mode).
    int WriteVoid(const TVoidTarget &t, const QStringList &voucherIds, const QString &authoriser);
    // Told inside the void's transaction after each step ("vouchers",
    // "balances", "void", "number"); a throw rolls all of it back. An event
    // for the tests that break the void at a step, not a wiring of the form.
    std::function<void(const QString &step)> OnVoidStep;

    // Takes a concluded sale back out of its customer's balance row (sales
    // amount, points, creditor and prepaid payments), each change logged;
    // nothing for a sale without a customer or while a CRM keeps the
    // balances. Runs in the caller's transaction.
    void UpdateCustomerBalances(TDatabase &front, TDatabase &stock, const QString &store, const QString &ctrNo,
                                int transNo);

private:
    void FinishVoid(bool voided);
    bool m_recallRunning = false;
};

} // namespace screen
