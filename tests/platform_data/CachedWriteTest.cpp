// Rows written to the database by their datasets: each row with the
// columns it gives values for, the others left to their defaults, also when
// the table has changed since the dataset last wrote to it.
#include "DataTestCommon.h"
#include "platform/Errors.h"

#include <optional>

namespace {

std::unique_ptr<TTable> Lines() {
    auto t = std::make_unique<TTable>(QStringLiteral("tblLine"));
    t->DatabaseName = QStringLiteral("TESTDB");
    t->TableName = QStringLiteral("T_LINE");
    return t;
}

// A line as posted (an empty optional leaves the field empty) and as stored.
struct LineRow {
    int line;
    std::optional<double> qty;
    std::optional<const char *> flag;
    double storedQty;
    const char *storedFlag;
};

// Rows of the same and of differing empty columns, in turn: each shape of
// row is written with the columns it has, however often the shapes change.
const LineRow kRows[] = {
    {1, 2.0, std::nullopt, 2.0, "F"}, {2, std::nullopt, "T", 0.0, "T"},          {3, 3.0, std::nullopt, 3.0, "F"},
    {4, 4.0, "X", 4.0, "X"},          {5, std::nullopt, std::nullopt, 0.0, "F"}, {6, 6.0, std::nullopt, 6.0, "F"},
};

void Post(TDataSet &l, const LineRow &r) {
    l.Append();
    l.FieldByName("L_STORE")->SetAsString("01");
    l.FieldByName("L_NO")->SetAsInteger(1);
    l.FieldByName("L_LINE")->SetAsInteger(r.line);
    if (r.qty) l.FieldByName("L_QTY")->SetAsFloat(*r.qty);
    if (r.flag) l.FieldByName("L_FLAG")->SetAsString(*r.flag);
    l.Post();
}

} // namespace

TEST_F(DataTest, CachedRowsOfDifferingEmptyColumnsAreStoredEachWithItsDefaults) {
    auto lp = Lines();
    TTable &l = *lp;
    l.SetCachedUpdates(true);
    l.Open();
    for (const LineRow &r : kRows) Post(l, r);
    {
        TTransaction tr(db());
        l.ApplyUpdates();
        tr.Commit();
    }
    l.CommitUpdates();
    ASSERT_EQ(Count("T_LINE"), int(std::size(kRows)));
    for (const LineRow &r : kRows) {
        const QVariantList key = {r.line};
        EXPECT_DOUBLE_EQ(db().SelectValue("select L_QTY from T_LINE where L_LINE = ?", key).toDouble(), r.storedQty)
            << "line " << r.line;
        EXPECT_EQ(db().SelectValue("select L_FLAG from T_LINE where L_LINE = ?", key).toString(),
                  QString::fromLatin1(r.storedFlag))
            << "line " << r.line;
    }
}

TEST_F(DataTest, RowsPostedOneByOneReadBackTheirDefaultsWhateverTheirShape) {
    auto lp = Lines();
    TTable &l = *lp;
    l.Open();
    for (const LineRow &r : kRows) {
        Post(l, r);
        EXPECT_DOUBLE_EQ(l.FieldByName("L_QTY")->AsFloat(), r.storedQty) << "line " << r.line;
        EXPECT_EQ(l.FieldByName("L_FLAG")->AsString(), QString::fromLatin1(r.storedFlag)) << "line " << r.line;
    }
    EXPECT_EQ(Count("T_LINE"), int(std::size(kRows)));
}

