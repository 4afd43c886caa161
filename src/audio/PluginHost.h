// The program-wide host of the installed audio plug-ins: it finds them on
// first use, keeps their registry sorted by name (leaving out the makers
// and names the settings hide), keeps the maker folders of the plug-in
// menu, the list of open chains, the stored chains and the two copy slots,
// and writes the plug-in log.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>
#include <string>
#include <vector>

class FilterGraph;
struct AudioPluginInfo;

struct RegNode {
    char name[128];
    GUID clsid;
    int32_t discoveryNumber;
};

struct PluginFolder {
    std::string prefix;
    std::string title; // empty: the prefix is the title
};

// The mixer slot the plug-in menu serves: the chain variable of its place,
// the slot number and the slot's kind (a chain kind).
struct PluginMenuContext {
    FilterGraph** slot = nullptr;
    int32_t slotNumber = 0;
    int32_t kind = 0;
    uint32_t flags = 0; // of the last menu shown
};

// A stored chain: its owner project and the stream bytes.
struct PersistGraf {
    void* owner = nullptr;
    std::vector<uint8_t> memory;
};

class DxPluginHost {
public:
    int Initialize();
    int Shutdown();
    int ScanRegistry();
    int Rescan();

    int32_t GetEntryCount() const { return static_cast<int32_t>(registry_.size()) + 1; }
    HRESULT GetName(int32_t n, std::string* out) const;
    HRESULT GetClsid(int32_t n, GUID* out) const;
    // 0 and the registry number (1-based position plus one); 1 and 0 when absent.
    int FindByClsid(const GUID& clsid, int32_t* number) const;
    const AudioPluginInfo* InfoOf(int32_t n) const;
    // The 0-based registry index of the plug-in of that name; -1 when not listed.
    int32_t IndexOfName(const char* name) const;
    const std::vector<PluginFolder>& Folders() const { return folders_; }
    bool IsInitialized() const { return initialized_; }

    void RegisterChain(FilterGraph* chain);
    void UnregisterChain(FilterGraph* chain);
    bool IsOpenChain(const FilterGraph* chain) const;

    // Stored chains and the two copy slots (1 and 2).
    PersistGraf* StoreChain(FilterGraph* chain);
    int RestoreChain(const PersistGraf* entry, int mode, FilterGraph* chain);
    void ReleaseStored(PersistGraf* entry);
    void CopyChainToSlot(FilterGraph* chain, int slot);
    int PasteChainFromSlot(FilterGraph* chain, int slot);
    bool IsCopySlotEmpty(int slot) const;
    // The offline chain as its editor last left it; the next editor of an
    // offline chain starts from it.
    const PersistGraf* LastOfflineChain() const { return lastOffline_; }
    void KeepLastOfflineChain(FilterGraph* chain);

    void SetMenuContext(const PluginMenuContext& context) { menu_ = context; }
    const PluginMenuContext& MenuContext() const { return menu_; }

    // The plug-in log (AMLog.txt in the user's data folder).
    void SetLogging(bool on);
    bool IsLogging() const { return logging_; }
    int OpenLog();
    int WriteLog(const char* text);
    int WriteLogInfo(const char* text, unsigned long value);
    int WriteLogResult(bool ok);
    int WriteLogResultCode(bool ok, unsigned long value);
    const std::string& LogPath() const { return logPath_; }
    bool ImmObjectStart() const { return immObjectStart_; }
    void SetImmObjectStart(bool on) { immObjectStart_ = on; }

    // Forgets everything (a program that starts anew, and the tests).
    void Reset();

private:
    void ReadFolders(const std::string& pluginsIni);
    bool IsHidden(const std::string& name, const GUID& clsid, const std::string& pluginsIni) const;

    bool initialized_ = false;
    bool logging_ = false;
    bool immObjectStart_ = true;
    std::string logPath_;
    std::vector<RegNode> registry_;
    std::vector<AudioPluginInfo> infos_; // beside the registry, in its order
    std::vector<PluginFolder> folders_;
    std::vector<FilterGraph*> openChains_;
    std::vector<PersistGraf*> stored_;
    PersistGraf* copySlot_[2] = {nullptr, nullptr};
    PersistGraf* lastOffline_ = nullptr;
    PluginMenuContext menu_;
};

// The name as the mixer's slots show it: the makers' words dropped and the
// effect kinds abbreviated ("Simple Delay Line" gives "DLY Line"), at most
// 127 characters.
std::string ShortPluginName(const std::string& name);

DxPluginHost& GetDxPluginHost();
// Starts the host when it has not run yet; every user of the registry calls it first.
void EnsureDxPluginHost();
