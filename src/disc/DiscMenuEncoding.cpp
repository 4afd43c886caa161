/*
 * Encodes a menu project for the disc module, or estimates its size when no output path is given.
 * CBEncodeMenu checks the input, fills the content format and prepares the burner UI and the
 * export job; EncodeMenuProject then stores the exporter's settings, has ConfigureExportForDvdMenu
 * switch them to the menu's, runs the engine and restores them. The exporter and the video
 * geometry settings are shared with the rest of the program, which is why they are changed for the
 * run and put back. Failures travel as CInfoException up to the nearest catch, become an HRESULT
 * there, and are finally mapped to the module's own answer.
 */
#include "disc/DiscMenuEncoding.h"

#include "disc/DiscBurnerUI.h"
#include "disc/DiscConversion.h"
#include "disc/DiscEstimates.h"
#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMenus.h"
#include "disc/DiscTypes.h"

#include "core/InfoException.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "export/ExportEngine.h"
#include "export/ExportParams.h"
#include "export/ExportUtilities.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "video/ObjectGeometry.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr uint32_t kAutomaticAspect = SETTING_OPTION_OWN_ASPECT;
constexpr uint32_t kReadOptions = SETTING_OPTIONS | SETTING_OP_TEST;
constexpr uint32_t kWriteOptions = SETTING_OPTIONS | SETTING_OP_SET;
constexpr int32_t kNtscStandard = 2;
// The exporter's parameter that makes a menu's stream end on the timing the
// module asked for.
constexpr uint32_t kParamMenuTiming = 43;
constexpr const char* kConfigureName = "CDiscMaker::ConfigureExportForDvdMenu";
constexpr DWORD kDiscMakerSettings = 0xC0006; // the program's installation ini

// Turns a failed HRESULT into the exception that the catch blocks below convert back; success
// codes other than S_OK pass.
void RequireOk(HRESULT result)
{
    if (FAILED(result))
        THROW_INFO_EXCEPTION(result);
}

// The frame of a menu: the content format's own size and rate, or those of
// its frame-size code at the settings' norm.
void MenuFrame(const TContentFormat& format, int32_t standard, SettingValue* value)
{
    // A generic format states its frame outright, so neither the size code nor the norm matters.
    if (format.generic) {
        value->sv_Width = static_cast<int32_t>(format.genWidth);
        value->sv_Height = static_cast<int32_t>(format.genHeight);
        value->sv_FrameRate = format.genFrameRate;
        return;
    }
    // Any norm other than this one counts as 576 lines at 25 frames. Code 3 gives 352x240 at 29.97
    // frames here and 352x288 at 25 otherwise.
    const bool ntsc = standard == kNtscStandard;
    const int32_t full = ntsc ? 480 : 576, half = ntsc ? 240 : 288;
    switch (format.frameSizeCode) {
    case 0: value->sv_Width = 720, value->sv_Height = full; break;
    case 1: value->sv_Width = 704, value->sv_Height = full; break;
    case 2: value->sv_Width = 352, value->sv_Height = full; break;
    case 3: value->sv_Width = 352, value->sv_Height = half; break;
    // An unknown code throws before ConfigureExportForDvdMenu has loaded the menu profile.
    default: THROW_INFO_EXCEPTION_TEXT(E_FAIL, "unknown frame size code");
    }
    value->sv_FrameRate = ntsc ? 29.97 : 25.0;
}

// Size, rate and aspect written one by one; a size the old rate does not
// take (480 lines at 25 frames) is written again after the rate.
bool WriteMenuFrame(IZQExportSettings* settings, SettingValue* value)
{
    // A refused size is not final yet, while a refused rate ends the attempt.
    bool sized = settings->DoWithSettings(value, SETTING_FRAME_SIZE | SETTING_OP_SET) == S_OK;
    if (settings->DoWithSettings(value, SETTING_FRAME_RATE | SETTING_OP_SET) != S_OK)
        return false;
    if (!sized)
        sized = settings->DoWithSettings(value, SETTING_FRAME_SIZE | SETTING_OP_SET) == S_OK;
    return sized && settings->DoWithSettings(value, SETTING_ASPECT | SETTING_OP_SET) == S_OK;
}

// The exporter's bytes of the menu, added to a running disc-space query.
int64_t EstimateMenuBytes(ProjektInfo* menu)
{
    const int32_t length = GetProjektEnd(menu, true);
    const int64_t bytes = EstimateBytesForSamples(length);
    DiscState& disc = CurrentDisc();
    // Only a running query has sums to add to; otherwise the bytes are just returned.
    if (disc.metricsQueryRunning) {
        // The fallback rate keeps the division below from dividing by zero.
        const int32_t rate = menu->pi_Periods > 0 ? menu->pi_Periods : 44100;
        disc.movieBytes += bytes;
        // The integer division keeps whole seconds: 450000 samples at 44100 count as 10, and with
        // the addition as 10.3.
        disc.movieSeconds += static_cast<double>(length / rate) + 0.3;
    }
    return bytes;
}

