/*
 * Runs blocking libcurl requests and gathers the answer in memory up to a byte limit. HttpGet and
 * HttpPostEmpty both go through Transfer, which sets the shared options, lets the caller's lambda
 * add its own and then performs the request. Collect receives the body piece by piece and stops
 * the transfer once the limit would be passed.
 */
#include "platform/net/HttpGet.h"

#include <curl/curl.h>

#include <mutex>

namespace {

struct Sink {
    std::string* body;
    size_t maxBytes;
    bool tooLong = false;
};

// Called by libcurl for each piece of the body. A return value other than the piece's size makes
// libcurl fail the transfer. With maxBytes 1000 and 900 bytes held, a piece of 100 is taken and
// one of 101 is refused.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    if (sink->body->size() + size * count > sink->maxBytes) {
        sink->tooLong = true;
        return 0; // ends the transfer
    }
    sink->body->append(data, size * count);
    return size * count;
}

// One transfer with the options both requests share; `configure` adds the
// request's own.
template <typename Configure>
HttpGetResult Transfer(const std::string& address, size_t maxBytes, long timeoutSeconds, Configure configure)
{
    HttpGetResult result;
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
        result.error = "not an http or https address";
        return result;
    }
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "libcurl could not start";
        return result;
    }
    // The sink writes straight into result.body and must outlive curl_easy_perform, since libcurl
    // keeps only its address.
    Sink sink{&result.body, maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    configure(curl);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    // Tested before the code, because a refused piece also shows up as a general write error that
    // would hide the reason. The status read above stays set in this case.
    if (sink.tooLong) {
        result.body.clear();
        result.error = "the answer is longer than allowed";
    } else if (code != CURLE_OK) {
        result.body.clear();
        result.error = curl_easy_strerror(code);
    } else {
        // A completed 404 keeps its body and leaves the error empty; only received and status tell
        // it from a success.
        result.received = result.status >= 200 && result.status < 300;
    }
    return result;
}

} // namespace

HttpGetResult HttpGet(const std::string& address, size_t maxBytes, long timeoutSeconds)
{
    return Transfer(address, maxBytes, timeoutSeconds, [](CURL* curl) {
        // The protocol limit is repeated for redirects, so that a server cannot lead the request
        // to another scheme. A fourth redirect fails the transfer.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    });
}

HttpGetResult HttpPostEmpty(const std::string& address, size_t maxBytes, long connectSeconds, long timeoutSeconds)
{
    return Transfer(address, maxBytes, timeoutSeconds, [connectSeconds](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectSeconds);
        // Setting the post fields turns the request into a POST; the explicit size of 0 means no
        // body bytes follow.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
    });
}
