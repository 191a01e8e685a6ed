/*
 * Concurrent first callers of InitOnce wait until curl_global_init has returned; HasControl covers
 * ASCII controls and DEL, not 0x80 to 0x9F.
 */
#include "platform/net/CurlHandles.h"

#include <mutex>

namespace net::curl {

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasControl(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

} // namespace net::curl
