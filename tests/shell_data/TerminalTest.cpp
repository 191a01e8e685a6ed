/*
 * Exercises how the back end picks, checks and describes the counter it runs as, and the look-ups
 * that depend on that counter, its store or its user. Each test starts from a fresh home folder
 * with its own databases, writes settings or rows, calls the back end and compares the rows, the
 * shared settings and the messages shown. The ini text takes effect only when the back end loads
 * it, so settings are written before the call under test. Messages go to a scripted user interface
 * that records them, and a refusal is a recorded message followed by an EAbort.
 */
#include <QSqlQuery>
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "demohome/DemoHome.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The value under this key is one comma-separated text: store, terminal, description, terminal
// class and store description, in that order. Later pieces may be missing.
const QString kTermKey = QStringLiteral("STORE / TERMINAL / DESCRIPTION");

// Member order matters here: the folder and the scripted interface are declared before the system
// object and the back end, so they outlive both.
class Terminal : public ::testing::Test {
protected:
    // The home must be filled before TSysUtil is given its path, and the back end is built after
    // that. The terminal info is reached through a global accessor, so it is emptied for each
    // test. The fixed time, 10 March 2026 at 9:00, keeps the date checks independent of the day
    // the tests run.
    Terminal() {
        home = dir.File("home");
        MakeTestHome(home);
        su = std::make_unique<TSysUtil>(home);
        be = std::make_unique<TdmFBackEnd>();
        be->ConnectDatabases();
        SysSettings().Session.TerminalInfo = TTerminalInfo{};
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }
    // Takes the objects down in the reverse of their creation, back end first. The invalid
    // QDateTime replaces the fixed time, so it does not carry over into other tests.
    ~Terminal() override {
        be.reset();
        su.reset();
        Clock::Set(QDateTime());
    }
    void Kelv(const QString &section, const QString &key, const QString &value) {
        SysSettings().Paths.KelvIniFile->WriteString(section, key, value);
    }
    // Writing the text alone changes nothing; the load that follows splits it into the shared
    // terminal info and the system object.
    void UseCounter(const QString &text) {
        Kelv("TERMINAL SETTING", kTermKey, text);
        be->LoadTerminalSetting();
    }
    // Turns the start-up selection off and the connection check on. With true, a counter whose
    // workstation is still marked 'T' is refused; with false the same counter is accepted.
    void NoStartupChoice(bool unproperShutdown) {
        Kelv("FRONT POS SETTING", "SELECT COUNTER ON STARTUP", "0");
        Kelv("FRONT POS SETTING", "CHECK COUNTER CONNECTION", "1");
        Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", unproperShutdown ? "1" : "0");
    }
    // The store is fixed to S01, so a test that configures another store still reads the S01 row
    // here.
    QString ConnectFlag(const QString &code) {
        return be->dbGavAppData
            .SelectValue("select m_Connect from mas_Workstation where m_Store = 'S01' and m_Code = ?", {code})
            .toString();
    }
    int Count(TDatabase &db, const QString &sql) { return db.SelectValue(sql).toInt(); }
    // The refusal's text when the call aborted, empty when it went through.
    template <class F>
    QString Refusal(F &&call) {
        // Drops earlier messages, so the text returned belongs to this call.
        script.Clear();
        try {
            call();
        } catch (const EAbort &) {
            // Only EAbort counts as a refusal. Any other exception passes through and fails the
            // test.
            return script.LastText();
        }
        // A call that shows a message but does not abort also ends here, so callers that care
        // check the messages as well.
        return QString();
    }

    TempDir dir;
    QString home;
    ui::ScriptedUi script;
    std::unique_ptr<TSysUtil> su;
    std::unique_ptr<TdmFBackEnd> be;
    // Declared before the selection object, which keeps a reference to it. A test that selects
    // several times sets it back to 0 in between.
    int dialogs = 0;
    // The counter selection: counts how often it is shown.
    struct Selection : ICounterSelection {
        explicit Selection(int &n) : shown(n) {}
        void SelectCounter() override { ++shown; }
        int &shown;
    } selection{dialogs};
};

} // namespace

