/*
 * Finds the installed audio plug-ins, keeps them as a name-sorted list, and holds stored copies of
 * filter chains for copying, pasting and restoring. Initialize reads its settings from two ini
 * files, and ScanRegistry then fills two parallel lists, one with the names and class ids and one
 * with the full plug-in data. Lookups read these lists, so their numbers hold until the next scan.
 * Stored chains belong to the host until ReleaseStored or Reset frees them, while open chains are
 * merely noted. Log lines are written along the way when logging is on.
 */
#include "audio/PluginHost.h"

#include "audio/FilterGraph.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "platform/plugins/AudioPlugins.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace {

// Exclusive bound of the key loop in ReadFolders, so the keys run from Folder01 to Folder99.
constexpr int kFolderCount = 100;
// Matched with case against the start of a plug-in's name, which is why one name stands here in
// two spellings.
constexpr const char* kHiddenPrefixes[] = {"InterVideo", "Pinnacle", "Hauppauge", "CyberLink",
                                           "Cyberlink",  "WMT ",     "SampleTank"};
constexpr const char* kBuiltInFolders[] = {"Waves",     "Sonic Foundry", "Sony ",   "ME ",        "TC ",    "Cakewalk",
                                           "Timeworks", "Antares",       "AnalogX", "AMSB",       "DSP/FX", "AMSB",
                                           "fusion",    "fxpansion",     "QTools",  "Hyperprism", "BJ",     "mda",
                                           "JS ",       "UAD "};

// Gives an empty text when there is no program ini or the key is absent; the zeroed buffer makes
// sure of the first.
std::string ProgramIniText(const char* section, const char* key)
{
    char value[128] = {};
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->ReadIniText(section, key, "", value, sizeof value);
    return value;
}

// A missing or non-numeric entry counts as 0, so callers can treat 0 as "not set".
int ProgramIniInt(const char* section, const char* key) { return std::atoi(ProgramIniText(section, key).c_str()); }

std::string PluginsIniPath()
{
    char path[MAX_PATH] = {};
    GetProgramFilePath(path, "DxPlugins.ini", sizeof path);
    return path;
}

// Appends to the log file, which is closed after every line so that the log
// survives a plug-in that takes the program down.
bool AppendLog(const std::string& path, const char* text)
{
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f)
        return false;
    std::fputs(text, f);
    std::fclose(f);
    return true;
}

// One replacement step of ShortPluginName; an empty replacement deletes the found text.
struct NameAbbreviation {
    const char* search;
    const char* replacement;
};
// In this order: "Simple Delay" goes before "Delay".
constexpr NameAbbreviation kAbbreviations[] = {
    {"Equalizer", "EQ"},
    {"Compressor", "COMP"},
    {"Expander", "EXP"},
    {"Limiter", "LIM"},
    {"Reverb", "REV"},
    {"Dynamics", "DYN"},
    {"Simple Delay", "DLY"},
    {"Multi-Tap Delay", "MULT DLY"},
    {"Delay", "DLY"},
    {"Acoustics Modeler", "ROOM SIM"},
    {"AMSB:Aphro-V1", "REV"},
    {"Renaissance", ""},
    {"-Ultramaximizer", ""},
    {"-StereoImager", ""},
    {"Plugin", ""},
    {"Parametric", ""},
    {"Paragraphic ", ""},
    {"timeworks ", ""},
    {"Antares ", ""},
    {"AnalogX ", ""},
    {"Hyperprism-DX ", ""},
    {"Cakewalk ", ""},
    {"Timeworks ", ""},
    {"Sonic Foundry ", ""},
    {"fxpansion", ""},
    {"fusion:", ""},
    {"TC Native ", ""},
    {"DSP/FX ", ""},
    {"QTools - ", ""},
    {"Waves ", ""},
    {"VST ", ""},
    {"ME ", ""},
    {"BJ ", ""},
    {"mda ", ""},
    {"JS ", ""},
    {"PSP_", ""},
    {"sc ", ""},
    {"Sony ", ""},
};

} // namespace

