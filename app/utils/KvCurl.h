#pragma once

// What the HTTP clients built on libcurl share: one global start of the
// library, and owners of its handles.

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kvcurl {

inline void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// CURL and CURLM are both void: one deleter each.
struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM *h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// A transfer's own callbacks, all on `state`, its error text, and whether it
// bypasses the proxy (a loopback host).
struct Callbacks {
    curl_write_callback body;
    curl_write_callback header;
    curl_xferinfo_callback progress;
};
inline void wire(CURL *h, void *state, const Callbacks &callbacks, char *errors, bool noProxy)
{
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, callbacks.body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, state);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, callbacks.header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, state);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, callbacks.progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, state);
    if (noProxy)
        curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
}

using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

} // namespace kvcurl
