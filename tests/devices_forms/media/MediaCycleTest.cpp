// The second screen's advertising rounds: which picture and which video take
// the next turn as the folders change under them, and the screen's settings
// when CdSetup.ini is damaged.
#include "devices/MediaCycle.h"
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace devices;

namespace {

// A turn written short: the file's name, "-name" for a listed file that is
// gone, "*" for the end of a round.
QString Describe(const TMediaCycle::TTurn &t) {
    // The end of a round is tested first, so the file and the exists flag of such a turn never
    // reach the text.
    if (t.reread) return QStringLiteral("*");
    const QString name = QFileInfo(t.file).fileName();
    return t.exists ? name : QStringLiteral("-") + name;
}

// Gives each test its own application folder with an empty Picture folder in it. The helpers are
// public because the change functions in the table below reach them through a plain MediaCycleTest
// reference, which protected access would not allow.
class MediaCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings outlive the test, so the old path is kept here and put back in TearDown;
        // otherwise later tests would look in a temporary folder that is gone.
        m_appPath = SysSettings().Paths.AppPath;
        SysSettings().Paths.AppPath = home.Path() + QLatin1Char('/');
        QDir().mkpath(Folder());
    }
    void TearDown() override { SysSettings().Paths.AppPath = m_appPath; }

public:
    QString Folder() const { return home.File(QStringLiteral("Picture")); }
    void Put(const QString &name) const { home.Write(QStringLiteral("Picture/") + name, "x"); }
    void Remove(const QString &name) const { QFile::remove(home.File(QStringLiteral("Picture/") + name)); }
    // Takes the next n turns from the cycle. It does not restart it, so a second call goes on
    // where the first one stopped.
    QStringList Turns(TMediaCycle &cycle, int n) const {
        QStringList out;
        for (int i = 0; i < n; ++i) out << Describe(cycle.Next());
        return out;
    }

protected:
    TempDir home;
    QString m_appPath;
};

// The expected lists are sorted without regard to case: Photo.JPG comes after g.wmf, where a plain
// byte order would put it first. A name without a dot ("jpg") matches nothing, and i.mpg is in
// neither list.
TEST_F(MediaCycleTest, MasksMatchLettersInAnyCase) {
    for (const char *name : {"Photo.JPG", "b.jpeg", "c.Gif", "d.BMP", "e.ico", "f.EMF", "g.wmf", "notes.txt", "jpg",
                             "Clip.AVI", "song.Mid", "h.WMV", "i.mpg"})
        Put(QString::fromLatin1(name));
    // A folder whose name fits the mask must not be listed as a picture.
    QDir().mkpath(home.File(QStringLiteral("Picture/folder.jpg")));
    EXPECT_EQ(ListMediaFiles(Folder(), kPictureMasks),
              (QStringList{"b.jpeg", "c.Gif", "d.BMP", "e.ico", "f.EMF", "g.wmf", "Photo.JPG"}));
    EXPECT_EQ(ListMediaFiles(Folder(), kVideoMasks), (QStringList{"Clip.AVI", "h.WMV", "song.Mid"}));
    EXPECT_TRUE(ListMediaFiles(home.File(QStringLiteral("none")), kPictureMasks).isEmpty());
}

