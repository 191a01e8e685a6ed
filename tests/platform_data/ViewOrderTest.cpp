// Where a posted row lands in a dataset's order, and what its calculated
// fields show after posts, edits and scrolls.
#include "platform/data/DataSet.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Drives an in-memory table through appends, inserts, edits, deletes and filters, and checks the
// view order, the current row and the calculated fields. Rows only defines the columns, so a test
// can add further fields before it calls CreateDataSet; Set fills the row being edited and Codes
// reads the view back. The ordering tests go from fixed steps to a random run compared with a
// rebuilt view, then to a cached update that changes values. The CalcFields fixture counts the
// runs of its handler, so its tests see when values are worked out as well as what they are.
std::unique_ptr<TMemTable> Rows() {
    auto t = std::make_unique<TMemTable>(QStringLiteral("tblRows"));
    t->FieldDefs = {
        {"CODE", TFieldType::ftString, 10}, {"GRP", TFieldType::ftString, 5}, {"QTY", TFieldType::ftInteger}};
    return t;
}

// The dataset must already be in an append, insert or edit. Nothing is posted here, so the row
// takes its place in the view only when the caller posts it.
void Set(TDataSet &t, const QString &code, const QString &grp, int qty) {
    t.FieldByName("CODE")->SetAsString(code);
    t.FieldByName("GRP")->SetAsString(grp);
    t.FieldByName("QTY")->SetAsInteger(qty);
}

QStringList Codes(TDataSet &t) {
    // The walk below moves the cursor, so the place is kept and restored; tests that read the
    // current row after Codes depend on it.
    const TBookmark at = t.GetBookmark();
    QStringList codes;
    for (t.First(); !t.Eof(); t.Next()) codes << t.FieldByName("CODE")->AsString();
    if (at) t.GotoBookmark(at);
    return codes;
}

// One step on the rows: 'A' appends, 'I' inserts before the current row,
// 'E' edits the row of the code (its group and quantity), 'D' deletes it.
struct Step {
    // 'L' is taken too: it only moves to the row of the code, which gives a following 'I' a chosen
    // row to go before.
    char op;
    const char *code;
    // The defaults let 'D' and 'L' name a code alone. An 'E' writes both values, so it must repeat
    // the one it means to keep, as {'E', "c", "AA", 3} repeats the quantity 3.
    const char *grp = "";
    int qty = 0;
};

struct OrderCase {
    const char *name;
    const char *index;  // empty: the order the rows are held in
    const char *filter; // empty: none
    std::vector<Step> steps;
    QStringList shown; // codes in view order after the last step
    // Code of the row the cursor must stand on after the last step.
    const char *current;
};

// A failing case is named, not dumped.
void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.name; }

class PostedRowOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PostedRowOrder, LandsWhereTheOrderPutsIt) {
    const OrderCase &c = GetParam();
    auto t = Rows();
    t->CreateDataSet();
    // Index and filter are set while the table is still empty, so each row has to find its place
    // as it is posted, not in one sort at the end.
    t->SetIndexFieldNames(QString::fromLatin1(c.index));
    if (*c.filter) t->SetFilter(QString::fromLatin1(c.filter));
    for (const Step &s : c.steps) {
        const QString code = QString::fromLatin1(s.code);
        switch (s.op) {
        case 'A':
        case 'I':
            // The two differ in where the new row is held. Under GRP;QTY an insert before a still
            // shows a, c, b by quantity, but without an index d inserted before b gives a, d, b,
            // c.
            s.op == 'A' ? t->Append() : t->Insert();
            Set(*t, code, QString::fromLatin1(s.grp), s.qty);
            t->Post();
            break;
        case 'E':
            // A code not found ends the test here, since the edit would otherwise change whichever
            // row is current.
            ASSERT_TRUE(t->Locate("CODE", code)) << code.toStdString();
            t->Edit();
            Set(*t, code, QString::fromLatin1(s.grp), s.qty);
            t->Post();
            break;
        case 'D':
            ASSERT_TRUE(t->Locate("CODE", code)) << code.toStdString();
            t->Delete();
            break;
        case 'L': // only moves to the row
            ASSERT_TRUE(t->Locate("CODE", code)) << code.toStdString();
            break;
        }
    }
    // Checked before Codes walks the view, so the result does not lean on its bookmark.
    EXPECT_EQ(t->FieldByName("CODE")->AsString(), QString::fromLatin1(c.current));
    EXPECT_EQ(Codes(*t), c.shown);
    // The count covers the rows in view only: four rows posted under QTY < 5, one of them with 7,
    // count as three.
    EXPECT_EQ(t->RecordCount(), c.shown.size());
}

