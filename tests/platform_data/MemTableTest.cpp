/*
 * Exercises the in-memory dataset without a database: event order, edit states, calculated and
 * lookup fields, searching, filtering, sorting, master and detail, saving, and conversion of field
 * values. Most tests take a closed table from Items(), attach dataset events or extra fields, then
 * call CreateDataSet(), and only after that set handlers on single fields. Fill() supplies the
 * four records that most expected results are worked out from, so a change to them alters the
 * numbers in many tests.
 */
#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/data/FilterExpr.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Returns the table with its columns defined but not yet created; the caller runs CreateDataSet()
// once events and extra fields are in place.
std::unique_ptr<TMemTable> Items() {
    auto t = std::make_unique<TMemTable>(QStringLiteral("tblItems"));
    t->FieldDefs = {{"CODE", TFieldType::ftString, 10},
                    {"DESC", TFieldType::ftString, 40},
                    {"QTY", TFieldType::ftFloat},
                    {"PRICE", TFieldType::ftCurrency},
                    {"GRP", TFieldType::ftString, 5}};
    return t;
}

// Appends and posts one record by way of the public field setters, so events and validation
// attached to the table run as they would for a user's entry.
void Add(TDataSet &t, const QString &code, const QString &desc, double qty, const char *price, const QString &grp) {
    t.Append();
    t.FieldByName("CODE")->SetAsString(code);
    t.FieldByName("DESC")->SetAsString(desc);
    t.FieldByName("QTY")->SetAsFloat(qty);
    // The price is parsed from text, which keeps a decimal such as 4.99 from passing through a
    // binary double.
    t.FieldByName("PRICE")->SetAsCurrency(Currency::FromString(QString::fromLatin1(price)));
    t.FieldByName("GRP")->SetAsString(grp);
    t.Post();
}

// Quantities are 2, 1, 3 and 0, and three records are in FR against one in DY. The filter, search
// and sort tests depend on exactly this spread.
void Fill(TDataSet &t) {
    Add(t, "A1", "Apple", 2, "1.10", "FR");
    Add(t, "B2", "Banana", 1, "0.35", "FR");
    Add(t, "C3", "Cheddar", 3, "4.99", "DY");
    Add(t, "D4", "Dates", 0, "2.00", "FR");
}

} // namespace

TEST(MemTable, EventsFireInTheirOrder) {
    auto t = Items();
    QStringList log;
    // The name is captured by value because rec's parameter is gone by the time an event fires;
    // the log is shared by reference.
    auto rec = [&](const char *name) { return [&log, name](TDataSet *) { log << QString::fromLatin1(name); }; };
    t->BeforeInsert = rec("BeforeInsert");
    t->AfterInsert = rec("AfterInsert");
    t->OnNewRecord = [&](TDataSet *ds) {
        log << "OnNewRecord";
        // Setting a field here runs its own events, which is why QTY's validation and change
        // appear in the log between OnNewRecord and AfterInsert.
        ds->FieldByName("QTY")->SetAsFloat(1);
    };
    t->BeforeEdit = rec("BeforeEdit");
    t->AfterEdit = rec("AfterEdit");
    t->BeforePost = rec("BeforePost");
    t->AfterPost = rec("AfterPost");
    t->BeforeCancel = rec("BeforeCancel");
    t->AfterCancel = rec("AfterCancel");
    t->BeforeDelete = rec("BeforeDelete");
    t->AfterDelete = rec("AfterDelete");
    t->BeforeScroll = rec("BeforeScroll");
    t->AfterScroll = rec("AfterScroll");
    t->CreateDataSet();
    t->FieldByName("QTY")->OnChange = [&](TField *) { log << "QTY.OnChange"; };
    t->FieldByName("QTY")->OnValidate = [&](TField *) { log << "QTY.OnValidate"; };

    t->Append();
    EXPECT_FALSE(t->Modified()) << "values set while a record is made do not count as changes";
    // CODE has no handlers, so this write leaves no trace in the log; the one to QTY below adds a
    // second pair of entries.
    t->FieldByName("CODE")->SetAsString("X");
    t->FieldByName("QTY")->SetAsFloat(2);
    t->Post();
    t->Edit();
    t->Cancel();
    t->Delete();
    // The scroll events are nested in those of the insert and the delete: BeforeScroll comes after
    // BeforeInsert or BeforeDelete, and AfterScroll after the matching After event. Posting,
    // editing and cancelling stay on the record and fire none. Validation comes before the change
    // event each time.
    const QStringList expected = {"BeforeInsert", "BeforeScroll", "OnNewRecord",    "QTY.OnValidate", "QTY.OnChange",
                                  "AfterInsert",  "AfterScroll",  "QTY.OnValidate", "QTY.OnChange",   "BeforePost",
                                  "AfterPost",    "BeforeEdit",   "AfterEdit",      "BeforeCancel",   "AfterCancel",
                                  "BeforeDelete", "BeforeScroll", "AfterDelete",    "AfterScroll"};
    EXPECT_EQ(log, expected);
}

