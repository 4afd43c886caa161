#include "disc/DiscFunctionRequests.h"

#include "disc/DiscConversion.h"
#include "disc/DiscEstimates.h"
#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"

#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ProgramVersion.h"
#include "core/UsageCounterServices.h"
#include "export/ExportHelpers.h"
#include "export/ExportInterfaces.h"
#include "model/GapDetector.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "platform/mfc/WinApp.h"
#include "platform/shell/Shell.h"
#include "projectfiles/DiscProjectReader.h"
#include "editing/MaintenanceServices.h"
#include "shell/CompanionToolPrompt.h"
#include "shell/OnlineServices.h"
#include "shell/RequesterQuestions.h"
#include "video/ThreeDManager.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRequestsBurnScreen = 2;
constexpr HRESULT kRequestCancelled = static_cast<HRESULT>(0x80040006);
// Bits of the base export flags the encoding preparation sets.
constexpr uint32_t kLowSmartRender = 0x1000;
constexpr uint32_t kLowExtendedEditTab = 0x40;
constexpr uint32_t kHighSmartRenderCopy = 0x20;
constexpr uint32_t kOnlineRequestSize = 308;
constexpr int kOnlineOrigin = 1;
constexpr uint32_t kArrangementNotOnDisc = 0x200;

bool g_encodingPrepared = false;

void CountDiscUse(const char* group, const std::string& value, uint32_t flags = 0)
{
    GetUsageCounterServices().CountUse(value.c_str(), group, flags, 1, 1);
}

std::string FixedText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

const char* DiscTypeUsageName(uint32_t type)
{
    switch (type) {
    case 0: return "UNKNOWN";
    case 1: return "VCD";
    case 2: return "SVCD";
    case 3: return "MINIDVD";
    case 4: return "DVD";
    case 5: return "AUDIODVD";
    case 6: {
        IZQVideoExport* exporter = CurrentDisc().exporter;
        FormatInfo info{};
        const bool surround = exporter && SUCCEEDED(QueryExportFormatInfo(exporter, &info)) && info.vsi_nChannels == 6;
        return surround ? "WMVHD_surround" : "WMVHD";
    }
    case 8: return "BluRay";
    case 9: return "WMVHD_SHOW";
    case 10: return "WMVHD_WEBDVD";
    default: return nullptr;
    }
}

void CountDiscMakerUsage(const TDMUsageInfo* info)
{
    if (!info)
        return;
    switch (info->kind) {
    case 0: {
        CountDiscUse("RARAZUVI_RECORDER_NAMES",
                     FixedText(info->recorder.recorderName, sizeof info->recorder.recorderName) +
                         " Version: " + FixedText(info->recorder.version, sizeof info->recorder.version));
        static constexpr std::pair<uint32_t, const char*> kRecorderTypes[] = {
            {0x1, "CDR"},     {0x2, "CDRW"},      {0x4, "DVDR"},       {0x8, "DVDRW"},
            {0x10, "DVDROW"}, {0x20, "DVDPLUSR"}, {0x40, "DVDPLUSRW"}, {0x100, "DVDPLUSRDL"},
        };
        for (const auto& [bit, name] : kRecorderTypes)
            if (info->recorder.recorderTypes & bit)
                CountDiscUse("RARAZUVI_RECORDER_TYPES", name);
        CountDiscUse("MODULES", "UseRARAzuviWUFFeature");
        break;
    }
    case 1:
        if (info->disc.actionsPresent) {
            if (info->disc.mainMenuChanged)
                CountDiscUse("RARAZUVI_UTZ_ACTION", "MainMenuChanged");
            if (info->disc.chapterMenuChanged)
                CountDiscUse("RARAZUVI_UTZ_ACTION", "ChptrMenuChanged");
            if (info->disc.movieAdded)
                CountDiscUse("RARAZUVI_UTZ_ACTION", "MovieAdded");
        }
        if (const char* name = DiscTypeUsageName(info->disc.discType))
            CountDiscUse("RARAZUVI_DISC_TYPES", name);
        break;
    case 2:
        // Flag 8 keeps only the file name of the value.
        CountDiscUse("RARAZUVI_TEMPLATE_NAMES",
                     fs::path(FixedText(info->templatePath, sizeof info->templatePath)).filename().string(), 8);
        break;
    case 3: CountDiscUse("MODULES", "UseRARAzuviWUFFeature"); break;
    case 4: CountDiscUse("RARAZUVI_UTZ_ACTION", "IconMoved"); break;
    case 5:
        if (info->disc.doubleLayer)
            CountDiscUse("RARAZUVI_DISC_TYPES", "DLDVD");
        break;
    default: break;
    }
}

// The open arrangements shown in a view, in list order.
template <class Visit>
void ForEachShownArrangement(Visit visit)
{
    if (!SampleBase)
        return;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (p->pi_View)
            visit(p);
}

