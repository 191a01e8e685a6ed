#pragma once
// The back-end data module: every database connection of the program by
// alias, the office settings that come with them, and the text logs.
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

struct TTerminalInfo;

// The counter selection the start-up shows when the till has no counter it
// may take by itself: the user interface's dialog, handed to SelectTerminal.
class ICounterSelection {
public:
    virtual ~ICounterSelection() = default;
    virtual void SelectCounter() = 0;
};

class TdmFBackEnd : public QObject {
public:
    TdmFBackEnd();
    ~TdmFBackEnd() override;

    // Connections (alias in brackets).
    TDatabase DBGavo{QStringLiteral("DBData")};          // front POS (live or training)
    TDatabase dbGavAppData{QStringLiteral("dbGavApp")};  // office application
    TDatabase dbGavSysData{QStringLiteral("dbGavSys")};  // office system
    TDatabase dbGavStkData{QStringLiteral("dbGavStk")};  // office stock
    TDatabase dbFrontPosCtr{QStringLiteral("DBPosCtr")}; // office history
    TDatabase DBRemoteApp{QStringLiteral("RemoteApp")};
    TDatabase DBRemoteStk{QStringLiteral("RemoteStk")};
    TDatabase DBEpay{QStringLiteral("DBGHL")};

    TQuery qryTempGavSys{QStringLiteral("qryTempGavSys")};
    TQuery qryTempGavo{QStringLiteral("qryTempGavo")}, qryTempGavo1{QStringLiteral("qryTempGavo1")},
        qryTempGavo2{QStringLiteral("qryTempGavo2")};
    TQuery qryTempGavStk{QStringLiteral("qryTempGavStk")}, qryTempGavStk1{QStringLiteral("qryTempGavStk1")},
        qryStkCosting{QStringLiteral("qryStkCosting")}, qryStk{QStringLiteral("qryStk")};
    TQuery qryTempApp{QStringLiteral("qryTempApp")};
    TQuery qryCounter{QStringLiteral("qryCounter")}, qryAudit{QStringLiteral("qryAudit")};
    TStoredProc spUpdTerminal{QStringLiteral("spUpdTerminal")};
    TStoredProc spClearPromotion{QStringLiteral("spClearPromotion")};
    TTable tblPlu{QStringLiteral("tblPlu")};
    TQuery qryMasPayment{QStringLiteral("qryMasPayment")};
    TTable tblMasLocPymt{QStringLiteral("tblMasLocPymt")};
    TTable DB_VERSION{QStringLiteral("DB_VERSION")};
    TQuery qryHis{QStringLiteral("qryHis")};
    TQuery qrySys{QStringLiteral("qrySys")};
    TQuery qryBlank{QStringLiteral("qryBlank")};

    // Opens every database in order; the connected flag tells the outcome.
    void ConnectDatabases();
    bool DatabasesConnected() const;
    bool Connected() const { return m_connected; }
    void DisconnectAll();

    // The front POS and office database user and password (VEVU.ini and
    // Register.ini); never shown or logged.
    QString FrontPosUser = QStringLiteral("SYSDBA");
    QString FrontPosPassword;
    QString OfficeUser = QStringLiteral("SYSDBA");
    QString OfficePassword;

    // VEVU.ini [DATABASE REGISTRATION] LOCK_TIMEOUT: seconds a write waits
    // for a row that another counter holds before it fails.
    int LockTimeout = TDatabase::kDefaultLockTimeout;
    bool UseRemoteRedeem = false;
    bool ShowTenderLog = true;
    bool SaveAuditToFile = false; // [FRONT POS SETTING] SAVE_AUDITTRAIL_EOD
    QString StockPhotoPath;

    // Text logs.
    void WriteTovLog(const QString &message, bool purge = false);
    void WriteAuditRoll(const QString &message);
    // The audit roll's file (Log/RCPT/<store>/AUDITROLL), whatever
    // SAVE_AUDITTRAIL_EOD says: for what happens before the counter's row
    // can be written, such as the start-up's recovery of the databases.
    void WriteAuditRollFile(const QString &message);
    void WriteAuditTrail(const QString &message);
    void WriteJournal(const QString &line);
    void WriteTenderLog(const QString &message);

    // --- Terminal registration, counter, store and user rows ---------------
    QString TerminalText; // [TERMINAL SETTING] "STORE / TERMINAL / DESCRIPTION" as read
    QString TerminalClass;
    int UserLinkType = 0;      // 1 brand, 2 category, 3 group, 4 department, 0 none
    QStringList UserLinkCodes; // the user's link codes, in code order
    QString UserLinkUser;      // whose links these are

