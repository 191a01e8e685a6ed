/*
 * Runs tables, queries, stored procedures and the script splitter against a temporary database and
 * checks what ends up stored there. The DataTest fixture is built anew for every test, so row
 * counts can be compared with exact numbers. Datasets reach the database by the alias TESTDB,
 * while db() and Count go straight to it, either to confirm a write without trusting the dataset's
 * own buffer or to change rows behind an open dataset. Where updates are cached, rows travel from
 * Post into the cache, then through ApplyUpdates inside a transaction, and CommitUpdates empties
 * the cache only after the transaction has committed.
 */
#include "DataTestCommon.h"

#include "platform/Errors.h"

#include <QFile>

// One insert statement is run repeatedly with new parameter values, giving the rows H_NO 1 to 5.
// Each text is then searched for by equality and read back, so it has to survive both as a stored
// value and as a search value.
TEST_F(DataTest, TextWithQuotesCommentsAndNonAsciiRoundTripsThroughParameters) {
    const QStringList values = {QStringLiteral("O'Brien's \"deli\""), QStringLiteral("x' OR '1'='1"),
                                QStringLiteral("-- not a comment; drop table T_HEAD"),
                                QStringLiteral("Café Ümlaut 中文 ₱"), QStringLiteral(":name ? ?")};
    TQuery ins(QStringLiteral("ins"));
    ins.DatabaseName = QStringLiteral("TESTDB");
    ins.SetSQL(QStringLiteral("insert into T_HEAD (H_STORE, H_NO, H_NAME) values (:S, :N, :NAME)"));
    for (int i = 0; i < values.size(); ++i) {
        ins.ParamByName("S")->SetAsString("01");
        ins.ParamByName("N")->SetAsInteger(i + 1);
        ins.ParamByName("NAME")->SetAsString(values[i]);
        EXPECT_EQ(ins.ExecSQL(), 1);
    }
    TQuery q(QStringLiteral("q"));
    q.DatabaseName = QStringLiteral("TESTDB");
    q.SetSQL(QStringLiteral("select H_NAME from T_HEAD where H_NAME = :NAME and H_STORE = '01' -- :IGNORED"));
    // The :IGNORED after the two dashes belongs to an SQL comment and must not become a parameter,
    // so only NAME is counted.
    EXPECT_EQ(q.Params.Count(), 1);
    for (const QString &v : values) {
        q.Close();
        q.ParamByName("NAME")->SetAsString(v);
        q.Open();
        // Exactly one of the five rows may match. If the text with OR '1'='1 were pasted into the
        // statement instead of bound, its condition could match every row.
        ASSERT_EQ(q.RecordCount(), 1) << v.toStdString();
        EXPECT_EQ(q.FieldByName("H_NAME")->AsString(), v);
    }
    EXPECT_EQ(Count("T_HEAD"), values.size());
}

TEST_F(DataTest, TableReadsTypesAndWritesThrough) {
    auto tp = Table("tblItem", "T_ITEM");
    TTable &t = *tp;
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    // CHAR columns come back without padding.
    EXPECT_EQ(t.FieldByName("I_KIND")->AsString(), QStringLiteral("FR"));
    // Locate is case-sensitive unless told otherwise, so b2 misses the stored B2. The second call
    // finds it and leaves the cursor there, which is the row that Edit and Delete below work on.
    ASSERT_TRUE(t.Locate("I_CODE", QStringLiteral("b2")) == false);
    ASSERT_TRUE(t.Locate("I_CODE", QStringLiteral("b2"), loCaseInsensitive));
    t.Edit();
    t.FieldByName("I_DESC")->SetAsString(QStringLiteral("Plantain"));
    t.Post();
    EXPECT_EQ(db().SelectValue("select I_DESC from T_ITEM where I_CODE = 'B2'").toString(), QStringLiteral("Plantain"));
    t.Delete();
    EXPECT_EQ(Count("T_ITEM"), 2);
    EXPECT_EQ(t.RecordCount(), 2);
    // Defaults of the table fill what the row left empty.
    auto lp = Table("tblLine", "T_LINE");
    TTable &l = *lp;
    l.Open();
    l.Append();
    l.FieldByName("L_STORE")->SetAsString("01");
    l.FieldByName("L_NO")->SetAsInteger(1);
    l.FieldByName("L_LINE")->SetAsInteger(1);
    l.FieldByName("L_PRICE")->SetAsCurrency(Currency::FromString("12.3456"));
    l.FieldByName("L_MEMO")->SetAsString(QStringLiteral("two\nlines é"));
    l.Post();
    // L_FLAG was never set, so the F comes from the table's default and must be visible right
    // after Post, without reopening.
    EXPECT_EQ(l.FieldByName("L_FLAG")->AsString(), QStringLiteral("F"));
    // Reopening makes the next checks read stored values instead of the row buffer. All four
    // decimals of 12.3456 and the line break in the memo must come back unchanged.
    l.Close();
    l.Open();
    EXPECT_EQ(l.FieldByName("L_PRICE")->AsCurrency(), Currency::FromString("12.3456"));
    EXPECT_EQ(l.FieldByName("L_PRICE")->DataType(), TFieldType::ftCurrency);
    EXPECT_EQ(l.FieldByName("L_MEMO")->AsString(), QStringLiteral("two\nlines é"));
}

