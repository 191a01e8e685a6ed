/*
 * Lists the picture and video files of a folder and steps through them in turn, and carries the
 * second screen's settings to and from the SECOND_DISPLAY section of an ini file. Restart fills
 * the list that Next walks by index; at its end Next restarts, so files added to the folder appear
 * from the next round on. The settings have two readers: ReadMediaScreenSettings corrects unusable
 * values and resolves paths, while ReadSecondDisplaySetup keeps values as stored, so that
 * WriteSecondDisplaySetup can put them back. ReadNewsLines turns a news file into lines of text.
 */
#include "devices/MediaCycle.h"

#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace devices {

const QString kPictureMasks = QStringLiteral("*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf");
const QString kVideoMasks = QStringLiteral("*.avi;*.mid;*.wmv");

namespace {
const QString kSection = QStringLiteral("SECOND_DISPLAY");
} // namespace

// Returns bare names, without the folder. Each mask becomes an anchored expression, so it must
// match the whole name: "*.jpg" takes "CAT.JPG" but not "cat.jpg.bak". With no masks nothing
// matches and the list is empty.
QStringList ListMediaFiles(const QString &folder, const QString &masks) {
    // The shop copies its pictures from cameras and other systems, whose
    // extensions come in capitals as often as not.
    QList<QRegularExpression> patterns;
    for (const QString &mask : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask.trimmed()),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    // QDir takes an empty path as the current directory, so without this test an unset folder
    // would list whatever the program was started in.
    if (folder.isEmpty()) return names;
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Readable | QDir::Hidden);
    for (const QString &name : all)
        if (std::any_of(patterns.cbegin(), patterns.cend(),
                        [&name](const QRegularExpression &p) { return p.match(name).hasMatch(); }))
            names << name;
    // Names equal but for case fall back to the exact comparison, which gives one fixed order on
    // every reading: "b.jpg", "a.jpg", "A.jpg" become "A.jpg", "a.jpg", "b.jpg".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

void TMediaCycle::Restart() {
    m_index = 0;
    m_files = ListMediaFiles(m_folder, m_masks);
}

// With two files listed, the first two calls give them, the third gives no file but sets reread,
// and the fourth gives the first file of the new list. Each call lists the folder at most once, so
// an empty folder yields a reread turn every time instead of looping here; the caller has to space
// its calls.
TMediaCycle::TTurn TMediaCycle::Next() {
    TTurn turn;
    if (m_index < m_files.size()) {
        turn.file = QDir(m_folder).filePath(m_files[m_index]);
        // A file can vanish after the folder was listed. The turn then says so, and the index
        // still moves on, so a missing file costs one turn and does not hold up the cycle.
        turn.exists = QFileInfo(turn.file).isFile();
        ++m_index;
        return turn;
    }
    Restart();
    turn.reread = true;
    return turn;
}

QString MediaScreenSettingsFile() { return AppFile(QStringLiteral("CdSetup.ini")); }

