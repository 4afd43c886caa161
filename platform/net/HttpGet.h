// Fetching a document from a web server (libcurl): http and https only,
// also across redirects, certificates checked, the size and the time of the
// transfer bounded.
#pragma once

#include <string>

struct HttpGetResult {
    bool received = false; // a 2xx answer whose body fit the bound
    long status = 0;       // the HTTP status; 0 when no answer came
    std::string body;
    std::string error; // libcurl's text, or why the body was refused
};

HttpGetResult HttpGet(const std::string& address, size_t maxBytes, long timeoutSeconds);
