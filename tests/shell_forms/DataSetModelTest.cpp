#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

void AddLine(TDataSet &t, const char *code) {
    t.Append();
    t.FieldByName(QStringLiteral("CODE"))->SetAsString(QString::fromLatin1(code));
    t.Post();
}

} // namespace

// The sales screen's two layouts and the customer's second screen show the
// same sale lines: each grid reads the lines once after a change and then
// the grids fall quiet, instead of waking each other up for ever.
TEST(DataSetModel, TwoGridsOnOneDataSetSettleAfterAChange) {
    TMemTable lines(QStringLiteral("tblLines"));
    lines.FieldDefs = {{"CODE", TFieldType::ftString, 10}};
    lines.Open();
    TDataSetModel first, second;
    first.SetDataSet(&lines);
    second.SetDataSet(&lines);
    // Every read of the rows ends with the dataset's "changed" notice.
    int notices = 0;
    const int observer = lines.AddObserver([&notices](TDataEvent e) {
        if (e == TDataEvent::DataSetChanged) ++notices;
    });

    AddLine(lines, "1001");
    AddLine(lines, "1002");
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();

    EXPECT_EQ(first.rowCount(), 2);
    EXPECT_EQ(second.rowCount(), 2);
    const int settled = notices;
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(notices, settled) << "the grids keep reading the lines";
    lines.RemoveObserver(observer);
}

// Columns are found by field name in any case; the first column of a name
// is the one, and a moved column is found where it went.
TEST(DataSetModel, FindsColumnsByFieldNameInAnyCase) {
    TMemTable lines(QStringLiteral("tblLines"));
    lines.FieldDefs = {{"SDTL_PLUNO", TFieldType::ftString, 10},
                       {"SDTL_QTY", TFieldType::ftFloat, 0},
                       {"Sdtl_MixMatch", TFieldType::ftString, 1}};
    lines.Open();
    TDataSetModel model;
    QList<TDataSetModel::Column> columns;
    for (const char *name : {"SDTL_PLUNO", "Sdtl_MixMatch", "SDTL_QTY", "sdtl_qty"})
        columns.append({QString::fromLatin1(name), QString(), 0});
    model.SetColumns(columns);
    model.SetDataSet(&lines);
    const struct {
        const char *name;
        int column;
    } cases[] = {{"SDTL_PLUNO", 0},    {"sdtl_pluno", 0},     {"Sdtl_MixMatch", 1},
                 {"SDTL_MIXMATCH", 1}, {"SDTL_QTY", 2},       {"sdtl_qty", 2},
                 {"Sdtl_Qty", 2},      {"SDTL_NETPRICE", -1}, {"", -1}};
    for (const auto &c : cases) EXPECT_EQ(model.ColumnOfField(QString::fromLatin1(c.name)), c.column) << c.name;
    model.MoveColumn(0, 2);
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("SDTL_PLUNO")), 2);
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("sdtl_mixmatch")), 0);
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("SDTL_QTY")), 1);
    model.SetDataSet(nullptr);
}

// A grid deletes its model after its own parts (header, viewport) are gone:
// the model that goes away tells its views nothing, so no view's handler
// runs on a half-destroyed grid.
TEST(DataSetModel, GoingAwayTellsTheViewsNothing) {
    TMemTable lines(QStringLiteral("tblLines"));
    lines.FieldDefs = {{"CODE", TFieldType::ftString, 10}};
    lines.Open();
    AddLine(lines, "1001");
    QObject view;
    int notices = 0;
    auto *model = new TDataSetModel;
    model->SetDataSet(&lines);
    for (auto signal : {&QAbstractItemModel::modelAboutToBeReset, &QAbstractItemModel::modelReset})
        QObject::connect(model, signal, &view, [&notices] { ++notices; });
    QObject::connect(model, &TDataSetModel::currentRowChanged, &view, [&notices] { ++notices; });
    delete model;
    EXPECT_EQ(notices, 0);
    // The dataset no longer calls the model.
    AddLine(lines, "1002");
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(lines.RecordCount(), 2);
}

