/*
 * Checks the shell's data routines from the outside: the error box that aborts, the catalogue
 * lookup, arrays by bounds, work tables kept in files, fields added to a query at run time, and
 * the item order of a receipt. Work tables are built from text definitions in a temporary
 * directory and read back through a second table object, so the file itself is tested. Run-time
 * fields are checked across closing and reopening, because their settings must be applied again at
 * an opening. The receipt order is tried on a database table, a query and an in-memory table,
 * which differ in whether they are open afterwards.
 */
#include "shell/DataRoutines.h"

#include "DataTestCommon.h"
#include "platform/Errors.h"
#include "platform/ui/ScriptedUi.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <new>

namespace {

// ---------------------------------------------------------------- errors,
// catalogue

TEST(ShowErrorAndAbort, BeepsShowsErrorAndAbortsSilently) {
    ui::ScriptedUi cashier;
    // The text reaches the cashier through the box, so the exception has only to unwind the
    // caller. It must be EAbort and not another error, which is why the type is checked as well as
    // the message.
    EXPECT_THROW(ShowErrorAndAbort(QStringLiteral("Item not found !")), EAbort);
    ASSERT_EQ(cashier.messages.size(), 1u);
    EXPECT_EQ(cashier.messages[0].text, QStringLiteral("Item not found !"));
    EXPECT_EQ(cashier.messages[0].type, ui::MsgType::Error);
    EXPECT_EQ(cashier.messages[0].buttons, ui::mbOK);
    EXPECT_EQ(cashier.beeps, 1);
}

TEST_F(DataTest, TableExistsByAlias) {
    EXPECT_TRUE(TableExists(QStringLiteral("TESTDB"), QStringLiteral("T_HEAD")));
    EXPECT_FALSE(TableExists(QStringLiteral("TESTDB"), QStringLiteral("T_NOTHERE")));
    // An unknown alias is an error and not a plain "no": a caller must not take a database it
    // can't find for one that lacks the table.
    EXPECT_THROW(TableExists(QStringLiteral("NOSUCHALIAS"), QStringLiteral("T_HEAD")), EDatabaseError);
}

TEST(VarArray, BoundsGiveNullElements) {
    // Both bounds are included, so the size is high - low + 1: 1 to 3 gives 3 elements and -2 to 2
    // gives 5. Bounds of 2 to 1 come to 0, an empty list and not an error.
    const QVariantList one = MakeVarArray1D(1, 3);
    ASSERT_EQ(one.size(), 3);
    for (const QVariant &v : one) EXPECT_TRUE(v.isNull());
    EXPECT_EQ(MakeVarArray1D(-2, 2).size(), 5);
    EXPECT_TRUE(MakeVarArray1D(2, 1).isEmpty());

    // The first pair of bounds counts the rows, the second the cells: 0 to 1 gives 2 rows, 1 to 3
    // gives 3 cells. A row is itself a list held in a QVariant, hence the toList below.
    const QVariantList two = MakeVarArray2D(0, 1, 1, 3);
    ASSERT_EQ(two.size(), 2);
    for (const QVariant &row : two) {
        const QVariantList cells = row.toList();
        ASSERT_EQ(cells.size(), 3);
        for (const QVariant &v : cells) EXPECT_TRUE(v.isNull());
    }
    // With no rows the bounds of the cells don't matter, and the outer list is empty.
    EXPECT_TRUE(MakeVarArray2D(1, 0, 1, 3).isEmpty());
}

// ---------------------------------------------------------------- work tables

TEST(FieldTypeOfName, NamesAndAnyCase) {
    // A type is known with or without its "ft" prefix and in any case, except the boolean: it is
    // "true/false" or "FTBOOLEAN", and a bare "BOOLEAN" is unknown. Blanks are not trimmed here,
    // so " STRING" is unknown too. An unknown name gives ftUnknown and no exception.
    const std::pair<const char *, TFieldType> cases[] = {
        {"STRING", TFieldType::ftString},      {"ftString", TFieldType::ftString},
        {"SmallInt", TFieldType::ftSmallint},  {"FTSMALLINT", TFieldType::ftSmallint},
        {"integer", TFieldType::ftInteger},    {"FTINTEGER", TFieldType::ftInteger},
        {"true/false", TFieldType::ftBoolean}, {"FTBOOLEAN", TFieldType::ftBoolean},
        {"FLOAT", TFieldType::ftFloat},        {"ftFloat", TFieldType::ftFloat},
        {"Currency", TFieldType::ftCurrency},  {"FTCURRENCY", TFieldType::ftCurrency},
        {"DATE", TFieldType::ftDate},          {"FTDATE", TFieldType::ftDate},
        {"TIME", TFieldType::ftTime},          {"FTTIME", TFieldType::ftTime},
        {"DATETIME", TFieldType::ftDateTime},  {"ftDateTime", TFieldType::ftDateTime},
        {"money", TFieldType::ftUnknown},      {"BOOLEAN", TFieldType::ftUnknown},
        {"", TFieldType::ftUnknown},           {" STRING", TFieldType::ftUnknown},
    };
    for (const auto &[name, type] : cases) EXPECT_EQ(FieldTypeOfName(QString::fromLatin1(name)), type) << name;
}

// A definition reads name^type^size^required. The third has blanks around its parts and an
// upper-case TRUE, which must still be understood; the fourth has a type that is not known and a
// "yes" that does not count as true. CODE and AMT are thus the required fields, which is why the
// rows entered below give both a value.
const QStringList kFields = {
    QStringLiteral("CODE^STRING^10^true"),
    QStringLiteral("QTY^FLOAT^0^false"),
    QStringLiteral("AMT^ ftCurrency ^ 0 ^ TRUE "),
    QStringLiteral("NOTE^money^5^yes"),
};

TEST(CreateClientTable, BuildsSavesAndBindsTheTable) {
    TempDir dir;
    const QString file = dir.File(QStringLiteral("work.tbl"));
    TMemTable t(QStringLiteral("cdsWork"));
    // One call does the whole job: it fills FieldDefs, opens the table empty, sets its FileName
    // and writes the file, before a row is entered.
    CreateClientTable(kFields, file, t);

    ASSERT_EQ(t.FieldDefs.size(), 4u);
    EXPECT_EQ(t.FieldDefs[0].Name, QStringLiteral("CODE"));
    EXPECT_EQ(t.FieldDefs[0].DataType, TFieldType::ftString);
    EXPECT_EQ(t.FieldDefs[0].Size, 10);
    EXPECT_TRUE(t.FieldDefs[0].Required);
    EXPECT_EQ(t.FieldDefs[1].DataType, TFieldType::ftFloat);
    EXPECT_FALSE(t.FieldDefs[1].Required);
    EXPECT_EQ(t.FieldDefs[2].DataType, TFieldType::ftCurrency);
    EXPECT_TRUE(t.FieldDefs[2].Required);
    // An unknown type does not stop the creation; the field is kept in its place as ftUnknown.
    EXPECT_EQ(t.FieldDefs[3].DataType, TFieldType::ftUnknown);
    EXPECT_FALSE(t.FieldDefs[3].Required);
    EXPECT_TRUE(t.Active());
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.FileName, file);
    EXPECT_TRUE(QFile::exists(file));

