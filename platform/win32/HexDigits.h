// The value of one hexadecimal digit of either case, for the parsers of
// escaped names, registry hives and GUID texts.
#pragma once

namespace tev::platform {

// 0 to 15, or -1 when c is no hexadecimal digit.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace tev::platform