TEST_F(MediaCycleTest, TurnsOverEmptyOneAndChangedFolders) {
    struct Case {
        const char *name;
        QStringList before;                           // files when the cycle starts
        // Empty when the case changes nothing.
        std::function<void(MediaCycleTest &)> change; // done after the first two turns
        QStringList turns;                            // eight turns
    };
    const std::vector<Case> cases = {
        {"empty folder: every turn lists it again", {}, nullptr, {"*", "*", "*", "*", "*", "*", "*", "*"}},
        {"one picture stays, a listing between its turns",
         {"a.jpg"},
         nullptr,
         {"a.jpg", "*", "a.jpg", "*", "a.jpg", "*", "a.jpg", "*"}},
        {"a file added mid-round shows from the next round; one removed is passed over",
         {"a.jpg", "b.jpg", "c.jpg"},
         [](MediaCycleTest &t) {
             // c.jpg is already in the running round's list, so its turn still comes, marked as
             // gone. B2.JPG waits for the new listing, where it sorts after b.jpg because the dot
             // comes before the digit 2.
             t.Remove(QStringLiteral("c.jpg"));
             t.Put(QStringLiteral("B2.JPG"));
         },
         {"a.jpg", "b.jpg", "-c.jpg", "*", "a.jpg", "b.jpg", "B2.JPG", "*"}},
        {"a folder emptied mid-round",
         {"a.jpg", "b.jpg"},
         [](MediaCycleTest &t) {
             // Both files have had their turn by now, so no "-" entry appears: the round ends, and
             // each later turn finds the folder empty again.
             t.Remove(QStringLiteral("a.jpg"));
             t.Remove(QStringLiteral("b.jpg"));
         },
         {"a.jpg", "b.jpg", "*", "*", "*", "*", "*", "*"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so files left by the case before, such as B2.JPG, have to
        // go first.
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        for (const QString &f : c.before) Put(f);
        TMediaCycle cycle(kPictureMasks);
        // The files must be in place before these two calls: the first turn is expected to be
        // a.jpg and not a new listing.
        cycle.SetFolder(Folder());
        cycle.Restart();
        QStringList turns = Turns(cycle, 2);
        // Calling an empty std::function throws, hence the test.
        if (c.change) c.change(*this);
        turns << Turns(cycle, 6);
        EXPECT_EQ(turns, c.turns);
    }
}

TEST_F(MediaCycleTest, AMissingVideoIsPassedOverAndTheCycleGoesOn) {
    Put(QStringLiteral("a.avi"));
    Put(QStringLiteral("b.avi"));
    TMediaCycle videos(kVideoMasks);
    videos.SetFolder(Folder());
    videos.Restart();
    // Removed only after Restart, so the list still names it: the first round gives -a.avi and
    // b.avi, and the next listing has b.avi alone.
    Remove(QStringLiteral("a.avi"));
    EXPECT_EQ(Turns(videos, 4), (QStringList{"-a.avi", "b.avi", "*", "b.avi"}));
}

// Each value is judged by itself: a bad one falls back to its default while good ones beside it in
// the same section are kept.
TEST_F(MediaCycleTest, DamagedSettingsTakeTheirDefaults) {
    const QString file = home.Write(QStringLiteral("CdSetup.ini"), "[SECOND_DISPLAY]\n"
                                                                   "SECOND_DISPLAY_WIDTH=wide\n"
                                                                   "SECOND_DISPLAY_HEIGHT=1024\n"
                                                                   "PANEL_VIEW_NEWS=perhaps\n"
                                                                   "PANEL_VIEW_VIDEO=F\n"
                                                                   "PANEL_COLOR_NEWS=$00FF0000\n"
                                                                   "PANEL_NEWS_FONTSIZE=0\n"
                                                                   "PICTURE_INTERVAL_TIME=-2\n"
                                                                   "DIRECTORY_VIDEO=Media\\Clips\n");
    const TMediaScreenSettings s = ReadMediaScreenSettings(TIniFile(file));
    // "wide" is no number, so the width is the default 800, while the valid height 1024 on the
    // next line stands.
    EXPECT_EQ(s.Width, 800);
    EXPECT_EQ(s.Height, 1024);
    // "perhaps" is neither yes nor no and leaves the area switched on; F switches the video area
    // off.
    EXPECT_TRUE(s.ViewNews);
    EXPECT_FALSE(s.ViewVideo);
    // The dollar sign marks a hexadecimal number.
    EXPECT_EQ(s.ColorNews, 0xFF0000);
    // Zero and negative numbers parse well but are out of range: font size 0 becomes 16 and
    // interval -2 becomes 3.
    EXPECT_EQ(s.NewsFontSize, 16);
    EXPECT_EQ(s.PictureIntervalSeconds, 3);
    // The backslash in the file becomes a slash, and the relative folder is taken from the
    // application path.
    EXPECT_EQ(s.VideoFolder, home.File(QStringLiteral("Media/Clips")));
    // From here on the keys are absent from the file, so these are plain defaults.
    EXPECT_EQ(s.PictureFolder, home.File(QStringLiteral("Picture")));
    EXPECT_EQ(s.NewsFile, home.File(QStringLiteral("Media/News.txt")));
    EXPECT_EQ(s.DetailWidth, 329);
    EXPECT_FALSE(s.AutoStart);
}

} // namespace
