#pragma once
// The day's e-payment sales at the day end: the e-payment program keeps them
// in its own reconciliation database, and the day end turns them into
// ordinary cash sales of the front POS database (one sale per e-payment
// shift, one line per product) inside its close-out, so they are closed,
// copied and counted with the rest of the day. The e-payment program's own
// day end is started once the day is closed.
#include <QDate>
#include <QString>
#include <QStringList>

class TDatabase;

struct TDayEpayInput {
    QString store, counter, userId;
    QString priceLevel; // the store's default price level
    QDate closeDate;
};

struct TDayEpayPosting {
    int sales = 0; // sales written
    double quantity = 0, amount = 0;
    QStringList log; // what was read and written, for the e-payment log
};

// Writes the day's sales into the front database's transaction, taking
// fresh numbers from the counter for every shift whose e-payment amount is
// above 0. Plain inserts: a sale already under one of those numbers raises,
// as does any other failure, and the caller rolls the day end back.
TDayEpayPosting PostDayEpayRows(TDatabase &epay, TDatabase &front, TDatabase &app, const TDayEpayInput &input);

// The description the e-payment program gives the product; empty when it
// has none.
QString EpayProductDesc(TDatabase &epay, const QString &pluNo);

// The posting as the day end runs it: nothing when the e-payment database
// is not connected (an empty line); otherwise the posting, its log appended
// to the year's log file ("Epay/EpayLog_" + year + ".txt" of the home), and
// the "TOTAL EPAY" line of the day (a zero line when nothing was posted).
QString PostDayEpaySales(TDatabase &epay, TDatabase &front, TDatabase &app, const TDayEpayInput &input);

// Closes the e-payment database and opens it again, so the day end reads
// what the program has written since. False, after telling the cashier
// ("Please Restart Again."), when it cannot be opened.
bool ReopenEpayDatabase(TDatabase &epay);

// The e-payment program's day end ("Epay/Epay.exe" of the home), started
// without waiting. Nothing when the program is not there; raises when it
// is not a program or does not start.
void StartEpayProgramDayEnd(const QString &store, const QString &counter, const QString &userId);
