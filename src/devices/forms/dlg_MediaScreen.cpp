/*
 * Builds and runs the customer's second screen: two display lines, the sale's grid and totals, a
 * slide show, videos and rolling news. The constructor lays out the widgets, registers the window
 * as the current view and binds the last known sale; ShowOnSecondMonitor then reads the settings,
 * starts pictures and videos and sizes the areas. After that timers drive the news, slides and
 * videos, while an observer on the sale's header refreshes the totals. SwitchMediaScreen opens and
 * closes the window through dlgMediaScreen, and g_boundSale keeps the sale while no window is
 * open.
 */
#include "devices/forms/dlg_MediaScreen.h"

#include "devices/MediaScreen.h"
#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"
#include "shell/TouchKeyMapFile.h"
#include "shell/u_SysUtil.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#ifdef POS_HAVE_MULTIMEDIA
#include <QMediaPlayer>
#include <QVideoWidget>
#endif

TdlgMediaScreen *dlgMediaScreen = nullptr;

namespace {

TMediaScreenSale g_boundSale;

const QString kFrontPos = QStringLiteral("FRONT POS SETTING");

// The number goes to ColourRgb as decimal text, and one that yields no colour becomes 0, black.
// QColor::fromRgb ignores the alpha byte, so the result is opaque.
QColor ColourOf(int number) {
    // A system colour (high byte set) cannot be shown outside its own
    // platform; it shows as the default black.
    return QColor::fromRgb(QRgb(keymap::ColourRgb(QString::number(number)).value_or(0)));
}

void Paint(QWidget *w, int colourNumber) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ColourOf(colourNumber));
    w->setPalette(p);
    // A plain child widget does not fill itself with its palette's Window colour unless this is
    // set.
    w->setAutoFillBackground(true);
}