// Warns of stretches without pictures in the movies: "Ignora" goes on.
HRESULT HintForGapsWhileEncoding()
{
    ProjektInfo* longestIn = nullptr;
    const GapSearchResult gaps = FindCommonGapsInAllVIPs(MF_VISUAL_MASK, &longestIn);
    if (gaps.count == 0 || !longestIn)
        return S_OK;
    char at[64] = {};
    FormatTimeCode(longestIn, gaps.longestStart, at, 0, 4);
    const std::string ignore = LoadResString(1089), cancel = LoadResString(1583);
    char text[1024];
    std::snprintf(text, sizeof text, LoadResString(8983), gaps.count, at, longestIn->pi_FileName, ignore.c_str(),
                  cancel.c_str());
    return AskYesNoRemembered(ignore.c_str(), cancel.c_str(), text, "HintForGapsWhileEncoding", false)
               ? S_OK
               : kRequestCancelled;
}

HRESULT CheckThreeDTransitionsForDisc()
{
    try {
        const FormatInfo format = QueryExporterFormat(CurrentDisc().exporter, 5);
        HRESULT result = S_OK;
        ForEachShownArrangement([&](ProjektInfo* movie) {
            if (SUCCEEDED(result) && !(movie->pi_Flags & kArrangementNotOnDisc)) {
                const HRESULT checked = CheckThreeDExport(movie, format.vsi_Rect, 0);
                result = checked == E_ABORT ? kRequestCancelled : checked;
            }
        });
        return result;
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "DiscMaker: error checking 3DVFX-replacment");
        return FAILED(e.GetCode()) ? e.GetCode() : E_FAIL;
    }
}

int PrepareEncoding()
{
    g_encodingPrepared = true;
    if (GetMainFrameServices().GetMainScreenMode() != kRequestsBurnScreen)
        return 0;
    DiscState& disc = CurrentDisc();
    if (disc.moduleType != disctype::kMultiDisc)
        (void)ExporterSettingsBackup().Store(disc.exporter, static_cast<uint32_t>(disc.profile));
    ConversionFlags& flags = BaseExportFlags();
    flags.low &= ~kLowSmartRender;
    flags.high &= ~kHighSmartRenderCopy;
    const bool extendedTab = flags.low & kLowExtendedEditTab;
    if (extendedTab) {
        flags.low |= kLowSmartRender;
    } else {
        int32_t smart = 0, copy = 0;
        if (const HRESULT checked = CheckProjectSmartRenderMode(nullptr, disc.exporter, &smart, &copy, true);
            FAILED(checked))
            THROW_INFO_EXCEPTION(checked);
        if (smart == 1)
            flags.low |= kLowSmartRender;
        if (copy == 1)
            flags.high |= kHighSmartRenderCopy;
    }
    if (!extendedTab)
        if (const HRESULT hint = HintForGapsWhileEncoding(); FAILED(hint))
            THROW_INFO_EXCEPTION(hint);
    const HRESULT threeD = extendedTab ? S_OK : CheckThreeDTransitionsForDisc();
    (void)PushVideoDiscProperties();
    if (threeD == E_ABORT || threeD == kRequestCancelled)
        return 4;
    return FAILED(threeD) ? 1 : 0;
}

int FinishEncoding()
{
    g_encodingPrepared = false;
    (void)ExporterSettingsBackup().Restore(CurrentDisc().exporter, true);
    return 0;
}

int AnswerPhotoEditorPath(TProgramPathRequest* request)
{
    if (!request || request->cbSize != sizeof(TProgramPathRequest))
        return 3;
    // The companion photo editor when it is there and new enough (the user
    // may be offered its update first), else the placeholder beside us.
    std::string path;
    if (ShowLumedicUpdatePrompt() == 1) {
        if (!GetMaintenanceServices().FindPhotoEditorProgram(&path) || path.empty())
            return 3;
    } else {
        path = JoinPathString(fs::path(GetProgramFilePath()).parent_path().c_str(), kPhotoEditorPlaceholder);
    }
    if (!request->buffer || path.size() >= request->size)
        return 3;
    std::memcpy(request->buffer, path.c_str(), path.size() + 1);
    return 0;
}

int FitShrinkRate(bool apply, TBitrateRequest* record)
{
    bool low = false;
    const HRESULT fitted = AdaptBitrateForShrinking(apply, false, false, &low);
    if (fitted != 0)
        return 1;
    if (record && record->cbSize == sizeof(TBitrateRequest) && low)
        record->resultFlags |= 1;
    return 0;
}

int CreatePresentationShortcut(const char* path)
{
    if (!path || !*path)
        return 3;
    const std::string button = LoadResString(7954);
    char text[512];
    std::snprintf(text, sizeof text, LoadResString(7953), button.c_str());
    if (GetRequesterServices().AskTwoButtons(text, 7954, 7955) != 1)
        return 0;
    ProjektInfo* disc = GetCurrentDiscProject();
    if (!disc)
        return 1;
    return WritePresentationShortcut(path, fs::path(disc->pi_FileName).stem().string()).empty() ? 1 : 0;
}

