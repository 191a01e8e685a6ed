/*
 * Runs the till's main window, from the start of the counter to the orderly end of the program.
 * SetMenuForms and SetMenuDevices must come before the constructor, since screens and devices are
 * reached only through them. FormCreate connects the databases, settles the terminal and logs the
 * cashier in, or runs one closing from the command line and ends; FormShow then starts the clock.
 * Tiles and menu items of a function meet in RunFunction, which obeys the enabled state
 * ApplyMenuRights last set. Every orderly end goes through DoShutDown, which does its work once.
 */
#include "shell/forms/frm_MainMenu.h"
#include "platform/ini/IniFile.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/forms/PosApplication.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/dm_SystemLogin.h"
#include "shell/u_SysUtil.h"
#include "shell/CompanionPrograms.h"
#include "shell/forms/ScreenSettings.h"
#include "shell/forms/LoginForms.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

TfrmMainMenu *frmMainMenu = nullptr;

namespace {

const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kTerminal = QStringLiteral("TERMINAL SETTING");

// One row per function. The key text is both the shortcut of the function's action and the first
// line of its keyboard tile; touchName becomes the object name of its touch tile.
struct TileInfo {
    const char *key;
    const char *caption;
    const char *touchName;
};
// In the order of TMenuFunction.
const TileInfo kTiles[kMenuFunctionCount] = {
    {"F1", "Point Of Sales", "imgTS_POS"},
    {"F2", "Sales Reporting", "imgTS_Report"},
    {"F3", "Day End Closing", "imgTS_EOD"},
    {"F4", "EOS Closing", "imgTS_EOS"},
    {"F5", "Switch User", "imgTS_User"},
    {"F6", "Stock Receiving", "imgTS_STKSRC"},
    {"F7", "Return Outward", "imgTS_STKRTN"},
    {"F8", "Stock Adjustment", "imgTS_STKADJ"},
    {"F9", "POS Setup", "imgTS_Setup"},
    {"F10", "System Quit", "imgTS_Quit"},
    {"F11", "Stock Order", "imgTS_STKORD"},
    {"F12", "Stock Transfer", "imgTS_STKTSF"},
    {"Shift+F1", "Time Management", "imgTS_TimeMgmt"},
    {"Shift+F2", "Shut Down PC", "imgTS_ShutDown"},
    {"Shift+F3", "Backup Data", "imgTS_DataBackup"},
};

// Touch tile rows: as designed, and the least a low display gets; the room
// of the row of small pictures under them.
constexpr int kTouchRow = 130;
constexpr int kTouchRowLeast = 90;
constexpr int kSmallRowRoom = 60;

// A log that cannot be written must not keep the cashier from the function: the error is shown and
// the caller goes on. When the first write fails, the second is not tried.
void LogUse(const QString &tov, const QString &audit) {
    if (!dmFBackEnd) return;
    try {
        dmFBackEnd->WriteTovLog(tov);
        dmFBackEnd->WriteAuditRoll(audit);
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

} // namespace

namespace {

IMenuForms *menuForms = nullptr;

IMenuForms &MenuForms() {
    if (!menuForms)
        throw std::logic_error("The main menu needs the sales screen and the media screen (SetMenuForms) first");
    return *menuForms;
}

void SwitchMediaScreen(bool on) { MenuForms().SwitchMediaScreen(on); }

IMenuDevices *menuDevices = nullptr;

} // namespace

// The menu keeps the bare pointer and deletes neither this object nor the devices, so both must
// outlive it; DoShutDown still calls them at the very end.
void SetMenuForms(IMenuForms *forms) { menuForms = forms; }

void SetMenuDevices(IMenuDevices *devices) { menuDevices = devices; }

IMenuDevices &MenuDevices() {
    if (!menuDevices) throw std::logic_error("The main menu needs the till's devices (SetMenuDevices) first");
    return *menuDevices;
}

TfrmMainMenu::TfrmMainMenu(const TCommandLine &commandLine, IMenuStartUp &startUp)
    : m_commandLine(commandLine), m_startUp(startUp) {
    // Called only for their check: a missing SetMenuForms or SetMenuDevices throws here, before
    // any part of the window is built.
    MenuForms();
    MenuDevices();
    frmMainMenu = this;
    // The menu takes the keyboard by itself, also on a till without a window manager.
    InstallFormBehaviour();
    setObjectName(QStringLiteral("frmMainMenu"));
    setWindowTitle(QApplication::applicationDisplayName());
    BuildMenus();
    BuildLayouts();
    // Made here but started in FormShow. DoShutDown stops it even when the start-up failed early,
    // so it has to exist from the constructor on.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &TfrmMainMenu::ClockTick);
}

TfrmMainMenu::~TfrmMainMenu() {
    // The test leaves the pointer alone if another menu has taken it over in the meantime.
    if (frmMainMenu == this) frmMainMenu = nullptr;
}

QPushButton *TfrmMainMenu::KeyboardTile(TMenuFunction f) const { return m_keyTiles[int(f)]; }
QPushButton *TfrmMainMenu::TouchTile(TMenuFunction f) const { return m_touchTiles[int(f)]; }
QAction *TfrmMainMenu::MenuAction(TMenuFunction f) const { return m_actions[int(f)]; }

// Runs before BuildLayouts, so the panels do not exist yet. The lambdas read the members when they
// are triggered, which works as long as no item is toggled before BuildLayouts is done.
void TfrmMainMenu::BuildMenus() {
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QMenu *trans = menuBar()->addMenu(QStringLiteral("&Transaction"));
    QMenu *user = menuBar()->addMenu(QStringLiteral("&User"));
    QMenu *setup = menuBar()->addMenu(QStringLiteral("&Setup"));
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    // Makes the menu item of a function and files it under the function's number. Its enabled
    // state is the one RunFunction asks, also when the call comes from a tile.
    auto add = [&](QMenu *menu, TMenuFunction f, const char *caption) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setShortcut(QKeySequence(QString::fromLatin1(kTiles[int(f)].key)));
        connect(a, &QAction::triggered, this, [this, f] { RunFunction(f); });
        m_actions[int(f)] = a;
    };
    add(file, TMenuFunction::SalesReporting, "Sales Reporting");
    m_acSendEmail = file->addAction(QStringLiteral("Send E-mail"));
    m_acSendEmail->setCheckable(true);
    connect(m_acSendEmail, &QAction::toggled, this, [this](bool on) {
        m_emailPanel->setVisible(on);
        if (on && TouchScreenMode) m_emailPanel->move(320, 3);
    });
    QAction *second = file->addAction(QStringLiteral("Second Display"));
    second->setObjectName(QStringLiteral("acSecondDisplay"));
    second->setVisible(false);
    second->setCheckable(true);
    // Bound to the change of state and not to a click, so FormShow can switch the second screen on
    // just by checking this hidden item.
    connect(second, &QAction::toggled, this, [](bool on) { SwitchMediaScreen(on); });
    m_acCrmDownload = file->addAction(QStringLiteral("CRM Download"));
    m_acCrmDownload->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    connect(m_acCrmDownload, &QAction::triggered, this,
            [this] { ui::RunReportingFailures([this] { MenuForms().RunCrmDownload(this); }); });
    m_acCrmUpload = file->addAction(QStringLiteral("CRM Sales Upload"));
    m_acCrmUpload->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    connect(m_acCrmUpload, &QAction::triggered, this,
            [this] { ui::RunReportingFailures([this] { MenuForms().RunCrmUpload(this); }); });
    QAction *printer = file->addAction(QStringLiteral("Printer Setup"));
    printer->setEnabled(false);
    add(file, TMenuFunction::SystemQuit, "System Quit");

    add(trans, TMenuFunction::PointOfSales, "Point Of Sales");
    add(trans, TMenuFunction::DayEnd, "(EOD) End of Day");
    add(trans, TMenuFunction::EndOfShift, "(EOS) End of Shift");
    add(trans, TMenuFunction::StockReceiving, "Stock Receiving");
    add(trans, TMenuFunction::ReturnOutward, "Stock Return");
    add(trans, TMenuFunction::StockAdjustment, "Stock Adjustment");
    add(trans, TMenuFunction::StockOrder, "Stock Order");
    add(trans, TMenuFunction::StockTransfer, "Stock Transfer");
    m_acTransferCumPosting = trans->addAction(QStringLiteral("Stock Transfer Cum Posting"));
    m_acTransferCumPosting->setCheckable(true);
    // The triggered signal comes from the user's click and not from setChecked, so
    // ReadStartSettings can tick the item from the settings without writing the value straight
    // back.
    connect(m_acTransferCumPosting, &QAction::triggered, this, [](bool on) {
        if (SysSettings().Paths.KelvIniFile)
            SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("MENU_CAPTION"),
                                                         QStringLiteral("STOCK_TRANSFER_CUM_POSTING"),
                                                         on ? QStringLiteral("T") : QStringLiteral("F"));
    });

