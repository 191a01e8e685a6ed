/*
 * Posts one shift's e-payment total as a single sale in the front tables, where the reading picks
 * it up. The sums come from the e-payment database and the transaction and receipt numbers from
 * the counter's row; both go into one TEpaySale, from which the header and the payment are
 * written. On success the front transaction is still open and the caller has to roll it back after
 * the reading; on failure it is ended here.
 */
#include "closing/ShiftEpayPosting.h"

#include "closing/CloseOut.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/money/Currency.h"
#include "platform/ui/UiService.h"

#include <QDateTime>
#include <QVariant>

namespace {

// In SQL a sum over no matching rows is null, which here means nothing was sold.
double NullAsZero(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The shift's e-payment sales: their amount (to four decimals, as the sale
// tables keep money) and their quantity.
struct TEpaySums {
    Currency amount;
    double quantity = 0;
};

TEpaySums SumShiftEpaySales(TDatabase &epay, const TShiftEpayInput &in) {
    QVariantList params;
    const QString condition = EpaySalesCondition({in.store, in.counter, in.date, in.shiftCode}, params);
    const auto rows = SelectRows(
        epay, S("Select sum(EPAY_PMT_AMT), sum(EPAY_QTY) from POS_RECONCILIATION Where ") + condition, params);
    TEpaySums sums;
    if (!rows.empty()) {
        sums.amount = Currency::FromDouble(NullAsZero(rows[0][0]));
        sums.quantity = NullAsZero(rows[0][1]);
    }
    return sums;
}

struct TCounterNumbers {
    int transNo = 0, receiptNo = 0;
};

// The counter's numbers as they stand: the posting lasts only for the
// reading, so the counter does not move on.
bool ReadCounterNumbers(TDatabase &front, const TShiftEpayInput &in, TCounterNumbers &numbers) {
    TQuery q;
    q.SetDatabase(&front);
    q.SetSQL(S("Select CTR_TRANSNO, CTR_RCPTNO from POS_COUNTER Where CTR_STORE = :store and CTR_CODE = :counter"));
    q.ParamByName(S("store"))->Value = in.store;
    q.ParamByName(S("counter"))->Value = in.counter;
    q.Open();
    const bool found = !q.IsEmpty();
    if (found) numbers = {q.Fields(0)->Value().toInt(), q.Fields(1)->Value().toInt()};
    q.Close();
    return found;
}

// The shift's sale stands at the start of the report date and carries its
// amount as the taxable total the reading's tax lines count.
TEpaySale ShiftSale(const TShiftEpayInput &in, const TEpaySums &sums, const TCounterNumbers &n) {
    TEpaySale sale;
    sale.store = in.store;
    sale.counter = in.counter;
    sale.operatorId = in.operatorId;
    sale.shift = in.shiftCode;
    sale.priceLevel = in.priceLevel;
    sale.transNo = n.transNo;
    sale.receiptNo = n.receiptNo;
    sale.dateTime = QDateTime(in.date, QTime(0, 0));
    sale.quantity = sums.quantity;
    sale.amount = sums.amount.ToDouble();
    // Copied from the amount already rounded to Currency, so the total and the taxable total
    // cannot differ by a fraction.
    sale.taxableAmount = sale.amount;
    sale.tax1Status = S("2500330000");
    sale.remark = S("");
    return sale;
}

} // namespace

TShiftEpayPosting PostShiftEpaySales(TDatabase &epay, TDatabase &front, const TShiftEpayInput &input) {
    TShiftEpayPosting result;
    // Tells fail whether there is a transaction to undo: an error in the summing, or in
    // StartTransaction itself, comes before it is set and must not roll back the front database.
    bool started = false;
    auto fail = [&](const QString &text) {
        ui::MessageBox(S("Error Occur :") + text + QLatin1Char('\n') + S("System Abort !"), ui::MsgType::Error,
                       ui::mbOK);
        if (started) front.Rollback();
        // A new, empty result, so that figures already put into result do not reach the caller
        // after a failure.
        return TShiftEpayPosting{};
    };
    try {
        const TEpaySums sums = SumShiftEpaySales(epay, input);
        // A shift without e-payment sales, or with a sum of zero or less, ends here without a
        // transaction or a message.
        if (sums.amount <= Currency()) return result;
        front.StartTransaction();
        started = true;
        TCounterNumbers numbers;
        // Without a counter row there are no numbers to give the sale, so the posting ends with
        // the abort text and a rollback.
        if (!ReadCounterNumbers(front, input, numbers)) return fail(QString::fromLatin1(EAbort().what()));
        const TEpaySale sale = ShiftSale(input, sums, numbers);
        InsertEpaySaleHeader(front, sale);
        InsertEpayPayment(front, sale);
        result.posted = true;
        result.amount = sums.amount.ToDouble();
        result.quantity = sums.quantity;
        result.totalLine = EpayTotalLine(result.quantity, result.amount);
        return result;
    } catch (const EPosError &e) {
        return fail(e.Message());
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
