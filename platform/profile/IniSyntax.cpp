#include "platform/profile/IniSyntax.h"

#include <cctype>

namespace tev::platform {

std::string_view TrimIniBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view StripIniQuotes(std::string_view value, IniDialect dialect)
{
    if (value.empty())
        return value;
    if (dialect == IniDialect::Reader) {
        if (value.front() == '"' && value.back() == '"')
            return value.size() == 1 ? std::string_view() : value.substr(1, value.size() - 2);
        return value;
    }
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

namespace {

IniLine ClassifyReader(std::string_view line)
{
    IniLine out;
    if (line.empty() || line[0] == '#' || line[0] == ';' || line.substr(0, 2) == "//")
        return out; // comment
    if (line[0] == '[') {
        size_t close = line.find(']');
        if (close != std::string_view::npos && close >= 1 && close <= kIniMaxLine - 2) {
            out.kind = IniLineKind::Section;
            for (char c : line.substr(1, close - 1))
                if (c != '[')
                    out.name += c;
            return out;
        }
    }
    size_t eq = line.find('=');
    if ((eq != std::string_view::npos && eq >= kIniMaxLine - 1) ||
        (eq == std::string_view::npos && line.size() >= kIniMaxLine)) {
        out.kind = IniLineKind::Ignored;
        return out;
    }
    out.kind = IniLineKind::Entry;
    if (eq == std::string_view::npos) {
        out.name = std::string(TrimIniBlanks(line));
        out.value = out.name;
    } else {
        out.name = std::string(TrimIniBlanks(line.substr(0, eq)));
        out.value = std::string(TrimIniBlanks(line.substr(eq + 1)));
    }
    return out;
}

IniLine ClassifyProfile(std::string_view line)
{
    IniLine out;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    line = TrimIniBlanks(line);
    if (line.empty() || line[0] == ';')
        return out;
    if (line[0] == '[') {
        size_t close = line.find(']');
        out.kind = IniLineKind::Section;
        out.name = std::string(TrimIniBlanks(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
        return out;
    }
    out.kind = IniLineKind::Entry;
    size_t eq = line.find('=');
    out.name = std::string(TrimIniBlanks(line.substr(0, eq)));
    if (eq != std::string_view::npos)
        out.value = std::string(TrimIniBlanks(line.substr(eq + 1)));
    return out;
}

} // namespace

IniLine ClassifyIniLine(std::string_view line, IniDialect dialect)
{
    return dialect == IniDialect::Reader ? ClassifyReader(line) : ClassifyProfile(line);
}

bool ParseIniInclude(std::string_view line, std::string& path)
{
    std::string compact;
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            compact += c;
    static constexpr std::string_view kMark = "$include<";
    if (compact.size() <= kMark.size())
        return false;
    for (size_t i = 0; i < kMark.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(compact[i])) != kMark[i])
            return false;
    size_t close = compact.find('>', kMark.size());
    if (close == std::string::npos)
        return false;
    path = compact.substr(kMark.size(), close - kMark.size());
    return true;
}

} // namespace tev::platform
