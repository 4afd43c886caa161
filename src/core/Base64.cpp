/*
 * Converts bytes to Base64 and back in two families. The string forms are strict: Significant
 * checks the whole text before a byte is written. The buffer forms follow a size-query calling
 * style, and their decoder is lenient, keeping the groups decoded before the text goes wrong. Both
 * share the alphabet and the skipped characters.
 */
#include "core/Base64.h"

#include <cstring>
#include <vector>

namespace {

// A character's position is its six-bit value, so the order must not change.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c)
{
    // strchr also finds the terminating zero, which would pass as value 64, so it is ruled out
    // first.
    const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
    return at ? static_cast<int>(at - kAlphabet) : -1;
}

bool IsSkipped(char c) { return c == '\t' || c == '\r' || c == '\n'; }

// The significant characters of a text; false for a stray character or
// padding in the wrong place.
bool Significant(const char* text, std::vector<char>& chars, int& padding)
{
    padding = 0;
    for (const char* p = text; *p; ++p) {
        if (IsSkipped(*p))
            continue;
        if (*p == '=') {
            ++padding;
            continue;
        }
        // Once '=' has come, just more '=' or skipped characters may follow.
        if (padding || ValueOf(*p) < 0)
            return false;
        chars.push_back(*p);
    }
    // "QQ==" has 2 characters and 2 of padding and passes; "QQ=" fails. An empty text passes with
    // size 0.
    return padding <= 2 && (chars.size() + static_cast<size_t>(padding)) % 4 == 0 &&
           (padding == 0 || chars.size() % 4 == static_cast<size_t>(4 - padding));
}

} // namespace

std::string Base64Encode(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        // Bytes past the end count as 0, and '=' replaces the characters they would give: the
        // single byte 0x41 becomes "QQ==".
        const uint32_t b0 = bytes[i], b1 = i + 1 < size ? bytes[i + 1] : 0, b2 = i + 2 < size ? bytes[i + 2] : 0;
        const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += i + 1 < size ? kAlphabet[(group >> 6) & 63] : '=';
        text += i + 2 < size ? kAlphabet[group & 63] : '=';
    }
    return text;
}

long Base64DecodedSize(const char* text)
{
    if (!text)
        return -1;
    std::vector<char> chars;
    int padding = 0;
    if (!Significant(text, chars, padding))
        return -1;
    // A tail of 2 characters holds 1 byte and one of 3 holds 2, so "QUI=" gives 2.
    return static_cast<long>(chars.size() / 4 * 3 + (chars.size() % 4 ? chars.size() % 4 - 1 : 0));
}

bool Base64Decode(const char* text, void* out, size_t room)
{
    // The size is checked before writing starts, so a refused text leaves the output untouched.
    const long size = Base64DecodedSize(text);
    if (size < 0 || static_cast<size_t>(size) > room || (!out && size > 0))
        return false;
    std::vector<char> chars;
    int padding = 0;
    (void)Significant(text, chars, padding);
    auto* bytes = static_cast<uint8_t*>(out);
    size_t written = 0;
    uint32_t group = 0;
    int bits = 0;
    for (char c : chars) {
        // Bits already written drift up and out of the unsigned group; the cast to a byte drops
        // those still above the wanted eight.
        group = (group << 6) | static_cast<uint32_t>(ValueOf(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes[written++] = static_cast<uint8_t>(group >> bits);
        }
    }
    return static_cast<long>(written) == size;
}

int32_t Base64Encode(const void* data, int32_t length, char* buffer, int32_t* size, int)
{
    if (!size)
        return -1;
    // A negative length or null data encodes as the empty text, which still needs 1 character for
    // the zero.
    const int32_t bytes = length > 0 && data ? length : 0;
    // 5 bytes make 2 started groups: 2 * 4 + 1 = 9.
    const int32_t needed = (bytes + 2) / 3 * 4 + 1;
    if (!buffer) {
        *size = needed;
        return 0;
    }
    if (*size < needed)
        return -1;
    const std::string text = Base64Encode(data, size_t(bytes));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return int32_t(text.size() + 1);
}

int32_t Base64Decode(const char* text, unsigned char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return -1;
    int32_t written = 0;
    int group[4];
    int held = 0;
    for (const char* p = text; p && *p; ++p) {
        if (IsSkipped(*p))
            continue;
        // '=' in the third place leaves one byte, in the fourth two.
        const bool padding = *p == '=' && held >= 2;
        const int value = padding ? 0 : ValueOf(*p);
        if (value < 0)
            break;
        group[held++] = value;
        // A group is written when it is full or ended by '='; a tail without padding is not
        // written.
        if (held < 4 && !padding)
            continue;
        // held already counts the '=': in the third place it is 3 and leaves 1 byte.
        const int32_t count = padding ? held - 2 : 3;
        // A group that does not fit is left out whole, never cut.
        if (written + count > size)
            break;
        const uint32_t bits = (uint32_t(group[0]) << 18) | (uint32_t(group[1]) << 12) |
                              (uint32_t(held > 2 ? group[2] : 0) << 6) | uint32_t(held > 3 ? group[3] : 0);
        for (int32_t i = 0; i < count; ++i)
            buffer[written++] = uint8_t(bits >> (16 - 8 * i));
        if (padding)
            break;
        held = 0;
    }
    return written;
}