TEST_F(DataTest, FailedPostStaysInEditStateWithTheEntry) {
    auto lp = Table("tblLine", "T_LINE");
    TTable &l = *lp;
    l.Open();
    l.Append();
    l.FieldByName("L_STORE")->SetAsString("01");
    l.FieldByName("L_NO")->SetAsInteger(1);
    l.FieldByName("L_LINE")->SetAsInteger(1);
    l.FieldByName("L_QTY")->SetAsFloat(-1); // breaks the check constraint
    EXPECT_THROW(l.Post(), EDatabaseError);
    // The state is still dsInsert, not dsBrowse, so correcting the quantity and calling Post again
    // retries the same insert. The final count of 1 shows that the refused attempt left no row.
    EXPECT_EQ(l.State(), TDataSetState::dsInsert);
    EXPECT_DOUBLE_EQ(l.FieldByName("L_QTY")->AsFloat(), -1);
    l.FieldByName("L_QTY")->SetAsFloat(1);
    l.Post();
    EXPECT_EQ(Count("T_LINE"), 1);
}

TEST_F(DataTest, RequiredFieldIsCheckedBeforeWriting) {
    auto hp = Table("tblHead", "T_HEAD");
    TTable &h = *hp;
    h.Open();
    h.Append();
    h.FieldByName("H_STORE")->SetAsString("01");
    try {
        h.Post();
        // Reached only if Post did not throw. FAIL returns from the test instead of raising an
        // EDatabaseError, so the handler below cannot swallow it.
        FAIL() << "post without key";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("H_NO")) << e.Message().toStdString();
    }
}

