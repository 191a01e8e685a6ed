#pragma once
// The closing data tools: repairs of the closed days a day end left in the
// office stock and history databases, and the reset of the counter's own
// sale tables. Every statement of a run shares one transaction over all the
// databases it may touch (stock, system, history, front POS), so a run either
// happens whole or leaves every database as it was.
#include <QDate>
#include <QString>
#include <vector>

class TDatabase;
struct TTillContext;

// The inputs of the tool's dialog.
struct TClosingDataInput {
    QDate ClosingDate; // "Closing Date" ("Until Closing Date" in mode 3)
    QDate ChangeTo;    // "Change To" (mode 2)
    QString Store;
    QString Terminal;
};

// What the dialog shows in each mode (1 to 4).
struct TClosingDataLayout {
    bool ClosingDate = false;
    QString ClosingDateLabel;
    bool ChangeTo = false;
    bool StoreAndTerminal = false;
    bool ResetLabel = false; // "* Reset Database *"
};
TClosingDataLayout ClosingDataLayoutFor(int mode);

// The dates a showing starts with: "Closing Date" today and "Change To"
// yesterday; a year back for the history clearing and the reset.
struct TClosingDataDates {
    QDate ClosingDate;
    QDate ChangeTo;
};
TClosingDataDates ClosingDataDatesFor(int mode, const QDate &today);

// A code and its description, for the store and terminal lists.
struct TClosingDataCode {
    QString Code;
    QString Description;
};

enum class TClosingRunOutcome {
    MissingStoreOrTerminal, // "Store or Terminal Not Found !" shown
    Declined,               // the question was answered No
    Done,                   // the run ended (committed, or found nothing to do)
    RolledBack,             // a statement failed; nothing was changed
};

class TClosingDataTools {
public:
    // loggedStore and loggedCounter: the counter this till is logged in to,
    // the only one the reset clears.
    TClosingDataTools(TDatabase &stock, TDatabase &system, TDatabase &history, TDatabase &front, TDatabase &application,
                      QString loggedStore, QString loggedCounter);
    static TClosingDataTools Of(const TTillContext &till);

    QString LoggedStore() const { return m_loggedStore; }
    QString LoggedCounter() const { return m_loggedCounter; }

    // The stores (system database) and the terminals of a store (application
    // database), in code order.
    std::vector<TClosingDataCode> Stores();
    std::vector<TClosingDataCode> Terminals(const QString &store);

    // Asks "Are you sure wamt to <caption>?", runs the mode and shows what
    // came of it.
    TClosingRunOutcome Run(int mode, const QString &caption, const TClosingDataInput &input);

    // The checks of modes 1 and 2: whether the closed day's sales were copied
    // to the stock database, and whether its closing record or counter audit
    // exists; text collects the lines the run shows.
    struct TCheck {
        bool Found = false;
        QString Text;
    };
    TCheck DayDataCheck(const QString &store, const QString &terminal, const QDate &day);
    TCheck ClosingDataCheck(const QString &store, const QString &terminal, const QDate &day);

private:
    // Runs the mode's statements in the caller's transaction; returns the
    // message to show after the commit and whether it is an error.
    QString RunMode(int mode, const TClosingDataInput &input, bool &isError);
    QString DeleteNotCompleted(const TClosingDataInput &input, bool &isError);
    QString ChangeClosingDate(const TClosingDataInput &input, bool &isError);
    QString ClearSalesHistory(const TClosingDataInput &input);
    QString ResetDatabase();

    TDatabase &m_stock;
    TDatabase &m_system;
    TDatabase &m_history;
    TDatabase &m_front;
    TDatabase &m_application;
    QString m_loggedStore;
    QString m_loggedCounter;
};
