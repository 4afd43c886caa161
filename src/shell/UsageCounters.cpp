/*
 * Counts feature uses in memory and keeps the lasting totals in an ini file that is unpacked from
 * a zip archive, changed and packed again around a session's start and end. CountUse adds to one
 * shared map under a lock; EndSession copies that map and merges it into the unpacked file.
 * SetFilePath has to run first, since StartSession, EndSession and PackData return at once while
 * the path is empty. StartSession and EndSession leave the file unpacked, so PackData must follow
 * them, as the installed service entries arrange.
 */
#include "shell/UsageCounters.h"

#include "core/UsageCounterServices.h"

#include "core/ProgramVersion.h"
#include "core/SpecialFolders.h"
#include "import/InfoZip.h"
#include "platform/mfc/Wnd.h"
#include "platform/profile/Profile.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MonitorServices.h"
#include "audio/TvCaptureServices.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

constexpr const char* kConsentSection = "UsageStatistics";
constexpr size_t kValueRoom = 260;

// One instance holds the state shared by the static CCRMSession methods. The lock guards the map
// in CountUse, Reset and the copy that MergeCounters takes; firstStart carries the first start
// time over to EndSession in case the archive has to be rebuilt.
struct UsageStore {
    std::string filePath;
    std::map<std::string, CRMCounter> counters;
    std::string firstStart;
    std::mutex lock; // counts may come from any thread
};

UsageStore& Store()
{
    static UsageStore store;
    return store;
}

// The slash stays on the result so that a file name can be appended directly: "/home/u/crm.ini"
// gives "/home/u/". Without a slash the result is empty and names built on it are relative.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ArchivePath() { return FolderOf(CCRMSession::GetFilePath()) + CCRMSession::kArchiveName; }

// "crm.dat" unpacked into the configuration folder with the loaded unzip
// library; false when it is missing or damaged.
bool UnpackArchive(CInfoZip& unzip)
{
    const std::string archive = ArchivePath();
    return FileExists(archive) && unzip.UnzipFile(archive.c_str(), CCRMSession::kIniName, FolderOf(archive).c_str());
}

// Consent has to be stated: without a program ini, without the key, or with text that atoi reads
// as 0, the answer is no.
bool ConsentGiven(const char* key)
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    if (!ini)
        return false;
    char value[16] = {};
    ini->ReadIniText(kConsentSection, key, "0", value, sizeof value);
    return std::atoi(value) != 0;
}

void SetConsent(const char* key, bool allowed)
{
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->WriteIniText(kConsentSection, key, allowed ? "1" : "0");
}

// "_MENU" for a command chosen from a menu (WM_COMMAND without notification
// code or control), "_BUTTON" for anything else.
const char* UseSuffix()
{
    // A keyboard shortcut also arrives as WM_COMMAND but with 1 in the high word, so it counts as
    // "_BUTTON", and so does a call made with no current message.
    const MSG* message = CWnd::GetCurrentMessage();
    const bool menu = message && message->message == WM_COMMAND && HIWORD(message->wParam) == 0 && message->lParam == 0;
    return menu ? "_MENU" : "_BUTTON";
}

