// The registry of every TV device the recorder has used and of the channels
// found on each: a flat list of entries (in insertion order, which is also
// the file order) that also forms a tree, one device entry at the top for
// each device, under it the device's channels, its video-input entries and
// its bouquets, and under a bouquet the channels that belong to it. Beside
// the entries: one settings record per device, the channel logos, the
// current channel and the current device. Everything persists in the
// channel map file "devicemanager.dat" of the per-user MediaCenter folder.
#pragma once

#include "platform/win32/Errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class CDIB;
class IZQTuner;
struct HWND__;
struct MmioHandle;

constexpr int32_t CHANNEL_ENTRY_EMPTY = 0, CHANNEL_ENTRY_DEVICE = 2, CHANNEL_ENTRY_BOUQUET = 3,
                  CHANNEL_ENTRY_CHANNEL = 4, CHANNEL_ENTRY_FAVOURITES = 5;
constexpr uint32_t CHANNEL_FLAG_SVIDEO_INPUT = 0x1, CHANNEL_FLAG_COMPOSITE_INPUT = 0x2, CHANNEL_FLAG_ACTIVE = 0x10000,
                   CHANNEL_FLAG_FAVOURITE = 0x20000;
constexpr uint32_t CHANNEL_FLAG_INPUT = CHANNEL_FLAG_SVIDEO_INPUT | CHANNEL_FLAG_COMPOSITE_INPUT;
// Digital channels: programme-guide information requested, and a radio channel (no video stream).
constexpr uint32_t CHANNEL_FLAG_MARKED = 0x40000, CHANNEL_FLAG_RADIO = 0x80000;
// Device entries: channels listed alphabetically; favourites and guide requests offered.
constexpr uint32_t CHANNEL_FLAG_ALPHABETICAL = 0x100000, CHANNEL_FLAG_OFFERS_FAVOURITES = 0x200000,
                   CHANNEL_FLAG_OFFERS_GUIDE = 0x400000;
// Orders of SortChannelEntries.
constexpr int CHANNEL_SORT_BY_NAME = 0x1, CHANNEL_SORT_TV_FIRST = 0x2;
constexpr size_t kChannelNameBytes = 260;

// Logo ids of a channel entry below this have not been resolved to a named logo.
constexpr int32_t kFirstNamedLogoId = 10;
constexpr int32_t CHANNEL_LOGO_NONE = 0, CHANNEL_LOGO_TV = 1, CHANNEL_LOGO_RADIO = 2, CHANNEL_LOGO_THIRD = 3;

// Answers of GetDeviceKindCode (low 16 bits).
constexpr uint32_t DEVICE_KIND_DVB_S = 0xFFFA, DEVICE_KIND_DVB_T = 0xFFFB, DEVICE_KIND_ANALOG_TUNER = 0xFFFC,
                   DEVICE_KIND_OTHER = 0xFFFD;

struct CHANNEL_LIST_ENTRY {
    int32_t type = CHANNEL_ENTRY_EMPTY;
    uint32_t flags = 0;
    char name[kChannelNameBytes] = {};
    // Device entries: the index of the device's settings record (1 and up; 0 is the placeholder).
    int32_t settingsIndex = 0;
    // What the owning controller tunes by (the analog tuner's channel number,
    // 17 + n for S-Video input n, 27 + n for composite input n); its low 24
    // bits take part in channel ids.
    int32_t number = 0;
    int32_t logoId = CHANNEL_LOGO_NONE;
    // Channels: the controller's tuning value (the analog video frequency in Hz).
    int32_t tuningValue = 0;
    // Digital channels: the state the channel lists show (below 10: a channel state).
    int32_t state = 0;
    // Device entries: the device's tuner while its controller lives (never stored).
    IZQTuner* device = nullptr;
    CHANNEL_LIST_ENTRY* previous = nullptr;
    CHANNEL_LIST_ENTRY* next = nullptr;
    CHANNEL_LIST_ENTRY* parent = nullptr;
    CHANNEL_LIST_ENTRY* firstChild = nullptr;
};

