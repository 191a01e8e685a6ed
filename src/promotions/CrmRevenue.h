#pragma once
// The member sales of one outlet and close date for the CRM service, in the
// stock database's POS_REVENUE: the member payments (a customer code) of
// normal sales ("NS") of that day, one row per counter and transaction.
// The upload files the service receives are made from it outside the till.
#include <QDate>
#include <QDateTime>
#include <QString>

class TDatabase;

struct TRevenueResult {
    int Payments = 0; // member payment rows read
    int Rows = 0;     // POS_REVENUE rows written
};

// Replaces the outlet's rows of the close date with the sums of its member
// payments, in one transaction: the old rows go only when the new ones are
// all written. Per row: every Pymt_ActPaid into the five total columns,
// PYMT_ROUND_ADJ, the payments of "CS", "CR", "CH" and "VC" each into its
// column, PYMT_POINT; the counter, the payment time and the member of the
// transaction's last payment row (highest PYMT_SEQNO); now as the time of
// the run. Raises EDatabaseError (nothing of the day changed then).
TRevenueResult BuildRevenue(TDatabase &stock, const QString &store, const QDate &closeDate, const QDateTime &now);

// What the upload tells when the outlet had no member sales that day.
QString NoMemberSalesMessage(const QString &store, const QDate &closeDate);
