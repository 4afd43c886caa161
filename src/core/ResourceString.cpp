/*
 * Looks up string-table texts and cleans names for the file system. The cleaning maps each byte
 * through a table built at compile time and compacts the text in place; SafeNameComponent wraps it
 * for std::string and rules out empty and dot-only names.
 */
#include "core/ResourceString.h"

#include "core/StringTable.h"

#include <array>
#include <cstdio>
#include <cstring>

std::string LoadStringChecked(UINT id)
{
    if (const char* text = FindStringTableText(id))
        return text;
    char missing[48];
    std::snprintf(missing, sizeof missing, "RC String %i not found.", static_cast<int>(id));
    return missing;
}

namespace {

constexpr char kDrop = 0;

// What becomes of each byte: kDrop, or the byte to keep in its place.
constexpr std::array<char, 256> MakeFilterTable()
{
    // Starts as the identity, so bytes from 0x80 up, and with them UTF-8 sequences, pass
    // unchanged.
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<char>(c);
    for (int c = 0; c < 0x20; ++c)
        table[c] = kDrop;
    table['?'] = kDrop;
    table['~'] = kDrop;
    table[0x7F] = kDrop;
    table['"'] = '\'';
    table['*'] = '-';
    table['/'] = '-';
    table[':'] = ';';
    table['<'] = '(';
    table['>'] = ')';
    table['|'] = '!';
    return table;
}

constexpr std::array<char, 256> kFilterTable = MakeFilterTable();

} // namespace

int FilterFileNameChars(char* text, FileNameFilterMode mode)
{
    if (!text)
        return 0;
    const bool single = mode == FileNameFilterMode::SingleName;
    const size_t length = std::strlen(text);
    // Noted before the loop, which turns every colon into ';'. "C:\a:b" becomes "C;\a;b", and the
    // end of the function restores the drive colon.
    const bool driveColon = !single && length >= 2 && text[1] == ':';

    size_t out = 0;
    for (size_t in = 0; in < length; ++in) {
        char c = kFilterTable[static_cast<unsigned char>(text[in])];
        if (c == kDrop)
            continue;
        if (single) {
            if (c == '\\')
                c = '-';
            // ".." must not survive as a path component: runs of dots shrink.
            if (c == '.' && out > 0 && text[out - 1] == '.')
                continue;
        }
        // out never passes in, so no unread byte is overwritten. The dot test looks at kept bytes:
        // ".?." loses its '?' and then its second dot.
        text[out++] = c;
    }
    if (single && out == 1 && text[0] == '.')
        text[0] = '_';
    std::memset(text + out, 0, length - out);
    if (driveColon)
        text[1] = ':';
    return 0;
}

std::string SafeNameComponent(const std::string& name)
{
    std::string safe = name;
    FilterFileNameChars(safe.data(), FileNameFilterMode::SingleName);
    // Cuts off the zeroed tail, which std::string would otherwise count as part of the name.
    safe.resize(std::strlen(safe.c_str()));
    if (safe.empty() || safe == "." || safe == "..")
        safe = "_";
    return safe;
}