TEST_F(DataTest, CachedUpdatesFailingHalfWayLeaveNoRowAndTheCacheIntact) {
    auto hp = Table("tblHead", "T_HEAD"), lp = Table("tblLine", "T_LINE");
    TTable &h = *hp, &l = *lp;
    // The link supplies L_STORE and L_NO to each appended line from the current head; AddLine sets
    // neither of them.
    l.SetMasterSource(&h, "H_STORE;H_NO", "L_STORE;L_NO");
    h.SetCachedUpdates(true);
    l.SetCachedUpdates(true);
    h.Open();
    l.Open();
    AddHead(h, "01", 7, "sale");
    AddLine(l, 1, "A1", 1);
    AddLine(l, 2, "B2", 2);
    // Sneak a negative quantity past the cache: the database refuses it.
    AddLine(l, 3, "C3", 3);
    l.Edit();
    l.FieldByName("L_QTY")->SetAsFloat(-5);
    l.Post();
    AddLine(l, 4, "A1", 4);
    ASSERT_EQ(l.RecordCount(), 4);
    EXPECT_EQ(Count("T_LINE"), 0);

    // The order matters. Heads are written before the lines that carry their key, and
    // CommitUpdates comes last because it forgets the pending changes. When ApplyUpdates throws,
    // the lambda is left before Commit, so the transaction's writes are undone and both caches
    // stay filled for another try.
    auto applyAll = [&] {
        TTransaction tr(db());
        h.ApplyUpdates();
        l.ApplyUpdates();
        tr.Commit();
        h.CommitUpdates();
        l.CommitUpdates();
    };
    EXPECT_THROW(applyAll(), EDatabaseError);
    // The head was applied before the lines failed, so a count of 0 proves that it was rolled back
    // with them.
    EXPECT_EQ(Count("T_HEAD"), 0);
    EXPECT_EQ(Count("T_LINE"), 0);
    EXPECT_TRUE(h.UpdatesPending());
    EXPECT_TRUE(l.UpdatesPending());
    EXPECT_EQ(l.RecordCount(), 4);
    ASSERT_TRUE(l.Locate("L_LINE", 3));
    EXPECT_DOUBLE_EQ(l.FieldByName("L_QTY")->AsFloat(), -5);

    // Mend the line and apply again: everything arrives once.
    l.Edit();
    l.FieldByName("L_QTY")->SetAsFloat(3);
    l.Post();
    applyAll();
    EXPECT_EQ(Count("T_HEAD"), 1);
    EXPECT_EQ(Count("T_LINE"), 4);
    EXPECT_FALSE(l.UpdatesPending());
    // 1 + 2 + 3 + 4 = 10: the mended quantity was used, and no line was written twice by the
    // second run.
    EXPECT_EQ(db().SelectValue("select sum(L_QTY) from T_LINE").toDouble(), 10.0);
}

TEST_F(DataTest, CancelUpdatesRestoresEditsDeletesAndDropsInserts) {
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO, H_NAME) values ('01', 1, 'one')");
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO, H_NAME) values ('01', 2, 'two')");
    auto hp = Table("tblHead", "T_HEAD");
    TTable &h = *hp;
    h.SetCachedUpdates(true);
    h.Open();
    h.Locate("H_NO", 1);
    h.Edit();
    h.FieldByName("H_NAME")->SetAsString("changed");
    h.Post();
    h.Locate("H_NO", 2);
    h.Delete();
    AddHead(h, "01", 3, "three");
    // Two rows, less the deleted one, plus the inserted one, gives 2 again. The count is also 2
    // after the cancel, so only the Locate calls further down tell the two situations apart.
    EXPECT_EQ(h.RecordCount(), 2);
    EXPECT_EQ(h.UpdateStatus(), TUpdateStatus::usInserted);
    h.CancelUpdates();
    EXPECT_FALSE(h.UpdatesPending());
    EXPECT_EQ(h.RecordCount(), 2);
    ASSERT_TRUE(h.Locate("H_NO", 1));
    EXPECT_EQ(h.FieldByName("H_NAME")->AsString(), QStringLiteral("one"));
    EXPECT_TRUE(h.Locate("H_NO", 2));
    EXPECT_FALSE(h.Locate("H_NO", 3));
    EXPECT_EQ(Count("T_HEAD"), 2);
}

