/*
 * Exports a project, or a single file placed in a temporary project, in the format an upload
 * request asks for, and reads files into memory for the component. ExportForUpload is the centre:
 * it creates the module for the request's kind, hands it the settings, takes the file extension
 * from it and runs the export. The request and the target path are both input and output, since an
 * MP4 module writes back its frame size and a finished export its real file name.
 * ExportFileForUpload wraps this in a project that it deletes itself, whereas
 * CreateExportProjectForFile leaves its project to the caller.
 */
#include "online/UploadExport.h"

#include "core/Messages.h"
#include "core/UiSink.h"
#include "export/Export.h"
#include "export/ExportInterfaces.h"
#include "export/ExportParams.h"
#include "export/ExportPresets.h"
#include "export/ModuleHost.h"
#include "export/UploadSettings.h"
#include "export/WebPresets.h"
#include "import/ImportInterfaces.h"
#include "editing/AddFile.h"
#include "model/Projekt.h"
#include "online/OrvexKeb.h"
#include "shell/WorkFolders.h"
#include "model/TimeFormats.h"
#include "shell/SaveSampleBase.h"
#include "video/ObjectGeometry.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kWebMaxWidth = 768;

// Export modules are COM objects, so the pointer gives back its one reference instead of deleting.
struct ModuleReleaser {
    void operator()(IUnknown* module) const
    {
        if (module)
            module->Release();
    }
};
using ModulePointer = std::unique_ptr<IZQVideoExport, ModuleReleaser>;

// Sets one setting of the module; modules without the setting keep theirs.
void SetUploadSetting(IZQVideoExport* module, uint32_t setting, const SettingValue& value)
{
    IZQExportSettings* settings = nullptr;
    if (FAILED(module->QueryInterface(IID_IZQExportSettings, reinterpret_cast<void**>(&settings))))
        return;
    // The copy lets the caller's value stay const while the size field is filled in, which tells
    // the module how large the record is.
    SettingValue changed = value;
    changed.sv_Size = sizeof changed;
    settings->DoWithSettings(&changed, setting | SETTING_OP_SET);
    settings->Release();
}

// The frame the module exports; 0 x 0 when it tells none.
void GetUploadFrame(IZQVideoExport* module, int32_t* width, int32_t* height)
{
    *width = *height = 0;
    IZQExportSettings* settings = nullptr;
    if (FAILED(module->QueryInterface(IID_IZQExportSettings, reinterpret_cast<void**>(&settings))))
        return;
    SettingValue value{};
    value.sv_Size = sizeof value;
    // The sizes were zeroed beforehand, so a module without the settings interface or the setting
    // leaves 0 x 0.
    if (SUCCEEDED(settings->DoWithSettings(&value, SETTING_FRAME_SIZE | SETTING_OP_GET))) {
        *width = value.sv_Width;
        *height = value.sv_Height;
    }
    settings->Release();
}

// The request's sample rate, else the arrangement's.
int32_t UploadSampleRate(ProjektInfo* arrangement, const zqkeb::KebExportRequest& request)
{
    return request.sampleRate >= 1 ? request.sampleRate : arrangement->pi_Periods;
}

// A request's sound fields of 0 keep the record's defaults.
int32_t KeptUnlessGiven(int32_t defaultValue, int32_t given) { return given > 0 ? given : defaultValue; }

// The settings record of an MP3 or a Windows Media request: its size and
// bytes; empty for other kinds.
struct UploadSettings {
    Mp3ExportSettings mp3;
    WMExportSettings windowsMedia;
    // Points at one of the two records in this same object. A copy would still point into the
    // original, which is why the structure is filled in place and has to live until the settings
    // are applied.
    const void* record = nullptr;
    uint64_t size = 0;
};

