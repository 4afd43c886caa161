// The tool-text markup of the rich tooltip and its word wrap.
#include "gui/composite/ToolTip.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kMaxAttribute = 63;

// Copies ordinary text with entity folding: "&name;" becomes "name"; an
// ampersand without a later semicolon stays with the character after it.
std::string Fold(const std::string& in)
{
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '&') {
            out += in[i];
            continue;
        }
        const size_t semicolon = in.find(';', i + 1);
        if (semicolon == std::string::npos) {
            out += in[i];
            if (i + 1 < in.size())
                out += in[++i];
            continue;
        }
        out += in.substr(i + 1, semicolon - i - 1);
        i = semicolon;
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
    std::string out, plain;
    auto flush = [&] {
        out += Fold(plain);
        plain.clear();
    };
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != '<') {
            plain += in[i++];
            continue;
        }
        // A tag: the opening part runs to its '>'.
        const size_t open = i;
        const size_t close = in.find('>', open);
        if (close == std::string::npos) {
            plain += in.substr(open); // an unfinished tag stays ordinary text
            break;
        }
        const std::string opening = in.substr(open + 1, close - open - 1);
        if (!opening.empty() && opening[0] == '/') {
            flush();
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
            plain += in.substr(open);
            break;
        }
        if (candidate + 1 >= in.size() || in[candidate + 1] != '/') {
            flush();
            i = candidate;
            continue;
        }
        const size_t end = in.find('>', candidate);
        if (end == std::string::npos) {
            plain += in.substr(open);
            break;
        }
        flush();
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
    flush();
    return out;
}

std::string WrapToolTipLine(const std::string& line, int available, const std::function<int(const std::string&)>& width)
{
    if (available <= 0 || width(line) <= available)
        return line;
    std::string out, rest = line;
    while (!rest.empty()) {
        if (width(rest) <= available) {
            out += rest;
            break;
        }
        size_t blank = std::string::npos;
        int sum = 0;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == ' ' && i > 0)
                blank = i;
            sum += width(std::string(1, rest[i]));
            if (sum >= available && blank != std::string::npos)
                break;
        }
        if (blank == std::string::npos) { // one word wider than the space
            const size_t next = rest.find(' ');
            out += rest.substr(0, next);
            if (next == std::string::npos)
                break;
            rest = rest.substr(next);
        } else {
            out += rest.substr(0, blank);
            rest = rest.substr(blank);
        }
        while (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        if (!rest.empty())
            out += '\n';
    }
    return out;
}
