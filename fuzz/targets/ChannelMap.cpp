// The channel map file: loaded, every walk of its tree taken (devices of
// each entry, sibling chains both ways, child chains, channel ids), saved
// and loaded again, which must give the same entries, links and records;
// then the second store sorts and removes what it loaded and saves again.
#include "FuzzInput.h"

#include "tvcapture/ChannelListStore.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A chain longer than the list can only be a loop the load left.
template <typename Step>
void WalkEnds(const CChannelListStore& store, const CHANNEL_LIST_ENTRY* entry, Step step)
{
    int steps = 0;
    for (; entry; entry = step(entry))
        if (++steps > store.EntryCount())
            std::abort();
}

struct EntryShape {
    int32_t type, number, settingsIndex;
    int firstChild, previous, next, parent;
    bool operator==(const EntryShape&) const = default;
};

std::vector<EntryShape> ShapeOf(CChannelListStore& store)
{
    std::vector<EntryShape> shape;
    for (int i = 0; i < store.EntryCount(); ++i) {
        CHANNEL_LIST_ENTRY* entry = store.EntryAt(i);
        WalkEnds(store, entry, [](const CHANNEL_LIST_ENTRY* e) { return e->parent; });
        WalkEnds(store, entry, [](const CHANNEL_LIST_ENTRY* e) { return e->next; });
        WalkEnds(store, entry, [](const CHANNEL_LIST_ENTRY* e) { return e->previous; });
        WalkEnds(store, entry, [](const CHANNEL_LIST_ENTRY* e) { return e->firstChild; });
        store.GetDeviceOf(entry);
        if (std::strlen(entry->name) >= kChannelNameBytes)
            std::abort();
        if (entry->type == CHANNEL_ENTRY_DEVICE && entry->parent)
            std::abort();
        const int32_t id = store.GetChannelId(entry);
        store.FindChannelById(id, entry->flags);
        shape.push_back({entry->type, entry->number, entry->settingsIndex, store.IndexOfEntry(entry->firstChild),
                         store.IndexOfEntry(entry->previous), store.IndexOfEntry(entry->next),
                         store.IndexOfEntry(entry->parent)});
    }
    for (int i = 0; i < store.SettingsCount(); ++i) {
        const TSettings& settings = *store.SettingsAt(i);
        if (std::strlen(settings.videoDriver) >= sizeof settings.videoDriver ||
            std::strlen(settings.channelListFile) >= sizeof settings.channelListFile)
            std::abort();
    }
    store.IsChannelListEmpty(false, true);
    store.FindActiveChannel();
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("devicemanager.dat", data, size);
    std::vector<EntryShape> loaded;
    int settingsCount = 0;
    {
        CChannelListStore store(path);
        loaded = ShapeOf(store);
        settingsCount = store.SettingsCount();
    }
    CChannelListStore again(path);
    if (ShapeOf(again) != loaded || again.SettingsCount() != settingsCount)
        std::abort();
    again.ResetDeviceIterator();
    while (CHANNEL_LIST_ENTRY* device = again.NextDevice())
        again.SortChannelEntries(device->firstChild, CHANNEL_SORT_BY_NAME | CHANNEL_SORT_TV_FIRST);
    while (again.EntryCount() > 0 && again.RemoveEntry(again.EntryAt(0)) == 0) {}
    ShapeOf(again);
    return 0;
}
