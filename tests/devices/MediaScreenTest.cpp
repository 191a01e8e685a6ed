// The second customer screen's parts that the till feeds: the sales grid's
// columns from the column file, the item photo, and nothing at all while no
// second screen is shown.
#include "RecordingMediaView.h"
#include "devices/MediaScreen.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace devices;

namespace {

// Checks what the till feeds the second customer screen. The column tests write a tab-separated
// file into the temporary folder and inspect the list read back from it. The others call the
// display functions and look at what a RecordingMediaView noted; its lifetime decides where those
// calls land. That registration is shared by the whole process, so the checks for the null view
// need earlier recorders to be gone.
class MediaScreenTest : public ::testing::Test {
protected:
    TempDir dir;
};

} // namespace

TEST_F(MediaScreenTest, ColumnFileGivesItsColumnsInFileOrder) {
    const QString file = dir.Write(QStringLiteral("CDField.txt"), "SDTL_SHORTDESC\t20\tDescription\r\n"
                                                                  "SDTL_QTY\t5\tQty\r\n"
                                                                  "SDTL_NETPRICE\t10\n");
    const QList<TMediaGridColumn> c = ReadMediaGridColumns(file);
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0].field, QStringLiteral("SDTL_SHORTDESC"));
    // A width in the file comes back eight times as large: 20 gives 160, and 5 gives 40 below.
    EXPECT_EQ(c[0].width, 160);
    EXPECT_EQ(c[0].title, QStringLiteral("Description"));
    EXPECT_EQ(c[1].field, QStringLiteral("SDTL_QTY"));
    EXPECT_EQ(c[1].width, 40);
    EXPECT_EQ(c[2].field, QStringLiteral("SDTL_NETPRICE"));
    EXPECT_EQ(c[2].title, QString()) << "a missing field is empty";
}

TEST_F(MediaScreenTest, ColumnWithoutAWholeNumberWidthIsLeftOut) {
    // The bad row is dropped, not kept with some default width, and the valid row after it still
    // counts.
    const QString file = dir.Write(QStringLiteral("CDField.txt"), "SDTL_QTY\twide\tQty\nSDTL_DESC\t3\tDesc\n");
    const QList<TMediaGridColumn> c = ReadMediaGridColumns(file);
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].field, QStringLiteral("SDTL_DESC"));
}

TEST_F(MediaScreenTest, MissingOrEmptyColumnFileLeavesNoColumns) {
    EXPECT_TRUE(ReadMediaGridColumns(dir.File(QStringLiteral("none.txt"))).isEmpty());
    EXPECT_TRUE(ReadMediaGridColumns(dir.Write(QStringLiteral("empty.txt"), "")).isEmpty());
}

TEST_F(MediaScreenTest, PhotoThatIsMissingOrBlankClearsThePicture) {
    RecordingMediaView screen;
    const QString photo = dir.Write(QStringLiteral("1001.jpg"), "jpeg");
    ShowMediaPhoto(photo);
    ShowMediaPhoto(dir.File(QStringLiteral("1002.jpg")));
    ShowMediaPhoto(QStringLiteral("  "));
    // A missing file and a blank name still reach the view, as an empty string, so the previous
    // photo does not stay up.
    EXPECT_EQ(screen.photos, (QStringList{photo, QString(), QString()}));
}

TEST_F(MediaScreenTest, WithoutASecondScreenNothingHappens) {
    EXPECT_NE(dynamic_cast<TNullMediaScreenView *>(&MediaScreen()), nullptr);
    EXPECT_NO_THROW(ShowMediaDisplayText(QStringLiteral("A\r\nB")));
    EXPECT_NO_THROW(ShowMediaPhoto(QStringLiteral("x.jpg")));
    EXPECT_NO_THROW(LoadMediaGridColumns());
    EXPECT_NO_THROW(ShowMediaGrid(true));
}

TEST_F(MediaScreenTest, ScreenThatGoesTakesItsViewWithItButLeavesANewerOne) {
    // Held by pointer so that it can end before the newer screen, against the usual reverse order
    // of locals.
    auto first = std::make_unique<RecordingMediaView>();
    {
        RecordingMediaView second;
        ShowMediaDisplayText(QStringLiteral("A\r\nB"));
        EXPECT_EQ(second.texts, QStringList{QStringLiteral("A|B")});
        first.reset(); // the older screen goes while the newer one is shown
        ShowMediaGrid(false);
        EXPECT_EQ(second.grid, QList<bool>{false});
    }
    // With the newer view gone too, the null view is back, not the older one that was already
    // destroyed.
    EXPECT_NE(dynamic_cast<TNullMediaScreenView *>(&MediaScreen()), nullptr);
}
