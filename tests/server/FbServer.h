#pragma once
// A private Firebird server for one test: the installed server program run as
// a child process on a free port of 127.0.0.1, with its own configuration and
// its own copy of the security database in a temporary folder. It never
// touches the machine's own Firebird service or its port.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <vector>

class TestFbServer {
public:
    // The SYSDBA password of the private server (not the settings' default,
    // so the settings must carry it scrambled).
    static const QString kPassword;

    explicit TestFbServer(const QString &program = QStringLiteral("/usr/sbin/firebird"));
    ~TestFbServer();
    TestFbServer(const TestFbServer &) = delete;
    TestFbServer &operator=(const TestFbServer &) = delete;

    // Prepares the configuration, starts the server and waits until it
    // listens. On failure returns false with the reason in *error.
    bool Start(QString *error);
    // Stops the server and everything it started (its process group).
    void Stop();

    int Port() const { return m_port; }
    qint64 Pid() const { return m_pid; }
    // The server part of a database location: "127.0.0.1/<port>".
    QString HostName() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }

private:
    bool Prepare(QString *error);
    bool SetSysdbaPassword(QString *error);
    QString Output();

    QString m_program;
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    qint64 m_pid = 0;
};

// The settings of `home` turned to the server: the front POS and office
// databases are the files of `dataHome` (empty: the home's own), served by
// it; the office databases are opened with `officePassword` (empty: the
// server's).
void PointHomeAtServer(const QString &home, const TestFbServer &server, const QString &dataHome = QString(),
                       const QString &officePassword = QString());

// Homes of counters of store S01 that share the databases of the first
// one's home on the server: for each counter a test home under folder (named
// after it), turned to the server, its Kelv.ini choosing that counter.
// Returns the first home, the one holding the databases.
QString MakeCounterHomes(const QString &folder, const TestFbServer &server, const QStringList &counters);

// One sale poster process (tests/tools/sale_poster) per counter, all at once,
// each on its counter's home under folder with the arguments after HOME and
// COUNTER; waits for all of them (a hung one is killed after ten minutes).
struct TPosterRun {
    bool ended = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QString out, err;
};
std::vector<TPosterRun> RunPosters(const QString &folder, const QStringList &counters, const QStringList &arguments);