void WriteEstimate(TContentFormat* format, int64_t bytes)
{
    // The estimate has no field of its own: it lies four bytes into the reserved area. Copying
    // bytes works whatever the alignment of that place.
    std::memcpy(reinterpret_cast<uint8_t*>(format) + offsetof(TContentFormat, reserved1) + 4, &bytes, sizeof bytes);
}

// The frame count of the module's first timing entry for the burner
// object, and the exporter told to keep to it; false when not used.
bool HandOnMenuTiming(const TEncodeOptions& options, const TContentFormat& format, IZQVideoExport* exporter)
{
    // The first entry counts only if there is one and its unused word is zero.
    if (options.timingCount == 0 || !options.timings || options.timings->unused != 0)
        return false;
    DVDBurnerUI& ui = GetBurnerUI();
    if (format.genFrameRate > 0) {
        // The duration is in units of 1/48000 second: 480000 at 29.97 frames is 299.7, rounded to
        // 300 frames.
        const int64_t frames = std::llround(static_cast<double>(options.timings->duration) * format.genFrameRate /
                                            48000.0);
        ui.SetFrameCountAnswer(frames, options.timings->words[1], options.timings->words[0]);
    }
    HeldInterface<IZQParameter> parameters(exporter, IID_IZQParameter);
    const uint32_t on = 1;
    if (!parameters || FAILED(parameters->SetParameter(kParamMenuTiming, 5, &on, sizeof on, 0))) {
        // When the exporter does not take the parameter, the UI's answer is withdrawn as well, so
        // that the two do not disagree about the length.
        ui.SetFrameCountAnswer(0, 0, 0);
        return false;
    }
    return true;
}

void TakeBackMenuTiming(IZQVideoExport* exporter)
{
    // Undoes a HandOnMenuTiming that returned true. The UI's answer is cleared even if the
    // parameter interface cannot be had.
    HeldInterface<IZQParameter> parameters(exporter, IID_IZQParameter);
    const uint32_t off = 0;
    if (parameters)
        (void)parameters->SetParameter(kParamMenuTiming, 5, &off, sizeof off, 0);
    GetBurnerUI().SetFrameCountAnswer(0, 0, 0);
}

// Pictures on menus are stretched over narrow bars (under an eleventh of
// the frame) instead of showing them, for the length of the encoding.
class MenuStretchThreshold {
public:
    // The threshold is one setting for the whole program. It is kept here and written back by the
    // destructor, so it also returns when an exception leaves the scope.
    MenuStretchThreshold() : m_kept(GetVideoGeometrySettings().stretchThreshold)
    {
        GetVideoGeometrySettings().stretchThreshold = kMenuStretchThreshold;
    }
    ~MenuStretchThreshold() { GetVideoGeometrySettings().stretchThreshold = m_kept; }
    // A copy would write the kept value back a second time, at a moment of its own.
    MenuStretchThreshold(const MenuStretchThreshold&) = delete;
    MenuStretchThreshold& operator=(const MenuStretchThreshold&) = delete;

private:
    static constexpr int32_t kMenuStretchThreshold = 11;
    int32_t m_kept;
};

} // namespace

void ResetAutomaticAspect(IZQExportSettings* settings, const char* caller)
{
    SettingValue value{};
    value.sv_Size = sizeof value;
    // Nothing is written when the options cannot be read or the automatic aspect is already off.
    if (settings->DoWithSettings(&value, kReadOptions) != S_OK || !(value.sv_OptionMask & kAutomaticAspect))
        return;
    // The mask names the one option to change and the zero below switches it off.
    value.sv_OptionMask = kAutomaticAspect;
    value.sv_Options = 0;
    if (settings->DoWithSettings(&value, kWriteOptions) != S_OK)
        LogPrintf(DiscMakerLogLevel(), "%s: pSettings->DoWithSettings: reset AutoAspectRatio failed!", caller);
}

double MenuAspectOf(double aspect)
{
    const double wide = 16.0 / 9.0, standard = 4.0 / 3.0;
    // The border lies at about 1.556: 1.5 gives 4:3 and 1.6 gives 16:9. A tie goes to 4:3.
    return std::fabs(aspect - wide) < std::fabs(aspect - standard) ? wide : standard;
}

