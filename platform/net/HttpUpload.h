// Sending a file to a web server, in place of the system's internet
// functions: an HTTP(S) POST of the file as a multipart form field
// (libcurl). Only http and https addresses are taken; redirects are not
// followed, so the file goes nowhere but to the address given.
#pragma once

#include <string>

struct HttpUploadResult {
    bool sent = false; // the server answered with a 2xx status
    long status = 0;   // the HTTP status; 0 when no answer came
    std::string error; // libcurl's text when the transfer failed
};

// Posts `path` as the form field `field` (file name: the file's own name).
// `timeoutSeconds` bounds the whole transfer.
HttpUploadResult PostFileToAddress(const std::string& address, const std::string& path,
                                   const std::string& field = "file", long timeoutSeconds = 60);

#include "platform/net/UrlEncoding.h"
