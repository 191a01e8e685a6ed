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
    } cases[] = {{"SDTL_PLUNO", 0}, {"sdtl_pluno", 0},   {"Sdtl_MixMatch", 1}, {"SDTL_MIXMATCH", 1},
                 {"SDTL_QTY", 2},   {"sdtl_qty", 2},     {"Sdtl_Qty", 2},      {"SDTL_NETPRICE", -1},
                 {"", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(model.ColumnOfField(QString::fromLatin1(c.name)), c.column) << c.name;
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
