#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<TMemTable> Lines() {
    auto t = std::make_unique<TMemTable>(QStringLiteral("tblLines"));
    t->FieldDefs = {{"CODE", TFieldType::ftString, 10}, {"QTY", TFieldType::ftInteger, 0}};
    t->AddCalcField(QStringLiteral("TWICE"), TFieldType::ftInteger);
    t->OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("TWICE"))->SetAsInteger(2 * ds->FieldByName(QStringLiteral("QTY"))->AsInteger());
    };
    t->Open();
    return t;
}

void Add(TDataSet &t, const char *code, int qty) {
    t.Append();
    t.FieldByName(QStringLiteral("CODE"))->SetAsString(QString::fromLatin1(code));
    t.FieldByName(QStringLiteral("QTY"))->SetAsInteger(qty);
    t.Post();
}

void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Column texts of every row, "CODE/QTY/TWICE".
QStringList Rows(const TDataSetModel &m) {
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c) cells << m.index(r, c).data().toString();
        rows << cells.join(QLatin1Char('/'));
    }
    return rows;
}

TDataSetModel *Model(TDataSet &t, QObject *parent) {
    auto *m = new TDataSetModel(parent);
    m->SetColumns({{QStringLiteral("CODE"), {}, 0}, {QStringLiteral("QTY"), {}, 0}, {QStringLiteral("TWICE"), {}, 0}});
    m->SetDataSet(&t);
    return m;
}

} // namespace

// A row posted and the next one appended at once (as a part payment leaves
// the tender's rows): the grid shows every posted row, with its calculated
// columns, and the new row below them as the current one, without posting
// it; what is typed into it shows as it is typed.
TEST(DataSetModelInsert, PostedRowsShowWithTheRowBeingAppended) {
    QObject owner;
    auto t = Lines();
    TDataSetModel *m = Model(*t, &owner);
    Add(*t, "1001", 1);
    Add(*t, "1002", 2);
    t->Append();
    Settle();
    ASSERT_EQ(t->State(), TDataSetState::dsInsert) << "reading the rows posted the new one";
    EXPECT_EQ(Rows(*m), (QStringList{"1001/1/2", "1002/2/4", "//0"}));
    EXPECT_EQ(m->CurrentRow(), 2);

    t->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("1003"));
    t->FieldByName(QStringLiteral("QTY"))->SetAsInteger(3);
    Settle();
    EXPECT_EQ(Rows(*m), (QStringList{"1001/1/2", "1002/2/4", "1003/3/6"}));
    ASSERT_EQ(t->State(), TDataSetState::dsInsert);

    t->Cancel();
    Settle();
    EXPECT_EQ(Rows(*m), (QStringList{"1001/1/2", "1002/2/4"}));
    EXPECT_EQ(m->CurrentRow(), 1);
}

// Opening a grid on a table whose first row is being inserted, and on one
// whose row is inserted between others: the rows stand where the table
// will put them, and a click on a row below the new one posts it and goes
// to the record clicked.
TEST(DataSetModelInsert, ARowInsertedBetweenOthersStandsInItsPlace) {
    QObject owner;
    auto t = Lines();
    t->Append();
    TDataSetModel *fresh = Model(*t, &owner);
    EXPECT_EQ(Rows(*fresh), QStringList{"//0"});
    EXPECT_EQ(fresh->CurrentRow(), 0);
    t->Cancel();

    for (const char *code : {"1001", "1002", "1003"}) Add(*t, code, 1);
    t->SetRecNo(2);
    t->Insert();
    t->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("9000"));
    TDataSetModel *m = Model(*t, &owner);
    Settle();
    EXPECT_EQ(Rows(*m), (QStringList{"1001/1/2", "9000//0", "1002/1/2", "1003/1/2"}));
    EXPECT_EQ(m->CurrentRow(), 1);

    m->SetCurrentRow(3);
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("1003"));
    Settle();
    EXPECT_EQ(Rows(*m), (QStringList{"1001/1/2", "9000//0", "1002/1/2", "1003/1/2"}));
    EXPECT_EQ(m->CurrentRow(), 3);
}

// A column given a picture shows its numbers by it, as a grid column's
// display format does; an empty value stays blank, the other columns as
// their fields give them.
TEST(DataSetModelInsert, AColumnsPictureFormatsItsNumbers) {
    QObject owner;
    auto t = Lines();
    Add(*t, "1001", 1);
    TDataSetModel *m = Model(*t, &owner);
    m->SetColumnPicture(QStringLiteral("qty"), QStringLiteral("#,##0.00"));
    t->Append();
    t->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("1002"));
    Settle();
    EXPECT_EQ(Rows(*m), (QStringList{"1001/1.00/2", "1002//0"}));
    t->FieldByName(QStringLiteral("QTY"))->SetAsInteger(1234);
    t->Post();
    Settle();
    EXPECT_EQ(Rows(*m), (QStringList{"1001/1.00/2", "1002/1,234.00/2468"}));
}