TEST(MemTable, AbortInBeforePostKeepsTheEditAndValidationCanRefuse) {
    auto t = Items();
    t->CreateDataSet();
    // Abort() throws EAbort out of Post() before the record is stored, and the insert stays open.
    t->BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName("QTY")->AsFloat() < 0) Abort();
    };
    t->FieldByName("PRICE")->OnValidate = [](TField *f) {
        // The handler reads the field itself, so the new value is already in place when it runs
        // and has to be taken back if it throws. The limit of 1000 itself passes.
        if (f->AsCurrency() > Currency(1000)) throw EPosError("Invalid Amount !");
    };
    t->Append();
    t->FieldByName("QTY")->SetAsFloat(-1);
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(t->State(), TDataSetState::dsInsert);
    EXPECT_THROW(t->FieldByName("PRICE")->SetAsCurrency(Currency(5000)), EPosError);
    EXPECT_TRUE(t->FieldByName("PRICE")->IsNull()) << "a refused value is not kept";
    // The same insert is still open, so correcting the quantity is enough for Post() to succeed.
    t->FieldByName("QTY")->SetAsFloat(1);
    t->Post();
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_THROW(t->FieldByName("QTY")->SetAsFloat(3), EDatabaseError) << "browse state refuses writes";
}

TEST(MemTable, CalculatedAndLookupFields) {
    // Declared before the table that looks names up in it, and so destroyed after it; the lookup
    // field is given its address.
    TMemTable groups(QStringLiteral("tblGroups"));
    groups.FieldDefs = {{"G_CODE", TFieldType::ftString, 5}, {"G_NAME", TFieldType::ftString, 30}};
    groups.CreateDataSet();
    for (auto [c, n] : {std::pair{"FR", "Fruit"}, std::pair{"DY", "Dairy"}}) {
        groups.Append();
        groups.FieldByName("G_CODE")->SetAsString(c);
        groups.FieldByName("G_NAME")->SetAsString(n);
        groups.Post();
    }
    auto t = Items();
    t->AddCalcField("AMOUNT", TFieldType::ftCurrency);
    // The record's GRP is matched against G_CODE in groups, and G_NAME of the record found is
    // shown.
    t->AddLookupField("GROUPNAME", TFieldType::ftString, &groups, "GRP", "G_CODE", "G_NAME", 30);
    int calcRuns = 0;
    t->OnCalcFields = [&](TDataSet *ds) {
        ++calcRuns;
        ds->FieldByName("AMOUNT")->SetAsCurrency(ds->FieldByName("PRICE")->AsCurrency() *
                                                 Currency::FromDouble(ds->FieldByName("QTY")->AsFloat()));
    };
    t->CreateDataSet();
    Fill(*t);
    // C3 costs 4.99 with a quantity of 3, so AMOUNT is 14.97, and its group DY reads as Dairy.
    ASSERT_TRUE(t->Locate("CODE", QStringLiteral("C3")));
    EXPECT_EQ(t->FieldByName("AMOUNT")->AsCurrency(), Currency::FromString("14.97"));
    EXPECT_EQ(t->FieldByName("GROUPNAME")->AsString(), QStringLiteral("Dairy"));
    // Recalculated while editing.
    t->Edit();
    t->FieldByName("QTY")->SetAsFloat(2);
    // 4.99 times 2, available at once without a Post().
    EXPECT_EQ(t->FieldByName("AMOUNT")->AsCurrency(), Currency::FromString("9.98"));
    t->FieldByName("GRP")->SetAsString("FR");
    EXPECT_EQ(t->FieldByName("GROUPNAME")->AsString(), QStringLiteral("Fruit"));
    t->Cancel();
    // Cancel() brings the quantity back to 3, and the calculated amount has to follow.
    EXPECT_EQ(t->FieldByName("AMOUNT")->AsCurrency(), Currency::FromString("14.97"));
    EXPECT_GT(calcRuns, 0);
    EXPECT_THROW(t->FieldByName("AMOUNT")->SetAsCurrency(Currency(1)), EDatabaseError);
}