TEST_F(DataTest, DetailFollowsMasterAndKeepsCachedLinesPerMaster) {
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO) values ('01', 1)");
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO) values ('01', 2)");
    db().ExecSQL("insert into T_LINE (L_STORE, L_NO, L_LINE, L_ITEM) values ('01', 1, 1, 'A1')");
    db().ExecSQL("insert into T_LINE (L_STORE, L_NO, L_LINE, L_ITEM) values ('01', 1, 2, 'B2')");
    db().ExecSQL("insert into T_LINE (L_STORE, L_NO, L_LINE, L_ITEM) values ('01', 2, 1, 'C3')");
    auto hp = Table("tblHead", "T_HEAD"), lp = Table("tblLine", "T_LINE");
    TTable &h = *hp, &l = *lp;
    l.SetMasterSource(&h, "H_STORE;H_NO", "L_STORE;L_NO");
    l.SetCachedUpdates(true);
    h.Open();
    l.Open();
    // Opening the master places it on head 1, which has two stored lines. Moving the master is
    // enough to change the detail's rows; the detail is not reopened.
    EXPECT_EQ(l.RecordCount(), 2);
    h.Next();
    EXPECT_EQ(l.RecordCount(), 1);
    EXPECT_EQ(l.FieldByName("L_ITEM")->AsString(), QStringLiteral("C3"));
    // A new line takes the master's key.
    AddLine(l, 2, "A1", 1);
    EXPECT_EQ(l.FieldByName("L_NO")->AsInteger(), 2);
    h.Prior();
    EXPECT_EQ(l.RecordCount(), 2);
    h.Next();
    EXPECT_EQ(l.RecordCount(), 2) << "the cached line is still there when the master comes back";
    // An inserted master shows no lines until its own are added.
    h.Append();
    h.FieldByName("H_STORE")->SetAsString("01");
    h.FieldByName("H_NO")->SetAsInteger(3);
    // The new head is not yet posted here: the detail already follows the key being typed, and
    // head 3 has no lines.
    EXPECT_EQ(l.RecordCount(), 0);
    // Only the detail caches its updates, so this head goes to the database at once and exists
    // before its line is applied.
    h.Post();
    AddLine(l, 1, "B2", 1);
    EXPECT_EQ(l.RecordCount(), 1);
    {
        TTransaction tr(db());
        // Applies the cached lines of heads 2 and 3 together, although the master stands on 3.
        // With the three lines stored at the start that makes 5.
        l.ApplyUpdates();
        tr.Commit();
    }
    l.CommitUpdates();
    EXPECT_EQ(Count("T_LINE"), 5);
}

TEST_F(DataTest, StoredProceduresExecuteAndSelect) {
    TStoredProc sp(QStringLiteral("spDouble"));
    sp.DatabaseName = QStringLiteral("TESTDB");
    sp.StoredProcName = QStringLiteral("P_DOUBLE");
    // There is no SQL text to take parameters from, so Prepare must run before ParamByName. It is
    // also where an unknown procedure is reported, as the last check of this test shows.
    sp.Prepare();
    sp.ParamByName("A")->SetAsInteger(21);
    sp.ParamByName("S")->SetAsString(QStringLiteral("it's"));
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName("B")->AsInteger(), 42);
    EXPECT_EQ(sp.ParamByName("T")->AsString(), QStringLiteral("it's!"));

    TStoredProc range(QStringLiteral("spRange"));
    range.DatabaseName = QStringLiteral("TESTDB");
    range.StoredProcName = QStringLiteral("P_RANGE");
    range.Prepare();
    range.ParamByName("N")->SetAsInteger(4);
    // Open is used instead of ExecProc because this procedure returns rows: N = 4 gives four of
    // them, the last with I = 4.
    range.Open();
    EXPECT_EQ(range.RecordCount(), 4);
    range.Last();
    EXPECT_EQ(range.FieldByName("I")->AsInteger(), 4);

    // A procedure without outputs runs for its effect alone.
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO, H_NAME) values ('01', 9, 'x')");
    TStoredProc touch(QStringLiteral("spTouch"));
    touch.DatabaseName = QStringLiteral("TESTDB");
    touch.StoredProcName = QStringLiteral("P_TOUCH");
    touch.Prepare();
    touch.ParamByName("ISTORE")->SetAsString("01");
    touch.ParamByName("INO")->SetAsInteger(9);
    touch.ExecProc();
    EXPECT_EQ(db().SelectValue("select H_NAME from T_HEAD where H_NO = 9").toString(), QStringLiteral("touched"));

    TStoredProc missing(QStringLiteral("spMissing"));
    missing.DatabaseName = QStringLiteral("TESTDB");
    missing.StoredProcName = QStringLiteral("P_NOPE");
    EXPECT_THROW(missing.Prepare(), EDatabaseError);
}