// Applies the table row by row, with case, each row working on the result of the rows before it.
// "Sonic Foundry Simple Delay" first becomes "Sonic Foundry DLY" and then "DLY".
std::string ShortPluginName(const std::string& name)
{
    std::string text = name;
    for (const NameAbbreviation& a : kAbbreviations) {
        const size_t length = std::strlen(a.search);
        // The search resumes behind the inserted text, so a replacement is never searched again by
        // its own row and the loop must end.
        for (size_t at = text.find(a.search); at != std::string::npos;
             at = text.find(a.search, at + std::strlen(a.replacement)))
            text.replace(at, length, a.replacement);
    }
    if (text.size() > 127)
        text.resize(127);
    return text;
}

DxPluginHost& GetDxPluginHost()
{
    static DxPluginHost host;
    return host;
}

void EnsureDxPluginHost() { GetDxPluginHost().Initialize(); }

void DxPluginHost::ReadFolders(const std::string& pluginsIni)
{
    folders_.clear();
    // This entry comes first whichever list follows, and is the one entry with a second text of
    // its own.
    folders_.push_back({"VST", "VST DX"});
    char value[100] = {};
    // Folder01 decides alone: if it is empty, the built-in list is used and later keys are not
    // read.
    GetPrivateProfileStringA("DirectX_Folders", "Folder01", "", value, sizeof value, pluginsIni.c_str());
    if (!*value) {
        for (const char* prefix : kBuiltInFolders)
            folders_.push_back({prefix, ""});
        return;
    }
    for (int k = 1; k < kFolderCount; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "Folder%02d", k);
        GetPrivateProfileStringA("DirectX_Folders", key, "", value, sizeof value, pluginsIni.c_str());
        if (!*value)
            break; // the ini's list replaces the built-in one
        folders_.push_back({value, ""});
    }
}