// Each default is the value the new structure starts with, so a key absent from the file leaves
// its field as it was.
TMediaScreenSettings ReadMediaScreenSettings(const TIniFile &ini) {
    TMediaScreenSettings s;
    auto integer = [&ini](const char *key, int def) {
        return ini.ReadInteger(kSection, QString::fromLatin1(key), def);
    };
    // Zero and negative numbers give the default, as a missing key does: with a default of 10,
    // both 0 and -3 read as 10, while 1 stays 1.
    auto positive = [&](const char *key, int def) {
        const int v = integer(key, def);
        return v >= 1 ? v : def;
    };
    auto flag = [&ini](const char *key, bool def) { return ini.ReadBool(kSection, QString::fromLatin1(key), def); };
    auto text = [&ini](const char *key, const QString &def) {
        return ini.ReadString(kSection, QString::fromLatin1(key), def);
    };
    s.Top = integer("SECOND_DISPLAY_TOP", s.Top);
    s.Left = integer("SECOND_DISPLAY_LEFT", s.Left);
    s.Width = integer("SECOND_DISPLAY_WIDTH", s.Width);
    s.Height = integer("SECOND_DISPLAY_HEIGHT", s.Height);
    s.DetailWidth = integer("PANEL_DETAIL_WIDTH", s.DetailWidth);
    s.MovieWidth = integer("PANEL_MOVIE_WIDTH", s.MovieWidth);
    s.TopHeight = integer("PANEL_TOP_HEIGHT", s.TopHeight);
    s.NewsHeight = integer("PANEL_NEWS_HEIGHT", s.NewsHeight);
    s.ViewPhoto = flag("PANEL_VIEW_PHOTO", s.ViewPhoto);
    s.ViewNews = flag("PANEL_VIEW_NEWS", s.ViewNews);
    s.ViewPicture = flag("PANEL_VIEW_PICTURE", s.ViewPicture);
    s.ViewVideo = flag("PANEL_VIEW_VIDEO", s.ViewVideo);
    s.ColorVideo = integer("PANEL_COLOR_VIDEO", s.ColorVideo);
    s.ColorPicture = integer("PANEL_COLOR_PICTURE", s.ColorPicture);
    s.ColorPhoto = integer("PANEL_COLOR_PHOTO", s.ColorPhoto);
    s.ColorNews = integer("PANEL_COLOR_NEWS", s.ColorNews);
    s.NewsFont = text("PANEL_NEWS_FONTSTYLE", s.NewsFont);
    s.NewsFontColor = integer("PANEL_NEWS_FONTCOLOR", s.NewsFontColor);
    s.NewsFontSize = positive("PANEL_NEWS_FONTSIZE", s.NewsFontSize);
    s.DetailFont = text("PANEL_DETAIL_FONTSTYLE", s.DetailFont);
    s.DetailFontColor = integer("PANEL_DETAIL_FONTCOLOR", s.DetailFontColor);
    s.DetailFontSize = positive("PANEL_DETAIL_FONTSIZE", s.DetailFontSize);
    // HomePath is applied to the configured text and to the default alike.
    s.NewsFile = HomePath(text("NEWS_FILENAME", AppFile(QStringLiteral("Media/News.txt"))));
    s.PictureFolder = HomePath(text("DIRECTORY_PICTURE", AppFile(QStringLiteral("Picture"))));
    // A zero interval would list the folder without pause.
    s.PictureIntervalSeconds = positive("PICTURE_INTERVAL_TIME", s.PictureIntervalSeconds);
    s.VideoFolder = HomePath(text("DIRECTORY_VIDEO", AppFile(QStringLiteral("Video"))));
    s.AutoStart = flag("SD_AUTO_START", s.AutoStart);
    return s;
}

// Writes the screen's position and its panel sizes only; other fields of the layout are ignored,
// so they need not be current.
void WriteMediaScreenLayout(TIniFile &ini, const TMediaScreenSettings &layout) {
    auto put = [&ini](const char *key, int v) { ini.WriteInteger(kSection, QString::fromLatin1(key), v); };
    put("SECOND_DISPLAY_TOP", layout.Top);
    put("SECOND_DISPLAY_LEFT", layout.Left);
    put("SECOND_DISPLAY_WIDTH", layout.Width);
    put("SECOND_DISPLAY_HEIGHT", layout.Height);
    put("PANEL_DETAIL_WIDTH", layout.DetailWidth);
    put("PANEL_MOVIE_WIDTH", layout.MovieWidth);
    put("PANEL_TOP_HEIGHT", layout.TopHeight);
    put("PANEL_NEWS_HEIGHT", layout.NewsHeight);
}