TEST(MemTable, LocateLookupAndBookmarks) {
    auto t = Items();
    t->CreateDataSet();
    Fill(*t);
    struct Case {
        // One name, or several parted by semicolons, with a value for each in the same order.
        QString fields;
        QVariantList values;
        TLocateOptions opts;
        QString expect; // empty: not found
    };
    // Plain matching is exact and minds case; loPartialKey accepts the beginning of a text, and
    // the options combine. The text "3" finds the quantity 3, so values are matched across types.
    // FR with quantity 0 passes over A1 and B2 and finds D4.
    const Case cases[] = {
        {"CODE", {"C3"}, 0, "C3"},
        {"CODE", {"c3"}, 0, ""},
        {"CODE", {"c3"}, loCaseInsensitive, "C3"},
        {"DESC", {"Ban"}, loPartialKey, "B2"},
        {"DESC", {"ban"}, loPartialKey, ""},
        {"DESC", {"ban"}, loPartialKey | loCaseInsensitive, "B2"},
        {"GRP;QTY", {"FR", 0}, 0, "D4"},
        {"QTY", {"3"}, 0, "C3"},
        {"CODE", {"ZZ"}, 0, ""},
    };
    for (const auto &c : cases) {
        // Back to A1 before each search, so that a failed one can be seen to have stayed there.
        t->First();
        bool found = t->Locate(c.fields, c.values, c.opts);
        EXPECT_EQ(found, !c.expect.isEmpty()) << c.fields.toStdString();
        if (found)
            EXPECT_EQ(t->FieldByName("CODE")->AsString(), c.expect);
        else
            EXPECT_EQ(t->FieldByName("CODE")->AsString(), QStringLiteral("A1")) << "a failed search does not move";
    }
    EXPECT_EQ(t->Lookup("CODE", {"B2"}, "DESC").toString(), QStringLiteral("Banana"));
    EXPECT_TRUE(t->Lookup("CODE", {"ZZ"}, "DESC").isNull());

    t->Locate("CODE", QStringLiteral("B2"));
    TBookmark b = t->GetBookmark();
    t->Last();
    t->GotoBookmark(b);
    EXPECT_EQ(t->FieldByName("CODE")->AsString(), QStringLiteral("B2"));
    // Removes the record the bookmark was taken on. From then on the bookmark is invalid, and
    // going to it throws instead of landing on a neighbour.
    t->Delete();
    EXPECT_FALSE(t->BookmarkValid(b));
    EXPECT_THROW(t->GotoBookmark(b), EDatabaseError);
}