// The shared terminal info keeps blanks around a piece while the system object gets them trimmed:
// "S01 , C02 ,..." gives " C02 " in the one and "C02" in the other.
TEST_F(Terminal, TerminalTextFillsThePiecesItHas) {
    UseCounter("S01 , C02 ,FRONT COUNTER,POS,GAVO DEMO MART");
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Store, "S01 ");
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Terminal, " C02 ");
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Description, "FRONT COUNTER");
    EXPECT_EQ(SysSettings().Session.TerminalInfo.TerminalClass, "POS");
    EXPECT_EQ(SysSettings().Session.TerminalInfo.StoreDescription, "GAVO DEMO MART");
    EXPECT_EQ(su->StoreCode, "S01");
    EXPECT_EQ(su->CounterCode, "C02");
    EXPECT_EQ(be->TerminalClass, "POS");

    // The shorter text must empty the pieces it lacks; the description and store description of
    // the first text may not linger.
    UseCounter("S01,C01");
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Terminal, "C01");
    EXPECT_TRUE(SysSettings().Session.TerminalInfo.Description.isEmpty());
    EXPECT_TRUE(SysSettings().Session.TerminalInfo.StoreDescription.isEmpty());

    // A blank text leaves the terminal as it was.
    Kelv("TERMINAL SETTING", kTermKey, "  ");
    be->LoadTerminalSetting();
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Terminal, "C01");
}

// The workstation is already marked 'T' and still passes, because the check for an improper
// shutdown is off. Acceptance then has several effects, checked one by one below.
TEST_F(Terminal, ConfiguredCounterIsAcceptedRegisteredAndItsUnfinishedWorkCleared) {
    NoStartupChoice(false);
    Kelv("FRONT POS SETTING", "SHOW TENDER LOG", "0");
    Kelv("TERMINAL SETTING", kTermKey, "S01,C01,FRONT DESK,POS,GAVO DEMO MART");
    be->dbGavAppData.ExecSQL("update mas_Workstation set m_Connect = 'T' where m_Code = 'C01'");
    // Three rows tell the clearing rule apart: C01 with receipt 0 must go, C01 with receipt 7 must
    // stay, and C02 with receipt 0 must stay because it belongs to another counter.
    be->DBGavo.ExecSQL(
        "insert into Pos_SubDtl (sd_Store, sd_CtrNo, sd_RcptNo, sd_DtlLink, sd_DtlSeqNo) values ('S01','C01',0,'A',1)");
    be->DBGavo.ExecSQL(
        "insert into Pos_SubDtl (sd_Store, sd_CtrNo, sd_RcptNo, sd_DtlLink, sd_DtlSeqNo) values ('S01','C01',7,'B',1)");
    be->DBGavo.ExecSQL(
        "insert into Pos_SubDtl (sd_Store, sd_CtrNo, sd_RcptNo, sd_DtlLink, sd_DtlSeqNo) values ('S01','C02',0,'C',1)");
    // Two promotion rows that differ only in their transaction number; the one for 1 is cleared
    // and the one for 2 survives.
    for (int t : {1, 2})
        be->DBGavo.ExecSQL("insert into PRCS_PROMOTION (pm_Store, pm_CtrNo, pm_TransNo, pm_PromType, pm_PromCode) "
                           "values ('S01','C01',?,'MM','P1')",
                           {t});

    be->SelectTerminal(false, selection);
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(be->ShowTenderLog);
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Terminal, "C01");
    EXPECT_EQ(ConnectFlag("C01"), "T");
    // The third piece of the terminal text ends up as the description of the counter's row.
    EXPECT_EQ(be->DBGavo.SelectValue("select ctr_Desc from Pos_Counter where ctr_Code = 'C01'").toString(),
              "FRONT DESK");
    EXPECT_EQ(Count(be->DBGavo, "select count(*) from Pos_SubDtl where sd_CtrNo = 'C01'"), 1)
        << "only the receipt-less work of this counter goes";
    EXPECT_EQ(Count(be->DBGavo, "select count(*) from Pos_SubDtl where sd_CtrNo = 'C02'"), 1);
    EXPECT_EQ(Count(be->DBGavo, "select count(*) from PRCS_PROMOTION where pm_TransNo = 1"), 0);
    EXPECT_EQ(Count(be->DBGavo, "select count(*) from PRCS_PROMOTION where pm_TransNo = 2"), 1);
}

