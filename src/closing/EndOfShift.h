#pragma once
// The end of one cashier shift of the counter: everything the end-of-shift
// screen decides, with the screen reduced to a view it reports to.
//
// A run totals the shift on the server, corrects the tax and discount rows,
// builds the X reading with the cashier's cash declaration and keeps it in
// the journal and three files; only then does the shift count as closed: the
// "EOS" activity row holds the cash in drawer and the declaration, then the
// X number moves on and the [EOS] keys say which shift closed (one save,
// put right from the row at the next start when a stop came in between),
// and the menu learns that a shift was closed. A run that stops earlier says why and
// leaves the number for the next run. The shift's e-payment sales take part
// in the reading inside a transaction that is always undone.
#include "closing/EosDeclaration.h"
#include "closing/EosSelection.h"
#include "closing/XReading.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

struct TTillContext;

// Which of the screen's buttons may be used.
struct TEndOfShiftControls {
    bool run = true;      // OK
    bool close = true;    // Close
    bool reprint = false; // Re-print
};

// The end-of-shift screen as the run sees it.
class IEndOfShiftView {
public:
    virtual ~IEndOfShiftView() = default;
    // LabelEPAYTRX: the shift's e-payment total line of the reading.
    virtual void SetEpayLine(const QString &line) = 0;
    // The operator's name as the hint of the operator choice (empty: none).
    virtual void SetOperatorHint(const QString &name) = 0;
    // The reading, shown in the screen's hidden memo.
    virtual void ShowReading(const QStringList &lines) = 0;
    // Prints the reading of the file (a full path) on the 80-column closing
    // page; false when it was not printed.
    virtual bool PrintShiftReport80(const QString &path) = 0;
    virtual void EnableButtons(const TEndOfShiftControls &controls) = 0;
};

class TNullEndOfShiftView final : public IEndOfShiftView {
public:
    void SetEpayLine(const QString &) override {}
    void SetOperatorHint(const QString &) override {}
    void ShowReading(const QStringList &) override {}
    bool PrintShiftReport80(const QString &) override { return false; }
    void EnableButtons(const TEndOfShiftControls &) override {}
};

// The screen's own settings, read once when it is made.
struct TEndOfShiftSettings {
    TXReadingSettings reading;
    bool withDecimals = true;    // [FRONT POS SETTING] NUMBER WITH DECIMAL PLACES
    bool printEdcDetail = false; // [EOD_CLOSING] PRINT_EDC_DETAIL: the "EDC" box
    QString cashierFilter;       // [EOS] CASHIER_FILTER
    bool multiCurrency = false;  // [FRONT POS SETTING] ENABLE_MULTI_CURRENCY_CHANGE
    // [TENDER FUNCTION KEY] the shortcuts of the four currencies (0: none),
    // which open the declaration's groups.
    std::array<int, 4> multiCurrencyKeys{};
    bool indiaGst = false;            // [FRONT POS SETTING] ENABLE_INDIA_GST
    bool showOnlyDeclaration = false; // for the logged-in user's group
    bool autoShiftRunning = false;    // [CLOSING REPORT] AUTO_SHIFT_RUNNING
    bool lockOperatorShift = false;   // [CLOSING REPORT] EOS_LOCK_OPER_SHIFT
    bool touchScreen = false;         // [FRONT POS SETTING] ENABLE TOUCHSCREEN: the pad shows
    bool print80 = false;             // [RECEIPT SETTING] RECEIPT COLUMN = 80
};

// What the cashier chose when OK is pressed.
struct TEndOfShiftChoice {
    QString operatorText;     // as typed or preset, untrimmed
    bool allOperators = true; // the hidden "Select All" of the operator (checked)
    QString shiftDescription; // the shift choice's text
    bool allShifts = false;   // the hidden "Select All" of the shift (unchecked)
    bool kickDrawer = true;   // "Kick Drawer"
    bool print80 = false;     // "Print Format": "80 Column"
    bool printEdc = false;    // "EDC"
    TCashDeclaration declaration;
};

