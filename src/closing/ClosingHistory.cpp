/*
 * Builds the report lines that set a counter's closings beside the sale dates in POS_SALES. Both
 * readers fetch one row more than kClosingHistoryRows, and ClosingHistoryList shows that extra row
 * as the "More" line, so a cut list is recognised without counting the table. The list function
 * takes finished rows and a finished footer and does no database work.
 */
#include "closing/ClosingHistory.h"

#include "closing/CloseOut.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"

namespace {
const QString kBlankLine(40, QLatin1Char(' '));
const QString kMore = QStringLiteral("Date : More ...");

QString DateRow(const QDate &date) { return QStringLiteral("Date : ") + date.toString(QStringLiteral("dd/MM/yyyy")); }
} // namespace

QStringList ClosingHistoryFooter(const QDateTime &now, const QString &store, const QString &counter,
                                 const QString &userName) {
    // The widths 24, 6, 6 and 4 add up to 40 columns. Padding does not shorten, so a store or
    // counter code longer than 6 characters widens the line.
    return {now.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")).leftJustified(24) + store.leftJustified(6) +
                counter.leftJustified(6) + QStringLiteral("@End").rightJustified(4),
            QStringLiteral("PRINTED BY : ") + userName, kBlankLine, QString(40, QLatin1Char('*'))};
}

QStringList ClosingHistoryList(const QString &title, const QStringList &rows, const QStringList &footer) {
    QStringList lines{title, kBlankLine};
    for (int i = 0; i < rows.size(); ++i) {
        // The index starts at 0: row 29 (i = 28) is still listed, and i = 29 gives the "More" line
        // instead of its row. Exactly 29 rows show no such line.
        if (i + 1 > kClosingHistoryRows) {
            lines << kMore;
            break;
        }
        lines << rows[i];
    }
    lines << kBlankLine << footer;
    return lines;
}

QStringList ReadClosingRows(TDatabase &stock, const QString &store, const QString &counter) {
    QStringList rows;
    const auto records = SelectRows(stock,
                                    QStringLiteral("Select first %1 CI_CLOSEDATE, CI_ENDRCPTNO from POS_CLOSEINFO "
                                                   "Where CI_STORE = ? and CI_CTRNO = ? Order by CI_CLOSEDATE desc")
                                        .arg(kClosingHistoryRows + 1),
                                    {store, counter});
    for (const QVariantList &r : records)
        rows << DateRow(r[0].toDate()) + QStringLiteral(" # Closed @end ") +
                    QString::number(r[1].toLongLong()).rightJustified(8, QLatin1Char('0'));
    return rows;
}

QStringList ReadTransactionDateRows(TDatabase &front, const QString &store, const QString &counter) {
    QStringList rows;
    // The cast drops the time, so a day with many sales gives one row. As the oldest dates come
    // first, a cut list leaves out the newest ones, the reverse of ReadClosingRows.
    const auto records = SelectRows(front,
                                    QStringLiteral("Select first %1 distinct cast(SALES_DATETIME as date) from "
                                                   "POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? Order by 1")
                                        .arg(kClosingHistoryRows + 1),
                                    {store, counter});
    for (const QVariantList &r : records) rows << DateRow(r[0].toDate());
    return rows;
}
