// The back-end module's ties between the running program and one counter of
// one store: terminal identity from Kelv.ini, the workstation row, the
// counter's numbering and closing-information rows, the store row, the
// user's item links and the live-data launch.
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace {

const QString kFrontPosSetting = QStringLiteral("FRONT POS SETTING");
const QString kTerminalSetting = QStringLiteral("TERMINAL SETTING");
const QString kTerminalKey = QStringLiteral("STORE / TERMINAL / DESCRIPTION");
const QString kSystemAbort = QStringLiteral("\nSystem Abort.");

// Positions are fixed and counted from 0: "01,C1,Front,A,Main" gives store 01, terminal C1,
// description Front, class A and store description Main. TakeCounter writes the text in this
// order.
TTerminalInfo ParseTerminal(const QString &text) {
    const QString sep = QStringLiteral(",");
    return {GetToken(text, sep, 0), GetToken(text, sep, 1), GetToken(text, sep, 2), GetToken(text, sep, 3),
            GetToken(text, sep, 4)};
}

// Reads the code that ApplyTerminal or LoadStoreInfo put into SysUtil, not the session's
// TerminalInfo. Without SysUtil it is empty, and callers have to cope with that.
QString CurrentStore() { return SysUtil ? SysUtil->StoreCode : QString(); }

// The query's alias holds only for the statement at hand.
struct AliasScope {
    AliasScope(TQuery &q, const QString &alias) : query(q) { query.DatabaseName = alias; }
    // Runs on an exception as well, so the query does not stay on the borrowed database. Because
    // it closes the query, fields must be read while the scope is still alive.
    ~AliasScope() {
        query.Close();
        query.DatabaseName.clear();
    }
    TQuery &query;
};

} // namespace

// Takes over the configured counter without touching the workstation table. A blank setting leaves
// the session and SysUtil as they were.
void TdmFBackEnd::LoadTerminalSetting() {
    TerminalText = KelvString(kTerminalSetting, kTerminalKey, QString());
    if (TerminalText.trimmed().isEmpty()) return;
    SysSettings().Session.TerminalInfo = ParseTerminal(TerminalText);
    ApplyTerminal();
}

// Copies the session's counter to the places the rest of the program reads it from, so it has to
// follow a change of TerminalInfo. The codes are trimmed on the way, while the class is taken as
// it stands, even when there is no SysUtil.
void TdmFBackEnd::ApplyTerminal() {
    if (SysUtil) {
        SysUtil->StoreCode = SysSettings().Session.TerminalInfo.Store.trimmed();
        SysUtil->CounterCode = SysSettings().Session.TerminalInfo.Terminal.trimmed();
    }
    TerminalClass = SysSettings().Session.TerminalInfo.TerminalClass;
}

// Unlike TakeCounter, which reports a failed mark and lets the operator choose again, this ends
// the program on a database error.
void TdmFBackEnd::SetWorkstationConnect(const QString &store, const QString &code, const QString &flag) {
    try {
        MarkWorkstation(store, code, flag);
    } catch (const EDatabaseError &) {
        // The workstation mark is what reveals a run that did not end in
        // order; a till that cannot keep it does not run on.
        if (QCoreApplication::instance()) QCoreApplication::exit(1);
        // The exit call above merely asks the event loop to finish. Abort is what keeps the caller
        // from carrying on.
        Abort();
    }
}

