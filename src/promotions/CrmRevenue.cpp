/*
 * Rebuilds the member sales rows of one outlet and day from its payment rows. BuildRevenue deletes
 * the earlier rows, reads the payments in sequence order, sums them in a map keyed by counter and
 * transaction, and inserts one row for each key. The delete and the inserts lie between opening
 * the transaction and its Commit, so a run can be repeated for the same day.
 */
#include "promotions/CrmRevenue.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/money/Currency.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <tuple>

namespace {

// The sums of one transaction's member payments.
struct TRevenueRow {
    QString counter;
    int transaction = 0;
    QDateTime paidAt; // of the last payment row
    QString member;   // of the last payment row
    Currency total, rounding, cash, card, account, voucher;
    double points = 0;
};

constexpr int kStoreWidth = 6; // POS_PAYMENT.PYMT_STORE, POS_REVENUE.OUTLETCODE

// A null amount counts as zero, so it leaves a sum as it is.
Currency Amount(const QVariant &v) { return v.isNull() ? Currency() : Currency::FromDouble(v.toDouble()); }

} // namespace

QString NoMemberSalesMessage(const QString &store, const QDate &closeDate) {
    return QStringLiteral("Record For Member Sales Not Found !") + QStringLiteral("\n\r\n\r") +
           QStringLiteral(" OutletStore:") + store + QStringLiteral(" Close Date:") +
           closeDate.toString(QStringLiteral("dd/MM/yyyy"));
}

TRevenueResult BuildRevenue(TDatabase &stock, const QString &store, const QDate &closeDate, const QDateTime &now) {
    // The early return below hands back zero counts before the database is opened or a row
    // deleted.
    TRevenueResult result;
    // No outlet code is longer than the column: such a store has no sales,
    // and the engine would refuse to compare it.
    if (store.size() > kStoreWidth || !closeDate.isValid()) return result;
    // 5 March 2024 becomes "20240305". The delete and the insert must use the same form, or a
    // second run would not find the rows of the first.
    const QString day = closeDate.toString(QStringLiteral("yyyyMMdd"));
    if (!stock.Connected()) stock.Open();

    TTransaction tx(stock);
    stock.ExecSQL(QStringLiteral("Delete From POS_REVENUE Where CLOSEDATE = ? And OUTLETCODE = ?"), {day, store});

    // The close date is a day; a stamp with a time of day still belongs to it.
    QSqlQuery q(stock.Connection());
    // The rows are read once from start to end, so the driver need not keep them for going back.
    q.setForwardOnly(true);
    const QString select = QStringLiteral(
        "Select PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_PAYBYCODE, PYMT_ACTPAID, PYMT_ROUND_ADJ, PYMT_POINT, "
        "PYMT_DATETIME, PYMT_CUSTID From POS_PAYMENT "
        "Where PYMT_CLOSEDATE >= ? And PYMT_CLOSEDATE < ? And PYMT_STORE = ? And PYMT_CUSTID <> '' "
        "And PYMT_STATUS = 'NS' Order By PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO");
    if (!q.prepare(select)) throw EDatabaseError(QStringLiteral("%1: %2").arg(stock.AliasName(), q.lastError().text()));
    // The range is half open: for 5 March it takes 5 March 00:00 up to, but not including, 6 March
    // 00:00.
    q.addBindValue(QDateTime(closeDate, QTime(0, 0)));
    q.addBindValue(QDateTime(closeDate.addDays(1), QTime(0, 0)));
    q.addBindValue(store);
    if (!q.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(stock.AliasName(), q.lastError().text()));

    // The first payment of a key creates a row with zero sums; later ones add to it.
    std::map<std::tuple<QString, int>, TRevenueRow> rows;
    while (q.next()) {
        ++result.Payments;
        const QString counter = q.value(0).toString();
        const int trans = q.value(1).toInt();
        TRevenueRow &r = rows[{counter, trans}];
        r.counter = counter;
        r.transaction = trans;
        const QString code = q.value(3).toString().trimmed();
        const Currency paid = Amount(q.value(4));
        // Each payment counts in the total, whatever its code. With 50 paid by "CS" and 30 by a
        // code outside the four below, the total is 80 and cash 50, so the four columns need not
        // add up to the total.
        r.total += paid;
        r.rounding += Amount(q.value(5));
        if (code == QLatin1String("CS"))
            r.cash += paid;
        else if (code == QLatin1String("CR"))
            r.card += paid;
        else if (code == QLatin1String("CH"))
            r.account += paid;
        else if (code == QLatin1String("VC"))
            r.voucher += paid;
        r.points += q.value(6).toDouble();
        // Ordered by sequence number: the last row read is the last one added.
        r.paidAt = q.value(7).toDateTime();
        r.member = q.value(8).toString();
    }
    // next() returns false both at the end and on a failure. Without this check a half-read day
    // would be committed as complete.
    if (q.lastError().isValid())
        throw EDatabaseError(QStringLiteral("%1: %2").arg(stock.AliasName(), q.lastError().text()));
    // Ends the read before the same connection is used for the inserts.
    q.finish();

    const QString insert = QStringLiteral(
        "Insert Into POS_REVENUE (OUTLETCODE, CLOSEDATE, COUNTERCODE, TRANSACTIONNUMBER, OUTLETDAILYSALESDATE, "
        "TRANSACTIONDATETIME, NONNETTSALESITEM, AMOUNTBEFORESALESITEMDISCOUNT, AMOUNTAFTERSALESITEMDISCOUNT, "
        "AmountAfterTotalDiscount, SalesGrandTotal, SalesGrandTotalRounding, CashPayment, CreditCardPayment, "
        "CreditorAccountPayment, CashVoucherPayment, CollectPoint, MEMBER_ID) "
        "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto &[key, r] : rows) {
        const double total = r.total.ToDouble();
        // The values follow the column order of the insert text. A last payment without a valid
        // time is stored as null, and now is the same for all rows of a run.
        stock.ExecSQL(insert,
                      {store, day, r.counter, r.transaction, r.paidAt.isValid() ? QVariant(r.paidAt) : QVariant(), now,
                       total, total, total, total, total, r.rounding.ToDouble(), r.cash.ToDouble(), r.card.ToDouble(),
                       r.account.ToDouble(), r.voucher.ToDouble(), r.points, r.member});
        ++result.Rows;
    }
    tx.Commit();
    return result;
}
