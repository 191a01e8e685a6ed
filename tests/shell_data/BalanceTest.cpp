/*
 * Checks what the back-end module writes once connected: customer balances in the daily log,
 * promotion rows, the remote redeem connections and the local copy of the office payment types.
 * The Balance fixture connects a fresh home, sets the store to S01 and pins the clock to 10 March
 * 2026, so a log row of that day is today's and an older open one is due for folding. Tests put
 * rows in with plain SQL, call one module method and read the tables back with SQL. Some add a
 * check constraint to make a method fail midway, which shows whether its transaction is undone.
 */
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
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kLog = QStringLiteral("SAL_CUSTOMER_LOG");

// Parses decimal text rather than taking a double, so expected values such as 12.505 are not first
// rounded to a binary fraction.
Currency Amt(const char *text) { return Currency::FromString(QString::fromLatin1(text)); }

class Balance : public ::testing::Test {
protected:
    Balance() {
        home = dir.File("home");
        MakeTestHome(home);
        // TSysUtil has to exist before the module, which finds the home through it, and the
        // connection comes before the tests touch a table.
        su = std::make_unique<TSysUtil>(home);
        be = std::make_unique<TdmFBackEnd>();
        be->ConnectDatabases();
        su->StoreCode = "S01";
        // Fixes today's date; the rows the tests add for 1, 8 and 9 March count as earlier days
        // only because of it.
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }
    // The module goes before the TSysUtil it was built on. Both are released here by hand, so that
    // they are gone before the clock is changed.
    ~Balance() override {
        be.reset();
        su.reset();
        // A null time takes the pinned day away again, so that it does not carry over into the
        // next test.
        Clock::Set(QDateTime());
    }
    TDatabase &Stk() { return be->dbGavStkData; }
    // An open (or, with closeDate, closed) row of an earlier day.
    void LogRow(const QString &store, const QString &code, const QDate &day, const char *sales, const char *opoint,
                const QVariant &closeDate = QVariant(QMetaType(QMetaType::QDate))) {
        // Amounts are bound as doubles. The flag has its third position marked, which lets a test
        // see whether an old row's marks reach today's row.
        Stk().ExecSQL("insert into Sal_Customer_Log (cb_Store, cb_Code, cb_TransDate, cb_CloseDate, cb_SalesAmt, "
                      "cb_OPoint, cb_UpdateFlag) values (?, ?, ?, ?, ?, ?, '00100000000000000000')",
                      {store, code, day, closeDate, Amt(sales).ToDouble(), Amt(opoint).ToDouble()});
    }
    // The column name is joined into the text because SQL parameters can stand only for values;
    // the customer code and the day are bound. The store is always S01, so rows of other stores
    // have to be counted through Rows.
    QVariant Value(const QString &column, const QString &code = "C100", const QDate &day = QDate(2026, 3, 10)) {
        return Stk().SelectValue(
            "select " + column + " from Sal_Customer_Log where cb_Store = 'S01' and cb_Code = ? and cb_TransDate = ?",
            {code, day});
    }
    // A null column reads as 0 here, so a zero amount does not prove that the column was filled.
    // Use Value with isNull where the difference matters.
    Currency Money(const QString &column, const QString &code = "C100") {
        return Currency::FromDouble(Value(column, code).toDouble());
    }
    int Rows(TDatabase &db, const QString &sql) { return db.SelectValue(sql).toInt(); }

    TempDir dir;
    QString home;
    ui::ScriptedUi script;
    std::unique_ptr<TSysUtil> su;
    std::unique_ptr<TdmFBackEnd> be;
};

} // namespace

TEST_F(Balance, FirstSaleOfTheDayMakesTodaysRowWithItsFlag) {
    be->UseRemoteRedeem = true;
    be->UpdateCustomerBal(kLog, "C100", "CB_PREPAIDAMT", Amt("12.34"), Currency());
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log"), 1);
    EXPECT_EQ(Money("CB_PREPAIDAMT"), Amt("12.34"));
    EXPECT_EQ(Money("CB_SALESAMT"), Currency());
    // One field was updated, yet two positions are marked, the third and the eighth. With
    // UseRemoteRedeem left alone, an update of the debt amount marks a single position.
    EXPECT_EQ(Value("CB_UPDATEFLAG").toString(), "00100001000000000000");
    EXPECT_EQ(Value("CB_UPDATE").toString(), "T");
    EXPECT_TRUE(Value("CB_CLOSEDATE").isNull());
}

