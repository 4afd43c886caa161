#include "platform/registry/CaseFold.h"

#include <algorithm>

namespace tev::platform {

namespace {

// Lower-case form of one code point of the Latin-1 Supplement and Latin
// Extended-A blocks; others map to themselves.
unsigned FoldLatin(unsigned cp)
{
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 0x20;
    if (cp >= 0x100 && cp <= 0x137 && (cp % 2) == 0)
        return cp + 1;
    if (cp >= 0x139 && cp <= 0x148 && (cp % 2) == 1)
        return cp + 1;
    if (cp >= 0x14A && cp <= 0x177 && (cp % 2) == 0)
        return cp + 1;
    if (cp == 0x178)
        return 0xFF;
    if (cp == 0x179 || cp == 0x17B || cp == 0x17D)
        return cp + 1;
    return cp;
}

void AppendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string FoldCase(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
            continue;
        }
        // Two-byte sequences cover U+0080..U+07FF, which holds every letter
        // folded here; longer or broken sequences are copied unchanged.
        if ((c & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (cp >= 0x80) {
                AppendUtf8(out, FoldLatin(cp));
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

int CompareNoCase(std::string_view a, std::string_view b)
{
    // ASCII names, the usual ones, compare without folded copies; folding
    // keeps a byte's length, so a common prefix decides as it would folded.
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80)
            return FoldCase(a.substr(i)).compare(FoldCase(b.substr(i)));
        const unsigned char fx = x >= 'A' && x <= 'Z' ? x + 32 : x, fy = y >= 'A' && y <= 'Z' ? y + 32 : y;
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace tev::platform