    add(user, TMenuFunction::SwitchUser, "Switch User");

    add(setup, TMenuFunction::PosSetup, "POS Setup");
    m_acSelectCounter = setup->addAction(QStringLiteral("Select Counter"));
    m_acSelectCounter->setShortcut(QKeySequence(QStringLiteral("Shift+F12")));
    connect(m_acSelectCounter, &QAction::triggered, this, &TfrmMainMenu::SelectCounter);
    QMenu *tools = setup->addMenu(QStringLiteral("POS Tools"));
    // The action of the submenu itself: disabling it in ApplyMenuRights closes off all the tools
    // under it at once.
    m_acPosTools = tools->menuAction();
    int toolItem = 0;
    for (const char *item : {"&1. Delete Not Completed Closing Data", "&2. Change The Closing Date",
                             "&3. Clear Sales History", "&4. Reset Database - ALL DATA CLEAR",
                             "5. Change Counter Detail", "6.Sales Payment patch", "7.Query patch"}) {
        // The count starts at 1 and is the number RunPosTool gets; the fifth item is the first one
        // below the separator.
        if (++toolItem == 5) tools->addSeparator();
        QAction *a = tools->addAction(QString::fromLatin1(item));
        a->setObjectName(QStringLiteral("acPosTool%1").arg(toolItem));
        // The ampersand only marks the menu's access key, so it is taken out of the caption passed
        // on: "&2. Change The Closing Date" becomes "2. Change The Closing Date".
        const QString caption = QString::fromLatin1(item).remove(QLatin1Char('&'));
        connect(a, &QAction::triggered, this, [this, toolItem, caption] { RunPosTool(toolItem, caption); });
    }

    QAction *task = help->addAction(QStringLiteral("Task Manager"));
    connect(task, &QAction::triggered, this, [] { StartCompanionProgram(TCompanion::TaskManager); });
    QAction *about = help->addAction(QStringLiteral("About..."));
    about->setEnabled(false);

    // Shortcuts of the companion tiles, which have no menu item.
    for (TMenuFunction f : {TMenuFunction::TimeManagement, TMenuFunction::ShutDownPC, TMenuFunction::BackupData}) {
        auto *a = new QAction(QString::fromLatin1(kTiles[int(f)].caption), this);
        a->setShortcut(QKeySequence(QString::fromLatin1(kTiles[int(f)].key)));
        connect(a, &QAction::triggered, this, [this, f] { RunFunction(f); });
        // The shortcut of an action works only while the action belongs to a widget; adding it to
        // the window stands in for the menu item.
        addAction(a);
        m_actions[int(f)] = a;
    }
}

