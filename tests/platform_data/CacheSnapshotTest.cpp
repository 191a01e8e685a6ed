// A snapshot of cached datasets taken before a write and put back after the
// write failed: whatever the attempt did to the cache (values stamped while
// applying, posts, deletions, a cancel of every change), the master and its
// detail hold again exactly what they held, the edit under way included, and
// the next write stores that.
#include "DataTestCommon.h"

#include "platform/Errors.h"

namespace {

class CacheSnapshot : public DataTest {
protected:
    // A stored sale 1 of lines 1 and 2; in the cache: line 1 changed, line 2
    // deleted, line 3 added, the header renamed, and a header 2 being
    // inserted with a name typed but not posted.
    void SetUp() override {
        db().ExecSQL("insert into T_HEAD (H_STORE, H_NO, H_NAME) values ('01', 1, 'stored')");
        db().ExecSQL("insert into T_LINE (L_STORE, L_NO, L_LINE, L_ITEM, L_QTY) values ('01', 1, 1, 'A1', 1)");
        db().ExecSQL("insert into T_LINE (L_STORE, L_NO, L_LINE, L_ITEM, L_QTY) values ('01', 1, 2, 'B2', 2)");
        l.SetMasterSource(&h, "H_STORE;H_NO", "L_STORE;L_NO");
        h.SetCachedUpdates(true);
        l.SetCachedUpdates(true);
        h.Open();
        l.Open();
        h.Edit();
        h.FieldByName("H_NAME")->SetAsString("renamed");
        h.Post();
        ASSERT_TRUE(l.Locate("L_LINE", 1));
        l.Edit();
        l.FieldByName("L_QTY")->SetAsFloat(5);
        l.Post();
        ASSERT_TRUE(l.Locate("L_LINE", 2));
        l.Delete();
        AddLine(l, 3, "C3", 3);
        l.Edit();
        l.FieldByName("L_ITEM")->SetAsString("typed");
    }

    void ExpectAsBefore() {
        EXPECT_EQ(h.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(h.RecordCount(), 1);
        EXPECT_EQ(h.FieldByName("H_NAME")->AsString(), QStringLiteral("renamed"));
        EXPECT_EQ(h.UpdateStatus(), TUpdateStatus::usModified);
        EXPECT_EQ(h.FieldByName("H_NAME")->OldValue().toString(), QStringLiteral("stored"));
        ASSERT_EQ(l.State(), TDataSetState::dsEdit) << "the edit under way is back";
        EXPECT_EQ(l.FieldByName("L_ITEM")->AsString(), QStringLiteral("typed"));
        EXPECT_EQ(l.FieldByName("L_LINE")->AsInteger(), 3);
        l.Cancel();
        EXPECT_EQ(l.FieldByName("L_ITEM")->AsString(), QStringLiteral("C3"));
        EXPECT_EQ(l.UpdateStatus(), TUpdateStatus::usInserted);
        EXPECT_EQ(l.RecordCount(), 2);
        ASSERT_TRUE(l.Locate("L_LINE", 1));
        EXPECT_DOUBLE_EQ(l.FieldByName("L_QTY")->AsFloat(), 5);
        EXPECT_EQ(l.UpdateStatus(), TUpdateStatus::usModified);
        EXPECT_FALSE(l.Locate("L_LINE", 2)) << "still deleted";
    }
    // The cache written and committed; the stored rows as the cache had them.
    void WriteAndCheckStored() {
        {
            TTransaction tr(db());
            h.ApplyUpdates();
            l.ApplyUpdates();
            tr.Commit();
        }
        h.CommitUpdates();
        l.CommitUpdates();
        EXPECT_EQ(db().SelectValue("select H_NAME from T_HEAD where H_NO = 1").toString(), QStringLiteral("renamed"));
        EXPECT_EQ(Count("T_LINE"), 2);
        EXPECT_DOUBLE_EQ(db().SelectValue("select L_QTY from T_LINE where L_LINE = 1 and L_ITEM = 'A1'").toDouble(), 5);
        EXPECT_DOUBLE_EQ(db().SelectValue("select L_QTY from T_LINE where L_LINE = 3 and L_ITEM = 'C3'").toDouble(), 3);
    }

    std::unique_ptr<TTable> hp = Table("tblHead", "T_HEAD"), lp = Table("tblLine", "T_LINE");
    TTable &h = *hp, &l = *lp;
};

} // namespace

// The attempt posts the edit, stamps values into the rows as they are
// written, writes part of them and then fails; the old way out dropped every
// cached change. The snapshot brings all of it back.
TEST_F(CacheSnapshot, AFailedWriteThatDroppedTheCacheLeavesItAsItWas) {
    const TDataSetSnapshot head = h.TakeSnapshot(), lines = l.TakeSnapshot();
    l.Post();
    AddLine(l, 4, "D4", 4);
    l.OnUpdateRecord = [](TDataSet *ds, TUpdateStatus, QVector<QVariant> &v) {
        v[ds->FieldByName("L_PRICE")->Index()] = 9.5;
    };
    try {
        TTransaction tr(db());
        h.ApplyUpdates();
        l.ApplyUpdates();
        throw EDatabaseError(QStringLiteral("update conflict"));
    } catch (const EDatabaseError &) {
        l.OnUpdateRecord = nullptr;
        l.CancelUpdates();
        h.CancelUpdates();
        h.RestoreSnapshot(head);
        l.RestoreSnapshot(lines);
    }
    EXPECT_EQ(Count("T_LINE"), 2) << "rolled back";
    ExpectAsBefore();
    EXPECT_TRUE(l.Locate("L_LINE", 3));
    EXPECT_TRUE(l.FieldByName("L_PRICE")->IsNull() || l.FieldByName("L_PRICE")->AsFloat() == 0)
        << "nothing stamped by the attempt stays";
    WriteAndCheckStored();
}

// Nothing done between: the restore changes nothing, and a dataset closed in
// between is left closed.
TEST_F(CacheSnapshot, ARestoreWithoutChangesKeepsTheCacheAndLeavesAClosedDataSetClosed) {
    const TDataSetSnapshot head = h.TakeSnapshot(), lines = l.TakeSnapshot();
    h.RestoreSnapshot(head);
    l.RestoreSnapshot(lines);
    ExpectAsBefore();
    l.Close();
    l.RestoreSnapshot(lines);
    EXPECT_FALSE(l.Active());
}