// A name is hidden by a built-in prefix, or by a non-zero entry under its full name in either ini
// file. The class id plays no part.
bool DxPluginHost::IsHidden(const std::string& name, const GUID&, const std::string& pluginsIni) const
{
    for (const char* prefix : kHiddenPrefixes)
        if (name.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    if (ProgramIniInt("DirectX", name.c_str()) != 0)
        return true;
    return GetPrivateProfileIntA("DirectX_Hide", name.c_str(), 0, pluginsIni.c_str()) != 0;
}

// Runs its work once and returns 0 in each case, so the result does not tell whether a scan took
// place. With NoDirectXInit set, the host stays uninitialized and a later call tests the setting
// again.
int DxPluginHost::Initialize()
{
    if (initialized_ || ProgramIniInt("Setup", "NoDirectXInit") != 0)
        return 0;
    const std::string pluginsIni = PluginsIniPath();
    ReadFolders(pluginsIni);
    immObjectStart_ = ProgramIniInt("DirectX", "ImmObjectStart") == 1;
    // Logging must be on before the first WriteLog below, or those lines would be dropped.
    if (ProgramIniInt("DirectX", "Logging") == 1)
        SetLogging(true);
    WriteLog("COM initialization");
    WriteLogResultCode(true, 0);
    ScanRegistry();
    initialized_ = true;
    return 0;
}

// Adds to the lists without clearing them, so a second scan has to go through Rescan to avoid
// duplicates.
int DxPluginHost::ScanRegistry()
{
    const std::string pluginsIni = PluginsIniPath();
    WriteLog("scanning the installed plug-ins");
    std::vector<AudioPluginInfo> found = EnumerateAudioPlugins();
    WriteLogInfo("...successful", static_cast<unsigned long>(found.size()));
    int32_t accepted = 0;
    for (AudioPluginInfo& info : found) {
        if (IsHidden(info.name, info.clsid, pluginsIni))
            continue;
        RegNode node{};
        std::snprintf(node.name, sizeof node.name, "%s", info.name.c_str());
        node.clsid = info.clsid;
        // Counts accepted plug-ins in the order found, not by sorted place. If "Reverb" is found
        // before "chorus", chorus gets discovery number 2 but stands first in the list.
        node.discoveryNumber = ++accepted;
        // Sorted by name without case; equal names keep their discovery order.
        auto at = std::upper_bound(registry_.begin(), registry_.end(), node,
                                   [](const RegNode& a, const RegNode& b) { return strcasecmp(a.name, b.name) < 0; });
        // Must come before the insert into registry_, which may invalidate the iterator the index
        // is computed from. Using the same index in both lists keeps them parallel.
        infos_.insert(infos_.begin() + (at - registry_.begin()), std::move(info));
        registry_.insert(at, node);
    }
    return 0;
}

int DxPluginHost::Rescan()
{
    registry_.clear();
    infos_.clear();
    return ScanRegistry();
}

// Numbers here start at 1; a number out of range or a null target gives E_FAIL and leaves the
// target untouched.
HRESULT DxPluginHost::GetName(int32_t n, std::string* out) const
{
    if (n < 1 || n > static_cast<int32_t>(registry_.size()) || !out)
        return E_FAIL;
    *out = registry_[static_cast<size_t>(n - 1)].name;
    return S_OK;
}

HRESULT DxPluginHost::GetClsid(int32_t n, GUID* out) const
{
    if (n < 1 || n > static_cast<int32_t>(registry_.size()) || !out)
        return E_FAIL;
    *out = registry_[static_cast<size_t>(n - 1)].clsid;
    return S_OK;
}

// Takes the same 1-based number as GetName. The pointer leads into the list, so a rescan
// invalidates it.
const AudioPluginInfo* DxPluginHost::InfoOf(int32_t n) const
{
    return n >= 1 && n <= static_cast<int32_t>(infos_.size()) ? &infos_[static_cast<size_t>(n - 1)] : nullptr;
}

// Returns a 0-based index, unlike the 1-based numbers of GetName, and compares with case although
// the list is sorted without it.
int32_t DxPluginHost::IndexOfName(const char* name) const
{
    for (size_t i = 0; name && i < registry_.size(); ++i)
        if (std::strcmp(registry_[i].name, name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// Returns 0 when found and 1 when not.
int DxPluginHost::FindByClsid(const GUID& clsid, int32_t* number) const
{
    for (size_t i = 0; i < registry_.size(); ++i)
        if (registry_[i].clsid == clsid) {
            if (number)
                *number = static_cast<int32_t>(i) + 2;
            return 0;
        }
    if (number)
        *number = 0;
    return 1;
}

// Notes the chain without owning it; null and chains already noted are ignored.
void DxPluginHost::RegisterChain(FilterGraph* chain)
{
    if (chain && !IsOpenChain(chain))
        openChains_.push_back(chain);
}

void DxPluginHost::UnregisterChain(FilterGraph* chain)
{
    openChains_.erase(std::remove(openChains_.begin(), openChains_.end(), chain), openChains_.end());
}

bool DxPluginHost::IsOpenChain(const FilterGraph* chain) const
{
    return std::find(openChains_.begin(), openChains_.end(), chain) != openChains_.end();
}

// Saves the chain's state as a stream together with its project. The host owns the entry, and the
// caller hands it back through ReleaseStored.
PersistGraf* DxPluginHost::StoreChain(FilterGraph* chain)
{
    if (!chain)
        return nullptr;
    auto* entry = new PersistGraf{chain->OwnerProject(), chain->WriteStream()};
    stored_.push_back(entry);
    return entry;
}

// Returns 1 when there is nothing to restore from or to, otherwise the result of the chain's
// ReadStream.
int DxPluginHost::RestoreChain(const PersistGraf* entry, int mode, FilterGraph* chain)
{
    if (stored_.empty() || !entry || !chain)
        return 1;
    return chain->ReadStream(entry->memory.data(), entry->memory.size(), mode);
}

// Clears each reference the host itself holds to the entry before deleting it, so neither a copy
// slot nor the last offline chain is left dangling.
void DxPluginHost::ReleaseStored(PersistGraf* entry)
{
    if (!entry)
        return;
    stored_.erase(std::remove(stored_.begin(), stored_.end(), entry), stored_.end());
    for (PersistGraf*& slot : copySlot_)
        if (slot == entry)
            slot = nullptr;
    if (lastOffline_ == entry)
        lastOffline_ = nullptr;
    delete entry;
}

void DxPluginHost::KeepLastOfflineChain(FilterGraph* chain)
{
    // The pointer is passed by value, so the entry is still deleted although ReleaseStored sets
    // this member to null on the way.
    ReleaseStored(lastOffline_);
    lastOffline_ = StoreChain(chain);
}

// Slots are numbered 1 and 2. The old content goes first, so a null chain simply empties the slot.
void DxPluginHost::CopyChainToSlot(FilterGraph* chain, int slot)
{
    if (slot < 1 || slot > 2)
        return;
    ReleaseStored(copySlot_[slot - 1]);
    copySlot_[slot - 1] = StoreChain(chain);
}

int DxPluginHost::PasteChainFromSlot(FilterGraph* chain, int slot)
{
    if (slot < 1 || slot > 2)
        return 1;
    // An empty slot passes null to RestoreChain, which answers 1.
    return chain ? RestoreChain(copySlot_[slot - 1], chain->Mode(), chain) : 1;
}

bool DxPluginHost::IsCopySlotEmpty(int slot) const { return slot < 1 || slot > 2 || !copySlot_[slot - 1]; }

int DxPluginHost::Shutdown()
{
    if (initialized_) {
        if (CProgramIniAccess* ini = GetProgramIniAccess()) {
            // Only switches that are on are written; one that is off leaves the ini's entry as it
            // was.
            if (logging_)
                ini->WriteIniText("DirectX", "Logging", "1");
            if (immObjectStart_)
                ini->WriteIniText("DirectX", "ImmObjectStart", "1");
        }
    }
    for (PersistGraf*& slot : copySlot_) {
        ReleaseStored(slot);
        slot = nullptr;
    }
    ReleaseStored(lastOffline_);
    WriteLog("COM uninitialization");
    WriteLogResult(true);
    return 0;
}

// Frees all stored chains, including those whose pointers callers still keep, and puts the host
// back to its initial state. The deletes must come first, since the assignment drops the list that
// holds the pointers.
void DxPluginHost::Reset()
{
    for (PersistGraf* entry : stored_)
        delete entry;
    *this = DxPluginHost{};
}

void DxPluginHost::SetLogging(bool on)
{
    logging_ = on;
    if (on)
        OpenLog();
}

int DxPluginHost::OpenLog()
{
    if (!logging_)
        return 1;
    // The log goes to the user's data folder: the program folder may not be
    // writable, and one user's log is no other user's business.
    logPath_ = GetUserDataFilePath("AMLog.txt", 0);
    std::error_code ignored;
    if (!logPath_.empty())
        std::filesystem::create_directories(std::filesystem::path(logPath_).parent_path(), ignored);
    // Mode "w" empties an existing log, so each time logging is switched on the file starts
    // afresh.
    FILE* f = logPath_.empty() ? nullptr : std::fopen(logPath_.c_str(), "w");
    if (!f) {
        ShowMessage("PlugIn Logfile could not be opened!");
        return 0;
    }
    std::fclose(f);
    return 0;
}

// Adds no line break, so the result call that follows completes the same line. A scan that finds
// 31 plug-ins logs "scanning the installed plug-ins...successful, additional info: 1f".
int DxPluginHost::WriteLog(const char* text)
{
    if (!logging_)
        return 1;
    AppendLog(logPath_, text ? text : "");
    return 0;
}

int DxPluginHost::WriteLogInfo(const char* text, unsigned long value)
{
    if (!logging_)
        return 1;
    char line[512];
    std::snprintf(line, sizeof line, "%s, additional info: %lx\n", text ? text : "", value);
    AppendLog(logPath_, line);
    return 0;
}

int DxPluginHost::WriteLogResult(bool ok) { return WriteLog(ok ? "...successful\n" : "...failed\n"); }

int DxPluginHost::WriteLogResultCode(bool ok, unsigned long value)
{
    if (!logging_)
        return 1;
    char line[128];
    std::snprintf(line, sizeof line, ok ? "...successful, additional info: %lx\n" : "...failed, error code: %lx\n",
                  value);
    AppendLog(logPath_, line);
    return 0;
}