    // Bound to the file: what is entered is there for the next reader.
    t.Append();
    t.FieldByName("CODE")->SetAsString(QStringLiteral("A1"));
    t.FieldByName("QTY")->SetAsFloat(2.5);
    t.FieldByName("AMT")->SetAsFloat(3.25);
    t.Post();
    // The first table is closed before the second reads the file, so the test does not depend on
    // the file being up to date while the table is still open.
    t.Close();
    // Given only the file name and no FieldDefs: the layout as well as the row must come from the
    // file.
    TMemTable back(QStringLiteral("back"));
    back.FileName = file;
    back.Open();
    ASSERT_EQ(back.RecordCount(), 1);
    EXPECT_EQ(back.FieldByName("CODE")->AsString(), QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(back.FieldByName("QTY")->AsFloat(), 2.5);
}

TEST(CreateClientTable, IndexBecomesCurrentOrder) {
    TempDir dir;
    TMemTable t(QStringLiteral("cdsWork"));
    // The index is asked for while the table is made, so it is already the current order when the
    // rows are entered. They are posted as C, A, B and must read A, B, C.
    CreateClientTable(kFields, dir.File(QStringLiteral("w.tbl")), t, QStringLiteral("ixCode"), QStringLiteral("CODE"));
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("CODE"));
    for (const char *code : {"C", "A", "B"}) {
        t.Append();
        t.FieldByName("CODE")->SetAsString(QString::fromLatin1(code));
        t.FieldByName("AMT")->SetAsFloat(1);
        t.Post();
    }
    QStringList order;
    for (t.First(); !t.Eof(); t.Next()) order << t.FieldByName("CODE")->AsString();
    EXPECT_EQ(order, (QStringList{"A", "B", "C"}));
}