// A search from the current record looks at it and the records after it
// only.
TEST(MemTable, LocateFromTheCurrentRecord) {
    auto t = Items();
    t->CreateDataSet();
    Fill(*t); // A1 FR, B2 FR, C3 DY, D4 FR
    struct Case {
        const char *from, *grp, *expect; // expect empty: not found
    };
    // From B2 the current record itself matches. From C3 the search goes on to D4 and does not
    // wrap to A1. From D4 the only DY record lies behind, so nothing is found. The last case needs
    // the option that ignores case.
    const Case cases[] = {{"B2", "FR", "B2"}, {"C3", "FR", "D4"}, {"D4", "DY", ""}, {"A1", "dy", "C3"}};
    for (const Case &c : cases) {
        ASSERT_TRUE(t->Locate("CODE", QString::fromLatin1(c.from)));
        const bool found = t->Locate("GRP", QString::fromLatin1(c.grp), loFromCurrent | loCaseInsensitive);
        EXPECT_EQ(found, *c.expect != 0) << c.from;
        // Without a match the cursor must still be on the record the search began at.
        EXPECT_EQ(t->FieldByName("CODE")->AsString(), QString::fromLatin1(*c.expect ? c.expect : c.from)) << c.from;
    }
    t->Last();
    ASSERT_TRUE(t->Locate("GRP", QStringLiteral("FR"))) << "without the option the search starts at the first";
    EXPECT_EQ(t->FieldByName("CODE")->AsString(), QStringLiteral("A1"));
}

TEST(MemTable, NavigationFlags) {
    auto t = Items();
    t->CreateDataSet();
    // An empty table is at its beginning and its end at once, so a loop that runs until Eof()
    // never starts.
    EXPECT_TRUE(t->Eof());
    EXPECT_TRUE(t->Bof());
    Fill(*t);
    QStringList seen;
    for (t->First(); !t->Eof(); t->Next()) seen << t->FieldByName("CODE")->AsString();
    EXPECT_EQ(seen, (QStringList{"A1", "B2", "C3", "D4"}));
    // Eof() turns true when Next() finds nothing further; the cursor itself stays on the fourth
    // record. Record numbers start at 1.
    EXPECT_EQ(t->RecNo(), 4);
    t->Prior();
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->RecNo(), 3);
    // Returns the steps really taken: from record 3 only 2 of the 10 can be made before the first
    // record stops it.
    EXPECT_EQ(t->MoveBy(-10), -2);
    EXPECT_TRUE(t->Bof());
    // Moving with unposted changes posts them first.
    t->Edit();
    t->FieldByName("DESC")->SetAsString("Avocado");
    t->Next();
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t->Lookup("CODE", {"A1"}, "DESC").toString(), QStringLiteral("Avocado"));
}

