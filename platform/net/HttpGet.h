// Fetching a document from a web server (libcurl): http and https only,
// certificates checked, the size and the time of the transfer bounded.
#pragma once

#include <string>

struct HttpGetResult {
    bool received = false; // a 2xx answer whose body fit the bound
    long status = 0;       // the HTTP status; 0 when no answer came
    std::string body;
    std::string error; // libcurl's text, or why the body was refused
};

// A GET that follows up to three redirects.
HttpGetResult HttpGet(const std::string& address, size_t maxBytes, long timeoutSeconds);
// A POST with an empty body that follows no redirect (a 3xx answer is no
// success); connecting is bounded apart from the whole exchange.
HttpGetResult HttpPostEmpty(const std::string& address, size_t maxBytes, long connectSeconds, long timeoutSeconds);