TEST_F(Balance, LaterUpdatesOfTheDayAddUpAndKeepEarlierFlags) {
    // Field names are taken in any case; a quote in the customer code is data.
    const QString code = "O'NEIL";
    be->UpdateCustomerBal("sal_customer_log", code, "cb_salesamt", Amt("10.00"), Currency());
    be->UpdateCustomerBal(kLog, code, "CB_SalesAmt", Amt("2.505"), Currency());
    be->UpdateCustomerBal(kLog, code, "CB_RPOINT", Amt("-4"), Currency());
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    // Adding to today's row keeps the third decimal: 10.00 + 2.505 = 12.505. Rounding to two
    // decimals belongs to the folding of earlier rows.
    EXPECT_EQ(Money("CB_SALESAMT", code), Amt("12.505"));
    EXPECT_EQ(Money("CB_RPOINT", code), Amt("-4"));
    // The sales amount marks position one and the redeemed points position six. The second sales
    // update marks the same place again, and the points update leaves the sales mark standing.
    EXPECT_EQ(Value("CB_UPDATEFLAG", code).toString(), "10000100000000000000");
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log"), 1);
}

TEST_F(Balance, OpeningPointsAreWrittenOnlyForPointFieldsAndWhenAboveZero) {
    struct Case {
        const char *field;
        const char *opening;
        const char *expected; // CB_OPOINT afterwards
    };
    // Each case starts from opening points of 9. A point field with an opening value above zero
    // replaces them; zero, or a field that is not a point field, leaves the 9 as it was.
    const Case cases[] = {
        {"CB_POINT", "50", "50"}, {"CB_RPOINT", "60", "60"}, {"CB_POINT", "0", "9"}, {"CB_SALESAMT", "70", "9"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        // On today's existing row.
        Stk().ExecSQL("delete from Sal_Customer_Log");
        LogRow("S01", "C100", QDate(2026, 3, 10), "0", "9");
        be->UpdateCustomerBal(kLog, "C100", c.field, Amt("1"), Amt(c.opening));
        EXPECT_EQ(Money("CB_OPOINT"), Amt(c.expected));
        EXPECT_EQ(Money(c.field), Amt("1"));
    }
    // On a new row the opening points go into the insert, then the earliest
    // open row's opening points are added.
    Stk().ExecSQL("delete from Sal_Customer_Log");
    LogRow("S01", "C100", QDate(2026, 3, 8), "0", "9");
    be->UpdateCustomerBal(kLog, "C100", "CB_POINT", Amt("5"), Amt("50"));
    EXPECT_EQ(Money("CB_POINT"), Amt("5"));
    // 50 from the call plus 9 from the row of 8 March. On a row that already exists today the
    // passed value replaces the old one instead.
    EXPECT_EQ(Money("CB_OPOINT"), Amt("59"));
}

TEST_F(Balance, OpenRowsOfEarlierDaysAreFoldedIntoToday) {
    LogRow("S01", "C100", QDate(2026, 3, 8), "10.00", "7");
    LogRow("S01", "C100", QDate(2026, 3, 9), "5.50", "3");
    // This reaches every C100 row present, so it has to run before the closed row and the other
    // store's row are added. The two open rows then hold 1.005 and -2.125 each.
    Stk().ExecSQL("update Sal_Customer_Log set cb_TPoint = 1.005, cb_PointAdjust = -2.125 where cb_Code = 'C100'");
    LogRow("S01", "C100", QDate(2026, 3, 1), "100", "1", QDate(2026, 3, 2)); // closed by the office
    LogRow("S01", "C200", QDate(2026, 3, 9), "40", "0");                     // another customer
    LogRow("S02", "C100", QDate(2026, 3, 9), "30", "0");                     // another store

    // The opening value of 99 must have no effect, since the debt amount is not a point field.
    be->UpdateCustomerBal(kLog, "C100", "CB_DEBTAMT", Amt("3.00"), Amt("99"));
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log where cb_Code = 'C100' and cb_Store = 'S01' "
                          "and cb_CloseDate is null"),
              1);
    EXPECT_EQ(Money("CB_DEBTAMT"), Amt("3.00"));
    EXPECT_EQ(Money("CB_SALESAMT"), Amt("15.50"));
    // The rows of 8 and 9 March hold 7 and 3. Only the earliest is taken, because the later
    // opening points do not add to what the customer started with.
    EXPECT_EQ(Money("CB_OPOINT"), Amt("7")) << "the earlier day's opening points, not their sum";
    // The total is rounded, not each row: 1.005 twice gives 2.01 and -2.125 twice gives -4.25,
    // whereas rounding row by row would give 2.02 and -4.26.
    EXPECT_EQ(Money("CB_TPOINT"), Amt("2.01")) << "sums are rounded half away from zero to two decimals";
    EXPECT_EQ(Money("CB_POINTADJUST"), Amt("-4.25"));
    // Only the debt amount's mark is set. The folded rows had the third position marked, so
    // amounts are carried over but marks are not.
    EXPECT_EQ(Value("CB_UPDATEFLAG").toString(), "01000000000000000000");
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log where cb_CloseDate is not null"), 1);
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log where cb_Code = 'C200'"), 1);
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log where cb_Store = 'S02'"), 1);
}