HRESULT ConfigureExportForDvdMenu(IZQVideoExport* exporter, const TContentFormat& format, double aspect)
{
    try {
        HeldInterface<IZQExportSettings> settings(exporter, IID_IZQExportSettings);
        HeldInterface<IZQParameter> parameters(exporter, IID_IZQParameter);
        HeldInterface<IZQStatus> status(exporter, IID_IZQStatus);
        // The three interfaces are required before the first setting is touched, so an exporter
        // lacking one of them fails unchanged.
        settings.Require();
        parameters.Require();
        status.Require();
        SettingValue value{};
        value.sv_Size = sizeof value;
        ResetAutomaticAspect(settings.get(), kConfigureName);
        // The norm is read before the menu profile is loaded, so the frame follows the settings
        // the disc was using.
        RequireThat(settings->DoWithSettings(&value, SETTING_VIDEO_STANDARD | SETTING_OP_GET) == S_OK, E_FAIL);
        MenuFrame(format, value.sv_VideoStandard, &value);
        value.sv_AspectRatio = MenuAspectOf(aspect);
        // The menu profile brings its own frame: the menu's goes over it.
        RequireOk(status->SetStatus(nullptr, 0, kMenuProfile));
        RequireThat(WriteMenuFrame(settings.get(), &value), E_FAIL);
        return S_OK;
    } catch (const CInfoException& e) {
        // The exception stops here. Settings may be half written by then; both callers hold a
        // backup and restore it.
        LogPrintf(DiscMakerLogLevel(), "%s failed", kConfigureName);
        e.Trace(DiscMakerLogLevel());
        return e.GetResult();
    }
}

// With the installation setting of a menu project path, each menu the disc
// encodes is also saved there (numbered when the file exists), so that its
// author can open the project the module built.
static void SaveMenuProjectForInspection(ProjektInfo* menu)
{
    char path[MAX_PATH] = "";
    ReadInstallationStringBuf(path, sizeof path, kDiscMakerSettings, "DiscMaker", "DebugMenuVipPath", "");
    // With no path set, the project keeps its name and folder.
    if (!menu || !*path)
        return;
    std::error_code unreadable;
    // An existing file is not overwritten: the path gets a free number, or the saving is dropped
    // when none can be made. The error code keeps an unreadable path from throwing.
    if (std::filesystem::exists(path, unreadable) && FAILED(MakeFreeNumberedPath(path, false)))
        return;
    // The open project itself takes the new name and folder and keeps them during the encoding.
    RenameProjekt(menu, GetFileNameString(path).c_str());
    std::snprintf(menu->pi_DirName, sizeof menu->pi_DirName, "%s", GetDirectoryString(path).c_str());
    menu->pi_UserNamed = 1;
    // A failed save is logged and the encoding goes on.
    if (!SaveProjektChanges(menu, 0))
        LogPrintf(DiscMakerLogLevel(), "DiscMaker: cannot save the menu project as %s", path);
}

HRESULT EncodeMenuProject(ExportJob& job, TContentFormat* format, double aspect)
{
    SaveMenuProjectForInspection(static_cast<ProjektInfo*>(job.ep_pProject));
    IZQVideoExport* exporter = job.ep_pExporter;
    // Declared outside the try block so that the restore below is reached after success and
    // failure alike.
    CExporterSettingsBackup backup;
    HRESULT result = S_OK;
    try {
        // The backup must come before the configuration, or it would hold the menu's settings
        // instead of the disc's.
        RequireOk(backup.Store(exporter, static_cast<uint32_t>(GetEncoderProfileForDiscType(CurrentDisc().type))));
        RequireOk(ConfigureExportForDvdMenu(exporter, *format, aspect));
        CExportEngine engine;
        RequireOk(engine.Export(&job));
        // The format is read back while the menu's settings are still in force, so the module
        // learns what was really encoded.
        RequireThat(FillContentFormatFromMPEGEncoderSettings(format, false, nullptr), E_FAIL);
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "DiscMaker: cannot encode dvd menu");
        e.Trace(DiscMakerLogLevel());
        result = e.GetResult();
    }
    const HRESULT restored = backup.Restore(exporter, true);
    // The first failure wins; a failed restore is reported only when the encoding itself went
    // well.
    if (FAILED(restored) && SUCCEEDED(result))
        result = restored;
    return result;
}

