#include "tvcapture/ChannelListStore.h"

#include "core/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

void SetChannelEntryName(CHANNEL_LIST_ENTRY& entry, const char* name)
{
    std::snprintf(entry.name, sizeof entry.name, "%s", name ? name : "");
}

bool CChannelListStore::IsSameEntry(const CHANNEL_LIST_ENTRY& held, const CHANNEL_LIST_ENTRY& added,
                                    const CHANNEL_LIST_ENTRY* parentDevice) const
{
    if (held.type != added.type || std::strcmp(held.name, added.name) != 0 || held.number != added.number)
        return false;
    if (parentDevice) {
        const CHANNEL_LIST_ENTRY* device = GetDeviceOf(const_cast<CHANNEL_LIST_ENTRY*>(&held));
        if (device && std::strcmp(device->name, parentDevice->name) != 0)
            return false;
    }
    if (held.type == CHANNEL_ENTRY_CHANNEL)
        return (held.flags & CHANNEL_FLAG_FAVOURITE) == (added.flags & CHANNEL_FLAG_FAVOURITE) &&
               !(held.parent && held.parent->type == CHANNEL_ENTRY_FAVOURITES);
    return held.type != CHANNEL_ENTRY_FAVOURITES;
}

CHANNEL_LIST_ENTRY* CChannelListStore::AddEntry(std::unique_ptr<CHANNEL_LIST_ENTRY>& entry,
                                                CHANNEL_LIST_ENTRY* parentDevice, bool makeNameUnique)
{
    if (!entry)
        return nullptr;
    if (makeNameUnique) {
        char name[kChannelNameBytes];
        for (int n = 2;; ++n) {
            std::snprintf(name, sizeof name, LoadResStringDefault(4157, "Canale %d"), n);
            if (std::none_of(m_entries.begin(), m_entries.end(),
                             [&name](const auto& held) { return std::strcmp(held->name, name) == 0; }))
                break;
        }
        SetChannelEntryName(*entry, name);
    }
    for (const auto& held : m_entries)
        if (IsSameEntry(*held, *entry, parentDevice))
            return held.get();
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

void CChannelListStore::Unlink(CHANNEL_LIST_ENTRY* entry)
{
    if (entry->parent && entry->parent->firstChild == entry)
        entry->parent->firstChild = entry->next;
    if (entry->previous)
        entry->previous->next = entry->next;
    if (entry->next)
        entry->next->previous = entry->previous;
    // The children stay in the list, without a parent to lead to.
    for (CHANNEL_LIST_ENTRY* child = entry->firstChild; child; child = child->next)
        child->parent = nullptr;
    entry->previous = entry->next = entry->parent = entry->firstChild = nullptr;
}

HRESULT CChannelListStore::RemoveEntry(CHANNEL_LIST_ENTRY* entry)
{
    const auto held = std::find_if(m_entries.begin(), m_entries.end(),
                                   [entry](const auto& e) { return e.get() == entry; });
    if (!entry || held == m_entries.end() || entry->flags == CHANNEL_FLAG_SVIDEO_INPUT ||
        entry->flags == CHANNEL_FLAG_COMPOSITE_INPUT)
        return E_FAIL;
    if (entry->type == CHANNEL_ENTRY_CHANNEL && (entry->flags & CHANNEL_FLAG_FAVOURITE) && entry->parent &&
        entry->parent->type == CHANNEL_ENTRY_FAVOURITES) {
        // The original of a removed favourite copy becomes the current channel.
        for (const auto& other : m_entries)
            if (other.get() != entry && other->number == entry->number && std::strcmp(other->name, entry->name) == 0) {
                other->flags |= CHANNEL_FLAG_ACTIVE;
                m_currentChannel = other.get();
            }
        m_previousChannel = nullptr;
    }
    Unlink(entry);
    if (m_currentChannel == entry)
        m_currentChannel = nullptr;
    if (m_previousChannel == entry)
        m_previousChannel = nullptr;
    m_entries.erase(held);
    return 0;
}

void CChannelListStore::LinkChild(CHANNEL_LIST_ENTRY* parent, CHANNEL_LIST_ENTRY* after, CHANNEL_LIST_ENTRY* entry)
{
    entry->parent = parent;
    if (!parent->firstChild) {
        parent->firstChild = entry;
        return;
    }
    if (!after)
        for (after = parent->firstChild; after->next;)
            after = after->next;
    entry->previous = after;
    entry->next = after->next;
    if (after->next)
        after->next->previous = entry;
    after->next = entry;
}

int CChannelListStore::IndexOfEntry(const CHANNEL_LIST_ENTRY* entry) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].get() == entry)
            return int(i);
    return -1;
}

CHANNEL_LIST_ENTRY* CChannelListStore::EntryAt(int index) const
{
    return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].get() : nullptr;
}