// Binds the program to the configured counter, or hands over to the selection when that is
// switched off or the configured counter fails a check. With reselect set, the connection check,
// the marking of the configured row and the final clearing are left out, as these belong to a
// program start.
void TdmFBackEnd::SelectTerminal(bool reselect, ICounterSelection &selection) {
    ShowTenderLog = KelvBool(kFrontPosSetting, QStringLiteral("SHOW TENDER LOG"), true);
    TerminalText = KelvString(kTerminalSetting, kTerminalKey, QString());

    QString message;
    bool chosen = false;
    // A missing key counts as true, so a new installation goes straight to the selection.
    if (!KelvBool(kFrontPosSetting, QStringLiteral("SELECT COUNTER ON STARTUP"), true)) {
        const bool checkConnection = KelvBool(kFrontPosSetting, QStringLiteral("CHECK COUNTER CONNECTION"), true);
        const bool unproperShutdown = KelvBool(kTerminalSetting, QStringLiteral("TERMINAL UNPROPER SHUTDOWN"), true);
        const TTerminalInfo configured = ParseTerminal(TerminalText);
        // Counts the configured counter's rows, with connectedOnly restricting them to those
        // marked "T". The extra parameter may be bound only when the clause that names it was
        // added.
        auto countWorkstations = [&](bool connectedOnly) {
            qryTempApp.Close();
            QString sql = QStringLiteral("Select count(*) from mas_Workstation where m_store = :store "
                                         "and m_Code = :code");
            if (connectedOnly) sql += QStringLiteral(" and m_connect = :connect");
            qryTempApp.SetSQL(sql);
            qryTempApp.ParamByName(QStringLiteral("store"))->SetAsString(configured.Store);
            qryTempApp.ParamByName(QStringLiteral("code"))->SetAsString(configured.Terminal);
            if (connectedOnly) qryTempApp.ParamByName(QStringLiteral("connect"))->SetAsString(QStringLiteral("T"));
            qryTempApp.Open();
            const int n = qryTempApp.Fields(0)->AsInteger();
            qryTempApp.Close();
            return n;
        };
        // The first check that fails supplies the message. The table is queried only once both
        // codes are known, and the connection only once the row is known to exist.
        if (configured.Store.isEmpty() || configured.Terminal.isEmpty())
            message = QStringLiteral("Store or Counter ID Does Not Exist In Front POS's TERMINAL SETTING");
        else if (countWorkstations(false) == 0)
            message = QStringLiteral("Store or Counter Does Not Found In Master Workstation Table !");
        else if (!reselect && checkConnection && countWorkstations(true) > 0 && unproperShutdown)
            message = QStringLiteral("System Unproper Shut Down !");

        if (message.isEmpty()) {
            chosen = true;
            if (!TerminalText.trimmed().isEmpty()) {
                // Has to precede the two calls below, which take the counter from the session.
                SysSettings().Session.TerminalInfo = configured;
                if (!reselect)
                    SetWorkstationConnect(SysSettings().Session.TerminalInfo.Store,
                                          SysSettings().Session.TerminalInfo.Terminal, QStringLiteral("T"));
                UpdateTerminalRow();
            } else {
                ui::ShowError(QStringLiteral("Unknow Error Occur, Please Contact Your Program Vendor !"));
            }
        }
    }
    if (!chosen) {
        // The message is empty when the selection was asked for by the settings; the operator is
        // told a reason only when the configured counter was turned down.
        if (!message.isEmpty()) ui::ShowInfo(QStringLiteral("Select Counter : ") + message);
        selection.SelectCounter();
    }
    // The selection may have ended without a counter, so the codes are checked again before
    // anything is deleted for them.
    if (!reselect && !SysSettings().Session.TerminalInfo.Store.isEmpty() &&
        !SysSettings().Session.TerminalInfo.Terminal.isEmpty())
        ClearTerminalWork(SysSettings().Session.TerminalInfo.Store, SysSettings().Session.TerminalInfo.Terminal);
}

