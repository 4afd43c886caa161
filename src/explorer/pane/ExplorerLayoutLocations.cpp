/*
 * Takes custom-layout locations apart by plain text search, keeping no state between calls. Each
 * parser tests the prefix first and gives its empty answer for any other text. Only the splitting
 * into names heeds parentheses; the set number and the folder are searched for across the whole
 * string.
 */
#include "explorer/pane/ExplorerLayoutLocations.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kLayoutSetItem = "LAYOUTSET";

bool IsCustomLayout(const std::string& location) { return location.rfind(kCustomLayoutPrefix, 0) == 0; }

// The end of the item that starts at `from`: the next comma outside
// parentheses, or the end of the text.
size_t LayoutItemEnd(const std::string& location, size_t from)
{
    // A stray ")" leaves the depth at 0, so later commas still separate.
    int depth = 0;
    for (size_t at = from; at < location.size(); ++at) {
        const char c = location[at];
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (c == ',' && depth == 0)
            return at;
    }
    return location.size();
}

} // namespace

std::set<std::string> ParseLayoutNames(const std::string& location)
{
    std::set<std::string> names;
    if (!IsCustomLayout(location))
        return names;
    // An end at the text's size sets `from` one past it, which stops the loop before substr could
    // throw.
    for (size_t from = std::string_view(kCustomLayoutPrefix).size(); from <= location.size();) {
        const size_t end = LayoutItemEnd(location, from);
        const std::string item = location.substr(from, end - from);
        // "A(x,y)" gives "A"; an item without "(" is kept whole.
        if (!item.empty() && item.find(kLayoutSetItem) == std::string::npos)
            names.insert(item.substr(0, item.find('(')));
        from = end + 1;
    }
    return names;
}

int ParseLayoutSetNumber(const std::string& location)
{
    if (!IsCustomLayout(location))
        return -1;
    const size_t item = location.find(kLayoutSetItem);
    if (item == std::string::npos)
        return -1;
    const size_t equals = location.find('=', item + 1);
    if (equals == std::string::npos)
        return -1;
    // Reading stops at the first non-digit, so "LAYOUTSET=2,B" gives 2; without digits it gives 0.
    return std::atoi(location.c_str() + equals + 1);
}

std::string GetLayoutExtraText(const std::string& location)
{
    if (!IsCustomLayout(location))
        return {};
    // Two folders, as in "cl::A(x),B(y)", give none.
    const size_t open = location.rfind('('), close = location.find(')');
    if (open == std::string::npos || close == std::string::npos || open > close)
        return {};
    return location.substr(open + 1, close - open - 1);
}

bool ResolveInnerLocation(std::string& location)
{
    std::string inner = GetLayoutExtraText(location);
    if (inner.empty())
        return false;
    location = std::move(inner);
    return true;
}
