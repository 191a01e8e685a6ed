/*
 * Find makes two passes over the stock database: the first collects the keys of the paid sales in
 * a set, the second walks the sales and keeps those whose key is not in it. The result stays in
 * the object as m_errors for showing and m_missing for patching, with the stores and date it was
 * found for. Patch works on that stored result and takes only the payment's codes from its caller,
 * so Find must have run first. It inserts the payments, then recomputes the closing records from
 * them, and reports a database failure in its outcome instead of raising it.
 */
#include "setup/SalesPaymentPatch.h"

#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDateTime>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Close dates are stamped at midnight of the business day.
QDateTime PaymentPatchMidnight(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

// Opens the database on first use and hands back an executed query standing before its first row,
// so callers start with next(). A statement that cannot be prepared or run raises EDatabaseError
// with the driver's text.
QSqlQuery PaymentPatchSelect(TDatabase &db, const QString &sql, const QVariantList &params) {
    if (!db.Connected()) db.Open();
    QSqlQuery q(db.Connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw EDatabaseError(q.lastError().text());
    // Binding is by position: params must follow the order of the question marks in sql.
    for (const QVariant &v : params) q.addBindValue(v);
    if (!q.exec()) throw EDatabaseError(q.lastError().text());
    return q;
}

// The separator character keeps the parts apart: without it counter "1" with transaction 23 and
// counter "12" with transaction 3 would both end in "123" and one sale would pass as paid by the
// other's payment. Codes are compared exactly as read.
QString PaymentPatchKey(const QString &store, const QString &counter, int transNo) {
    return store + QChar(0x1f) + counter + QChar(0x1f) + QString::number(transNo);
}

} // namespace

TSalesPaymentPatch::TSalesPaymentPatch(const TTillContext &till) : m_till(till) {}

// The store list comes from dbGavSysData, while Find and Patch work on dbGavStkData.
QStringList TSalesPaymentPatch::StoreCodes() {
    QSqlQuery q = PaymentPatchSelect(m_till.BackEnd.dbGavSysData,
                                     QStringLiteral("Select M_Code From Mas_Store Order by M_Code"), {});
    QStringList codes;
    while (q.next()) codes << q.value(0).toString();
    return codes;
}

void TSalesPaymentPatch::Find(const QString &storeFrom, const QString &storeTo, const QDate &closeDate,
                              const std::function<void(const QString &line)> &log) {
    // Emptied before the first query, so that after a Find whose query fails, Patch has nothing to
    // work on instead of the previous day's sales.
    m_all.clear();
    m_errors.clear();
    m_missing.clear();
    m_storeFrom = storeFrom;
    m_storeTo = storeTo;
    m_date = closeDate;
    TDatabase &stock = m_till.BackEnd.dbGavStkData;
    // Both queries below bind these four values, so their conditions must keep the order from, to,
    // date, status.
    const QVariantList range{storeFrom, storeTo, PaymentPatchMidnight(closeDate), QStringLiteral("NS")};

    // Only normal-sale payments on the same close date count: a payment
    // of another status or another day leaves the sale without one.
    QSet<QString> paid;
    {
        // The block ends this query before the sales query starts on the same connection.
        QSqlQuery q = PaymentPatchSelect(stock,
                                         QStringLiteral("Select Pymt_Store, Pymt_CtrNo, Pymt_TransNo From Pos_Payment "
                                                        "Where Pymt_Store >= ? And Pymt_Store <= ? "
                                                        "And Pymt_CloseDate = ? And Pymt_Status = ?"),
                                         range);
        while (q.next()) paid.insert(PaymentPatchKey(q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()));
    }
    // The order matters beyond the display: it puts the sales of one counter next to each other,
    // which Patch needs to list each closing record once.
    QSqlQuery q = PaymentPatchSelect(stock,
                                     QStringLiteral("Select Sales_Store, Sales_CtrNo, Sales_TransNo From Pos_Sales "
                                                    "Where Sales_Store >= ? And Sales_Store <= ? "
                                                    "And Sales_CloseDate = ? And Sales_Status = ? "
                                                    "Order by Sales_Store, Sales_CtrNo, Sales_TransNo"),
                                     range);
    const QString date = closeDate.toString(QStringLiteral("MM/dd/yyyy"));
    while (q.next()) {
        const QString store = q.value(0).toString(), counter = q.value(1).toString();
        const int transNo = q.value(2).toInt();
        // The trailing comma leaves an empty last field, which "Error" fills for a sale without
        // payment.
        const QString line = store + QLatin1Char(',') + counter + QLatin1Char(',') + date + QLatin1Char(',') +
                             QString::number(transNo) + QLatin1Char(',');
        // The callback is optional, and calling an empty std::function would throw.
        if (log) log(QStringLiteral("Reading...") + line);
        m_all << line;
        if (paid.contains(PaymentPatchKey(store, counter, transNo))) continue;
        // m_errors and m_missing grow together: the same index is the same sale in both, and Patch
        // looks up its log line that way.
        m_errors << line + QStringLiteral("Error");
        m_missing.push_back({store, counter, transNo});
    }
}

TSalesPaymentPatch::TOutcome TSalesPaymentPatch::Patch(const TPayment &payment) {
    TOutcome out;
    // Neither the log nor the audit roll gets a line for a patch without work.
    if (m_missing.empty()) return out;
    out.Ran = true;
    TDatabase &stock = m_till.BackEnd.dbGavStkData;
    const QDateTime closeDate = PaymentPatchMidnight(m_date);

    // The closing records to recompute, each once, in the order found.
    std::vector<std::pair<QString, QString>> closings;
    // Comparing with the last pair alone is enough because m_missing is sorted by store and
    // counter. Sales 5 and 9 of counter 1 followed by sale 3 of counter 2 give two closings.
    for (const TSaleKey &k : m_missing)
        if (closings.empty() || closings.back().first.trimmed() + closings.back().second.trimmed() !=
                                    k.Store.trimmed() + k.Counter.trimmed())
            closings.emplace_back(k.Store, k.Counter);

    // Declared outside the try so that the handler can tell which sale or step was under way.
    int at = 0;
    QString failedStep;
    try {
        // An exception destroys tx without a Commit before the handler runs; the "Rolled back"
        // line depends on that.
        TTransaction tx(stock);
        for (; at < int(m_missing.size()); ++at) {
            // The first three values fill the casts, which give the bare parameters a type and
            // limit them to 2, 20 and 6 characters; the last three pick the sale. A net amount of
            // 9.98 with a rounding of 0.02 is paid as 10.00. With no earlier payment the line
            // number is 0 + 1 = 1, with a highest line of 1 it is 2.
            const TSaleKey &k = m_missing[size_t(at)];
            out.Log << QStringLiteral("Updating ... ") + m_errors.value(at);
            // The payment takes the sale's next free line: a payment of
            // another status or day may hold the first.
            stock.ExecSQL(
                QStringLiteral(
                    "INSERT INTO POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                    "PYMT_PAYBYCODE, PYMT_PAYBYCODEDESC, PYMT_PAYAMT, PYMT_DATETIME, PYMT_CLOSEDATE, PYMT_SPLINK, "
                    "PYMT_ACTPAID, PYMT_OPERID, PYMT_OPERSHIFT, PYMT_POINT, PYMT_MASTCODE, PYMT_TOARSYS, "
                    "PYMT_RCPTNO, PYMT_SALES_DATETIME, PYMT_SALES_PRICELVL, PYMT_ROUND_ADJ, PYMT_VCEXPIRY) "
                    "SELECT SALES_STORE, SALES_CTRNO, SALES_TRANSNO, (SELECT COALESCE(MAX(P.PYMT_SEQNO), 0) + 1 "
                    "FROM POS_PAYMENT P WHERE P.PYMT_STORE = SALES_STORE AND P.PYMT_CTRNO = SALES_CTRNO "
                    "AND P.PYMT_TRANSNO = SALES_TRANSNO), SALES_STATUS, CAST(? AS VARCHAR(2)), "
                    "CAST(? AS VARCHAR(20)), SALES_NETSALES + SALES_ROUND_ADJ, SALES_DATETIME, SALES_CLOSEDATE, 0, "
                    "SALES_NETSALES + SALES_ROUND_ADJ, SALES_OPERID, SALES_SHIFT, 0, CAST(? AS VARCHAR(6)), 'F', "
                    "SALES_RCPTNO, SALES_DATETIME, SALES_PRICELVL, SALES_ROUND_ADJ, TIMESTAMP '1899-12-30 00:00:00' "
                    "FROM POS_SALES WHERE SALES_STORE = ? AND SALES_CTRNO = ? AND SALES_TRANSNO = ?"),
                {payment.Code, payment.Description, payment.MasterCode, k.Store, k.Counter, k.TransNo});
        }
        // Runs after all inserts so that the sum includes the new rows. It is a full recount, not
        // an addition: an existing rounding of 0.03 and a new one of -0.01 give 0.02.
        for (const auto &[store, counter] : closings) {
            failedStep = QStringLiteral("Error occur while updating POS_CLOSEINFO !! ");
            stock.ExecSQL(QStringLiteral("UPDATE POS_CLOSEINFO SET CI_TOTROUNDING = (SELECT SUM(PYMT_ROUND_ADJ) "
                                         "FROM POS_PAYMENT WHERE PYMT_STORE = ? AND PYMT_CTRNO = ? "
                                         "AND PYMT_CLOSEDATE = ? AND PYMT_STATUS = 'NS') "
                                         "WHERE CI_STORE = ? AND CI_CTRNO = ? AND CI_CLOSEDATE = ?"),
                          {store, counter, closeDate, store, counter, closeDate});
        }
        tx.Commit();
        out.Committed = true;
    } catch (const EPosError &e) {
        out.Error = e.Message();
        // An empty failedStep means that the closing updates were not reached, so the sale at
        // index at is the one to name.
        if (failedStep.isEmpty())
            out.Log << QStringLiteral("Updating ... ") + m_errors.value(at) + QStringLiteral(" -> ErrorEnd");
        else
            out.Log << failedStep;
        out.Log << QStringLiteral("--> Rolled back: nothing was changed");
    }

    const QString who = m_till.System.UserID.trimmed();
    // Built before the lists are cleared below, since it needs the number of sales patched.
    const QString what = QStringLiteral("Sales Payment patch %1-%2 %3 %4 payment(s) %5")
                             .arg(m_storeFrom, m_storeTo, m_date.toString(QStringLiteral("dd/MM/yyyy")))
                             .arg(m_missing.size())
                             .arg(payment.Code);
    // Emptying the lists keeps a second Patch from paying the same sales again.
    if (out.Committed) {
        out.Log << QStringLiteral("--> Complete");
        m_errors.clear();
        m_missing.clear();
    }
    // The patch is already decided here, so a failure to write the roll is only logged and does
    // not change the outcome.
    try {
        m_till.BackEnd.WriteAuditRoll(
            what + QStringLiteral(" by ") + who +
            (out.Committed ? QStringLiteral(": committed") : QStringLiteral(": rolled back, ") + out.Error));
    } catch (const EPosError &e) {
        out.Log << QStringLiteral("Audit roll not written: ") + e.Message();
    } catch (const EAbort &) {
        // The counter has no row for its roll; the back end said so.
    }
    return out;
}
