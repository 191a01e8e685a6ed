#pragma once
// The day end's Z reading: the day's pay-code totals (the server's
// procedure and the tax, special-discount and exemption totalisers), the
// 40-column text, its files, and the close-information record of the day.
//
// Everything here writes through the till's databases inside whatever
// transaction the caller holds: the day end runs it inside its close-out,
// so a failure anywhere leaves the totals as they were.
#include "closing/ClosingRules.h"
#include "closing/DayEndSettings.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

struct TTillContext;

// Progress of the closing steps on the screen (the day-end form's labels).
class IClosingProgress {
public:
    virtual ~IClosingProgress() = default;
    virtual void ShowProgress(const QString &step) = 0;
};

class TNullClosingProgress final : public IClosingProgress {
public:
    void ShowProgress(const QString &) override {}
};

struct TPayCodeTotal {
    QString desc;
    double count = 0;
    double amount = 0;
};
// The day's Pos_PayCode rows by code, as the reading took them.
using TPayCodeTotals = QMap<QString, TPayCodeTotal>;

// What the reading is made for.
struct TZReadingInput {
    QString store, counter; // the logged-in store and the counter's CTR_CODE
    QString terminal;       // the terminal code shown on the report
    QString userName;       // PRINTED BY
    QString shopLine;       // shop name and registration line
    QDate closeDate;
    int zNumber = 0;       // CTR_ZCTRNO of the counter
    bool printEdc = false; // the "EDC" box
    QString epayLine;      // the e-payment total line, empty when none
    double dayOverShort = 0;
};

struct TZReading {
    QStringList lines;     // the report's entries, as saved
    TPayCodeTotals totals; // the pay codes of the day, before any zeroing
    // The records of the chosen sales interface for the day end to write
    // into its file; empty while no interface is built.
    QStringList interfaceLines;
    QString text() const; // the saved text: every entry followed by CR LF
};

class TZReadingBuilder {
public:
    TZReadingBuilder(const TTillContext &till, const TDayEndSettings &settings, IClosingProgress &progress);

    // The exemption and special-discount rows the totalisers write.
    void EnsureExtraPayCodes();
    void UpdateTaxTotalisers(const QString &store, const QString &counter);
    void UpdateSpecialDiscountTotalisers(const QString &store, const QString &counter);
    void UpdateTaxExemptTotalisers(const QString &store, const QString &counter);
    // The three of them as the reading runs them: the exemptions and the
    // taxes from one pass over the sales.
    void UpdateDayTotalisers(const QString &store, const QString &counter);

    // The day's over or short: the end-of-shift rows of the close date.
    double GetDayOverShort(const QString &store, const QString &counter, const QDate &closeDate);

    // Refreshes the day's pay codes and composes the reading. Writes nothing
    // but the pay-code rows.
    TZReading BuildZReport(const TZReadingInput &input);
    // "Log\TmpClose.Txt" and the month's archive "Log\EOD\yyyyMmm\EODdd.TXT";
    // raises "Cannot create " + folder when the archive folder cannot be made.
    void SaveZReport(const TZReading &reading, const QDate &closeDate);
    // The counter's pay-code totals back to zero (its own rows, or the
    // store's list while it has none); without a counter every row.
    void ZeroPayCodes(const QString &store = QString(), const QString &counter = QString());
    // The close-information record of the day from the reading's totals
    // (stock database); raises "Closing Record Not Found !" when the row
    // made at the close date's acceptance is missing.
    void UpdateCloseInfo(const TZReadingInput &input, const TZReading &reading);

private:
    // The day's records of the chosen sales interface.
    void FillInterfaceRecords(const TZReadingInput &input, TZReading &reading);
    // One totaliser row of the rows of the store and counter given (blank:
    // the store's list): its count and amount, the code left as it is when
    // it has no row.
    void WritePayCode(const QString &store, const QString &counter, const QString &code, double count, double amount);
    void WriteTaxTotals(const QString &store, const QString &counter, const std::vector<closing::TTaxTally> &taxes);
    void WriteExemptionTotals(const QString &store, const QString &counter,
                              const std::vector<closing::TTally> &exemptions);

    const TTillContext &m_till;
    const TDayEndSettings &m_settings;
    IClosingProgress &m_progress;
};
