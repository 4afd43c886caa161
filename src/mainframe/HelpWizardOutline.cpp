#include "mainframe/HelpWizardOutline.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

constexpr size_t kLineLimit = 4095;
constexpr size_t kWrapDistance = 65;
constexpr int kLookBack = 6;

bool IsBreakCharacter(char c) { return c == '\t' || c == '\n' || c == ' ' || c == '-' || c == '<' || c == '>'; }

// The value of "key=" at the start of the line (case-sensitive), or null.
const char* ValueOf(const std::string& line, const char* key)
{
    const size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0 || line.size() <= n || line[n] != '=')
        return nullptr;
    return line.c_str() + n + 1;
}

std::string Limited(std::string text)
{
    if (text.size() > kHelpTextLimit)
        text.resize(kHelpTextLimit);
    return text;
}

// Numbers the entries from index on that lie below the entry parent (-1:
// the top), whose level is parentLevel; the index after them.
size_t NumberLevel(std::vector<HelpWizardEntry>& entries, size_t index, int parent, int parentLevel,
                   const std::string& prefix)
{
    int position = 0;
    size_t previous = entries.size();
    while (index < entries.size()) {
        HelpWizardEntry& e = entries[index];
        if (parent >= 0 && e.level <= parentLevel)
            break;
        if (previous < entries.size() && e.level > entries[previous].level) {
            HelpWizardEntry& above = entries[previous];
            index = NumberLevel(entries, index, static_cast<int>(previous), above.level,
                                above.number + (parent < 0 ? "" : "."));
            continue;
        }
        e.number = prefix + std::to_string(++position) + (parent < 0 ? "." : "");
        e.parent = parent;
        e.childCount = 0;
        if (parent >= 0)
            ++entries[static_cast<size_t>(parent)].childCount;
        previous = index++;
    }
    return index;
}

} // namespace

std::string UnescapeHelpText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '\\' || next == 'n' || next == 't') {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return Limited(out);
}

std::string WrapHelpText(std::string text)
{
    size_t lastBreak = 0;
    bool inTag = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            lastBreak = i;
        else if (c == '<')
            inTag = true;
        else if (c == '>') {
            inTag = false;
            lastBreak = i;
        }
        if (inTag || i - lastBreak <= kWrapDistance)
            continue;
        size_t found = std::string::npos;
        for (int back = 0; back <= kLookBack && static_cast<size_t>(back) <= i; ++back)
            if (IsBreakCharacter(text[i - static_cast<size_t>(back)])) {
                found = i - static_cast<size_t>(back);
                break;
            }
        for (size_t ahead = i + 1; found == std::string::npos && ahead < text.size(); ++ahead)
            if (IsBreakCharacter(text[ahead]))
                found = ahead;
        if (found == std::string::npos)
            break;
        if (text[found] == '\n') {
            lastBreak = found;
        } else if (text[found] == '<') {
            text.insert(found, " \n");
            lastBreak = found + 1;
        } else {
            text.insert(found + 1, " \n");
            lastBreak = found + 2;
        }
        inTag = false;
        i = lastBreak;
    }
    return Limited(text);
}

std::vector<HelpWizardEntry> ParseHelpWizardEntries(const std::string& contents)
{
    std::vector<HelpWizardEntry> entries;
    std::istringstream lines(contents);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > kLineLimit)
            line.resize(kLineLimit);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const char* v = ValueOf(line, "ID")) {
            entries.emplace_back();
            entries.back().id = std::atoi(v);
            continue;
        }
        if (entries.empty())
            continue;
        HelpWizardEntry& e = entries.back();
        if (const char* v = ValueOf(line, "Level"))
            e.level = std::atoi(v);
        else if (const char* height = ValueOf(line, "Height"))
            e.height = std::atoi(height);
        else if (const char* title = ValueOf(line, "Title"))
            e.title = UnescapeHelpText(title);
        else if (const char* text = ValueOf(line, "Text"))
            e.text = WrapHelpText(UnescapeHelpText(text));
        else if (const char* icons = ValueOf(line, "Icon"))
            std::sscanf(icons, "%d %d %d %d %d %d", &e.icons[0], &e.icons[1], &e.icons[2], &e.icons[3], &e.icons[4],
                        &e.icons[5]);
    }
    return entries;
}

void BuildHelpWizardOutline(std::vector<HelpWizardEntry>& entries)
{
    size_t index = 0;
    while (index < entries.size())
        index = NumberLevel(entries, index, -1, -1, "");
}

void ApplyDefaultHeights(std::vector<HelpWizardEntry>& entries, int categoryHeight, int topicHeight)
{
    for (HelpWizardEntry& e : entries)
        if (e.height == -1)
            e.height = e.IsCategory() ? categoryHeight : topicHeight;
}

std::string HelpWizardCaption(const HelpWizardEntry& entry, bool indexing)
{
    return indexing ? entry.number + " " + entry.title : entry.title;
}

bool IsHelpWizardRowShown(const std::vector<HelpWizardEntry>& entries, size_t index)
{
    for (int p = entries[index].parent; p >= 0; p = entries[static_cast<size_t>(p)].parent)
        if (!(entries[static_cast<size_t>(p)].open & HELP_ENTRY_OPEN))
            return false;
    return true;
}

int HelpWizardContentHeight(const std::vector<HelpWizardEntry>& entries)
{
    // Heights come from the help file as written; a wide sum keeps absurd ones from wrapping.
    long long height = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (IsHelpWizardRowShown(entries, i))
            height += entries[i].height;
    return static_cast<int>(std::clamp<long long>(height, INT_MIN, INT_MAX));
}

void OpenHelpWizardCategory(std::vector<HelpWizardEntry>& entries, size_t index, bool closeOthers)
{
    if (closeOthers)
        for (HelpWizardEntry& e : entries)
            e.open &= ~HELP_ENTRY_OPEN;
    // The categories it lies in open with it.
    for (int p = static_cast<int>(index); p >= 0; p = entries[static_cast<size_t>(p)].parent)
        entries[static_cast<size_t>(p)].open |= HELP_ENTRY_OPEN;
}