// The workstation row is the precondition, since a counter unknown to that table is refused. Its
// 'F' mark lets it pass even with the shutdown check on, and acceptance turns the mark to 'T'.
TEST_F(Terminal, ANewCounterIsRegisteredInTheFrontPosDatabase) {
    NoStartupChoice(true);
    be->dbGavAppData.ExecSQL("insert into mas_Workstation (m_Store, m_Code, m_Connect) values ('S01','C03','F')");
    Kelv("TERMINAL SETTING", kTermKey, "S01,C03,BACK DOOR,POS");
    be->SelectTerminal(false, selection);
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    EXPECT_EQ(ConnectFlag("C03"), "T");
    EXPECT_EQ(be->DBGavo.SelectValue("select ctr_Desc from Pos_Counter where ctr_Code = 'C03'").toString(),
              "BACK DOOR");
}

// Every refusal takes the same path: one information message, one showing of the dialog, and the
// workstation mark left alone. The last case pairs S02 with C01, a counter that exists under S01,
// so store and counter must match together.
TEST_F(Terminal, CounterThatFailsItsCheckGoesToTheSelectionDialog) {
    struct Case {
        const char *text;
        const char *connect;
        bool unproper;
        const char *message;
    };
    const Case cases[] = {
        {"S01,C01,X", "T", true, "System Unproper Shut Down !"},
        {"", "F", true, "Store or Counter ID Does Not Exist In Front POS's TERMINAL SETTING"},
        {"S01", "F", true, "Store or Counter ID Does Not Exist In Front POS's TERMINAL SETTING"},
        {"S01,C09,X", "F", true, "Store or Counter Does Not Found In Master Workstation Table !"},
        {"S02,C01,X", "F", false, "Store or Counter Does Not Found In Master Workstation Table !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // All cases share one fixture, so the settings, the mark, the messages and the dialog
        // count are set again on each pass.
        NoStartupChoice(c.unproper);
        be->dbGavAppData.ExecSQL("update mas_Workstation set m_Connect = ? where m_Code = 'C01'",
                                 {QString::fromLatin1(c.connect)});
        Kelv("TERMINAL SETTING", kTermKey, c.text);
        // A blank text keeps the terminal already loaded. Without this reset the second case would
        // run on the S01 and C01 left by the first and never miss its ID.
        SysSettings().Session.TerminalInfo = TTerminalInfo{};
        script.Clear();
        dialogs = 0;
        be->SelectTerminal(false, selection);
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].text, QStringLiteral("Select Counter : ") + c.message);
        EXPECT_EQ(script.messages[0].type, ui::MsgType::Information);
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(ConnectFlag("C01"), QString::fromLatin1(c.connect)) << "not marked by a refused check";
    }
}

// At start-up this counter would be refused, as it is marked 'T' with the shutdown check on.
// Reselecting accepts it, and its row with receipt 0, which a start-up would clear, stays.
TEST_F(Terminal, ReselectSkipsTheConnectionCheckTheMarkAndTheClearing) {
    NoStartupChoice(true);
    Kelv("TERMINAL SETTING", kTermKey, "S01,C02,SECOND");
    be->dbGavAppData.ExecSQL("update mas_Workstation set m_Connect = 'T' where m_Code = 'C02'");
    be->DBGavo.ExecSQL(
        "insert into Pos_SubDtl (sd_Store, sd_CtrNo, sd_RcptNo, sd_DtlLink, sd_DtlSeqNo) values ('S01','C02',0,'C',1)");
    be->SelectTerminal(true, selection);
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Terminal, "C02");
    EXPECT_EQ(Count(be->DBGavo, "select count(*) from Pos_SubDtl"), 1);
}

// The configured counter is valid, yet the setting sends the user to the dialog first. The mark
// stays 'F' because no counter has been accepted.
TEST_F(Terminal, SelectionAtStartupOpensTheDialogWithoutAMessage) {
    Kelv("FRONT POS SETTING", "SELECT COUNTER ON STARTUP", "1");
    Kelv("TERMINAL SETTING", kTermKey, "S01,C01");
    be->SelectTerminal(false, selection);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(ConnectFlag("C01"), "F");
}

