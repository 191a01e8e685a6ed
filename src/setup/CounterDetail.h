#pragma once
// The counter detail tool: the numbering row of the logged-in counter
// (Pos_Counter) read and overwritten by a supervisor. A number the counter
// would hand out again is refused, so no two sales, receipts or Z readings
// of the counter share one.
#include <QString>
#include <optional>

class TdmFBackEnd;
struct TTillContext;

// The counter's row as the dialog shows it.
struct TCounterRow {
    QString Code;
    QString Description;
    qint64 TransNo = 0;
    qint64 RcptNo = 0;
    QString Prefix;
    qint64 ZCount = 0;
};

// The fields as typed.
struct TCounterEntry {
    QString TransNo;
    QString RcptNo;
    QString Prefix;
    QString ZCount;
};

// The highest numbers the counter has used: its sales in the front POS and
// stock databases, its closed days in the stock and history databases.
struct TCounterUsed {
    qint64 TransNo = 0;
    qint64 RcptNo = 0;
    qint64 ZCount = 0;
};

// A whole number as typed (blanks around it allowed, a minus sign in
// front); nothing for anything else ("--", empty, letters, too large).
std::optional<qint64> ParseCounterNumber(const QString &text);

class TCounterDetail {
public:
    TCounterDetail(TdmFBackEnd &backEnd, QString store, QString counter, QString user);
    static TCounterDetail Of(const TTillContext &till);

    // Nothing when the counter has no row.
    std::optional<TCounterRow> Read();
    TCounterUsed HighestUsed();

    // Checks the entry (a clear message and false for a refused one), asks
    // "Are you sure want to [CHANGE]?", then writes the row and its
    // audit-roll line in one transaction and shows "Counter Detail [CHANGE]".
    // True when the row was changed.
    bool Change(const TCounterEntry &entry);

private:
    TdmFBackEnd &m_backEnd;
    QString m_store;
    QString m_counter;
    QString m_user;
};