// Makes a tile for every function in both panels, whatever the mode; ShowLayout then shows one
// panel, so a change of TouchScreenMode needs no rebuilding. The tiles are in no Qt layout: their
// place comes from ArrangeMenuPanels, and the layout only sizes the panels around them.
void TfrmMainMenu::BuildLayouts() {
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    m_welcome = new QLabel(QStringLiteral("Welcome, "), central);
    m_welcome->setObjectName(QStringLiteral("lblWelcome"));
    QFont big = m_welcome->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_welcome->setFont(big);
    m_lastLogin = new QLabel(central);
    m_clock = new QLabel(central);
    m_software = new QLabel(central);
    m_licensee = new QLabel(central);
    m_mode = new QLabel(central);
    m_storeCounter = new QLabel(central);
    for (QLabel *l : {m_welcome, m_lastLogin, m_clock}) v->addWidget(l);

    m_keyboardPanel = new QWidget(central);
    m_keyboardPanel->setObjectName(QStringLiteral("pnlKeyboard"));
    // Three rows of 90 and 20 to spare, the same row height ArrangeMenuPanels uses for these
    // tiles.
    m_keyboardPanel->setMinimumHeight(3 * 90 + 20);
    m_touchPanel = new QWidget(central);
    m_touchPanel->setObjectName(QStringLiteral("pnlTouch"));
    // Rows shorter than designed on a low display (Arrange...).
    m_touchPanel->setMinimumHeight(3 * kTouchRowLeast + kSmallRowRoom);
    for (int i = 0; i < kMenuFunctionCount; ++i) {
        const TMenuFunction f = TMenuFunction(i);
        auto *k = new QPushButton(
            QStringLiteral("%1\n%2").arg(QString::fromLatin1(kTiles[i].key), QString::fromLatin1(kTiles[i].caption)),
            m_keyboardPanel);
        k->setObjectName(QStringLiteral("tile_%1").arg(i));
        k->setFixedSize(170, 84);
        // A tile never takes the keyboard focus, so Space or Enter cannot press again the tile
        // that was clicked last.
        k->setFocusPolicy(Qt::NoFocus);
        connect(k, &QPushButton::clicked, this, [this, f] { RunFunction(f); });
        m_keyTiles[i] = k;
        auto *t = new QPushButton(QString::fromLatin1(kTiles[i].caption), m_touchPanel);
        t->setObjectName(QString::fromLatin1(kTiles[i].touchName));
        // Only a first size: ArrangeMenuPanels sets the width and the height of the touch tiles
        // again to fit the window.
        t->setFixedSize(180, 120);
        t->setFocusPolicy(Qt::NoFocus);
        // A touch tile shows its pressed look for 100 ms before its function runs.
        connect(t, &QPushButton::clicked, this, [this, t, f] {
            t->setDown(true);
            // With the menu as context the call is dropped if the menu is destroyed during the
            // delay. RunFunction looks at the rights when the delay is over, not at the moment of
            // the touch.
            QTimer::singleShot(100, this, [this, t, f] {
                t->setDown(false);
                RunFunction(f);
            });
        });
        m_touchTiles[i] = t;
    }
    auto *smallRow = new QWidget(m_touchPanel);
    smallRow->setObjectName(QStringLiteral("pnlTS_Small"));
    auto *h = new QHBoxLayout(smallRow);
    struct Small {
        const char *name, *caption;
        std::function<void()> run;
    };
    const Small smalls[] = {
        {"imgTS_Email", "E-mail", [this] { m_acSendEmail->toggle(); }},
        {"imgTS_SelCounter", "Select Counter", [this] { SelectCounter(); }},
        {"imgTS_POSTools", "POS Tools", [this] { RunPosTool(0, QStringLiteral("POS Tools")); }},
        {"imgTS_Keyboard", "Keyboard", [] { StartCompanionProgram(TCompanion::OnScreenKeyboard); }},
    };
    for (const auto &s : smalls) {
        auto *b = new QPushButton(QString::fromLatin1(s.caption), smallRow);
        b->setObjectName(QString::fromLatin1(s.name));
        // The array ends with this function while the button lives on, so the lambda needs its own
        // copy of what to run.
        auto run = s.run;
        connect(b, &QPushButton::clicked, this, [run] { run(); });
        h->addWidget(b);
    }
    smallRow->resize(760, 50);
    // The tiles take the height the labels leave; the panels tell their new
    // size to the menu, which places the tiles in it.
    v->addWidget(m_keyboardPanel, 1);
    v->addWidget(m_touchPanel, 1);
    m_keyboardPanel->installEventFilter(this);
    m_touchPanel->installEventFilter(this);

    m_emailPanel = new QWidget(central);
    auto *eh = new QHBoxLayout(m_emailPanel);
    m_emailTime = new QLineEdit(m_emailPanel);
    // Keeps the entry in the form of hours, minutes and seconds that ClockTick compares as text
    // with the present time.
    m_emailTime->setInputMask(QStringLiteral("90:00:00;_"));
    m_lastSent = new QLabel(m_emailPanel);
    m_sendEmail = new QCheckBox(QStringLiteral("Send E-mail"), m_emailPanel);
    m_emailClock = new QLabel(m_emailPanel);
    m_emailClock->setVisible(false);
    connect(m_sendEmail, &QCheckBox::toggled, m_emailClock, &QLabel::setVisible);
    for (QWidget *w : {static_cast<QWidget *>(m_emailTime), static_cast<QWidget *>(m_lastSent),
                       static_cast<QWidget *>(m_sendEmail), static_cast<QWidget *>(m_emailClock)})
        eh->addWidget(w);
    m_emailPanel->setVisible(false);
    v->addWidget(m_emailPanel);
    for (QLabel *l : {m_software, m_licensee, m_mode, m_storeCounter}) v->addWidget(l);
    setCentralWidget(central);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);
    ShowLayout();
}

// Follows TouchScreenMode as it is now. The constructor's call comes before the settings are read,
// which is why StartCounter calls it again at its end.
void TfrmMainMenu::ShowLayout() {
    m_touchPanel->setVisible(TouchScreenMode);
    m_keyboardPanel->setVisible(!TouchScreenMode);
}

