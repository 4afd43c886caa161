// The digital-TV (DVB-T, DVB-S, DVB-C) capture controller's channel
// database: the transponders a scan or an import found with their programs
// and streams, the channel list the user zaps through, the favourites, the
// last channel, the database file, its mirror in the channel store, and the
// network lists and channel files that feed it. The tuner's graph, tuning
// and scan build on it.
#pragma once

#include "tvcapture/ChannelListStore.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/DvbChannelTypes.h"
#include "tvcapture/EPGInterface.h"

#include <memory>
#include <string>
#include <vector>

// Network types of the tuner's device record.
constexpr int DVB_NETWORK_C = 1, DVB_NETWORK_S = 2, DVB_NETWORK_T = 3;
constexpr WORD kDvbDatabaseVersion = 260;
constexpr const char* kDvbDatabaseTag = "ZQArchive";

struct DvbDeviceRecord {
    int deviceIndex = -1;
    int networkType = 0;
};

class CComboBox;

// The graph a channel switch or an import built last.
constexpr int BDA_GRAPH_NONE = 0, BDA_GRAPH_TV = 1, BDA_GRAPH_RADIO = 2;

class CDVBCaptureController : public CDirectShowController, public CEPGInterface, public IServiceChannelLookup {
public:
    CDVBCaptureController(const char* name, IUnknown* outer, HRESULT* result);
    ~CDVBCaptureController() override;

    // A digital tuner keeps its channels in the store; it has no video inputs to enter.
    HRESULT SetChannelStore(CChannelListStore* store) override
    {
        if (!store)
            return E_FAIL;
        m_store = store;
        return S_OK;
    }
    DvbDeviceRecord& DeviceRecord() { return m_device; }
    int GetEPGInterface(void** epg) override
    {
        if (!epg)
            return 0;
        *epg = static_cast<CEPGInterface*>(this);
        return 1;
    }

    // Look-ups: null (or 0) for anything out of range.
    DVB_PROGRAM* GetProgram(int transponderIndex, int programIndex) const;
    DVB_PROGRAM* GetChannelListProgram(int listIndex) const;
    DVB_PROGRAM* GetFavouriteProgram(int favouriteIndex) const;
    DVB_PROGRAM* ProgramOfCode(int32_t code) const;
    int CountPrograms() const;
    bool IsTVChannel(int listIndex) const;
    bool HasAudio(int listIndex) const;
    int IsScrambledChannel(int listIndex) const;
    CHANNEL_LIST_ENTRY* FindChannelEntryByServiceId(int serviceId) override;
    int GetChannelState(const CHANNEL_LIST_ENTRY* entry) const;
    // The built-in logo of a channel entry's service: radio for a service
    // with sound and no picture, else TV; the entry's own without a service.
    int32_t GetServiceLogoId(const CHANNEL_LIST_ENTRY* entry) const;
    void GetTuning(DvbTuningBlock* out) const;
    void SetTuning(const DvbTuningBlock& block, bool applyToAll);
    int GetNetworkTransponderCount() const { return int(m_networkTransponders.size()); }
    // The device record's network type (DVB_NETWORK_*, 0 before the graph found it).
    HRESULT GetNetworkType(int32_t* out) override;
    void ClearDatabase();

    void SortChannelList();
    void BuildChannelTree(bool afterScan, bool fromChannelList);
    int ToggleFavourite(CHANNEL_LIST_ENTRY* entry);
    int ToggleMark(CHANNEL_LIST_ENTRY* entry);
    // The controller slots of the channel-list window's and the pages' marks.
    int ToggleFavouriteChannel(void* entry) override
    {
        return ToggleFavourite(static_cast<CHANNEL_LIST_ENTRY*>(entry));
    }
    int ToggleChannelMark(void* entry) override { return ToggleMark(static_cast<CHANNEL_LIST_ENTRY*>(entry)); }
    // A channel database file (".dat") or a channel file (".conf") replaces the lists.
    HRESULT ImportChannelList(const char* file) override { return file ? ImportChannelFile(file) : E_FAIL; }
    // The database with the export lists in place of the channel list and the favourites.
    HRESULT ExportChannelList(const char* file) override;
    void FavouriteAllChannels();
    // Names of the current device's channels that start with the prefix, with their entries.
    std::vector<std::pair<std::string, CHANNEL_LIST_ENTRY*>> ChannelsStartingWith(const char* prefix) const;