// Here home serves only to build default paths, and configured paths come back as written. The
// interval is not held to a minimum and the font sizes stay text, unlike in
// ReadMediaScreenSettings.
TSecondDisplaySetup ReadSecondDisplaySetup(const TIniFile &ini, const QString &home) {
    TSecondDisplaySetup s;
    auto integer = [&ini](const char *key, int def) {
        return ini.ReadInteger(kSection, QString::fromLatin1(key), def);
    };
    auto flag = [&ini](const char *key, bool def) { return ini.ReadBool(kSection, QString::fromLatin1(key), def); };
    auto text = [&ini](const char *key, const QString &def) {
        return ini.ReadString(kSection, QString::fromLatin1(key), def);
    };
    const QDir dir(home);
    s.AutoStart = flag("SD_AUTO_START", s.AutoStart);
    s.VideoFolder = text("DIRECTORY_VIDEO", dir.filePath(QStringLiteral("Video")));
    s.PictureFolder = text("DIRECTORY_PICTURE", dir.filePath(QStringLiteral("Picture")));
    s.PictureIntervalSeconds = integer("PICTURE_INTERVAL_TIME", s.PictureIntervalSeconds);
    s.NewsFile = text("NEWS_FILENAME", dir.filePath(QStringLiteral("Media/News.txt")));
    s.ViewDetail = flag("PANEL_VIEW_DETAIL", s.ViewDetail);
    s.ViewVideo = flag("PANEL_VIEW_VIDEO", s.ViewVideo);
    s.ViewPicture = flag("PANEL_VIEW_PICTURE", s.ViewPicture);
    s.ViewNews = flag("PANEL_VIEW_NEWS", s.ViewNews);
    s.ViewPhoto = flag("PANEL_VIEW_PHOTO", s.ViewPhoto);
    s.ColorVideo = integer("PANEL_COLOR_VIDEO", s.ColorVideo);
    s.ColorPicture = integer("PANEL_COLOR_PICTURE", s.ColorPicture);
    s.ColorNews = integer("PANEL_COLOR_NEWS", s.ColorNews);
    s.ColorPhoto = integer("PANEL_COLOR_PHOTO", s.ColorPhoto);
    s.NewsFontSize = text("PANEL_NEWS_FONTSIZE", s.NewsFontSize);
    s.DetailFontSize = text("PANEL_DETAIL_FONTSIZE", s.DetailFontSize);
    s.NewsFontColor = integer("PANEL_NEWS_FONTCOLOR", s.NewsFontColor);
    s.DetailFontColor = integer("PANEL_DETAIL_FONTCOLOR", s.DetailFontColor);
    s.NewsFont = text("PANEL_NEWS_FONTSTYLE", s.NewsFont);
    s.DetailFont = text("PANEL_DETAIL_FONTSTYLE", s.DetailFont);
    return s;
}

// The keys match those of ReadSecondDisplaySetup one for one, and a key added to one belongs in
// the other. Defaults taken for missing keys are written out as real values. Position and panel
// sizes are not touched; WriteMediaScreenLayout writes those.
void WriteSecondDisplaySetup(TIniFile &ini, const TSecondDisplaySetup &s) {
    auto integer = [&ini](const char *key, int v) { ini.WriteInteger(kSection, QString::fromLatin1(key), v); };
    auto flag = [&ini](const char *key, bool v) { ini.WriteBool(kSection, QString::fromLatin1(key), v); };
    auto text = [&ini](const char *key, const QString &v) { ini.WriteString(kSection, QString::fromLatin1(key), v); };
    flag("SD_AUTO_START", s.AutoStart);
    text("DIRECTORY_VIDEO", s.VideoFolder);
    text("DIRECTORY_PICTURE", s.PictureFolder);
    integer("PICTURE_INTERVAL_TIME", s.PictureIntervalSeconds);
    text("NEWS_FILENAME", s.NewsFile);
    flag("PANEL_VIEW_DETAIL", s.ViewDetail);
    flag("PANEL_VIEW_VIDEO", s.ViewVideo);
    flag("PANEL_VIEW_PICTURE", s.ViewPicture);
    flag("PANEL_VIEW_NEWS", s.ViewNews);
    flag("PANEL_VIEW_PHOTO", s.ViewPhoto);
    integer("PANEL_COLOR_VIDEO", s.ColorVideo);
    integer("PANEL_COLOR_PICTURE", s.ColorPicture);
    integer("PANEL_COLOR_NEWS", s.ColorNews);
    integer("PANEL_COLOR_PHOTO", s.ColorPhoto);
    text("PANEL_NEWS_FONTSIZE", s.NewsFontSize);
    text("PANEL_DETAIL_FONTSIZE", s.DetailFontSize);
    integer("PANEL_NEWS_FONTCOLOR", s.NewsFontColor);
    integer("PANEL_DETAIL_FONTCOLOR", s.DetailFontColor);
    text("PANEL_NEWS_FONTSTYLE", s.NewsFont);
    text("PANEL_DETAIL_FONTSTYLE", s.DetailFont);
}

// A file that cannot be opened gives an empty list, the same as an empty file.
QStringList ReadNewsLines(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding runs on conversion to QString, so hasError means something only after this
    // assignment; holding the result as auto would delay it.
    QString text = utf8.decode(bytes);
    // Latin-1 has a character for every byte, so this second reading cannot fail. A byte E9
    // followed by "t" is invalid UTF-8 and reads here as "ét".
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    // The pair comes first in the pattern; otherwise each CR LF would count as two breaks and add
    // a blank line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // Drops just the empty piece after a final line break: "A\nB\n" gives A and B, while "A\n\n"
    // keeps one blank line after A.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace devices
