#pragma once
// Rules the X and Z readings share: which pay-code rows a counter's totals
// go to, and which tenders count as cash in the drawer.
#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

class TDatabase;

namespace closing {

// The pay-code rows a counter's totals go to: its own, once a reading has
// made them (counters sharing the front database then never write, nor wait
// for, each other's rows); until then the store's list of codes (the rows
// without store and counter).
struct TPayCodeRows {
    QString store, counter;
};
TPayCodeRows PayCodeRows(TDatabase &front, const QString &store, const QString &counter);

// Whether a tender of the payment list counts as cash in the drawer: its
// description holds "CASH" and the payment type of that description, where
// the till knows it, is cash.
bool IsCashTender(TDatabase &front, const QString &description);

// The day's over or short of the counter: the sum over its shifts' "EOS"
// activity rows of the day. A shift (of one operator) closed again is
// counted once, by its last reading, which covers the same sales.
double DayOverShort(TDatabase &front, const QString &store, const QString &counter, const QDate &day);

// What a totaliser writes to its pay-code row.
struct TTally {
    double count = 0, amount = 0;
};

// "case when <condition> then <value> end": a count or a sum over it takes
// only the rows the condition holds for, so that one pass over a table
// fills many totalisers.
QString When(const QString &condition, const QString &value);
// One pass of the select over its table, whose columns come in pairs, a
// count and a sum: a tally of each pair, the count null as zero, the sum
// null as zero taken to four decimals and rounded half away from zero to two.
std::vector<TTally> Tallies(TDatabase &db, const QString &sql, const QVariantList &values);

// The totalisers each reading fills from the sale tables, each kind in one
// pass over its table. `where` selects the rows (its values bound in order)
// and names the table's columns: "Sales_..." for the sales, "sdtl_..." for
// the sale lines.
//
// The exemption totals (TEX1TL..TEX4TL) then the exemption values (TEXMT1..
// TEXMT4) of the sales. A sale counts in a slot by its exemption total of
// the slot when `byTotal`, else by the value counted.
std::vector<TTally> ExemptionTallies(TDatabase &db, const QString &where, const QVariantList &values, bool byTotal);
// The senior-citizen (DISCSC) then the PWD (DISCPD) discounts of the sale
// lines.
std::vector<TTally> SpecialDiscountTallies(TDatabase &db, const QString &where, const QVariantList &values);
// The taxable amount (TAn) and the tax (TAXn) of tax buckets 1 to 4; the
// count is of sale lines, not of sales.
struct TTaxTally {
    double count = 0, taxable = 0, tax = 0;
};
std::vector<TTaxTally> TaxTallies(TDatabase &db, const QString &salesWhere, const QString &linesWhere,
                                  const QVariantList &values);

// Both the exemption tallies and the tax tallies of the same sales, in one
// pass over the sales and one over their lines.
struct TSaleTallies {
    std::vector<TTally> exemptions;
    std::vector<TTaxTally> taxes;
};
TSaleTallies SaleTallies(TDatabase &db, const QString &salesWhere, const QString &linesWhere,
                         const QVariantList &values, bool byTotal);

} // namespace closing