int IsMovieOfDiscProject(const char* path)
{
    if (!path || !*path)
        return 3;
    const fs::path movie(path);
    ProjektInfo* disc = GetCurrentDiscProject();
    if (strcasecmp(movie.extension().c_str(), ".MVM") != 0 || !disc || !disc->pi_FileName[0])
        return 1;
    const std::string discFile = JoinPathString(disc->pi_DirName, disc->pi_FileName);
    return DiscProjectContainsMovie(discFile.c_str(), movie.filename().c_str()) ? 0 : 1;
}

std::string DesktopEntryText(const std::string& text)
{
    // Values of a desktop entry: no line breaks, backslashes escaped.
    std::string escaped;
    for (char c : text) {
        if (c == '\n' || c == '\r')
            escaped += ' ';
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

// The record's word at 4 is the kind of content; the online services take
// it from the program's window.
int RunOnlineContentRequest(const uint32_t* record)
{
    if (!record || record[0] != kOnlineRequestSize)
        return 3;
    const int kind = static_cast<int32_t>(record[1]);
    return GetOnlineServices().RunContentServiceDialog(AfxGetMainWnd(), kOnlineOrigin, kOnlineRequestSize, kind, 1) ? 0
                                                                                                                    : 1;
}

} // namespace

bool IsEncodingPrepared() { return g_encodingPrepared; }

std::string WritePresentationShortcut(const std::string& target, const std::string& discName)
{
    char desktop[MAX_PATH] = {};
    if (FAILED(SHGetFolderPath(nullptr, CSIDL_DESKTOP, nullptr, 0, desktop)) || !*desktop)
        return {};
    std::error_code error;
    fs::create_directories(desktop, error);
    const fs::path targetPath(target);
    fs::path icon = targetPath;
    icon.replace_extension(".ico");
    // A link has no working folder. A file of the same name stays: the
    // first free name is taken.
    const std::string base = discName.empty() ? std::string("Disc") : discName;
    for (int number = 0; number < 1000; ++number) {
        const fs::path link = fs::path(desktop) /
                              (base + (number ? " (" + std::to_string(number) + ")" : std::string()) + ".desktop");
        const int fd = ::open(link.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        std::string entry = "[Desktop Entry]\nType=Link\nName=" + DesktopEntryText(base) +
                            "\nComment=" + DesktopEntryText(target) + "\nURL=" + DesktopEntryText(target) + "\n";
        if (fs::exists(icon, error))
            entry += "Icon=" + DesktopEntryText(icon.string()) + "\n";
        const bool written = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
        ::close(fd);
        if (!written) {
            fs::remove(link, error);
            return {};
        }
        return link.string();
    }
    return {};
}

extern "C" int CBCallFuncNr(int number, void* argument)
{
    try {
        using namespace discrequest;
        switch (number) {
        case kShutDownAfterBurn:
            // The count-down lets the user stay; the program's setting decides
            // whether the system is asked.
            GetShellServices().RunAutoShutdown();
            return 0;
        case kOpenDiscProject:
            if (argument)
                (void)OpenDiscProject(0, static_cast<const char*>(argument), kOpenWithoutQuestion);
            return 0;
        case kPrepareEncoding: return PrepareEncoding();
        case kFinishEncoding: return FinishEncoding();
        case kCountUsage: CountDiscMakerUsage(static_cast<const TDMUsageInfo*>(argument)); return 0;
        case kOnlineContent: return RunOnlineContentRequest(static_cast<const uint32_t*>(argument));
        case kPhotoEditorPath: return AnswerPhotoEditorPath(static_cast<TProgramPathRequest*>(argument));
        case kClearDiscCapture:
            // No recording sets the capture target words that would hold the
            // free-space watch and the gaps hint back, so none are kept.
            return 0;
        case kComputeShrinkRate:
        case kApplyShrinkRate:
            return FitShrinkRate(number == kApplyShrinkRate, static_cast<TBitrateRequest*>(argument));
        case kNothing: return 0;
        case kPresentationShortcut: return CreatePresentationShortcut(static_cast<const char*>(argument));
        case kIsMovieOfDisc: return IsMovieOfDiscProject(static_cast<const char*>(argument));
        default:
            LogPrintf(DiscMakerLogLevel(), "%s CBCallFuncNr(0x%.8x) failed! ID not supported!", kDiskMakerPrefix,
                      static_cast<unsigned>(number));
            return 2;
        }
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%sCBCallFuncNr failed", kDiskMakerPrefix);
        e.Trace(DiscMakerLogLevel());
        const HRESULT code = e.GetCode();
        return code == kRequestCancelled || code == E_ABORT || code == static_cast<HRESULT>(0x8004000B) ||
                       code == static_cast<HRESULT>(0x8004000C)
                   ? 4
                   : 1;
    }
}