// The mark is first written both ways on a working database, so the abort at the end can only come
// from the broken connection.
TEST_F(Terminal, WorkstationMarkAbortsWhenTheDatabaseFails) {
    be->SetWorkstationConnect("S01", "C02", "T");
    EXPECT_EQ(ConnectFlag("C02"), "T");
    be->SetWorkstationConnect("S01", "C02", "F");
    EXPECT_EQ(ConnectFlag("C02"), "F");
    // The connection is closed before it is pointed at a missing file, so the next statement has
    // to open it again and fails. The caller sees EAbort, not the database error.
    be->dbGavAppData.Close();
    be->dbGavAppData.Params = QStringList{"server name=" + dir.File("missing.fdb")};
    EXPECT_THROW(be->SetWorkstationConnect("S01", "C02", "T"), EAbort);
}

// The fixture leaves the terminal info empty, so both calls are refused, each with its own name in
// front of the message.
TEST_F(Terminal, CounterRowNeedsAStore) {
    EXPECT_EQ(Refusal([&] { be->GetCtr(); }), "GetCtr:Store Setting Not Found !");
    TQuery q;
    // The parameters are called a and b on purpose: they are filled by position, store first and
    // counter second, not by name.
    q.SetSQL("select * from Pos_Counter where Ctr_Store = :a and Ctr_Code = :b");
    EXPECT_EQ(Refusal([&] { be->SetCtrParam(q); }), "SetCtrParam:Store Setting Not Found !");

    UseCounter("S01,C02");
    be->SetCtrParam(q);
    EXPECT_EQ(q.Params.Items(0).AsString(), "S01");
    EXPECT_EQ(q.Params.Items(1).AsString(), "C02");
    be->GetCtr();
    EXPECT_EQ(be->qryCounter.RecordCount(), 1);
    EXPECT_EQ(be->qryCounter.FieldByName("CTR_CODE")->AsString(), "C02");
}

// The checks are met one after another, each step repairing what the last one refused. With today
// at 10 March, the 11th passes and the 12th is refused.
TEST_F(Terminal, CloseDateChecks) {
    UseCounter("S01,C01");
    const QDate today = Clock::Today();
    EXPECT_EQ(Refusal([&] { be->CheckCloseDate(today.addDays(1)); }), QString()) << "tomorrow is allowed";
    EXPECT_EQ(Refusal([&] { be->CheckCloseDate(today.addDays(2)); }), "Future Date Not Allow !\nSystem Abort.");
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);

    // Zero and null are both refused as Z counter numbers; 3 is accepted and lets the later checks
    // be reached.
    be->DBGavo.ExecSQL("update Pos_Counter set ctr_ZCtrNo = 0 where ctr_Code = 'C01'");
    EXPECT_EQ(Refusal([&] { be->CheckCloseDate(today); }), "Invalid Z Counter Number !\nSystem Abort.");
    be->DBGavo.ExecSQL("update Pos_Counter set ctr_ZCtrNo = null where ctr_Code = 'C01'");
    EXPECT_EQ(Refusal([&] { be->CheckCloseDate(today); }), "Invalid Z Counter Number !\nSystem Abort.");
    be->DBGavo.ExecSQL("update Pos_Counter set ctr_ZCtrNo = 3 where ctr_Code = 'C01'");

    // A row with a reset number other than 0 stands for a day already closed, so the same day
    // cannot be closed again.
    be->dbGavStkData.ExecSQL("insert into Pos_CloseInfo (ci_Store, ci_CtrNo, ci_CloseDate, ci_ResetNo) "
                             "values ('S01','C01',?,4)",
                             {today});
    EXPECT_EQ(Refusal([&] { be->CheckCloseDate(today); }), "Closing Record Found !\nSystem Abort.");

    UseCounter("S01,C09");
    EXPECT_EQ(Refusal([&] { be->CheckCloseDate(today); }), "Counter Not Setup Yet !\nSystem Abort.");
    // The counter C09 is still unknown at this point, yet the store message appears, so the store
    // is checked before the counter.
    su->StoreCode.clear();
    EXPECT_EQ(Refusal([&] { be->CheckCloseDate(today); }), "Default Store Not Setup Yet !\nSystem Abort.");
}

