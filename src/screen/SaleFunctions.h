#pragma once
// The functions of the sales screen that act on a whole sale: New Sales,
// Transaction Void of a concluded sale of this counter, Recall of a
// suspended sale of the store, the guard against a rung-up sale waiting for
// payment and the reload of a returning sale's customer. The form hands in
// its dialogs through TSaleFunctionsView; tests drive it headless.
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

struct TSaleFunctionsView {
    // The void's list (the sale module's tblvTranssdw, already filtered to
    // the counter's sales that may be voided): true when a sale was chosen,
    // the table then standing on it.
    std::function<bool(TdmKELV &)> PickSaleToVoid;
    // The recall's list (tblSalesSdw, filtered to the store's suspended
    // sales): true when one was chosen, tblRecall then standing on it.
    std::function<bool(TdmKELV &)> PickSuspendedSale;
    // Tells the outside CRM program about the void; gives why the program
    // did not run to its end (empty when it did). Never throws.
    std::function<QString(const TVoidTarget &)> ReportVoidToCrm;
    // Loads a customer into the customer module; false when it cannot be.
    std::function<bool(const QString &code)> OpenCustomer;
};

class TSaleFunctions {
public:
    explicit TSaleFunctions(TSalesScreen &screen);

    TSalesScreen &Screen;
    TdmKELV &Sale;
    TSaleFunctionsView View;

    // True only while the recall runs: every other function is swallowed.
    bool RecallRunning() const { return m_recallRunning; }

    // Refuses ("Incomplete Payment !", an error) an open normal sale with a
    // positive net; true otherwise.
    bool CheckNoSaleInProgress();
    void NewSales(bool fromAction);
    void TransactionVoid(bool fromAction);
    void Recall(bool fromAction);
    void ReloadSaleCustomer();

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
    // "balances", "void", "number"); a throw rolls all of it back.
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