// A record being edited is shown as it is filled, once per step and only
// the cells that changed; the other rows stay as they were, also when a
// reload asked for before the edit comes due while the record is edited
// (a dialog of the edit running the event loop).
TEST(DataSetModel, ARecordBeingEditedShowsOncePerStepAndTheOtherRowsStay) {
    TMemTable lines(QStringLiteral("tblLines"));
    lines.FieldDefs = {{"CODE", TFieldType::ftString, 10}, {"QTY", TFieldType::ftInteger, 0}};
    lines.Open();
    for (const char *code : {"1001", "1002", "1003"}) AddLine(lines, code);
    TDataSetModel model;
    model.SetDataSet(&lines);
    QList<QModelIndex> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&changed](const QModelIndex &from, const QModelIndex &to) {
                         for (int r = from.row(); r <= to.row(); ++r)
                             for (int c = from.column(); c <= to.column(); ++c)
                                 changed << from.siblingAtRow(r).siblingAtColumn(c);
                     });
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    lines.SetRecNo(1);
    lines.Edit();
    lines.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("2001"));
    lines.Post(); // a reload is asked for
    lines.SetRecNo(2);
    lines.Edit();
    for (int qty = 1; qty <= 5; ++qty) lines.FieldByName(QStringLiteral("QTY"))->SetAsInteger(qty);
    QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 3) << "the grid lost its rows while a record was edited";
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("5"));
    ASSERT_EQ(changed.size(), 1) << "the row being edited is told once, by the cell that changed";
    EXPECT_EQ(changed.first(), model.index(1, 1));

    lines.Post();
    changed.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("2001"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("5"));
    EXPECT_EQ(changed, QList<QModelIndex>{model.index(0, 0)});
    model.SetDataSet(nullptr);
}

// Rows are read again only for the records that changed: a cancelled edit
// shows the record as it was, and lines changed with the grid held show
// with their calculated columns.
TEST(DataSetModel, RowsFollowEveryChangeOfTheirRecords) {
    TMemTable lines(QStringLiteral("tblLines"));
    lines.FieldDefs = {{"CODE", TFieldType::ftString, 10}, {"QTY", TFieldType::ftInteger, 0}};
    lines.AddCalcField(QStringLiteral("TOTAL"), TFieldType::ftInteger);
    lines.OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("TOTAL"))->SetAsInteger(ds->FieldByName(QStringLiteral("QTY"))->AsInteger());
    };
    lines.Open();
    for (const char *code : {"1001", "1002", "1003"}) AddLine(lines, code);
    TDataSetModel model;
    QList<TDataSetModel::Column> columns;
    for (const char *name : {"CODE", "QTY", "TOTAL"}) columns.append({QString::fromLatin1(name), QString(), 0});
    model.SetColumns(columns);
    model.SetDataSet(&lines);
    auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    auto text = [&model](int row, int column) { return model.index(row, column).data().toString(); };

    lines.SetRecNo(2);
    lines.Edit();
    lines.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("9999"));
    settle();
    EXPECT_EQ(text(1, 0), QStringLiteral("9999"));
    lines.Cancel();
    settle();
    EXPECT_EQ(text(1, 0), QStringLiteral("1002")) << "a cancelled edit shows the record as it was";

    {
        TDisabledControls held(lines, true);
        for (lines.First(); !lines.Eof(); lines.Next()) {
            lines.Edit();
            lines.FieldByName(QStringLiteral("QTY"))->SetAsInteger(lines.RecNo() * 2);
            lines.Post();
        }
    }
    settle();
    EXPECT_EQ(text(0, 1), QStringLiteral("2"));
    EXPECT_EQ(text(2, 1), QStringLiteral("6"));
    EXPECT_EQ(text(2, 2), QStringLiteral("6"));

    // The dataset says it changed while no record did: the rows stay.
    lines.DisableControls();
    lines.EnableControls();
    settle();
    EXPECT_EQ(text(2, 0), QStringLiteral("1003"));
    EXPECT_EQ(text(2, 2), QStringLiteral("6"));
    model.SetDataSet(nullptr);
}