TEST(CreateClientTable, RebuildingAnOpenTableKeepsItsOldFileWhole) {
    TempDir dir;
    const QString oldFile = dir.File(QStringLiteral("old.tbl"));
    TMemTable t(QStringLiteral("cdsWork"));
    // The first table has one field, an index on it and one row, so a mix-up with the second
    // layout of four fields would show in any of the three.
    CreateClientTable({QStringLiteral("NAME^STRING^20^false")}, oldFile, t, QStringLiteral("ixName"),
                      QStringLiteral("NAME"));
    t.Append();
    t.FieldByName("NAME")->SetAsString(QStringLiteral("kept"));
    t.Post();

    // The same object is rebuilt while open and still bound to old.tbl. It has to let go of that
    // file before it takes the new layout, or the posted row would be lost or overwritten.
    CreateClientTable(kFields, dir.File(QStringLiteral("new.tbl")), t);
    // The old order was on NAME, which the new layout doesn't have, so it must not be carried
    // over.
    EXPECT_EQ(t.IndexFieldNames(), QString());
    EXPECT_EQ(t.FieldCount(), 4);

    // A separate table reads the old file: its single field and its row must be there as they were
    // before the rebuild.
    TMemTable old(QStringLiteral("old"));
    old.LoadFromFile(oldFile);
    old.Open();
    ASSERT_EQ(old.FieldCount(), 1);
    ASSERT_EQ(old.RecordCount(), 1);
    EXPECT_EQ(old.FieldByName("NAME")->AsString(), QStringLiteral("kept"));
}

TEST(CreateClientTable, ErrorsReachTheCaller) {
    TempDir dir;
    TMemTable t(QStringLiteral("cdsWork"));
    // A size that is not a number and a definition with parts missing are both conversion errors.
    // A file in a directory that does not exist fails later, at the writing, and gives an
    // EPosError.
    EXPECT_THROW(CreateClientTable({QStringLiteral("QTY^FLOAT^ten^false")}, dir.File(QStringLiteral("a.tbl")), t),
                 EConvertError);
    EXPECT_THROW(CreateClientTable({QStringLiteral("QTY^FLOAT")}, dir.File(QStringLiteral("b.tbl")), t), EConvertError);
    EXPECT_THROW(CreateClientTable(kFields, dir.File(QStringLiteral("missing/c.tbl")), t), EPosError);
}

TEST(AddClientIndex, BadIndexLeavesTheOrderAlone) {
    TempDir dir;
    TMemTable t(QStringLiteral("cdsWork"));
    CreateClientTable(kFields, dir.File(QStringLiteral("w.tbl")), t, QStringLiteral("ixCode"), QStringLiteral("CODE"));
    // One known field is not enough: CODE exists, but NOPE does not, and the whole index is
    // refused. The order set before must survive the exception.
    EXPECT_THROW(AddClientIndex(t, QStringLiteral("ixBad"), QStringLiteral("CODE;NOPE")), EDatabaseError);
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("CODE"));
    // A descending index is refused by an exception instead of being quietly built ascending, and
    // the order by CODE stays again.
    EXPECT_THROW(AddClientIndex(t, QStringLiteral("ixDesc"), QStringLiteral("QTY"), ixDescending), EPosError);
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("CODE"));
    // After two refusals a valid index still takes over as the current order. The rows' uniqueness
    // is not tested here, as the table is empty.
    AddClientIndex(t, QStringLiteral("ixQty"), QStringLiteral("QTY;CODE"), ixUnique);
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("QTY;CODE"));
}

