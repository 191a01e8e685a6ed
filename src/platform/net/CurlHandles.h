#pragma once
// What the mail and the file transfers share of libcurl: its one start,
// handles that free themselves, and the check for text that could end a
// protocol line early.
#include <QString>

#include <curl/curl.h>

#include <memory>

namespace net::curl {

struct Deleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime *m) const { curl_mime_free(m); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
template <typename T>
using Ptr = std::unique_ptr<T, Deleter>;

// libcurl's global start, once for the program whatever sends first.
void InitOnce();

// A line break or other control character: in a command, a header or a
// logon it would start a line of its own.
bool HasControl(const QString &text);

} // namespace net::curl
