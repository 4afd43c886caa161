/*
 * Uploads one file as a multipart form in a single blocking libcurl transfer. PostFileToAddress
 * refuses other schemes first, then builds the form, performs the request and turns the outcome
 * into an HttpUploadResult. While it runs, libcurl calls back into TellProgress and DiscardBody on
 * the same thread.
 */
#include "platform/net/HttpUpload.h"

#include <curl/curl.h>

#include <mutex>

namespace {

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsHttpAddress(const std::string& address)
{
    // rfind with position 0 looks only at the start of the text, so a scheme further inside does
    // not count.
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

// Claims every byte as handled. Without a write callback libcurl would print the answer to
// standard output.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

// Only the two upload counts are passed on. A nonzero return makes libcurl abort the transfer,
// which then ends with an error text and sent false.
int TellProgress(void* context, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
{
    return (*static_cast<const HttpUploadProgress*>(context))(sent, total) ? 0 : 1;
}

} // namespace

HttpUploadResult PostFileToAddress(const std::string& address, const std::string& path, const std::string& field,
                                   long timeoutSeconds, const HttpUploadProgress& progress)
{
    HttpUploadResult result;
    if (!IsHttpAddress(address)) {
        result.error = "not an http or https address";
        return result;
    }
    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "libcurl could not start";
        return result;
    }
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, field.c_str());
    const CURLcode fileSet = curl_mime_filedata(part, path.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    // An empty std::function would throw when called, so the callback is installed only for a real
    // one. libcurl calls it only with NOPROGRESS set to 0.
    if (progress) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TellProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // A file that could not be attached skips the transfer, and its own code supplies the error
    // text.
    const CURLcode code = fileSet == CURLE_OK ? curl_easy_perform(curl) : fileSet;
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        result.sent = result.status >= 200 && result.status < 300;
    } else {
        result.error = curl_easy_strerror(code);
    }
    // The form has to live until the transfer is over, because the handle only refers to it.
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return result;
}
