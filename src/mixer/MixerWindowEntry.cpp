/*
 * Keeps the registered entries in one linked list and finds them by window or by key. The list
 * only links entries that callers provide; nothing here deletes one. Each function working on the
 * list from outside takes the CListAccess lock and sets the list up if needed. Registering calls
 * the find and remove functions under its own lock, so that lock must allow nesting.
 */
#include "mixer/MixerWindowEntry.h"

#include "mixer/MixerControlTables.h"

namespace {

ListHeader g_entries;
LONG g_entryCount = 0;
MixerWindowEntry g_consoleEntry;

// Keeps the list usable before MixerInit and after MixerExit.
void EnsureList()
{
    if (!g_entries.head)
        NewList(&g_entries, &g_entryCount);
}

bool IsRegistered(const MixerWindowEntry* entry)
{
    for (ListNode* node = GetFirstNode(&g_entries); node; node = GetNextNode(node))
        if (node == entry)
            return true;
    return false;
}

template <typename Matches>
MixerWindowEntry* FindEntry(Matches matches)
{
    CListAccess lock;
    EnsureList();
    for (ListNode* node = GetFirstNode(&g_entries); node; node = GetNextNode(node))
        if (auto* entry = static_cast<MixerWindowEntry*>(node); matches(*entry))
            return entry;
    return nullptr;
}

} // namespace

void InitMixerWindowEntry(MixerWindowEntry* entry, int32_t key)
{
    *entry = MixerWindowEntry{};
    // The assignment above also overwrites the list links, so an entry must not be registered when
    // it is initialised.
    entry->key = key;
    entry->firstRepeatDelay = 400;
    entry->repeatInterval = 100;
    entry->masterTable = MasterControlTable;
    entry->trackTable = TrackControlTable;
}

void RegisterMixerWindowEntry(MixerWindowEntry* entry)
{
    CListAccess lock;
    EnsureList();
    // The entry itself counts too: registering it twice moves it to the tail and does not link it
    // twice.
    while (MixerWindowEntry* same = FindMixerWindowEntryByKey(entry->key))
        UnregisterMixerWindowEntry(same);
    AddTailNode(&g_entries, entry, &g_entryCount, -2);
}

void UnregisterMixerWindowEntry(MixerWindowEntry* entry)
{
    CListAccess lock;
    EnsureList();
    // Unlinking an entry that is not in the list would work on null or stale links.
    if (IsRegistered(entry))
        RemoveNode(entry, &g_entryCount, -2);
}

void UnregisterAllMixerWindowEntries()
{
    CListAccess lock;
    EnsureList();
    while (RemoveHeadNode(&g_entries, &g_entryCount, -2)) {}
}

MixerWindowEntry* FindMixerWindowEntry(HWND window)
{
    // A null window must match nothing, because entries without a window hold null as well.
    return window ? FindEntry([window](const MixerWindowEntry& entry) { return entry.window == window; }) : nullptr;
}

MixerWindowEntry* FindMixerWindowEntryByKey(int32_t key)
{
    return FindEntry([key](const MixerWindowEntry& entry) { return entry.key == key; });
}

MixerWindowEntry& GetMixerConsoleEntry() { return g_consoleEntry; }
