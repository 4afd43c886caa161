#include "effectpages/EasyFxPageEntries.h"

#include <cstring>
#include <functional>
#include <iterator>

namespace {

struct PageEntry {
    const char* dialogName;
    std::function<CRefCountPtr<CWnd>()> create;
};

// The pages of the effect area, by the dialog names of its layout.
const PageEntry kPageEntries[] = {
    {"", nullptr}, // the pages join as they are built
};

} // namespace

CRefCountPtr<CWnd> CreateEffectPage(const char* dialogName)
{
    if (!dialogName)
        return nullptr;
    for (const PageEntry& entry : kPageEntries)
        if (entry.create && std::strcmp(entry.dialogName, dialogName) == 0)
            return entry.create();
    return nullptr;
}
