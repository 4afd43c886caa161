/*
 * Holds devices, folders and channels as one flat list of owned entries, with parent, child and
 * sibling pointers laid over it as a tree. The pointers own nothing, so an entry is unlinked from
 * its neighbours before it is erased. Device entries refer by index to a second list, the settings
 * records. The constructor loads both from the channel map and the destructor saves them.
 * RegisterDevice binds a tuner to its device entry, and SelectChannel tunes through that tuner and
 * moves the active flag once tuning has succeeded. The channel-list window is optional, so calls
 * to it are guarded by m_window.
 */
#include "tvcapture/ChannelListStore.h"

#include "core/InstallationFiles.h"
#include "core/Messages.h"
#include "listeners/TvRecorderServices.h"
#include "pictures/DIB.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/DirectShowController.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unordered_set>

namespace {

constexpr DWORD kChannelMapKind = 0xE000A, kChannelFileFolderKind = 0x30000A;
constexpr UINT IDS_UNIQUE_CHANNEL_NAME = 4157;

bool SameDevice(const TSettings& a, const TSettings& b)
{
    // Driver and description alone identify a device. The field sizes bound the comparison,
    // because records from a caller may lack a terminator.
    return std::strncmp(a.videoDriver, b.videoDriver, sizeof a.videoDriver) == 0 &&
           std::strncmp(a.deviceDescription, b.deviceDescription, sizeof a.deviceDescription) == 0;
}

TSettings PlaceholderSettings()
{
    TSettings settings;
    for (char* text : {settings.videoDriver, settings.audioDriver, settings.deviceDescription, settings.tvInputLine})
        std::strcpy(text, "dummy");
    settings.flags = kDeviceFlagsNotSet;
    return settings;
}

CHANNEL_LIST_ENTRY* FirstSibling(CHANNEL_LIST_ENTRY* entry)
{
    // Top-level entries have no parent to ask, so their chain is walked back instead.
    if (entry->parent)
        return entry->parent->firstChild;
    while (entry->previous)
        entry = entry->previous;
    return entry;
}

CHANNEL_LIST_ENTRY* LastSibling(CHANNEL_LIST_ENTRY* entry)
{
    while (entry->next)
        entry = entry->next;
    return entry;
}

bool IsPureInput(const CHANNEL_LIST_ENTRY& entry)
{
    return entry.flags == CHANNEL_FLAG_SVIDEO_INPUT || entry.flags == CHANNEL_FLAG_COMPOSITE_INPUT;
}

} // namespace

void SetChannelEntryName(CHANNEL_LIST_ENTRY& entry, const char* name)
{
    std::snprintf(entry.name, sizeof entry.name, "%s", name ? name : "");
}

// Forces a terminator into the last byte of each text, so that later string calls stop within the
// field whatever the record held before.
void TerminateSettingsTexts(TSettings& settings)
{
    settings.videoDriver[sizeof settings.videoDriver - 1] = '\0';
    settings.audioDriver[sizeof settings.audioDriver - 1] = '\0';
    settings.deviceDescription[sizeof settings.deviceDescription - 1] = '\0';
    settings.tvInputLine[sizeof settings.tvInputLine - 1] = '\0';
    settings.channelListFile[sizeof settings.channelListFile - 1] = '\0';
}

std::string ChannelMapFilePath()
{
    return GetEpgDataFolder(kChannelMapKind).empty() ? std::string() : GetInstallationIniPath(kChannelMapKind);
}

CChannelListStore::CChannelListStore(std::string mapPath) : m_mapPath(std::move(mapPath))
{
    LoadChannelMap();
    // The settings are never left empty. When nothing was loaded, the placeholder takes index 0
    // and the first real device gets index 1; SwitchToDevice ignores index 0.
    if (m_settings.empty())
        m_settings.push_back(PlaceholderSettings());
    LoadLogoAtlas();
}

CChannelListStore::~CChannelListStore()
{
    SaveChannelMap();
    CloseDialog();
}

// ---- entries and the tree --------------------------------------------------------------------

