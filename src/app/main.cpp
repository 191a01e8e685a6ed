// The till program: finds its home folder, makes the demo home on first
// start, and brings up the main window.
#include "demohome/DemoHome.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "devices/forms/PrintWindowHooks.h"
#include "devices/forms/dlg_MediaScreen.h"
#include "payment/forms/frm_EntDlg.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/forms/PosApplication.h"
#include "platform/forms/Scaler.h"
#include "platform/forms/TouchDialog.h"
#include "app/ProgramForms.h"
#include "screen/forms/frm_KELV.h"
#include "shell/CompanionPrograms.h"
#include "platform/ui/UiService.h"
#include "shell/dm_FBackend.h"
#include "devices/TextPrinter.h"
#include "shell/u_SysUtil.h"
#include "shell/GenRoutines.h"
#include "shell/MainMenuLogic.h"
#include "shell/forms/LoginForms.h"
#include "shell/forms/QtUiService.h"
#include "shell/forms/frm_MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A request to end (the system shutting down, the shop's IT stopping the
// till) ends the program in order, as System Quit does: the main menu closes
// the dialogs that are open and then runs its orderly close. Before the
// menu exists the start-up simply ends at its next step.
int g_termPipe[2] = {-1, -1};
bool g_stopRequested = false;

void OnTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_termPipe[1], &c, 1);
}

// The database engine puts in its own handlers for these signals when it
// loads (making the demo databases, connecting at start); ours are put back
// in front each time, so that a stop closes the till in order instead of
// cutting the engine off under it.
void ArmTerminationSignals() {
    if (g_termPipe[1] < 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

void InstallTerminationHandler(QObject *owner) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_termPipe) != 0) return;
    auto *notifier = new QSocketNotifier(g_termPipe[0], QSocketNotifier::Read, owner);
    // The notifier stays on for the whole run: a second request while the
    // first is still being carried out changes nothing and harms nothing.
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char c[16];
        [[maybe_unused]] auto n = ::read(g_termPipe[0], c, sizeof c);
        g_stopRequested = true;
        ui::RequestStop();
        if (frmMainMenu) {
            frmMainMenu->RequestStop();
        } else if (QWidget *box = QApplication::activeModalWidget()) {
            // A start-up message before the menu exists: it is answered as
            // Cancel and the start-up ends at its next step.
            box->close();
        }
    });
    ArmTerminationSignals();
}

// --home, then GAVO_HOME, then the program's own folder; symbolic links
// resolved, so that one folder reached by two names is still one home (the
// one-copy guard is keyed on it).
QString HomeFolder(const QCommandLineParser &parser) {
    QString home = QCoreApplication::applicationDirPath();
    const QString env = qEnvironmentVariable("GAVO_HOME");
    if (parser.isSet(QStringLiteral("home")))
        home = parser.value(QStringLiteral("home"));
    else if (!env.isEmpty())
        home = env;
    home = QDir(home).absolutePath();
    const QString resolved = QFileInfo(home).canonicalFilePath();
    return resolved.isEmpty() ? home : resolved;
}

// Processor time of the process so far, user and system, in milliseconds.
qint64 ProcessorMs() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// Watches the windows as they show. The splash gives way to the first
// dialog that waits for someone (a message, the counter choice, the login),
// so that nothing the cashier must answer is hidden behind it.
//
// GAVO_TRACE_WINDOWS=1 is a measuring and testing aid (the start benchmark
// and the end-to-end tests read it): every window is written to the error
// output when it is first painted and when it hides again, as
//   gavo-pos: shown <class>/<object name> after <n> ms, <m> ms processor
//   gavo-pos: hidden <class>/<object name> after <n> ms, <m> ms processor
// with the time since the program began and its processor time so far.
class TWindowWatch : public QObject {
public:
    TWindowWatch(bool trace, QObject *parent) : QObject(parent), m_trace(trace) { m_clock.start(); }
    QPointer<QWidget> Splash;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!watched->isWidgetType()) return false;
        auto *w = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (!w->isWindow()) break;
            if (Splash && w != Splash && w->isModal()) Splash->hide();
            if (m_trace && !m_unpainted.contains(w)) {
                m_unpainted.insert(w);
                connect(w, &QObject::destroyed, this, [this, w] {
                    m_unpainted.remove(w);
                    m_shown.remove(w);
                });
            }
            break;
        case QEvent::Hide:
            m_unpainted.remove(w);
            if (m_shown.remove(w)) Trace("hidden", w);
            break;
        case QEvent::Paint:
            if (m_unpainted.remove(w)) {
                m_shown.insert(w);
                Trace("shown", w);
            }
            break;
        default: break;
        }
        return false;
    }

private:
    void Trace(const char *what, QWidget *w) {
        std::fprintf(stderr, "gavo-pos: %s %s/%s after %lld ms, %lld ms processor\n", what,
                     w->metaObject()->className(), qPrintable(w->objectName()),
                     static_cast<long long>(m_clock.elapsed()), static_cast<long long>(ProcessorMs()));
    }

    bool m_trace;
    QElapsedTimer m_clock;
    QSet<QObject *> m_unpainted, m_shown;
};

