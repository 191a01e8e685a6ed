#pragma once
// Repairs closed days in the office stock database whose normal sales ("NS")
// carry no payment row: Find lists the normal sales of a range of stores on
// one close date and which of them have no normal-sale payment of that store,
// counter and transaction on that date; Patch gives each of those one payment
// of the sale's full net amount and recomputes the rounding total of the
// closing records concerned. A patch is one transaction on the stock
// database, so a failure leaves the day as Find saw it, and each patch,
// committed or not, leaves a line on the audit roll.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TTillContext;

class TSalesPaymentPatch {
public:
    explicit TSalesPaymentPatch(const TTillContext &till);

    // The store codes of the office's store list, in code order.
    QStringList StoreCodes();

    // Reads the normal sales of the stores from..to and the close date. The
    // all-list gets a line per sale ("store,counter,MM/dd/yyyy,transno,"),
    // the error-list one per sale without payment (the same ending in
    // ",Error"). Each sale, as it is read, goes to the log as "Reading..."
    // and its all-list line. Raises EDatabaseError when a query cannot be
    // read; both lists are then empty.
    void Find(const QString &storeFrom, const QString &storeTo, const QDate &closeDate,
              const std::function<void(const QString &line)> &log = {});
    const QStringList &AllList() const { return m_all; }
    const QStringList &ErrorList() const { return m_errors; }
    // The close date of the last Find: what Patch inserts for and
    // recomputes, whatever date the screen shows by then.
    QDate FoundDate() const { return m_date; }

    // The payment each sale without one is given.
    struct TPayment {
        QString Code = QStringLiteral("CS");
        QString Description = QStringLiteral("CASH");
        QString MasterCode = QStringLiteral("CASH");
    };
    struct TOutcome {
        bool Ran = false;       // false: nothing to patch
        bool Committed = false; // every payment and closing record written
        QStringList Log;        // "Updating ... <line>", then "--> Complete" or the failure
        QString Error;          // the database's message when rolled back
    };
    // Patches the error-list of the last Find. Committed, the error-list is
    // emptied; rolled back, it stays for another try.
    TOutcome Patch(const TPayment &payment);

private:
    const TTillContext &m_till;
    QStringList m_all, m_errors;
    struct TSaleKey {
        QString Store, Counter;
        int TransNo = 0;
    };
    std::vector<TSaleKey> m_missing;
    QString m_storeFrom, m_storeTo;
    QDate m_date;
};
