/*
 * Switches the program between disc types and keeps the exporter, encoder settings, menu command
 * and disc maker module in step with the choice. A menu command or conversion number becomes a
 * disc type, and SwitchDiscType turns that into a profile and an exporter kind, replaces the
 * exporter when its kind differs, loads settings and tells the module. All of this works on the
 * single DiscState from CurrentDisc. The size questions go to the module through GetDiscMetrics,
 * and the last type is kept in the registry. Inner helpers throw CInfoException, which
 * SwitchDiscType, GetDiscMetrics and GetCurrentVideoNorm catch, while ComputeDiscSpace and
 * QueryExporterFormat let it reach their callers.
 */
#include "disc/DiscTypes.h"

#include "disc/DiscEstimates.h"
#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"
#include "disc/EncoderSettings.h"

#include "audio/TvCaptureServices.h"
#include "core/InfoException.h"
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "export/ExportUtilities.h"
#include "export/ModuleHost.h"
#include "platform/registry/Registry.h"

#include <cstdio>
#include <cstring>

namespace {

// One row per disc type, indexed by the type's number, so the row order must follow the disctype
// values. Several rows may share a command: 5842 stands in three of them.
struct DiscTypeRow {
    UINT command;
    // 0 for types whose ExporterKindOfDiscType is 0 and which therefore need no encoder.
    int profile;   // the encoder profile a switch to the type takes
    // Checked when loading, not when saving: LoadLastDiscType turns a stored type without this
    // flag into kDvd.
    bool restored; // kept in the registry as the last type
};
// clang-format off
constexpr DiscTypeRow kDiscTypes[disctype::kCount] = {
    {2884, 27, true}, {2886, 28, true}, {2885, 29, true}, {2887, 31, true}, {5225, 0, false}, {5226, 0, false},
    {5227, 0, false}, {5228, 0, false}, {5842, 53, true}, {6117, 53, false}, {6942, 72, false}, {2884, 27, false},
    {7467, 73, true}, {5842, 93, true}, {5842, 92, true},
};
// clang-format on

bool IsKnownDiscType(int type) { return type >= 0 && type < disctype::kCount; }

// Gives null for a kind without a case or when the module cannot be made; EnsureExporterOfKind
// turns null into E_POINTER. The caller owns the returned interface.
IZQVideoExport* CreateExporterOfKind(uint32_t kind)
{
    switch (kind) {
    case kExporterWindowsMedia: return CreateDefaultExportModule();
    case kExporterMpeg2: return CreateExportModule3();
    case kExporterH264: {
        IZQVideoExport* made = CreateMpeg4ExportModule();
        if (made) {
            HeldInterface<IZQStatus> status(made, IID_IZQStatus);
            if (status)
                (void)status->SetStatus(nullptr, 0, 0x4000000);
        }
        return made;
    }
    default: return nullptr;
    }
}

// Keeps the exporter when it is of the wanted kind, else makes one; true
// when the exporter changed.
bool EnsureExporterOfKind(uint32_t kind)
{
    // The result tells SwitchDiscType whether settings must be applied again, as a new exporter
    // has none of the previous one's. Failure is thrown, so false can only mean that the old
    // exporter was kept.
    DiscState& disc = CurrentDisc();
    if (disc.exporter) {
        // The size is compared as well, so the kind is believed only from an exporter that filled
        // in the structure as this code lays it out.
        const FormatInfo info = QueryExporterFormat(disc.exporter, VSI_KIND);
        if (info.vsi_Size == FORMAT_INFO_SIZE && info.vsi_ExportKind == kind)
            return false;
        SafeRelease(disc.exporter);
    }
    if (kind == kExporterWindowsMedia || kind == kExporterMpeg2 || kind == kExporterH264 || kind == kExporterFlash) {
        disc.exporter = CreateExporterOfKind(kind);
        if (!disc.exporter)
            THROW_INFO_EXCEPTION(E_POINTER);
        return true;
    }
    THROW_INFO_EXCEPTION(E_FAIL);
}

// Tries three sources in turn: the stored settings for this profile and type, then the default
// preset of the type, then the bare profile number handed to the exporter as its status. Only when
// the last one fails too does it throw.
void ApplyTypeSettings(int type, int profile, bool loadSettings)
{
    DiscState& disc = CurrentDisc();
    // This type starts from its preset each time, whatever the caller asked for.
    if (type == disctype::kWmvHd2)
        loadSettings = false;
    if (loadSettings && LoadEncoderSettings(disc.exporter, profile, type) == S_OK)
        return;
    // Reached only when nothing was loaded, so the settings host starts afresh for the type before
    // the preset is applied.
    InitSettingsHost(&CurrentSettingsHost(), type);
    HeldInterface<IZQStatus> status(disc.exporter, IID_IZQStatus);
    status.Require();
    if (FAILED(ApplyDefaultPreset(disc.exporter, type))) {
        if (const HRESULT reset = status->SetStatus(nullptr, 0, static_cast<uint32_t>(profile)); FAILED(reset))
            THROW_INFO_EXCEPTION(reset);
    }
}

// With create, a missing key is made and opened for writing; without it, the key is opened for
// reading only and a missing one is a plain failure, so loading leaves the registry unchanged.
// After true, the caller must close the key.
bool OpenDiscMakerKey(HKEY* key, bool create)
{
    char path[240];
    if (FAILED(GetDiscMakerRegistryKey(path, sizeof path)))
        return false;
    if (create)
        return RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              key, nullptr) == ERROR_SUCCESS;
    return RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, key) == ERROR_SUCCESS;
}

