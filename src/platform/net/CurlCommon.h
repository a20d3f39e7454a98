#pragma once
// What every libcurl handle of this folder shares: global set-up, the TLS policy, the mapping of
// libcurl's results onto NetError.
#include "platform/net/Net.h"

#include <curl/curl.h>

namespace tov::net::detail {

// libcurl's entry points, loaded at the first transfer (the program starts without libcurl and
// the libraries it needs).
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};
// Loads libcurl once and initialises it; throws NetError (Local) when it cannot be used.
const CurlApi &libcurl();

// A new easy handle with the TLS policy, the error buffer and IPv4/IPv6 as resolved.
CURL *newHandle(char *errorBuffer);
// Throws NetError for a failed result; the text holds libcurl's detail (the server's reply).
void check(CURLcode code, const char *errorBuffer);
NetErrorKind kindOf(CURLcode code);
// A write callback that throws the data away.
size_t discard(char *, size_t size, size_t count, void *);

// An owned easy handle with its error buffer.
struct EasyHandle {
    CURL *curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    bool busy = false; // a transfer is running (events processed meanwhile may ask for another)
    EasyHandle() { curl = newHandle(error); }
    ~EasyHandle()
    {
        if (curl)
            libcurl().easy_cleanup(curl);
    }
    EasyHandle(const EasyHandle &) = delete;
    EasyHandle &operator=(const EasyHandle &) = delete;
};

// Runs the handle's transfer while the calling thread waits (runWhileWaiting) and throws
// NetError for a failed result. A second transfer asked for on the same handle while one runs
// (from an event handled during the wait) is refused rather than run at the same time.
void performWhileWaiting(EasyHandle &h);

// An owned curl_slist.
class StringList {
public:
    StringList() = default;
    ~StringList()
    {
        if (list_)
            libcurl().slist_free_all(list_);
    }
    StringList(const StringList &) = delete;
    StringList &operator=(const StringList &) = delete;
    void append(const QString &s) { list_ = libcurl().slist_append(list_, s.toUtf8().constData()); }
    curl_slist *get() const { return list_; }

private:
    curl_slist *list_ = nullptr;
};

} // namespace tov::net::detail