// A reset number of 0 marks a day as unclosed. Opening 10 March removes C01's unclosed 8 March,
// keeps its closed 9 March with reset number 5, and leaves C02's 8 March alone.
TEST_F(Terminal, OpeningADayDropsEarlierUnclosedDaysOnly) {
    UseCounter("S01,C01");
    const QDate d(2026, 3, 10);
    auto add = [&](const char *ctr, QDate day, int reset) {
        be->dbGavStkData.ExecSQL("insert into Pos_CloseInfo (ci_Store, ci_CtrNo, ci_CloseDate, ci_ResetNo) "
                                 "values ('S01',?,?,?)",
                                 {QString::fromLatin1(ctr), day, reset});
    };
    add("C01", d.addDays(-2), 0);
    add("C01", d.addDays(-1), 5);
    add("C02", d.addDays(-2), 0);
    // The second call shows that opening a day twice still leaves a single row for it.
    be->OpenCloseInfo(d);
    be->OpenCloseInfo(d);
    auto count = [&](const char *ctr, QDate day) {
        return be->dbGavStkData
            .SelectValue("select count(*) from Pos_CloseInfo where ci_CtrNo = ? and ci_CloseDate = ?",
                         {QString::fromLatin1(ctr), day})
            .toInt();
    };
    EXPECT_EQ(count("C01", d.addDays(-2)), 0);
    EXPECT_EQ(count("C01", d.addDays(-1)), 1);
    EXPECT_EQ(count("C02", d.addDays(-2)), 1) << "another counter's days are its own";
    EXPECT_EQ(count("C01", d), 1);
    EXPECT_EQ(be->dbGavStkData
                  .SelectValue("select ci_ResetNo from Pos_CloseInfo where ci_CtrNo = 'C01' and "
                               "ci_CloseDate = ?",
                               {d})
                  .toInt(),
              0);
}

// After a good load, the two failures must leave the address fields untouched. An unknown store
// gives one message; an empty one gives two, because the look-up still runs after the first.
TEST_F(Terminal, StoreRowFillsTheSystemObject) {
    UseCounter("S01,C01");
    be->LoadStoreInfo();
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    EXPECT_EQ(su->StoreCode, "S01");
    EXPECT_EQ(su->DefaultPriceLevel, "1");
    EXPECT_EQ(su->StoreAddr1, "1 MARKET STREET");
    EXPECT_EQ(su->StoreAddr3, "12345 DEMO STATE");

    su->StoreCode = "S77";
    su->StoreAddr1 = "kept";
    be->LoadStoreInfo();
    EXPECT_EQ(script.Texts(),
              QStringList{"Unable Locate Default Store and Price Level!\nPlease Define Store Properly !"});
    EXPECT_EQ(su->StoreAddr1, "kept");

    script.Clear();
    su->StoreCode.clear();
    be->LoadStoreInfo();
    EXPECT_EQ(script.Texts(), (QStringList{"Unable Locate Default Store !\nPlease Define Store Properly !",
                                           "Unable Locate Default Store and Price Level!\nPlease Define Store "
                                           "Properly !"}));
}

// A null limit and an unknown group both give 0, so no discount is allowed by default. The last
// code contains quotes and must be compared as plain text; pasted into the statement it would make
// the condition true for other groups.
TEST_F(Terminal, UserGroupDiscountLimit) {
    be->dbGavSysData.ExecSQL("insert into Mas_UserGroup (m_Code, m_Discount) values ('NUL', null)");
    EXPECT_DOUBLE_EQ(be->UserGroupDiscLimit("CSH"), 10.0);
    EXPECT_DOUBLE_EQ(be->UserGroupDiscLimit("ADM"), 100.0);
    EXPECT_DOUBLE_EQ(be->UserGroupDiscLimit("NUL"), 0.0);
    EXPECT_DOUBLE_EQ(be->UserGroupDiscLimit("NONE' or ''='"), 0.0);
}

