// Tooltip texts (from string tables, skins and the description ini) through
// the tooltip's markup converter and its word wrap, with links accepted or
// refused by their section name.
#include "gui/composite/ToolTip.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ToolTipMarkupSink sink;
    sink.applyStyle = [](const std::string&) {};
    sink.addStatic = [](const std::string&) {};
    sink.addLink = [](bool, const std::string& section, const std::string&) { return section.size() % 2 == 0; };
    const std::string converted = ConvertToolTipMarkup(text.c_str(), sink);
    std::vector<int> widths;
    for (unsigned char c : converted)
        widths.push_back(c % 13);
    const int measured = static_cast<int>(converted.size()) * 7;
    for (int available : {1, 40, 200})
        (void)WrapToolTipLine(converted, widths, measured, available);
    return 0;
}