bool CChannelListStore::IsSameEntry(const CHANNEL_LIST_ENTRY& held, const CHANNEL_LIST_ENTRY& added,
                                    const CHANNEL_LIST_ENTRY* parentDevice) const
{
    if (held.type != added.type || std::strcmp(held.name, added.name) != 0 || held.number != added.number)
        return false;
    // A device of another name makes the entries different. A held entry that belongs to no device
    // passes this test.
    if (parentDevice) {
        const CHANNEL_LIST_ENTRY* device = GetDeviceOf(const_cast<CHANNEL_LIST_ENTRY*>(&held));
        if (device && std::strcmp(device->name, parentDevice->name) != 0)
            return false;
    }
    // A copy inside the favourites folder does not stand for its original, so the same channel can
    // still be added under its device.
    if (held.type == CHANNEL_ENTRY_CHANNEL)
        return (held.flags & CHANNEL_FLAG_FAVOURITE) == (added.flags & CHANNEL_FLAG_FAVOURITE) &&
               !(held.parent && held.parent->type == CHANNEL_ENTRY_FAVOURITES);
    // Favourites folders never count as duplicates of each other.
    return held.type != CHANNEL_ENTRY_FAVOURITES;
}

// On a duplicate the held entry is returned and the caller keeps its own; the unique_ptr is
// emptied only when the store takes the entry. A new entry is not in the tree yet, which is the
// work of LinkChild.
CHANNEL_LIST_ENTRY* CChannelListStore::AddEntry(std::unique_ptr<CHANNEL_LIST_ENTRY>& entry,
                                                CHANNEL_LIST_ENTRY* parentDevice, bool makeNameUnique)
{
    if (!entry)
        return nullptr;
    if (makeNameUnique) {
        char name[kChannelNameBytes];
        // Names of all entries are compared, whichever device they belong to. With the fallback
        // text and "Canale 2" already held, the result is "Canale 3".
        for (int n = 2;; ++n) {
            std::snprintf(name, sizeof name, LoadResStringDefault(IDS_UNIQUE_CHANNEL_NAME, "Canale %d"), n);
            if (std::none_of(m_entries.begin(), m_entries.end(),
                             [&name](const auto& held) { return std::strcmp(held->name, name) == 0; }))
                break;
        }
        SetChannelEntryName(*entry, name);
    }
    for (const auto& held : m_entries)
        if (IsSameEntry(*held, *entry, parentDevice))
            return held.get();
    AssignChannelLogo(entry.get());
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

// The entry must come without sibling links, as Unlink leaves it, because the first-child case
// does not touch them. A null "after" appends to the end; otherwise it has to be a child of the
// same parent.
void CChannelListStore::LinkChild(CHANNEL_LIST_ENTRY* parent, CHANNEL_LIST_ENTRY* after, CHANNEL_LIST_ENTRY* entry)
{
    entry->parent = parent;
    if (!parent->firstChild) {
        parent->firstChild = entry;
        return;
    }
    if (!after)
        after = LastSibling(parent->firstChild);
    // The new entry takes over the link to the follower before the links of its neighbours are
    // changed, or the rest of the chain would be lost.
    entry->previous = after;
    entry->next = after->next;
    if (after->next)
        after->next->previous = entry;
    after->next = entry;
}

// Takes the entry out of its chain but leaves firstChild alone, so that EraseSubtree can still
// reach everything below it.
void CChannelListStore::Unlink(CHANNEL_LIST_ENTRY* entry)
{
    if (entry->parent && entry->parent->firstChild == entry)
        entry->parent->firstChild = entry->next;
    if (entry->previous)
        entry->previous->next = entry->next;
    if (entry->next)
        entry->next->previous = entry->previous;
    entry->previous = entry->next = entry->parent = nullptr;
}

HRESULT CChannelListStore::SwapWithSibling(CHANNEL_LIST_ENTRY* entry, bool previous)
{
    if (!entry || IndexOfEntry(entry) < 0)
        return E_FAIL;
    // Both directions come down to swapping a neighbouring pair. An entry at the end of its chain
    // has no partner, and the swap fails without changing anything.
    CHANNEL_LIST_ENTRY* first = previous ? entry->previous : entry;
    CHANNEL_LIST_ENTRY* second = previous ? entry : entry->next;
    if (!first || !second)
        return E_FAIL;
    // first, second -> second, first
    CHANNEL_LIST_ENTRY* before = first->previous;
    // The outer neighbours are read before any link is rewritten, as the pair's own links are
    // overwritten below.
    CHANNEL_LIST_ENTRY* after = second->next;
    if (before)
        before->next = second;
    if (after)
        after->previous = first;
    second->previous = before;
    second->next = first;
    first->previous = second;
    first->next = after;
    // The parent points to the head of the chain and has to follow when the head moves back.
    if (first->parent && first->parent->firstChild == first)
        first->parent->firstChild = second;
    return 0;
}

// Frees the entries, so the caller must have unlinked the top one; otherwise its parent or
// siblings would keep pointers to freed memory.
void CChannelListStore::EraseSubtree(CHANNEL_LIST_ENTRY* entry)
{
    // The entry and everything below it, each once (links of a damaged file
    // may join two chains).
    std::unordered_set<const CHANNEL_LIST_ENTRY*> doomed{entry};
    // The walk starts at the first child and not at the entry's own next, so the siblings of the
    // erased entry survive.
    std::vector<CHANNEL_LIST_ENTRY*> pending{entry->firstChild};
    while (!pending.empty()) {
        CHANNEL_LIST_ENTRY* child = pending.back();
        pending.pop_back();
        // An entry met a second time is skipped, which also ends the walk when the links form a
        // circle.
        if (!child || !doomed.insert(child).second)
            continue;
        pending.push_back(child->next);
        pending.push_back(child->firstChild);
    }
    // The remembered channels are cleared while the pointers can still be matched, before the
    // entries are freed.
    if (doomed.count(m_currentChannel))
        m_currentChannel = nullptr;
    if (doomed.count(m_previousChannel))
        m_previousChannel = nullptr;
    std::erase_if(m_entries, [&doomed](const auto& held) { return doomed.count(held.get()) != 0; });
}

HRESULT CChannelListStore::RemoveEntry(CHANNEL_LIST_ENTRY* entry)
{
    if (!entry || IndexOfEntry(entry) < 0 || IsPureInput(*entry))
        return E_FAIL;
    if (entry->type == CHANNEL_ENTRY_CHANNEL && (entry->flags & CHANNEL_FLAG_FAVOURITE) && entry->parent &&
        entry->parent->type == CHANNEL_ENTRY_FAVOURITES && (entry->parent->flags & CHANNEL_FLAG_FAVOURITE)) {
        // The original of a removed favourite copy becomes the current channel.
        for (const auto& other : m_entries)
            if (other.get() != entry && other->number == entry->number && std::strcmp(other->name, entry->name) == 0) {
                // Only the flag and the pointer change here; nothing is tuned.
                other->flags |= CHANNEL_FLAG_ACTIVE;
                m_currentChannel = other.get();
            }
        m_previousChannel = nullptr;
    }
    Unlink(entry);
    EraseSubtree(entry);
    // The rebuild comes after the erase, so that the tree is made from the remaining entries.
    if (m_window)
        m_window->RebuildTree();
    return 0;
}

HRESULT CChannelListStore::DeleteSelectedEntry(CHANNEL_LIST_ENTRY* copy)
{
    CHANNEL_LIST_ENTRY* selected = m_window ? m_window->SelectedEntry() : nullptr;
    if (!selected || IndexOfEntry(selected) < 0 || (selected->flags & CHANNEL_FLAG_INPUT))
        return E_FAIL;
    // Copied before Unlink, so the copy keeps the old place in the tree. Its firstChild refers to
    // entries that are erased below and must not be followed afterwards.
    if (copy)
        *copy = *selected;
    Unlink(selected);
    // The window lets go of the entry while it still exists.
    m_window->TakeOutEntry(selected);
    EraseSubtree(selected);
    return 0;
}

HRESULT CChannelListStore::RemoveDeviceChannels(const IZQTuner* device)
{
    // Works for the current device only; any other tuner is refused.
    CHANNEL_LIST_ENTRY* deviceEntry = device && device == m_currentDevice ? GetCurrentDevice() : nullptr;
    if (!deviceEntry)
        return E_FAIL;
    // Both iterators are positions in the flat list, and erasing entries shifts those positions.
    ResetDeviceIterator();
    ResetChannelIterator();
    // Unlink moves firstChild on to the next child, so reading it anew each round empties the
    // chain.
    while (CHANNEL_LIST_ENTRY* child = deviceEntry->firstChild) {
        Unlink(child);
        EraseSubtree(child);
    }
    return 0;
}

void CChannelListStore::SortChannelEntries(CHANNEL_LIST_ENTRY* first, int order)
{
    // One set serves the whole recursion, so that no entry is sorted into two chains.
    std::unordered_set<const CHANNEL_LIST_ENTRY*> sorted;
    SortChain(first, order, sorted);
}

void CChannelListStore::SortChain(CHANNEL_LIST_ENTRY* first, int order,
                                  std::unordered_set<const CHANNEL_LIST_ENTRY*>& sorted)
{
    // Without a known sort bit the order stays as it is. The entry passed in should head its
    // chain, since the sorted front gets no previous link and becomes the parent's first child.
    if (!first || !(order & (CHANNEL_SORT_BY_NAME | CHANNEL_SORT_TV_FIRST)))
        return;
    // Each entry is placed once, even where the links of a damaged file join two chains.
    std::vector<CHANNEL_LIST_ENTRY*> chain;
    // Ends at the last sibling or at an entry that was already placed.
    for (CHANNEL_LIST_ENTRY* entry = first; entry && sorted.insert(entry).second; entry = entry->next)
        chain.push_back(entry);
    for (CHANNEL_LIST_ENTRY* entry : chain)
        SortChain(entry->firstChild, order, sorted);
    if (chain.size() < 2)
        return;
    auto radio = [](const CHANNEL_LIST_ENTRY* e) { return (e->flags & CHANNEL_FLAG_RADIO) != 0; };
    auto nameBefore = [](const CHANNEL_LIST_ENTRY* q, const CHANNEL_LIST_ENTRY* p) {
        return strcasecmp(q->name, p->name) < 0;
    };
    auto comesFirst = [&](const CHANNEL_LIST_ENTRY* q, const CHANNEL_LIST_ENTRY* p) {
        // With both bits set, television comes before radio and names decide within each group: a
        // TV channel "Z" precedes a radio channel "A". Names are compared without regard to case.
        switch (order & (CHANNEL_SORT_BY_NAME | CHANNEL_SORT_TV_FIRST)) {
        case CHANNEL_SORT_BY_NAME: return nameBefore(q, p);
        case CHANNEL_SORT_TV_FIRST: return radio(p) && !radio(q);
        default: return radio(p) ? nameBefore(q, p) || !radio(q) : !radio(q) && nameBefore(q, p);
        }
    };
    // After each round of p, that place holds the entry that belongs there. Entries that compare
    // equal may change their order.
    for (size_t p = 0; p < chain.size(); ++p)
        for (size_t q = p + 1; q < chain.size(); ++q)
            if (comesFirst(chain[q], chain[p]))
                std::swap(chain[p], chain[q]);
    CHANNEL_LIST_ENTRY* parent = first->parent;
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i]->previous = i ? chain[i - 1] : nullptr;
        chain[i]->next = i + 1 < chain.size() ? chain[i + 1] : nullptr;
    }
    // Top-level chains have no parent, and their new order lives in the sibling links alone; the
    // flat list is not reordered.
    if (parent)
        parent->firstChild = chain.front();
}

