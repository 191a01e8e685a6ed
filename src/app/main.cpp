// The till program: finds its home folder, makes the demo home on first
// start, and brings up the main window.
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "setup/DemoHome.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "shell/GenRoutines.h"
#include "shell/MainMenuLogic.h"
#include "ui/LoginForms.h"
#include "ui/QtUiService.h"
#include "ui/Scaler.h"
#include "ui/frm_MainMenu.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressDialog>
#include <QVBoxLayout>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A request to end (the system shutting down, the shop's IT stopping the
// till) closes the main menu in order, as System Quit does.
int g_termPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_termPipe[1], &c, 1);
}

// The database engine puts in its own handlers for these signals when it
// starts; ours are put (back) in front so a stop closes the till in order.
void ArmTerminationSignals() {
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
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier] {
        char c;
        [[maybe_unused]] auto n = ::read(g_termPipe[0], &c, 1);
        if (frmMainMenu && frmMainMenu->isVisible()) {
            notifier->setEnabled(false);
            frmMainMenu->close();
            return;
        }
        // Still starting (a login or counter dialog may be open): nothing of
        // the run is under way yet, so the program ends at once, as a kill
        // would end it.
        ::_exit(128 + SIGTERM);
    });
    ArmTerminationSignals();
}

// --home, then GAVO_HOME, then the program's own folder.
QString HomeFolder(const QCommandLineParser &parser) {
    if (parser.isSet(QStringLiteral("home"))) return QDir(parser.value(QStringLiteral("home"))).absolutePath();
    const QString env = qEnvironmentVariable("GAVO_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    return QCoreApplication::applicationDirPath();
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gavo-pos"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gavo Front Pos System"));
    ui::QtUiService uiService;
    ui::Install(&uiService);

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("home"), QStringLiteral("Program folder with the settings files."),
                      QStringLiteral("folder")});
    parser.addHelpOption();
    // Parameters of the form -value (store, user, password ...) are read by
    // the start-up itself, so unknown options are not an error here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.parse(app.arguments());
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp();
    const QString home = HomeFolder(parser);

    // One program per home: a second start ends at once, without a message.
    const QString homeKey = QString::fromLatin1(
        QCryptographicHash::hash(home.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    InstanceGuard guard = SingleInstance(QStringLiteral("Gavo Point-of-Sales System ") + homeKey, QString());
    if (!guard.IsValid()) return 0;

    if (!DemoHome::Exists(home)) {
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
    }

    InstallTerminationHandler(&app);
    TSysUtil sysUtil(home);
    // The splash stays while the start-up (databases, counter, login) runs.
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
    QApplication::setApplicationDisplayName(QStringLiteral("Gavo Front Pos System"));
    InstallShellDialogs();
    const TCommandLine commandLine = ParseCommandLine(app.arguments());
    auto *menu = new TfrmMainMenu(commandLine);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    TScaler::SetMainForm(menu); // other forms open just below it
    int exitCode = 0;
    const bool started = menu->FormCreate(&exitCode);
    delete splash;
    if (!started) {
        delete menu;
        delete dmFBackEnd;
        TDatabase::ShutdownEngine();
        return exitCode;
    }
    menu->show();
    menu->FormShow();
    ArmTerminationSignals();
    const int rc = app.exec();
    delete dmFBackEnd;
    TDatabase::ShutdownEngine();
    return rc;
}
