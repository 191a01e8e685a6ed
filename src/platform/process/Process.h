#pragma once
// Outside programs (card terminal, e-payment, printer driver, CRM, the
// calculator ...) are started here and nowhere else: with an argument list,
// never through a shell, so no character of an argument can change what
// runs, and with the standard channels as the only files they get from the
// till.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace process {

struct Options {
    QString workingFolder;          // empty: the current folder
    int timeoutMs = -1;             // negative: wait as long as it runs
    QByteArray input;               // fed to the program's standard input, then closed
    bool keepEventsFlowing = false; // handle pending events every 50 ms while waiting
    bool discardOutput = false;     // standard output and error go nowhere instead of into the result
    // Called before the wait begins and then about every 50 ms while the
    // program runs, with the milliseconds left until the time-out (-1
    // without one).
    std::function<void(qint64 msLeft)> whileWaiting;
};

struct Result {
    bool started = false;
    bool timedOut = false;  // the time-out ran out and the program was killed
    bool crashed = false;   // ended by a signal
    int exitCode = -1;      // valid when started and neither timed out nor crashed
    QString error;          // why it could not start, or what went wrong
    QByteArray output;      // standard output
    QByteArray errorOutput; // standard error

    // Ran to its end by itself with exit code 0.
    bool Succeeded() const { return started && !timedOut && !crashed && exitCode == 0; }
};

// Starts the program and waits for its end (or the time-out, which kills the
// program together with everything it started).
Result RunAndWait(const QString &program, const QStringList &arguments, const Options &options = {});

// Starts the program and returns at once; false (with the reason in *error)
// when it could not be started.
bool StartDetached(const QString &program, const QStringList &arguments, const QString &workingFolder = {},
                   QString *error = nullptr);

// Splits a command line into program and arguments the way a command line is
// read: blanks separate, double quotes group, no other character is special.
QStringList SplitCommandLine(const QString &commandLine);

} // namespace process