// Only links of the user's own type count: type 2 gives C01 the codes A and B, sorted although B
// was added first. G belongs to type 3 and Z to another user.
TEST_F(Terminal, UserLinksMakeTheStockFilter) {
    auto link = [&](const char *user, const char *type, const char *code) {
        be->dbGavAppData.ExecSQL("insert into mas_User_Link (m_User, m_Link, m_Code) values (?,?,?)",
                                 {QString::fromLatin1(user), QString::fromLatin1(type), QString::fromLatin1(code)});
    };
    be->dbGavAppData.ExecSQL("update mas_User set m_Link = 2 where m_Code = 'C01'");
    link("C01", "2", "B");
    link("C01", "2", "A");
    link("C01", "3", "G");
    link("ADMIN", "2", "Z");
    su->UserID = "C01";
    be->LoadUserLinks();
    EXPECT_EQ(be->UserLinkType, 2);
    EXPECT_EQ(be->UserLinkCodes, (QStringList{"A", "B"}));
    EXPECT_EQ(be->UserLinkUser, "C01");

    // The filter holds no code: the link table is asked with bound values.
    const QString filter = be->UserStockFilter();
    EXPECT_FALSE(filter.contains("'")) << filter.toStdString();
    // Runs a real query with the filter. The text is appended after "where 1 = 1", so it may be
    // empty or begin with "and", and the values are bound after the SQL is set and before the
    // query opens.
    auto categories = [&] {
        TQuery q(QStringLiteral("qryLinked"));
        q.DatabaseName = QStringLiteral("dbGavApp");
        q.SetSQL(QStringLiteral("select m_PluLinkID from Mas_Stock where 1 = 1") + be->UserStockFilter());
        be->BindUserStockFilter(q);
        q.Open();
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next()) ids << q.Fields(0)->AsString().trimmed();
        ids.sort();
        return ids;
    };
    // Only the five items added below remain, so the results can be compared as exact lists.
    be->dbGavAppData.ExecSQL("delete from Mas_Stock_Barcode");
    be->dbGavAppData.ExecSQL("delete from Mas_Stock");
    for (const auto &[id, category] : {std::pair{"I1", "A"}, {"I2", "B"}, {"I3", "G"}, {"I4", "Z"}, {"I5", "O'K"}})
        be->dbGavAppData.ExecSQL("insert into Mas_Stock (m_PluLinkID, m_PluCode, m_Category) values (?,?,?)",
                                 {QString::fromLatin1(id), QString::fromLatin1(id), QString::fromLatin1(category)});
    // I1 and I2 carry the categories A and B; the other three fall outside the links.
    EXPECT_EQ(categories(), (QStringList{"I1", "I2"}));

    // A quote in a code is a code like any other.
    link("C01", "2", "O'K");
    be->LoadUserLinks();
    EXPECT_EQ(categories(), (QStringList{"I1", "I2", "I5"}));

    // A link type without codes counts as no link.
    be->dbGavAppData.ExecSQL("update mas_User set m_Link = 4 where m_Code = 'C01'");
    // Type 4 has no codes for this user, so the type falls back to 0, the filter is empty and all
    // five items come back.
    be->LoadUserLinks();
    EXPECT_EQ(be->UserLinkType, 0);
    EXPECT_TRUE(be->UserLinkCodes.isEmpty());
    EXPECT_TRUE(be->UserStockFilter().isEmpty());
    EXPECT_EQ(categories().size(), 5);

    // Each link type restricts its own column.
    const std::pair<int, const char *> kinds[] = {{1, "Mas_Stock.m_Brand)"},
                                                  {2, "Mas_Stock.m_Category)"},
                                                  {3, "Mas_Stock.m_Group)"},
                                                  {4, "Mas_Stock.m_Department)"}};
    // The type is set directly, so only the column chosen for it is under test. The closing
    // bracket in the expected text rules out a longer column name.
    for (const auto &[type, column] : kinds) {
        be->UserLinkType = type;
        EXPECT_TRUE(be->UserStockFilter().contains(QString::fromLatin1(column))) << type;
    }
}