// Compares addresses without reading through the pointer, which lets callers use it to check that
// an entry is still held.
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

// Climbs to the root of the tree, so a channel inside nested folders finds its device too. A root
// of another type gives null.
CHANNEL_LIST_ENTRY* CChannelListStore::GetDeviceOf(CHANNEL_LIST_ENTRY* entry) const
{
    while (entry && entry->parent)
        entry = entry->parent;
    return entry && entry->type == CHANNEL_ENTRY_DEVICE ? entry : nullptr;
}

// ---- devices -----------------------------------------------------------------------------------

namespace {

// The device entry's name and device from the tuner's controller; false
// for a tuner without one of ours or a controller without a device name.
bool FillFromController(IZQTuner* device, CHANNEL_LIST_ENTRY& entry)
{
    IZQCaptureController* controller = nullptr;
    if (FAILED(device->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&controller))) || !controller)
        return false;
    auto* own = dynamic_cast<CDirectShowController*>(controller);
    // An empty name counts as not filled, so that RegisterDevice falls back to the video driver's
    // name.
    const bool filled = own && SUCCEEDED(own->FillDeviceEntry(&entry)) && entry.name[0];
    // QueryInterface handed out a reference, which is given back on both outcomes; "own" must not
    // be used after this.
    controller->Release();
    return filled;
}

} // namespace

