/*
 * Connects the explorer's loop collection to the music services through three callbacks. The two
 * that look up files ask the pane's own collection first and otherwise the shared reader, which is
 * created and registered on first use.
 */
#include "music/ExplorerLoopCollection.h"

#include "music/CDTarniskInfo.h"
#include "music/HarmonyObjects.h"

#include "listeners/MusicServices.h"
#include "model/ExplorerServices.h"

#include <memory>

namespace {

std::unique_ptr<CCDTarniskInfo> g_collection;

CTarniskInfoInterface& ExplorerCollection()
{
    if (!g_collection) {
        g_collection = std::make_unique<CCDTarniskInfo>();
        SetExplorerTarniskInfo(g_collection.get());
    }
    return *g_collection;
}

// A pane whose configuration is a loop collection answers for itself.
CTarniskInfoInterface& OfferedCollection()
{
    CTarniskInfoInterface* pane = GetExplorerServices().GetExplorerTarniskInfo();
    return pane ? *pane : ExplorerCollection();
}

} // namespace

void InstallExplorerLoopServices()
{
    MusicServices& s = GetMusicServices();
    // A loop has no position of its own: it goes where the file action puts it.
    s.ClaimLoopCollectionFile = [](const char* path, int32_t* position) {
        *position = -1;
        return OfferedCollection().FindLoopOfFile(path, nullptr, nullptr, nullptr, nullptr);
    };
    s.PickLoopVariant = [](const char* path, int32_t position, std::string* variant) {
        *variant = path;
        // The variant goes in as the original path and may be rewritten by the call.
        return OfferedCollection().AdaptFileToHarmony(nullptr, position, *variant);
    };
    s.MarkHarmonyObject = [](PlayListEntry* object) {
        // Called only for its effect: the reader has to exist and be registered before the object
        // is marked.
        ExplorerCollection();
        ::MarkHarmonyObject(object);
    };
}

void RemoveExplorerLoopServices()
{
    MusicServices& s = GetMusicServices();
    // The callbacks and the registered pointer are cleared before the reader is destroyed, so none
    // of them can reach a deleted object.
    s.ClaimLoopCollectionFile = nullptr;
    s.PickLoopVariant = nullptr;
    s.MarkHarmonyObject = nullptr;
    SetExplorerTarniskInfo(nullptr);
    g_collection.reset();
}
