// The tool-text markup of the rich tooltip and its word wrap.
#include "gui/composite/ToolTip.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kMaxAttribute = 63;

// An ampersand at `at`: "&name;" (the semicolon anywhere later in the
// text) gives "name"; without a later semicolon the ampersand stays with
// the character after it. Answers where the scan goes on.
size_t FoldEntity(const std::string& in, size_t at, std::string* out)
{
    const size_t semicolon = in.find(';', at + 1);
    if (semicolon == std::string::npos) {
        *out += in.substr(at, 2);
        return std::min(at + 2, in.size());
    }
    *out += in.substr(at + 1, semicolon - at - 1);
    return semicolon + 1;
}

std::string Fold(const std::string& in)
{
    std::string out;
    for (size_t i = 0; i < in.size();) {
        if (in[i] == '&') {
            i = FoldEntity(in, i, &out);
            continue;
        }
        out += in[i++];
    }
    return out;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The value of INI="..." inside the opening tag (before its '>').
bool Attribute(const std::string& tag, std::string* value)
{
    const size_t at = tag.find("INI=\"");
    if (at == std::string::npos)
        return false;
    const size_t start = at + 5;
    const size_t end = tag.find('"', start);
    if (end == std::string::npos || end - start > kMaxAttribute)
        return false;
    *value = tag.substr(start, end - start);
    return true;
}

} // namespace

std::string ConvertToolTipMarkup(const char* text, const ToolTipMarkupSink& sink)
{
    const std::string in = text ? text : "";
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] == '&') {
            i = FoldEntity(in, i, &out);
            continue;
        }
        if (in[i] != '<') {
            out += in[i++];
            continue;
        }
        // A tag: the opening part runs to its '>'; an unfinished tag and
        // everything after its '<' stay ordinary text.
        const size_t open = i;
        const size_t close = in.find('>', open);
        if (close == std::string::npos) {
            out += in.substr(open);
            break;
        }
        const std::string opening = in.substr(open + 1, close - open - 1);
        if (!opening.empty() && opening[0] == '/') {
            std::string section;
            if (StartsWithNoCase(opening, "/TT_STYLE") && Attribute(opening, &section) && sink.applyStyle)
                sink.applyStyle(section);
            else if (StartsWithNoCase(opening, "/TT_STATIC") && Attribute(opening, &section) && sink.addStatic)
                sink.addStatic(section);
            i = close + 1;
            continue;
        }
        // A paired tag: inner text up to the next '<', which must start a
        // closing tag; another opening tag drops this one with its text.
        const size_t candidate = in.find('<', close + 1);
        if (candidate == std::string::npos) {
            out += in.substr(open);
            break;
        }
        if (candidate + 1 >= in.size() || in[candidate + 1] != '/') {
            i = candidate;
            continue;
        }
        const size_t end = in.find('>', candidate);
        if (end == std::string::npos) {
            out += in.substr(open);
            break;
        }
        const std::string inner = in.substr(close + 1, candidate - close - 1);
        std::string section;
        const bool hasSection = Attribute(opening, &section);
        const bool picture = StartsWithNoCase(opening, "GL"), link = picture || StartsWithNoCase(opening, "TL");
        if (hasSection && link) {
            if (sink.addLink && sink.addLink(picture, section, Fold(inner)))
                out += picture ? kPictureLinkMark : kTextLinkMark;
        } else if (!hasSection) {
            out += Fold(inner);
        }
        i = end + 1;
    }
    return out;
}

std::string WrapToolTipLine(const std::string& line, const std::vector<int>& widths, int measured, int available)
{
    if (available <= 0 || measured <= available)
        return line;
    std::string out;
    size_t start = 0;
    while (start < line.size()) {
        // Characters are summed until the width is reached with a blank
        // behind; the text before that blank becomes a line.
        int sum = 0;
        size_t blank = std::string::npos, i = start;
        for (; i < line.size(); ++i) {
            if (line[i] == ' ' && i > start)
                blank = i;
            sum += i < widths.size() ? widths[i] : 0;
            if (sum >= available && blank != std::string::npos)
                break;
        }
        if (i == line.size()) { // the rest fits, or is one word wider than the space
            out += line.substr(start);
            break;
        }
        out += line.substr(start, blank - start);
        start = line.find_first_not_of(' ', blank);
        if (start == std::string::npos)
            break;
        out += '\n';
    }
    return out;
}
