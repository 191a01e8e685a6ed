#pragma once
// What the end of shift and the day end share of the e-payment program's
// sales: which reconciliation rows are a counter's sales, how a sale made of
// them is written into the front sale tables (header and cash payment), and
// the "TOTAL EPAY" line of the readings.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <optional>

class TDatabase;

// "TOTAL EPAY" padded to 20, the quantity to 6 and the amount ("#0.00") to 14.
QString EpayTotalLine(double quantity, double amount);

// The e-payment program's sales of a counter on a closing date, of one
// shift or of every shift.
struct TEpaySalesFilter {
    QString store, counter;
    QDate closeDate;
    std::optional<QString> shift; // none: every shift
};

// The condition on POS_RECONCILIATION (with "?" for the values it appends
// to params). The program writes the status in any case.
QString EpaySalesCondition(const TEpaySalesFilter &filter, QVariantList &params);

// One sale posted from e-payment rows: one header, one cash payment.
struct TEpaySale {
    QString store, counter, operatorId, shift, priceLevel;
    int transNo = 0, receiptNo = 0;
    QDateTime dateTime;
    double quantity = 0;
    double amount = 0;        // rounded to four decimals
    double taxableAmount = 0; // the sale's taxable and tax-included totals
    QString tax1Status;       // SALES_TAX1STATUS
    QString remark;           // SALES_REMARK1 and PYMT_REMARK1
};

// Plain inserts: a sale or payment already under these numbers belongs to
// another sale and refuses the posting rather than being replaced.
void InsertEpaySaleHeader(TDatabase &front, const TEpaySale &sale);
void InsertEpayPayment(TDatabase &front, const TEpaySale &sale);
