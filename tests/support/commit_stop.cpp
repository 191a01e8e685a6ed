// Loaded ahead of everything else (LD_PRELOAD) into a till a test means to
// kill in the middle of the second phase of a commit over several databases:
// the process stops for good as one of the engine's page writes inside a
// part's commit call begins, so the test kills it with part of that commit
// on disk and the rest not. Nothing of the till knows it is there.
//
//   POS_COMMIT_STOP="<part>:<write>"  stop when write number <write> (from 0)
//                                     begins inside the commit call of
//                                     prepared part number <part> (from 0,
//                                     counted over the process's life)
//   POS_COMMIT_STOP_MARKER=<file>     made when the process stops there
//   POS_COMMIT_TRACE=1                tells on standard error how many page
//                                     writes each part's commit call made,
//                                     and of which commit (from 0)
//   POS_RESOLVE_STOP=<n>              stop as the n-th (from 0) finishing of a
//                                     part left in limbo begins (the commit
//                                     or rollback of a transaction the
//                                     start-up's recovery reconnected to)
//   POS_STOP_RENAME="<suffix>:<n>"    stop as the n-th (from 0) rename onto
//                                     a file whose path ends with <suffix>
//                                     begins (a settings file's whole-file
//                                     save), counted from the moment the
//                                     test calls PosCommitStopArmRenames
//
// When stopped it prints "HANG part <part> write <write>" (or "HANG rename
// <n>", "HANG resolve <n>") on standard output.
#include <ibase.h>

#include <atomic>
#include <cstring>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

std::atomic<long> g_writesLeft{-1}; // counts down while a watched commit runs
std::atomic<long> g_writesSeen{0};
long g_stopPart = -1, g_stopWrite = -1;
bool g_trace = false;
long g_part = 0;           // prepared parts committed so far
long g_group = 0;          // commits over several databases so far
bool g_committing = false; // the last call was a part's commit
std::mutex g_lock;
std::set<FB_API_HANDLE> g_prepared;

void ReadSettings() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (const char *stop = std::getenv("POS_COMMIT_STOP")) std::sscanf(stop, "%ld:%ld", &g_stopPart, &g_stopWrite);
        const char *trace = std::getenv("POS_COMMIT_TRACE");
        g_trace = trace && *trace == '1';
    });
}

template <typename F>
F Real(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::set<FB_API_HANDLE> g_reconnected;
long g_resolved = 0;

std::atomic<bool> g_renamesArmed{false};
std::atomic<long> g_renames{0};

[[noreturn]] void Stop(const char *what = nullptr) {
    if (what)
        std::printf("HANG %s\n", what);
    else
        std::printf("HANG part %ld write %ld\n", g_stopPart, g_stopWrite);
    std::fflush(stdout);
    if (const char *marker = std::getenv("POS_COMMIT_STOP_MARKER")) {
        const int fd = ::open(marker, O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
    for (;;) ::pause();
}

// A recovery's commit or rollback of a reconnected part: stops there when
// POS_RESOLVE_STOP names it.
void Resolving(isc_tr_handle *tr) {
    long n = -1;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_reconnected.erase(*tr)) n = g_resolved++;
    }
    const char *stop = std::getenv("POS_RESOLVE_STOP");
    if (n < 0 || !stop || std::atol(stop) != n) return;
    const std::string what = "resolve " + std::to_string(n);
    Stop(what.c_str());
}

} // namespace

extern "C" {

void PosCommitStopArmRenames() {
    g_renames.store(0);
    g_renamesArmed.store(true);
}

int rename(const char *from, const char *to) {
    using F = int (*)(const char *, const char *);
    static const F real = Real<F>("rename");
    const char *setting = std::getenv("POS_STOP_RENAME");
    if (g_renamesArmed.load() && setting && to) {
        const std::string value(setting);
        const size_t colon = value.rfind(':');
        const std::string suffix = value.substr(0, colon);
        const long stopAt = colon == std::string::npos ? 0 : std::atol(value.c_str() + colon + 1);
        const size_t length = std::strlen(to);
        if (length >= suffix.size() && suffix == to + length - suffix.size()) {
            const long n = g_renames.fetch_add(1);
            if (n == stopAt) {
                const std::string what = "rename " + std::to_string(n);
                Stop(what.c_str());
            }
        }
    }
    return real(from, to);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off64_t offset) {
    using F = ssize_t (*)(int, const void *, size_t, off64_t);
    static const F real = Real<F>("pwrite64");
    if (g_writesLeft.load() >= 0) {
        g_writesSeen.fetch_add(1);
        if (g_writesLeft.fetch_sub(1) == 0) Stop();
    }
    return real(fd, buf, count, offset);
}

ISC_STATUS ISC_EXPORT isc_prepare_transaction2(ISC_STATUS *status, isc_tr_handle *tr, ISC_USHORT length,
                                               const ISC_UCHAR *message) {
    using F = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *, ISC_USHORT, const ISC_UCHAR *);
    static const F real = Real<F>("isc_prepare_transaction2");
    const ISC_STATUS result = real(status, tr, length, message);
    if (!result) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_prepared.insert(*tr);
        if (g_committing) ++g_group;
        g_committing = false;
    }
    return result;
}

ISC_STATUS ISC_EXPORT isc_reconnect_transaction(ISC_STATUS *status, isc_db_handle *db, isc_tr_handle *tr, short length,
                                                const ISC_SCHAR *id) {
    using F = ISC_STATUS (*)(ISC_STATUS *, isc_db_handle *, isc_tr_handle *, short, const ISC_SCHAR *);
    static const F real = Real<F>("isc_reconnect_transaction");
    const ISC_STATUS result = real(status, db, tr, length, id);
    if (!result) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_reconnected.insert(*tr);
    }
    return result;
}

ISC_STATUS ISC_EXPORT fb_disconnect_transaction(ISC_STATUS *status, isc_tr_handle *tr) {
    using F = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *);
    static const F real = Real<F>("fb_disconnect_transaction");
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_reconnected.erase(*tr);
    }
    return real(status, tr);
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS *status, isc_tr_handle *tr) {
    using F = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *);
    static const F real = Real<F>("isc_rollback_transaction");
    Resolving(tr);
    return real(status, tr);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS *status, isc_tr_handle *tr) {
    using F = ISC_STATUS (*)(ISC_STATUS *, isc_tr_handle *);
    static const F real = Real<F>("isc_commit_transaction");
    ReadSettings();
    Resolving(tr);
    long part = -1;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_prepared.erase(*tr)) {
            part = g_part++;
            g_committing = true;
        }
    }
    if (part < 0) return real(status, tr);
    g_writesSeen.store(0);
    g_writesLeft.store(part == g_stopPart ? g_stopWrite : 1L << 40);
    const ISC_STATUS result = real(status, tr);
    g_writesLeft.store(-1);
    if (g_trace) {
        std::fprintf(stderr, "COMMIT part %ld writes %ld of %ld\n", part, g_writesSeen.load(), g_group);
        std::fflush(stderr);
    }
    return result;
}

} // extern "C"