// Removes what an interrupted run left behind for this counter: detail rows with receipt number 0
// and the promotion work of the counter's current transaction. Either part is skipped when its
// table does not exist.
void TdmFBackEnd::ClearTerminalWork(const QString &store, const QString &counter) {
    // qryBlank works on the front POS database only for this statement.
    auto prepare = [&](const QString &sql) {
        // Call this inside an AliasScope, so that the statement runs against the database named
        // there.
        qryBlank.SetSQL(sql);
        qryBlank.ParamByName(QStringLiteral("store"))->SetAsString(store);
        qryBlank.ParamByName(QStringLiteral("counter"))->SetAsString(counter);
    };
    if (DBGavo.TableExists(QStringLiteral("POS_SUBDTL"))) {
        AliasScope scope(qryBlank, QStringLiteral("DBData"));
        prepare(QStringLiteral("Delete From Pos_SubDtl Where sd_Store = :store and sd_CtrNo = :counter "
                               "and sd_RcptNo = 0 "));
        qryBlank.ExecSQL();
    }
    if (DBGavo.TableExists(QStringLiteral("PRCS_PROMOTION"))) {
        // Kept outside the inner block so that the number outlives the query. The block ends
        // first, which closes qryBlank and clears its alias before ClearPromotion is called.
        QVariant transNo;
        bool found = false;
        {
            AliasScope scope(qryBlank, QStringLiteral("DBData"));
            prepare(QStringLiteral("Select CTR_TRANSNO  from Pos_Counter  Where CTR_STORE = :store "
                                   "and CTR_CODE    = :counter"));
            qryBlank.Open();
            found = !qryBlank.IsEmpty();
            // Copied now, since the end of the block closes the query. A counter without a row
            // leaves found false, and no promotion work is cleared.
            if (found) transNo = qryBlank.FieldByName(QStringLiteral("CTR_TRANSNO"))->AsInteger();
        }
        if (found) {
            // Promotion work of the transaction left open by the last run.
            ClearPromotion(store, counter, transNo.toInt(), QString(), QString());
        }
    }
}

// Binds by position, so a query passed here must name the store first and the counter second;
// further parameters are left to the caller. A missing store stops the operation with a message.
void TdmFBackEnd::SetCtrParam(TQuery &query) {
    if (SysSettings().Session.TerminalInfo.Store.isEmpty()) {
        ui::ShowError(QStringLiteral("SetCtrParam:") + QStringLiteral("Store Setting Not Found !"));
        Abort();
    }
    // The first two parameters of the query are store and counter, whatever their names.
    if (query.Params.Count() < 2)
        throw EDatabaseError(QStringLiteral("%1: store and counter parameters expected").arg(query.Name));
    query.Params.Items(0).SetAsString(SysSettings().Session.TerminalInfo.Store);
    query.Params.Items(1).SetAsString(SysSettings().Session.TerminalInfo.Terminal);
}

// Reopens qryCounter so that its values are fresh, and leaves it open for the caller. An unknown
// counter is not an error here, so callers test IsEmpty themselves.
void TdmFBackEnd::GetCtr() {
    if (SysSettings().Session.TerminalInfo.Store.isEmpty()) {
        ui::ShowError(QStringLiteral("GetCtr:") + QStringLiteral("Store Setting Not Found !"));
        Abort();
    }
    qryCounter.Close();
    qryCounter.ParamByName(QStringLiteral("cStore"))->SetAsString(SysSettings().Session.TerminalInfo.Store);
    qryCounter.ParamByName(QStringLiteral("cCode"))->SetAsString(SysSettings().Session.TerminalInfo.Terminal);
    qryCounter.Open();
}

// Makes sure the counter has a closing row for the business date and drops earlier days that were
// never closed. A ci_ResetNo above 0 marks a closed day. For the 3rd, a row of the 1st with reset
// number 0 is deleted, a row of the 2nd with 41 stays, and a row for the 3rd is added if there is
// none.
void TdmFBackEnd::OpenCloseInfo(const QDate &businessDate) {
    GetCtr();
    if (qryCounter.IsEmpty()) {
        ui::ShowWarning(QStringLiteral("Counter Not Setup Yet !") + kSystemAbort);
        Abort();
    }
    // From here on the codes are those of the counter row itself, so the closing rows carry the
    // same spelling.
    const QString store = qryCounter.FieldByName(QStringLiteral("CTR_STORE"))->AsString();
    const QString counter = qryCounter.FieldByName(QStringLiteral("CTR_CODE"))->AsString();
    // The statements below use the same three parameter names and are each bound anew after their
    // SQL is set.
    auto bind = [&](TQuery &q) {
        q.ParamByName(QStringLiteral("store"))->SetAsString(store);
        q.ParamByName(QStringLiteral("counter"))->SetAsString(counter);
        q.ParamByName(QStringLiteral("day"))->SetAsDate(businessDate);
    };

    qryTempGavStk.Close();
    qryTempGavStk.SetSQL(QStringLiteral("Select count(*) from Pos_CloseInfo Where ci_Store = :store "
                                        "and ci_CtrNo = :counter and ci_CloseDate = :day"));
    bind(qryTempGavStk);
    qryTempGavStk.Open();
    // Counts closed rows too, so a day that has already been closed does not get a second row.
    const int existing = qryTempGavStk.Fields(0)->AsInteger();
    qryTempGavStk.Close();

    // Days that were opened but never closed give way to the new one.
    qryTempGavStk.SetSQL(QStringLiteral("Delete From Pos_CloseInfo Where ci_Store = :store and ci_CtrNo = :counter "
                                        "and ci_CloseDate < :day and ci_ResetNo <= 0 "));
    bind(qryTempGavStk);
    qryTempGavStk.ExecSQL();

    if (existing == 0) {
        qryTempGavStk.SetSQL(QStringLiteral("Insert Into Pos_CloseInfo( CI_STORE , CI_CTRNO , CI_CLOSEDATE  ) "
                                            "Values ( :store , :counter , :day ) "));
        bind(qryTempGavStk);
        qryTempGavStk.ExecSQL();
    }
}

