// Database and demo-home tool of the till, for installers and the shop's IT:
//   gavo-dbtool demo-home <folder>              make (or complete) a demo home
//   gavo-dbtool create <file.fdb> <kind> [--demo] create one database
//                      kinds: frontpos app sys stock history
//   gavo-dbtool run <database> <script.sql>     run a script on a database
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "demohome/DemoHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {
int Usage() {
    QTextStream(stderr) << "usage: gavo-dbtool demo-home <folder>\n"
                           "       gavo-dbtool create <file.fdb> <frontpos|app|sys|stock|history> [--demo]\n"
                           "       gavo-dbtool run <database> <script.sql>\n";
    return 2;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    struct Shutdown {
        ~Shutdown() { TDatabase::ShutdownEngine(); }
    } shutdown;
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout), err(stderr);
    try {
        if (args.size() == 2 && args[0] == QLatin1String("demo-home")) {
            DemoHome::Make(args[1], [&](const QString &s) { out << s << Qt::endl; });
            out << "Demo home ready: " << args[1] << Qt::endl;
            return 0;
        }
        if ((args.size() == 3 || args.size() == 4) && args[0] == QLatin1String("create")) {
            const bool demo = args.size() == 4 && args[3] == QLatin1String("--demo");
            if (args.size() == 4 && !demo) return Usage();
            if (DemoHome::ScriptText(args[2] + QStringLiteral(".sql")).isEmpty()) return Usage();
            if (!DemoHome::CreateDatabase(args[1], args[2], demo)) {
                err << "exists already, left alone: " << args[1] << Qt::endl;
                return 1;
            }
            return 0;
        }
        if (args.size() == 3 && args[0] == QLatin1String("run")) {
            QFile f(args[2]);
            if (!f.open(QIODevice::ReadOnly)) {
                err << "cannot read " << args[2] << Qt::endl;
                return 1;
            }
            TDatabase db(QStringLiteral("SCRIPT"));
            db.SetParam(QStringLiteral("SERVER NAME"), args[1]);
            db.Open();
            db.RunScript(QString::fromUtf8(f.readAll()), args[2]);
            return 0;
        }
    } catch (const EPosError &e) {
        err << e.Message() << Qt::endl;
        return 1;
    }
    return Usage();
}
