#pragma once
// The closing history of a counter beside the sale dates its front tables
// still hold, in 40-column report lines.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TDatabase;

// A list holds 29 rows at most; a 30th is shown as "Date : More ...".
inline constexpr int kClosingHistoryRows = 29;

// The lines after the rows: the time, store and counter, who printed it.
QStringList ClosingHistoryFooter(const QDateTime &now, const QString &store, const QString &counter,
                                 const QString &userName);
// The title, a blank line, the rows (cut at the row limit), a blank line
// and the footer.
QStringList ClosingHistoryList(const QString &title, const QStringList &rows, const QStringList &footer);

// The counter's closing records, newest first ("Date : dd/mm/yyyy # Closed
// @end 00001234"), one more than the limit at most.
QStringList ReadClosingRows(TDatabase &stock, const QString &store, const QString &counter);
// The sale dates of the counter in the front tables, oldest first.
QStringList ReadTransactionDateRows(TDatabase &front, const QString &store, const QString &counter);
