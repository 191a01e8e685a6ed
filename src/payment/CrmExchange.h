#pragma once
// The exchange with the outside CRM and loyalty program. The two never talk
// directly: the till writes a request file into the program's Post folder,
// starts the program with one command word as its only argument (no shell),
// waits for its end and reads the answer from the program's Get folder.
// Both are INI files with the single section "RESULT"; a request is written
// key by key, so keys the till does not write keep what an earlier run left.
//
// Before each run that reads an answer, the answer file is deleted: an answer
// left by an earlier run (the previous customer, voucher or redemption) can
// never be taken for this run's. The wait has a time-out; a program that is
// missing, cannot start, hangs past the time-out or crashes gives a failed
// run with a message the caller shows before it goes on without the CRM.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

class TdmKELV;

namespace payment {

// How one run of the program went.
enum class TCrmOutcome {
    Answered, // ran and its answer says STATUS 1 (or, for the reports, ran to its end)
    Refused,  // ran and answered with a STATUS other than 1
    NoAnswer, // ran but left no answer file (read as STATUS 0)
    NotRun,   // no program chosen, or it could not be started
    TimedOut, // still running at the time-out: killed
    Crashed,  // ended by a signal
};

struct TCrmRun {
    TCrmOutcome Outcome = TCrmOutcome::NotRun;
    QString Message; // for the cashier; empty when answered

    bool Ok() const { return Outcome == TCrmOutcome::Answered; }
};

// The customer answer of "CUSTOMER" and "SEARCH".
struct TCrmCustomer {
    TCrmRun Run;
    QString Id, Name, Point = QStringLiteral("0");
    QString Address[4];
    QString Nric, Dob, Email, Expiry;
    QString PriceLevel, Group; // empty when the answer has none

    // The telephone field shows the customer code (the answer has no telephone).
    QString Telephone() const { return Id; }
};

// The answer of "VOUCHER_VALIDATE".
struct TCrmVoucher {
    TCrmRun Run;
    QString StatusMessage; // the program's own failure text
    QString VoucherCode;
    QString VoucherValue = QStringLiteral("0");
};

// A sale as the reports ("SALES", "VOID", "POINT_REDEEM") send it.
struct TCrmSale {
    QString CustomerId; // as stored, possibly empty
    QDateTime DateTime;
    QString Store, Counter;
    QString TransNo;
    Currency NetSales;

    // The current sale header of the sale module.
    static TCrmSale FromHeader(TdmKELV &sale);
};

class TCrmExchange {
public:
    // programPath: the CRM program in use (empty when none was chosen).
    explicit TCrmExchange(const QString &programPath, int timeoutSeconds = 300);

    QString ProgramPath() const { return m_program; }
    // The program's folder; the request and answer files below it.
    QString ExchangeFolder() const;
    QString PostFile(const QString &name) const;
    QString GetFile(const QString &name) const;

    // A member by the code the cashier typed, sent as typed.
    TCrmCustomer FindCustomer(const QString &typedCode);
    // The program asks the user itself; no request file.
    TCrmCustomer SearchCustomer();
    TCrmVoucher ValidateVoucher(const QString &customerId, const QString &voucherNo);

    // Reports; no answer is read, so an answered run only means the program
    // ran to its end.
    TCrmRun ReportSale(const TCrmSale &sale);
    TCrmRun ReportVoid(const TCrmSale &sale);
    // The redemption request goes into the Get folder (where the program
    // expects it); `points` is rounded half away from zero to two decimals.
    TCrmRun ReportRedemption(const TCrmSale &sale, double points);
    // The day end's notice: Post/eod.ini with the store and counter, then
    // "EOD". The Post folder is made when it is missing: a day end may run
    // with nobody at the till, and its notice must not be lost for a folder.
    TCrmRun ReportDayEnd(const QString &store, const QString &counter);

    // While the program runs, the windows keep repainting (the day end's
    // screen); by default the till waits without handling any event.
    void KeepWindowsPainted(bool on) { m_keepWindowsPainted = on; }

    // The request values, as written.
    static QString DateText(const QDateTime &dateTime); // mm/dd/yyyy
    static QString TransNoText(const QString &transNo); // zero-filled to ten
    static QString AmountText(Currency amount);         // plain decimal, no trailing zeros

private:
    // Writes the keys of a request ("Unable to write to <file>" on failure).
    void WriteRequest(const QString &file, const QList<QPair<QString, QString>> &keys) const;
    void WriteSaleRequest(const QString &file, const TCrmSale &sale) const;
    // Runs the program with the word; when answerFile is given it is deleted
    // first and its STATUS read afterwards.
    TCrmRun RunWord(const QString &word, const QString &answerFile) const;
    TCrmCustomer ReadCustomer(const TCrmRun &run) const;

    QString m_program;
    int m_timeoutSeconds;
    bool m_keepWindowsPainted = false;
};

// The sale report of the conclusion: writes Post/sales.ini for the current
// sale header and runs the program with "SALES". It never throws and never
// changes the sale: a failure is shown to the cashier and the sale goes on.
TCrmRun ReportSaleToCrm(TdmKELV &sale, const QString &programPath, int timeoutSeconds = 60);

} // namespace payment