    void LoadTerminalSetting();
    void ApplyTerminal();
    // Takes the counter of Kelv.ini when the settings allow it, else asks the
    // counter selection.
    void SelectTerminal(bool reselect, ICounterSelection &selection);
    void SetWorkstationConnect(const QString &store, const QString &code, const QString &flag);
    void ClearTerminalWork(const QString &store, const QString &counter);
    void SetCtrParam(TQuery &query);
    void GetCtr();
    // The counter's "EOS" activity rows are what says a shift was closed:
    // when the last of them is newer than [EOS] EOS_NEXT_NO (a stop came
    // between the row and the settings), the X number and the closed shift
    // follow the row. Returns the next X number.
    int ReconcileShiftKeys(const QString &store, const QString &counter);
    void OpenCloseInfo(const QDate &businessDate);
    void CheckCloseDate(const QDate &businessDate);
    // False when the store is not in the store table (the message has been shown).
    bool LoadStoreInfo();
    double UserGroupDiscLimit(const QString &groupCode);
    void LoadUserLinks();
    // The item master restricted to the user's links: a condition to append
    // to a where clause over Mas_Stock (empty without links), whose
    // parameters BindUserStockFilter fills once the query holds the text.
    QString UserStockFilter() const;
    void BindUserStockFilter(TQuery &query) const;
    Currency GetAvgCost(const QString &pluLinkId);
    void RunLiveData(const QString &number, const QString &code, const QDate &date);
    // ------------------------------------------------------------------------

    // --- Customer balances, promotion clearing, remote redeem, payment types -
    // Update switches: one per balance field in the order CB_SALESAMT,
    // CB_DEBTAMT, CB_PREPAIDAMT, CB_POINT, CB_OPOINT, CB_RPOINT, CB_POINTADJUST;
    // the rest are spare.
    bool UpdateSwitches[10] = {true, true, true, true, true, true, true, false, false, false};
    // Adds amount to one field of the customer's open row of today in the
    // office stock database, folding the customer's open rows of earlier
    // days into it first. All of it commits together or not at all.
    void UpdateCustomerBal(const QString &tableName, const QString &customer, const QString &fieldName, Currency amount,
                           Currency openingPoints);
    // Empty promType and promCode clear every promotion record of the
    // transaction.
    void ClearPromotion(const QString &store, const QString &counter, int transNo, const QString &promType,
                        const QString &promCode);
    bool ConnectRemoteRedeem();
    // Rebuilds the front POS payment types from the office ones in one
    // transaction.
    void RefreshLocalPayments();
    // ------------------------------------------------------------------------

    // --- Counter selection --------------------------------------------------
    // Fills counters with every workstation of type 'C' of the application
    // database and its store's M_CODE as STORE, M_DESC as DESCRIPTION and
    // M_REGION as REGION from the system database, by workstation store and
    // code. The two databases are separate connections, so the join is made
    // here; a workstation without its store is left out.
    void LoadCounters(TMemTable &counters);
    // Binds this PC to the counter: asks first when another till has it in
    // use (connected "T"), frees the old counter, marks the new one, applies
    // it, stores it in Kelv.ini, registers it with the front POS database,
    // loads the store and clears the counter's unfinished work. False when
    // the cashier declined or the counter could not be marked (then the
    // terminal record is left without store and terminal and the error was
    // shown).
    bool TakeCounter(const TTerminalInfo &counter, const QString &connected, bool selectOnStartup);
    // ------------------------------------------------------------------------

private:
    // Marks the workstation in use ("T") or free ("F"). Unlike the start-up's
    // mark, a failure is raised, so the operator can pick another; the
    // start-up's mark is this with its own failure handling.
    void MarkWorkstation(const QString &store, const QString &code, const QString &flag);
    // The terminal row of the chosen counter, through spUpdTerminal.
    void UpdateTerminalRow();
    bool ConnectOne(TDatabase &db, const QString &user, const QString &password, const QString &location);
    void CheckVersionTable();
    // Finishes what a till stopped between the two phases of a commit left
    // in limbo, one audit-roll line for each.
    void ResolveLimboTransactions();
    bool m_connected = false;
};

// Adds the amount to the given columns of the customer's balance row (made
// when the customer has none yet) and sets the last transaction date when
// one is given. Runs in the caller's transaction on the stock database.
void AddToCustomerBalance(TDatabase &stock, const QString &customer, std::initializer_list<const char *> fields,
                          Currency amount, const QVariant &lastTransDate = QVariant());

// The front POS database's copy of the payment types (MAS_PAYMENT), one
// row of LocalPaymentColumns() values per type, M_CODE first. Only what
// differs from the stored copy is written (changed rows updated, new ones
// added, gone ones deleted), in one transaction: counters that load their
// tender at once on a shared database then write nothing and hold no row.
const QStringList &LocalPaymentColumns();
void StoreLocalPayments(TDatabase &front, const std::vector<QVariantList> &rows);

extern TdmFBackEnd *dmFBackEnd;

// Number of characters after the last "." of a display picture.
int DecimalsOfPicture(const QString &picture);