// Copies the text into the entry's name, cut to the field.
void SetChannelEntryName(CHANNEL_LIST_ENTRY& entry, const char* name);

// The capture engine's settings of one device, stored raw in the channel
// map file (2008 bytes, little-endian). Two records describe the same
// device when videoDriver and deviceDescription are equal.
struct TSettings {
    int32_t deviceId = 0; // unique; 0 for the placeholder
    char videoDriver[260] = {};
    char audioDriver[260] = {};
    char deviceDescription[1024] = {};
    char tvInputLine[128] = {};
    int32_t x = 0;
    int32_t y = 0;
    int32_t padding = 0;
    double frameRate = 0;
    int32_t quality = 0;
    int32_t timeLimit = 0;
    uint32_t flags = 0;             // kDeviceFlagsNotSet: the capture engine takes 4
    char channelListFile[260] = {}; // "ChannelList%d.dat" of the device id, empty until first asked for
    int32_t antiInterlace = 0;
    uint8_t reserved[36] = {}; // kept unchanged
};
static_assert(sizeof(TSettings) == 2008);
static_assert(offsetof(TSettings, tvInputLine) == 1548 && offsetof(TSettings, frameRate) == 1688 &&
              offsetof(TSettings, flags) == 1704 && offsetof(TSettings, channelListFile) == 1708 &&
              offsetof(TSettings, antiInterlace) == 1968);
constexpr uint32_t kDeviceFlagsNotSet = 0xFFFF0000;

// Every text field cut at its last byte, so that a record read raw from a
// file is a set of terminated texts.
void TerminateSettingsTexts(TSettings& settings);

// A named logo cut from the logo atlas.
struct DVB_LOGO {
    int32_t value = 0; // the atlas cell's value
    char name[256] = {};
    std::unique_ptr<CDIB> image;
};

// The open channel-list window, as the store drives it.
class IChannelListWindow {
public:
    virtual ~IChannelListWindow() = default;
    virtual bool IsVisible() const = 0;
    virtual void BringToTop() = 0;
    virtual void RebuildTree() = 0;
    virtual void MarkEntry(CHANNEL_LIST_ENTRY* entry) = 0;
    virtual CHANNEL_LIST_ENTRY* SelectedEntry() const = 0;
    // The entry leaves the window's tree (it is about to be deleted).
    virtual void TakeOutEntry(CHANNEL_LIST_ENTRY* entry) = 0;
    // What the channel pages inside the window use of it.
    virtual HWND__* WindowHandle() const { return nullptr; }
    virtual HRESULT MoveSelectedUp() { return E_FAIL; }
    virtual HRESULT MoveSelectedDown() { return E_FAIL; }
    // The selected line shows its entry's name and logo again.
    virtual void RefreshSelectedItem() {}
    // The entries of the tree's lines, top to bottom.
    virtual std::vector<CHANNEL_LIST_ENTRY*> DisplayedEntries() const { return {}; }
};

// "devicemanager.dat" in the per-user MediaCenter folder; empty without a
// configuration (a bare test, a tool).
std::string ChannelMapFilePath();

class CChannelListStore {
public:
    // Loads the channel map (none for an empty path: nothing is loaded or
    // saved) and the logo atlas beside the program.
    explicit CChannelListStore(std::string mapPath);
    // Saves the channel map.
    ~CChannelListStore();
    CChannelListStore(const CChannelListStore&) = delete;
    CChannelListStore& operator=(const CChannelListStore&) = delete;

    // ---- the channel map file -------------------------------------------------------------
    // 1 when the file cannot be opened or has no header chunk, else the
    // result of the last chunk step (0 on success).
    int LoadChannelMap();
    int SaveChannelMap();
    const std::string& ChannelMapPath() const { return m_mapPath; }

