#pragma once
// Rules the X and Z readings share: which pay-code rows a counter's totals
// go to, and which tenders count as cash in the drawer.
#include <QString>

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

} // namespace closing