// With two places 1.2345 becomes 1.23, while 1.2350 becomes 1.24 and -1.2350 becomes -1.24, away
// from zero on both sides. A null cost and a cost held by another store both read as zero.
TEST_F(Terminal, AverageCostRoundsHalfAwayFromZeroToTheCostPlaces) {
    su->StoreCode = "S01";
    const std::pair<const char *, const char *> rows[] = {{"P1", "1.2345"}, {"P2", "1.2350"}, {"P3", "-1.2350"}};
    for (const auto &[id, cost] : rows)
        be->dbGavStkData.ExecSQL("insert into stk_Movement (S_Store, s_PluLinkID, s_AvgCost) values ('S01',?,?)",
                                 {QString::fromLatin1(id), QString::fromLatin1(cost)});
    be->dbGavStkData.ExecSQL("insert into stk_Movement (S_Store, s_PluLinkID, s_AvgCost) values ('S01','P4',null)");
    be->dbGavStkData.ExecSQL("insert into stk_Movement (S_Store, s_PluLinkID, s_AvgCost) values ('S02','P5',9)");
    SysSettings().Formats.CostPlaces = 2;
    EXPECT_EQ(be->GetAvgCost("P1"), Currency::FromString("1.23"));
    EXPECT_EQ(be->GetAvgCost("P2"), Currency::FromString("1.24"));
    EXPECT_EQ(be->GetAvgCost("P3"), Currency::FromString("-1.24"));
    EXPECT_EQ(be->GetAvgCost("P4"), Currency());
    EXPECT_EQ(be->GetAvgCost("P5"), Currency()) << "another store's cost";
    // The places are read at each call: the same 1.2350 now gives 1, and four places return 1.2345
    // unchanged.
    SysSettings().Formats.CostPlaces = 0;
    EXPECT_EQ(be->GetAvgCost("P2"), Currency::FromString("1"));
    SysSettings().Formats.CostPlaces = 4;
    EXPECT_EQ(be->GetAvgCost("P1"), Currency::FromString("1.2345"));

    // The stock procedures that use the table go first, or the drop would fail.
    QStringList users;
    QSqlQuery deps(be->dbGavStkData.Connection());
    // Dependent type 5 is a stored procedure in Firebird's catalogue. The names are collected
    // before the first drop, because dropping changes the rows being read.
    deps.exec("select distinct trim(RDB$DEPENDENT_NAME) from RDB$DEPENDENCIES where RDB$DEPENDED_ON_NAME = "
              "'STK_MOVEMENT' and RDB$DEPENDENT_TYPE = 5");
    while (deps.next()) users << deps.value(0).toString();
    for (const QString &proc : users) be->dbGavStkData.ExecSQL("drop procedure " + proc);
    be->dbGavStkData.ExecSQL("drop table stk_Movement");
    ASSERT_FALSE(be->dbGavStkData.TableExists("STK_MOVEMENT"));
    // A missing table must surface as a database error and not as a cost of zero, and the query
    // must not be left open.
    EXPECT_THROW(be->GetAvgCost("P1"), EDatabaseError);
    EXPECT_FALSE(be->qryStkCosting.Active());
}

TEST_F(Terminal, LiveDataProgramGetsOneParameterText) {
    su->StoreCode = "S01";
    su->CounterCode = "C02";
    be->RunLiveData("12", "M 01", QDate(2026, 3, 9));
    EXPECT_EQ(script.Texts(), QStringList{"GavoLiveData application not found !"});

    const QString out = dir.File("args.txt");
    const QString stub = QDir(home).filePath("GavoLiveData.exe");
    {
        // The inner block closes the script file, so it is fully written before it is started.
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes the argument count and the first argument to a temporary name and then
        // renames it. The waiting loop therefore never sees a half-written file.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '%1.part'\nmv '%1.part' '%1'\n")
                    .arg(out)
                    .toUtf8());
    }
    // Without the execute permission the script could not be started.
    QFile::setPermissions(stub, QFile::permissions(stub) | QFileDevice::ExeOwner);
    script.Clear();
    be->RunLiveData("12", "M 01;x", QDate(2026, 3, 9));
    EXPECT_TRUE(script.messages.empty());
    // The started program is not waited for by the call, so the test polls for its output, at most
    // 500 times 20 ms, about ten seconds.
    for (int i = 0; i < 500 && !QFile::exists(out); ++i) QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program did not run";
    // The leading 1 is the argument count: the blank and the semicolon in "M 01;x" do not split
    // the text. The date is written as year, month and day without separators.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "1|RM,12,M 01;x,S01,C02,20260309\n");
}