// GAVO_TEST_KEYS is a testing aid for the end-to-end tests, which cannot type
// into an offscreen window: once the menu shows, each comma-separated item
// runs in turn, as the cashier would do it: "email" ticks Send E-mail, a key
// ("F1", "F5", "F10", "Shift+F12") presses the menu function on that key.
void RunTestKeys(TfrmMainMenu *menu, QStringList keys) {
    if (keys.isEmpty()) return;
    QTimer::singleShot(0, menu, [menu, keys]() mutable {
        const QString key = keys.takeFirst().trimmed();
        // The rest follows from the event loop, also while a dialog that this
        // key opened waits.
        RunTestKeys(menu, keys);
        if (key.compare(QLatin1String("email"), Qt::CaseInsensitive) == 0) {
            menu->SendEmailBox()->setChecked(true);
            return;
        }
        const QKeySequence sequence(key);
        for (QAction *a : menu->findChildren<QAction *>()) {
            if (a->shortcut() == sequence && a->isEnabled()) {
                a->trigger();
                return;
            }
        }
        std::fprintf(stderr, "gavo-pos: no function on %s\n", qPrintable(key));
    });
}

// The start-up steps of the program: once the databases are open the stop
// handler goes back in front of the engine's, and the till's modules are
// made for the menu's forms that take them (the day end, also when the
// command line runs it).
class TProgramStartUp : public TTillStartUp {
public:
    void DatabasesOpen() override {
        ArmTerminationSignals();
        TTillStartUp::DatabasesOpen();
    }
};

} // namespace

int main(int argc, char **argv) {
    TPosApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gavo-pos"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gavo Front Pos System"));
    auto *watch = new TWindowWatch(qEnvironmentVariable("GAVO_TRACE_WINDOWS") == QLatin1String("1"), &app);
    app.installEventFilter(watch);
    ui::QtUiService uiService;
    ui::Install(&uiService);

    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("home"), QStringLiteral("Program folder with the settings files."), QStringLiteral("folder")});
    parser.addHelpOption();
    // Parameters of the form -value (store, user, password ...) are read by
    // the start-up itself, so unknown options are not an error here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.parse(app.arguments());
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp();
    const QString home = HomeFolder(parser);

    // One program per home: a second start ends at once, without a message.
    const QString homeKey =
        QString::fromLatin1(QCryptographicHash::hash(home.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    InstanceGuard guard = SingleInstance(QStringLiteral("Gavo Point-of-Sales System ") + homeKey, QString());
    if (!guard.IsValid()) return 0;

    // From here on a stop request is taken in order; while the demo home is
    // made it ends the program once the home is complete.
    InstallTerminationHandler(&app);

    const DemoHome::HomeState homeState = DemoHome::Check(home);
    if (homeState.kind == DemoHome::HomeState::Refuse) {
        ui::ShowError(homeState.message);
        return 1;
    }
    if (homeState.kind == DemoHome::HomeState::MakeDemo) {
        QProgressDialog progress(QStringLiteral("Preparing the demo shop ..."), QString(), 0, 0);
        progress.setWindowTitle(QStringLiteral("Gavo Front Pos System"));
        progress.setMinimumDuration(0);
        progress.show();
        try {
            DemoHome::Make(home, [&](const QString &step) {
                progress.setLabelText(step);
                QApplication::processEvents();
            });
        } catch (const EPosError &e) {
            QMessageBox::critical(nullptr, QStringLiteral("Gavo Front Pos System"), e.Message());
            return 1;
        }
        ArmTerminationSignals();
    }
    if (g_stopRequested) return 0;

    // A settings file that cannot be used at all (a folder in its place, a
    // file that cannot be read) is named in a message and the start ends.
    std::unique_ptr<TSysUtil> sysUtil;
    try {
        sysUtil = std::make_unique<TSysUtil>(home);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return 1;
    }
    // The receipt printer's port is tried once at start, so a printer that
    // is off or taken is reported before the first sale.
    devices::TestPrinterPort();
    // The splash stays while the start-up (databases, counter) runs, until
    // the first dialog that waits for the cashier.
    auto *splash = new QWidget(nullptr, Qt::SplashScreen);
    splash->setObjectName(QStringLiteral("frmSplash"));
    {
        auto *v = new QVBoxLayout(splash);
        auto *caption = new QLabel(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), splash);
        auto *panel = new QLabel(QStringLiteral("*** PLEASE WAIT ***"), splash);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        v->addWidget(caption);
        v->addWidget(panel);
        splash->resize(360, 140);
        splash->show();
        QApplication::processEvents();
    }
    watch->Splash = splash;
    QApplication::setApplicationDisplayName(QStringLiteral("Gavo Front Pos System"));
    // The program put together: each lower form is given the higher ones it
    // opens or prints through.
    TProgramStartUp startUp;
    TProgramMenuForms menuForms(startUp.till);
    InstallProgramForms(menuForms);
    try {
        CheckProgramWiring();
    } catch (const EPosError &e) {
        delete splash;
        ui::ShowError(e.Message());
        return 1;
    }
    const TCommandLine commandLine = ParseCommandLine(app.arguments());
    // Not freed on close: a close can come while a dialog opened over the
    // menu is still on the stack; the menu is freed after the event loop.
    auto *menu = new TfrmMainMenu(commandLine, startUp);
    TScaler::SetMainForm(menu); // other forms open just below it
    if (g_stopRequested) menu->RequestStop();
    int exitCode = 0;
    const bool started = menu->FormCreate(&exitCode);
    delete splash;
    if (started) {
        QObject::connect(menu, &TfrmMainMenu::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        menu->show();
        menu->FormShow();
        ArmTerminationSignals();
        RunTestKeys(menu, qEnvironmentVariable("GAVO_TEST_KEYS").split(QLatin1Char(','), Qt::SkipEmptyParts));
        // The menu now waits in the main loop, one level down from here.
        menu->MenuLoopLevel = QThread::currentThread()->loopLevel() + 1;
        exitCode = app.exec();
    }
    delete menu;
    SetMenuForms(nullptr);
    delete dmFBackEnd;
    TDatabase::ShutdownEngine();
    return exitCode;
}