// An MP4 request matches neither branch and leaves the record null; its module already got its
// settings from a preset.
void FillUploadSettings(ProjektInfo* arrangement, const zqkeb::KebExportRequest& request, UploadSettings* settings)
{
    if (request.kind == zqkeb::KEB_KIND_MP3) {
        Mp3ExportSettings& mp3 = settings->mp3;
        mp3.sampleRate = UploadSampleRate(arrangement, request);
        mp3.bitRate = KeptUnlessGiven(mp3.bitRate, request.audioBitRate);
        mp3.channels = KeptUnlessGiven(mp3.channels, request.audioChannels);
        settings->record = &mp3;
        settings->size = sizeof mp3;
        return;
    }
    if (request.kind != zqkeb::KEB_KIND_WMA && request.kind != zqkeb::KEB_KIND_WMV)
        return;
    WMExportSettings& wm = settings->windowsMedia;
    // Has to come first, since the lines below fall back on these defaults for fields the request
    // leaves at 0.
    wm.SetDefaults();
    wm.sampleRate = UploadSampleRate(arrangement, request);
    wm.channels = KeptUnlessGiven(wm.channels, request.audioChannels);
    wm.bits = 16;
    wm.word56 = 0;
    wm.audioBitRate = KeptUnlessGiven(wm.audioBitRate, request.audioBitRate);
    if (request.kind == zqkeb::KEB_KIND_WMV) {
        wm.content = WM_CONTENT_AUDIO_VIDEO;
        wm.width = request.maxWidth;
        wm.height = request.maxHeight;
        // The cast keeps the fraction: 640 x 360 gives 1.78, where whole numbers would give 1. If
        // either side is missing, 4:3 is used.
        wm.aspectRatio = request.maxWidth > 0 && request.maxHeight > 0
                             ? static_cast<double>(request.maxWidth) / request.maxHeight
                             : 4.0 / 3.0;
        wm.frameRate = request.frameRate;
        wm.word116 = 0;
        wm.word128 = 0;
        // Without a video bit rate the encoder works by quality, 75 unless the request names one.
        wm.qualityBased = request.videoBitRate < 1;
        wm.videoBitRate = request.videoBitRate;
        wm.quality = static_cast<uint8_t>(request.quality > 0 ? request.quality : 75);
        // The distance comes in milliseconds and the record wants seconds: 4400 becomes 4.4.
        wm.keyFrameSeconds = WmvKeyFrameDistance(request.videoBitRate) * 0.001;
    } else {
        wm.content = WM_CONTENT_AUDIO_ONLY;
    }
    settings->record = &wm;
    settings->size = sizeof wm;
}

// The settings record through the module's status interface; a module
// without one exports nothing.
bool ApplyUploadSettings(IZQVideoExport* module, const UploadSettings& settings)
{
    IZQStatus* status = nullptr;
    if (FAILED(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))) || !status)
        return false;
    // A null record counts as applied, but the status interface is demanded first, so an MP4
    // module needs it as well.
    const bool applied = !settings.record || SUCCEEDED(status->SetStatus(settings.record, settings.size, 0));
    status->Release();
    return applied;
}

// Falls back to 25 frames when there is no project or its rate is not positive.
double UploadFrameRate(ProjektInfo* arrangement)
{
    const double rate = arrangement ? GetProjektFrameRate(arrangement) : 0.0;
    return rate > 0 ? rate : 25.0;
}

// The pixel width of the arrangement's object of the target's file name,
// else the asked width.
int NamedSourceWidth(ProjektInfo* arrangement, const std::string& target, int askedWidth)
{
    // Folders are ignored and so is upper or lower case: "/tmp/Clip.avi" finds an object from
    // "/films/clip.avi". The first match with a known width wins; a match without one lets the
    // search go on.
    const std::string name = std::filesystem::path(target).filename().string();
    for (auto* track = FirstEntry<SampleInfo>(&arrangement->pi_SampleInfoList); track; track = NextEntry(track))
        for (auto* object = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); object; object = NextEntry(object))
            if (object->ple_PI &&
                strcasecmp(std::filesystem::path(object->ple_PI->pi_FileName).filename().c_str(), name.c_str()) == 0) {
                const SIZE size = GetSourceVideoSize(object);
                if (size.cx > 0)
                    return size.cx;
            }
    return askedWidth;
}

