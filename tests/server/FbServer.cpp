/*
 * Builds a throwaway Firebird setup for tests and turns test homes towards it. Start calls
 * Prepare, which fills the temporary folder, picks a port, writes firebird.conf and ends with
 * SetSysdbaPassword; only then is the server launched and polled until it accepts a connection.
 * The port chosen there also goes into HostName, so PointHomeAtServer and MakeCounterHomes need a
 * server whose Start has succeeded. RunPosters comes last, since its processes work on homes that
 * must already exist. Failures on the server side come back as false plus a text in *error.
 */
#include "FbServer.h"

#include "platform/ini/IniFile.h"
#include "shell/PasswordKeys.h"
#include "shell/GenRoutines.h"
#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// SetSysdbaPassword puts this into a quoted SQL literal as it stands, so it must not contain a
// single quote.
const QString TestFbServer::kPassword = QStringLiteral("srv-Test-71");

namespace {

// Where Debian keeps the server's root (messages, character sets, plugins)
// and the security database its package makes on installation.
const QString kSystemRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kSystemSecurityDb = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
const QString kPackageHint = QStringLiteral(" (scripts/install-deps installs firebird3.0-server)");

// A TCP port of 127.0.0.1 that nobody listens on right now; 0 when none.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose an unused port; getsockname then tells which one it took.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    // If either call fails, port stays 0, which Prepare reports as an error. The socket is closed
    // afterwards so that the server can bind the port itself.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Tries one TCP connection and drops it without sending anything. On loopback a port without a
// listener refuses at once, so Start can call this in a tight loop.
bool Listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// The server and its tools read firebird.conf from the folder FIREBIRD names.
QProcessEnvironment ServerEnvironment(const QString &root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    // Firebird takes default credentials from ISC_USER and ISC_PASSWORD and its temporary folder
    // from FIREBIRD_TMP. Values inherited from the developer's shell would change how the server
    // and isql behave.
    for (const char *k : {"ISC_USER", "ISC_PASSWORD", "FIREBIRD_TMP"}) env.remove(QString::fromLatin1(k));
    return env;
}

} // namespace

TestFbServer::TestFbServer(const QString &program) : m_program(program) {}

// Runs before the members are destroyed, so the server has been told to stop by the time m_root
// removes the folder with its configuration and security database.
TestFbServer::~TestFbServer() { Stop(); }

// Drains what the server has printed so far, so a second call returns only newer text. The
// channels are merged in Start, hence error output is included.
QString TestFbServer::Output() { return QString::fromLocal8Bit(m_process.readAll()).trimmed(); }

// Works once per object: QFile::link does not replace an existing name, so a second call fails on
// the links of the first. Use a new TestFbServer for another server.
bool TestFbServer::Prepare(QString *error) {
    if (!m_root.isValid()) {
        *error = QStringLiteral("cannot create a temporary folder for the Firebird server");
        return false;
    }
    if (!QFileInfo(m_program).isExecutable()) {
        *error = QStringLiteral("the Firebird server program %1 is missing").arg(m_program) + kPackageHint;
        return false;
    }
    const QDir system(kSystemRoot);
    if (!system.exists()) {
        *error = QStringLiteral("the Firebird root folder %1 is missing").arg(kSystemRoot) + kPackageHint;
        return false;
    }
    // The server finds its messages and character sets through its root
    // folder: link the installed ones in, but keep our own configuration.
    const QDir root(m_root.path());
    for (const QFileInfo &entry : system.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QString name = entry.fileName();
        // These two names stay unlinked. A link called firebird.conf would make the write further
        // down go to the installed file; no databases.conf is put in place of the other.
        if (name == QLatin1String("firebird.conf") || name == QLatin1String("databases.conf")) continue;
        if (!QFile::link(entry.absoluteFilePath(), root.filePath(name))) {
            *error = QStringLiteral("cannot link %1 into %2").arg(entry.absoluteFilePath(), root.path());
            return false;
        }
    }
    const QString securityDb = root.filePath(QStringLiteral("security3.fdb"));
    // A copy and not a link, because setting the password writes to this file.
    if (!QFile::copy(kSystemSecurityDb, securityDb)) {
        *error = QStringLiteral("cannot copy the security database %1").arg(kSystemSecurityDb) + kPackageHint;
        return false;
    }
    // QFile::copy carries the source's permissions over, and those may deny writing. Both isql and
    // the server need to write here.
    QFile::setPermissions(securityDb, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    m_port = FreePort();
    if (m_port == 0) {
        *error = QStringLiteral("no free TCP port on 127.0.0.1");
        return false;
    }
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1").arg(conf.fileName());
        return false;
    }
    conf.write(QStringLiteral("RemoteServicePort = %1\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "ServerMode = Super\n"
                              "SecurityDatabase = %2\n"
                              "AuthServer = Srp\n")
                   .arg(m_port)
                   .arg(securityDb)
                   .toLocal8Bit());
    // Flushes the buffered text to disk before isql, started next, reads the file.
    conf.close();
    return SetSysdbaPassword(error);
}

