// The second customer screen as the main menu switches it on and off: what
// the till's display routines show on it, the geometry it keeps, the sale it
// follows, and its video cycle over files that play and files that do not.
#include "devices/MediaScreen.h"
#include "devices/forms/dlg_MediaScreen.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lets the screen finish its pending work. processEvents leaves deleteLater requests alone when no
// event loop is running, so they are sent by hand; several rounds are made because handling one
// event can post another.
void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Reads the middle pixel as 0xRRGGBB, with the alpha byte masked off so it compares with plain
// colour numbers. A label without a picture gives 0, the same as black, so the tests use blue, red
// and green.
QRgb CentreOf(const QLabel *label) {
    const QImage image = label->pixmap().toImage();
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

class MediaScreenForm : public ::testing::Test {
protected:
    void SetUp() override {
        m_appPath = SysSettings().Paths.AppPath;
        SysSettings().Paths.AppPath = home.Path() + QLatin1Char('/');
        QDir().mkpath(home.File(QStringLiteral("Picture")));
        QDir().mkpath(home.File(QStringLiteral("Video")));
    }
    // The screen is closed and settled before the path goes back, because closing writes its
    // geometry to CdSetup.ini under the application path.
    void TearDown() override {
        SwitchMediaScreen(false);
        Settle();
        SysSettings().Paths.AppPath = m_appPath;
    }
    // Writes a small picture of one colour and returns its full path. The format is named
    // outright, so the spelling of the extension has no effect on saving; the folder must exist
    // already.
    QString Picture(const QString &name, Qt::GlobalColor colour) const {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = home.File(name);
        image.save(path, "BMP");
        return path;
    }
    // Opens the file anew at each call, so it sees what the screen has just saved. A missing key
    // gives an empty string.
    QString IniValue(const char *key) const {
        return TIniFile(home.File(QStringLiteral("CdSetup.ini")))
            .ReadString(QStringLiteral("SECOND_DISPLAY"), QString::fromLatin1(key), QString());
    }

    TempDir home;
    QString m_appPath;
};

TEST_F(MediaScreenForm, ShowsTheTillsTextsPhotoAndGridUntilClosedAndKeepsItsGeometry) {
    Picture(QStringLiteral("Picture/SLIDE.BMP"), Qt::blue);
    const QString photo = Picture(QStringLiteral("1001.bmp"), Qt::red);
    // One grid column per line, parted by tabs: field, width, title. The width is not in pixels:
    // 20 is expected to become 160 below, 8 for each unit.
    home.Write(QStringLiteral("Media/CDField.txt"), "SDTL_SHORTDESC\t20\tItem\nSDTL_QTY\t5\tQty\n");

    SwitchMediaScreen(true);
    ASSERT_NE(dlgMediaScreen, nullptr);
    // Good only until the screen is switched off and settled; after that the test goes through
    // dlgMediaScreen again.
    TdlgMediaScreen *screen = dlgMediaScreen;
    EXPECT_EQ(&devices::MediaScreen(), static_cast<devices::IMediaScreenView *>(screen));
    Settle();
    // No CdSetup.ini has been written yet, so the size comes from the defaults.
    EXPECT_EQ(screen->size(), QSize(800, 600)) << "the default size";
    EXPECT_EQ(CentreOf(screen->ImagePicture), 0x0000FFu) << "the slide show's picture, its extension in capitals";

    devices::ShowMediaDisplayText(QStringLiteral("MINERAL WATER\r\n  1.50\r\nmore"));
    EXPECT_EQ(screen->RxLabelC1->text(), QStringLiteral("MINERAL WATER"));
    // Only the first line break splits the text. The second label takes all the rest, with its
    // leading spaces and further breaks unchanged.
    EXPECT_EQ(screen->RxLabelC2->text(), QStringLiteral("  1.50\r\nmore"));
    devices::ShowMediaPhoto(photo);
    EXPECT_EQ(CentreOf(screen->ImagePhoto), 0xFF0000u);
    // An empty path clears the photo.
    devices::ShowMediaPhoto(QString());
    EXPECT_TRUE(screen->ImagePhoto->pixmap().isNull());
    // The grid stays hidden until it is asked for; its columns are loaded before it is shown.
    EXPECT_TRUE(screen->DBGrid1->isHidden());
    devices::LoadMediaGridColumns();
    devices::ShowMediaGrid(true);
    EXPECT_FALSE(screen->DBGrid1->isHidden());
    ASSERT_EQ(screen->DBGrid1->model()->columnCount(), 2);
    EXPECT_EQ(screen->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qty"));
    EXPECT_EQ(screen->DBGrid1->columnWidth(0), 160);

    // The cashier moves and sizes the screen and its areas.
    screen->setGeometry(12, 34, 1000, 700);
    // The new window size has to reach the layout before the splitter divides it.
    Settle();
    screen->Splitter1->setSizes({420, 580});
    Settle();
    // QSplitter fits the requested sizes to its handle and to the limits of its panels, so the
    // width really given is read back instead of assuming one of the two numbers.
    const int detail = screen->PanelDetailBG->width();

    SwitchMediaScreen(false);
    Settle();
    EXPECT_EQ(dlgMediaScreen, nullptr);
    // With the screen gone, the display routines must find a view that does nothing, so the till
    // can go on calling them; the text sent further down checks this.
    EXPECT_NE(dynamic_cast<devices::TNullMediaScreenView *>(&devices::MediaScreen()), nullptr)
        << "the screen took itself out as it went";
    EXPECT_EQ(IniValue("SECOND_DISPLAY_WIDTH"), QStringLiteral("1000"));
    EXPECT_EQ(IniValue("SECOND_DISPLAY_HEIGHT"), QStringLiteral("700"));
    EXPECT_EQ(IniValue("SECOND_DISPLAY_LEFT"), QStringLiteral("12"));
    EXPECT_EQ(IniValue("SECOND_DISPLAY_TOP"), QStringLiteral("34"));
    EXPECT_EQ(IniValue("PANEL_DETAIL_WIDTH"), QString::number(detail));
    EXPECT_NO_THROW(devices::ShowMediaDisplayText(QStringLiteral("A\r\nB")));

    // The second opening reads back what the first one saved, so position, size and detail width
    // must all come out as they were left.
    SwitchMediaScreen(true);
    Settle();
    ASSERT_NE(dlgMediaScreen, nullptr);
    EXPECT_EQ(dlgMediaScreen->geometry(), QRect(12, 34, 1000, 700));
    EXPECT_EQ(dlgMediaScreen->PanelDetailBG->width(), detail);
    EXPECT_EQ(dlgMediaScreen->RxLabelC1->text(), QString()) << "a new screen starts empty";
}

// F and 0 both switch an area off. A hidden panel has no useful size of its own, so closing must
// leave the stored 150 and 222 in the file and not write the hidden panel's measure.
TEST_F(MediaScreenForm, AnAreaSwitchedOffIsHiddenAndKeepsItsSize) {
    home.Write(QStringLiteral("CdSetup.ini"), "[SECOND_DISPLAY]\nPANEL_VIEW_NEWS=F\nPANEL_NEWS_HEIGHT=150\n"
                                              "PANEL_VIEW_VIDEO=0\nPANEL_MOVIE_WIDTH=222\n");
    SwitchMediaScreen(true);
    Settle();
    EXPECT_TRUE(dlgMediaScreen->SecretPanelNews->isHidden());
    EXPECT_TRUE(dlgMediaScreen->PanelMovieBG->isHidden());
    EXPECT_FALSE(dlgMediaScreen->ImagePicture->isHidden());
    SwitchMediaScreen(false);
    Settle();
    EXPECT_EQ(IniValue("PANEL_NEWS_HEIGHT"), QStringLiteral("150"));
    EXPECT_EQ(IniValue("PANEL_MOVIE_WIDTH"), QStringLiteral("222"));
}

TEST_F(MediaScreenForm, AVideoThatCannotPlayShowsTheSlideAndTheNextOnePlaysToItsEnd) {
    Picture(QStringLiteral("Picture/slide.bmp"), Qt::green);
    // Plain text under a video name: it matches the mask and sorts before b.AVI, so the first turn
    // is bound to fail.
    home.Write(QStringLiteral("Video/a.avi"), "this is no video\n");
#ifdef POS_HAVE_MULTIMEDIA
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (gst.isEmpty())
        GTEST_SKIP() << "gst-launch-1.0 (gstreamer1.0-tools) is not installed: no test video can be made";
    // Makes a real video of 15 frames, short enough to play to its end within the test. QProcess
    // uses no shell, so each "!" reaches gst-launch as it stands, without quoting.
    QProcess make;
    make.start(gst,
               {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=15"),
                QStringLiteral("!"), QStringLiteral("video/x-raw,width=64,height=48"), QStringLiteral("!"),
                QStringLiteral("jpegenc"), QStringLiteral("!"), QStringLiteral("avimux"), QStringLiteral("!"),
                QStringLiteral("filesink"), QStringLiteral("location=") + home.File(QStringLiteral("Video/b.AVI"))});
    ASSERT_TRUE(make.waitForFinished(30000)) << "gst-launch-1.0 did not finish";
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const bool playable = true;
#else
    // Without multimedia support nothing can play, so a stub file is enough and both turns are
    // expected to end as not played.
    home.Write(QStringLiteral("Video/b.AVI"), "RIFF");
    const bool playable = false;
#endif

    SwitchMediaScreen(true);
    TdlgMediaScreen *screen = dlgMediaScreen;
    bool stillShownAtFailure = false;
    // The still has to be checked inside the signal: by the time the wait below returns, the next
    // video may have taken its place.
    QObject::connect(screen, &TdlgMediaScreen::VideoOver, screen, [&](const QString &, bool played) {
        if (!played)
            stillShownAtFailure =
                screen->PanelMovie->currentWidget() == screen->MovieStill && CentreOf(screen->MovieStill) == 0x00FF00u;
    });
    // The spy counts only from here, and no events are run between opening the screen and this
    // line; a Settle in between could let the turn of a.avi end unseen and shift the indexes
    // below.
    QSignalSpy over(screen, &TdlgMediaScreen::VideoOver);
    // Runs the event loop until two turns have ended, for at most 20 seconds. More than two may
    // have been counted, so only the first two are looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return over.count() >= 2; }, 20000)) << "video turns ended: " << over.count();
    EXPECT_EQ(QFileInfo(over[0][0].toString()).fileName(), QStringLiteral("a.avi"));
    EXPECT_FALSE(over[0][1].toBool());
    EXPECT_TRUE(stillShownAtFailure) << "the video area shows the slide show's picture";
    EXPECT_EQ(QFileInfo(over[1][0].toString()).fileName(), QStringLiteral("b.AVI"));
    EXPECT_EQ(over[1][1].toBool(), playable) << "played to its end";
}

// Stands outside the fixture, because the till harness sets up its own surroundings; the test
// therefore has to close the screen itself.
TEST(MediaScreenSale, FollowsTheBoundSalesLinesAndTotals) {
    TillHarness till(TillOptions().DemoCashier());
    TdmKELV &sale = till.CreateSale();
    till.StartSale();
    till.AddLine(QStringLiteral("1001"), 2, 1.50);
    till.TotalFromLines();
    BindMediaScreenSale({&sale.TblSalesDtl, &sale.tblSales}); // the sales screen opens before the second screen
    SwitchMediaScreen(true);
    Settle();
    ASSERT_NE(dlgMediaScreen, nullptr);
    TdlgMediaScreen *screen = dlgMediaScreen;
    // Reads the total afresh at each call and formats it with the till's amount picture, so the
    // same check serves before and after the second line.
    auto gross = [&] {
        return FormatFloat(SysSettings().Formats.AmtPicture,
                           sale.tblSales.FieldByName(QStringLiteral("TotalGross"))->AsFloat());
    };
    EXPECT_EQ(screen->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(screen->dbtGrossSales->text(), gross());

    // No new binding is made here: the open screen has to notice the added line and the new total
    // through the datasets it already has.
    till.AddLine(QStringLiteral("1002"), 1, 3.20);
    till.TotalFromLines();
    Settle();
    EXPECT_EQ(screen->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(screen->dbtGrossSales->text(), gross());
    // Guards the comparison above, which would also hold if both sides showed a total of zero.
    EXPECT_NE(sale.tblSales.FieldByName(QStringLiteral("TotalGross"))->AsFloat(), 0.0);
    EXPECT_FALSE(screen->dbtSubTotal->text().isEmpty());

    // An empty binding lets go of both datasets. The grid loses its rows and the total turns
    // blank, not zero.
    BindMediaScreenSale({}); // the sales screen closes
    Settle();
    EXPECT_EQ(screen->DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(screen->dbtGrossSales->text(), QString());
    // Closed while the till and its sale still exist, as both are destroyed at the end of this
    // function.
    SwitchMediaScreen(false);
    Settle();
}

} // namespace