TEST_F(Balance, WrongTableOrFieldShowsItsMessageAndWritesNothing) {
    struct Case {
        const char *table;
        const char *field;
        const char *message;
    };
    // The table is checked by name and the field against the fields that may be updated. CB_TPOINT
    // is a real column and is still refused, and a field holding a piece of SQL is refused as a
    // whole before it can become part of a statement.
    const Case cases[] = {
        {"SAL_CUSTOMER", "CB_SALESAMT", "Parameter Input Error !"},
        {"", "CB_SALESAMT", "Parameter Input Error !"},
        {"SAL_CUSTOMER_LOG", "CB_TPOINT", "Critical Error : Invalid Parameter !"},
        {"SAL_CUSTOMER_LOG", "", "Critical Error : Invalid Parameter !"},
        {"SAL_CUSTOMER_LOG", "CB_SALESAMT = 0, CB_DEBTAMT", "Critical Error : Invalid Parameter !"},
    };
    // An open row of yesterday is the bait: if a refused call began folding, this row would vanish
    // or move to today, and the two counts after the loop would show it.
    LogRow("S01", "C100", QDate(2026, 3, 9), "5", "0");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        // Messages pile up across calls, so without this the count of one would hold only for the
        // first case.
        script.Clear();
        be->UpdateCustomerBal(c.table, "C100", c.field, Amt("1"), Currency());
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    }
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log"), 1);
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log where cb_TransDate = '2026-03-09'"), 1);

    // The balance table name is accepted and goes to the log.
    script.Clear();
    be->UpdateCustomerBal("Sal_Customer_Bal", "C100", "CB_SALESAMT", Amt("1"), Currency());
    EXPECT_TRUE(script.messages.empty());
    // The 5 of yesterday's open row plus the 1 of this call, which shows that the call folded in
    // the log as usual.
    EXPECT_EQ(Money("CB_SALESAMT"), Amt("6"));
}

TEST_F(Balance, FailureHalfWayThroughFoldingKeepsTheOldRows) {
    LogRow("S01", "C100", QDate(2026, 3, 8), "10.00", "7");
    LogRow("S01", "C100", QDate(2026, 3, 9), "5.50", "3");
    // The insert of today's row fails after the old rows were deleted.
    Stk().ExecSQL("alter table Sal_Customer_Log add constraint CHK_TEST_DEBT check (cb_DebtAmt < 100)");
    // A debt of 500 breaks the constraint, and the database error reaches the caller instead of
    // becoming a message.
    EXPECT_THROW(be->UpdateCustomerBal(kLog, "C100", "CB_DEBTAMT", Amt("500"), Currency()), EDatabaseError);
    // The delete and the insert share one transaction. It has to be rolled back before the
    // exception leaves, or the old rows would stay deleted and the next update would start inside
    // a dead transaction.
    EXPECT_FALSE(Stk().InTransaction());
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log where cb_Code = 'C100'"), 2);
    EXPECT_EQ(Rows(Stk(), "select count(*) from Sal_Customer_Log where cb_TransDate = '2026-03-10'"), 0);
    EXPECT_DOUBLE_EQ(Stk().SelectValue("select sum(cb_SalesAmt) from Sal_Customer_Log").toDouble(), 15.5);

    // The module goes on working afterwards.
    be->UpdateCustomerBal(kLog, "C100", "CB_DEBTAMT", Amt("3"), Currency());
    EXPECT_EQ(Money("CB_SALESAMT"), Amt("15.50"));
}

