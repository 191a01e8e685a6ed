#pragma once
// The second customer screen: a borderless window for a monitor facing the
// customer. The two customer-display lines in large type and the shop's logo
// across the top; the sale's lines and totals on the left; a picture slide
// show and a video cycle upper right; the photo of the item just sold and a
// news ticker lower right. Layout, folders and colours come from CdSetup.ini
// [SECOND_DISPLAY]; the area sizes the cashier drags are kept there when the
// screen closes.
//
// While it exists it is the view of the till's display routines (devices::
// MediaScreen()); it frees itself on closing and takes itself out.
//
// Videos play through Qt Multimedia where the program was built with it. A
// video that cannot play, or any video without it, leaves the video area
// showing the slide show's current picture, and the cycle goes on.
#include "devices/MediaCycle.h"
#include "devices/MediaScreen.h"

#include <QPixmap>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTimer;
class TDataSet;
class TDataSetModel;
class TIniFile;
#ifdef POS_HAVE_MULTIMEDIA
class QMediaPlayer;
class QVideoWidget;
#endif

// The sale whose lines and totals the screen shows: its lines, as the grid
// shows them, and its header, whose TotalGross, SALES_SUMDISCBYMNY and
// GrossPlusTaxAmt are the gross, the discount and the subtotal. The sale
// that owns them gives them; {} is no sale.
struct TMediaScreenSale {
    TDataSet *Lines = nullptr;
    TDataSet *Header = nullptr;
};

// A panel that scrolls its lines upward once when made active, then stands
// empty and inactive until it is given lines again.
class TSecretPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSecretPanel(QWidget *parent = nullptr);
    void SetLines(const QStringList &lines);
    QStringList Lines() const { return m_lines; }
    void SetActive(bool on);
    bool Active() const { return m_active; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Step();
    QStringList m_lines;
    bool m_active = false;
    int m_offset = 0;
    QTimer *m_scroll = nullptr;
};

class TdlgMediaScreen : public QWidget, public devices::IMediaScreenView {
    Q_OBJECT
public:
    explicit TdlgMediaScreen(QWidget *parent = nullptr);
    ~TdlgMediaScreen() override;

    // Starts the slide show and the video cycle, places and sizes the screen
    // and its areas by the settings and shows it (not modal).
    void ShowOnSecondMonitor();
    // Visibility of the areas, colours and fonts from the settings as they
    // now stand.
    void ApplyPanelSettings();
    // Called by the sales screen as it opens; nothing to do.
    void ResetForSale() {}

    // The sale whose lines and totals the screen shows; {} shows none. Its
    // data sets must stay until they are unbound.
    void BindSale(const TMediaScreenSale &sale);

    // The components the till and the tests reach by name.
    QWidget *PanelCdBG = nullptr, *PanelCd = nullptr, *PanelDetailBG = nullptr, *Panel3TopBG = nullptr,
            *Panel2TopBG = nullptr, *PanelMovieBG = nullptr;
    QLabel *RxLabelC1 = nullptr, *RxLabelC2 = nullptr, *ImageCDLogo = nullptr;
    QTableView *DBGrid1 = nullptr;
    QLabel *dbtGrossSales = nullptr, *dbtDiscount = nullptr, *dbtSubTotal = nullptr;
    QLabel *ImagePicture = nullptr, *ImagePhoto = nullptr;
    // The video's surface; its second page shows the slide show's picture
    // while no video plays.
    QStackedWidget *PanelMovie = nullptr;
    QLabel *MovieStill = nullptr;
    QProgressBar *ProgressBarMovie = nullptr;
    QPushButton *btnNext = nullptr;
    TSecretPanel *SecretPanelNews = nullptr;
    QSplitter *Splitter1 = nullptr, *Splitter2 = nullptr, *Splitter3 = nullptr, *Splitter4 = nullptr,
              *Splitter5 = nullptr;
    QTimer *TimerNews = nullptr, *TimerPicture = nullptr, *TimerMovie = nullptr, *TimerProgress = nullptr;
#ifdef POS_HAVE_MULTIMEDIA
    QMediaPlayer *MediaPlayer = nullptr;
    QVideoWidget *VideoSurface = nullptr;
#endif

    const devices::TMediaCycle &Pictures() const { return m_pictures; }
    const devices::TMediaCycle &Videos() const { return m_videos; }
    // The video now playing (empty when none).
    QString CurrentVideo() const { return m_currentVideo; }

    // One turn of each cycle, as its timer takes it.
    void NextPicture();
    void NextVideo();
    void NewsTick();

    // ---- the view of the display routines
    void ShowDisplayText(const QString &line1, const QString &line2) override;
    void ShowPhoto(const QString &file) override;
    void SetGridColumns(const QList<devices::TMediaGridColumn> &columns) override;
    void ShowGrid(bool visible) override;

signals:
    // A video's turn ended: played to its end, or given up because it could
    // not be played.
    void VideoOver(const QString &file, bool played);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void ProgressTick();
    void ShowStill();
    void EndVideo(bool played);
    void RefreshTotals();

    std::unique_ptr<TIniFile> m_ini;
    devices::TMediaScreenSettings m_settings;
    devices::TMediaCycle m_pictures{devices::kPictureMasks};
    devices::TMediaCycle m_videos{devices::kVideoMasks};
    QString m_currentVideo;
    QPixmap m_slide; // the slide show's current picture
    QPixmap m_photo;
    QList<int> m_columnWidths;                   // pixels, by column
    qint64 m_progressMax = 0, m_progressPos = 0; // milliseconds of the video playing
    TDataSetModel *m_lines = nullptr;
    TMediaScreenSale m_sale;
    int m_salesObserver = -1;
    bool m_totalsPending = false;
    QPoint m_dragFrom;
    bool m_dragging = false;
};

// The screen while it exists.
extern TdlgMediaScreen *dlgMediaScreen;

// The main menu's "Second Display": on makes the screen when there is none
// and shows it on the second monitor; off closes it.
void SwitchMediaScreen(bool on);
// The sale's lines and totals on the second screen, now and on any screen
// made later; {} takes them off (before their data sets go).
void BindMediaScreenSale(const TMediaScreenSale &sale);
