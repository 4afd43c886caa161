/*
 * Builds query strings by encoding names and values byte by byte, so UTF-8 text needs no special
 * handling.
 */
#include "platform/net/UrlEncoding.h"

#include <cstring>

std::string PercentEncode(const char* text)
{
    std::string encoded;
    if (!text)
        return encoded;
    static const char* kHex = "0123456789abcdef";
    static const char* kReserved = "$&+,/:;=?@ <>#%{|}\\^~[]`";
    for (const char* at = text; *at; ++at) {
        // Unsigned, so that bytes from 128 up give a table index of 0 to 15 below: the byte 0xC3
        // becomes "%c3". The percent sign is itself encoded, so encoding "%20" again gives
        // "%2520".
        const auto c = static_cast<unsigned char>(*at);
        if (c >= 32 && c <= 126 && !std::strchr(kReserved, c)) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

std::string AppendUrlParameter(const std::string& address, const char* name, const char* value)
{
    return address + (address.find('?') == std::string::npos ? "?" : "&") + PercentEncode(name) + "=" +
           PercentEncode(value);
}
