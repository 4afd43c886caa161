// Sending a file to a web server, in place of the system's internet
// functions: an HTTP(S) POST of the file as a multipart form field
// (libcurl). Only http and https addresses are taken; redirects are not
// followed, so the file goes nowhere but to the address given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct HttpUploadResult {
    bool sent = false; // the server answered with a 2xx status
    long status = 0;   // the HTTP status; 0 when no answer came
    std::string error; // libcurl's text when the transfer failed
};

// Told the bytes sent so far and the whole body's size (0 while not known)
// as the transfer goes; false stops it.
using HttpUploadProgress = std::function<bool(int64_t sent, int64_t total)>;

// Posts `path` as the form field `field` (file name: the file's own name).
// `timeoutSeconds` bounds the whole transfer.
HttpUploadResult PostFileToAddress(const std::string& address, const std::string& path,
                                   const std::string& field = "file", long timeoutSeconds = 60,
                                   const HttpUploadProgress& progress = {});

#include "platform/net/UrlEncoding.h"
