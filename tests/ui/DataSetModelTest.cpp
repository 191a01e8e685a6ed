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