// Places the tiles of both panels, the hidden one too, by the rows and columns in m_menu. It has
// to run after every change of m_menu and of the window's or a panel's size.
void TfrmMainMenu::ArrangeMenuPanels() {
    // Five columns of tiles, centred; a window narrower than the designed
    // rows (a small display) gets narrower tiles, so no column is cut.
    int room = width();
    if (QWidget *central = centralWidget(); central && central->layout()) {
        const QMargins m = central->layout()->contentsMargins();
        room -= m.left() + m.right();
    }
    struct Panel {
        QPushButton **tiles;
        int pitch, gap, rowHeight;
    };
    // A display lower than the designed rows (800x600) gets lower touch
    // tiles, so the bottom row and the small pictures under it show.
    const int touchRows = qBound(kTouchRowLeast, (m_touchPanel->height() - kSmallRowRoom) / 3, kTouchRow);
    const Panel panels[] = {{m_keyTiles, 176, 6, 90}, {m_touchTiles, 190, 10, touchRows}};
    for (const Panel &p : panels) {
        // With 782 of room a touch column shrinks from 190 to 782 / 5 = 156. Five of them take
        // 780, the left edge is (782 - 780 + 10) / 2 = 6, and each tile is 146 wide. The gap is
        // added back because no tile follows the last column.
        const int pitch = qMin(p.pitch, room / 5);
        const int left = qMax(0, (room - 5 * pitch + p.gap) / 2);
        for (int i = 0; i < kMenuFunctionCount; ++i) {
            p.tiles[i]->setFixedWidth(pitch - p.gap);
            // Keyboard tiles keep the height of 84 set when they were made, which is their row of
            // 90 less the gap of 6.
            if (p.tiles == m_touchTiles) p.tiles[i]->setFixedHeight(p.rowHeight - p.gap);
            p.tiles[i]->move(left + m_menu.Column[i] * pitch, m_menu.Row[i] * p.rowHeight);
        }
    }
    // Sits below the third row. With rows of 90 it starts at 275 and, 50 high, ends at 325, inside
    // the panel's least height of 330.
    if (auto *smallRow = m_touchPanel->findChild<QWidget *>(QStringLiteral("pnlTS_Small")))
        smallRow->setGeometry(0, 3 * touchRows + 5, qMin(760, room), kSmallRowRoom - 10);
}

// A panel can change its height without the window doing so, for example when the e-mail panel
// appears, and then resizeEvent is not called. The event is only watched here and still goes on to
// the panel.
bool TfrmMainMenu::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && (watched == m_keyboardPanel || watched == m_touchPanel)) ArrangeMenuPanels();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMainMenu::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    ArrangeMenuPanels();
}

// StartCounter calls this twice: before the databases are opened, so that the title and the touch
// mode are there for the login, and again once the store and the counter are loaded. It also takes
// back a pending automatic day end.
void TfrmMainMenu::ReadStartSettings() {
    const QString title =
        KelvString(kFrontPos, QStringLiteral("APPLICATION_TITLE"), QStringLiteral("Gavo Point Of Sale System"));
    QApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    m_acTransferCumPosting->setChecked(KelvString(QStringLiteral("MENU_CAPTION"),
                                                  QStringLiteral("STOCK_TRANSFER_CUM_POSTING"),
                                                  QStringLiteral("F")) == QLatin1String("T"));
    m_autoEodAfterEos = KelvBool(kFrontPos, QStringLiteral("AUTO_EOD_AFTER_EOS"), false);
    m_eosShift = KelvString(kFrontPos, QStringLiteral("EOS_SHIFT"), QString());
    m_printEodAfterEos = KelvBool(kFrontPos, QStringLiteral("PRINT_EOD_AFTER_EOS"), false);
    m_cutoffCrossDate = KelvBool(kFrontPos, QStringLiteral("CUTOFF_EOD_CROSSDATE"), false);
    m_cutoffTime = ReadCutoffTime().toString(QStringLiteral("HH:mm:ss"));
    m_autoDayEnd = false;
    TouchScreenMode = KelvBool(kFrontPos, QStringLiteral("ENABLE TOUCHSCREEN"), false);
    m_softwareText = title + QStringLiteral(" v") +
                     (KelvBool(kFrontPos, QStringLiteral("ENABLE_BIR"), false) ? QStringLiteral("10")
                                                                               : QStringLiteral("10.13.93.3"));
    m_software->setText(m_softwareText);
}

// False tells the caller to end the program with *exitCode. After a command line run, which has
// already shut down, the DoShutDown here returns at once and the code of the run stays. A stop
// request counts as an orderly end and gives 0, whatever the start-up had set.
bool TfrmMainMenu::FormCreate(int *exitCode) {
    bool started = StartCounter(exitCode);
    if (started && m_stopRequested) started = false;
    if (!started) {
        // However the start-up ended, a counter it marked in use is marked
        // free again and the databases are closed in order.
        DoShutDown();
        if (m_stopRequested) *exitCode = 0;
    }
    return started;
}