// The text after the last separator ('\\', '/' or ':').
std::string AfterSeparators(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Builds the map key. The suffix is appended before the cuts, so it sits behind the extension:
// "C:\a\My song.wav" with "_BUTTON" becomes "Mysong" under CRM_FILE_NAME, where the cut at the
// last dot takes the suffix away too, and ".wav_BUTTON" under CRM_EXTENSION. CRM_FILE_NAME wins
// when both flags are set.
std::string CounterName(const char* name, uint32_t flags)
{
    std::string result = name ? name : "";
    if (!(flags & CRM_NO_SUFFIX))
        result += UseSuffix();
    if (flags & CRM_FILE_NAME) {
        result = AfterSeparators(result);
        const size_t dot = result.rfind('.');
        if (dot != std::string::npos)
            result.resize(dot);
    } else if (flags & CRM_EXTENSION) {
        const std::string file = AfterSeparators(result);
        const size_t dot = file.rfind('.');
        result = dot == std::string::npos ? std::string() : file.substr(dot);
    }
    std::erase(result, ' ');
    return result;
}

std::string OperatingSystemName()
{
    utsname names{};
    if (uname(&names) != 0)
        return "Unknown";
    std::string text = std::string(names.sysname) + "_" + names.release;
    std::erase(text, ' ');
    return text;
}

std::string NumberText(long long value) { return std::to_string(value); }

void WriteStartValues(const std::string& now)
{
    UsageStore& store = Store();
    const std::string first = CCRMSession::ReadValue("SESSIONS", "StartSessionFirst", "0");
    if (!first.empty())
        store.firstStart = first;
    else
        CCRMSession::WriteValue("SESSIONS", "StartSessionFirst", now.c_str());
    CCRMSession::WriteValue("VERSION", "Name",
                            GetShellServices().GetApplicationName ? GetShellServices().GetApplicationName() : "tev4");
    CCRMSession::WriteValue("VERSION", "ProgramKey", SaveSampleBase.RegKey);
    CCRMSession::WriteValue("VERSION", "ProgramFullName", SaveSampleBase.ProgramText);
    CCRMSession::WriteValue("VERSION", "Number", GetProductVersion().c_str());
    if (CCRMSession::ReadValue("SESSIONS", "StartSession", "0").empty())
        CCRMSession::WriteValue("SESSIONS", "StartSession", now.c_str());
    // EndSession raises EndCount the same way, so a run that never gets to its merge raises only
    // this one.
    CCRMSession::AddValue("SESSION", "StartCount", 1, true);
    const std::string screen = NumberText(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                               NumberText(GetSystemMetrics(SM_CYSCREEN));
    CCRMSession::WriteValue("SYSTEM", "Screen", screen.c_str());
    CCRMSession::WriteValue("SYSTEM", "Betriebssystem", OperatingSystemName().c_str());
    const int directX = GetTvCaptureServices().GetDirectXVersion ? GetTvCaptureServices().GetDirectXVersion() : 0x900;
    CCRMSession::WriteValue("SYSTEM", "DirectXVersion",
                            directX == 0       ? "NoDirectX"
                            : directX == 0x800 ? "DirectX_8"
                                               : "DirectX_9");
    const int mode = GetMonitorServices().GetVideoOutputMode ? GetMonitorServices().GetVideoOutputMode() : -1;
    CCRMSession::WriteValue("SYSTEM", "VideoOptiMode",
                            mode == 0   ? "VideoForWindows"
                            : mode == 3 ? "VideoMixingRenderer9"
                            : mode == 6 ? "Direct3DDraw"
                                        : "");
    // The cast widens totalram before the multiplication, and the shift by 20 turns bytes into
    // MiB: 8589934592 bytes give 8192.
    struct sysinfo info {};
    if (sysinfo(&info) == 0)
        CCRMSession::WriteValue("SYSTEM", "RAM",
                                NumberText((unsigned long long)info.totalram * info.mem_unit >> 20).c_str());
}

// Folds this run's counters into the unpacked file by their flags; one below its threshold is left
// out. With 12 stored and a count of 5, a plain counter writes 17, CRM_SESSIONS writes 13, and
// CRM_MAXIMUM leaves 12. The map itself is not emptied; Reset does that.
void MergeCounters()
{
    // A copy: counting the playback kind below takes the lock itself.
    std::map<std::string, CRMCounter> counters;
    {
        std::lock_guard lock(Store().lock);
        counters = Store().counters;
    }
    for (const auto& [name, counter] : counters) {
        if (counter.count < counter.threshold)
            continue;
        if (counter.flags & CRM_SESSIONS) {
            CCRMSession::AddValue(counter.group.c_str(), name.c_str(), 1, true);
        } else if (counter.flags & CRM_MAXIMUM) {
            const int stored = std::atoi(CCRMSession::ReadValue(counter.group.c_str(), name.c_str(), "0").c_str());
            if (counter.count >= stored)
                CCRMSession::AddValue(counter.group.c_str(), name.c_str(), counter.count, false);
        } else {
            CCRMSession::AddValue(counter.group.c_str(), name.c_str(), counter.count, true);
        }
    }
}

} // namespace

std::string FormatUsageTime(time_t time)
{
    tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%H:%M:%S %d.%m.%Y", &local);
    return text;
}

void CCRMSession::SetFilePath() { Store().filePath = GetUserConfigFilePath(kIniName, 0); }

const std::string& CCRMSession::GetFilePath() { return Store().filePath; }

bool CCRMSession::IsCollectionAllowed() { return ConsentGiven("Collect"); }
bool CCRMSession::IsSharingAllowed() { return ConsentGiven("Collect") && ConsentGiven("Share"); }
void CCRMSession::SetCollectionAllowed(bool allowed) { SetConsent("Collect", allowed); }
void CCRMSession::SetSharingAllowed(bool allowed) { SetConsent("Share", allowed); }

// Finds or creates the counter by its finished name alone. Group, flags and threshold are fixed by
// the first call for that name; later calls change only the count. Three calls with value 1 give
// 3, and one with CRM_SET_VALUE and 7 then gives 7. Consent is tested when a session starts or
// ends, not here.
CRMCounter* CCRMSession::CountUse(const char* name, const char* group, uint32_t flags, int32_t value, int32_t threshold)
{
    const std::string key = CounterName(name, flags);
    UsageStore& store = Store();
    std::lock_guard lock(store.lock);
    auto [at, created] = store.counters.try_emplace(key);
    CRMCounter& counter = at->second;
    if (created) {
        counter.name = key;
        counter.group = group ? group : "";
        counter.flags = flags;
        counter.threshold = threshold;
    }
    counter.count = (flags & CRM_SET_VALUE) ? value : counter.count + value;
    // std::map does not move its entries on insertion, so the pointer stays valid until Reset
    // clears the map.
    return &counter;
}

const std::map<std::string, CRMCounter>& CCRMSession::Counters() { return Store().counters; }

void CCRMSession::Reset()
{
    std::lock_guard lock(Store().lock);
    Store().counters.clear();
    Store().firstStart.clear();
}

// Each CR LF pair is stored as a backslash and an n, because an ini value has to stay on one line;
// ReadValue turns it back. A null text is written as an empty value, whereas a null passed on
// would delete the key.
void CCRMSession::WriteValue(const char* section, const char* key, const char* text)
{
    std::string value = text ? text : "";
    for (size_t at = 0; (at = value.find("\r\n", at)) != std::string::npos;)
        value.replace(at, 2, "\\n");
    WritePrivateProfileString(section, key, value.c_str(), GetFilePath().c_str());
}

std::string CCRMSession::ReadValue(const char* section, const char* key, const char* defaultText)
{
    char buffer[kValueRoom] = {};
    GetPrivateProfileString(section, key, defaultText, buffer, sizeof buffer, GetFilePath().c_str());
    std::string value = buffer;
    for (size_t at = 0; (at = value.find("\\n", at)) != std::string::npos; at += 2)
        value.replace(at, 2, "\r\n");
    return value;
}

void CCRMSession::AddValue(const char* section, const char* key, int32_t amount, bool addToStored)
{
    const int32_t stored = addToStored ? std::atoi(ReadValue(section, key, "0").c_str()) : 0;
    // The sum is formed in 64 bits, as two 32-bit numbers can add up to more than 32 bits hold.
    WriteValue(section, key, NumberText(int64_t(stored) + amount).c_str());
}

void CCRMSession::StartSession()
{
    if (GetFilePath().empty() || !IsCollectionAllowed())
        return;
    CInfoZip unzip;
    if (!unzip.LoadUnzipDll())
        return;
    const std::string now = FormatUsageTime(time(nullptr));
    // On a first run there is no archive, so one is made that holds only the first start time; the
    // unpacking below then works the same for first and later runs. If packing fails there is
    // still no archive and the start ends here.
    if (!FileExists(ArchivePath())) {
        WriteValue("SESSIONS", "StartSessionFirst", now.c_str());
        PackData(true);
        if (!FileExists(ArchivePath()))
            return;
    }
    if (!UnpackArchive(unzip))
        return;
    WriteStartValues(now);
}

void CCRMSession::EndSession()
{
    if (GetFilePath().empty() || !IsCollectionAllowed())
        return;
    // Must go before unpacking: the branch for a missing or damaged archive writes into this file,
    // and an old copy would mix its values in. With the file gone, PackData also finds nothing to
    // pack when the unzip library is missing, which leaves the archive untouched.
    std::remove(GetFilePath().c_str()); // a stale copy
    // Without the unzip library the archive cannot be read: it stays as it
    // is rather than being replaced by a fresh one.
    CInfoZip unzip;
    if (!unzip.LoadUnzipDll())
        return;
    const std::string now = FormatUsageTime(time(nullptr));
    if (UnpackArchive(unzip)) {
        WriteValue("SESSIONS", "EndSession", now.c_str());
        AddValue("SESSION", "EndCount", 1, true);
        const AudioEngineServices& links = GetAudioEngineServices();
        const bool directSound = links.UsesDirectSoundOutput && links.UsesDirectSoundOutput();
        CountUse(directSound ? "UseDirectSoundInSessions" : "Use16BitPlaybackInSessions", "SESSION", CRM_SESSIONS, 1,
                 1);
        WriteValue("SYSTEM", "Processors", (NumberText(sysconf(_SC_NPROCESSORS_ONLN)) + "_Processors").c_str());
        MergeCounters();
        return;
    }
    // No archive, or a damaged one: a fresh file in its place.
    if (Store().firstStart.empty())
        Store().firstStart = now;
    // The first start time noted by StartSession survives the loss of the archive this way; if
    // none was noted, the time of this session's end is used.
    WriteValue("SESSIONS", "StartSessionFirst", Store().firstStart.c_str());
    WriteValue("SESSIONS", "StartSession", now.c_str());
}

void CCRMSession::PackData(bool deleteIni)
{
    const std::string ini = GetFilePath();
    if (ini.empty() || !FileExists(ini))
        return;
    const std::string archive = ArchivePath();
    const std::string fresh = archive + ".new";
    CInfoZip zip;
    if (!zip.LoadZipDll())
        return;
    const char* names[] = {ini.c_str()};
    std::remove(fresh.c_str());
    // The rename runs only when Zip returned 1, so a failed new file never replaces the archive.
    const bool packed = zip.Zip(fresh.c_str(), names, 1) == 1 && std::rename(fresh.c_str(), archive.c_str()) == 0;
    zip.UnloadZipDll();
    if (!packed) {
        // The old archive and the unpacked file both stay.
        std::remove(fresh.c_str());
        return;
    }
    // Reached only after the rename, so the ini file is deleted only once the archive holds its
    // contents.
    if (deleteIni)
        std::remove(ini.c_str());
}

void InstallUsageCounterServices()
{
    UsageCounterServices& counters = GetUsageCounterServices();
    counters.CountUse = [](const char* name, const char* group, uint32_t flags, int32_t value, int32_t threshold) {
        CCRMSession::CountUse(name, group, flags, value, threshold);
    };
    // The path comes first because the two calls after it need it. Packing then puts the file away
    // while the program runs, and the end entry unpacks it again.
    counters.StartUsageSession = [] {
        CCRMSession::SetFilePath();
        CCRMSession::StartSession();
        CCRMSession::PackData(true);
    };
    counters.EndUsageSession = [] {
        CCRMSession::EndSession();
        CCRMSession::PackData(true);
    };
    counters.WriteValue = &CCRMSession::WriteValue;
}

// The end-of-session entry has to be called before this, since afterwards it is empty and the
// run's counters are not merged.
void RemoveUsageCounterServices()
{
    UsageCounterServices& counters = GetUsageCounterServices();
    counters.CountUse = nullptr;
    counters.StartUsageSession = nullptr;
    counters.EndUsageSession = nullptr;
    counters.WriteValue = nullptr;
}
