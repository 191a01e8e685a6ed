#pragma once
// The stock end-of-day file of a store: a dBASE table "M" + yyyyMMdd +
// ".DBF" in "Data/EODS/<store>" under the home, one row per item of the
// item master with the day's opening balance, sales, free-of-charge sales,
// receivings, returns, adjustments, transfers out and closing balance. Each
// day starts from the previous day's file, so the files form a chain; the
// field definitions come from the template "Data/EODS.DBF".
//
// The file is made whole or not at all: its rows are worked out first, then
// written under a hidden name in the store's folder that becomes the day's
// name only once the file is complete. A day's file that exists is never
// written again.
#include "closing/ZReading.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <vector>

struct TTillContext;

// One row of the file, in the order of its fields.
struct TStockEodRow {
    QString store, linkCode, pluLinkId, pluCode, alu, barcode, descr, brand, category, department, group;
    double openBal = 0, sales = 0, salesFoc = 0, delivery = 0, receive = 0, returned = 0, adjust = 0, trfIn = 0,
           trfOut = 0, balance = 0, unitPrice = 0, totalDisc = 0, totalPrice = 0;
    QDate closeDate;
    QDateTime added;
};

enum class TStockEodOutcome {
    Written,  // the day's file is complete
    Declined, // the cashier answered No
    Present,  // the day's file was there already: refused and told
    Refused,  // told; running again cannot help (a store code that cannot name a folder)
    Failed,   // told; no day file left behind, and a later run may succeed
};

class TStockEodFile {
public:
    TStockEodFile(const TTillContext &till, const QString &store, IClosingProgress &progress);

    // Writes the store's file of the closing date. A cashier's run asks
    // first; an unattended day end writes without asking. Every refusal and
    // failure has been told when it returns.
    TStockEodOutcome Run(const QDate &closeDate, bool ask);

    // The rows of the day: the item master with the previous day's balances
    // and the day's sale and document lines of the stock database. Raises on
    // a database error or a previous file that cannot be read.
    std::vector<TStockEodRow> BuildRows(const QDate &closeDate);

    // "Data/EODS.DBF" under the home.
    static QString TemplateFile();
    // "Data/EODS/<store>" under the home.
    QString StoreFolder() const;
    // "M" + yyyyMMdd + ".DBF".
    static QString DayFileName(const QDate &date);

private:
    const TTillContext &m_till;
    QString m_store;
    IClosingProgress &m_progress;
};

// The closing balance of every item of a day's file by its PLULINKID.
// Raises when the file cannot be read or lacks the fields.
QHash<QString, double> ReadStockEodBalances(const QString &file);

// Writes the rows as the file (a full path ending in ".DBF") with the field
// definitions of the template: under a hidden name beside it first, renamed
// once complete. Raises, leaving neither file, when any of it fails or the
// file exists already.
void WriteStockEodRows(const QString &templateFile, const QString &file, const std::vector<TStockEodRow> &rows);