// The copied security database gets a SYSDBA password we know. isql opens it
// embedded under our configuration, so the machine's own security database
// is left alone.
bool TestFbServer::SetSysdbaPassword(QString *error) {
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        *error = QStringLiteral("isql-fb is missing (scripts/install-deps installs firebird3.0-utils)");
        return false;
    }
    QProcess p;
    p.setProcessEnvironment(ServerEnvironment(m_root.path()));
    p.setWorkingDirectory(m_root.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With -b isql stops at the first failing statement and exits with a non-zero code, which the
    // check below relies on. No server name precedes the path, so no running server is needed.
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                   QDir(m_root.path()).filePath(QStringLiteral("security3.fdb"))});
    // "create or alter" works whether or not the copied database already has an SYSDBA user for
    // Srp.
    p.write(QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp;\ncommit;\n")
                .arg(kPassword)
                .toUtf8());
    // End of input is what makes isql quit; without it the wait below would run its full 60
    // seconds.
    p.closeWriteChannel();
    // The wait comes first because exit status and code mean something only once the process has
    // ended. An isql that could not be started also lands here, with no output to show.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("cannot set the SYSDBA password of the test server: %1")
                     .arg(QString::fromLocal8Bit(p.readAll()).trimmed());
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    return true;
}

bool TestFbServer::Start(QString *error) {
    if (!Prepare(error)) return false;
    m_process.setProgram(m_program);
    m_process.setProcessEnvironment(ServerEnvironment(m_root.path()));
    m_process.setWorkingDirectory(m_root.path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so stopping it takes along anything it starts.
    m_process.setChildProcessModifier([] { ::setsid(); });
    m_process.start();
    if (!m_process.waitForStarted(30000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(m_program, m_process.errorString());
        return false;
    }
    m_pid = m_process.processId();

    // Readiness only: a generous limit for a slow machine.
    const QDeadlineTimer deadline(60000);
    while (!Listening(m_port)) {
        // No event loop runs here, so QProcess notices an exit only inside a wait call. Without
        // waitForFinished(0) the state would stay Running and an early death would surface only at
        // the deadline.
        if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0)) {
            *error = QStringLiteral("the Firebird server stopped before listening on 127.0.0.1:%1 (exit code %2): %3")
                         .arg(m_port)
                         .arg(m_process.exitCode())
                         .arg(Output());
            m_pid = 0;
            return false;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("the Firebird server does not listen on 127.0.0.1:%1 after 60 s: %2")
                         .arg(m_port)
                         .arg(Output());
            // The server is still running on this path, unlike the one above, so it has to be
            // ended before returning.
            Stop();
            return false;
        }
        // At 50 ms a round this makes at most about 1200 attempts within the 60 seconds.
        QThread::msleep(50);
    }
    return true;
}

// May be called repeatedly: once the process is not running it returns at once, as when the
// destructor follows an explicit Stop.
void TestFbServer::Stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    // Read before waiting, since processId becomes 0 when the process ends. Because of setsid the
    // child's pid is also its group id, and the negative number signals the whole group. The check
    // for group > 0 matters: kill with 0 would hit the test's own group.
    const pid_t group = pid_t(m_process.processId());
    if (group > 0) ::kill(-group, SIGTERM);
    // SIGTERM gives the server 20 seconds to shut down in order; after that the group is killed
    // outright.
    if (!m_process.waitForFinished(20000)) {
        if (group > 0) ::kill(-group, SIGKILL);
        m_process.waitForFinished(5000);
    }
    m_pid = 0;
}