void CChannelListStore::AdoptDevice(CHANNEL_LIST_ENTRY* deviceEntry, IZQTuner* device)
{
    // The pointer is stored without a reference being taken here, so DetachDevice has to clear it
    // when the tuner goes.
    deviceEntry->device = device;
    m_currentDevice = device;
    IZQCaptureController* controller = nullptr;
    // A tuner that does not answer this query is adopted all the same; it is just not told about
    // the store.
    if (SUCCEEDED(device->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&controller))) && controller) {
        controller->SetChannelStore(this);
        controller->Release();
    }
}

// Three cases: a device with an entry is updated and rebound, a stored record without an entry
// gets a new entry, and an unknown device gets both. The entry that was current gives up its tuner
// when another one takes over.
HRESULT CChannelListStore::RegisterDevice(IZQTuner* device, const TSettings* settings)
{
    if (!device || !settings)
        return E_FAIL;
    CHANNEL_LIST_ENTRY* wasCurrent = GetCurrentDevice();
    int index = FindDeviceSettings(*settings);
    if (CHANNEL_LIST_ENTRY* known = index >= 0 ? FindDeviceBySettingsIndex(index) : nullptr) {
        UpdateDeviceSettings(known, *settings);
        if (!known->device && wasCurrent)
            wasCurrent->device = nullptr;
        AdoptDevice(known, device);
        return 0;
    }
    if (index < 0) {
        TSettings added = *settings;
        TerminateSettingsTexts(added);
        // The id has to be set before the file path is built, as it is part of the file name. The
        // caller's path is dropped first, so that the new record gets its own.
        added.deviceId = NextDeviceId();
        added.channelListFile[0] = '\0';
        SetChannelFilePath(added);
        m_settings.push_back(added);
        index = int(m_settings.size()) - 1;
    }
    auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
    entry->type = CHANNEL_ENTRY_DEVICE;
    entry->settingsIndex = index;
    // Named after the controller's device; a tuner of no controller of ours
    // goes by the record's video driver, where the capture engine keeps that name.
    if (!FillFromController(device, *entry))
        SetChannelEntryName(
            *entry,
            std::string(settings->videoDriver, strnlen(settings->videoDriver, sizeof settings->videoDriver)).c_str());
    const std::string own = entry->name;
    // A second "Card" becomes "Card (2)" and a third "Card (3)". Each try starts from the saved
    // name, so the suffixes do not pile up, and the entry is not in the list yet, so it cannot
    // clash with itself.
    for (int n = 2; DeviceNameExists(entry->name); ++n)
        std::snprintf(entry->name, sizeof entry->name, "%s (%d)", own.c_str(), n);
    if (wasCurrent)
        wasCurrent->device = nullptr;
    m_entries.push_back(std::move(entry));
    AdoptDevice(m_entries.back().get(), device);
    return 0;
}