TEST_F(Balance, ClearPromotionClearsOneTypeAndCodeOrTheWholeTransaction) {
    auto add = [&](int trans, const char *type, const char *code) {
        be->DBGavo.ExecSQL("insert into PRCS_PROMOTION (pm_Store, pm_CtrNo, pm_TransNo, pm_PromType, pm_PromCode) "
                           "values ('S01','C01',?,?,?)",
                           {trans, QString::fromLatin1(type), QString::fromLatin1(code)});
    };
    add(5, "MM", "P1");
    add(5, "MM", "P2");
    add(5, "BD", "P1");
    add(6, "MM", "P1");
    auto left = [&](int trans) {
        return Rows(be->DBGavo, QStringLiteral("select count(*) from PRCS_PROMOTION where pm_TransNo = %1").arg(trans));
    };
    // Type and code must both match: of the three rows of transaction 5, MM with P2 and BD with P1
    // remain.
    be->ClearPromotion("S01", "C01", 5, "MM", "P1");
    EXPECT_EQ(left(5), 2);
    // An empty type and code widen the delete to the whole transaction, but store, counter and
    // number still limit it.
    be->ClearPromotion("S01", "C02", 5, "", "");
    EXPECT_EQ(left(5), 2) << "another counter's transaction";
    be->ClearPromotion("S01", "C01", 5, "", "");
    EXPECT_EQ(left(5), 0);
    EXPECT_EQ(left(6), 1);
}

TEST_F(Balance, RemoteRedeemConnectsWhatIsNotConnectedAndReportsFailures) {
    TIniFile vevu(QDir(home).filePath("VEVU.ini"));
    const QString s = "DATABASE REGISTRATION";
    // With no server name the file entries are used alone, so Location later equals the plain
    // path.
    vevu.WriteString(s, "REMOTE REDEEM SERVER", "");
    vevu.WriteString(s, "REMOTE REDEEM APPLICATION DB FILE", SysSettings().Office.OfficeAppDb);
    vevu.WriteString(s, "REMOTE REDEEM STOCK DB FILE", SysSettings().Office.OfficeStkDb);
    EXPECT_TRUE(be->ConnectRemoteRedeem());
    EXPECT_TRUE(be->DBRemoteApp.Connected());
    EXPECT_TRUE(be->DBRemoteStk.Connected());
    EXPECT_EQ(be->DBRemoteStk.Location(), SysSettings().Office.OfficeStkDb);
    EXPECT_EQ(be->DBRemoteApp.ParamValue("USER NAME"), be->OfficeUser);
    EXPECT_TRUE(be->DBRemoteApp.TableExists("MAS_PAYMENT"));

    // Connected databases are left alone; the one that is not is reconnected
    // and its failure reaches the caller.
    be->DBRemoteStk.Close();
    // The entry is read again at each call, so the changed path takes effect without a new module.
    vevu.WriteString(s, "REMOTE REDEEM STOCK DB FILE", dir.File("missing.fdb"));
    EXPECT_THROW(be->ConnectRemoteRedeem(), EDatabaseError);
    EXPECT_TRUE(be->DBRemoteApp.Connected());
    EXPECT_EQ(be->DBRemoteApp.Location(), SysSettings().Office.OfficeAppDb);
    be->DBRemoteApp.Close();
}

namespace {

class LocalPayments : public Balance {
protected:
    // Sorts by m_ODesc, which the refresh fills with the sequence number, a bar and the
    // description, as in "1|Cash". The order is that of text, so a sequence number of 10 would
    // come before 2. It reads through the alias DBData, while Local goes through the module's
    // database.
    QStringList LocalCodes() {
        QStringList codes;
        TQuery q("q");
        q.DatabaseName = "DBData";
        q.SetSQL("select m_Code from Mas_Payment order by m_ODesc");
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) codes << q.Fields(0)->AsString();
        return codes;
    }
    QVariant Local(const QString &column, const QString &code) {
        return be->DBGavo.SelectValue("select " + column + " from Mas_Payment where m_Code = ?", {code});
    }
};

} // namespace