// Returns normally only if the business day may be worked on; each refusal shows a message and
// aborts. On success qryCounter is open on the counter's row and a closing row for the day exists.
void TdmFBackEnd::CheckCloseDate(const QDate &businessDate) {
    // One day ahead is allowed: on the 10th, the 11th passes and the 12th is refused.
    if (businessDate > Clock::Today().addDays(1)) {
        ui::ShowError(QStringLiteral("Future Date Not Allow !") + kSystemAbort);
        Abort();
    }
    if (CurrentStore().isEmpty()) {
        ui::ShowWarning(QStringLiteral("Default Store Not Setup Yet !") + kSystemAbort);
        Abort();
    }
    GetCtr();
    if (qryCounter.IsEmpty()) {
        ui::ShowWarning(QStringLiteral("Counter Not Setup Yet !") + kSystemAbort);
        Abort();
    }
    TField *z = qryCounter.FieldByName(QStringLiteral("CTR_ZCTRNO"));
    // Null is tested apart from the number, so a counter whose Z number was never filled in is
    // refused like one at 0 or below.
    if (z->IsNull() || z->AsInteger() <= 0) {
        ui::ShowWarning(QStringLiteral("Invalid Z Counter Number !") + kSystemAbort);
        Abort();
    }
    // Runs before the test for a closed day. A closed day already has its row, so nothing is
    // inserted for it and the count below still finds it.
    OpenCloseInfo(businessDate);

    qryTempGavStk.Close();
    qryTempGavStk.SetSQL(QStringLiteral("Select count(*) from Pos_CloseInfo Where ci_Store = :store "
                                        "and ci_CtrNo = :counter and ci_CloseDate = :day and ci_ResetNo > 0"));
    qryTempGavStk.ParamByName(QStringLiteral("store"))
        ->SetAsString(qryCounter.FieldByName(QStringLiteral("CTR_STORE"))->AsString());
    qryTempGavStk.ParamByName(QStringLiteral("counter"))
        ->SetAsString(qryCounter.FieldByName(QStringLiteral("CTR_CODE"))->AsString());
    qryTempGavStk.ParamByName(QStringLiteral("day"))->SetAsDate(businessDate);
    qryTempGavStk.Open();
    const int closed = qryTempGavStk.Fields(0)->AsInteger();
    qryTempGavStk.Close();
    if (closed > 0) {
        ui::ShowWarning(QStringLiteral("Closing Record Found !") + kSystemAbort);
        Abort();
    }
}

