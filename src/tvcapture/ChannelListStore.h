// The registry of the TV devices and the channels found on each: a flat
// list of entries (in insertion order) that also forms a tree, one device
// entry at the top for each device, under it the device's channels and its
// video-input entries. The capture controllers add what their scans find
// and keep their input entries here.
#pragma once

#include "platform/win32/Errors.h"

#include <cstdint>
#include <memory>
#include <vector>

class IZQTuner;

constexpr int32_t CHANNEL_ENTRY_DEVICE = 2, CHANNEL_ENTRY_BOUQUET = 3, CHANNEL_ENTRY_CHANNEL = 4,
                  CHANNEL_ENTRY_FAVOURITES = 5;
constexpr uint32_t CHANNEL_FLAG_SVIDEO_INPUT = 0x1, CHANNEL_FLAG_COMPOSITE_INPUT = 0x2, CHANNEL_FLAG_ACTIVE = 0x10000,
                   CHANNEL_FLAG_FAVOURITE = 0x20000;
constexpr uint32_t CHANNEL_FLAG_INPUT = CHANNEL_FLAG_SVIDEO_INPUT | CHANNEL_FLAG_COMPOSITE_INPUT;
// Digital channels: marked by the user, and a radio channel (no video stream).
constexpr uint32_t CHANNEL_FLAG_MARKED = 0x40000, CHANNEL_FLAG_RADIO = 0x80000;
// Sort modes of SortSiblings.
constexpr int CHANNEL_SORT_BY_NAME = 0x1, CHANNEL_SORT_TV_FIRST = 0x2;
constexpr size_t kChannelNameBytes = 260;

struct CHANNEL_LIST_ENTRY {
    int32_t type = 0;
    uint32_t flags = 0;
    char name[kChannelNameBytes] = {};
    // Device entries: the index of the device's settings record.
    int32_t settingsIndex = 0;
    // What the owning controller tunes by (the analog tuner's channel number).
    int32_t number = 0;
    int32_t logoId = 0;
    // Channels: the controller's tuning value (the analog video frequency in Hz).
    int32_t tuningValue = 0;
    // Digital channels: the state the channel lists show (below 10: a channel state).
    int32_t state = 0;
    // Device entries: the device's tuner while its controller lives.
    IZQTuner* device = nullptr;
    CHANNEL_LIST_ENTRY* previous = nullptr;
    CHANNEL_LIST_ENTRY* next = nullptr;
    CHANNEL_LIST_ENTRY* parent = nullptr;
    CHANNEL_LIST_ENTRY* firstChild = nullptr;
};

// Copies the text into the entry's name, cut to the field.
void SetChannelEntryName(CHANNEL_LIST_ENTRY& entry, const char* name);

class CChannelListStore {
public:
    // Takes the entry and answers it, or answers an equal entry already
    // held and leaves the given one with the caller. With makeNameUnique
    // the entry is first named "Canale N" by the first N from 2 no entry bears.
    CHANNEL_LIST_ENTRY* AddEntry(std::unique_ptr<CHANNEL_LIST_ENTRY>& entry, CHANNEL_LIST_ENTRY* parentDevice,
                                 bool makeNameUnique);
    // Unlinks and deletes the entry; pure input entries stay (E_FAIL).
    HRESULT RemoveEntry(CHANNEL_LIST_ENTRY* entry);
    // Links a held entry under the parent: after `after`, or at the end of
    // the children when `after` is null.
    void LinkChild(CHANNEL_LIST_ENTRY* parent, CHANNEL_LIST_ENTRY* after, CHANNEL_LIST_ENTRY* entry);

    int IndexOfEntry(const CHANNEL_LIST_ENTRY* entry) const;
    CHANNEL_LIST_ENTRY* EntryAt(int index) const;
    int EntryCount() const { return int(m_entries.size()); }
    CHANNEL_LIST_ENTRY* GetDeviceOf(CHANNEL_LIST_ENTRY* entry) const;
    CHANNEL_LIST_ENTRY* FindDeviceByObject(const IZQTuner* device) const;
    // The device object goes away: its entry forgets it.
    void DetachDevice(const IZQTuner* device);
    // The entry that carries the active flag, or null.
    CHANNEL_LIST_ENTRY* CurrentChannel() const { return m_currentChannel; }
    CHANNEL_LIST_ENTRY* GetCurrentChannel() const { return m_currentChannel; }
    // Makes a channel entry the current one (it alone carries the active flag).
    void SetCurrentChannel(CHANNEL_LIST_ENTRY* entry);
    // The tuner of the current channel's device (else of the first device).
    IZQTuner* GetTuner() const;

    // A channel's key: the top byte its device (1 for the first device
    // entry), the low 24 bits its number. 0 for no channel.
    int32_t GetChannelKey(const CHANNEL_LIST_ENTRY* entry) const;
    // The first channel of that key whose favourite flag equals the filter's.
    CHANNEL_LIST_ENTRY* FindChannelByKey(int32_t key, uint32_t flagsFilter) const;
    // The channels of the current group (the current channel's device, else
    // the first device) in order; flags 0 takes every channel, else those
    // sharing a flag.
    // Orders the children of `parent`, and theirs, by name ignoring case
    // (mode CHANNEL_SORT_BY_NAME), TV channels before radio ones
    // (CHANNEL_SORT_TV_FIRST).
    void SortChildren(CHANNEL_LIST_ENTRY* parent, int mode);
    void ResetIteration() { m_iteration = 0; }
    CHANNEL_LIST_ENTRY* NextChannel(uint32_t flags = 0);

private:
    bool IsSameEntry(const CHANNEL_LIST_ENTRY& held, const CHANNEL_LIST_ENTRY& added,
                     const CHANNEL_LIST_ENTRY* parentDevice) const;
    void Unlink(CHANNEL_LIST_ENTRY* entry);

    std::vector<std::unique_ptr<CHANNEL_LIST_ENTRY>> m_entries;
    CHANNEL_LIST_ENTRY* CurrentGroup() const;
    int DeviceOrdinal(const CHANNEL_LIST_ENTRY* device) const;

    CHANNEL_LIST_ENTRY* m_currentChannel = nullptr;
    CHANNEL_LIST_ENTRY* m_previousChannel = nullptr;
    size_t m_iteration = 0;
};