// Rows with equal keys fall back to the order they are held in: with index GRP, y edited from DY
// to FR lands between x and z, because it is still held second. Under QTY < 5, posting b with 7
// after a and c leaves the cursor on c, while editing a from 1 to 9 takes it out of view and makes
// b current.
const OrderCase kOrderCases[] = {
    {"PostedOutOfOrderAppearInIndexOrder",
     "GRP;QTY",
     "",
     {{'A', "c", "FR", 3}, {'A', "a", "FR", 1}, {'A', "b", "FR", 2}, {'A', "d", "DY", 9}},
     {"d", "a", "b", "c"},
     "d"},
    {"EditedKeyMovesTheRowBackAndTheCursorGoesWithIt",
     "GRP;QTY",
     "",
     {{'A', "a", "FR", 1}, {'A', "b", "FR", 2}, {'A', "c", "FR", 3}, {'E', "a", "FR", 5}},
     {"b", "c", "a"},
     "a"},
    {"EditedKeyMovesTheRowToTheFront",
     "GRP;QTY",
     "",
     {{'A', "a", "FR", 1}, {'A', "b", "FR", 2}, {'A', "c", "FR", 3}, {'E', "c", "AA", 3}},
     {"c", "a", "b"},
     "c"},
    {"EditedRowWithItsKeyUnchangedStaysPut",
     "GRP;QTY",
     "",
     {{'A', "a", "FR", 1}, {'A', "b", "FR", 2}, {'A', "c", "FR", 3}, {'E', "b", "FR", 2}},
     {"a", "b", "c"},
     "b"},
    {"EqualKeysKeepTheOrderTheyWereAddedIn",
     "GRP",
     "",
     {{'A', "x", "FR", 3}, {'A', "y", "FR", 1}, {'A', "z", "FR", 2}, {'A', "w", "AA", 0}},
     {"w", "x", "y", "z"},
     "w"},
    {"EqualKeyEditedIntoAGroupSitsByTheOrderRowsAreHeldIn",
     "GRP",
     "",
     {{'A', "x", "FR", 0}, {'A', "y", "DY", 0}, {'A', "z", "FR", 0}, {'E', "y", "FR", 0}},
     {"x", "y", "z"},
     "y"},
    {"InsertedRowStillSortsByTheIndex",
     "GRP;QTY",
     "",
     {{'A', "a", "FR", 1}, {'A', "b", "FR", 3}, {'L', "a"}, {'I', "c", "FR", 2}},
     {"a", "c", "b"},
     "c"},
    {"WithoutAnIndexAnInsertGoesBeforeTheCurrentRow",
     "",
     "",
     {{'A', "a", "FR", 1}, {'A', "b", "FR", 2}, {'A', "c", "FR", 3}, {'L', "b"}, {'I', "d", "FR", 9}},
     {"a", "d", "b", "c"},
     "d"},
    {"WithoutAnIndexAnEditKeepsThePlace",
     "",
     "",
     {{'A', "a", "FR", 1}, {'A', "b", "FR", 2}, {'A', "c", "FR", 3}, {'E', "a", "ZZ", 9}},
     {"a", "b", "c"},
     "a"},
    {"AfterADeleteAPostStillLandsInOrder",
     "QTY",
     "",
     {{'A', "a", "FR", 1}, {'A', "b", "FR", 2}, {'A', "c", "FR", 3}, {'D', "b"}, {'A', "d", "FR", 2}},
     {"a", "d", "c"},
     "d"},
    {"FilteredAndSortedRowLandsInOrder",
     "QTY",
     "QTY < 5",
     {{'A', "a", "FR", 4}, {'A', "b", "FR", 7}, {'A', "c", "FR", 2}, {'A', "d", "FR", 3}},
     {"c", "d", "a"},
     "d"},
    {"RowPostedOutsideTheFilterLeavesTheCursorInPlace",
     "QTY",
     "QTY < 5",
     {{'A', "a", "FR", 1}, {'A', "c", "FR", 2}, {'A', "b", "FR", 7}},
     {"a", "c"},
     "c"},
    {"RowEditedOutOfTheFilterLeavesAndTheNextRowIsCurrent",
     "QTY",
     "QTY < 5",
     {{'A', "a", "FR", 1}, {'A', "b", "FR", 2}, {'A', "c", "FR", 3}, {'E', "a", "FR", 9}},
     {"b", "c"},
     "b"},
    {"HiddenRowInsertedAmongTheOthersLeavesThemInOrder",
     "GRP;QTY",
     "GRP = 'FR'",
     {{'A', "a", "FR", 1},
      {'A', "b", "DY", 2},
      {'A', "c", "FR", 3},
      {'L', "a"},
      {'I', "d", "DY", 2},
      {'A', "e", "FR", 0}},
     {"e", "a", "c"},
     "e"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PostedRowOrder, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase> &i) {
                             // GoogleTest needs a different name for each case of a suite, so a
                             // new case must not reuse one.
                             return CaseName({QString::fromLatin1(i.param.name)});
                         });