// Fills SysUtil with the store's price level and address. Returns false only when no row matches;
// an empty code is reported but still goes through the query.
bool TdmFBackEnd::LoadStoreInfo() {
    if (CurrentStore().isEmpty())
        ui::ShowError(QStringLiteral("Unable Locate Default Store !\nPlease Define Store Properly !"));
    qryTempGavSys.Close();
    qryTempGavSys.SetSQL(QStringLiteral("Select * from Mas_Store where m_Code = :code"));
    qryTempGavSys.ParamByName(QStringLiteral("code"))->SetAsString(CurrentStore());
    qryTempGavSys.Open();
    // Duplicates are reported without stopping: the first row is used and the result is true.
    if (qryTempGavSys.RecordCount() > 1) {
        ui::ShowError(
            QStringLiteral("More Than One Default Store Detected !\nPlease Contact Database Administrator !"));
    } else if (qryTempGavSys.IsEmpty()) {
        ui::ShowError(QStringLiteral("Unable Locate Default Store and Price Level!\nPlease Define Store Properly !"));
        qryTempGavSys.Close();
        return false;
    }
    qryTempGavSys.First();
    if (SysUtil) {
        // Replaces the code with the table's own spelling, which CurrentStore returns from then
        // on.
        SysUtil->StoreCode = qryTempGavSys.FieldByName(QStringLiteral("M_CODE"))->AsString();
        SysUtil->DefaultPriceLevel = qryTempGavSys.FieldByName(QStringLiteral("M_DEFAULTPRICE"))->AsString();
        SysUtil->StoreAddr1 = qryTempGavSys.FieldByName(QStringLiteral("M_ADDR1"))->AsString();
        SysUtil->StoreAddr2 = qryTempGavSys.FieldByName(QStringLiteral("M_ADDR2"))->AsString();
        SysUtil->StoreAddr3 = qryTempGavSys.FieldByName(QStringLiteral("M_ADDR3"))->AsString();
    }
    qryTempGavSys.Close();
    return true;
}

// An unknown group gets a limit of 0, which the caller cannot tell from a group that really has 0.
double TdmFBackEnd::UserGroupDiscLimit(const QString &groupCode) {
    qryTempGavSys.Close();
    qryTempGavSys.SetSQL(QStringLiteral("Select m_Discount from Mas_UserGroup Where m_Code = :code"));
    qryTempGavSys.ParamByName(QStringLiteral("code"))->SetAsString(groupCode);
    qryTempGavSys.Open();
    const double limit = qryTempGavSys.IsEmpty() ? 0.0 : qryTempGavSys.Fields(0)->AsFloat();
    qryTempGavSys.Close();
    return limit;
}

// Loads the user's link type and then the codes linked under it. UserStockFilter and
// BindUserStockFilter work from the members set here, so this has to run again when the user
// changes.
void TdmFBackEnd::LoadUserLinks() {
    const QString user = SysUtil ? SysUtil->UserID : QString();
    qryTempApp.Close();
    qryTempApp.SetSQL(QStringLiteral("Select m_Link from mas_User Where m_Code = :user"));
    qryTempApp.ParamByName(QStringLiteral("user"))->SetAsString(user);
    qryTempApp.Open();
    UserLinkType = qryTempApp.IsEmpty() ? 0 : qryTempApp.Fields(0)->AsInteger();
    qryTempApp.Close();

    qryTempApp.SetSQL(QStringLiteral("Select * from mas_User_Link Where m_User = :user and m_Link = :link "
                                     "Order By m_Code "));
    qryTempApp.ParamByName(QStringLiteral("user"))->SetAsString(user);
    qryTempApp.ParamByName(QStringLiteral("link"))->SetAsString(QString::number(UserLinkType));
    qryTempApp.Open();
    // Cleared first, so that codes of the previous user do not remain in the list.
    UserLinkCodes.clear();
    for (qryTempApp.First(); !qryTempApp.Eof(); qryTempApp.Next())
        UserLinkCodes << qryTempApp.FieldByName(QStringLiteral("M_CODE"))->AsString();
    qryTempApp.Close();
    // The user is kept with the type, so the filter is later bound for the user these links were
    // loaded for, even if SysUtil has moved on.
    UserLinkUser = user;
    // With a type but no codes, the exists condition would match no stock item at all. Type 0
    // makes it no filter instead.
    if (UserLinkCodes.isEmpty()) UserLinkType = 0;
}