// PAL or NTSC from a frame size of the disc formats; -1 for any other size.
int NormOfFrameSize(int width, int height)
{
    // Both width and height must fit: 720x576 gives 0 (PAL), 352x240 gives 1 (NTSC), and 1280x720
    // gives -1 because of its width.
    if (width != 352 && width != 480 && width != 704 && width != 720)
        return -1;
    if (height == 240 || height == 480)
        return 1;
    if (height == 288 || height == 576)
        return 0;
    return -1;
}

} // namespace

DiscState& CurrentDisc()
{
    // Made on the first call and shared by all callers, so take it by reference; changes to a copy
    // would be lost.
    static DiscState state;
    return state;
}

// Does not store the encoder settings first; SwitchDiscType does that when it leaves a type.
void ReleaseDiscExporter() { SafeRelease(CurrentDisc().exporter); }

int DiscMakerLogLevel()
{
    static CLoggerRegistryItem channel("Export: DiscMaker", 1);
    return channel.GetLevel();
}

// Throws CInfoException for a null exporter or a failed query, so a caller needs a try block
// around it or must be ready to pass the exception on.
FormatInfo QueryExporterFormat(IZQVideoExport* exporter, uint32_t mask)
{
    if (!exporter)
        THROW_INFO_EXCEPTION(E_FAIL);
    FormatInfo info = MakeFormatInfo(mask);
    if (const HRESULT asked = exporter->GetFormatInfo(&info, nullptr); FAILED(asked))
        THROW_INFO_EXCEPTION(asked);
    return info;
}

// SwitchDiscType takes its profile from kDiscTypes instead, so a profile changed here must be
// changed there too. Types without a case, such as kJpegTv, get 27 here but 0 in the table.
int GetEncoderProfileForDiscType(int type)
{
    switch (type) {
    case disctype::kVcd: return 28;
    case disctype::kSvcd: return 29;
    case disctype::kMiniDvd: return 31;
    case disctype::kWmvHd: return 53;
    case disctype::kUnsupported: return 72;
    case disctype::kBluRay: return 73;
    case disctype::kWmvHd2: return 93;
    case disctype::kWeb: return 92;
    default: return 27;
    }
}

// Not an exact inverse of GetEncoderProfileForDiscType: profile 32 gives kWmvHd, which leads back
// to 53. Any unlisted profile, 0 and 27 included, counts as kDvd.
int DiscTypeOfProfile(int profile)
{
    switch (profile) {
    case 28: return disctype::kVcd;
    case 29: return disctype::kSvcd;
    case 31: return disctype::kMiniDvd;
    case 32:
    case 53: return disctype::kWmvHd;
    case 72: return disctype::kUnsupported;
    case 73: return disctype::kBluRay;
    case 92: return disctype::kWeb;
    case 93: return disctype::kWmvHd2;
    default: return disctype::kDvd;
    }
}