// Rows posted one by one stand exactly where building the whole view again
// puts them, whatever mix of appends, inserts, key edits, deletes and
// filter changes came before.
TEST(PostedRowOrder, MatchesTheViewBuiltAgainAfterEveryPost) {
    auto t = Rows();
    t->CreateDataSet();
    t->SetIndexFieldNames("GRP;QTY");
    // The fixed seed repeats the same steps in each run of a build, so a failing step number can
    // be reached again.
    std::mt19937 random(20240607);
    // Gives 0 to n - 1, so n must not be zero. RecordCount() is passed only in branches reached
    // when the view is not empty.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QStringList groups = {"AA", "DY", "FR"};
    int made = 0;
    for (int step = 0; step < 400; ++step) {
        // 0 and 1 append, 2 and 3 insert, 4 to 6 edit part of the key, 7 deletes, 8 sets a filter
        // and 9 only moves. An empty view turns any of them into an append.
        const int op = pick(10);
        if (op < 4 || t->IsEmpty()) {
            op < 2 || t->IsEmpty() ? t->Append() : t->Insert();
            // Three groups and six quantities make 18 keys, so a nineteenth row must share one and
            // ties are tested too. The codes are unique, which lets the lists tell such rows
            // apart.
            Set(*t, QStringLiteral("r%1").arg(++made), groups[pick(3)], pick(6));
            t->Post();
        } else if (op < 7) {
            // Record numbers start at 1, hence the 1 added to a pick from zero.
            t->SetRecNo(1 + pick(t->RecordCount()));
            t->Edit();
            if (pick(2))
                t->FieldByName("QTY")->SetAsInteger(pick(6));
            else
                t->FieldByName("GRP")->SetAsString(groups[pick(3)]);
            t->Post();
        } else if (op < 8) {
            t->SetRecNo(1 + pick(t->RecordCount()));
            t->Delete();
            // Deletes, filter changes and moves are not compared themselves; their effect is
            // checked at the next post.
            continue;
        } else if (op < 9) {
            t->SetFilter(QStringLiteral("QTY <> %1").arg(pick(6)), pick(2) == 0);
            continue;
        } else {
            t->SetRecNo(1 + pick(t->RecordCount()));
            continue;
        }
        // Order and current row must be read before the index is set again, which replaces the
        // order under test.
        const QStringList placed = Codes(*t);
        const QString current = t->FieldByName("CODE")->AsString();
        t->SetIndexFieldNames(t->IndexFieldNames()); // builds the view again
        ASSERT_EQ(placed, Codes(*t)) << "after step " << step;
        ASSERT_EQ(current, t->FieldByName("CODE")->AsString()) << "after step " << step;
    }
}