TEST(AddClientIndex, OpensAClosedTableFromItsFile) {
    TempDir dir;
    const QString file = dir.File(QStringLiteral("w.tbl"));
    TMemTable t(QStringLiteral("cdsWork"));
    CreateClientTable(kFields, file, t);
    for (const char *code : {"Z", "M"}) {
        t.Append();
        t.FieldByName("CODE")->SetAsString(QString::fromLatin1(code));
        t.FieldByName("AMT")->SetAsFloat(1);
        t.Post();
    }
    t.Close();
    // The table is closed but still knows its FileName, so adding the index has to open it first.
    // The rows were entered as Z, M; finding 2 rows with M first shows that they came from the
    // file and were then sorted.
    AddClientIndex(t, QStringLiteral("ixCode"), QStringLiteral("CODE"));
    ASSERT_TRUE(t.Active());
    ASSERT_EQ(t.RecordCount(), 2);
    t.First();
    EXPECT_EQ(t.FieldByName("CODE")->AsString(), QStringLiteral("M"));
}

// ---------------------------------------------------------------- run-time
// fields

class RuntimeFieldTest : public DataTest {
protected:
    // The query is left closed, since some tests need it before its first opening. Its two columns
    // are the base for the field counts below, and the order by I_CODE makes A1 the first row.
    RuntimeFieldTest() {
        q.DatabaseName = QStringLiteral("TESTDB");
        q.SetSQL(QStringLiteral("select I_CODE, I_DESC from T_ITEM order by I_CODE"));
    }
    TQuery q{QStringLiteral("qryItem")};
};

TEST_F(RuntimeFieldTest, CalculatedFieldsJoinTheQuery) {
    q.Open();
    // I_LONG does not exist until the call below has added it, so the handler is set after this
    // first opening and runs on the result that has the field.
    q.OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName("I_LONG")->SetAsString(ds->FieldByName("I_CODE")->AsString() + QStringLiteral("-x"));
    };
    // After the kind come visible, label, whether to open the query afterwards, display width,
    // size and name. Here the query is reopened, with width 12 and size 30.
    TField *f = AddRuntimeField(q, TFieldType::ftString, TFieldKind::fkCalculated, true, QStringLiteral("Long"), true,
                                12, 30, QStringLiteral("I_LONG"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(f->IsCalculated());
    EXPECT_EQ(f->Size(), 30);
    EXPECT_EQ(f->DisplayLabel, QStringLiteral("Long"));
    EXPECT_EQ(f->DisplayWidth, 12);
    EXPECT_EQ(q.Fields(q.FieldCount() - 1), f); // after the query's own fields
    // The reopened query stands on its first row, A1, and the handler has made "A1-x" of it.
    EXPECT_EQ(q.FieldByName("I_LONG")->AsString(), QStringLiteral("A1-x"));

    // A float asked for as calculated is calculated; label from the name,
    // size only for strings, width not for booleans.
    TField *amt = AddRuntimeField(q, TFieldType::ftFloat, TFieldKind::fkCalculated, false, QString(), false, 9, 30,
                                  QStringLiteral("I_AMT"));
    ASSERT_NE(amt, nullptr);
    EXPECT_TRUE(amt->IsCalculated());
    EXPECT_FALSE(amt->Visible);
    EXPECT_EQ(amt->DisplayLabel, QStringLiteral("I_AMT"));
    EXPECT_EQ(amt->Size(), 0);
    EXPECT_FALSE(q.Active()); // closed, not reopened
    // The call before left the query closed; this one asks for it to be open again. The width 9 is
    // passed but must come out as 0 for a boolean.
    TField *flag = AddRuntimeField(q, TFieldType::ftBoolean, TFieldKind::fkCalculated, true, QStringLiteral("Flag"),
                                   true, 9, 0, QStringLiteral("I_FLAG"));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->DisplayWidth, 0);
    // Settings survive closing and reopening.
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName("I_LONG")->DisplayLabel, QStringLiteral("Long"));
    EXPECT_FALSE(q.FieldByName("I_AMT")->Visible);
}