// 0 means that the type needs no exporter; SwitchDiscType then leaves the present one alone.
uint32_t ExporterKindOfDiscType(int type)
{
    switch (type) {
    case disctype::kDvd:
    case disctype::kVcd:
    case disctype::kSvcd:
    case disctype::kMiniDvd:
    case disctype::kBluRay: return kExporterMpeg2;
    case disctype::kWmvHd:
    case disctype::kMultiDisc:
    case disctype::kWmvHd2: return kExporterWindowsMedia;
    case disctype::kWeb:
        // The kind for kWeb follows the encoder chosen at the moment of the call, so it can change
        // while the disc type stays the same.
        if (IsFlvEncoderSelected())
            return kExporterFlash;
        return GetEncoderToUse() == 1 ? kExporterH264 : kExporterWindowsMedia;
    default: return 0;
    }
}

// Cannot be reversed for every type: a type whose row holds 5842 gives that command, but
// SetDiscTypeFromCommand turns 5842 into kWmvHd only. A number outside the table gives the DVD
// command.
UINT CommandOfDiscType(int type) { return IsKnownDiscType(type) ? kDiscTypes[type].command : kCommandDvd; }

// False for an unknown command, which changes nothing, and also when the switch itself is refused
// or fails.
bool SetDiscTypeFromCommand(UINT command)
{
    int type = -1;
    switch (command) {
    case 2884: type = disctype::kDvd; break;
    case 2885: type = disctype::kSvcd; break;
    case 2886: type = disctype::kVcd; break;
    case 2887: type = disctype::kMiniDvd; break;
    case 5225: type = disctype::kJpegTv; break;
    case 5226: type = disctype::kJpegPc; break;
    case 5227: type = disctype::kHd720; break;
    case 5228: type = disctype::kHd1080; break;
    case 5842: type = disctype::kWmvHd; break;
    case 6117: type = disctype::kMultiDisc; break;
    case 6942: type = disctype::kUnsupported; break;
    case 7467: type = disctype::kBluRay; break;
    default: return false;
    }
    CurrentDisc().rememberedCommand = command;
    return SelectDiscType(type);
}

bool SelectDiscType(int type)
{
    // The busy check is made only on this path; SwitchDiscType and SwitchDiscTypeForConversion run
    // without it.
    if (IsDiscMakerBusy())
        return false;
    return SwitchDiscType(type, true, true) == S_OK;
}

HRESULT SwitchDiscType(int type, bool notifyModule, bool loadSettings)
{
    DiscState& disc = CurrentDisc();
    try {
        // The old values are kept because both fields are overwritten below, before the comparison
        // that decides whether settings are applied.
        const int previousType = disc.type, previousProfile = disc.profile;
        disc.profile = 0;
        if (type == disctype::kUnsupported || type == disctype::kNone || !IsKnownDiscType(type)) {
            LogPrintf(DiscMakerLogLevel(), "%sdisctpye (#%d) not supported -> switching to #%d", kDiskMakerPrefix, type,
                      0);
            type = disctype::kDvd;
            // The module must hear of the replacement even if the caller wanted no notice, or it
            // would stay on a type the program has left.
            notifyModule = true;
        }
        const int profile = kDiscTypes[type].profile;
        if (type != disc.type) {
            // Must come before disc.type changes, so that the settings are stored under the type
            // they were made for.
            if (disc.exporter)
                (void)SaveEncoderSettings(disc.exporter, disc.type);
            disc.type = type;
            InitSettingsHost(&CurrentSettingsHost(), type);
        }
        if (const uint32_t kind = ExporterKindOfDiscType(type)) {
            disc.profile = profile;
            const bool exporterChanged = EnsureExporterOfKind(kind);
            // Choosing the same type again with the same profile and exporter keeps the settings
            // now in the exporter. A changed exporter alone is enough to apply them, as when kWeb
            // moves from kExporterWindowsMedia to kExporterH264.
            if (type != previousType || profile != previousProfile || exporterChanged) {
                // Comes before PushVideoDiscProperties, which reads the video norm back from the
                // exporter's settings.
                ApplyTypeSettings(type, profile, loadSettings);
                (void)PushVideoDiscProperties();
            }
        }
        // Done last, so the module is told only after the exporter and its settings are ready.
        if (notifyModule) {
            const auto setType = DiscMakerEntry<SetDiscTypeFn>("SetDiscType");
            ProjektInfo* project = GetCurrentDiscProject();
            if (setType && project)
                (void)setType(GetDiscProjectVideoDisc(project), type == disctype::kNone ? 0 : type);
        }
        disc.rememberedCommand = CommandOfDiscType(type);
        return S_OK;
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%sSwitchDiscType failed", kDiskMakerPrefix);
        e.Trace(DiscMakerLogLevel());
        return e.GetResult();
    }
}