    // ---- entries and the tree --------------------------------------------------------------
    // Takes the entry and answers it, or answers an equal entry already
    // held and leaves the given one with the caller. With makeNameUnique
    // the entry is first named "Canale N" by the first N from 2 no entry
    // bears. The caller links the entry into the tree.
    CHANNEL_LIST_ENTRY* AddEntry(std::unique_ptr<CHANNEL_LIST_ENTRY>& entry, CHANNEL_LIST_ENTRY* parentDevice,
                                 bool makeNameUnique);
    // Links a held entry under the parent: after `after`, or at the end of
    // the children when `after` is null.
    void LinkChild(CHANNEL_LIST_ENTRY* parent, CHANNEL_LIST_ENTRY* after, CHANNEL_LIST_ENTRY* entry);
    // Unlinks and deletes the entry with everything below it; pure input
    // entries stay (E_FAIL).
    HRESULT RemoveEntry(CHANNEL_LIST_ENTRY* entry);
    // The same for the entry selected in the open window, copied to *copy
    // first when given; inputs stay (E_FAIL).
    HRESULT DeleteSelectedEntry(CHANNEL_LIST_ENTRY* copy);
    // Deletes every entry below the current device's entry.
    HRESULT RemoveDeviceChannels(const IZQTuner* device);
    // Swaps the entry with its previous or next sibling; the parent's first
    // child follows. E_FAIL without the entry or that sibling.
    HRESULT SwapWithSibling(CHANNEL_LIST_ENTRY* entry, bool previous);
    // Orders the sibling chain that starts at `first`, and every child
    // chain below it, by CHANNEL_SORT_* flags.
    void SortChannelEntries(CHANNEL_LIST_ENTRY* first, int order);

    int IndexOfEntry(const CHANNEL_LIST_ENTRY* entry) const;
    CHANNEL_LIST_ENTRY* EntryAt(int index) const;
    int EntryCount() const { return int(m_entries.size()); }
    CHANNEL_LIST_ENTRY* GetDeviceOf(CHANNEL_LIST_ENTRY* entry) const;

    // ---- devices ---------------------------------------------------------------------------
    // Makes the device current, creating its entry and settings record when new.
    HRESULT RegisterDevice(IZQTuner* device, const TSettings* settings);
    void UpdateDeviceSettings(const CHANNEL_LIST_ENTRY* deviceEntry, const TSettings& settings);
    int FindDeviceSettings(const TSettings& settings) const;
    // Copies the stored record of the same device over the caller's.
    bool GetDeviceSettings(TSettings* settings) const;
    int32_t NextDeviceId() const;
    bool DeviceNameExists(const char* name) const;
    int SettingsCount() const { return int(m_settings.size()); }
    const TSettings* SettingsAt(int index) const;
    CHANNEL_LIST_ENTRY* FindDeviceBySettingsIndex(int index) const;
    CHANNEL_LIST_ENTRY* FindDeviceByObject(const IZQTuner* device) const;
    CHANNEL_LIST_ENTRY* GetCurrentDevice() const { return FindDeviceByObject(m_currentDevice); }
    IZQTuner* GetCurrentDeviceObject() const { return m_currentDevice; }
    void ResetDeviceIterator() { m_deviceIterator = 0; }
    CHANNEL_LIST_ENTRY* NextDevice();
    HRESULT SwitchToDevice(CHANNEL_LIST_ENTRY* deviceEntry);
    // The device object goes away: it is no longer current and its entry forgets it.
    void DetachDevice(const IZQTuner* device);
    // The path of the device's own channel file, set on first request; empty for an unknown device.
    std::string GetChannelListFile(const TSettings& settings);
    static uint32_t GetDeviceKindCode();