void CChannelListStore::UpdateDeviceSettings(const CHANNEL_LIST_ENTRY* deviceEntry, const TSettings& settings)
{
    // Nothing is updated unless the record's deviceId equals the entry's index into the settings.
    if (!deviceEntry || deviceEntry->settingsIndex != settings.deviceId)
        return;
    for (TSettings& stored : m_settings)
        if (SameDevice(stored, settings)) {
            stored = settings;
            TerminateSettingsTexts(stored);
        }
}

int CChannelListStore::FindDeviceSettings(const TSettings& settings) const
{
    for (size_t i = 0; i < m_settings.size(); ++i)
        if (SameDevice(m_settings[i], settings))
            return int(i);
    return -1;
}

// The caller fills in driver and description as the key, and the whole record is replaced on a
// match. Without one it is left alone.
bool CChannelListStore::GetDeviceSettings(TSettings* settings) const
{
    const int index = settings ? FindDeviceSettings(*settings) : -1;
    if (index < 0)
        return false;
    *settings = m_settings[size_t(index)];
    return true;
}

// Gaps are not filled: ids 1, 2 and 5 give 6, and an empty list gives 1.
int32_t CChannelListStore::NextDeviceId() const
{
    int32_t largest = 0;
    for (const TSettings& stored : m_settings)
        largest = std::max(largest, stored.deviceId);
    return largest + 1;
}

