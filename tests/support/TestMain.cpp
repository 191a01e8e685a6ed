// Test entry point: a Qt application object exists for every test so that
// Qt SQL, timers and files behave as in the program.
#include "support/TillHarness.h"
#include "platform/data/Database.h"
#include "support/TestHome.h"

#ifdef POS_GUI_TESTS
#include "payment/forms/u_80ColRc.h"
#include "platform/forms/PosApplication.h"

// The program's own application object, so that the forms' tests see events
// delivered as the program delivers them.
using TestApplication = TPosApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Stops the process when one case runs longer than its limit (seconds in
// POS_TEST_CASE_TIMEOUT, 120 unless set; 0 for none) and names the case, so a
// dialog waiting for a key nobody presses fails the run instead of holding it
// up, and the report says which case it was.
class CaseWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit CaseWatchdog(int seconds) : m_limit(seconds) {
        m_thread = std::thread([this] { Watch(); });
    }
    ~CaseWatchdog() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void OnTestStart(const ::testing::TestInfo &info) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_case = std::string(info.test_suite_name()) + "." + info.name();
        m_started = Clock::now();
        m_running = true;
    }
    void OnTestEnd(const ::testing::TestInfo &) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    void Watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::seconds(1));
            if (m_running && Clock::now() - m_started > std::chrono::seconds(m_limit)) {
                std::fflush(stdout);
                std::fprintf(stderr, "\n[  TIMEOUT ] %s ran longer than %d s and was stopped\n", m_case.c_str(),
                             m_limit);
                std::fflush(stderr);
                std::_Exit(124);
            }
        }
    }

    const int m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::string m_case;
    Clock::time_point m_started;
    bool m_running = false;
    bool m_stop = false;
};

int CaseTimeLimit() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("POS_TEST_CASE_TIMEOUT", &ok);
    return ok ? seconds : 120;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TestApplication app(argc, argv);
    UseCheapTestDatabases();
    // A test program is a till without windows or price checker table;
    // tests that watch them put in their own. The page reports of the forms'
    // tests show in the program's windows.
    InstallNoWindows();
#ifdef POS_GUI_TESTS
    TPageReportWindows pageReports;
    InstallPageReportWindows(pageReports);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int limit = CaseTimeLimit();
    CaseWatchdog *watchdog = limit > 0 ? new CaseWatchdog(limit) : nullptr;
    // The listener list owns the watchdog and ends it with the run.
    if (watchdog) ::testing::UnitTest::GetInstance()->listeners().Append(watchdog);
    const int rc = RUN_ALL_TESTS();
    if (watchdog) delete ::testing::UnitTest::GetInstance()->listeners().Release(watchdog);
    TDatabase::ShutdownEngine();
    return rc;
}
