// The till program: finds its home folder, makes the demo home on first
// start, and brings up the main window.
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "setup/DemoHome.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "ui/QtUiService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>

namespace {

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

    // The system object and the databases live for the whole run; the
    // program ends when the databases cannot be opened.
    TSysUtil sysUtil(home);
    std::unique_ptr<TdmFBackEnd> backEnd;
    try {
        backEnd = std::make_unique<TdmFBackEnd>();
        backEnd->ConnectDatabases();
    } catch (const EPosError &e) {
        ui::MessageBox(e.Message(), ui::MsgType::Error);
        TDatabase::ShutdownEngine();
        return 1;
    }
    if (!backEnd->Connected()) {
        backEnd.reset();
        TDatabase::ShutdownEngine();
        return 1;
    }

    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Gavo Front Pos System"));
    auto *label = new QLabel(QStringLiteral("%1\n%2\n%3").arg(sysUtil.ShopName, RunningModeLabel, home));
    label->setAlignment(Qt::AlignCenter);
    w.setCentralWidget(label);
    w.resize(800, 600);
    w.show();
    const int rc = app.exec();
    backEnd.reset();
    TDatabase::ShutdownEngine();
    return rc;
}