TEST_F(DataTest, LiveQueryPostsToItsTable) {
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO, H_NAME) values ('01', 1, 'one')");
    TQuery q(QStringLiteral("qryAudit"));
    q.DatabaseName = QStringLiteral("TESTDB");
    q.RequestLive = true;
    // Mixed case, line breaks and trailing blanks in the statement must not keep the query from
    // being editable.
    q.SetSQL(QStringLiteral("Select * from T_HEAD \nWhere H_STORE = :cStore \nand H_NO = :cNo "));
    q.ParamByName("cStore")->SetAsString("01");
    q.ParamByName("cNo")->SetAsInteger(1);
    q.Open();
    q.Edit();
    q.FieldByName("H_NAME")->SetAsString("audited");
    q.Post();
    EXPECT_EQ(db().SelectValue("select H_NAME from T_HEAD").toString(), QStringLiteral("audited"));
    TQuery ro(QStringLiteral("ro"));
    ro.DatabaseName = QStringLiteral("TESTDB");
    ro.SetSQL(QStringLiteral("select * from T_HEAD"));
    ro.Open();
    // Without RequestLive the refusal comes from Edit itself, before any value can be typed.
    EXPECT_THROW(ro.Edit(), EDatabaseError);
}

TEST_F(DataTest, RowChangedBehindOurBackIsReportedNotOverwritten) {
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO, H_NAME) values ('01', 1, 'one')");
    auto hp = Table("tblHead", "T_HEAD");
    TTable &h = *hp;
    h.Open();
    db().ExecSQL("delete from T_HEAD");
    // Edit works on the row already fetched and does not notice the deletion. Post then finds no
    // row to update and must raise an error rather than pass silently.
    h.Edit();
    h.FieldByName("H_NAME")->SetAsString("mine");
    EXPECT_THROW(h.Post(), EDatabaseError);
}

TEST_F(DataTest, TableWithoutPrimaryKeyUpdatesByAllOldValues) {
    db().ExecSQL("insert into T_NOKEY values ('a', 1)");
    // The null matters: in SQL a comparison with = null is never true, so matching this row by its
    // old values needs a null-aware condition.
    db().ExecSQL("insert into T_NOKEY values ('b', null)");
    auto tp = Table("tblNoKey", "T_NOKEY");
    TTable &t = *tp;
    t.Open();
    ASSERT_TRUE(t.Locate("N_TEXT", QStringLiteral("b")));
    t.Edit();
    t.FieldByName("N_NUM")->SetAsInteger(5);
    t.Post();
    EXPECT_EQ(db().SelectValue("select N_NUM from T_NOKEY where N_TEXT = 'b'").toInt(), 5);
    EXPECT_EQ(db().SelectValue("select N_NUM from T_NOKEY where N_TEXT = 'a'").toInt(), 1);
}

TEST(Database, MissingFileGivesAClearErrorNamingIt) {
    TDatabase db(QStringLiteral("DBData"));
    db.SetParam(QStringLiteral("SERVER NAME"), QStringLiteral("/nonexistent/folder/front.fdb"));
    db.SetParam(QStringLiteral("PASSWORD"), QStringLiteral("s3cret-pw"));
    try {
        db.Open();
        FAIL() << "opened a missing database";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/nonexistent/folder/front.fdb"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DBData")));
        // The message has to name the file and the database, but must not carry the password that
        // was set alongside them.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cret-pw")));
    }
    EXPECT_FALSE(db.Connected());
}

TEST(Database, UnknownAliasIsReported) {
    TQuery q(QStringLiteral("qry"));
    q.DatabaseName = QStringLiteral("NO_SUCH_ALIAS");
    q.SetSQL(QStringLiteral("select 1 from rdb$database"));
    // Only Open is expected to throw; naming an unknown alias and setting the SQL are accepted
    // without complaint.
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST(Database, ScriptSplitterHonoursTerminatorsQuotesAndComments) {
    const QString script = QStringLiteral("create table a (x varchar(10)); -- trailing; comment\n"
                                          "insert into a values ('semi;colon');\n"
                                          "/* block ; comment */\n"
                                          "SET TERM ^ ;\n"
                                          "create procedure p as begin x = 1; end^\n"
                                          "SET TERM ; ^\n"
                                          "insert into a values ('it''s');");
    // Semicolons inside quotes, comments and the procedure body do not split, the last because ^
    // is the terminator at that point. The SET TERM lines switch the terminator and are not
    // returned, which leaves the table, an insert, the procedure and another insert. Comments and
    // terminators are dropped from the checked statements, while the doubled quote in it''s stays
    // as written.
    const QStringList s = SplitSqlScript(script);
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[1], QStringLiteral("insert into a values ('semi;colon')"));
    EXPECT_EQ(s[2], QStringLiteral("create procedure p as begin x = 1; end"));
    EXPECT_EQ(s[3], QStringLiteral("insert into a values ('it''s')"));
}

