// The help wizard's description file: entries, outline, wrapped texts and
// the content height, from any bytes.
#include "mainframe/HelpWizardOutline.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<HelpWizardEntry> entries = ParseHelpWizardEntries(
        std::string(reinterpret_cast<const char*>(data), size));
    BuildHelpWizardOutline(entries);
    ApplyDefaultHeights(entries, kDefaultCategoryHeight, kDefaultTopicHeight);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].IsCategory())
            OpenHelpWizardCategory(entries, i, true);
    HelpWizardContentHeight(entries);
    return 0;
}
