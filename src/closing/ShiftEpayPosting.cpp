#include "closing/ShiftEpayPosting.h"

#include "closing/ClosingText.h"
#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/money/Currency.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"

#include <QDateTime>
#include <QVariant>

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

double NullAsZero(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The shift's e-payment sales: their amount (to four decimals, as the sale
// tables keep money) and their quantity.
struct TEpaySums {
    Currency amount;
    double quantity = 0;
};

TEpaySums SumShiftEpaySales(TDatabase &epay, const TShiftEpayInput &in) {
    TQuery q;
    q.SetDatabase(&epay);
    // The e-payment program writes the status in any case.
    q.SetSQL(S("Select sum(EPAY_PMT_AMT), sum(EPAY_QTY) from POS_RECONCILIATION Where EPAY_STORE = :store and "
               "EPAY_CTRNO = :counter and EPAY_SHIFTNO = :shift and UPPER(EPAY_OPERSTATUS) = :status and "
               "EPAY_CLOSEDATE = :closeDate"));
    q.ParamByName(S("store"))->Value = in.store;
    q.ParamByName(S("counter"))->Value = in.counter;
    q.ParamByName(S("shift"))->Value = in.shiftCode;
    q.ParamByName(S("status"))->Value = S("SALES");
    q.ParamByName(S("closeDate"))->Value = in.date;
    q.Open();
    TEpaySums sums;
    if (!q.IsEmpty()) {
        sums.amount = Currency::FromDouble(NullAsZero(q.Fields(0)->Value()));
        sums.quantity = NullAsZero(q.Fields(1)->Value());
    }
    q.Close();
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

QDateTime AtMidnight(const QDate &date) { return QDateTime(date, QTime(0, 0)); }

// Plain inserts: a sale or payment already under these numbers is somebody
// else's and refuses the posting rather than being replaced.
void WriteEpaySaleRow(TDatabase &front, const TShiftEpayInput &in, const TEpaySums &sums, const TCounterNumbers &n) {
    const double amount = sums.amount.ToDouble();
    const QVariant zero = 0.0;
    front.ExecSQL(S("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_RCPTNO, SALES_OPERID, "
                    "SALES_DATETIME, SALES_QTY, SALES_GROSS, SALES_SUMDISCBYMNY, SALES_NETSALES, SALES_STATUS, "
                    "SALES_CHANGE, SALES_TAXAMT, SALES_SUBTOTALDISCPCN, SALES_SUBTOTALDISCMNY, SALES_ROUND_ADJ, "
                    "SALES_PAID, SALES_DISCOUNTABLEAMT, SALES_EXPORT, SALES_COMPLETE, SALES_PRINTED, SALES_UPDATE, "
                    "SALES_SHIFT, SALES_PRICELVL, SALES_FUNCSTATUS, SALES_REMARK1, SALES_REMARK2, SALES_TAX1, "
                    "SALES_TAXABLEAMT1, SALES_TAX1PCN, SALES_TAX1STATUS, SALES_TAX2STATUS, SALES_TAX3STATUS, "
                    "SALES_TAX4STATUS, SALES_TAXABLE1CTOT, SALES_GSTAMT_S, SALES_GSTTAX_S, SALES_OPENMEMB_NAME) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {in.store,
                   in.counter,
                   n.transNo,
                   n.receiptNo,
                   in.operatorId.isNull() ? S("") : in.operatorId,
                   AtMidnight(in.date),
                   sums.quantity,
                   amount,
                   zero,
                   amount,
                   S("NS"),
                   zero,
                   zero,
                   zero,
                   zero,
                   zero,
                   amount,
                   amount,
                   S("F"),
                   S("T"),
                   S("T"),
                   S("F"),
                   in.shiftCode,
                   in.priceLevel,
                   QString(40, QLatin1Char('0')),
                   S(""),
                   S(""),
                   zero,
                   amount,
                   zero,
                   S("2500330000"),
                   S("0000000000"),
                   S("0000000000"),
                   S("0000000000"),
                   amount,
                   amount,
                   zero,
                   S("")});
}

void WriteEpayPaymentRow(TDatabase &front, const TShiftEpayInput &in, const TEpaySums &sums, const TCounterNumbers &n) {
    const double amount = sums.amount.ToDouble();
    // The payment's "no expiry" date, day 0 of the date arithmetic.
    const QDateTime noExpiry(QDate(1899, 12, 30), QTime(0, 0));
    front.ExecSQL(S("Insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                    "PYMT_PAYBYCODE, PYMT_PAYBYCODEDESC, PYMT_PAYAMT, PYMT_DATETIME, PYMT_REMARK1, PYMT_REMARK2, "
                    "PYMT_ACTPAID, PYMT_OPERID, PYMT_OPERSHIFT, PYMT_MASTCODE, PYMT_TOARSYS, PYMT_RCPTNO, "
                    "PYMT_STR_STORE, PYMT_STR_CTRNO, PYMT_STR_TRANSNO, PYMT_STR_RCPTNO, PYMT_SALES_DATETIME, "
                    "PYMT_VCEXPIRY, PYMT_SALES_PRICELVL) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {in.store,
                   in.counter,
                   n.transNo,
                   1,
                   S("NS"),
                   S("CS"),
                   S("CASH"),
                   amount,
                   AtMidnight(in.date),
                   S(""),
                   S(""),
                   amount,
                   in.operatorId.isNull() ? S("") : in.operatorId,
                   in.shiftCode,
                   S("CASH"),
                   S("F"),
                   n.receiptNo,
                   in.store,
                   in.counter,
                   n.transNo,
                   n.receiptNo,
                   AtMidnight(in.date),
                   noExpiry,
                   in.priceLevel});
}

} // namespace

QString EpayTotalLine(double quantity, double amount) {
    // A figure too wide for its column pushes into the label rather than
    // losing digits.
    return closing::Row(S("TOTAL EPAY"), 20,
                        {{FormatFloat(QString(), quantity), 6}, {FormatFloat(S("#0.00"), amount), 14}});
}

TShiftEpayPosting PostShiftEpaySales(TDatabase &epay, TDatabase &front, const TShiftEpayInput &input) {
    TShiftEpayPosting result;
    bool started = false;
    auto fail = [&](const QString &text) {
        ui::MessageBox(S("Error Occur :") + text + QLatin1Char('\n') + S("System Abort !"), ui::MsgType::Error,
                       ui::mbOK);
        if (started) front.Rollback();
        return TShiftEpayPosting{};
    };
    try {
        const TEpaySums sums = SumShiftEpaySales(epay, input);
        if (sums.amount <= Currency()) return result;
        front.StartTransaction();
        started = true;
        TCounterNumbers numbers;
        if (!ReadCounterNumbers(front, input, numbers)) return fail(QString::fromLatin1(EAbort().what()));
        WriteEpaySaleRow(front, input, sums, numbers);
        WriteEpayPaymentRow(front, input, sums, numbers);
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