// The module for the request's kind, set up for it.
ModulePointer CreateUploadModule(ProjektInfo* arrangement, zqkeb::KebExportRequest& request, const std::string& target,
                                 bool byTargetName)
{
    switch (request.kind) {
    case zqkeb::KEB_KIND_MP3: return ModulePointer(CreateMp3sExportModule());
    // Both kinds share a module; the content field of the settings record tells sound alone from
    // sound with video.
    case zqkeb::KEB_KIND_WMA:
    case zqkeb::KEB_KIND_WMV: return ModulePointer(CreateDefaultExportModule());
    case zqkeb::KEB_KIND_MP4: {
        if (!IsMp4ExportAvailable())
            return nullptr;
        ModulePointer module(CreateMpeg4ExportModule());
        if (!module)
            return nullptr;
        // For a file in a temporary project the width comes from the source object, otherwise from
        // the project's own resolution, or 720 if that is not set.
        const int sourceWidth = byTargetName ? NamedSourceWidth(arrangement, target, request.maxWidth)
                                             : (arrangement->pi_Res[0] > 0 ? arrangement->pi_Res[0] : 720);
        const double aspect = arrangement ? GetProjektAspectRatio(arrangement) : 4.0 / 3.0;
        const double rate = UploadFrameRate(arrangement);
        std::string preset;
        int usedWidth = 0;
        // The request can only narrow the picture: a source of 1920 with a limit of 640 gives 640,
        // a source of 320 stays at 320, and a limit of 0 counts as none.
        const int wanted = request.maxWidth > 0 ? std::min(sourceWidth, request.maxWidth) : sourceWidth;
        // This result is a notice, not a failure. The preset is filled in all the same, so the
        // user gets the message and the export goes on.
        if (SelectWebPreset(wanted, rate, aspect, &preset, &usedWidth) == E_INVALIDARG) {
            char text[512];
            std::snprintf(text, sizeof text, "%s", LoadResStringDefault(9083, "%s"));
            char shown[768];
            std::snprintf(shown, sizeof shown, text, SaveSampleBase.ProgName);
            ShowMessageText(shown, MB_OK | MB_ICONINFORMATION);
        }
        // A missing or damaged preset leaves the module's defaults.
        (void)CExportPresets::Load(preset.c_str(), module.get(), kWebPresetTarget, PRESET_LOAD_RESET_ON_FAILURE);
        // Set after the preset is loaded, so that the project's aspect ratio has the last word.
        SettingValue shape{};
        shape.sv_AspectRatio = aspect;
        SetUploadSetting(module.get(), SETTING_ASPECT, shape);
        // Read last, once preset and aspect ratio are in place, so the request carries the
        // module's own frame and no longer the limits it came with.
        GetUploadFrame(module.get(), &request.maxWidth, &request.maxHeight);
        return module;
    }
    default: return nullptr;
    }
}

} // namespace

// Gives the key frame distance in milliseconds, shorter for higher bit rates, by straight lines
// between four points. A rate of 1000000 lies between 600000 and 2000000: 5000 - 400000 * 2000 /
// 1400000 is about 4429, rounded to 4400. Rates outside the points take the nearest end, and a
// rate below 1, meaning quality based video, gives 2000.
int32_t WmvKeyFrameDistance(int32_t videoBitRate)
{
    if (videoBitRate < 1)
        return 2000;
    struct Point {
        double bitRate, distance;
    };
    constexpr Point kPoints[] = {{22000, 8000}, {300000, 7000}, {600000, 5000}, {2000000, 3000}};
    if (videoBitRate <= kPoints[0].bitRate)
        return 8000;
    if (videoBitRate >= kPoints[3].bitRate)
        return 3000;
    // The two returns above keep the rate strictly between the first and last points, so the loop
    // stops at index 3 at the latest and there is always a lower neighbour.
    size_t upper = 1;
    while (videoBitRate > kPoints[upper].bitRate)
        ++upper;
    const Point& low = kPoints[upper - 1];
    const Point& high = kPoints[upper];
    const double distance = low.distance + (videoBitRate - low.bitRate) * (high.distance - low.distance) /
                                               (high.bitRate - low.bitRate);
    // Rounds to the nearest hundred: 4429 becomes 44.79 with the half added, is cut to 44 and
    // gives 4400.
    return static_cast<int32_t>(std::fabs(std::trunc(distance / 100 + 0.5)) * 100);
}