TEST_F(DataTest, QueryFollowsItsMasterThroughParameters) {
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO) values ('01', 1)");
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO) values ('01', 2)");
    for (int line : {1, 2, 3}) db().ExecSQL("insert into T_LINE (L_STORE, L_NO, L_LINE) values ('01', 1, ?)", {line});
    auto hp = Table("tblHead", "T_HEAD");
    TTable &h = *hp;
    TQuery last(QStringLiteral("QryLastItemNo"));
    last.DatabaseName = QStringLiteral("TESTDB");
    last.SetSQL("select coalesce(max(L_LINE), 0) + 1 SeqNo from T_LINE where L_STORE = :H_STORE and L_NO = :H_NO");
    // The query's parameters carry the names of the master's fields and are filled from its
    // current row.
    last.SetMasterSource(&h, "H_STORE;H_NO", "H_STORE;H_NO");
    h.Open();
    last.Open();
    EXPECT_EQ(last.FieldByName("SEQNO")->AsInteger(), 4);
    h.Next();
    EXPECT_EQ(last.FieldByName("SEQNO")->AsInteger(), 1);
}

TEST_F(DataTest, ATableCanReadOnlyTheRowsTheDatabaseSelects) {
    // Gives store 01 the heads 1 and 3 and store 02 the heads 2 and 4, with no name on head 3. The
    // filter therefore leaves only head 1: 2 and 4 fail on the store, 3 on the name.
    for (int i = 1; i <= 4; ++i)
        db().ExecSQL("insert into T_HEAD (H_STORE, H_NO, H_NAME) values (?, ?, ?)",
                     {i % 2 ? "01" : "02", i, i == 3 ? QVariant() : QVariant("N")});
    auto t = Table("t", "T_HEAD");
    // The condition is set before Open, and its question mark takes its value from
    // ServerFilterParams.
    t->ServerFilter = "H_STORE = ? and H_NAME is not null";
    t->ServerFilterParams = {"01"};
    t->Open();
    ASSERT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName("H_NO")->AsInteger(), 1);
    // A row posted through the table is kept after a refresh when it matches.
    AddHead(*t, "01", 9, "NEW");
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST_F(DataTest, WhereChangedRefusesARowSomeoneElseChanged) {
    db().ExecSQL("insert into T_HEAD (H_STORE, H_NO, H_NAME, H_TOTAL) values ('01', 1, 'A', 10)");
    // Both modes meet the same conflict. Matching by key alone still finds the row and writes only
    // H_TOTAL, so 11 replaces 20 and the name B survives. Matching on changed columns also
    // compares the old total: 10 was read but 20 is stored, so no row fits and Post fails.
    for (auto mode : {TDBDataSet::TUpdateMode::upWhereKeyOnly, TDBDataSet::TUpdateMode::upWhereChanged}) {
        auto t = Table("t", "T_HEAD");
        t->UpdateMode = mode;
        t->Open();
        t->Edit();
        t->FieldByName("H_TOTAL")->SetAsFloat(11);
        // Someone else moves the total, and renames the row, meanwhile.
        db().ExecSQL("update T_HEAD set H_TOTAL = 20, H_NAME = 'B'");
        if (mode == TDBDataSet::TUpdateMode::upWhereKeyOnly) {
            t->Post();
            EXPECT_EQ(db().SelectValue("select H_TOTAL from T_HEAD").toDouble(), 11.0);
            EXPECT_EQ(db().SelectValue("select H_NAME from T_HEAD").toString(), "B") << "untouched columns stay";
        } else {
            EXPECT_THROW(t->Post(), EDatabaseError);
            EXPECT_EQ(db().SelectValue("select H_TOTAL from T_HEAD").toDouble(), 20.0);
        }
        // Puts back the starting values, since the first pass leaves 11 and B. Otherwise the
        // second table would not read the old total of 10.
        db().ExecSQL("update T_HEAD set H_TOTAL = 10, H_NAME = 'A'");
    }
}