// The grid knows a record has not changed since it read it by its values
// being the very ones it read. Reading a record's fields, looking records up
// and calculating them (as every scan does over the whole sale) must leave
// them so, or each scan reads and lays out every line of a long sale again.
TEST(DataSetModel, ReadingRecordsLeavesThemAsTheGridReadThem) {
    TMemTable lines(QStringLiteral("tblLines"));
    lines.FieldDefs = {{"CODE", TFieldType::ftString, 10}, {"QTY", TFieldType::ftInteger, 0}};
    lines.AddCalcField(QStringLiteral("TOTAL"), TFieldType::ftInteger);
    lines.OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("TOTAL"))->SetAsInteger(ds->FieldByName(QStringLiteral("QTY"))->AsInteger());
    };
    lines.Open();
    for (const char *code : {"1001", "1002", "1003"}) AddLine(lines, code);
    std::vector<QVector<QVariant>> read;
    for (lines.First(); !lines.Eof(); lines.Next()) read.push_back(lines.CurrentRecordValues());

    for (lines.First(); !lines.Eof(); lines.Next()) {
        lines.FieldByName(QStringLiteral("CODE"))->AsString();
        lines.FieldByName(QStringLiteral("QTY"))->AsInteger();
        lines.FieldByName(QStringLiteral("TOTAL"))->AsInteger();
    }
    ASSERT_TRUE(lines.Locate(QStringLiteral("CODE"), QStringLiteral("1003")));
    lines.First();
    for (const QVector<QVariant> &before : read) {
        EXPECT_EQ(lines.CurrentRecordValues().constData(), before.constData())
            << "record " << lines.RecNo() << " was copied by being read";
        lines.Next();
    }
}

// A grid shows each number by its field's display format, a quantity that
// may be a weight with its grams, and the numbers stand right; a column's
// own picture goes before the field's format.
TEST(DataSetModel, ShowsNumbersByTheirFieldsDisplayFormat) {
    TMemTable lines(QStringLiteral("tblLines"));
    lines.FieldDefs = {{"DESC", TFieldType::ftString, 20},
                       {"QTY", TFieldType::ftFloat, 0},
                       {"PRICE", TFieldType::ftFloat, 0},
                       {"COST", TFieldType::ftFloat, 0},
                       {"SEQ", TFieldType::ftInteger, 0}};
    lines.Open();
    lines.FieldByName(QStringLiteral("QTY"))->DisplayFormat = QStringLiteral("#0");
    lines.FieldByName(QStringLiteral("QTY"))->MeasuredQuantity = true;
    lines.FieldByName(QStringLiteral("PRICE"))->DisplayFormat = QStringLiteral("#0.00");
    lines.FieldByName(QStringLiteral("COST"))->DisplayFormat = QStringLiteral("#0.00");
    lines.Append();
    lines.FieldByName(QStringLiteral("DESC"))->SetAsString(QStringLiteral("BANANAS"));
    lines.FieldByName(QStringLiteral("QTY"))->SetAsFloat(0.35);
    lines.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(8);
    lines.FieldByName(QStringLiteral("COST"))->SetAsFloat(2.5);
    lines.FieldByName(QStringLiteral("SEQ"))->SetAsInteger(7);
    lines.Post();
    TDataSetModel model;
    model.SetDataSet(&lines);
    model.SetColumnPicture(QStringLiteral("COST"), QStringLiteral("#,##0.000"));
    const struct {
        const char *text;
        bool right;
    } want[] = {{"BANANAS", false}, {"0.350", true}, {"8.00", true}, {"2.500", true}, {"7", false}};
    ASSERT_EQ(model.columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        const QModelIndex i = model.index(0, c);
        EXPECT_EQ(i.data().toString(), QString::fromLatin1(want[c].text)) << c;
        EXPECT_EQ(i.data(Qt::TextAlignmentRole).toInt() == int(Qt::AlignRight | Qt::AlignVCenter), want[c].right) << c;
    }
    // A null amount stays blank.
    lines.Edit();
    lines.FieldByName(QStringLiteral("PRICE"))->Clear();
    lines.Post();
    model.Reload();
    EXPECT_EQ(model.index(0, 2).data().toString(), QString());
}