// Picks one of eight presets and fills both outputs even when it answers E_INVALIDARG, which only
// says that the width was cut to the limit. Either output may be null.
HRESULT SelectWebPreset(int width, double frameRate, double aspect, std::string* preset, int* usedWidth)
{
    const int used = std::min(width, kWebMaxWidth);
    // The tolerance lets 29.97 count as 30, being 0.03 away.
    const bool thirty = std::fabs(frameRate - 30.0) <= 0.033;
    // Much tighter than the rate: a rounded 1.7778 is already too far off, so the aspect ratio has
    // to be computed as a real 16:9.
    const bool wide = std::fabs(aspect - 16.0 / 9.0) <= 0.000001;
    // Size, rate and shape each add their own bit, and the table's order has to match: 720 wide at
    // 25 frames in 16:9 gives 4 + 0 + 1 = 5.
    const size_t index = (used > 640 ? 4 : 0) + (thirty ? 2 : 0) + (wide ? 1 : 0);
    if (preset)
        *preset = kWebPresets[index].file;
    if (usedWidth)
        *usedWidth = used;
    return width > kWebMaxWidth ? E_INVALIDARG : S_OK;
}

bool IsMp4ExportAvailable()
{
    // The only test is to create a module, which is released again on return.
    ModulePointer module(CreateMpeg4ExportModule());
    return module != nullptr;
}

// A length of 0 exports the whole project and ignores the start. The target is replaced only on
// success, by the file really written; the request's frame size may have changed even if a later
// step fails.
bool ExportForUpload(ProjektInfo* arrangement, zqkeb::KebExportRequest& request, std::string* target, int32_t start,
                     int32_t length, bool byTargetName)
{
    // The size field shows that the caller's request has the layout this code was built with.
    if (request.size != sizeof request || !target || target->empty() || !arrangement)
        return false;
    // Declared before the exporter and held to the end, because the parameters take only a plain
    // pointer to it.
    ModulePointer module = CreateUploadModule(arrangement, request, *target, byTargetName);
    if (!module)
        return false;
    UploadSettings settings;
    FillUploadSettings(arrangement, request, &settings);
    if (!ApplyUploadSettings(module.get(), settings))
        return false;
    FormatInfo info = MakeFormatInfo(256);
    if (FAILED(module->GetFormatInfo(&info, nullptr)) || !info.vsi_Extension[0])
        return false;
    // The extension may fill its array without a closing zero, and may come with or without its
    // dot; the dot is added where it is missing.
    std::string extension(info.vsi_Extension, strnlen(info.vsi_Extension, sizeof info.vsi_Extension));
    if (extension[0] != '.')
        extension.insert(0, 1, '.');
    const size_t slash = target->rfind('/');
    const size_t dot = target->rfind('.');
    // A dot counts only behind the last slash: "/tmp/clip.avi" loses its ending, while
    // "/tmp/a.b/clip" stays whole instead of being cut to "/tmp/a".
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? target->substr(0, dot)
                                 : *target;
    ExportParams params;
    params.Clear();
    params.ep_pProject = arrangement;
    params.ep_pExporter = module.get();
    params.SetFileName((stem + extension).c_str());
    params.ep_ullFlags = JOB_CONFIGURED | JOB_NO_PREVIEW | JOB_SILENT;
    if (request.kind == zqkeb::KEB_KIND_WMA)
        params.ep_ullFlags |= JOB_NO_VIDEO;
    if (length > 0) {
        params.ep_lRangeMode = 2;
        params.ep_llRangeStart = start;
        params.ep_llRangeLength = length;
    }
    CExport exporter;
    if (FAILED(exporter.Export(&params)))
        return false;
    int32_t count = 0;
    char written[EXPORT_PATH_CHARS] = {};
    // The name is asked of the exporter instead of being assumed from the one set above; if
    // several files were written, the first is taken.
    if (FAILED(exporter.GetOutputFileCount(&count)) || count < 1 ||
        FAILED(exporter.GetOutputFileName(0, written, sizeof written)))
        return false;
    *target = written;
    return true;
}