CHANNEL_LIST_ENTRY* CChannelListStore::GetDeviceOf(CHANNEL_LIST_ENTRY* entry) const
{
    while (entry && entry->parent)
        entry = entry->parent;
    return entry && entry->type == CHANNEL_ENTRY_DEVICE ? entry : nullptr;
}

CHANNEL_LIST_ENTRY* CChannelListStore::FindDeviceByObject(const IZQTuner* device) const
{
    if (!device)
        return nullptr;
    for (const auto& entry : m_entries)
        if (entry->type == CHANNEL_ENTRY_DEVICE && entry->device == device)
            return entry.get();
    return nullptr;
}

void CChannelListStore::DetachDevice(const IZQTuner* device)
{
    if (CHANNEL_LIST_ENTRY* entry = FindDeviceByObject(device))
        entry->device = nullptr;
}

void CChannelListStore::SetCurrentChannel(CHANNEL_LIST_ENTRY* entry)
{
    if (m_currentChannel)
        m_currentChannel->flags &= ~CHANNEL_FLAG_ACTIVE;
    m_previousChannel = m_currentChannel;
    m_currentChannel = entry;
    if (entry)
        entry->flags |= CHANNEL_FLAG_ACTIVE;
}

int CChannelListStore::DeviceOrdinal(const CHANNEL_LIST_ENTRY* device) const
{
    int ordinal = 0;
    for (const auto& entry : m_entries) {
        if (entry->type != CHANNEL_ENTRY_DEVICE)
            continue;
        ++ordinal;
        if (entry.get() == device)
            return ordinal;
    }
    return 0;
}

CHANNEL_LIST_ENTRY* CChannelListStore::CurrentGroup() const
{
    if (CHANNEL_LIST_ENTRY* device = GetDeviceOf(m_currentChannel))
        return device;
    for (const auto& entry : m_entries)
        if (entry->type == CHANNEL_ENTRY_DEVICE)
            return entry.get();
    return nullptr;
}

IZQTuner* CChannelListStore::GetTuner() const
{
    CHANNEL_LIST_ENTRY* device = CurrentGroup();
    return device ? device->device : nullptr;
}

int32_t CChannelListStore::GetChannelKey(const CHANNEL_LIST_ENTRY* entry) const
{
    if (!entry || entry->type != CHANNEL_ENTRY_CHANNEL)
        return 0;
    int ordinal = DeviceOrdinal(GetDeviceOf(const_cast<CHANNEL_LIST_ENTRY*>(entry)));
    if (ordinal <= 0 || ordinal > 0xFC) // 0xFD and above mark keys of the guide's own table
        return 0;
    return int32_t(uint32_t(ordinal) << 24 | (uint32_t(entry->number) & 0xFFFFFF));
}

CHANNEL_LIST_ENTRY* CChannelListStore::FindChannelByKey(int32_t key, uint32_t flagsFilter) const
{
    if (!key)
        return nullptr;
    for (const auto& entry : m_entries)
        if (entry->type == CHANNEL_ENTRY_CHANNEL && GetChannelKey(entry.get()) == key &&
            (entry->flags & CHANNEL_FLAG_FAVOURITE) == (flagsFilter & CHANNEL_FLAG_FAVOURITE))
            return entry.get();
    return nullptr;
}

CHANNEL_LIST_ENTRY* CChannelListStore::NextChannel(uint32_t flags)
{
    const CHANNEL_LIST_ENTRY* group = CurrentGroup();
    while (m_iteration < m_entries.size()) {
        CHANNEL_LIST_ENTRY* entry = m_entries[m_iteration++].get();
        if (entry->type == CHANNEL_ENTRY_CHANNEL && GetDeviceOf(entry) == group && (!flags || (entry->flags & flags)))
            return entry;
    }
    return nullptr;
}

void CChannelListStore::SortChildren(CHANNEL_LIST_ENTRY* parent, int mode)
{
    if (!parent)
        return;
    std::vector<CHANNEL_LIST_ENTRY*> children;
    for (CHANNEL_LIST_ENTRY* child = parent->firstChild; child; child = child->next)
        children.push_back(child);
    auto radio = [](const CHANNEL_LIST_ENTRY* e) {
        return e->type == CHANNEL_ENTRY_CHANNEL && (e->flags & CHANNEL_FLAG_RADIO);
    };
    std::stable_sort(children.begin(), children.end(), [&](const CHANNEL_LIST_ENTRY* a, const CHANNEL_LIST_ENTRY* b) {
        if ((mode & CHANNEL_SORT_TV_FIRST) && radio(a) != radio(b))
            return !radio(a);
        return (mode & CHANNEL_SORT_BY_NAME) && strcasecmp(a->name, b->name) < 0;
    });
    CHANNEL_LIST_ENTRY* previous = nullptr;
    for (CHANNEL_LIST_ENTRY* child : children) {
        child->previous = previous;
        child->next = nullptr;
        if (previous)
            previous->next = child;
        else
            parent->firstChild = child;
        previous = child;
        SortChildren(child, mode);
    }
}
