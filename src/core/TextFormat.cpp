#include "core/TextFormat.h"

#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/Rounding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// The separators between the groups of each format, two to five groups.
char g_separators[4][4] = {{'.'}, {'.', '.'}, {'.', '.', '.'}, {'.', '.', '.', '.'}};

// Negative numbers are written as a sign before the grouped magnitude.
int FormatGroups(uint64_t magnitude, bool negative, char* out)
{
    const uint64_t groups[] = {1000000000000ull, 1000000000ull, 1000000ull, 1000ull};
    uint64_t top = magnitude;
    int first = 4;
    for (int i = 0; i < 4; ++i) {
        if (magnitude / groups[i] != 0) {
            first = i;
            top = magnitude / groups[i];
            break;
        }
    }
    int n = std::sprintf(out, "%s%llu", negative ? "-" : "", static_cast<unsigned long long>(top));
    for (int i = first; i < 4; ++i) {
        uint64_t group = (magnitude % groups[i]) / (groups[i] / 1000);
        n += std::sprintf(out + n, "%c%03llu", g_separators[3 - first][i - first],
                          static_cast<unsigned long long>(group));
    }
    return n;
}

uint64_t Magnitude(int64_t value) { return value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value); }

} // namespace

int FormatThousands(LONG value, char* out)
{
    if (!out)
        return 0;
    return FormatGroups(Magnitude(value), value < 0, out);
}

int FormatThousands64(int64_t value, char* out)
{
    if (!out)
        return 0;
    return FormatGroups(Magnitude(value), value < 0, out);
}

int FormatInt64Thousands(int64_t value, char* out) { return FormatThousands64(value, out); }

bool SetThousandsFormat(int groups, const char* format)
{
    if (groups < 2 || groups > 5 || !format || std::strncmp(format, "%ld", 3) != 0)
        return false;
    char separators[4] = {};
    const char* at = format + 3;
    for (int i = 0; i < groups - 1; ++i, at += 6) {
        if (at[0] == '\0' || at[0] == '%' || std::strncmp(at + 1, "%03ld", 5) != 0)
            return false;
        separators[i] = at[0];
    }
    if (*at != '\0')
        return false;
    std::memcpy(g_separators[groups - 2], separators, sizeof separators);
    return true;
}

int FormatByteSize(int64_t bytes, int bufferSize, char* out, float threshold, int decimals)
{
    if (!out || bufferSize <= 0)
        return -1;
    UINT unitId;
    int64_t count;
    if (bytes < 0) {
        unitId = 7181;
        count = 0;
    } else if (bytes < 2097152) {
        unitId = 7181;
        count = bytes;
    } else if (bytes < 2147483648ll) {
        unitId = 7182;
        count = bytes / 1024;
    } else {
        unitId = 7183;
        count = bytes / 1048576;
    }
    const std::string unit = LoadResString(unitId); // own copy: the loader's buffer is shared
    float value = float(count) * (1.0f / 1024.0f);
    int places = decimals;
    if (threshold > 0.0f && !(value < threshold))
        --places;
    if (places < 0)
        places = 0;
    char format[32];
    if (std::snprintf(format, sizeof format, "%%.%df %%s", places) <= 0)
        return -1;
    int n = std::snprintf(out, size_t(bufferSize), format, double(value), unit.c_str());
    if (n < 0)
        return -1;
    return n < bufferSize ? n : bufferSize - 1;
}

bool AppendIndexLetters(char* path, size_t bufferSize, int index)
{
    if (!path || index < 0 || index >= 234)
        return false;
    std::string code(size_t(index / 26), 'Z');
    code += char('A' + index % 26);
    char drive[4], directory[257], title[257], extension[257];
    SplitPathComponents(path, drive, directory, title, extension);
    std::string newTitle = std::string(title) + code;
    if (std::strlen(drive) + std::strlen(directory) + newTitle.size() + std::strlen(extension) + 1 > bufferSize)
        return false;
    if (newTitle.size() > 259)
        return false;
    std::string rebuilt = MakePathFromComponents(drive, directory, newTitle.c_str(), extension);
    if (rebuilt.size() + 1 > bufferSize)
        return false;
    std::memcpy(path, rebuilt.c_str(), rebuilt.size() + 1);
    return true;
}

