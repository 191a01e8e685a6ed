#pragma once
// What the second customer screen shows for advertising, decided without its
// window: the settings of CdSetup.ini [SECOND_DISPLAY], the pictures and
// videos of their folders, the order they take turns in, and the news lines.
//
// A folder is listed again only when its list has been gone through, so a
// file added in the middle of a round shows from the next round on, and a
// file removed in the middle of a round is passed over at its turn.
#include <QString>
#include <QStringList>

class TIniFile;

namespace devices {

// The files each list takes, ";" between masks; letters in any case match
// ("Photo.JPG" is a picture).
extern const QString kPictureMasks;
extern const QString kVideoMasks;

// Names (not paths) of the folder's files that match one of the masks, in
// name order ignoring case. A missing folder has none.
QStringList ListMediaFiles(const QString &folder, const QString &masks);

class TMediaCycle {
public:
    explicit TMediaCycle(const QString &masks) : m_masks(masks) {}

    struct TTurn {
        QString file;        // full path of the file whose turn it is; empty at the end of a round
        bool exists = false; // the file is still there
        bool reread = false; // the round is over: the folder was listed again and the next turn starts it
    };

    void SetFolder(const QString &folder) { m_folder = folder; }
    QString Folder() const { return m_folder; }
    // First turn next, the folder listed afresh.
    void Restart();
    TTurn Next();

    const QStringList &Files() const { return m_files; }
    int Index() const { return m_index; }

private:
    QString m_masks, m_folder;
    QStringList m_files;
    int m_index = 0;
};

struct TMediaScreenSettings {
    int Top = 0, Left = 0, Width = 800, Height = 600;
    int DetailWidth = 329, MovieWidth = 497, TopHeight = 385, NewsHeight = 176;
    bool ViewPhoto = true, ViewNews = true, ViewPicture = true, ViewVideo = true;
    // Colour numbers as stored (blue in the third byte, red in the first).
    int ColorVideo = 0, ColorPicture = 0, ColorPhoto = 0, ColorNews = 0;
    QString NewsFont = QStringLiteral("Tahoma");
    int NewsFontColor = 0, NewsFontSize = 16;
    QString DetailFont = QStringLiteral("Tahoma");
    int DetailFontColor = 0, DetailFontSize = 12;
    QString NewsFile, PictureFolder, VideoFolder; // paths as the program uses them
    int PictureIntervalSeconds = 3;
    bool AutoStart = false; // the screen is switched on when the main menu first shows
};

// CdSetup.ini in the program folder.
QString MediaScreenSettingsFile();
// [SECOND_DISPLAY]: a missing or unreadable value takes its default; so do a
// picture interval and font sizes below 1, with which nothing could be shown.
// Folder and file names relative to the program folder are taken against it.
TMediaScreenSettings ReadMediaScreenSettings(const TIniFile &ini);
// The screen's place and size and its four area sizes, as FormClose keeps them.
void WriteMediaScreenLayout(TIniFile &ini, const TMediaScreenSettings &layout);

// [SECOND_DISPLAY] as the POS setup edits it: texts as stored. An absent key
// shows what the screen would take for it, so a setup confirmed unchanged
// leaves the screen as it was.
struct TSecondDisplaySetup {
    bool AutoStart = false;
    QString VideoFolder, PictureFolder, NewsFile;
    int PictureIntervalSeconds = 3;
    bool ViewDetail = true, ViewVideo = true, ViewPicture = true, ViewNews = true, ViewPhoto = true;
    int ColorVideo = 0, ColorPicture = 0, ColorNews = 0, ColorPhoto = 0;
    QString NewsFontSize = QStringLiteral("16"), DetailFontSize = QStringLiteral("12");
    int NewsFontColor = 0, DetailFontColor = 0;
    QString NewsFont = QStringLiteral("Tahoma"), DetailFont = QStringLiteral("Tahoma");
    bool operator==(const TSecondDisplaySetup &) const = default;
};

// home: the program folder, under which the default folders and news file lie.
TSecondDisplaySetup ReadSecondDisplaySetup(const TIniFile &ini, const QString &home);
// Every key of the setup; the screen's place and sizes stay as they are.
void WriteSecondDisplaySetup(TIniFile &ini, const TSecondDisplaySetup &setup);

// The ticker's lines: the file's lines (UTF-8, else Latin-1), none when the
// file is missing or empty.
QStringList ReadNewsLines(const QString &file);

} // namespace devices