// The exit code is 1 from the start, so each early return counts as a failure unless a command
// line run or the end of the method sets it otherwise. The order matters: the terminal needs the
// databases, the login needs the terminal, and the rights need the user.
bool TfrmMainMenu::StartCounter(int *exitCode) {
    *exitCode = 1;
    if (m_stopRequested) return false;
    m_shuttingDown = false;
    m_salesScreenOpen = false;
    BusinessDate = Clock::Today();
    try {
        CreateStartUpFolders();
        ReadStartSettings();
        // As a child of the menu it is freed with the window at the latest.
        auto *backEnd = new TdmFBackEnd();
        backEnd->setParent(this);
        backEnd->ConnectDatabases();
        if (!backEnd->Connected()) return false;
        m_startUp.DatabasesOpen();
        m_licensee->setText(QStringLiteral("Licensee : ") + SysUtil->ShopName);
        m_mode->setText(SysSettings().Office.OfficeServerKind == QLatin1String("LOCAL")
                            ? QStringLiteral("Standalone/Master Data")
                            : QStringLiteral("Remote Client Data"));
        backEnd->SelectTerminal(false, m_counterSelection);
        // Looked at after each step that may have waited for a person, so a stop that came
        // meanwhile does not lead into the next dialog.
        if (m_stopRequested) return false;
        // Only a warning: unlike an empty store or counter code further down, this does not end
        // the start-up.
        if (!ReadCounterPoints(&CounterPointAmount, &CounterPoints))
            ui::ShowError(QStringLiteral("Counter Not Found !"));
        backEnd->ApplyTerminal();
        // An end of shift stopped between its activity row and the settings:
        // the login offers the shift after the one really closed.
        try {
            // Has its own handler because a failure here should only be shown; the handlers of the
            // whole method would end the start-up before the login.
            backEnd->ReconcileShiftKeys(SysUtil->StoreCode, SysUtil->CounterCode);
        } catch (const std::exception &e) {
            ui::ShowError(QString::fromUtf8(e.what()));
        }

        if (!m_commandLine.Given) {
            RunLogin(false);
            if (m_stopRequested) return false;
        } else {
            // Set before any closing runs, since DayEndClosing and EosClosing look at it to leave
            // out the login of the next cashier.
            CommandLineMode = true;
            SysUtil->StoreCode = m_commandLine.Store;
            SysUtil->ShiftCode = m_commandLine.Shift;
            bool ok = false;
            {
                // The block ends the login module's life as soon as the check is done, before the
                // menu goes on.
                TdmSystemLogin login;
                int fails = 0;
                ok = login.CheckLogin(m_commandLine.UserID, m_commandLine.Password, false, fails, m_commandLine.Shift);
            }
            // The name of the function is also the name of the right it needs: a run of POSEND is
            // refused unless the user's rights, joined into one text, contain POSEND.
            if (!ok || !SysSettings().Session.UserRights.join(QString()).contains(m_commandLine.Function.toUpper())) {
                ui::ShowWarning(QStringLiteral("Access Denied !"));
                return false;
            }
        }
        ApplyMenuRights();
        if (SysUtil->StoreCode.trimmed().isEmpty()) {
            ui::ShowInfo(QStringLiteral("Store Not Define Yet !"));
            return false;
        }
        if (SysUtil->CounterCode.trimmed().isEmpty()) {
            ui::ShowInfo(QStringLiteral("WorkStation Not Define Yet !"));
            return false;
        }
        ShowTerminalInfo();
        m_welcome->setText(QStringLiteral("Welcome, ") + SysUtil->UserName);
        // A store that is not in the store table (a wrong store on the
        // command line, a counter of a removed store) has been named by the
        // look-up's message; the counter cannot sell for it.
        if (!backEnd->LoadStoreInfo()) return false;
        backEnd->GetCtr();
        if (backEnd->qryCounter.IsEmpty())
            ui::ShowWarning(QStringLiteral("Counter Not Define Yet !") + QStringLiteral("\r\n") +
                            QStringLiteral("Please Define Counter Properly !"));
        // A second pass over rights and settings, as both were first read before the store and
        // counter records were loaded.
        ApplyMenuRights();
        ReadStartSettings();
        // Only an explicit "F" switches the CRM items off; a missing entry leaves them on.
        const bool crm =
            KelvString(QStringLiteral("POS_INTERFACE"), QStringLiteral("EOD_CRM"), QString()) != QLatin1String("F");
        m_acCrmDownload->setEnabled(crm);
        m_acCrmUpload->setEnabled(crm);
        // Written only after the checks above, so a start refused for want of a store or a counter
        // does not leave this mark.
        SysSettings().Paths.KelvIniFile->WriteBool(kTerminal, QStringLiteral("TERMINAL UNPROPER SHUTDOWN"), true);
        // A counter that never closed in order has no last login to show:
        // the present time would read as one.
        m_lastLogin->setText(KelvString(kTerminal, QStringLiteral("LAST_LOGIN"), QStringLiteral("Last Login : ")));
        m_emailTime->setText(KelvString(kTerminal, QStringLiteral("SENT_TIME"), QStringLiteral("00:00:00")));
        m_lastSent->setText(KelvString(kTerminal, QStringLiteral("SENT_LAST"), QString()));
        PlaceFullScreenForm(this, ReadScreenSettings());
        ArrangeMenuPanels();
        backEnd->RefreshLocalPayments();
        QFile::remove(AppFile(QStringLiteral("Log/TraceLog.Txt")));
        // The counter does not open without the day's folder for receipt logs: a failure to create
        // it is thrown to the handler below, which shows it and ends the start-up.
        const QString rcpt = ReceiptLogFolder(SysUtil->StoreCode, Clock::Today());
        if (!QDir().mkpath(rcpt)) throw EPosError(QStringLiteral("Cannot create ") + rcpt);

        if (CommandLineMode) {
            SysSettings().Receipt.Receipt80Column =
                KelvInt(QStringLiteral("RECEIPT SETTING"), QStringLiteral("RECEIPT COLUMN"), 0) == 80;
            const QString f = m_commandLine.Function;
            // Each of these runs does one job and shuts down itself. Returning false keeps the
            // menu from being shown, although the run may have succeeded; the result is in the
            // exit code alone.
            if (f == QLatin1String("POSEND")) {
                // The run's result is the program's: 0 when the day closed.
                const bool closed = DayEndClosing();
                DoShutDown();
                *exitCode = closed ? 0 : 1;
                return false;
            }
            if (f == QLatin1String("POSEOS")) {
                // As the day end: 0 when a shift was closed.
                const bool closed = EosClosing();
                DoShutDown();
                *exitCode = closed ? 0 : 1;
                return false;
            }
            if (f == QLatin1String("HARDST")) {
                // 0 when the setup was confirmed and saved.
                const bool saved = PosSetup();
                DoShutDown();
                *exitCode = saved ? 0 : 1;
                return false;
            }
        }
        ShowLayout();
    } catch (const EAbort &) {
        return false;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    *exitCode = 0;
    // StopStep compares with this level to see whether a dialog's loop is still open. It has to be
    // read inside the event loop that will serve the menu: read before that loop starts it would
    // be one too low, and StopStep would wait without end.
    MenuLoopLevel = QThread::currentThread()->loopLevel();
    return true;
}

// To be called once FormCreate has returned true, as it relies on the logged-in user, the rights
// and the settings read there.
void TfrmMainMenu::FormShow() {
    if (MenuDevices().MediaScreenAutoStart()) findChild<QAction *>(QStringLiteral("acSecondDisplay"))->setChecked(true);
    InitCustomerDisplay();
    if (dmFBackEnd) {
        dmFBackEnd->SaveAuditToFile = KelvBool(kFrontPos, QStringLiteral("SAVE_AUDITTRAIL_EOD"), false);
        LogUse(QStringLiteral("Program [START]"), QStringLiteral("Program [START]"));
    }
    // One tick by hand, so the clock label is not empty for the first second.
    ClockTick();
    m_clockTimer->start();
    // "POS" in the place of the store on the command line opens the sales screen at once, provided
    // the user's rights enable it.
    if (m_commandLine.Store.toUpper() == QLatin1String("POS") &&
        m_actions[int(TMenuFunction::PointOfSales)]->isEnabled())
        PointOfSales();
}

void TfrmMainMenu::InitCustomerDisplay() { CounterCloseMessage = MenuDevices().PrepareCustomerDisplay(this); }

// Works out m_menu from the user, the rights and the settings and carries it over to tiles and
// menu items. Visible hides tiles only; Enabled greys the menu item, and a tile still showing for
// a disabled function does nothing because RunFunction refuses it. Call it after each change of
// user or of the menu's settings.
void TfrmMainMenu::ApplyMenuRights() {
    m_menu =
        ComputeMenuRights(SysUtil ? SysUtil->UserID : QString(), SysSettings().Session.UserRights, ReadMenuSettings());
    for (int i = 0; i < kMenuFunctionCount; ++i) {
        m_keyTiles[i]->setVisible(m_menu.Visible[i]);
        m_touchTiles[i]->setVisible(m_menu.Visible[i]);
        if (m_actions[i]) m_actions[i]->setEnabled(m_menu.Enabled[i]);
    }
    m_acPosTools->setEnabled(m_menu.PosToolsEnabled);
    if (QWidget *tools = m_touchPanel->findChild<QWidget *>(QStringLiteral("imgTS_POSTools")))
        tools->setVisible(m_menu.PosToolsEnabled);
    // The new rights may have put tiles in other rows and columns.
    ArrangeMenuPanels();
}

// The login gets a copy of the business date and may change it; whatever it leaves there is taken
// over, also when the login was refused.
bool TfrmMainMenu::RunLogin(bool relogin) {
    QDate date = BusinessDate;
    const bool ok = ExecLoginForm(this, TouchScreenMode, relogin, &date);
    BusinessDate = date;
    return ok;
}

void TfrmMainMenu::ShowTerminalInfo() {
    const QString store = SysUtil ? SysUtil->StoreCode : QString();
    const QString counter = SysUtil ? SysUtil->CounterCode : QString();
    m_status->setText(QStringLiteral("STORE : ") + store + QStringLiteral("   ") + QStringLiteral("Counter : ") +
                      counter);
    m_storeCounter->setText(QStringLiteral("Store ") + store + QStringLiteral("  Counter ") + counter);
}

void TfrmMainMenu::ClockTick() {
    const QDateTime now = Clock::Now();
    m_clock->setText(MenuClockText(now));
    const QString timeNow = now.toString(QStringLiteral("HH:mm:ss"));
    if (m_sendEmail->isChecked()) {
        m_emailClock->setText(QStringLiteral("[ Time Now ] ") + timeNow);
        // Compared as text to the second: 21:30:00 in the field matches during that one second
        // only, which the timer's interval of a second is meant to meet.
        if (timeNow == m_emailTime->text() && SysSettings().Paths.KelvIniFile) {
            // The send paints its progress, and the clock must not start a
            // second one from inside it while it is still this second.
            m_clockTimer->stop();
            try {
                MenuForms().SendMailOut(this);
            } catch (const std::exception &e) {
                ui::ShowError(QString::fromUtf8(e.what()));
            }
            // The program may have been shut down from inside the send. Starting the clock again
            // would then let it tick in a menu that is closing.
            if (!m_shuttingDown) m_clockTimer->start();
            SysSettings().Paths.KelvIniFile->WriteString(kTerminal, QStringLiteral("SENT_TIME"), m_emailTime->text());
            // The time was taken at the start of the tick, so this shows when the send began and
            // not when it ended.
            const QString last =
                QStringLiteral("Last Sent at ") + QLocale(QLocale::English).toString(now, QLocale::ShortFormat);
            SysSettings().Paths.KelvIniFile->WriteString(kTerminal, QStringLiteral("SENT_LAST"), last);
            m_lastSent->setText(last);
        }
    }
}

// The one gate for tiles, menu items and shortcuts. A function without an enabled action is left
// silently, which covers a tile that is still visible. EAbort means the user or the function gave
// up and needs no message; an EPosError is shown, and the menu goes on in both cases.
void TfrmMainMenu::RunFunction(TMenuFunction f) {
    if (!m_actions[int(f)] || !m_actions[int(f)]->isEnabled()) return;
    try {
        switch (f) {
        case TMenuFunction::PointOfSales: PointOfSales(); break;
        case TMenuFunction::SalesReporting: SalesReporting(); break;
        case TMenuFunction::DayEnd: DayEndClosing(); break;
        case TMenuFunction::EndOfShift: EosClosing(); break;
        case TMenuFunction::SwitchUser: SwitchUser(); break;
        case TMenuFunction::PosSetup: PosSetup(); break;
        case TMenuFunction::SystemQuit: SystemQuit(); break;
        case TMenuFunction::TimeManagement: StartCompanionProgram(TCompanion::TimeManagement); break;
        case TMenuFunction::ShutDownPC:
            if (ui::MessageBox(QStringLiteral("Are you sure want to [ShutDown] ?"), ui::MsgType::Confirmation,
                               ui::mbOK | ui::mbCancel) == ui::mbOK)
                StartCompanionProgram(TCompanion::ShutDown);
            break;
        case TMenuFunction::BackupData: StartCompanionProgram(TCompanion::Backup); break;
        case TMenuFunction::StockReceiving: MenuForms().RunStockDocument(this, QLatin1Char('R')); break;
        case TMenuFunction::ReturnOutward: MenuForms().RunStockDocument(this, QLatin1Char('E')); break;
        case TMenuFunction::StockAdjustment: MenuForms().RunStockDocument(this, QLatin1Char('A')); break;
        case TMenuFunction::StockOrder: MenuForms().RunStockOrder(this, QLatin1Char('I')); break;
        case TMenuFunction::StockTransfer:
            if (m_acTransferCumPosting->isChecked())
                MenuForms().RunStockDocument(this, QLatin1Char('O'));
            else
                MenuForms().RunStockOrder(this, QLatin1Char('F'));
            break;
        default: break; // every function of the menu has its case
        }
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

void TfrmMainMenu::PointOfSales() {
    // An empty text means that selling is allowed; anything else is the reason shown to the
    // cashier.
    const QString reason = PointOfSalesRefusal();
    if (!reason.isEmpty()) {
        ui::ShowWarning(reason + QStringLiteral("\r\n") + QStringLiteral("System Abort."));
        return;
    }
    // Events still reach the menu while the sales screen runs, so a second call can arrive; it is
    // ignored instead of opening a second screen.
    if (m_salesScreenOpen) return;
    m_salesScreenOpen = true;
    LogUse(QStringLiteral("Login To ") + QStringLiteral("Point Of Sales-") + SysUtil->UserID,
           QStringLiteral("Login To ") + QStringLiteral("Point Of Sales"));
    // The sales screen is made anew each time and freed when it closes.
    try {
        MenuForms().RunSalesScreen(this, TouchScreenMode);
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    } catch (const std::exception &e) {
        ui::ShowError(QString::fromLocal8Bit(e.what()));
    }
    // Reached after each of the handlers above, so an error in the sales screen does not block the
    // next opening.
    m_salesScreenOpen = false;
}

void TfrmMainMenu::SalesReporting() {
    // The report program is started with the present login, so without a user there is nothing to
    // hand over.
    if (!SysUtil || SysUtil->UserID.isEmpty()) return;
    StartCompanionProgram(TCompanion::SalesReporting, {{QStringLiteral("USER"), SysUtil->UserID},
                                                       {QStringLiteral("PASSWORD"), SysUtil->UserPassword},
                                                       {QStringLiteral("SHIFT"), SysUtil->ShiftCode}});
}

// Serves the cashier's own day end and the automatic one after a shift. The cashier's always asks
// for the print and passes a null date; the automatic one uses PRINT_EOD_AFTER_EOS and the date
// AutoDayEndAfterShift worked out. The result is true only if the day was closed.
bool TfrmMainMenu::DayEndClosing() {
    LogUse(QStringLiteral("Login To ") + QStringLiteral("Day End Closing"),
           QStringLiteral("Login To ") + QStringLiteral("Day End Closing"));
    // Kept in a local so that the print, the date and the drawer all follow the same answer,
    // whatever happens to the member during the run.
    const bool automatic = m_autoDayEnd;
    bool closed = false;
    try {
        closed = MenuForms().RunDayEnd(this, automatic, automatic ? m_printEodAfterEos : true,
                                       automatic ? m_dayEndDate : QDate());
        // The cashier's own day end opens the drawer for the day's takings.
        if (closed && !automatic) MenuDevices().KickCashDrawer();
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    } catch (const std::exception &e) {
        ui::ShowError(QString::fromLocal8Bit(e.what()));
    }
    // The request holds for one run, whatever its outcome; left standing, it would make the
    // cashier's next day end an automatic one.
    m_autoDayEnd = false;
    // A closed day ends the cashier's session: the next one logs in anew.
    if (KelvBool(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_RESET"), false) && !CommandLineMode) SwitchUser();
    return closed;
}

bool TfrmMainMenu::EosClosing() {
    LogUse(QStringLiteral("Login To ") + QStringLiteral("EOS Closing") + QStringLiteral("-") + SysUtil->UserID,
           QStringLiteral("Login To ") + QStringLiteral("EOS Closing"));
    // Cleared first, so that a run broken off by an error does not read as closed from an earlier
    // shift.
    ShiftClosed = false;
    try {
        ShiftClosed = MenuForms().RunEndOfShift(this);
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    } catch (const std::exception &e) {
        ui::ShowError(QString::fromLocal8Bit(e.what()));
    }
    // Copied because the day end and the login that may follow could change the shared flag, while
    // the caller needs the result of this shift.
    const bool closed = ShiftClosed;
    if (closed) AutoDayEndAfterShift();
    // A closed shift ends the cashier's session: the next one logs in anew.
    // (A day end that followed has already asked for the next login, which
    // set the request back.)
    if (KelvBool(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_RESET"), false) && !CommandLineMode) SwitchUser();
    return closed;
}

// Runs the day end only if the setting asks for it and the shift just closed is the one named in
// EOS_SHIFT. Case does not matter, so "b" matches a closed shift "B". True means that a day end
// was run, not that it closed the day.
bool TfrmMainMenu::AutoDayEndAfterShift() {
    const QString closedShift = KelvString(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_CLOSED"), QString());
    if (!m_autoEodAfterEos || m_eosShift.trimmed().toUpper() != closedShift.toUpper()) return false;
    m_dayEndDate = AutoDayEndDate(BusinessDate, m_cutoffTime, m_cutoffCrossDate, Clock::Now());
    // Must be set right before the call: DayEndClosing reads it to tell this run from the
    // cashier's own.
    m_autoDayEnd = true;
    DayEndClosing();
    return true;
}

// The user is cleared before the login, so an empty UserID afterwards shows that nobody logged in;
// the result of RunLogin is not needed. The rights are then worked out again for whoever is there,
// or for nobody.
void TfrmMainMenu::SwitchUser() {
    SysUtil->UserID.clear();
    RunLogin(true);
    if (SysUtil->UserID.isEmpty()) {
        // A refused or cancelled login leaves the previous cashier's identity
        // behind; nobody is logged in now, so nobody is greeted or served.
        SysUtil->UserName.clear();
        SysUtil->UserPassword.clear();
        SysUtil->UserGroup.clear();
        SysUtil->UserDrawer.clear();
    }
    m_welcome->setText(QStringLiteral("Welcome, ") + SysUtil->UserName);
    ApplyMenuRights();
}

bool TfrmMainMenu::PosSetup() {
    LogUse(QStringLiteral("Login To ") + QStringLiteral("POS Setup") + QStringLiteral("-") + SysUtil->UserID,
           QStringLiteral("Login To ") + QStringLiteral("POS Setup"));
    // The setup opens the ports itself; the module is made anew after it.
    MenuDevices().ReleaseDevices();
    bool saved = false;
    try {
        saved = MenuForms().RunPosSetup(this);
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    // Read again whether or not the setup was saved. The devices were released before it, so the
    // customer display has to be prepared anew in either case.
    SysUtil->LoadReceiptItemType();
    SysUtil->LoadDeviceFlags();
    InitCustomerDisplay();
    // Time Management, Backup Data and Shut Down PC follow the saved switches.
    if (saved) ApplyMenuRights();
    return saved;
}

// Items 1 to 7 are the menu's tools; 0 comes from the touch picture, which stands for the tools as
// a whole.
void TfrmMainMenu::RunPosTool(int item, const QString &caption) {
    // The menu and the picture are offered only with the right; a stale
    // window (rights changed by a switch of user) is refused here as well.
    if (!m_menu.PosToolsEnabled) return;
    try {
        MenuForms().RunPosTool(this, item, caption);
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

void TfrmMainMenu::SelectCounter() {
    if (!dmFBackEnd) return;
    try {
        m_counterSelection.SelectCounter();
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    // Refreshed after a failure as well, so the labels show the store and counter that now hold.
    ShowTerminalInfo();
}

// Goes through close, so the checks in closeEvent apply here just as they do to the window's own
// close button.
void TfrmMainMenu::SystemQuit() { close(); }

// Closed is emitted only after DoShutDown has run to its end, so whoever waits for it finds the
// data module gone and the devices released.
void TfrmMainMenu::closeEvent(QCloseEvent *event) {
    // The shutdown lets events through while its window is up, so another close can arrive in the
    // middle; accepting it would take the window away under the running shutdown.
    if (m_shuttingDown) {
        event->ignore();
        return;
    }
    // The armed e-mail holds the program open, so that the closing reports
    // go out at their time; the cashier is told why nothing closes. A stop
    // request of the system is not held.
    if (m_sendEmail->isChecked() && !m_stopRequested) {
        event->ignore();
        ui::ShowInfo(QStringLiteral("The program stays open while the scheduled e-mail is armed.") +
                     QStringLiteral("\r\n") + QStringLiteral("Untick \"Send E-mail\" to close it."));
        return;
    }
    DoShutDown();
    event->accept();
    emit Closed();
}

// May come at any moment. During the start-up StartCounter looks at the flag between its steps;
// later the timer takes the open dialogs down one after the other. A repeated request uses the
// same timer.
void TfrmMainMenu::RequestStop() {
    m_stopRequested = true;
    // From now on every question of the program (a printer that is gone, a
    // drawer port) is answered as given up instead of waiting for a person.
    ui::RequestStop();
    if (!m_stopTimer) {
        // Steps through the event loop: each dialog's own loop must return
        // before the next one, and the menu, can be closed.
        m_stopTimer = new QTimer(this);
        m_stopTimer->setInterval(10);
        connect(m_stopTimer, &QTimer::timeout, this, &TfrmMainMenu::StopStep);
    }
    m_stopTimer->start();
}

// Closes at most one thing each time, from the top down: first a popup, then the active dialog, at
// last the menu. A message box over the setup dialog therefore takes three steps or more, each
// waiting until the loop of the one before has returned.
void TfrmMainMenu::StopStep() {
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        // Only from the dialog's own loop: a road that went on after an
        // inner dialog returned (storing, printing, letting the screens
        // paint) still uses this dialog and the screens below it, and it is
        // closed once that road has returned to it.
        if (!DeliveredByItsOwnLoop(modal)) return;
        // As its Cancel or Close would: a form ends cancelled, a message
        // box unanswered (which the caller takes as Cancel).
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    // Still starting (the start-up ends itself when its dialogs return),
    // already closing, a dialog's loop still unwinding, or a function of the
    // menu still running (the event under way did not come straight from
    // the menu's loop).
    if (m_shuttingDown || MenuLoopLevel < 0 || QThread::currentThread()->loopLevel() > MenuLoopLevel ||
        EventDeliveryDepth() > 1)
        return;
    // Stopped before the close, because the shutdown lets events through and another step could
    // otherwise run inside it.
    m_stopTimer->stop();
    close();
}

// Safe to call again, as the first call sets the flag that turns later ones away; both FormCreate
// and a command line run rely on this.
void TfrmMainMenu::DoShutDown() {
    if (m_shuttingDown) return;
    m_shuttingDown = true;
    m_clockTimer->stop();
    // The second screen keeps its place and sizes for the next start.
    SwitchMediaScreen(false);
    if (!dmFBackEnd || !dmFBackEnd->DatabasesConnected()) return;
    QDialog window(this);
    window.setObjectName(QStringLiteral("frmStartLoad"));
    window.setWindowTitle(QApplication::applicationDisplayName());
    auto *v = new QVBoxLayout(&window);
    auto *heading = new QLabel(QStringLiteral("Program Shutting down"), &window);
    auto *memo = new QPlainTextEdit(&window);
    memo->setReadOnly(true);
    v->addWidget(heading);
    v->addWidget(memo);
    window.resize(480, 320);
    window.show();
    // No event loop runs for this window; without this call it would not be painted before the
    // work begins. The progress function does the same after each line.
    QApplication::processEvents();
    ShutDownMemo.clear();
    // Each line goes to the shared memo as well as to the window, so the list of steps is still
    // there once the window is gone.
    auto progress = [&](const QString &line) {
        ShutDownMemo << line;
        memo->appendPlainText(line);
        QApplication::processEvents();
    };
    ShutDownProgram(progress);
    progress(QStringLiteral(" * FormClose * Free data module..."));
    // Has to come before the data module is deleted: LogUse writes through it and does nothing
    // without it.
    LogUse(QStringLiteral("Program [SHUTDOWN]"), QStringLiteral("Program [SHUTDOWN]"));
    delete dmFBackEnd;
    progress(QStringLiteral(" * FormClose * Free [SYSUTIL]..."));
    progress(QStringLiteral(" * FormClose * Device disconnection..."));
    MenuDevices().ReleaseDevices();
    // Leaves the last lines on the screen for a moment, since the window goes as soon as this
    // method returns.
    Clock::Pause(2000);
}
