/*
 * Turns the skin file's text into lines and reads typed values out of them. The file is loaded
 * whole, cut into views, and each line is then offered to the section test or to a reader for one
 * key. The lines and values are views into the loaded string, which must therefore outlive them.
 * The readers report a missing key by returning false and leave the caller's output untouched, so
 * defaults set beforehand survive.
 */
#include "mixer/MixerIniText.h"

#include "core/File.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr int64_t kLargestIniFile = 65535; // files of this size or more are not read

bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// Skin numbers are held to this size: no layout unit, colour or count needs
// more, and sums and multiples of them stay within 32 bits.
constexpr int64_t kLargestNumber = 1 << 24;

// A signed decimal at the start of text, held to the largest number; the
// characters it took (0: none).
size_t ParseInteger(std::string_view text, int32_t* value)
{
    // A sign without digits takes 0 characters and leaves the value alone; "-12px" takes 3 and
    // gives -12.
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    const size_t digitsStart = at;
    int64_t number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Limiting at every digit keeps the product small however long the number is, and the
        // surplus digits are still consumed: "99999999999" gives 16777216 and is not split into
        // two numbers.
        number = std::min<int64_t>(number * 10 + (text[at] - '0'), kLargestNumber);
        ++at;
    }
    if (at == digitsStart)
        return 0;
    number = negative ? -number : number;
    *value = static_cast<int32_t>(number);
    return at;
}

} // namespace

std::string ReadMixerIniFile(const char* path)
{
    if (!IsRegularFile(path))
        return {};
    // A size of 0 or less covers an empty file as well as a negative result.
    const LONGLONG size = GetFileSize64(path);
    if (size <= 0 || size >= kLargestIniFile)
        return {};
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string_view> SplitMixerIniLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        const std::string_view line = text.substr(start, end - start);
        // The pair CR LF leaves an empty piece between its two characters, which is dropped here.
        // A comment must have its semicolon in the first column.
        if (!line.empty() && line.front() != ';')
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool IsMixerIniSection(std::string_view line, std::string_view* name)
{
    if (line.empty() || line.front() != '[')
        return false;
    // Searching from the end lets a name contain brackets: "[a]b]" gives "a]b". Without a closing
    // bracket the rest of the line is the name.
    const size_t close = line.rfind(']');
    *name = close == std::string_view::npos || close == 0 ? line.substr(1) : line.substr(1, close - 1);
    return true;
}

bool SameSectionName(std::string_view name, const char* wanted)
{
    const std::string_view other = wanted;
    return name.size() == other.size() && std::equal(name.begin(), name.end(), other.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool IniValueOf(std::string_view line, const char* key, std::string_view* value)
{
    const size_t length = std::strlen(key);
    // The length test comes first so that the character after the key exists. Case matters and no
    // blank may stand before the equals sign; an empty value still counts as found.
    if (line.size() <= length || line.compare(0, length, key) != 0 || line[length] != '=')
        return false;
    *value = line.substr(length + 1);
    return true;
}

bool ReadIniInteger(std::string_view line, const char* key, int32_t* value)
{
    std::string_view text;
    if (!IniValueOf(line, key, &text) || text.empty())
        return false;
    int32_t number = 0;
    // The result is not tested: a value that does not start with a number reads as 0 and the key
    // counts as present.
    ParseInteger(text, &number);
    *value = number;
    return true;
}

int ReadIniNumbers(std::string_view value, int32_t* numbers, int room)
{
    int count = 0;
    size_t at = 0;
    while (count < room && at < value.size()) {
        // Separators are optional and may repeat. A plus sign is taken as part of the number, so
        // "10,20,+30,+40" gives 10, 20, 30 and 40.
        while (at < value.size() && (value[at] == ',' || value[at] == ' ' || value[at] == '\t'))
            ++at;
        const size_t taken = ParseInteger(value.substr(at), &numbers[count]);
        if (taken == 0)
            break;
        ++count;
        at += taken;
    }
    return count;
}

bool ReadIniColour(std::string_view line, const char* key, COLORREF* colour)
{
    const size_t length = std::strlen(key);
    for (size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
        // The key may also appear as the start of a longer one; such a hit is skipped and the
        // search goes on one character later.
        if (at + length >= line.size() || line[at + length] != '=')
            continue;
        int32_t numbers[3] = {};
        const int count = ReadIniNumbers(line.substr(at + length + 1), numbers, 3);
        if (count == 0)
            return false;
        // Unsigned, so that out-of-range numbers wrap as they always did.
        const auto part = [&numbers](int i) { return static_cast<uint32_t>(numbers[i]); };
        *colour = count == 3 ? part(0) + 256u * part(1) + 65536u * part(2) : part(0);
        return true;
    }
    return false;
}

bool ReadIniText(std::string_view line, const char* key, char* out, size_t size)
{
    std::string_view value;
    // A size of 0 is refused here because size - 1 would wrap around further down.
    if (!IniValueOf(line, key, &value) || value.empty() || value.front() != '"' || size == 0)
        return false;
    value.remove_prefix(1);
    const size_t close = value.find('"');
    // Without a closing quote the text runs to the end of the line.
    if (close != std::string_view::npos)
        value = value.substr(0, close);
    const size_t kept = std::min(value.size(), size - 1);
    std::memcpy(out, value.data(), kept);
    out[kept] = '\0';
    return true;
}

bool ReadIniBox(std::string_view line, const char* key, int32_t box[4])
{
    std::string_view value;
    if (!IniValueOf(line, key, &value))
        return false;
    int32_t numbers[4] = {};
    // The numbers go into a local array first, so an incomplete box changes nothing in the
    // caller's.
    if (ReadIniNumbers(value, numbers, 4) < 4)
        return false;
    // One plus sign anywhere in the line makes both last numbers sizes: "10,20,+30,+40" gives
    // right 40 and bottom 60.
    const bool sized = line.find('+') != std::string_view::npos;
    box[0] = numbers[0];
    box[1] = numbers[1];
    box[2] = sized ? numbers[0] + numbers[2] : numbers[2];
    box[3] = sized ? numbers[1] + numbers[3] : numbers[3];
    return true;
}