    // ---- channels --------------------------------------------------------------------------
    // The current channel as it stands (no search).
    CHANNEL_LIST_ENTRY* CurrentChannel() const { return m_currentChannel; }
    CHANNEL_LIST_ENTRY* PreviousChannelEntry() const { return m_previousChannel; }
    // The active channel of the current device, which becomes the current channel.
    CHANNEL_LIST_ENTRY* GetCurrentChannel();
    CHANNEL_LIST_ENTRY* FindActiveChannel() const;
    // Tunes the current device to the channel and makes it current.
    HRESULT SelectChannel(CHANNEL_LIST_ENTRY* entry, bool force);
    HRESULT NextChannel();
    HRESULT PreviousChannel();
    void ResetChannelIterator() { m_channelIterator = 0; }
    // The next channel of the current device whose flags share a bit with the mask (any for 0).
    CHANNEL_LIST_ENTRY* NextChannelOfDevice(uint32_t mask);
    // (settings index of the device << 24) | (number & 0xFFFFFF); 0 for an entry not held.
    int32_t GetChannelId(const CHANNEL_LIST_ENTRY* entry) const;
    CHANNEL_LIST_ENTRY* FindChannelById(int32_t id, uint32_t exactFlags) const;
    static uint32_t ChannelIdDevice(int32_t id);
    static int32_t ChannelIdNumber(int32_t id) { return id & 0xFFFFFF; }
    bool IsChannelListEmpty(bool currentDeviceOnly, bool ignoreInputs);

    // ---- logos -----------------------------------------------------------------------------
    // The picture the channel-list window shows beside the entry, or null.
    CDIB* GetChannelLogo(const CHANNEL_LIST_ENTRY* entry) const;
    bool AssignChannelLogo(CHANNEL_LIST_ENTRY* entry) const;
    const std::vector<DVB_LOGO>& Logos() const { return m_logos; }

    // ---- the channel-list window -----------------------------------------------------------
    void ShowDialog(bool show);
    void CloseDialog();
    void SetDialog(std::unique_ptr<IChannelListWindow> window) { m_window = std::move(window); }
    // The window destroys itself.
    void OnDialogDestroyed();
    void RefreshDialog();
    void SelectCurrentInDialog();
    IChannelListWindow* Dialog() const { return m_window.get(); }

    // "prefix:rest" into prefix and rest; without ':' the text empties.
    static bool SplitAtColon(std::string* text, std::string* prefix);

private:
    using EntryList = std::vector<std::unique_ptr<CHANNEL_LIST_ENTRY>>;

    // Channel map file (ChannelMapFile.cpp).
    struct StoredLinks {
        int32_t firstChild, previous, next, parent;
    };
    int LoadChannels(MmioHandle* file, std::vector<StoredLinks>& links);
    int LoadDevices(MmioHandle* file);
    int SaveChannels(MmioHandle* file);
    int SaveDevices(MmioHandle* file);
    // Links of the entries loaded from firstLoaded on, from their stored list indexes.
    void ResolveLinks(size_t firstLoaded, const std::vector<StoredLinks>& links);

    // Logos (ChannelLogos.cpp).
    void LoadLogoAtlas();

    bool IsSameEntry(const CHANNEL_LIST_ENTRY& held, const CHANNEL_LIST_ENTRY& added,
                     const CHANNEL_LIST_ENTRY* parentDevice) const;
    void Unlink(CHANNEL_LIST_ENTRY* entry);
    void SortChain(CHANNEL_LIST_ENTRY* first, int order, std::unordered_set<const CHANNEL_LIST_ENTRY*>& sorted);
    // Deletes the entry and its subtree from the list, forgetting them as
    // current or previous channel.
    void EraseSubtree(CHANNEL_LIST_ENTRY* entry);
    void MakeCurrent(CHANNEL_LIST_ENTRY* entry);
    void AdoptDevice(CHANNEL_LIST_ENTRY* deviceEntry, IZQTuner* device);
    void SetChannelFilePath(TSettings& settings) const;

    EntryList m_entries;
    std::vector<TSettings> m_settings;
    std::vector<DVB_LOGO> m_logos;
    std::unique_ptr<CDIB> m_tvLogo, m_radioLogo, m_thirdLogo;
    std::string m_mapPath;
    uint16_t m_version = 1;
    CHANNEL_LIST_ENTRY* m_currentChannel = nullptr;
    CHANNEL_LIST_ENTRY* m_previousChannel = nullptr;
    IZQTuner* m_currentDevice = nullptr;
    size_t m_deviceIterator = 0;
    size_t m_channelIterator = 0;
    std::unique_ptr<IChannelListWindow> m_window;
    bool m_closingWindow = false;
};