TEST_F(RuntimeFieldTest, SecondAddAndOtherTypesAddNothing) {
    // The query was not open before; the call adds I_N and opens it, so the count taken next is
    // three: two columns and the new field.
    ASSERT_NE(AddRuntimeField(q, TFieldType::ftInteger, TFieldKind::fkCalculated, true, QString(), true, 0, 0,
                              QStringLiteral("I_N")),
              nullptr);
    const int count = q.FieldCount();
    // Names are compared without regard to case, so "i_n" is I_N again, and a different type does
    // not make it a new field. The null result tells the caller that nothing was added.
    EXPECT_EQ(AddRuntimeField(q, TFieldType::ftString, TFieldKind::fkCalculated, true, QString(), true, 0, 5,
                              QStringLiteral("i_n")),
              nullptr);
    // A column of the result is not shadowed by a calculated field.
    EXPECT_EQ(AddRuntimeField(q, TFieldType::ftString, TFieldKind::fkCalculated, true, QString(), true, 0, 5,
                              QStringLiteral("I_DESC")),
              nullptr);
    // A memo is not among the types that can be added. It is refused with a null result and not an
    // exception.
    EXPECT_EQ(AddRuntimeField(q, TFieldType::ftMemo, TFieldKind::fkCalculated, true, QString(), true, 0, 0,
                              QStringLiteral("I_MEMO")),
              nullptr);
    // The refused calls must not have closed the query on their way out or left a half-made field
    // in it.
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldCount(), count);
}

TEST_F(RuntimeFieldTest, DataFieldGetsItsSettingsWhenOpened) {
    // Before the query was ever opened there is no field yet.
    EXPECT_EQ(AddRuntimeField(q, TFieldType::ftString, TFieldKind::fkData, false, QStringLiteral("Item"), false, 8, 0,
                              QStringLiteral("I_DESC")),
              nullptr);
    // The null above did not mean that the settings were dropped: they were remembered for I_DESC
    // and are applied to the query's own field at this opening.
    q.Open();
    TField *desc = q.FieldByName("I_DESC");
    EXPECT_FALSE(desc->Visible);
    EXPECT_EQ(desc->DisplayLabel, QStringLiteral("Item"));
    EXPECT_EQ(desc->DisplayWidth, 8);
    EXPECT_FALSE(desc->IsCalculated());

    // Also when the query is opened with controls disabled.
    RemoveRuntimeFields(q, false);
    // The removal left the query closed, so these settings too have to wait for the next opening,
    // this time of I_CODE.
    AddRuntimeField(q, TFieldType::ftString, TFieldKind::fkData, true, QStringLiteral("Code"), false, 4, 0,
                    QStringLiteral("I_CODE"));
    q.DisableControls();
    q.Open();
    q.EnableControls();
    EXPECT_EQ(q.FieldByName("I_CODE")->DisplayLabel, QStringLiteral("Code"));
}

TEST_F(RuntimeFieldTest, RemoveTakesAwayWhatWasAdded) {
    // One field of each kind: calculated, lookup and data. The first two calls leave the query
    // closed and the third opens it, so the count of 4 is the two columns plus I_LONG and I_PRICE;
    // the data field adds none, it only changes I_DESC.
    AddRuntimeField(q, TFieldType::ftString, TFieldKind::fkCalculated, true, QStringLiteral("Long"), false, 0, 10,
                    QStringLiteral("I_LONG"));
    AddRuntimeField(q, TFieldType::ftCurrency, TFieldKind::fkLookup, true, QString(), false, 0, 0,
                    QStringLiteral("I_PRICE"));
    AddRuntimeField(q, TFieldType::ftString, TFieldKind::fkData, false, QStringLiteral("Item"), true, 8, 0,
                    QStringLiteral("I_DESC"));
    ASSERT_EQ(q.FieldCount(), 4);
    EXPECT_EQ(q.FieldByName("I_PRICE")->FieldKind(), TFieldKind::fkLookup);

    // Added fields go, while a column of the query stays and gets its defaults back: visible, with
    // its name as the label. The true asks for the query to be open afterwards.
    RemoveRuntimeFields(q, true);
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldNames(), (QStringList{"I_CODE", "I_DESC"}));
    EXPECT_TRUE(q.FieldByName("I_DESC")->Visible);
    EXPECT_EQ(q.FieldByName("I_DESC")->DisplayLabel, QStringLiteral("I_DESC"));
    // Settings are no longer applied at the next opening.
    q.FieldByName("I_DESC")->DisplayLabel = QStringLiteral("mine");
    q.Close();
    q.Open();
    // A label the caller sets on the field lasts through the reopening. Had the removed settings
    // still been kept, this opening would have put "Item" back.
    EXPECT_EQ(q.FieldByName("I_DESC")->DisplayLabel, QStringLiteral("mine"));

    // Removed fields may be added again.
    EXPECT_NE(AddRuntimeField(q, TFieldType::ftString, TFieldKind::fkCalculated, true, QString(), true, 0, 10,
                              QStringLiteral("I_LONG")),
              nullptr);
    RemoveRuntimeFields(q, false);
    EXPECT_FALSE(q.Active());
}

