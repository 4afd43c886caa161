// Query parameters of web addresses: bytes outside the printable ASCII
// range and the characters that mean something in an address become "%"
// and two lower-case hexadecimal digits.
#pragma once

#include <string>
#include <utility>

// Printable ASCII is kept except the blank and "$&+,/:;=?@<>#%{|}\^~[]`";
// a null text gives an empty string.
std::string PercentEncode(const char* text);
// The address followed by "?" (or "&" when it already holds a "?") and the
// encoded name "=" encoded value.
std::string AppendUrlParameter(const std::string& address, const char* name, const char* value);
inline void AppendUrlParameter(std::string& address, const char* name, const std::string& value)
{
    address = AppendUrlParameter(std::as_const(address), name, value.c_str());
}
