// The database engine looks for the ICU library by trying every version it
// knows, from 4.19 upwards, under three file-name patterns each: some two
// hundred calls to dlopen that fail, each of which maps and releases the
// loader's cache. That was close to half the processor time of the start.
// The ICU this program runs with is already loaded (the toolkit uses it), so
// a request for another version of it fails at once, as for a missing file,
// and the engine's search ends at the loaded one. Every other call goes
// through unchanged.
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

namespace {

// The version suffix of the loaded ICU ("72" for libicuuc.so.72), empty when
// none is loaded.
const char *LoadedIcuVersion() {
    static const std::string version = [] {
        std::string v;
        dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *out) {
                const char *base = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
                base = base ? base + 1 : info->dlpi_name;
                if (base && std::strncmp(base, "libicuuc.so.", 12) == 0) {
                    *static_cast<std::string *>(out) = base + 12;
                    return 1;
                }
                return 0;
            },
            &v);
        return v;
    }();
    return version.c_str();
}

// Whether a bare library name asks for a version of ICU other than the loaded one.
bool OtherIcuVersion(const char *file) {
    const char *version = nullptr;
    if (std::strncmp(file, "libicuuc.so.", 12) == 0)
        version = file + 12;
    else if (std::strncmp(file, "libicui18n.so.", 14) == 0)
        version = file + 14;
    else
        return false;
    const char *loaded = LoadedIcuVersion();
    const size_t n = std::strlen(loaded);
    if (n == 0) return false;
    // "72" and "72.1" are the loaded one; "7", "7_2", "73" are not.
    return !(std::strncmp(version, loaded, n) == 0 && (version[n] == '\0' || version[n] == '.'));
}

} // namespace

extern "C" __attribute__((visibility("default"))) void *dlopen(const char *file, int mode) {
    using Open = void *(*)(const char *, int);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file && !std::strchr(file, '/') && OtherIcuVersion(file)) {
        // A path that cannot exist: the loader fails without a search and
        // leaves its usual message for dlerror.
        char path[256];
        std::snprintf(path, sizeof path, "/dev/null/%s", file);
        return real(path, mode);
    }
    return real(file, mode);
}