    virtual bool LoadDatabase();
    virtual bool SaveDatabase(const std::string& path);
    static bool IsChannelDatabaseFile(const std::string& path);

    // Network lists and channel files.
    std::vector<std::pair<std::string, int>> NetworkNames(int filter) const;
    // The satellites or regions of the network type in a combo box, item data their index; off for cable.
    void FillNetworkCombo(CComboBox* combo, int filter) const;
    int SelectNetwork(int index);
    virtual int FrequencyUp();
    int TryNextLnb();
    static bool IsValidDefaultListKind(int kind) { return kind >= 0 && kind <= 3; }
    int LoadDefaultSatelliteList(int kind);
    virtual HRESULT ImportChannelFile(const std::string& path);

    // The database, open to the tuner built on it.
    std::vector<std::unique_ptr<DVB_STREAM_INFO>> transponders;
    std::vector<DVB_SIMPLE_LIST> channelList;
    std::vector<DVB_SIMPLE_LIST> favourites;
    int lastTransponder = -1, lastProgram = -1;
    DvbTuningBlock currentTuning{};
    int useLnb2 = -1, useLnb3 = -1, useLnb4 = -1, lnbTryCount = 0;
    int graphMode = 0;
    int dvbtcModulation = 1;
    int freshScan = 0;
    std::string databasePath;
    WORD databaseVersion = kDvbDatabaseVersion;
    int selectedNetwork = -1, scanIndex = -1;
    // The network an opened channel page scans at once (-1: none).
    int pendingNetwork = -1;
    // The channel order and the favourites an export writes, as the channel-list window shows them.
    std::vector<DVB_SIMPLE_LIST> exportOrder, exportFavourites;

    // The frequency table a transponder scan walks (a network's list, or one given).
    void SetNetworkTransponders(std::vector<TRANSPONDER_INFO> lines) { m_networkTransponders = std::move(lines); }

protected:
    CHANNEL_LIST_ENTRY* DeviceRoot() const;
    CChannelListStore* Store() const { return m_store; }
    std::vector<TRANSPONDER_INFO> m_networkTransponders;
    // An entry under the parent (null when an equal one is held already).
    CHANNEL_LIST_ENTRY* AddStoreEntry(CHANNEL_LIST_ENTRY* parent, int32_t type, const std::string& name, int32_t code,
                                      uint32_t flags);
    // The root's folder of that type and name, made when missing.
    CHANNEL_LIST_ENTRY* FindOrAddFolder(CHANNEL_LIST_ENTRY* root, int32_t type, const std::string& name, bool atFront);
    // The store's channels of this device, in store order.
    std::vector<CHANNEL_LIST_ENTRY*> DeviceChannels() const;

private:
    bool Resolves(const DVB_SIMPLE_LIST& pair) const
    {
        return ProgramOfCode(DvbChannelCode(pair.transponderIndex, pair.programIndex)) != nullptr;
    }
    void RemoveDeviceEntries();
    std::string NetworkIniPath() const;
    void ImportConfEntries(const std::string& path, std::vector<struct struct_VDR_CONF_ENTRY>& entries);
    void EndImport();
    // Builds the live picture's graph again (a BDA_GRAPH_ mode) with the
    // preview flags and runs it.
    virtual void RebuildPreviewGraph(int mode, uint32_t flags);

    CChannelListStore* m_store = nullptr;
    DvbDeviceRecord m_device;
};
