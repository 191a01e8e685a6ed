// The item photo of the touch layout: the current line's item shows its
// photo with DISPLAY ITEM PHOTO on, and a touch on it shows it enlarged.
#include "support/ScreenFormFixture.h"

#include "platform/data/Database.h"
#include "screen/forms/dlg_TSPicture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

class ItemPhotoForm : public ScreenFormFixture {
protected:
    bool Touch() const override { return true; }
    void BeforeForm() override {
        SysSettings().Paths.KelvIniFile->WriteBool(QStringLiteral("FRONT POS SETTING"),
                                                   QStringLiteral("DISPLAY ITEM PHOTO"), true);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        TDatabase::FindByAlias(QStringLiteral("dbGavApp"))
            ->ExecSQL(QStringLiteral("update MAS_STOCK set M_PHOTO = ? where M_PLULINKID = '1001-1001'"), {png});
    }
};

TEST_F(ItemPhotoForm, TheLinesItemShowsItsPhotoAndATouchEnlargesIt) {
    Scan(QStringLiteral("9555000010029")); // bread: no photo
    EXPECT_TRUE(form->imTS_Item->pixmap().isNull());
    Scan(QStringLiteral("9555000010012")); // water: a blue picture
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    ASSERT_FALSE(form->imTS_Item->pixmap().isNull());
    EXPECT_EQ(form->imTS_Item->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));

    QSize enlarged;
    ModalAnswer<TdlgTSPicture> answer([&](TdlgTSPicture &dlg) {
        enlarged = dlg.Image1->pixmap().size();
        dlg.btnClose->click();
    });
    QTest::mouseClick(form->imTS_Item, Qt::LeftButton);
    Settle();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(enlarged, QSize(40, 30));
}

// The photo goes with the last line: voiding it leaves both layouts' pictures
// empty.
TEST_F(ItemPhotoForm, VoidingTheLastLineClearsThePhoto) {
    Scan(QStringLiteral("9555000010012")); // water: a blue picture
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    ASSERT_FALSE(form->imTS_Item->pixmap().isNull());
    ASSERT_TRUE(form->RunAction(QStringLiteral("Void Item")));
    Settle();
    ASSERT_EQ(Lines().RecordCount(), 0) << Messages().toStdString();
    EXPECT_TRUE(form->imTS_Item->pixmap().isNull());
    EXPECT_TRUE(form->imItem->pixmap().isNull());
}

} // namespace