size_t Utf8Cut(std::string_view text, size_t max)
{
    if (text.size() <= max)
        return text.size();
    while (max > 0 && (static_cast<unsigned char>(text[max]) & 0xC0) == 0x80)
        --max;
    return max;
}

char* StrCopyN(char* out, const char* text, size_t length)
{
    if (!out || !text)
        return nullptr;
    if (length == 0)
        return out;
    std::strncpy(out, text, length);
    out[length - 1] = '\0';
    return out;
}

char* StrCopySafe(char* out, const char* text, size_t size)
{
    if (!out)
        return nullptr;
    if (size == 0)
        return out;
    size_t n = text ? std::strlen(text) : 0;
    if (n > size - 1)
        n = size - 1;
    if (n)
        std::memmove(out, text, n);
    out[n] = '\0';
    return out;
}

int ReplaceAll(std::string& text, const char* find, const char* replacement)
{
    if (!find || !*find)
        return 0;
    const size_t findLen = std::strlen(find);
    const std::string with = replacement ? replacement : "";
    int count = 0;
    size_t pos = 0;
    while ((pos = text.find(find, pos, findLen)) != std::string::npos) {
        text.replace(pos, findLen, with);
        pos += with.size();
        ++count;
    }
    return count;
}

const char* StrStrNoCase(const char* text, const char* find)
{
    if (!text || !find)
        return nullptr;
    if (!*find)
        return text;
    for (const char* p = text; *p; ++p) {
        size_t i = 0;
        while (find[i] && p[i] &&
               std::toupper(static_cast<unsigned char>(p[i])) == std::toupper(static_cast<unsigned char>(find[i])))
            ++i;
        if (!find[i])
            return p;
    }
    return nullptr;
}

char* StrStrNoCase(char* text, const char* find)
{
    return const_cast<char*>(StrStrNoCase(static_cast<const char*>(text), find));
}

char ToUpperGerman(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 32);
    switch (u) {
    case 0xE4: return static_cast<char>(0xC4); // ä
    case 0xF6: return static_cast<char>(0xD6); // ö
    case 0xFC: return static_cast<char>(0xDC); // ü
    default: return c;
    }
}

bool IsZeroText(const char* text)
{
    if (!text)
        return false;
    while (*text == ' ')
        ++text;
    if (*text == '-')
        ++text;
    while (*text == ' ')
        ++text;
    if (*text != '0')
        return false;
    while (*text == '0')
        ++text;
    return *text == '\0';
}

double ParseAspectRatio(const char* text)
{
    if (!text || !*text)
        return -1.0;
    char work[41];
    std::strncpy(work, text, 40);
    work[40] = '\0';
    int colons = 0, decimals = 0, signs = 0;
    char* colon = nullptr;
    for (char* p = work; *p; ++p) {
        char c = *p;
        if ((c >= '0' && c <= '9') || c == ' ')
            continue;
        if (c == '+' || c == '-' || c == 'E' || c == 'e') {
            ++signs;
        } else if (c == ',' || c == '.') {
            *p = '.';
            ++decimals;
        } else if (c == ':') {
            ++colons;
            colon = p;
        } else {
            return -1.0;
        }
    }
    if (colons > 1)
        return -1.0;
    if (colons == 1) {
        if (decimals || signs || colon == work)
            return -1.0;
        *colon = '\0';
        int left = std::atoi(work);
        int right = std::atoi(colon + 1);
        if (left > 0 && right > 0)
            return double(left) / double(right);
        return -1.0;
    }
    if (decimals > 1)
        return -1.0;
    return std::atof(work);
}

