// How long the till takes from its start to the login window, on a demo
// home: the real program is started (offscreen) again and again and timed
// until it has painted its login form, which it reports on its error output
// when GAVO_TRACE_WINDOWS=1 is set, with its processor time at that moment.
// Each run is then ended by a stop request, which closes it in order (not
// timed), so every start finds the home as a shop would.
//
//   bench_start [--home=DIR] [--program=FILE] [benchmark options]
//
// Without --home a demo home is made in a temporary folder first; --program
// times another build of the program (to compare two builds on one home).
// Targets on a quiet machine: below 1 s to the login window and below 0.5 s
// of processor time.
#include "platform/data/Database.h"
#include "demohome/DemoHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

QString home;
QString program = QStringLiteral(GAVO_POS_BINARY);
std::vector<double> wallMs, cpuMs, inMainMs;

struct Start {
    double wallMs = 0;   // from the start of the process to the painted login
    double cpuMs = 0;    // processor time of the program by then
    double inMainMs = 0; // the part after the program's main began
};

// One start of the program up to its login window, then a stop request.
Start StartToLogin() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("GAVO_TRACE_WINDOWS"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    static const QRegularExpression login(
        QStringLiteral("gavo-pos: shown TfrmSystemLogin/frmSystemLogin after (\\d+) ms, (\\d+) ms processor"));
    QElapsedTimer clock;
    clock.start();
    p.start(program, {QStringLiteral("--home"), home});
    if (!p.waitForStarted(10000)) throw std::runtime_error("the program does not start");
    QByteArray errors;
    Start s;
    for (QDeadlineTimer deadline(60000);;) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning)
            throw std::runtime_error("no login window; the program wrote: " + errors.toStdString());
        p.waitForReadyRead(5);
        errors += p.readAllStandardError();
        const auto m = login.match(QString::fromUtf8(errors));
        if (m.hasMatch()) {
            s.wallMs = double(clock.nsecsElapsed()) / 1e6;
            s.inMainMs = m.captured(1).toDouble();
            s.cpuMs = m.captured(2).toDouble();
            break;
        }
    }
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("the program did not end in order on the stop request");
    return s;
}

void BM_StartToLogin(benchmark::State &state) {
    for (auto _ : state) {
        const Start s = StartToLogin();
        state.SetIterationTime(s.wallMs / 1000.0);
        state.counters["cpu_ms"] = s.cpuMs;
        state.counters["in_main_ms"] = s.inMainMs;
        wallMs.push_back(s.wallMs);
        cpuMs.push_back(s.cpuMs);
        inMainMs.push_back(s.inMainMs);
    }
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

BENCHMARK(BM_StartToLogin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--home=", 7) == 0)
            home = QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strncmp(argv[i], "--program=", 10) == 0)
            program = QString::fromLocal8Bit(argv[i] + 10);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    int rc = 0;
    QTemporaryDir temp;
    try {
        if (home.isEmpty()) {
            home = temp.filePath(QStringLiteral("home"));
            std::printf("making a demo home in %s ...\n", qPrintable(home));
            DemoHome::Make(home);
            // The databases are the program's alone from here on.
            TDatabase::ShutdownEngine();
        }
        // The first start after the home was made reads everything from disk.
        const Start cold = StartToLogin();
        std::printf("first start: %.0f ms to the login window, %.0f ms processor\n", cold.wallMs, cold.cpuMs);
        benchmark::RunSpecifiedBenchmarks();
        std::printf("start to the login window, median of %zu starts: %.0f ms (target below 1000 ms), "
                    "processor %.0f ms (target below 500 ms), of which %.0f ms after main began\n",
                    wallMs.size(), Median(wallMs), Median(cpuMs), Median(inMainMs));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_start: %s\n", e.what());
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}