// The text begins with " and", so it must follow an existing Where condition, and the statement
// must refer to Mas_Stock by that name. Type 2, for example, compares ul.m_Code with
// Mas_Stock.m_Category. Any type outside 1 to 4 gives an empty string and so no restriction.
QString TdmFBackEnd::UserStockFilter() const {
    QString column;
    switch (UserLinkType) {
    case 1: column = QStringLiteral("m_Brand"); break;
    case 2: column = QStringLiteral("m_Category"); break;
    case 3: column = QStringLiteral("m_Group"); break;
    case 4: column = QStringLiteral("m_Department"); break;
    default: return QString();
    }
    // The codes stay in the link table and the user is a parameter, so no
    // stored text ever becomes part of the statement.
    return QStringLiteral(" and exists (select 1 from mas_User_Link ul where ul.m_User = :linkUser and "
                          "ul.m_Link = :linkType and ul.m_Code = Mas_Stock.") +
           column + QStringLiteral(") ");
}

// Call it after the SQL containing the filter has been set, with the links unchanged since. An
// empty filter brings no parameters, so there is nothing to bind.
void TdmFBackEnd::BindUserStockFilter(TQuery &query) const {
    if (UserStockFilter().isEmpty()) return;
    query.ParamByName(QStringLiteral("linkUser"))->SetAsString(UserLinkUser);
    query.ParamByName(QStringLiteral("linkType"))->SetAsString(QString::number(UserLinkType));
}

// Returns the item's average cost in the current store, rounded to the configured cost places. A
// missing row or a null cost leaves the default Currency value.
Currency TdmFBackEnd::GetAvgCost(const QString &pluLinkId) {
    try {
        qryStkCosting.Close();
        qryStkCosting.SetSQL(QStringLiteral("Select s_AvgCost from stk_Movement where S_Store = :store "
                                            "and s_PluLinkID = :id"));
        qryStkCosting.ParamByName(QStringLiteral("store"))->SetAsString(CurrentStore());
        qryStkCosting.ParamByName(QStringLiteral("id"))->SetAsString(pluLinkId);
        qryStkCosting.Open();
        Currency cost;
        if (!qryStkCosting.IsEmpty() && !qryStkCosting.Fields(0)->IsNull()) {
            const int64_t raw = qryStkCosting.Fields(0)->AsCurrency().Raw();
            int64_t step = 1;
            // The raw value counts ten-thousandths, so step is the size of the last place kept.
            // With 2 places step is 100, and 12.3456, raw 123456, becomes 1235 * 100 = 123500, or
            // 12.35. Negative settings count as 0 places, and 4 or more leave the value unchanged.
            for (int i = std::max(SysSettings().Formats.CostPlaces, 0); i < 4; ++i) step *= 10;
            cost = Currency::FromRaw(DivRoundHalfAway(raw, step) * step);
        }
        qryStkCosting.Close();
        return cost;
    } catch (...) {
        // Closes the shared query before the error goes on to the caller.
        qryStkCosting.Close();
        throw;
    }
}

// Starts the program detached and does not wait for it. A missing program file gives only a
// warning and a normal return, while a failed start throws.
void TdmFBackEnd::RunLiveData(const QString &number, const QString &code, const QDate &date) {
    const QString program = AppFile(QStringLiteral("GavoLiveData.exe"));
    if (!QFile::exists(program)) {
        ui::ShowWarning(QStringLiteral("GavoLiveData application not found !"));
        return;
    }
    // The fields go over as one argument joined by commas. An empty value still keeps its comma,
    // so the ones after it stay in position.
    const QString parameter = QStringLiteral("RM,") + number + QLatin1Char(',') + code + QLatin1Char(',') +
                              CurrentStore() + QLatin1Char(',') + (SysUtil ? SysUtil->CounterCode : QString()) +
                              QLatin1Char(',') + date.toString(QStringLiteral("yyyyMMdd"));
    QString error;
    if (!process::StartDetached(program, {parameter}, SysSettings().Paths.AppPath, &error))
        throw EPosError(QStringLiteral("GavoLiveData: ") + error);
}
