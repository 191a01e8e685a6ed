#pragma once
// The close-out of a counter's day: one transaction over the front POS,
// stock and history databases holding every write of the day end, committed
// as a whole (two-phase) or rolled back as a whole.
#include "closing/CloseOutOutputs.h"
#include "closing/DayEndSettings.h"
#include "closing/ZReading.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

struct TTillContext;
class TDatabase;

// One step of the close-out: what the screen shows while it runs and the
// name a failure of it is reported with.
struct TCloseOutStep {
    QString progress;
    QString label;
};
// The steps in their order; the last one is the commit.
const std::vector<TCloseOutStep> &CloseOutSteps();

struct TCloseOutInput {
    QString store, counter, userId, shift, priceLevel;
    QDate closeDate;
    bool loansPresent = false; // sales and lines are replaced in the stock database, not only appended
    TZReadingInput reading;
    // The audit-roll file whose text goes into the counter's audit list
    // (empty: the audit roll is kept in the counter row).
    QString auditRollFile;
    // What remains to be done once the day is closed, in its order.
    std::vector<TDayEndOutput> outputs;
};

class TCloseOut {
public:
    TCloseOut(const TTillContext &till, const TDayEndSettings &settings, IClosingProgress &progress);

    // The whole close-out. On a failure the cashier is told the error and
    // the step ("Error Occur :", then "Day End Processing Fail on : "), every
    // database is rolled back and false is returned. The reading is what
    // the day closed with.
    bool Run(const TCloseOutInput &input, TZReading &reading);
    // The day's e-payment total line the close-out posted (empty without an
    // e-payment database).
    const QString &EpayLine() const { return m_epayLine; }

private:
    void Step(int index, const std::function<void()> &work);
    void PostDayEpaySales(const TCloseOutInput &input);
    void PostDummySale(const TCloseOutInput &input);
    void ArchiveAuditRollText(const TCloseOutInput &input);
    void WriteCounterAudit(const TCloseOutInput &input);
    void ResetDailyStockSales(const TCloseOutInput &input);

    const TTillContext &m_till;
    const TDayEndSettings &m_settings;
    IClosingProgress &m_progress;
    QString m_epayLine;
};
