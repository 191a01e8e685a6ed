// Parts of the lines kept from one walk to the next: whatever happened to
// the records in between, a walk hands the parts a reading of every record
// gives, in the order shown, and reads only the records that changed.
#include "sale/KeptLineParts.h"

#include "platform/data/Field.h"

#include <QStringList>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TMemTable> Lines() {
    auto t = std::make_unique<TMemTable>(QStringLiteral("tblLines"));
    t->FieldDefs = {{"CODE", TFieldType::ftString, 10}, {"QTY", TFieldType::ftFloat}};
    t->CreateDataSet();
    return t;
}

void Add(TDataSet &t, const QString &code, double qty) {
    t.Append();
    t.FieldByName("CODE")->SetAsString(code);
    t.FieldByName("QTY")->SetAsFloat(qty);
    t.Post();
}

QString Part(TDataSet &t) {
    return t.FieldByName("CODE")->AsString() + QLatin1Char('x') + QString::number(t.FieldByName("QTY")->AsFloat());
}

// Every record read, as a walk without kept parts sees them.
QStringList Fresh(TDataSet &t) {
    // The loop leaves the table at its end, so a caller that cares about the position has to check
    // it before calling this.
    QStringList all;
    for (t.First(); !t.Eof(); t.Next()) all << Part(t);
    return all;
}

struct Change {
    const char *name;
    std::function<void(TDataSet &)> apply;
    // A negative number means the count is not checked, only that the walk hands the right parts.
    int reads; // records read again by the next walk
};

void Edit(TDataSet &t, int recNo, double qty) {
    t.SetRecNo(recNo);
    t.Edit();
    t.FieldByName("QTY")->SetAsFloat(qty);
    t.Post();
}

} // namespace

TEST(KeptLineParts, AWalkHandsWhatEveryRecordReadsAndReadsOnlyTheChangedOnes) {
    auto t = Lines();
    for (int i = 1; i <= 6; ++i) Add(*t, QStringLiteral("C%1").arg(i), i);
    // The changes build on one another: each works on the table as the one before left it, so
    // record numbers and expected reads depend on the order of this list.
    const std::vector<Change> changes = {
        {"nothing", [](TDataSet &) {}, 0},
        {"a quantity added to a line", [](TDataSet &l) { Edit(l, 6, 7); }, 1},
        {"a line posted unchanged",
         [](TDataSet &l) {
             // A post that alters no value must not count as a change, so the next walk reads
             // nothing.
             l.SetRecNo(2);
             l.Edit();
             l.Post();
         },
         0},
        {"an edit cancelled",
         [](TDataSet &l) {
             l.SetRecNo(3);
             l.Edit();
             l.FieldByName("QTY")->SetAsFloat(30);
             l.Cancel();
         },
         0},
        {"a line added", [](TDataSet &l) { Add(l, "C7", 7); }, 1},
        {"the last line deleted",
         [](TDataSet &l) {
             l.Last();
             l.Delete();
         },
         0},
        {"a line in the middle deleted",
         [](TDataSet &l) {
             // The third of C1 to C6 goes. C4, C5 and C6 each move up one place and are read
             // again, hence 3 reads, while C1 and C2 stay kept.
             l.SetRecNo(3);
             l.Delete();
         },
         3},
        {"a line inserted in the middle",
         [](TDataSet &l) {
             l.SetRecNo(2);
             l.Insert();
             l.FieldByName("CODE")->SetAsString("N1");
             l.FieldByName("QTY")->SetAsFloat(0.1);
             l.Post();
         },
         -1},
        {"two lines changed",
         [](TDataSet &l) {
             // Both edits happen before the next walk, which has to pick up the two records
             // together and leave the other four alone.
             Edit(l, 1, 0.3);
             Edit(l, 4, 0.7);
         },
         2},
        {"the lines in another order", [](TDataSet &l) { l.SetIndexFieldNames("QTY"); }, -1},
        {"the lines narrowed by a filter", [](TDataSet &l) { l.SetFilter("QTY > 1"); }, -1},
        {"the filter off", [](TDataSet &l) { l.SetFilter(QString(), false); }, -1},
        {"every line emptied", [](TDataSet &l) { static_cast<TMemTable &>(l).EmptyDataSet(); }, 0},
        {"a first line again", [](TDataSet &l) { Add(l, "C1", 1); }, 1},
    };
    TKeptLineParts<QString> kept;
    int reads = 0;
    // The first callback reads the current record and counts it; the second receives a part,
    // whether just read or kept. The count therefore shows how much was really read, and the list
    // what was handed out.
    auto walk = [&](uint64_t key) {
        QStringList handed;
        kept.Walk(
            *t, key,
            [&] {
                ++reads;
                return Part(*t);
            },
            [&](const QString &part) { handed << part; });
        return handed;
    };
    EXPECT_EQ(walk(1), Fresh(*t));
    EXPECT_EQ(reads, 6);
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        c.apply(*t);
        // The walk starts from a known record, so that a moved cursor shows up below. An empty
        // table has no record to stand on and reports 0.
        t->SetRecNo(1);
        reads = 0;
        const QStringList handed = walk(1);
        EXPECT_EQ(t->RecNo(), t->IsEmpty() ? 0 : 1) << "the position stays";
        EXPECT_EQ(handed, Fresh(*t));
        if (c.reads >= 0) {
            EXPECT_EQ(reads, c.reads);
        }
    }
    // Another key reads every line again; forgetting does too.
    reads = 0;
    // The table is unchanged since the last walk, so only the new key can cause this reading.
    EXPECT_EQ(walk(2), Fresh(*t));
    EXPECT_EQ(reads, t->RecordCount());
    kept.Forget();
    reads = 0;
    EXPECT_EQ(walk(2), Fresh(*t));
    EXPECT_EQ(reads, t->RecordCount());
}