// Values a cached update changes in place as it is written (the header's
// values stamped into its lines) order the rows at the next post.
TEST(PostedRowOrder, ValuesChangedWhileApplyingOrderTheNextPost) {
    auto t = Rows();
    t->CreateDataSet();
    t->SetIndexFieldNames("QTY");
    // Turned on before the rows are added, so that they are pending updates for ApplyUpdates to
    // hand to the handler.
    t->SetCachedUpdates(true);
    for (auto [code, qty] : {std::pair{"a", 1}, std::pair{"b", 2}}) {
        t->Append();
        Set(*t, code, "FR", qty);
        t->Post();
    }
    t->OnUpdateRecord = [&](TDataSet *ds, TUpdateStatus, QVector<QVariant> &values) {
        // The values are held by field index, so the positions are taken from the fields.
        const int code = ds->FieldByName("CODE")->Index(), qty = ds->FieldByName("QTY")->Index();
        if (values[code].toString() == QLatin1String("a")) values[qty] = 10;
    };
    t->ApplyUpdates();
    t->CommitUpdates();
    t->OnUpdateRecord = nullptr;
    // By now a holds 10 and b holds 2, so c with 5 belongs between them. A place worked out from
    // a's old 1 would leave a in front.
    t->Append();
    Set(*t, "c", "FR", 5);
    t->Post();
    EXPECT_EQ(Codes(*t), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(t->FieldByName("CODE")->AsString(), QStringLiteral("c"));
}

// ---------------------------------------------------------------- calculated fields

class CalcFields : public ::testing::Test {
protected:
    void SetUp() override {
        groups.FieldDefs = {{"G_CODE", TFieldType::ftString, 5}, {"G_NAME", TFieldType::ftString, 30}};
        groups.CreateDataSet();
        for (auto [c, n] : {std::pair{"FR", "Fruit"}, std::pair{"DY", "Dairy"}}) {
            groups.Append();
            groups.FieldByName("G_CODE")->SetAsString(c);
            groups.FieldByName("G_NAME")->SetAsString(n);
            groups.Post();
        }
        t = Rows();
        t->AddCalcField("AMOUNT", TFieldType::ftInteger);
        // Finds GRP among the G_CODE values of groups and shows that row's G_NAME, so FR reads
        // Fruit and DY reads Dairy.
        t->AddLookupField("GROUPNAME", TFieldType::ftString, &groups, "GRP", "G_CODE", "G_NAME", 30);
        t->OnCalcFields = [this](TDataSet *ds) {
            ++runs;
            ds->FieldByName("AMOUNT")->SetAsInteger(ds->FieldByName("QTY")->AsInteger() * price);
        };
        t->CreateDataSet();
    }
    // Reads no calculated field, which the test counting the handler's runs relies on.
    void Add(const char *code, const char *grp, int qty) {
        t->Append();
        Set(*t, code, grp, qty);
        t->Post();
    }
    int Amount() { return t->FieldByName("AMOUNT")->AsInteger(); }
    // A failed ASSERT returns from Go only; the calling test is marked failed but carries on.
    void Go(const char *code) { ASSERT_TRUE(t->Locate("CODE", QString::fromLatin1(code))); }

    // Declared before t, whose lookup field is given its address, so it is destroyed after t.
    TMemTable groups{QStringLiteral("tblGroups")};
    std::unique_ptr<TMemTable> t;
    int runs = 0;
    int price = 10;
};

TEST_F(CalcFields, FollowTheirSourceAfterAPostAndAfterAScroll) {
    Add("a", "FR", 1);
    Add("b", "DY", 2);
    Add("c", "FR", 3);
    Go("b");
    EXPECT_EQ(Amount(), 20);
    // Both sources change: 7 times the price of 10 makes 70, and the group moves the lookup from
    // Dairy to Fruit.
    t->Edit();
    t->FieldByName("QTY")->SetAsInteger(7);
    t->FieldByName("GRP")->SetAsString("FR");
    t->Post();
    EXPECT_EQ(Amount(), 70);
    EXPECT_EQ(t->FieldByName("GROUPNAME")->AsString(), QStringLiteral("Fruit"));
    // Scrolling to a, to c and back to b would show values left over from the row before; 10, 30
    // and 70 are due in turn.
    t->First();
    EXPECT_EQ(Amount(), 10) << "each row shows its own values";
    t->Last();
    EXPECT_EQ(Amount(), 30);
    Go("b");
    EXPECT_EQ(Amount(), 70);
    EXPECT_EQ(t->FieldByName("GROUPNAME")->AsString(), QStringLiteral("Fruit"));
}

TEST_F(CalcFields, AreWorkedOutWhenReadNotOnEveryChange) {
    t->Append();
    Set(*t, "a", "FR", 1);
    // With the write in Set, QTY changes three times before the first read, which then needs a
    // single run and sees the last value, 3.
    t->FieldByName("QTY")->SetAsInteger(2);
    t->FieldByName("QTY")->SetAsInteger(3);
    EXPECT_EQ(runs, 0) << "nobody read them yet";
    EXPECT_EQ(Amount(), 30);
    EXPECT_EQ(Amount(), 30);
    EXPECT_EQ(runs, 1) << "read twice without a change in between";
    t->FieldByName("QTY")->SetAsInteger(4);
    EXPECT_EQ(Amount(), 40) << "a change after a read is seen at the next read";
    t->Post();
    // Taken after the post, so runs made by the post itself do not count against the appends
    // below.
    const int afterPost = runs;
    for (int i = 0; i < 3; ++i) Add("x", "DY", i);
    EXPECT_EQ(runs, afterPost) << "rows nobody reads are not worked out";
}

TEST_F(CalcFields, AFilterOnACalculatedFieldSeesThePostedValues) {
    // The filter reads AMOUNT, so the value must be worked out while a row is being judged: 10, 50
    // and 20 let b and c through.
    t->OnFilterRecord = [](TDataSet *ds, bool &accept) { accept = ds->FieldByName("AMOUNT")->AsInteger() >= 20; };
    t->Filtered = true;
    t->ApplyFilter();
    Add("a", "FR", 1);
    Add("b", "FR", 5);
    Add("c", "FR", 2);
    EXPECT_EQ(Codes(*t), (QStringList{"b", "c"}));
    Go("b");
    t->Edit();
    t->FieldByName("QTY")->SetAsInteger(1);
    t->Post();
    EXPECT_EQ(Codes(*t), (QStringList{"c"}));
}

TEST_F(CalcFields, AnIndexOnACalculatedFieldOrdersPostedAndEditedRows) {
    // The amounts 30, 10 and 20 give b, c, a. Editing b to 90 sends it to the end, and the cursor
    // goes with it.
    t->SetIndexFieldNames("AMOUNT");
    Add("a", "FR", 3);
    Add("b", "FR", 1);
    Add("c", "FR", 2);
    EXPECT_EQ(Codes(*t), (QStringList{"b", "c", "a"}));
    Go("b");
    t->Edit();
    t->FieldByName("QTY")->SetAsInteger(9);
    t->Post();
    EXPECT_EQ(Codes(*t), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(t->FieldByName("CODE")->AsString(), QStringLiteral("b"));
}

TEST_F(CalcFields, LocateAndLookupByACalculatedFieldSeeChangedRows) {
    Add("a", "FR", 1);
    Add("b", "DY", 2);
    Go("a");
    t->Edit();
    t->FieldByName("QTY")->SetAsInteger(4);
    t->Post();
    // Leaves the edited row, so that it has to be found from another one by its new amount, 40;
    // its old amount, 10, must match nothing.
    t->Last();
    EXPECT_EQ(t->Lookup("AMOUNT", {40}, "CODE").toString(), QStringLiteral("a"));
    EXPECT_EQ(t->Lookup("CODE", {"b"}, "AMOUNT").toInt(), 20);
    EXPECT_FALSE(t->Locate("AMOUNT", 10));
    ASSERT_TRUE(t->Locate("AMOUNT", 40));
    EXPECT_EQ(t->FieldByName("CODE")->AsString(), QStringLiteral("a"));
}

TEST_F(CalcFields, WithoutAutomaticCalculationAnEditShowsTheRowsValuesUntilPosted) {
    Add("a", "FR", 1);
    // With this off, writing 5 to QTY leaves the amount at 10 until the post makes it 50.
    t->AutoCalcFields = false;
    t->Edit();
    t->FieldByName("QTY")->SetAsInteger(5);
    EXPECT_EQ(Amount(), 10);
    t->Post();
    EXPECT_EQ(Amount(), 50);
    t->Append();
    t->FieldByName("QTY")->SetAsInteger(2);
    EXPECT_EQ(Amount(), 0) << "a new row shows what it was made with";
    t->Cancel();
}

TEST_F(CalcFields, CancelledUpdatesShowTheOriginalValuesAgain) {
    Add("a", "FR", 1);
    // Turned on after the row is posted, so CancelUpdates takes back the edit only: the row stays
    // and its amount returns from 60 to 10.
    t->SetCachedUpdates(true);
    Go("a");
    t->Edit();
    t->FieldByName("QTY")->SetAsInteger(6);
    t->Post();
    EXPECT_EQ(Amount(), 60);
    t->CancelUpdates();
    EXPECT_EQ(Amount(), 10);
}

} // namespace
