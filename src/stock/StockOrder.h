#pragma once
// Stock orders ("I": the home store asks another store for stock) and
// transfer requests ("F": the home store announces stock it sends): one set
// of rules, two wordings. They share the stock documents' tables and
// numbering but are never posted; their one change of status is from on
// hold to mailed ("P"). The screen shows and passes on; what it decides is
// here, so it runs without a window.
#include "stock/StockDocument.h"
#include "stock/StockMail.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TMemTable;
struct TTillContext;

// What the two document types say and where they keep their files (paths
// relative to the program folder).
struct TStockOrderWording {
    QString Code;            // "I" or "F"
    QString Word;            // "Order", "Transfer"
    QString Title;           // the screen's title
    QString OtherStoreLabel; // beside the other store on the screen
    QString SlipStoreLabel;  // the slip's other-store label
    QString Template;        // the report template
    QString MailFolder;      // the mail's attachments, ending in "/"
    bool ReadOnlyRule = false;
};

// The wording of "I" or "F"; none for any other code.
std::optional<TStockOrderWording> StockOrderWordingOf(const QString &code);

// The user's group named in the read-only setting: the group code, upper
// case, anywhere inside the upper-cased setting (so the setting may list
// several); an empty group never matches.
bool StockOrderGroupMatches(const QString &setting, const QString &group);
// Whether the screen of the code opens read-only for the till's user:
// [FRONT POS SETTING] STKORDER_READONLY_GROUP of Kelv.ini; stock orders only.
bool StockOrderReadOnlyFor(const TTillContext &till, const QString &code);

// Where the screen's status line and log page show what happened.
class IStockOrderLog {
public:
    virtual ~IStockOrderLog() = default;
    virtual void ShowStatus(const QString &text) = 0;
    // A whole line of the log page (StockOrderLogLine).
    virtual void AddLog(const QString &line) = 0;
};

// A line of the log page: "hh:mm:ss +<reference> : <text>".
QString StockOrderLogLine(const QTime &time, const QString &refNo, const QString &text);

// The customer as the screen shows it; both empty when the code is unknown.
struct TStockOrderCustomer {
    QString Name, PriceLevel;
};

// What the 40-column slip shows beside the document's rows.
struct TStockOrderSlipNames {
    QString StoreCode, StoreName; // the home store
    QString UserName;
    QStringList Descriptions; // per line, in line order
    QDateTime PrintedAt;
};

// The 40-column slip of the document.
QStringList StockOrderSlipLines(const TStockOrderWording &wording, const TStockHeader &header,
                                const std::vector<TStockLine> &lines, const TStockOrderSlipNames &names);

class TStockOrders {
public:
    // code "I" or "F" (anything else: "I"); readOnly: the read-only group's
    // screen. The log stays with the caller.
    TStockOrders(const TTillContext &till, const QString &code, bool readOnly, IStockOrderLog &log);

    TStockDocuments &Documents() { return m_docs; }
    const TStockWork &Work() const { return m_docs.Work(); }
    const TStockOrderWording &Wording() const { return m_wording; }
    bool ReadOnly() const { return m_readOnly; }
    // "STOCK ORDER", "STOCK TRANSFER".
    QString Caps() const;

    // ---- price level: the customer's, else the home store's default

    const QString &PriceLevel() const { return m_priceLevel; }
    // With a customer that has a level, that level; else the home store's
    // default level; a home store missing from the store master leaves the
    // level as it was ("ALL" at first).
    void ApplyPriceLevel(const QString &customer);
    TStockOrderCustomer CustomerOf(const QString &code);

    // ---- the header

    // Draws the number and stores the new document on hold at once. No
    // number, no document: the user has been told why and the status line
    // says "Request No [Fail] ! ".
    std::optional<TStockHeader> NewDocument();
    // A mailed document refuses with "Access Denied !".
    bool SaveHeader(TStockHeader &header);
    // The other store and the customer are chosen while the document is on
    // hold and has no lines, and not on the read-only screen.
    bool CanChooseParty(const TStockHeader &header);
    // The store and its contact details (trimmed) into the header, saved.
    bool ChooseStore(TStockHeader &header, const QString &store);
    bool ChooseCustomer(TStockHeader &header, const QString &customer);
    bool ClearCustomer(TStockHeader &header);

    // ---- the lines

    // A new line after the last: only with the other store chosen, on hold
    // and not on the read-only screen.
    bool CanAddLine(const TStockHeader &header) const;
    std::optional<TStockLine> NewLine(const TStockHeader &header);
    // The code as typed, trimmed and in capitals, goes to "Enter Code"; an
    // active item found by PLU, bar or ALU code (else by the code as its
    // link id) not yet on the document fills the line at the price level.
    // A refusal is logged ("PluCode Not Found - ", "PluCode Duplicated - ")
    // and leaves the line's item, quantity and price as they were.
    bool EnterCode(const TStockHeader &header, TStockLine &line, const QString &code);
    // A line is edited while the document has a number and is on hold.
    static bool CanEditLine(const TStockHeader &header);
    bool CanDeleteLine(const TStockHeader &header) const;
    // Saves the line (refused, without a word, without a link code) with
    // the header's store, date and number, then the header's totals.
    bool SaveLine(TStockHeader &header, TStockLine &line);
    bool DeleteLine(TStockHeader &header, int seqNo);
    // The header's quantity and value from its stored lines, each rounded
    // to cents, saved with the header.
    void RecalcTotals(TStockHeader &header);
    // The items' descriptions of the lines, in order.
    QStringList Descriptions(const std::vector<TStockLine> &lines);

    // ---- finding documents of this type

    // The home store's document of the number (typed without leading
    // zeros or with); the status line says whether it was found.
    std::optional<TStockHeader> FindByNumber(const QString &typed);
    // The home store's documents dated within the days, by number.
    std::vector<TStockHeader> FindByDate(const QDate &from, const QDate &to);

    // ---- output

    TStockOrderSlipNames SlipNames(const std::vector<TStockLine> &lines);
    // The slip, shown in the log, kept as Log/TmpPrint.txt and printed on
    // the receipt printer unless it is set to 80 columns. True when it was
    // printed; a failure has been told.
    bool PrintSlip(const TStockHeader &header);
    // The report template's three pipelines: the header with its customer's
    // name, the lines with their descriptions, the home store's master row.
    void FillPipelines(const TStockHeader &header, TMemTable &mledger, TMemTable &sledger, TMemTable &store);
    QString TemplateFile() const;

    // The mail: a document with both stores, a number and lines, after the
    // user's yes, written for the dialog. None when any of it is missing or
    // refused; a failure has been told.
    std::optional<TStockMailFiles> PrepareMail(const TStockHeader &header);
    // After the dialog closed: a mail that went out turns a document on
    // hold into "P". True when the status changed.
    bool AfterMail(TStockHeader &header);

private:
    void Log(const TStockHeader *header, const QString &text);
    bool HasLines(const QString &id);

    const TTillContext &m_till;
    TStockDocuments m_docs;
    TStockOrderWording m_wording;
    bool m_readOnly;
    IStockOrderLog &m_log;
    QString m_priceLevel = QStringLiteral("ALL");
};