TEST_F(LocalPayments, StoreWithoutOwnListGetsEveryOfficeType) {
    // The null rounding fields and the lower-case pay type are there on purpose, to show what the
    // refresh fills in or converts.
    be->dbGavAppData.ExecSQL(
        "insert into Mas_Payment (m_Code, m_Desc, m_PayType, m_Round, m_Round_Method, m_SeqNo, "
        "m_ODesc, m_Remark1, m_Need_Remark, m_Remnote2) values ('DB', 'Debit', 'card', null, null, "
        "0, 'Debit Card', 'Ref', 'T', 'note')");
    // A local type the office does not know; the refresh replaces the whole local list, so it must
    // disappear.
    be->DBGavo.ExecSQL("insert into Mas_Payment (m_Code, m_Desc) values ('OLD', 'GONE')");
    be->RefreshLocalPayments();
    EXPECT_EQ(LocalCodes(), (QStringList{"DB", "CS", "CR", "VC"}));
    EXPECT_EQ(Local("m_Desc", "CR").toString(), "CREDIT CARD");
    EXPECT_EQ(Local("m_PayType", "DB").toString(), "CARD");
    EXPECT_EQ(Local("m_ODesc", "CS").toString(), "1|Cash");
    EXPECT_EQ(Local("m_ODesc", "DB").toString(), "0|Debit Card");
    // A null in the office table becomes F here and N for the method, so the local row never holds
    // a null rounding rule for this type.
    EXPECT_EQ(Local("m_Round", "DB").toString(), "F");
    EXPECT_EQ(Local("m_Round_Method", "DB").toString(), "N");
    EXPECT_EQ(Local("m_Round", "CS").toString(), "T");
    EXPECT_DOUBLE_EQ(Local("m_Round_Amt", "CS").toDouble(), 0.05);
    // The office row has T for this field, yet the local row gets F; the neighbouring remark
    // fields are copied as they are.
    EXPECT_EQ(Local("m_Need_Remark", "DB").toString(), "F");
    EXPECT_EQ(Local("m_Remark1", "DB").toString(), "Ref");
    EXPECT_EQ(Local("m_Remnote2", "DB").toString(), "note");
    EXPECT_EQ(Local("m_Drawer", "CS").toString(), "T");
    EXPECT_FALSE(be->tblMasLocPymt.Active());
    EXPECT_FALSE(be->qryMasPayment.Active());
}

TEST_F(LocalPayments, StoreWithOwnListGetsOnlyThoseInSequenceOrder) {
    // Moves VC ahead of CS, which has number 1, so the expected order differs from the order in
    // which the store list is filled below.
    be->dbGavAppData.ExecSQL("update Mas_Payment set m_SeqNo = 0 where m_Code = 'VC'");
    for (const char *code : {"CS", "VC"})
        be->dbGavAppData.ExecSQL("insert into Mas_Payment_Store (m_Store, m_Code) values ('S01', ?)",
                                 {QString::fromLatin1(code)});
    // A list entry of another store must not bring CR into the list of S01.
    be->dbGavAppData.ExecSQL("insert into Mas_Payment_Store (m_Store, m_Code) values ('S02', 'CR')");
    be->RefreshLocalPayments();
    EXPECT_EQ(LocalCodes(), (QStringList{"VC", "CS"}));
    // Run again: the same list, not doubled.
    be->RefreshLocalPayments();
    EXPECT_EQ(LocalCodes(), (QStringList{"VC", "CS"}));
}

TEST_F(LocalPayments, FailureHalfWayKeepsTheOldLocalTypes) {
    be->RefreshLocalPayments();
    // Changed after the first refresh, so the local description tells an old row from one written
    // by the failed run.
    be->dbGavAppData.ExecSQL("update Mas_Payment set m_Desc = 'Cash Money' where m_Code = 'CS'");
    // The last office type cannot be stored locally: the delete and the first
    // rows have run when it fails.
    be->DBGavo.ExecSQL("alter table Mas_Payment add constraint CHK_TEST_CODE check (m_Code <> 'VC')");
    // Taken out so that the list to be restored is CS and CR, and the failing insert of VC is the
    // refresh's own.
    be->DBGavo.ExecSQL("delete from Mas_Payment where m_Code = 'VC'");
    EXPECT_THROW(be->RefreshLocalPayments(), EDatabaseError);
    EXPECT_FALSE(be->DBGavo.InTransaction());
    EXPECT_FALSE(be->tblMasLocPymt.Active());
    EXPECT_EQ(LocalCodes(), (QStringList{"CS", "CR"}));
    // The failed run had already deleted this row; the old description shows that the delete was
    // rolled back too.
    EXPECT_EQ(Local("m_Desc", "CS").toString(), "CASH");
}
