// Broadcast texts: the first bytes may choose the character table; without
// a choice the table is ISO 6937. Single-byte tables are cleaned on their
// bytes, multi-byte ones on the characters after conversion.
#include "tvcapture/ServiceInformation.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr unsigned char kDvbLineBreak = 0x8A;

bool IsDvbControl(unsigned code) { return (code >= 1 && code <= 31) || (code >= 127 && code <= 159); }

std::string CleanDvbBytes(const std::string& raw)
{
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        if (c == kDvbLineBreak)
            out += ' ';
        else if (!IsDvbControl(c))
            out += char(c);
    }
    return out;
}

// The same cleaning on the characters of a UTF-8 text.
std::string CleanDvbUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0xC2 && i + 1 < text.size()) {
            unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (next == kDvbLineBreak) {
                out += ' ';
                ++i;
                continue;
            }
            if (next >= 0x80 && next <= 0x9F) {
                ++i;
                continue;
            }
        }
        // Bytes from 0x80 on are parts of a character here, never controls of their own.
        if (c >= 0x80 || !IsDvbControl(c))
            out += char(c);
    }
    return out;
}

std::string ConvertToUtf8(const std::string& bytes, const char* table)
{
    iconv_t cd = iconv_open("UTF-8", table);
    if (cd == iconv_t(-1))
        return bytes;
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buffer, size_t(o - buffer));
        if (r == size_t(-1) && errno != E2BIG) {
            // A byte the table lacks: keep going past it.
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string DvbTextToUtf8(const std::string& raw)
{
    if (raw.empty())
        return raw;
    unsigned char first = static_cast<unsigned char>(raw[0]);
    char table[16] = "ISO_6937";
    size_t skip = 0;
    bool multiByte = false;
    if (first >= 0x01 && first <= 0x0B) {
        std::snprintf(table, sizeof table, "ISO-8859-%d", first + 4);
        skip = 1;
    } else if (first == 0x10 && raw.size() >= 3) {
        std::snprintf(table, sizeof table, "ISO-8859-%d", static_cast<unsigned char>(raw[2]));
        skip = 3;
    } else if (first == 0x11 || first == 0x14) {
        std::snprintf(table, sizeof table, "UCS-2BE");
        skip = 1;
        multiByte = true;
    } else if (first == 0x15) {
        std::snprintf(table, sizeof table, "UTF-8");
        skip = 1;
        multiByte = true;
    } else if (first == 0x1F && raw.size() >= 2) {
        skip = 2;
    } else if (first < 0x20) {
        skip = 1; // a table this program does not know: read as the default
    }
    std::string body = raw.substr(skip);
    if (multiByte)
        return CleanDvbUtf8(ConvertToUtf8(body, table));
    return ConvertToUtf8(CleanDvbBytes(body), table);
}