TEST_F(DataTest, RuntimeFieldsAreForgottenWithTheirQuery) {
    // A new query made where a destroyed one lived starts with no run-time
    // fields of its own.
    alignas(TQuery) unsigned char storage[sizeof(TQuery)];
    // Both rounds build the query at the same address. If the fields were remembered by address
    // and not forgotten with the first query, the second round would find X already added and get
    // a null.
    for (int round = 0; round < 2; ++round) {
        auto *q = new (storage) TQuery(QStringLiteral("qry"));
        q->DatabaseName = QStringLiteral("TESTDB");
        q->SetSQL(QStringLiteral("select I_CODE from T_ITEM"));
        EXPECT_NE(AddRuntimeField(*q, TFieldType::ftString, TFieldKind::fkCalculated, true, QString(), true, 0, 5,
                                  QStringLiteral("X")),
                  nullptr)
            << "round " << round;
        // An object made by placement new is not destroyed on its own, and its destructor is what
        // must drop the remembered fields. EXPECT_NE does not leave the loop on a failure, so this
        // line is still reached.
        q->~TQuery();
    }
}

// ---------------------------------------------------------------- receipt
// order

class ReceiptOrderTest : public ::testing::Test {
protected:
    ReceiptOrderTest()
        : tdb(QStringLiteral("SALESDB"), {QStringLiteral("sql:"
                                                         "CREATE TABLE SALES_DTL (SDTL_STORE VARCHAR(5) NOT NULL, "
                                                         "SDTL_CTRNO INTEGER NOT NULL,"
                                                         " SDTL_TRANSNO INTEGER NOT NULL, SDTL_WITHPURCHASE VARCHAR(1),"
                                                         " SDTL_CASHBILLNO INTEGER, SDTL_LINE INTEGER NOT NULL, "
                                                         "SDTL_PLUNO VARCHAR(20),"
                                                         " SDTL_BARCODE VARCHAR(20), SDTL_ALU VARCHAR(20),"
                                                         " PRIMARY KEY (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, "
                                                         "SDTL_LINE));"
                                                         "INSERT INTO SALES_DTL VALUES ('S1', 1, 7, 'F', 0, 1, 'P3', "
                                                         "'B1', 'A2');"
                                                         "INSERT INTO SALES_DTL VALUES ('S1', 1, 7, 'F', 0, 2, 'P1', "
                                                         "'B3', 'A1');"
                                                         "INSERT INTO SALES_DTL VALUES ('S1', 1, 7, 'F', 0, 3, 'P2', "
                                                         "'B2', 'A3');")}) {
        table.DatabaseName = query.DatabaseName = QStringLiteral("SALESDB");
        table.TableName = QStringLiteral("SALES_DTL");
        query.SetSQL(QStringLiteral("select * from SALES_DTL where SDTL_STORE = :STORE"));
    }
    // Reads the line numbers in the data set's current order. The data set must be open, and it is
    // left at its end.
    static QList<int> Lines(TDataSet &ds) {
        QList<int> lines;
        for (ds.First(); !ds.Eof(); ds.Next()) lines << ds.FieldByName("SDTL_LINE")->AsInteger();
        return lines;
    }

    // Declared before the table and the query, so it is made first and destroyed last, and the
    // database outlives both of its users.
    TempDatabase tdb;
    TTable table{QStringLiteral("tblSalesDtl")};
    TQuery query{QStringLiteral("qrySalesDtl")};
};