TEST(MemTable, FiltersAndOrder) {
    auto t = Items();
    t->CreateDataSet();
    Fill(*t);
    struct Case {
        const char *filter;
        QStringList codes;
    };
    // A doubled quote stands for one quote inside a text. "not (QTY >= 2)" keeps the quantities 1
    // and 0. The last filter matches nothing because 'fr' differs from the stored 'FR' in case,
    // and the same text is tried again below with case ignored.
    const Case cases[] = {
        {"GRP = 'FR'", {"A1", "B2", "D4"}},
        {"GRP = 'FR' and QTY > 0", {"A1", "B2"}},
        {"GRP <> 'FR' or CODE = 'A1'", {"A1", "C3"}},
        {"not (QTY >= 2)", {"B2", "D4"}},
        {"PRICE < 1", {"B2"}},
        {"DESC = 'O''Neil'", {}},
        {"GRP is null", {}},
        {"grp = 'fr'", {}},
    };
    for (const auto &c : cases) {
        t->SetFilter(QString::fromLatin1(c.filter));
        QStringList seen;
        for (t->First(); !t->Eof(); t->Next()) seen << t->FieldByName("CODE")->AsString();
        EXPECT_EQ(seen, c.codes) << c.filter;
    }
    t->FilterCaseInsensitive = true;
    t->SetFilter("grp = 'fr'");
    EXPECT_EQ(t->RecordCount(), 3);
    t->FilterCaseInsensitive = false;
    // The filter text goes first, so the next count is the handler's alone: A1 with 2 and C3 with
    // 3.
    t->SetFilter(QString(), false);
    t->OnFilterRecord = [](TDataSet *ds, bool &accept) { accept = ds->FieldByName("QTY")->AsFloat() >= 2; };
    t->Filtered = true;
    // Filtered and OnFilterRecord are plainly assigned; ApplyFilter() then works out the visible
    // records again, both when switching on and when switching off.
    t->ApplyFilter();
    EXPECT_EQ(t->RecordCount(), 2);
    t->Filtered = false;
    t->ApplyFilter();
    t->SetIndexFieldNames("GRP;DESC");
    QStringList seen;
    for (t->First(); !t->Eof(); t->Next()) seen << t->FieldByName("CODE")->AsString();
    // DY sorts before FR, and within FR the descriptions run Apple, Banana, Dates.
    EXPECT_EQ(seen, (QStringList{"C3", "A1", "B2", "D4"}));
    // A malformed expression is refused when it is set, not later while records are read.
    EXPECT_THROW(t->SetFilter("QTY = = 1"), EPosError);
}

TEST(MemTable, MasterDetailOverMemory) {
    TMemTable head(QStringLiteral("head")), lines(QStringLiteral("lines"));
    head.FieldDefs = {{"NO", TFieldType::ftInteger}};
    lines.FieldDefs = {{"NO", TFieldType::ftInteger}, {"ITEM", TFieldType::ftString, 10}};
    head.CreateDataSet();
    lines.CreateDataSet();
    // Links the NO of the lines to the NO of the head: only lines of the current head record show.
    lines.SetMasterSource(&head, "NO", "NO");
    for (int no : {1, 2}) {
        head.Append();
        head.FieldByName("NO")->SetAsInteger(no);
        head.Post();
        for (int i = 0; i < no; ++i) {
            // NO is never set here: a new line takes it from the master's current record. Head 1
            // thus gets one line and head 2 gets two.
            lines.Append();
            lines.FieldByName("ITEM")->SetAsString(QStringLiteral("I%1").arg(i));
            lines.Post();
        }
    }
    head.First();
    EXPECT_EQ(lines.RecordCount(), 1);
    head.Next();
    EXPECT_EQ(lines.RecordCount(), 2);
    // While the master's controls are off the detail waits, then catches up.
    head.DisableControls();
    head.First();
    // Still the two lines of head 2, although the master already stands on head 1.
    EXPECT_EQ(lines.RecordCount(), 2);
    head.EnableControls();
    EXPECT_EQ(lines.RecordCount(), 1);
    // Let go of the master: every line shows again; a new master narrows
    // them at once.
    lines.SetMasterSource(nullptr, QString(), QString());
    EXPECT_EQ(lines.RecordCount(), 3);
    head.Last();
    // The master is already on its last record, so the two lines must show without any further
    // move.
    lines.SetMasterSource(&head, "NO", "NO");
    EXPECT_EQ(lines.RecordCount(), 2);
}

TEST(MemTable, SavesAndLoadsItsFile) {
    TempDir dir;
    auto t = Items();
    t->CreateDataSet();
    Fill(*t);
    t->SaveToFile(dir.File("items.tbl"));
    // The copy is given no field definitions; columns and types have to come out of the file, as
    // the check on PRICE's type confirms.
    auto u = std::make_unique<TMemTable>(QStringLiteral("copy"));
    u->LoadFromFile(dir.File("items.tbl"));
    u->Open();
    ASSERT_EQ(u->RecordCount(), 4);
    ASSERT_TRUE(u->Locate("CODE", QStringLiteral("C3")));
    EXPECT_EQ(u->FieldByName("PRICE")->AsCurrency(), Currency::FromString("4.99"));
    EXPECT_EQ(u->FieldByName("PRICE")->DataType(), TFieldType::ftCurrency);
    dir.Write("junk.tbl", "not a table");
    // Text that is no saved table must raise an error instead of loading as an empty one.
    EXPECT_THROW(u->LoadFromFile(dir.File("junk.tbl")), EPosError);
}