namespace {

// Insert flags of the file placed alone in an upload's arrangement; the
// disc's fill level is left alone.
constexpr uint32_t kUploadInsertFlags = 0x1000 | ADD_NO_DISC_FILL | 0x40;

// A temporary arrangement of 30 seconds at the sample rate, in the project
// folder, for one file.
ProjektInfo* CreateUploadArrangement(int32_t sampleRate)
{
    // Has to outlive the CreateProjekt call, as the parameters keep only a pointer to its
    // characters.
    std::string folder;
    GetPathSettingStr(1, nullptr, &folder, 0);
    NewProjektParams params = GlobalNewProjekt;
    params.nsp_FileName[0] = 0;
    // Counted in samples: 30 seconds at 48000 are 1440000.
    params.nsp_Length = 30 * sampleRate;
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_TrackCount = 16;
    params.npp_SampleRate = sampleRate;
    params.npp_Name = "KEBZExport.zur";
    params.npp_Folder = folder.c_str();
    params.nsp_MediaFlags = MF_TRACK;
    // The user's storyboard switch stays as it is.
    return CreateProjekt(&params, CP_KEEP_STORYBOARD_INDICATOR);
}

PlayListEntry* AddUploadFile(const char* file, ProjektInfo* arrangement, uint32_t insertFlags)
{
    return AddFileToArrangement(file, file, 0, 0, arrangement, INSERT_OPTION_UPDATE_END, 1, 0, insertFlags, -1);
}

bool IsExistingFile(const char* file)
{
    // With an error code the test does not throw; a null path, a folder or an unreadable path all
    // count as no file.
    std::error_code error;
    return file && std::filesystem::is_regular_file(file, error);
}

} // namespace

// Returns 1 in every case, so the caller has to look at the pointers. Both are null if the file is
// missing or no project could be made; a project without an object means the file could not be
// added. A project handed out here is not deleted here.
int CreateExportProjectForFile(const char* file, const zqkeb::KebExportRequest& request, ProjektInfo** arrangement,
                               PlayListEntry** object)
{
    *arrangement = nullptr;
    *object = nullptr;
    if (!IsExistingFile(file))
        return 1;
    *arrangement = CreateUploadArrangement(request.sampleRate > 0 ? request.sampleRate : 48000);
    if (*arrangement)
        *object = AddUploadFile(file, *arrangement, kUploadInsertFlags | ADD_ANSWER_YES | ADD_NO_VIDEO_SOUND);
    return 1;
}

bool ExportFileForUpload(const char* file, zqkeb::KebExportRequest& request, std::string* target)
{
    // Flash video is refused before any project is created.
    if (!file || COrvexKeb::ClassifyFile(file, nullptr, false) == zqkeb::KEB_KIND_FLV || !IsExistingFile(file))
        return false;
    ProjektInfo* arrangement = CreateUploadArrangement(request.sampleRate > 0 ? request.sampleRate : 44100);
    if (!arrangement)
        return false;
    // If the file cannot be added, nothing is exported. The last argument makes an MP4 take its
    // width from the object named like the target, so the target should carry the source's file
    // name, extension included; otherwise the asked width is used.
    const bool exported = AddUploadFile(file, arrangement, SeriesInsertFlags(kUploadInsertFlags)) &&
                          ExportForUpload(arrangement, request, target, 0, 0, true);
    // Reached whether or not the export worked, and only after ExportForUpload has let go of its
    // module and exporter, which used the project.
    DeleteProjekt(arrangement);
    return exported;
}

bool ReadKebFileToMemory(const std::string& path, zqkeb::KebItemData* data)
{
    // Only a regular file, read whole into one block of its length; a
    // failed read hands out nothing.
    data->data = nullptr;
    data->bytes = 0;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const uintmax_t length = std::filesystem::file_size(path, error);
    // The record counts its bytes in 32 bits, so a longer file is refused instead of having its
    // length cut.
    if (error || length > UINT32_MAX)
        return false;
    std::ifstream in(path, std::ios::binary);
    // An empty file still gets a block of one byte, so success always comes with a pointer that is
    // not null, and bytes stays 0.
    void* memory = in ? std::malloc(length ? length : 1) : nullptr;
    if (!memory)
        return false;
    // Fails as well when fewer bytes arrive than the length promised, for instance if the file
    // shrank in between.
    if (!in.read(static_cast<char*>(memory), static_cast<std::streamsize>(length))) {
        std::free(memory);
        return false;
    }
    // From here the block belongs to the holder of the record; it came from malloc and has to be
    // released with free.
    data->data = memory;
    data->bytes = static_cast<uint32_t>(length);
    return true;
}