HRESULT SwitchDiscTypeForConversion(int conversionType, bool notifyModule, bool loadSettings)
{
    int type = 0;
    switch (conversionType) {
    case 0:
    case 1:
    case 2:
    case 3: type = conversionType; break;
    // Conversion 4 covers two disc types, and the type last noted for the module decides:
    // kMultiDisc stays kMultiDisc, everything else becomes kWmvHd.
    case 4: type = CurrentDisc().moduleType == disctype::kMultiDisc ? disctype::kMultiDisc : disctype::kWmvHd; break;
    case 6: type = disctype::kBluRay; break;
    case 7: type = disctype::kWmvHd2; break;
    case 8: type = disctype::kWeb; break;
    // Other numbers, 5 among them, fail before anything is switched.
    default: return E_FAIL;
    }
    return SwitchDiscType(type, notifyModule, loadSettings);
}

// The module's number is passed on unchecked, so test its range before using it as an index, as
// GetDiscTypeCommand does. On failure the target keeps its value.
bool QueryModuleDiscType(int* type)
{
    TDiscMetrics metrics;
    if (!type || GetDiscMetrics(&metrics, false) != S_OK)
        return false;
    *type = static_cast<int>(metrics.discType);
    return true;
}

bool GetDiscTypeCommand(UINT* command, bool useRemembered)
{
    if (!command)
        return false;
    // The remembered command needs no module, whereas the other way asks it and fails without an
    // open disc project.
    if (useRemembered) {
        *command = CurrentDisc().rememberedCommand;
        return true;
    }
    int type = 0;
    if (!QueryModuleDiscType(&type) || !IsKnownDiscType(type))
        return false;
    *command = CommandOfDiscType(type);
    return true;
}

HRESULT GetDiscMetrics(TDiscMetrics* metrics, bool querySize)
{
    try {
        if (!metrics)
            THROW_INFO_EXCEPTION(E_FAIL);
        // Cleared before the checks that can fail, so after a failure at one of them the caller
        // finds zeros apart from the two fields set here.
        std::memset(metrics, 0, sizeof *metrics);
        metrics->cbSize = sizeof *metrics;
        metrics->noSizeQuery = querySize ? 0 : 1;
        ProjektInfo* project = GetCurrentDiscProject();
        const auto query = DiscMakerEntry<QueryDiscMetricsFn>("QueryDiscMetrics");
        if (!IsDiscMakerLoaded() || !project || !GetDiscProjectVideoDisc(project) || !query)
            THROW_INFO_EXCEPTION(E_FAIL);
        if (query(GetDiscProjectVideoDisc(project), metrics) != 0)
            THROW_INFO_EXCEPTION(E_FAIL);
        // An unknown disc size is no failure: the used size still counts, and ComputeDiscSpace
        // puts a default capacity in place of the 0.
        if (querySize && !metrics->isDiscSizeValid) {
            LogPrintf(DiscMakerLogLevel(),
                      "%s: QueryDiscMetrics: ((true == QuerySize) && (false == DiscMetrics.isDiscSizeValid))!",
                      kDiskMakerPrefix);
            metrics->discSize = 0;
        }
        return S_OK;
    } catch (const CInfoException& e) {
        return e.GetResult();
    }
}

