/*
 * Builds the database side of e-payment sales at closing, and their line on the readings. The
 * condition builder returns SQL text and appends its values to the caller's list, so the two must
 * be used together. The two insert functions write one sale as a header and a single cash payment,
 * both from the same TEpaySale, whose store, counter and transaction number tie the rows together.
 * Nothing here works out totals or numbers; the caller fills them in first.
 */
#include "closing/EpaySales.h"

#include "closing/ClosingText.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/money/NumberPicture.h"

#include <QVariant>

namespace {

// Qt keeps a null QString apart from an empty one; values passed through here reach the statement
// as empty text, not as a null text.
QString NotNull(const QString &text) { return text.isNull() ? S("") : text; }

} // namespace

// The widths 20, 6 and 14 make a line of 40 columns as long as both figures fit.
QString EpayTotalLine(double quantity, double amount) {
    // A figure too wide for its column pushes into the label rather than
    // losing digits.
    return closing::Row(S("TOTAL EPAY"), 20,
                        {{FormatFloat(QString(), quantity), 6}, {FormatFloat(S("#0.00"), amount), 14}});
}

// Values are appended in the order of their "?", four without a shift and five with one. Entries
// already in params stay in front, so their placeholders must come before this condition in the
// full statement.
QString EpaySalesCondition(const TEpaySalesFilter &f, QVariantList &params) {
    QString condition = S("EPAY_STORE = ? and EPAY_CTRNO = ? and UPPER(EPAY_OPERSTATUS) = ? and EPAY_CLOSEDATE = ?");
    params << f.store << f.counter << S("SALES") << f.closeDate;
    // No shift value leaves the whole day in. A value holding an empty text is different: it picks
    // only the rows whose shift is empty or NULL.
    if (f.shift) {
        // A row the program left without a shift is the shift "" of the day.
        condition += S(" and coalesce(EPAY_SHIFTNO, '') = ?");
        // In SQL a comparison with NULL is never true, so a null bound here would find no row at
        // all.
        params << NotNull(*f.shift);
    }
    return condition;
}

// The one amount serves as gross, net, paid and discountable amount, while discounts, change,
// rounding and tax are 0. A sale of 25.00 therefore stands as 25.00 in all four columns. The
// taxable amount comes separately from the sale and fills three columns of its own.
void InsertEpaySaleHeader(TDatabase &front, const TEpaySale &s) {
    const QVariant zero = 0.0;
    // The 38 values are matched to the columns by position alone. A column added or moved needs
    // the same change in the value list and in the row of "?", or later values land in the wrong
    // columns.
    front.ExecSQL(S("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_RCPTNO, SALES_OPERID, "
                    "SALES_DATETIME, SALES_QTY, SALES_GROSS, SALES_SUMDISCBYMNY, SALES_NETSALES, SALES_STATUS, "
                    "SALES_CHANGE, SALES_TAXAMT, SALES_SUBTOTALDISCPCN, SALES_SUBTOTALDISCMNY, SALES_ROUND_ADJ, "
                    "SALES_PAID, SALES_DISCOUNTABLEAMT, SALES_EXPORT, SALES_COMPLETE, SALES_PRINTED, SALES_UPDATE, "
                    "SALES_SHIFT, SALES_PRICELVL, SALES_FUNCSTATUS, SALES_REMARK1, SALES_REMARK2, SALES_TAX1, "
                    "SALES_TAXABLEAMT1, SALES_TAX1PCN, SALES_TAX1STATUS, SALES_TAX2STATUS, SALES_TAX3STATUS, "
                    "SALES_TAX4STATUS, SALES_TAXABLE1CTOT, SALES_GSTAMT_S, SALES_GSTTAX_S, SALES_OPENMEMB_NAME) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {s.store,
                   s.counter,
                   s.transNo,
                   s.receiptNo,
                   NotNull(s.operatorId),
                   s.dateTime,
                   s.quantity,
                   s.amount,
                   zero,
                   s.amount,
                   S("NS"),
                   zero,
                   zero,
                   zero,
                   zero,
                   zero,
                   s.amount,
                   s.amount,
                   S("F"),
                   S("T"),
                   S("T"),
                   S("F"),
                   s.shift,
                   s.priceLevel,
                   QString(40, QLatin1Char('0')),
                   NotNull(s.remark),
                   S(""),
                   zero,
                   s.taxableAmount,
                   zero,
                   s.tax1Status,
                   S("0000000000"),
                   S("0000000000"),
                   S("0000000000"),
                   s.taxableAmount,
                   s.taxableAmount,
                   zero,
                   S("")});
}

// Sequence number 1 is fixed because the sale has exactly one payment. Paid and actually paid
// amounts are equal, in line with the header's change of 0. The PYMT_STR_ columns repeat the
// sale's own store, counter, transaction and receipt numbers, and the sale's date and time serves
// both date columns. Pass the same TEpaySale as for the header, or the payment will not belong to
// it.
void InsertEpayPayment(TDatabase &front, const TEpaySale &s) {
    // The payment's "no expiry" date, day 0 of the date arithmetic.
    const QDateTime noExpiry(QDate(1899, 12, 30), QTime(0, 0));
    // The 24 values follow the column order, as in the header insert.
    front.ExecSQL(S("Insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                    "PYMT_PAYBYCODE, PYMT_PAYBYCODEDESC, PYMT_PAYAMT, PYMT_DATETIME, PYMT_REMARK1, PYMT_REMARK2, "
                    "PYMT_ACTPAID, PYMT_OPERID, PYMT_OPERSHIFT, PYMT_MASTCODE, PYMT_TOARSYS, PYMT_RCPTNO, "
                    "PYMT_STR_STORE, PYMT_STR_CTRNO, PYMT_STR_TRANSNO, PYMT_STR_RCPTNO, PYMT_SALES_DATETIME, "
                    "PYMT_VCEXPIRY, PYMT_SALES_PRICELVL) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {s.store,
                   s.counter,
                   s.transNo,
                   1,
                   S("NS"),
                   S("CS"),
                   S("CASH"),
                   s.amount,
                   s.dateTime,
                   NotNull(s.remark),
                   S(""),
                   s.amount,
                   NotNull(s.operatorId),
                   s.shift,
                   S("CASH"),
                   S("F"),
                   s.receiptNo,
                   s.store,
                   s.counter,
                   s.transNo,
                   s.receiptNo,
                   s.dateTime,
                   noExpiry,
                   s.priceLevel});
}