TEST(FieldValues, ConversionsAndBadText) {
    TMemTable t(QStringLiteral("t"));
    t.FieldDefs = {{"I", TFieldType::ftInteger},
                   {"F", TFieldType::ftFloat},
                   {"D", TFieldType::ftDateTime},
                   {"S", TFieldType::ftString, 10},
                   {"C", TFieldType::ftCurrency}};
    t.CreateDataSet();
    // Everything below happens in one unposted record, where field writes are allowed.
    t.Append();
    EXPECT_EQ(t.FieldByName("I")->AsInteger(), 0) << "null reads as 0";
    EXPECT_EQ(t.FieldByName("S")->AsString(), QString());
    // The whole text has to be a number: trailing letters are refused, and so is a comma as
    // decimal sign, while blanks around the number are accepted.
    EXPECT_THROW(t.FieldByName("I")->SetAsString("12x"), EConvertError);
    EXPECT_THROW(t.FieldByName("F")->SetAsString("1,5"), EConvertError);
    t.FieldByName("I")->SetAsString(" 42 ");
    t.FieldByName("F")->SetAsString("2.5");
    t.FieldByName("C")->SetAsFloat(1.23456);
    t.FieldByName("S")->SetAsFloat(2.5);
    t.FieldByName("D")->SetAsString("2026-12-13 10:11:12");
    EXPECT_EQ(t.FieldByName("I")->AsInteger(), 42);
    EXPECT_DOUBLE_EQ(t.FieldByName("F")->AsFloat(), 2.5);
    // Raw() counts ten-thousandths, so 1.23456 is rounded to 1.2346 and held as 12346.
    EXPECT_EQ(t.FieldByName("C")->AsCurrency().Raw(), 12346);
    EXPECT_EQ(t.FieldByName("S")->AsString(), QStringLiteral("2.5"));
    EXPECT_EQ(t.FieldByName("D")->AsDateTime(), QDateTime(QDate(2026, 12, 13), QTime(10, 11, 12)));
    EXPECT_EQ(t.FieldByName("F")->AsString(), QStringLiteral("2.5"));
    EXPECT_THROW(t.FieldByName("NOPE"), EDatabaseError);
}

TEST(MemTable, ObserversSeeTheFlagsOfTheNewPositionAndRefreshKeepsTheRecords) {
    auto t = Items();
    t->CreateDataSet();
    Fill(*t);
    QList<std::pair<bool, bool>> seen;
    t->AddObserver([&](TDataEvent e) {
        // The flags are read inside the notification, so they must already describe the new
        // position when it is sent. The observer is added after Fill(), which keeps the appends
        // out of the list.
        if (e == TDataEvent::Scrolled) seen << std::pair{t->Bof(), t->Eof()};
    });
    t->First();
    t->Next();
    t->Last();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], std::pair(true, false));
    EXPECT_EQ(seen[1], std::pair(false, false));
    // Last() sets Eof() at once, whereas reaching the last record by Next() does not; otherwise a
    // reading loop would miss it.
    EXPECT_EQ(seen[2], std::pair(false, true));
    t->Locate("CODE", QStringLiteral("B2"));
    // These records exist in memory alone, so a refresh must neither drop them nor move off the
    // current one.
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 4);
    EXPECT_EQ(t->FieldByName("CODE")->AsString(), QStringLiteral("B2"));
}