void PointHomeAtServer(const QString &home, const TestFbServer &server, const QString &dataHome,
                       const QString &officePassword) {
    const QDir data(dataHome.isEmpty() ? home : dataHome);
    const QString reg = QStringLiteral("DATABASE REGISTRATION");
    TIniFile vevu(QDir(home).filePath("VEVU.ini"));
    vevu.WriteString(reg, "FRONT_POS_SERVER_NAME", server.HostName());
    // Without a dataHome this entry keeps whatever the home already has. The server opens the path
    // from its own working directory, so dataHome should be absolute.
    if (!dataHome.isEmpty()) vevu.WriteString(reg, "FRONT_POS_APPLICATION_FILE", data.filePath("Data/FRONTPOS.FDB"));
    vevu.WriteString(reg, "USERNAME", "SYSDBA");
    vevu.WriteString(reg, "PASSWORD", EncodePassword(TestFbServer::kPassword, kDbPasswordKey));
    TIniFile office(QDir(home).filePath("Office/Register.ini"));
    office.WriteString("DATABASE", "DATABASE_SERVER", "REMOTE");
    office.WriteString("DATABASE", "SERVER_NAME", server.HostName());
    // For POSSTK this writes the key POSSTK_FILE_R with the value ":<data
    // home>/Office/POSSTK.FDB". The leading colon is Firebird's separator between the server part
    // and the file path.
    for (const char *k : {"POSAPP", "POSSYS", "POSSTK", "POSHIS"})
        office.WriteString("DATABASE", QString::fromLatin1(k) + "_FILE_R",
                           ':' + data.filePath("Office/" + QString::fromLatin1(k) + ".FDB"));
    office.WriteString("DATABASE", "USERNAME", "SYSDBA");
    // Only the office side can get a different password; VEVU.ini above always carries the
    // server's.
    office.WriteString(
        "DATABASE", "PASSWORD",
        EncodePassword(officePassword.isEmpty() ? TestFbServer::kPassword : officePassword, kDbPasswordKey));
}

QString MakeCounterHomes(const QString &folder, const TestFbServer &server, const QStringList &counters) {
    // The first counter's home holds the databases for all, so the order of counters matters. For
    // that counter dataHome is simply its own home.
    const QString dataHome = QDir(folder).filePath(counters.value(0));
    for (const QString &c : counters) {
        const QString home = QDir(folder).filePath(c);
        // Comes before PointHomeAtServer, which writes its settings into this home.
        MakeTestHome(home);
        PointHomeAtServer(home, server, dataHome);
        // The counters here check that a write waits for the row another
        // counter holds. On a loaded test machine one sale can hold a row
        // longer than a shop's few seconds; a test that wants the limit
        // itself sets its own.
        TIniFile(QDir(home).filePath("VEVU.ini"))
            .WriteInteger(QStringLiteral("DATABASE REGISTRATION"), QStringLiteral("LOCK_TIMEOUT"), 60);
        TIniFile kelv(QDir(home).filePath("Kelv.ini"));
        // Both %1 are filled by the one arg: counter 02 gives "S01,02,COUNTER 02," and then the
        // fixed rest.
        kelv.WriteString("TERMINAL SETTING", "STORE / TERMINAL / DESCRIPTION",
                         QStringLiteral("S01,%1,COUNTER %1,POS,GAVO DEMO MART").arg(c));
    }
    return dataHome;
}

std::vector<TPosterRun> RunPosters(const QString &folder, const QStringList &counters, const QStringList &arguments) {
    // Held by pointer because a QProcess can be neither copied nor moved.
    std::vector<std::unique_ptr<QProcess>> posters;
    for (const QString &c : counters) {
        auto p = std::make_unique<QProcess>();
        // start does not wait, so all posters are under way before the second loop waits for the
        // first. Results keep the order of counters.
        p->start(QStringLiteral(SALE_POSTER_BINARY), QStringList{QDir(folder).filePath(c), c} + arguments);
        posters.push_back(std::move(p));
    }
    std::vector<TPosterRun> runs;
    for (auto &p : posters) {
        TPosterRun r;
        // Readiness only: the limit keeps a hung poster from stopping CI.
        r.ended = p->waitForFinished(600000);
        // ended stays false for a killed poster and also for one that never started, so check it
        // before the exit code.
        if (!r.ended) {
            p->kill();
            p->waitForFinished();
        }
        r.status = p->exitStatus();
        r.exitCode = p->exitCode();
        r.out = QString::fromLocal8Bit(p->readAllStandardOutput()).trimmed();
        // errorString gives a generic text even when nothing failed, so err is not empty after a
        // good run. Judge success by ended, status and exitCode.
        r.err = QString::fromLocal8Bit(p->readAllStandardError()).trimmed() + p->errorString();
        runs.push_back(r);
    }
    return runs;
}