TEST_F(DataTest, ATableChangedBetweenOpeningsIsWrittenWithItsNewColumns) {
    auto t = std::make_unique<TTable>(QStringLiteral("tblItem"));
    t->DatabaseName = QStringLiteral("TESTDB");
    t->TableName = QStringLiteral("T_ITEM");
    t->SetCachedUpdates(true);
    auto add = [&](const char *code, const char *note) {
        t->Append();
        t->FieldByName("I_CODE")->SetAsString(code);
        t->FieldByName("I_DESC")->SetAsString("new");
        if (note) t->FieldByName("I_NOTE")->SetAsString(note);
        t->Post();
        TTransaction tr(db());
        t->ApplyUpdates();
        tr.Commit();
        t->CommitUpdates();
    };
    t->Open();
    add("D4", nullptr);
    t->Close();
    db().ExecSQL("alter table T_ITEM add I_NOTE varchar(20) default 'none'");
    t->Open();
    add("E5", "noted");
    add("F6", nullptr);
    EXPECT_EQ(db().SelectValue("select I_NOTE from T_ITEM where I_CODE = 'E5'").toString(), QStringLiteral("noted"));
    EXPECT_EQ(db().SelectValue("select I_NOTE from T_ITEM where I_CODE = 'F6'").toString(), QStringLiteral("none"));
    EXPECT_EQ(Count("T_ITEM"), 6);
}

TEST_F(DataTest, ALiveQueryReopenedWithOtherColumnsWritesEachWhereItBelongs) {
    TQuery q(QStringLiteral("qryItem"));
    q.DatabaseName = QStringLiteral("TESTDB");
    q.UpdateTable = QStringLiteral("T_ITEM");
    auto add = [&](const char *code, const char *desc, const char *kind) {
        q.Append();
        q.FieldByName("I_CODE")->SetAsString(code);
        q.FieldByName("I_DESC")->SetAsString(desc);
        if (kind) q.FieldByName("I_KIND")->SetAsString(kind);
        q.Post();
    };
    q.SetSQL(QStringLiteral("select I_CODE, I_DESC from T_ITEM"));
    q.Open();
    add("D4", "Dates", nullptr);
    q.Close();
    q.SetSQL(QStringLiteral("select I_KIND, I_DESC, I_CODE from T_ITEM"));
    q.Open();
    add("E5", "Eggs", "DY");
    EXPECT_EQ(db().SelectValue("select I_DESC from T_ITEM where I_CODE = 'D4'").toString(), QStringLiteral("Dates"));
    EXPECT_EQ(db().SelectValue("select I_DESC || '/' || trim(I_KIND) from T_ITEM where I_CODE = 'E5'").toString(),
              QStringLiteral("Eggs/DY"));
}

// A dataset written on statements kept across the connection's transactions:
// a refused write, rolled back, leaves nothing behind, and the same
// statements go on writing inserts and updates in the transactions after it.
TEST_F(DataTest, KeptWriteStatementsWriteOnAfterARefusedTransaction) {
    auto lp = Lines();
    TTable &l = *lp;
    l.KeepWriteStatements = true;
    l.SetCachedUpdates(true);
    l.Open();
    auto write = [&] {
        TTransaction tr(db());
        l.ApplyUpdates();
        tr.Commit();
        l.CommitUpdates();
    };
    auto add = [&](int line, double qty) { Post(l, {line, qty, std::nullopt, qty, "F"}); };
    add(1, 2.0);
    add(2, 2.0);
    write();
    // Line 4 is written, then line 3's quantity is refused: neither stays.
    add(4, 1.0);
    add(3, -1.0);
    EXPECT_THROW(write(), EDatabaseError);
    l.CancelUpdates();
    EXPECT_EQ(Count("T_LINE"), 2);
    add(3, 3.0);
    add(4, 4.0);
    ASSERT_TRUE(l.Locate("L_LINE", QVariantList{1}));
    l.Edit();
    l.FieldByName("L_QTY")->SetAsFloat(5.0);
    l.Post();
    write();
    EXPECT_EQ(Count("T_LINE"), 4);
    for (const auto &[line, qty] : {std::pair{1, 5.0}, {2, 2.0}, {3, 3.0}, {4, 4.0}})
        EXPECT_DOUBLE_EQ(db().SelectValue("select L_QTY from T_LINE where L_LINE = ?", {line}).toDouble(), qty)
            << "line " << line;
}