HRESULT SetEncodeOptions(TEncodeOptions* copy, const TEncodeOptions* given)
{
    // A longer record is accepted and its leading part copied, so the caller must have set cbSize.
    if (!given || given->cbSize < sizeof(TEncodeOptions)) {
        LogPrintf(5, "%sSetEncodeOptions (sizeof(TEncodeOptions) > pDvdEncode->cbSize)!", kDiskMakerPrefix);
        return E_FAIL;
    }
    *copy = TEncodeOptions{};
    std::memcpy(copy, given, sizeof *copy);
    // The copy states its own size, whatever the given record claimed.
    copy->cbSize = sizeof *copy;
    return S_OK;
}

extern "C" int CBEncodeMenu(void* project, const char* output, const TEncodeOptions* options, TContentFormat* format)
{
    auto* menu = static_cast<ProjektInfo*>(project);
    if (!menu)
        return 1;
    HRESULT result = S_OK;
    try {
        // The project pointer comes from the module and is checked against the open arrangements
        // before it is used.
        RequireThat(IsOpenArrangement(menu) && format, E_INVALIDARG);
        TDiscMenuInfo info{};
        info.cbSize = sizeof info;
        RequireThat(CBGetMenuInfo(menu, &info) == 0, E_FAIL);
        RequireThat(FillContentFormatFromMPEGEncoderSettings(format, true, menu), E_FAIL);
        TEncodeOptions local;
        RequireOk(SetEncodeOptions(&local, options));
        IZQVideoExport* exporter = CurrentDisc().exporter;
        RequireThat(exporter, E_FAIL);
        // No output path means an estimate: the exporter is set up as for the real run, but
        // nothing is encoded.
        if (!output) {
            CExporterSettingsBackup backup;
            (void)backup.Store(exporter, static_cast<uint32_t>(GetEncoderProfileForDiscType(CurrentDisc().type)));
            HRESULT estimated = ConfigureExportForDvdMenu(exporter, *format, info.aspect);
            if (SUCCEEDED(estimated) && !FillContentFormatFromMPEGEncoderSettings(format, true, menu))
                estimated = E_FAIL;
            // Written after the last refill of the format, since the number lies inside that same
            // record.
            if (SUCCEEDED(estimated))
                WriteEstimate(format, EstimateMenuBytes(menu));
            // The settings go back before either failure is thrown below.
            const HRESULT restored = backup.Restore(exporter, true);
            RequireOk(estimated);
            RequireOk(restored);
            return 0;
        }
        if (local.skip)
            return 0;
        // The strcpy into the job further down relies on this limit; the strict comparison leaves
        // room for the terminator.
        RequireThat(std::strlen(output) < EXPORT_PATH_CHARS, E_INVALIDARG);
        // Remembered so that the timing is withdrawn only if it was really handed on.
        const bool timed = HandOnMenuTiming(local, *format, exporter);
        CloseMarkedVIPs();
        CloseUnusedWaveProjekte();
        DVDBurnerUI& ui = GetBurnerUI();
        ui.SetModuleProgress(local.progress, local.text, local.user);
        ui.SetSubRange(0, 100);
        LogPrintf(DiscMakerLogLevel(), "EstimateMovieSize %ld Bytes\n", static_cast<long>(EstimateMovieSize(menu)));

        // Lives to the end of the try block and so covers the whole encoding.
        const MenuStretchThreshold stretched;
        ExportJob job;
        job.Clear();
        SetFileLimits(job, output, -1, CurrentDisc().type == disctype::kBluRay);
        job.ep_pProject = menu;
        job.ep_pExporter = exporter;
        job.ep_pUserInterface = &ui;
        std::strcpy(job.ep_szFileName, output);
        // The progress shows the file name without its folder, cut if it is too long.
        std::snprintf(job.ep_szProgressText, sizeof job.ep_szProgressText, "%s", GetFileNameString(output).c_str());
        job.ep_lFormatMode = 1;
        job.ep_ulWriterFlags = GetConversionProfileWord();
        job.ep_ullFlags = GetConversionExportFlags();
        job.ep_lRangeMode = 2;
        job.ep_llRangeStart = 0;
        // The menu's length is converted from the module's time to positions in this project; the
        // range starts at 0.
        job.ep_llRangeLength = DiscTimeToPosition(info.length, menu);
        result = EncodeMenuProject(job, format, info.aspect);
        // The encoding can end well although the burner UI no longer wants to go on; its answer
        // then becomes the result.
        if (SUCCEEDED(result) && FAILED(ui.CheckContinue()))
            result = ui.CheckContinue();
        // This has to come before the check below, which throws on failure and would leave the
        // timing set for the next export.
        if (timed)
            TakeBackMenuTiming(exporter);
        RequireOk(result);
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%s%s failed", kDiskMakerPrefix, "CBEncodeMenu");
        e.Trace(DiscMakerLogLevel());
        result = e.GetResult();
    }
    return MapModuleResult(result);
}