// Throws when the metrics cannot be had or the type has no capacity rule, and then writes none of
// the results. Each of the three pointers may be null.
void ComputeDiscSpace(int64_t* used, int64_t* capacity, int64_t* fixed)
{
    constexpr int64_t kCdLow = 104'857'600, kDvdLow = 1'047'527'424, kDvdHigh = 9'500'000'000;
    constexpr int64_t kDvdDefault = 4'700'000'000, kCdDefault = 681'574'400;
    DiscState& disc = CurrentDisc();
    disc.metricsQueryRunning = true;
    // Zeroed before the query and read after it, so the subtraction for the fixed part takes off
    // only what was counted during this query.
    disc.movieBytes = disc.menuBytes = 0;
    disc.movieSeconds = disc.menuSeconds = 0;
    ClearEstimateCache();
    TDiscMetrics metrics;
    const HRESULT asked = GetDiscMetrics(&metrics, true);
    // Cleared before the result is tested, so that a failed query does not leave the flag set.
    disc.metricsQueryRunning = false;
    if (FAILED(asked))
        THROW_INFO_EXCEPTION(asked);
    int64_t size = metrics.isDiscSizeValid ? metrics.discSize : 0;
    // A reported size is believed only within the range for the type. 734,003,200 bytes is CD
    // sized, so kSvcd keeps it, but kDvd takes 4,700,000,000 instead; 25,000,000,000 fits neither
    // range. The limit kDvdLow itself belongs to both.
    const bool dvdSized = size >= kDvdLow && size <= kDvdHigh, cdSized = size >= kCdLow && size <= kDvdLow;
    switch (disc.type) {
    case disctype::kDvd:
    case disctype::kUnsupported:
        if (!dvdSized)
            size = kDvdDefault;
        break;
    case disctype::kVcd:
    case disctype::kSvcd:
    case disctype::kMiniDvd:
        if (!cdSized)
            size = kCdDefault;
        break;
    case disctype::kWmvHd:
    case disctype::kMultiDisc:
    case disctype::kWmvHd2:
    case disctype::kWeb:
        if (!dvdSized && !cdSized)
            size = kDvdDefault;
        break;
    case disctype::kBluRay: THROW_INFO_EXCEPTION_TEXT(E_FAIL, "no disc size for Blu-ray!");
    default: THROW_INFO_EXCEPTION(E_FAIL);
    }
    if (used)
        *used = metrics.usedSize;
    // What remains besides movies and menus: 1,000 used with 700 for movies and 200 for menus
    // gives 100.
    if (fixed)
        *fixed = metrics.usedSize - disc.movieBytes - disc.menuBytes;
    if (capacity)
        *capacity = size;
}

// False does not always mean that the target was set: it becomes 0 for kNone or an unknown type,
// but keeps its value while queries are suspended or when the metrics fail.
bool GetUsedDiskSize(int64_t* bytes)
{
    const DiscState& disc = CurrentDisc();
    if (!bytes || disc.sizeQueriesSuspended)
        return false;
    switch (disc.type) {
    case disctype::kJpegTv:
    case disctype::kJpegPc:
    case disctype::kHd720:
    // These types are estimated here without asking the module for metrics.
    case disctype::kHd1080: return EstimateJpegHdDiscSize(disc.type, bytes) == S_OK;
    case disctype::kNone: *bytes = 0; return false;
    default: break;
    }
    if (!IsKnownDiscType(disc.type)) {
        *bytes = 0;
        return false;
    }
    TDiscMetrics metrics;
    if (GetDiscMetrics(&metrics, true) != S_OK) {
        LogPrintf(DiscMakerLogLevel(), "DiscMaker: cannot calc used disk size");
        return false;
    }
    *bytes = metrics.usedSize;
    return true;
}

void SuspendDiscSizeQueries(bool suspend) { CurrentDisc().sizeQueriesSuspended = suspend; }