void FormatAspectRatio(double ratio, std::string& out, double tolerance)
{
    if (ratio <= 0.0) {
        out = "???";
        return;
    }
    const struct {
        double value;
        const char* name;
    } named[] = {{1.0, "1:1"}, {4.0 / 3.0, "4:3"}, {16.0 / 9.0, "16:9"}, {1.6, "16:10"}, {double(2.21f), "2.21:1"}};
    for (const auto& n : named) {
        if (IsNearlyEqual(ratio, n.value, tolerance)) {
            out = n.name;
            return;
        }
    }
    char buf[64];
    for (int j = 1; j <= 16; ++j) {
        double t = j * ratio;
        double lo = t < 1.0 ? 1.0 : std::floor(t);
        double hi = std::ceil(t);
        if (hi > 30.0)
            hi = 30.0;
        for (double n = lo; n <= hi; n += 1.0) {
            if (IsNearlyEqual(t, n, tolerance)) {
                std::snprintf(buf, sizeof buf, "%d:%d", int(n), j);
                out = buf;
                return;
            }
        }
    }
    std::snprintf(buf, sizeof buf, "%.6f", ratio);
    out = buf;
}

namespace {

// Windows-1252 0x80..0x9F; the rest of the page equals Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool DecodeUtf8(const unsigned char* s, std::u16string& out)
{
    out.clear();
    while (*s) {
        uint32_t cp;
        int extra;
        if (s[0] < 0x80) {
            cp = s[0];
            extra = 0;
        } else if ((s[0] & 0xE0) == 0xC0) {
            cp = s[0] & 0x1F;
            extra = 1;
        } else if ((s[0] & 0xF0) == 0xE0) {
            cp = s[0] & 0x0F;
            extra = 2;
        } else if ((s[0] & 0xF8) == 0xF0) {
            cp = s[0] & 0x07;
            extra = 3;
        } else {
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((s[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        s += extra + 1;
    }
    return true;
}

void DecodeCp1252(const unsigned char* s, std::u16string& out)
{
    out.clear();
    for (; *s; ++s)
        out.push_back(*s >= 0x80 && *s < 0xA0 ? kCp1252High[*s - 0x80] : char16_t(*s));
}

} // namespace

bool AnsiToWide(const char* text, WCHAR** out, UINT codePage)
{
    if (!text || !*text || !out)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::u16string wide;
    if (codePage == CP_WINDOWS_1252) {
        DecodeCp1252(bytes, wide);
    } else if (codePage == CP_UTF8) {
        if (!DecodeUtf8(bytes, wide))
            return false;
    } else if (codePage == CP_ACP) {
        if (!DecodeUtf8(bytes, wide))
            DecodeCp1252(bytes, wide);
    } else {
        return false;
    }
    if (wide.empty())
        return false;
    WCHAR* result = new WCHAR[wide.size() + 1];
    std::memcpy(result, wide.data(), wide.size() * sizeof(WCHAR));
    result[wide.size()] = 0;
    *out = result;
    return true;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    if (DecodeUtf8(reinterpret_cast<const unsigned char*>(text.c_str()), out))
        return out;
    // Decode what is valid, one replacement character per bad byte.
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        std::u16string piece;
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        std::string chunk = text.substr(i, len);
        if (chunk.size() == len && DecodeUtf8(reinterpret_cast<const unsigned char*>(chunk.c_str()), piece)) {
            out += piece;
            i += len;
        } else {
            out.push_back(0xFFFD);
            ++i;
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string AnsiToUtf8(const std::string& text)
{
    std::u16string wide;
    if (DecodeUtf8(reinterpret_cast<const unsigned char*>(text.c_str()), wide))
        return text;
    DecodeCp1252(reinterpret_cast<const unsigned char*>(text.c_str()), wide);
    return Utf16ToUtf8(wide);
}

std::string Utf8ToCp1252(const std::string& text)
{
    std::u16string wide;
    if (!DecodeUtf8(reinterpret_cast<const unsigned char*>(text.c_str()), wide))
        return text;
    std::string out;
    out.reserve(wide.size());
    for (const char16_t c : wide) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const char16_t* high = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
        out.push_back(high != std::end(kCp1252High) ? static_cast<char>(0x80 + (high - kCp1252High)) : '?');
    }
    return out;
}