bool CChannelListStore::DeviceNameExists(const char* name) const
{
    return name && std::any_of(m_entries.begin(), m_entries.end(), [name](const auto& entry) {
               return entry->type == CHANNEL_ENTRY_DEVICE && std::strcmp(entry->name, name) == 0;
           });
}

const TSettings* CChannelListStore::SettingsAt(int index) const
{
    return index >= 0 && size_t(index) < m_settings.size() ? &m_settings[size_t(index)] : nullptr;
}

CHANNEL_LIST_ENTRY* CChannelListStore::FindDeviceBySettingsIndex(int index) const
{
    for (const auto& entry : m_entries)
        if (entry->type == CHANNEL_ENTRY_DEVICE && entry->settingsIndex == index)
            return entry.get();
    return nullptr;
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

// Continues where the last call stopped and, once at the end, answers null until
// ResetDeviceIterator is called.
CHANNEL_LIST_ENTRY* CChannelListStore::NextDevice()
{
    while (CHANNEL_LIST_ENTRY* entry = EntryAt(int(m_deviceIterator))) {
        ++m_deviceIterator;
        if (entry->type == CHANNEL_ENTRY_DEVICE)
            return entry;
    }
    return nullptr;
}

HRESULT CChannelListStore::SwitchToDevice(CHANNEL_LIST_ENTRY* deviceEntry)
{
    if (!deviceEntry)
        return E_FAIL;
    // Reported as success although nothing happens: the device is already current, its index is
    // outside the usable records, or there is no recorder window.
    if (deviceEntry == GetCurrentDevice() || deviceEntry->settingsIndex <= 0 ||
        deviceEntry->settingsIndex >= SettingsCount() || !GetTvRecorderServices().GetRecorderWindow())
        return 0;
    auto& recorder = GetTvRecorderServices();
    // The engine rebuilds the controller, which registers itself again.
    const TSettings settings = m_settings[size_t(deviceEntry->settingsIndex)];
    // A local copy is passed, because registering the controller can rewrite or extend m_settings
    // during this call.
    recorder.ReopenRecorderDevice(&settings);
    recorder.SetRecorderVideoState(0);
    recorder.SetRecorderVideoState(1);
    SelectChannel(GetCurrentChannel(), false);
    SelectCurrentInDialog();
    return 0;
}

void CChannelListStore::DetachDevice(const IZQTuner* device)
{
    // A null device clears the current one but leaves the entries' own pointers as they are.
    if (!device || device == m_currentDevice)
        m_currentDevice = nullptr;
    if (CHANNEL_LIST_ENTRY* entry = FindDeviceByObject(device))
        entry->device = nullptr;
}

void CChannelListStore::SetChannelFilePath(TSettings& settings) const
{
    // Without a folder the path stays empty, and GetChannelListFile tries again on its next call.
    // The folder must end in a separator, since the format adds none; device id 3 gives
    // "ChannelList3.dat".
    const std::string folder = GetEpgDataFolder(kChannelFileFolderKind);
    if (folder.empty())
        return;
    std::snprintf(settings.channelListFile, sizeof settings.channelListFile, "%sChannelList%d.dat", folder.c_str(),
                  settings.deviceId);
}

std::string CChannelListStore::GetChannelListFile(const TSettings& settings)
{
    const int index = FindDeviceSettings(settings);
    if (index < 0)
        return {};
    TSettings& stored = m_settings[size_t(index)];
    if (!stored.channelListFile[0])
        SetChannelFilePath(stored);
    return stored.channelListFile;
}

uint32_t CChannelListStore::GetDeviceKindCode()
{
    auto& recorder = GetTvRecorderServices();
    if (!recorder.GetRecorderWindow())
        return DEVICE_KIND_OTHER;
    switch (recorder.GetRecorderNetworkType()) {
    case 2: return DEVICE_KIND_DVB_S;
    case 3: return DEVICE_KIND_DVB_T;
    default: break;
    }
    const uint32_t answer = recorder.GetRecorderTunerAnswer();
    if (!answer)
        return DEVICE_KIND_OTHER;
    // The high 16 bits of the tuner's answer are kept and the low 16 are replaced by the kind:
    // 0x12345678 leaves 0x12340000 before the kind is added.
    return (answer & 0xFFFF0000u) | (recorder.RecorderHasAnalogTuner() ? DEVICE_KIND_ANALOG_TUNER : DEVICE_KIND_OTHER);
}

// ---- channels ----------------------------------------------------------------------------------

CHANNEL_LIST_ENTRY* CChannelListStore::FindActiveChannel() const
{
    const CHANNEL_LIST_ENTRY* device = GetCurrentDevice();
    // Without a current device, the first active entry of any device will do.
    for (const auto& entry : m_entries)
        if ((entry->flags & CHANNEL_FLAG_ACTIVE) && (!device || GetDeviceOf(entry.get()) == device))
            return entry.get();
    return nullptr;
}

// The active flags decide, not the remembered pointer, which is overwritten and may become null.
CHANNEL_LIST_ENTRY* CChannelListStore::GetCurrentChannel()
{
    m_currentChannel = FindActiveChannel();
    return m_currentChannel;
}

void CChannelListStore::MakeCurrent(CHANNEL_LIST_ENTRY* entry)
{
    m_previousChannel = m_currentChannel;
    m_currentChannel = entry;
    // The flag is cleared on the entries of all devices, so that just one is active afterwards.
    // The entry must not be null.
    for (const auto& held : m_entries)
        held->flags &= ~CHANNEL_FLAG_ACTIVE;
    entry->flags |= CHANNEL_FLAG_ACTIVE;
}

HRESULT CChannelListStore::SelectChannel(CHANNEL_LIST_ENTRY* entry, bool force)
{
    if (!entry || !m_currentDevice)
        return E_FAIL;
    auto& recorder = GetTvRecorderServices();
    // An unforced choice of the current channel shows its name again without tuning.
    if (!force && entry == m_currentChannel) {
        recorder.ShowRecorderChannelName(entry->name, false);
        return 0;
    }
    CHANNEL_LIST_ENTRY* device = GetCurrentDevice();
    // A channel of another device is refused, since the request would go to the wrong tuner;
    // SwitchToDevice has to come first.
    if (!device || GetDeviceOf(entry) != device)
        return E_FAIL;
    if (m_window)
        m_window->MarkEntry(entry);
    const ChannelRequest request{{0, 0}, entry};
    const HRESULT tuned = m_currentDevice->SetChannel(&request);
    // A failed tuning leaves the current channel, the previous one and the active flags untouched.
    if (tuned < 0)
        return tuned;
    MakeCurrent(entry);
    recorder.ShowRecorderChannelName(entry->name, true);
    return tuned;
}

HRESULT CChannelListStore::NextChannel()
{
    if (!m_currentChannel)
        return E_FAIL;
    CHANNEL_LIST_ENTRY* next = m_currentChannel->next;
    // Wraps from the last sibling to the first. A channel without siblings selects itself, which
    // only shows its name.
    return SelectChannel(next ? next : FirstSibling(m_currentChannel), false);
}

HRESULT CChannelListStore::PreviousChannel()
{
    if (!m_currentChannel)
        return E_FAIL;
    CHANNEL_LIST_ENTRY* previous = m_currentChannel->previous;
    return SelectChannel(previous ? previous : LastSibling(m_currentChannel), false);
}

CHANNEL_LIST_ENTRY* CChannelListStore::NextChannelOfDevice(uint32_t mask)
{
    const CHANNEL_LIST_ENTRY* device = GetCurrentDevice();
    while (CHANNEL_LIST_ENTRY* entry = device ? EntryAt(int(m_channelIterator)) : nullptr) {
        ++m_channelIterator;
        // One matching bit of the mask is enough, and a mask of 0 takes every channel of the
        // device. The iterator is separate from the one for devices, so both walks can be nested.
        if (entry->type == CHANNEL_ENTRY_CHANNEL && GetDeviceOf(entry) == device && (!mask || (entry->flags & mask)))
            return entry;
    }
    return nullptr;
}

int32_t CChannelListStore::GetChannelId(const CHANNEL_LIST_ENTRY* entry) const
{
    if (!entry || IndexOfEntry(entry) < 0)
        return 0;
    const CHANNEL_LIST_ENTRY* device = GetDeviceOf(const_cast<CHANNEL_LIST_ENTRY*>(entry));
    const uint32_t settingsIndex = device ? uint32_t(device->settingsIndex) : 0;
    // The settings index fills the top 8 bits and the channel number the low 24: index 3 and
    // number 0x123 give 0x03000123.
    return int32_t(settingsIndex << 24 | (uint32_t(entry->number) & 0xFFFFFF));
}

CHANNEL_LIST_ENTRY* CChannelListStore::FindChannelById(int32_t id, uint32_t exactFlags) const
{
    for (const auto& entry : m_entries) {
        // The flags are compared as a whole word, so an additional flag such as the active one
        // prevents a match; 0 switches this test off.
        if (entry->type != CHANNEL_ENTRY_CHANNEL || ChannelIdNumber(entry->number) != ChannelIdNumber(id) ||
            (exactFlags && entry->flags != exactFlags))
            continue;
        const CHANNEL_LIST_ENTRY* device = GetDeviceOf(entry.get());
        // The number alone is not unique across devices, so the top byte of the id must match as
        // well. Entries outside a device are never found.
        if (device && uint32_t(device->settingsIndex) == uint32_t(id) >> 24)
            return entry.get();
    }
    return nullptr;
}

uint32_t CChannelListStore::ChannelIdDevice(int32_t id)
{
    const uint32_t device = uint32_t(id) >> 24;
    return device == 253 ? DEVICE_KIND_OTHER : device;
}

bool CChannelListStore::IsChannelListEmpty(bool currentDeviceOnly, bool ignoreInputs)
{
    const CHANNEL_LIST_ENTRY* current = GetCurrentDevice();
    // Restarts the shared device iterator, so this must not be called from within a NextDevice
    // loop.
    ResetDeviceIterator();
    while (const CHANNEL_LIST_ENTRY* device = NextDevice()) {
        if ((currentDeviceOnly && device != current) || !device->firstChild)
            continue;
        if (!ignoreInputs)
            return false;
        // Just the direct children of the device are looked at; one that is not an input makes the
        // list count as filled.
        for (const CHANNEL_LIST_ENTRY* child = device->firstChild; child; child = child->next)
            if (!(child->flags & CHANNEL_FLAG_INPUT))
                return false;
    }
    return true;
}

// ---- the channel-list window -------------------------------------------------------------------

void CChannelListStore::ShowDialog(bool show)
{
    if (show && m_window && m_window->IsVisible()) {
        m_window->BringToTop();
        return;
    }
    HWND recorder = GetTvRecorderServices().GetRecorderWindow();
    if (!recorder || (!show && !m_window))
        return;
    // A window that exists but is hidden is replaced by a new one and not shown again. For show ==
    // false this call is the whole job.
    CloseDialog();
    if (show)
        m_window.reset(GetTvRecorderServices().CreateChannelListWindow(this, recorder));
}

void CChannelListStore::CloseDialog()
{
    // While the flag is set, OnDialogDestroyed leaves m_window alone, as reset is already deleting
    // the window.
    m_closingWindow = true;
    m_window.reset();
    m_closingWindow = false;
}

void CChannelListStore::OnDialogDestroyed()
{
    // The window deletes itself; the store only forgets it.
    if (!m_closingWindow)
        (void)m_window.release();
}

void CChannelListStore::RefreshDialog()
{
    if (!m_window)
        return;
    // Called for its side effect: it brings m_currentChannel up to date before the entry is
    // marked. The marking follows the rebuild, so that it applies to the new tree.
    GetCurrentChannel();
    m_window->RebuildTree();
    m_window->MarkEntry(m_currentChannel);
}

void CChannelListStore::SelectCurrentInDialog()
{
    if (m_window)
        m_window->MarkEntry(m_currentChannel);
}

bool CChannelListStore::SplitAtColon(std::string* text, std::string* prefix)
{
    if (!text || !prefix || text->empty())
        return false;
    prefix->clear();
    const size_t colon = text->find(':');
    if (colon == std::string::npos) {
        text->clear();
        return true;
    }
    *prefix = text->substr(0, colon);
    // The colon goes as well: "12:34:56" gives the prefix "12" and leaves "34:56", so one call
    // takes one part.
    text->erase(0, colon + 1);
    return true;
}