// Returns 0 for PAL and 1 for NTSC, and always gives an answer: first the exporter's video
// standard, then its frame size, and last the country setting, which also serves after any
// CInfoException.
int GetCurrentVideoNorm()
{
    static constexpr const char* kWhere = "CDiscMaker::GetCurrentVideoNorm";
    try {
        HeldInterface<IZQExportSettings> settings(CurrentDisc().exporter, IID_IZQExportSettings);
        settings.Require();
        SettingValue value{};
        value.sv_Size = sizeof value;
        if (const HRESULT asked = settings->DoWithSettings(&value, SETTING_VIDEO_STANDARD | SETTING_OP_GET); asked)
            THROW_INFO_EXCEPTION(asked);
        // The exporter counts from 1 and this function from 0, so 2 becomes 1, NTSC.
        if (value.sv_VideoStandard == 1 || value.sv_VideoStandard == 2)
            return value.sv_VideoStandard - 1;
        LogPrintf(DiscMakerLogLevel(), "%s: exporter failed to deliver a videonorm!", kWhere);
        // Emptied so that nothing from the first query is left in the structure for the second.
        value = SettingValue{};
        value.sv_Size = sizeof value;
        if (const HRESULT asked = settings->DoWithSettings(&value, SETTING_FRAME_SIZE | SETTING_OP_GET); asked)
            THROW_INFO_EXCEPTION(asked);
        if (const int norm = NormOfFrameSize(value.sv_Width, value.sv_Height); norm >= 0)
            return norm;
    } catch (const CInfoException&) {
        LogPrintf(DiscMakerLogLevel(), "%s failed!", kWhere);
    }
    return GetTvCaptureServices().IsNTSCCountry() ? 1 : 0;
}

// True only when the module accepted the norm. Without a disc project or the module's entry it
// returns false, which SwitchDiscType ignores, so a type can be chosen before a project exists.
bool PushVideoDiscProperties()
{
    ProjektInfo* project = GetCurrentDiscProject();
    const auto set = DiscMakerEntry<SetVideoDiscPropFn>("SetVideoDiscProp");
    if (!project || !set)
        return false;
    TVideoDiscProp prop{};
    prop.cbSize = sizeof prop;
    prop.videoNorm = static_cast<uint32_t>(GetCurrentVideoNorm());
    return set(GetDiscProjectVideoDisc(project), &prop, 4) == 0;
}

HRESULT GetDiscMakerRegistryKey(char* buffer, int size)
{
    const std::string company = GetVersionString("CompanyName"), name = GetVersionString("InternalName");
    if (!buffer || size <= 0 || company.empty() || name.empty())
        return E_FAIL;
    const std::string path = "Software\\" + company + "\\" + name + "\\DiscMaker";
    // Leaves room for the closing zero: with a buffer of 240 or more, the longest path accepted
    // has 239 characters. A longer one fails instead of being cut, since a shortened path would
    // name another key.
    if (path.size() >= static_cast<size_t>(std::min(size, 240)))
        return E_FAIL;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return S_OK;
}

// Stores any type without checking it, and a registry failure passes silently; the next load then
// finds the former value or none.
void SaveLastDiscType(int type)
{
    HKEY key = nullptr;
    if (!OpenDiscMakerKey(&key, true))
        return;
    const DWORD value = static_cast<DWORD>(type);
    (void)RegSetValueEx(key, "LastSetting", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

int LoadLastDiscType()
{
    HKEY key = nullptr;
    if (!OpenDiscMakerKey(&key, false))
        return disctype::kDvd;
    DWORD value = 0, type = 0, size = sizeof value;
    const bool read = RegQueryValueEx(key, "LastSetting", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_DWORD;
    RegCloseKey(key);
    if (!read)
        return disctype::kDvd;
    const int stored = static_cast<int>(value);
    // The range test comes first because it guards the index. A stored 12 is returned, a stored 9
    // gives kDvd as its row is not restored, and 0xFFFFFFFF becomes -1 and is refused.
    if (IsKnownDiscType(stored) && kDiscTypes[stored].restored)
        return stored;
    LogPrintf(DiscMakerLogLevel(), "%s%s (DiskType %d isn't supposed to be persisent!)", kDiskMakerPrefix,
              "loading encoder type failed", stored);
    return disctype::kDvd;
}