// Fits the picture into the label with its proportions kept: 800 x 600 in a 400 x 400 label
// becomes 400 x 300. Callers pass the full-size picture again after a resize, so repeated scaling
// does not blur it. The size is raised to at least 1 x 1 because a label without an area would
// give an empty picture.
void ShowScaled(QLabel *label, const QPixmap &picture) {
    if (picture.isNull())
        label->clear();
    else
        label->setPixmap(
            picture.scaled(label->size().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QLabel *MakeLabel(const QString &name, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QSplitter *MakeSplitter(const QString &name, Qt::Orientation o, QWidget *parent) {
    auto *s = new QSplitter(o, parent);
    s->setObjectName(name);
    s->setChildrenCollapsible(false);
    return s;
}

} // namespace

// ---------------------------------------------------------------- news ticker

TSecretPanel::TSecretPanel(QWidget *parent) : QWidget(parent) {
    m_scroll = new QTimer(this);
    m_scroll->setInterval(30);
    connect(m_scroll, &QTimer::timeout, this, &TSecretPanel::Step);
}

void TSecretPanel::SetLines(const QStringList &lines) {
    m_lines = lines;
    update();
}

// Without lines the panel stays inactive, and the next news tick may try again. A run begins with
// the offset at the panel's height, so the first line comes in from below the bottom edge.
void TSecretPanel::SetActive(bool on) {
    m_active = on && !m_lines.isEmpty();
    m_offset = height();
    if (m_active)
        m_scroll->start();
    else
        m_scroll->stop();
    update();
}

void TSecretPanel::Step() {
    --m_offset;
    // The run ends once the last line has left at the top. With 3 lines of 20 pixels in a panel
    // 100 high, the offset goes from 100 to -61, which is 161 steps of 30 ms or about 4.8 seconds.
    // Clearing m_active is what lets NewsTick read the file again.
    if (m_offset + fontMetrics().lineSpacing() * int(m_lines.size()) < 0) {
        m_active = false;
        m_scroll->stop();
    }
    update();
}

void TSecretPanel::paintEvent(QPaintEvent *) {
    if (!m_active) return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const int line = fontMetrics().lineSpacing();
    for (int i = 0; i < m_lines.size(); ++i)
        p.drawText(QRect(0, m_offset + i * line, width(), line), Qt::AlignHCenter | Qt::AlignVCenter, m_lines[i]);
}

// ---------------------------------------------------------------- the screen

TdlgMediaScreen::TdlgMediaScreen(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    dlgMediaScreen = this;
    setObjectName(QStringLiteral("dlgMediaScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The customer's screen never takes the cashier's keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_ini = std::make_unique<TIniFile>(devices::MediaScreenSettingsFile());
    m_settings = devices::ReadMediaScreenSettings(*m_ini);
    // The logo, the fonts and the sale binding below write to widgets and timers made here, so the
    // layout has to come first.
    BuildLayout();

    QPixmap logo;
    if (logo.load(AppFile(QStringLiteral("Media/Logo322x131.bmp")))) {
        ImageCDLogo->setPixmap(logo);
        ImageCDLogo->setFixedSize(logo.size());
    }
    TimerNews->start();
    RxLabelC1->clear();
    RxLabelC2->clear();
    QFont cd(KelvString(kFrontPos, QStringLiteral("POS CD FONT"), QStringLiteral("Lucida Console")));
    const int size = KelvInt(kFrontPos, QStringLiteral("POS CD SIZE"), 28);
    // A point size must be above zero for Qt, so a setting of 0 or less falls back to 28.
    cd.setPointSize(size >= 1 ? size : 28);
    cd.setBold(KelvString(kFrontPos, QStringLiteral("POS CD BOLD"), QStringLiteral("T")) == QLatin1String("T"));
    RxLabelC1->setFont(cd);
    RxLabelC2->setFont(cd);
    // From here the view's methods can be called from outside, so the labels, the photo and the
    // grid must exist by now.
    devices::ShowMediaScreenView(*this);
    if (g_boundSale.Lines || g_boundSale.Header) BindSale(g_boundSale);
}

TdlgMediaScreen::~TdlgMediaScreen() {
    // Takes the observer, which holds this window's address, off the sale's header. It has to
    // happen in the destructor's body, while the total labels that RefreshTotals writes are still
    // alive.
    BindSale({});
    // The model goes before the grid it resizes on every reset.
    delete m_lines;
    m_lines = nullptr;
    devices::RemoveMediaScreenView(*this);
    if (dlgMediaScreen == this) dlgMediaScreen = nullptr;
}

// The splitters nest as follows: Splitter5 puts the display band above Splitter1; Splitter1 has
// the sale's details on the left and Splitter2 on the right; Splitter2 puts the video and picture
// (Splitter3) above the photo and news (Splitter4). ShowOnSecondMonitor sizes them in that order,
// from the outside in.
void TdlgMediaScreen::BuildLayout() {
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    Splitter5 = MakeSplitter(QStringLiteral("Splitter5"), Qt::Vertical, this);
    root->addWidget(Splitter5);

    PanelCdBG = new QWidget(Splitter5);
    PanelCdBG->setObjectName(QStringLiteral("PanelCdBG"));
    auto *band = new QHBoxLayout(PanelCdBG);
    PanelCd = new QWidget(PanelCdBG);
    PanelCd->setObjectName(QStringLiteral("PanelCd"));
    auto *cd = new QVBoxLayout(PanelCd);
    RxLabelC1 = MakeLabel(QStringLiteral("RxLabelC1"), PanelCd);
    RxLabelC2 = MakeLabel(QStringLiteral("RxLabelC2"), PanelCd);
    cd->addWidget(RxLabelC1);
    cd->addWidget(RxLabelC2);
    ImageCDLogo = MakeLabel(QStringLiteral("ImageCDLogo"), PanelCdBG);
    band->addWidget(PanelCd, 1);
    band->addWidget(ImageCDLogo);

    Splitter1 = MakeSplitter(QStringLiteral("Splitter1"), Qt::Horizontal, Splitter5);
    PanelDetailBG = new QWidget(Splitter1);
    PanelDetailBG->setObjectName(QStringLiteral("PanelDetailBG"));
    auto *detail = new QVBoxLayout(PanelDetailBG);
    DBGrid1 = new QTableView(PanelDetailBG);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    DBGrid1->verticalHeader()->hide();
    m_lines = new TDataSetModel(this);
    DBGrid1->setModel(m_lines);
    // The grid stays hidden until ShowGrid asks for it.
    DBGrid1->hide();
    detail->addWidget(DBGrid1, 1);
    auto *totals = new QGridLayout;
    int row = 0;
    // Each entry carries the address of a label member, so the loop both makes the label and
    // stores it in its field.
    for (auto [caption, name, value] : {std::tuple{"Total Sales : ", "dbtGrossSales", &dbtGrossSales},
                                        std::tuple{"Total Discount :", "dbtDiscount", &dbtDiscount},
                                        std::tuple{"Total Due :", "dbtSubTotal", &dbtSubTotal}}) {
        totals->addWidget(new QLabel(QString::fromLatin1(caption), PanelDetailBG), row, 0);
        *value = MakeLabel(QString::fromLatin1(name), PanelDetailBG);
        (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(*value, row++, 1);
    }
    detail->addLayout(totals);

    Splitter2 = MakeSplitter(QStringLiteral("Splitter2"), Qt::Vertical, Splitter1);
    Panel3TopBG = new QWidget(Splitter2);
    Panel3TopBG->setObjectName(QStringLiteral("Panel3TopBG"));
    auto *top = new QHBoxLayout(Panel3TopBG);
    top->setContentsMargins(0, 0, 0, 0);
    Splitter3 = MakeSplitter(QStringLiteral("Splitter3"), Qt::Horizontal, Panel3TopBG);
    top->addWidget(Splitter3);
    PanelMovieBG = new QWidget(Splitter3);
    PanelMovieBG->setObjectName(QStringLiteral("PanelMovieBG"));
    auto *movie = new QVBoxLayout(PanelMovieBG);
    movie->setContentsMargins(1, 1, 1, 1);
    PanelMovie = new QStackedWidget(PanelMovieBG);
    PanelMovie->setObjectName(QStringLiteral("PanelMovie"));
#ifdef POS_HAVE_MULTIMEDIA
    VideoSurface = new QVideoWidget(PanelMovie);
    VideoSurface->setObjectName(QStringLiteral("VideoSurface"));
    PanelMovie->addWidget(VideoSurface);
    MediaPlayer = new QMediaPlayer(this);
    MediaPlayer->setObjectName(QStringLiteral("MediaPlayer"));
    MediaPlayer->setVideoOutput(VideoSurface);
    connect(MediaPlayer, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        // Emptying the source in NextVideo may also report a duration, so a length counts only
        // while a video is current and the length is above 0. The bar's maximum is an int, hence
        // the cap.
        if (!m_currentVideo.isEmpty() && ms > 0) m_progressMax = ms;
        ProgressBarMovie->setMaximum(int(qMin<qint64>(m_progressMax, INT_MAX)));
    });
    connect(MediaPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            EndVideo(true);
        else if (status == QMediaPlayer::InvalidMedia)
            EndVideo(false);
    });
    connect(MediaPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        // One broken file may arrive here and as InvalidMedia as well. EndVideo clears the current
        // video the first time, which makes the second call do nothing.
        if (error == QMediaPlayer::NoError) return;
        qWarning("Second screen: %s cannot be played: %s", qPrintable(m_currentVideo), qPrintable(text));
        EndVideo(false);
    });
#endif
    MovieStill = MakeLabel(QStringLiteral("MovieStill"), PanelMovie);
    MovieStill->setAlignment(Qt::AlignCenter);
    PanelMovie->addWidget(MovieStill);
    PanelMovie->setCurrentWidget(MovieStill);
    movie->addWidget(PanelMovie, 1);
    ProgressBarMovie = new QProgressBar(PanelMovieBG);
    ProgressBarMovie->setObjectName(QStringLiteral("ProgressBarMovie"));
    ProgressBarMovie->hide();
    movie->addWidget(ProgressBarMovie);
    btnNext = new QPushButton(QStringLiteral("Next >>"), PanelMovieBG);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->hide();
    // Puts the position at the end, so that the next ProgressTick ends the video as played. While
    // the length is still 0 the click changes nothing.
    connect(btnNext, &QPushButton::clicked, this, [this] { m_progressPos = m_progressMax; });
    movie->addWidget(btnNext);
    ImagePicture = MakeLabel(QStringLiteral("ImagePicture"), Splitter3);
    ImagePicture->setAlignment(Qt::AlignCenter);

    Panel2TopBG = new QWidget(Splitter2);
    Panel2TopBG->setObjectName(QStringLiteral("Panel2TopBG"));
    auto *bottom = new QVBoxLayout(Panel2TopBG);
    bottom->setContentsMargins(0, 0, 0, 0);
    Splitter4 = MakeSplitter(QStringLiteral("Splitter4"), Qt::Vertical, Panel2TopBG);
    bottom->addWidget(Splitter4);
    ImagePhoto = MakeLabel(QStringLiteral("ImagePhoto"), Splitter4);
    ImagePhoto->setAlignment(Qt::AlignCenter);
    SecretPanelNews = new TSecretPanel(Splitter4);
    SecretPanelNews->setObjectName(QStringLiteral("SecretPanelNews"));

    // A label asks for the size of its pixmap, so each scaled picture would otherwise push the
    // splitters about or stop them from shrinking. With the size hint ignored and a minimum of 1 x
    // 1, the splitters alone decide.
    for (QLabel *l : {ImagePicture, ImagePhoto, MovieStill}) {
        l->setMinimumSize(1, 1);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        l->installEventFilter(this);
    }
    // The window has no frame, so the logo's double click serves to resize it and the first
    // display line serves as the handle to drag it by.
    ImageCDLogo->installEventFilter(this);
    RxLabelC1->installEventFilter(this);

    auto timer = [this](const QString &name, int ms) {
        auto *t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        return t;
    };
    TimerNews = timer(QStringLiteral("TimerNews"), 1000);
    TimerPicture = timer(QStringLiteral("TimerPicture"), 2000);
    TimerMovie = timer(QStringLiteral("TimerMovie"), 5000);
    TimerProgress = timer(QStringLiteral("TimerProgress"), 100);
    connect(TimerNews, &QTimer::timeout, this, &TdlgMediaScreen::NewsTick);
    connect(TimerPicture, &QTimer::timeout, this, &TdlgMediaScreen::NextPicture);
    connect(TimerMovie, &QTimer::timeout, this, &TdlgMediaScreen::NextVideo);
    connect(TimerProgress, &QTimer::timeout, this, &TdlgMediaScreen::ProgressTick);
    // Column widths are the file's; a model that reads its rows anew would
    // otherwise take them back to the grid's defaults.
    connect(m_lines, &QAbstractItemModel::modelReset, this, [this] {
        // A width of 0 or less leaves the column as the grid has it.
        for (int i = 0; i < m_columnWidths.size(); ++i)
            if (m_columnWidths[i] > 0) DBGrid1->setColumnWidth(i, m_columnWidths[i]);
    });
}

void TdlgMediaScreen::ShowDisplayText(const QString &line1, const QString &line2) {
    RxLabelC1->setText(line1);
    RxLabelC2->setText(line2);
}

// The full-size photo is kept so that a resize can scale it afresh. An empty name or a file that
// does not load leaves an empty pixmap, which clears the label.
void TdlgMediaScreen::ShowPhoto(const QString &file) {
    m_photo = QPixmap();
    if (!file.isEmpty()) m_photo.load(file);
    ShowScaled(ImagePhoto, m_photo);
}

void TdlgMediaScreen::ShowGrid(bool visible) { DBGrid1->setVisible(visible); }

void TdlgMediaScreen::SetGridColumns(const QList<devices::TMediaGridColumn> &columns) {
    QList<TDataSetModel::Column> cols;
    // The widths are filled in before SetColumns is called, so that a model reset it sets off
    // already finds the new ones.
    m_columnWidths.clear();
    for (const devices::TMediaGridColumn &c : columns) {
        cols.append({c.field, c.title, 0});
        m_columnWidths << c.width;
    }
    m_lines->SetColumns(cols);
}

void TdlgMediaScreen::BindSale(const TMediaScreenSale &sale) {
    // The observer's number belongs to the old header, so it is taken off before m_sale is
    // replaced; -1 stands for no observer. The old header must therefore still be alive when
    // another sale, or an empty one to unbind, is passed in.
    if (m_sale.Header && m_salesObserver >= 0) m_sale.Header->RemoveObserver(m_salesObserver);
    m_salesObserver = -1;
    m_sale = sale;
    m_lines->SetDataSet(m_sale.Lines);
    if (m_sale.Header) {
        // The header changes field by field while a line is posted; the
        // totals are shown once, when the event loop next runs.
        m_salesObserver = m_sale.Header->AddObserver([this](TDataEvent) {
            if (m_totalsPending) return;
            m_totalsPending = true;
            // Ten field changes in one posting set off one refresh, since the flag holds back the
            // other nine until this has run. With this window as the timer's context, the call is
            // dropped if the window is destroyed first.
            QTimer::singleShot(0, this, [this] {
                m_totalsPending = false;
                RefreshTotals();
            });
        });
    }
    RefreshTotals();
}

void TdlgMediaScreen::RefreshTotals() {
    TDataSet *header = m_sale.Header;
    // A header that is empty but in insert state counts as well, because its new record has not
    // been posted yet. In the other cases the totals are blank, not zero, and the fields are not
    // looked up, so a null header does no harm.
    const bool shown = header && header->Active() && (!header->IsEmpty() || header->State() == TDataSetState::dsInsert);
    auto amount = [&](const char *field) {
        return shown ? FormatFloat(SysSettings().Formats.AmtPicture,
                                   header->FieldByName(QString::fromLatin1(field))->AsFloat())
                     : QString();
    };
    dbtGrossSales->setText(amount("TotalGross"));
    dbtDiscount->setText(amount("SALES_SUMDISCBYMNY"));
    dbtSubTotal->setText(amount("GrossPlusTaxAmt"));
}

// Can be called again while the screen is open: the folders are taken anew and the slide show
// starts over, but a video that is playing runs on, since NextVideo returns at once while
// TimerProgress is active.
void TdlgMediaScreen::ShowOnSecondMonitor() {
    m_settings = devices::ReadMediaScreenSettings(*m_ini);
    m_pictures.SetFolder(m_settings.PictureFolder);
    m_pictures.Restart();
    m_videos.SetFolder(m_settings.VideoFolder);
    m_videos.Restart();
    // The first picture is shown now; the timer would bring it only after a whole interval.
    NextPicture();
    TimerPicture->setInterval(m_settings.PictureIntervalSeconds * 1000);
    TimerPicture->start();
    NextVideo();

    setGeometry(m_settings.Left, m_settings.Top, m_settings.Width, m_settings.Height);
    ApplyPanelSettings();
    show();
    // The areas are sized once the window has its size.
    layout()->activate();
    // Each splitter is sized outer first, so the inner ones split what it gave them.
    auto split = [](QSplitter *s, int first, bool firstGiven = true) {
        // The handle takes its share before the rest is divided. In a splitter 1024 wide with a
        // handle of 4, a first size of 300 gives 300 and 720. The rest is kept at 1 or more, even
        // when the stored size is larger than the window allows.
        const int total = (s->orientation() == Qt::Horizontal ? s->width() : s->height()) - s->handleWidth();
        const int rest = qMax(1, total - first);
        s->setSizes(firstGiven ? QList<int>{first, rest} : QList<int>{rest, first});
    };
    split(Splitter5, PanelCdBG->sizeHint().height());
    split(Splitter1, m_settings.DetailWidth);
    split(Splitter2, m_settings.TopHeight);
    split(Splitter3, m_settings.MovieWidth);
    // Here the stored size belongs to the second area, the news: with 396 pixels to divide and a
    // news height of 100, the photo gets 296.
    split(Splitter4, m_settings.NewsHeight, false);
}

void TdlgMediaScreen::ApplyPanelSettings() {
    // Read again here so that the method also works on its own after the settings file has
    // changed. Unlike ShowOnSecondMonitor it does not restart the two cycles.
    m_settings = devices::ReadMediaScreenSettings(*m_ini);
    m_pictures.SetFolder(m_settings.PictureFolder);
    m_videos.SetFolder(m_settings.VideoFolder);
    for (QWidget *w : {static_cast<QWidget *>(Splitter1), static_cast<QWidget *>(Splitter2),
                       static_cast<QWidget *>(Splitter3), static_cast<QWidget *>(Splitter4), Panel3TopBG})
        w->setVisible(true);
    // A hidden area takes its splitter handle with it.
    ImagePhoto->setVisible(m_settings.ViewPhoto);
    SecretPanelNews->setVisible(m_settings.ViewNews);
    ImagePicture->setVisible(m_settings.ViewPicture);
    PanelMovieBG->setVisible(m_settings.ViewVideo);

    Paint(PanelMovie, m_settings.ColorVideo);
    Paint(Panel3TopBG, m_settings.ColorPicture);
    Paint(Panel2TopBG, m_settings.ColorPhoto);
    Paint(SecretPanelNews, m_settings.ColorNews);
    QFont news(m_settings.NewsFont);
    news.setPointSize(m_settings.NewsFontSize);
    news.setBold(true);
    SecretPanelNews->setFont(news);
    // This palette is fetched after Paint has set the background, so only the text colour changes.
    QPalette np = SecretPanelNews->palette();
    np.setColor(QPalette::WindowText, ColourOf(m_settings.NewsFontColor));
    SecretPanelNews->setPalette(np);
    QFont grid(m_settings.DetailFont);
    grid.setPointSize(m_settings.DetailFontSize);
    grid.setBold(true);
    DBGrid1->setFont(grid);
    QPalette gp = DBGrid1->palette();
    gp.setColor(QPalette::Text, ColourOf(m_settings.DetailFontColor));
    DBGrid1->setPalette(gp);
    update();
}

// Looks once a second whether the text has rolled out, and reads the file anew before the next
// run, so an edited news file shows up in the following round. SetActive comes after SetLines
// because it tests the lines for being empty.
void TdlgMediaScreen::NewsTick() {
    if (SecretPanelNews->Active()) return;
    SecretPanelNews->SetLines(devices::ReadNewsLines(m_settings.NewsFile));
    SecretPanelNews->SetActive(true);
}

void TdlgMediaScreen::NextPicture() {
    const devices::TMediaCycle::TTurn turn = m_pictures.Next();
    // Such a turn shows nothing: the last picture stands for one more interval, and the timer
    // takes up the interval now in the settings.
    if (turn.reread) {
        TimerPicture->stop();
        TimerPicture->setInterval(m_settings.PictureIntervalSeconds * 1000);
        TimerPicture->start();
        return;
    }
    QPixmap picture;
    // A file gone since the listing, or one that is no picture, leaves the
    // last picture standing.
    if (!turn.exists || !picture.load(turn.file)) return;
    // The slide is replaced only after a successful load, since a failed QPixmap::load empties the
    // pixmap it is called on.
    m_slide = picture;
    ShowScaled(ImagePicture, m_slide);
    // While no video is shown, the video area repeats the current slide.
    if (PanelMovie->currentWidget() == MovieStill) ShowScaled(MovieStill, m_slide);
}

void TdlgMediaScreen::ShowStill() {
    PanelMovie->setCurrentWidget(MovieStill);
    ShowScaled(MovieStill, m_slide);
}

void TdlgMediaScreen::NextVideo() {
    if (TimerProgress->isActive()) return; // a video is still playing
    TimerMovie->stop();
#ifdef POS_HAVE_MULTIMEDIA
    MediaPlayer->stop();
    MediaPlayer->setSource(QUrl());
#endif
    m_currentVideo.clear();
    // Equal values above 0 mean finished. If no video starts below, the first ProgressTick sees
    // this and stops its timer, and with no current video it ends nothing.
    m_progressMax = m_progressPos = 1;
    const devices::TMediaCycle::TTurn turn = m_videos.Next();
    if (!turn.reread) {
        if (turn.exists) {
#ifdef POS_HAVE_MULTIMEDIA
            m_currentVideo = turn.file;
            // The length is known once the file is read; until then the
            // progress waits.
            m_progressMax = m_progressPos = 0;
            PanelMovie->setCurrentWidget(VideoSurface);
            MediaPlayer->setSource(QUrl::fromLocalFile(turn.file));
            MediaPlayer->play();
#else
            ShowStill();
            // Without multimedia support a listed file is reported as not played straight away,
            // and the slide stays in the video area.
            emit VideoOver(turn.file, false);
#endif
        } else {
            ShowStill();
        }
        // While this timer runs, NextVideo returns at its first line, so the ticks of TimerMovie
        // cannot cut a video short.
        TimerProgress->start();
    }
    // While the length is unknown the range is 0 to 0, which QProgressBar treats as busy.
    ProgressBarMovie->setRange(0, int(m_progressMax));
    ProgressBarMovie->setValue(int(m_progressPos));
    // Started on every path that gets here, so a turn that only reread the folder or found no file
    // is followed by another after 5 seconds.
    TimerMovie->start();
}

void TdlgMediaScreen::ProgressTick() {
    // A maximum of 0 means the length is not known yet, so the video is not taken for finished.
    // The position is fetched further down, which means an end reached there is noticed one tick
    // later, unless the player's EndOfMedia comes first.
    if (m_progressMax != 0 && m_progressPos >= m_progressMax) {
        TimerProgress->stop();
        if (!m_currentVideo.isEmpty()) EndVideo(true);
        return;
    }
#ifdef POS_HAVE_MULTIMEDIA
    if (m_progressMax != 0) m_progressPos = MediaPlayer->position();
#endif
    ProgressBarMovie->setValue(int(qMin<qint64>(m_progressPos, INT_MAX)));
}

void TdlgMediaScreen::EndVideo(bool played) {
    // The end of one video can be reported by the player's status, its error signal and
    // ProgressTick. The first report empties the name, and later ones stop here, so VideoOver goes
    // out once per video.
    if (m_currentVideo.isEmpty()) return;
    const QString file = m_currentVideo;
    m_currentVideo.clear();
    // Must be stopped before the next turn, or NextVideo would take the video for still playing
    // and return.
    TimerProgress->stop();
    m_progressPos = m_progressMax;
    if (played) {
        // The next video's turn comes at once; the player is not closed from
        // inside its own signal.
        QMetaObject::invokeMethod(this, &TdlgMediaScreen::NextVideo, Qt::QueuedConnection);
    } else {
        // A failed file's player still reports its broken stream for a
        // moment, and would take the next file down with it: the next turn
        // waits a whole interval.
        ShowStill();
        // Starting a running timer begins its interval again, so the 5 seconds count from the
        // failure.
        TimerMovie->start();
    }
    emit VideoOver(file, played);
}

bool TdlgMediaScreen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (watched == ImagePicture)
            ShowScaled(ImagePicture, m_slide);
        else if (watched == ImagePhoto)
            ShowScaled(ImagePhoto, m_photo);
        else if (watched == MovieStill)
            ShowScaled(MovieStill, m_slide);
    } else if (watched == ImageCDLogo && event->type() == QEvent::MouseButtonDblClick) {
        // Toggles between two sizes: a window exactly 800 wide is maximized, and one of another
        // width goes to 800 x 600.
        if (width() == 800) {
            showMaximized();
        } else {
            showNormal();
            resize(800, 600);
        }
        return true;
    } else if (watched == RxLabelC1) {
        // The pointer is read only in the mouse cases below, where the event really is a
        // QMouseEvent.
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton) break;
            // The window manager moves the window where it can; elsewhere
            // the screen follows the mouse itself.
            if (windowHandle() && windowHandle()->startSystemMove()) return true;
            m_dragging = true;
            // Keeps the distance from the window's corner to the mouse. With the window at (100,
            // 50) and the press at (130, 60) it is (30, 10); when the mouse reaches (230, 110) the
            // window moves to (200, 100).
            m_dragFrom = mouse->globalPosition().toPoint() - pos();
            return true;
        case QEvent::MouseMove:
            if (!m_dragging) break;
            move(mouse->globalPosition().toPoint() - m_dragFrom);
            return true;
        case QEvent::MouseButtonRelease: m_dragging = false; break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TdlgMediaScreen::closeEvent(QCloseEvent *event) {
    // An area that is switched off keeps the size it had.
    devices::TMediaScreenSettings layout = m_settings;
    layout.Top = y();
    layout.Left = x();
    layout.Width = width();
    layout.Height = height();
    layout.DetailWidth = PanelDetailBG->width();
    if (m_settings.ViewVideo) layout.MovieWidth = PanelMovieBG->width();
    layout.TopHeight = Panel3TopBG->height();
    if (m_settings.ViewNews) layout.NewsHeight = SecretPanelNews->height();
    // A layout that cannot be saved is shown as an error, and the closing goes on.
    try {
        devices::WriteMediaScreenLayout(*m_ini, layout);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    // WA_DeleteOnClose deletes the window later, from the event loop, so the timers are stopped
    // here to keep them from ticking on a closed screen.
    TimerNews->stop();
    TimerPicture->stop();
    TimerMovie->stop();
    TimerProgress->stop();
#ifdef POS_HAVE_MULTIMEDIA
    MediaPlayer->stop();
#endif
    // Lets go of the sale now, so that its data sets can be freed before the window itself is
    // deleted.
    BindSale({});
    // Cleared at closing and not just in the destructor, so that switching the screen on again
    // before the deletion makes a new window. The destructor then leaves the new window's pointer
    // alone.
    if (dlgMediaScreen == this) {
        devices::RemoveMediaScreenView(*this);
        dlgMediaScreen = nullptr;
    }
    event->accept();
}

void SwitchMediaScreen(bool on) {
    if (!on) {
        if (dlgMediaScreen) dlgMediaScreen->close();
        return;
    }
    // The constructor stores the window in dlgMediaScreen, and closing it deletes it, so no owner
    // is needed. If one is open already, the call below refreshes its settings and position.
    if (!dlgMediaScreen) new TdlgMediaScreen();
    dlgMediaScreen->ShowOnSecondMonitor();
}

void BindMediaScreenSale(const TMediaScreenSale &sale) {
    // Stored even when a screen is open, because a screen opened later binds from here. An empty
    // sale must be passed before the data sets go away, or the next screen would bind the old
    // ones.
    g_boundSale = sale;
    if (dlgMediaScreen) dlgMediaScreen->BindSale(sale);
}