// How a run ended.
enum class TEndOfShiftOutcome {
    NotStarted, // refused before anything was written (no shift, an operator not offered): OK stays usable
    Stopped,    // left early, told why; the shift is not closed
    Closed,     // the reading is stored and the shift closed (a failed print was told; Re-print serves)
};

class TEndOfShift {
public:
    // Reads the settings, the counter's store and code, the shifts, the
    // users the cashier filter offers, the local notes, the shift offered
    // and the log folder of the month (made when missing). Raises
    // "Cannot create " + folder when it cannot be made, and a database
    // error when a master table cannot be read.
    TEndOfShift(const TTillContext &till, IEndOfShiftView &view);
    ~TEndOfShift();
    TEndOfShift(const TEndOfShift &) = delete;
    TEndOfShift &operator=(const TEndOfShift &) = delete;

    const TEndOfShiftSettings &Settings() const { return m_settings; }
    QString StoreCode() const { return m_store; }
    QString CounterCode() const { return m_counter; }
    QDate ReportDate() const { return m_reportDate; }
    const QList<TEosShift> &Shifts() const { return m_shifts; }
    // The users offered (after the cashier filter) and their names.
    const QList<TEosUser> &Users() const { return m_users; }
    QString UserName(const QString &code) const;
    // The first twelve local notes by ascending value.
    const std::vector<TEosMoneyNote> &MoneyNotes() const { return m_notes; }
    const TEosShiftChoice &OfferedShift() const { return m_offeredShift; }
    // With EOS_LOCK_OPER_SHIFT the logged-in user, fixed; else empty.
    QString LockedOperator() const { return m_lockedOperator; }
    // The folder of the month and counter code + "_EOS" + day + "_", as a
    // whole path: ".../Log/EOS/2024M03/T01_EOS05_".
    QString LogFilePrefix() const;
    // The declaration as the screen starts it: the local notes and the
    // foreign groups of EOSDeclaration.ini with their exchange rows.
    TEosDeclaration NewDeclaration() const;

    // The run of OK (preview: the hidden preview button, which builds the
    // reading and stores, prints and closes nothing).
    TEndOfShiftOutcome Run(const TEndOfShiftChoice &choice, bool preview = false);
    // True once a run has closed the shift.
    bool ShiftClosed() const { return m_shiftClosed; }
    int XNumber() const { return m_xNumber; }

    // Re-print of the last reading: the framed copy at 40 columns, the
    // reading on the page at 80. False when nothing was printed (told).
    bool Reprint(bool kickDrawer, bool print80);

private:
    struct TRun; // one run's selection and figures
    // Steps up to the reading shown; false when the run stopped (told).
    bool ReadShift(TRun &run);
    // Whether the shift (of the operator chosen) has a sale on the
    // counter's open day.
    bool ShiftHasSales(const TRun &run);
    // The reading into its three files and the journal; raises when it
    // could not be kept whole.
    void StoreReading(TRun &run);
    void WriteActivity(const TRun &run);
    // The drawer, then the text of the file at 40 columns or the reading on
    // the 80-column page; false when it was not printed (told).
    bool PrintReading(bool kickDrawer, bool print80, const QString &text40);
    void StartEpayProgram(const TRun &run);

    const TTillContext &m_till;
    IEndOfShiftView &m_view;
    TEndOfShiftSettings m_settings;
    QString m_store, m_counter;
    QDate m_reportDate;
    QList<TEosShift> m_shifts;
    QList<TEosUser> m_users;
    QStringList m_userNames; // by the index of m_users
    std::vector<TEosMoneyNote> m_notes;
    TEosShiftChoice m_offeredShift;
    QString m_lockedOperator;
    QString m_logName;
    bool m_ran = false;
    bool m_shiftClosed = false;
    int m_xNumber = 0;
};