TEST_F(ReceiptOrderTest, TableOrderBySequence) {
    // These five fields are equal in the three rows, so the last field of the index alone decides
    // the order.
    const QString head = QStringLiteral("SDTL_STORE;SDTL_CTRNO;SDTL_TRANSNO;SDTL_WITHPURCHASE;SDTL_CASHBILLNO;");
    const std::tuple<int, const char *, QList<int>> cases[] = {
        {1, "SDTL_PLUNO", {2, 3, 1}},
        {2, "SDTL_BARCODE", {1, 3, 2}},
        {3, "SDTL_ALU", {2, 1, 3}},
    };
    for (const auto &[sequence, last, lines] : cases) {
        // The table is closed at the first case and open with another order at the next two; the
        // call has to cope with both.
        SetReceiptItemOrder(table, sequence);
        ASSERT_TRUE(table.Active());
        EXPECT_EQ(table.IndexFieldNames(), head + QString::fromLatin1(last));
        EXPECT_EQ(Lines(table), lines) << sequence;
    }
}

TEST_F(ReceiptOrderTest, OtherSequenceKeepsTheTableOrder) {
    table.SetIndexFieldNames(QStringLiteral("SDTL_LINE"));
    // 0 is not one of the three sequences: the order set by the caller stays, but the table is
    // opened all the same.
    SetReceiptItemOrder(table, 0);
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.IndexFieldNames(), QStringLiteral("SDTL_LINE"));
    EXPECT_EQ(Lines(table), (QList<int>{1, 2, 3}));
}

TEST_F(ReceiptOrderTest, QueryGetsOrderLine) {
    query.ParamByName("STORE")->SetAsString(QStringLiteral("S1"));
    query.Open();
    // A query is ordered through its SQL, which here closes it. The added line names store,
    // counter, transaction and the bar code, without the two further fields that a table's index
    // has.
    SetReceiptItemOrder(query, 2);
    EXPECT_FALSE(query.Active()); // the caller opens it
    EXPECT_TRUE(query.SQL().endsWith(QStringLiteral("\n Order by SDTL_STORE,SDTL_CTRNO,SDTL_TRANSNO,SDTL_BARCODE ")))
        << query.SQL().toStdString();
    // STORE is not set again: its value has to survive the change of the SQL, or the three lines
    // would not be found.
    query.Open();
    EXPECT_EQ(Lines(query), (QList<int>{1, 3, 2}));
}

TEST_F(ReceiptOrderTest, OtherSequenceLeavesQuerySqlButCloses) {
    const QString sql = query.SQL();
    query.ParamByName("STORE")->SetAsString(QStringLiteral("S1"));
    query.Open();
    // The SQL is compared with the text taken before the call, so not even an empty order clause
    // may be added.
    SetReceiptItemOrder(query, 0);
    EXPECT_EQ(query.SQL(), sql);
    // Closed, so the caller's Open runs it again with its new parameters.
    EXPECT_FALSE(query.Active());
}

TEST(ReceiptOrder, InMemoryLinesAreOrderedInPlace) {
    // This table has no file and no database behind it, so closing it could lose its rows. It is
    // given no SDTL_BARCODE, which the failing case at the end relies on.
    TMemTable lines(QStringLiteral("cdsLines"));
    for (const char *name :
         {"SDTL_STORE", "SDTL_CTRNO", "SDTL_TRANSNO", "SDTL_WITHPURCHASE", "SDTL_CASHBILLNO", "SDTL_PLUNO", "SDTL_ALU"})
        lines.FieldDefs.push_back({QString::fromLatin1(name), TFieldType::ftString, 10});
    lines.CreateDataSet();
    for (const char *plu : {"P2", "P1"}) {
        lines.Append();
        lines.FieldByName("SDTL_PLUNO")->SetAsString(QString::fromLatin1(plu));
        lines.Post();
    }
    // The rows were entered as P2, P1 with the other fields left empty, so the item number decides
    // and P1 must come first.
    SetReceiptItemOrder(lines, 1);
    ASSERT_EQ(lines.RecordCount(), 2); // not closed, so nothing lost
    lines.First();
    EXPECT_EQ(lines.FieldByName("SDTL_PLUNO")->AsString(), QStringLiteral("P1"));
    // No bar code field: an error, and the order stays.
    EXPECT_THROW(SetReceiptItemOrder(lines, 2), EDatabaseError);
    // The failed call must leave the order by item number that the first call set, and not a table
    // without an order.
    EXPECT_TRUE(lines.IndexFieldNames().endsWith(QStringLiteral("SDTL_PLUNO")));
}

} // namespace
