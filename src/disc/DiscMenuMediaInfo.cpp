/*
 * Answers the disc module's callbacks about movies, audio files and pictures, and converts menu
 * audio. Movie requests find or load the file's project and go on to its video reader, while
 * picture requests decode the file anew on each call. The two audio callbacks share one static
 * background: they first check that its project is still listed, then have it updated for the
 * wanted file, and then read its length or export it. A finished conversion drops that background
 * again. The audio callbacks turn exceptions into return codes, while the movie and picture
 * callbacks report failure by a nonzero result.
 */
#include "disc/DiscMenuMediaInfo.h"

#include "disc/DiscBurnerUI.h"
#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMenus.h"
#include "disc/DiscTypes.h"

#include "core/InfoException.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "editing/AddFile.h"
#include "export/ExportEngine.h"
#include "export/ExportHelpers.h"
#include "export/ExportParams.h"
#include "export/ModuleHost.h"
#include "listeners/VideoServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "import/ImportInterfaces.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoFrameInfo.h"
#include "projectfiles/LoadedProjects.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/WorkFolders.h"
#include "video/VideoEngine.h"

#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr uint32_t kModuleProjectMediaFlags = 0x8000000;
constexpr int32_t kModuleProjectTracks = 6;
constexpr int32_t kModuleProjectSeconds = 30;
constexpr uint32_t kCreateAsModuleProject = 4;
constexpr uint32_t kModuleFileInsertFlags = 0x4001440;
constexpr uint32_t kAudioStatusProfile = 20;
constexpr uint32_t kAudioProfileWord = 1024;
constexpr uint64_t kAudioExportFlags = 0xe0100c0;
constexpr float kLoadTempo = 120.0f;
constexpr uint32_t kPictureFrameFlags = 16;

// The pointers don't keep the project alive: it can be deleted elsewhere, so it is looked up in
// the project list before a kept background is used again.
struct BackgroundMedia {
    int kind = 0;
    ProjektInfo* project = nullptr;
    PlayListEntry* object = nullptr;
    std::string path;
    double seconds = 0;
    int32_t rate = 0;
};

// Makes an exception of a returned failure, so that BackgroundMediaUpdate's code reaches the catch
// blocks of the callbacks.
void RequireOkResult(HRESULT result)
{
    if (FAILED(result))
        THROW_INFO_EXCEPTION(result);
}

// Handed out by reference, so that callers can replace or reset the one background. It is null
// until a file is asked for and again after each release.
std::unique_ptr<BackgroundMedia>& Background()
{
    static std::unique_ptr<BackgroundMedia> background;
    return background;
}

const char* BackgroundName(int kind)
{
    switch (kind) {
    case 0: return "BG_VIDEO_AUDIO.zur";
    case 1: return "BG_VIDEO.zur";
    case 2: return "BG_AUDIO.zur";
    default: return "BG_UNKNOWN.zur";
    }
}

// A background whose project went from the list fails the call; it is
// forgotten, so the next call makes a new one.
void RequireListedBackground()
{
    auto& background = Background();
    if (background && !IsVIPInList(background->project)) {
        // Drops the record alone; the project has already left the list and must not be deleted
        // here.
        background.reset();
        THROW_INFO_EXCEPTION_TEXT(E_FAIL, "background project gone");
    }
}

std::unique_ptr<BackgroundMedia> CreateBackgroundMedia(int kind, const std::string& path)
{
    const ModuleFileProject made = CreateModuleFileProject(BackgroundName(kind), path.c_str(), 0, kind == 2);
    auto background = std::make_unique<BackgroundMedia>();
    background->kind = kind;
    background->path = path;
    background->rate = made.project->pi_Periods;
    background->project = made.project;
    background->object = made.object;
    // Measured on the object, not on the project, which keeps its default length. An object from 0
    // to 441000 at rate 44100 gives 10.0 seconds.
    background->seconds = static_cast<double>(made.object->ple_EndZeit - made.object->ple_StartZeit) / background->rate;
    return background;
}

} // namespace

ModuleFileProject CreateModuleFileProject(const char* name, const char* path, int32_t length, bool soundOnly)
{
    NewProjektParams params;
    params.Init();
    const int32_t rate = params.npp_SampleRate;
    RequireThat(rate > 0, E_FAIL);
    params.npp_TrackCount = kModuleProjectTracks;
    params.npp_Kind = PROJEKT_KIND_VIP;
    // Lengths count samples: at a rate of 44100 the default is 30 * 44100 = 1323000.
    params.nsp_Length = length > 0 ? length : kModuleProjectSeconds * rate;
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = kModuleProjectMediaFlags;
    std::string folder;
    (void)GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, 0);
    params.npp_Name = name;
    params.npp_Folder = folder.c_str();
    ModuleFileProject made;
    made.project = CreateProjekt(&params, kCreateAsModuleProject);
    RequireThat(made.project, E_FAIL);
    // The project exists from here on, so a failed insert has to delete it before the exception
    // goes on. After success it belongs to the caller.
    try {
        PlayListEntry* o = AddFileToArrangement(path, path, 0, 0, made.project, 2, 1, 0,
                                                SeriesInsertFlags(kModuleFileInsertFlags), -1);
        // Gives null when the file has no sound, so the check below then fails the whole request.
        if (o && soundOnly)
            o = KeepSoundOfInsertedFile(made.project, o);
        RequireThat(o && o->ple_PI, E_FAIL);
        made.object = o;
    } catch (const CInfoException&) {
        DeleteProjekt(made.project);
        throw;
    }
    return made;
}

void ReleaseBackgroundMedia()
{
    auto& background = Background();
    if (!background)
        return;
    // The project may have been deleted elsewhere, and then only the record is left to drop. The
    // closing calls below run in both cases, after the project is gone.
    if (IsVIPInList(background->project))
        DeleteProjekt(background->project);
    background.reset();
    CloseMarkedVIPs();
    CloseUnusedWaveProjekte();
}

namespace {

// The background of that kind and file, made anew when it is another.
HRESULT BackgroundMediaUpdate(int kind, const char* path)
{
    try {
        RequireThat(path && *path, E_INVALIDARG);
        const auto& kept = Background();
        // Kept only if kind, project, object and path all still fit; the path is compared without
        // regard to case. A sound-only background is therefore not reused for another kind of the
        // same file.
        if (kept && kept->kind == kind && IsVIPInList(kept->project) && kept->object &&
            strcasecmp(kept->path.c_str(), path) == 0)
            return S_OK;
        // Released before the new one is made: if making it fails, no background is left, rather
        // than one of the wrong file.
        ReleaseBackgroundMedia();
        Background() = CreateBackgroundMedia(kind, path);
        return S_OK;
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%s%s failed", kDiskMakerPrefix, "BackgroundMediaUpdate");
        e.Trace(DiscMakerLogLevel());
        return e.GetResult();
    }
}

// The video reader of a file's project, or of a movie's first video.
IZQVideoStream* MovieVideoStream(ProjektInfo* project)
{
    const ProjektInfo* media = project;
    // An arrangement has no reader of its own here, so the media behind its first video object is
    // asked; a wave project is asked directly, if it is video.
    if (project->pi_Kind == PROJEKT_KIND_VIP) {
        const PlayListEntry* first = FindFirstVideoObject(project);
        media = first ? first->ple_PI : nullptr;
    } else if (!IsWaveProjektVideo(project)) {
        media = nullptr;
    }
    auto* reader = media ? static_cast<IUnknown*>(media->pi_VideoReader) : nullptr;
    IZQVideoStream* stream = nullptr;
    // QueryInterface adds a reference, so whoever gets the stream must release it.
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))))
        return nullptr;
    return stream;
}

// The project of a movie file: the one open for it, else one loaded from
// it; with a video reader only.
ProjektInfo* MovieOfFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    ProjektInfo* movie = FindProjektByPath(path);
    if (!movie)
        movie = LoadProject(path, LOAD_MODE_STANDALONE, nullptr, 0, 0, 0, kLoadTempo, nullptr);
    IZQVideoStream* stream = movie ? MovieVideoStream(movie) : nullptr;
    if (!stream)
        return nullptr;
    // The stream was asked for as a test. The caller gets the project alone and asks for the
    // reader again when it needs one.
    stream->Release();
    return movie;
}

// The audio bytes a second of the disc's exporter; 0 when it names none.
uint64_t AudioBytesPerSecond(IZQVideoExport* exporter)
{
    HeldInterface<IZQBitrateInfoAndControl> rates(exporter, IID_IZQBitrateInfoAndControl);
    uint32_t current = 0, nominal = 0, minimum = 0, maximum = 0;
    // Anything but S_OK counts as no rate, other success codes included.
    if (!rates || rates->GetBitrate(&current, &nominal, &minimum, &maximum, 1) != S_OK)
        return 0;
    // Bits to bytes: 192000 bits a second give 24000.
    return current / 8;
}

// The background's sound written through the Windows Media module.
void ExportBackgroundAudio(const char* output, ModuleProgressFn progress, ModuleTextFn text, void* user)
{
    const char* dot = std::strrchr(output, '.');
    // A dot before the last slash belongs to a folder: "/menus.d/audio" has no extension, while
    // "/menus/audio.wma" gives ".wma", and "wma" once the dot is cut.
    std::string extension = dot && !std::strchr(dot, '/') ? dot : "";
    while (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    RequireThat(strcasecmp(extension.c_str(), "wma") == 0, E_FAIL, "menu audio must be wma");
    // The name is copied with strcpy into the job's fixed field below, so it must be shorter than
    // the field to leave room for the closing zero. Checked before the module is made, so that a
    // failure has nothing to release.
    RequireThat(std::strlen(output) < EXPORT_PATH_CHARS, E_INVALIDARG);
    IZQVideoExport* module = CreateDefaultExportModule();
    RequireThat(module, E_FAIL);
    HRESULT result = S_OK;
    {
        // A module without a status interface is no failure: the result stays S_OK and the export
        // runs. The block ends the helpers that use the module before it is released.
        HeldInterface<IZQStatus> status(module, IID_IZQStatus);
        if (status)
            result = status->SetStatus(nullptr, 0, kAudioStatusProfile);
        DVDBurnerUI& ui = GetBurnerUI();
        ui.SetModuleProgress(progress, text, user);
        ui.SetSubRange(0, 100);
        ExportJob job;
        job.Clear();
        job.ep_pProject = Background()->project;
        job.ep_pExporter = module;
        job.ep_pUserInterface = &ui;
        std::strcpy(job.ep_szFileName, output);
        job.ep_lFormatMode = 1;
        job.ep_ulWriterFlags = kAudioProfileWord;
        job.ep_ullFlags = kAudioExportFlags;
        job.ep_lRangeMode = 0;
        // The module's settings are put back after the export, whether it succeeded or not.
        CExporterSettingsBackup backup;
        (void)backup.Store(module, kAudioProfileWord);
        if (SUCCEEDED(result)) {
            CExportEngine engine;
            result = engine.Export(&job);
        }
        (void)backup.Restore(module, true);
    }
    // The background goes before the result is looked at, so it is gone after a failed export too,
    // and the next request for the same file builds it anew.
    ReleaseBackgroundMedia();
    module->Release();
    if (FAILED(result))
        THROW_INFO_EXCEPTION(result);
}

} // namespace

PlayListEntry* KeepSoundOfInsertedFile(ProjektInfo* project, PlayListEntry* inserted)
{
    // The objects are collected first and removed afterwards, so that no track's list changes
    // while it is walked.
    std::vector<PlayListEntry*> group{inserted};
    // Group 0 means ungrouped; without this test, every ungrouped object of the project would
    // count as part of the file.
    if (inserted->ple_Group != 0)
        for (SampleInfo* track : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(track))
                if (o != inserted && o->ple_Group == inserted->ple_Group)
                    group.push_back(o);
    PlayListEntry* sound = nullptr;
    // The first object with sound wins, and the inserted one stands first in the list.
    for (PlayListEntry* o : group)
        if (!sound && (ObjectMediaFlags(o) & MF_AUDIO_MASK))
            sound = o;
    // Without any sound this removes the inserted object as well, so the caller must go on with
    // the returned pointer and not with the one it passed in.
    for (PlayListEntry* o : group)
        if (o != sound)
            RemovePlayListEntry(FindTrackOfObject(o), o);
    // With its partners removed the sound stands alone. For a video and a sound in group 5, the
    // video goes and the sound stays with group 0.
    if (sound)
        sound->ple_Group = 0;
    return sound;
}

int CopyProjectFrameToBitmap(ProjektInfo* project, const TShowFrameRequest* target, int32_t position)
{
    if (!project || !target || !target->header || !target->bits)
        return 1;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(target->header);
    const RECT into{target->target.left, target->target.top, target->target.right, target->target.bottom};
    SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    if (!first)
        return 1;
    IZQVideoFrame* frame = nullptr;
    // The first track's media flags decide whether a video frame or a picture file is drawn.
    IZQVideoStream* stream = (first->si_MediaFlags & MF_VIDEO) ? MovieVideoStream(project) : nullptr;
    if (stream) {
        // Needed only to know that there is a reader; the frame itself comes from the video
        // services.
        stream->Release();
        VideoFrameInfo wanted;
        wanted.Clear();
        wanted.Set(MEDIASUBTYPE_RGB24, SIZE{into.right - into.left, into.bottom - into.top}, -1.0, 0);
        // A second try with the same request, made only if the first brought no frame.
        for (int attempt = 0; attempt < 2 && !frame; ++attempt) {
            // The cast cuts off part of a millisecond; adding one keeps the time from falling
            // before the position. 33.37 ms becomes 33, then 34.
            frame = GetVideoServices().GetVideoFrameFromPhysicalPI(
                project, static_cast<int64_t>(ProjektSamplesToMilliseconds(project, position)) + 1, position, &wanted,
                0, nullptr, nullptr);
            if (!frame)
                TracePrintf(attempt == 0 ? "Kein lpbi\n" : " 2 +* Kein lpbi\n");
        }
    } else if (first->si_MediaFlags & MF_PICTURE) {
        DecodedPicture picture;
        if (first->si_Extension && LoadPictureFile(first->si_Extension->fsi_Name, &picture) == PictureRead::Decoded) {
            // A bitmap's height is negative when its rows run from the top down, so the size takes
            // the absolute value.
            const RECT whole{0, 0, picture.picture->biWidth, std::abs(picture.picture->biHeight)};
            const bool copied = StretchCopyBitmap(header, target->bits, &into, picture.picture,
                                                  DibBits(picture.picture), &whole);
            FreeDib(picture.picture);
            FreeDib(picture.alpha);
            return copied ? 0 : 1;
        }
        return 1;
    }
    if (!frame)
        return 1;
    const BITMAPINFOHEADER* format = frame->GetFormat();
    const RECT whole{0, 0, format->biWidth, std::abs(format->biHeight)};
    // Format and bits are read from the frame, so it is released only after the copy.
    const bool copied = StretchCopyBitmap(header, target->bits, &into, format, frame->GetBits(), &whole);
    frame->Release();
    return copied ? 0 : 1;
}

extern "C" int CBGetVideofileInfo(const char* path, TVideoFileInfo* info)
{
    ProjektInfo* movie = MovieOfFile(path);
    IZQVideoStream* reader = movie && info ? MovieVideoStream(movie) : nullptr;
    if (!reader)
        return 1;
    VideoStreamInfo stream{};
    stream.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    LONGLONG duration = 0;
    const HRESULT described = reader->GetStreamInfo(&stream);
    (void)reader->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &duration);
    // Released before the result is checked, so that both ways out let go of it. The length's own
    // result is ignored: the stream's description alone decides success.
    reader->Release();
    if (FAILED(described))
        return 1;
    info->width = stream.vsi_Frame[2];
    info->height = stream.vsi_Frame[3];
    info->frameRate = static_cast<float>(stream.vsi_FramesPerSecond);
    info->filled = 1;
    info->durationMs = duration;
    info->aspect = static_cast<float>(stream.vsi_AspectRatio);
    return 0;
}

extern "C" int CBGetVideoFrame(const char* path, TShowFrameRequest* request)
{
    ProjektInfo* movie = MovieOfFile(path);
    if (!movie || !request)
        return 1;
    // The time is converted at the movie's own rate, since the position is one in that movie.
    return CopyProjectFrameToBitmap(movie, request, DiscTimeToPosition(request->time, movie));
}

extern "C" int CBGetAudiofileInfo(const char* path, TAudioFileInfo* info)
{
    if (!path || !info)
        return 1;
    try {
        // A file not read as media is tried as a project first, and its length is then the
        // project's end. If it doesn't load, it goes on to the background like any audio file.
        if (!IsReadAsMediaFile(path)) {
            if (ProjektInfo* project = LoadProject(path, LOAD_MODE_EDIT, nullptr, 0, 0, 0, kLoadTempo, nullptr)) {
                info->length = PositionToDiscTime(GetProjektEnd(project, true), project);
                info->sampleRate = project->pi_Periods;
                return 0;
            }
        }
        // Must come before the update, which would quietly replace a background whose project is
        // gone instead of failing the call.
        RequireListedBackground();
        RequireOkResult(BackgroundMediaUpdate(2, path));
        const BackgroundMedia& background = *Background();
        // Seconds to whole milliseconds: 12.5 becomes 12500.
        info->length = TDiscTime{1, 0, static_cast<int64_t>(background.seconds * 1000.0)};
        info->sampleRate = background.rate;
        return 0;
    } catch (const CInfoException& e) {
        return MenuCallbackFailed(e, "CBGetAudiofileInfo");
    }
}

extern "C" int CBConvertAudiofile(const char* output, uint32_t, TAudioConversion* request, ModuleProgressFn progress,
                                  ModuleTextFn text, void* user)
{
    try {
        IZQVideoExport* exporter = CurrentDisc().exporter;
        // The disc's exporter must be set even for a real conversion, though only the estimate
        // uses its rate.
        RequireThat(request && exporter, E_FAIL);
        RequireListedBackground();
        RequireOkResult(BackgroundMediaUpdate(2, request->source));
        RequireThat(Background() != nullptr, E_FAIL);
        if (request->estimateOnly) {
            const uint64_t bytes = AudioBytesPerSecond(exporter);
            RequireThat(bytes > 0, E_FAIL);
            // 24000 bytes a second over 12.5 seconds give 300000. The background stays, so a
            // conversion of the same file can use it.
            request->estimatedSize = static_cast<int64_t>(static_cast<double>(bytes) * Background()->seconds);
            return 0;
        }
        RequireThat(output && *output, E_FAIL);
        ExportBackgroundAudio(output, progress, text, user);
        return 0;
    } catch (const CInfoException& e) {
        return MenuCallbackFailed(e, "CBConvertAudiofile");
    }
}

extern "C" int CBGetPictureInfo(const char* path, TPictureInfo* info)
{
    if (!path || !info)
        return 3;
    DecodedPicture picture;
    if (LoadPictureFile(path, &picture) != PictureRead::Decoded)
        return 1;
    // The number of bytes CBGetPictureBits will copy for the same file, so the module can size its
    // buffer by it.
    info->imageSize = static_cast<uint32_t>(DibImageBytes(picture.picture));
    info->width = picture.picture->biWidth;
    info->height = picture.picture->biHeight;
    FreeDib(picture.picture);
    FreeDib(picture.alpha);
    return 0;
}

// The caller's bits must have room for the image size that CBGetPictureInfo reports. As there, 3
// means a missing argument and 1 a file that could not be decoded.
extern "C" int CBGetPictureBits(const char* path, const TPictureBits* request)
{
    if (!path || !request || !request->header || !request->bits)
        return 3;
    DecodedPicture picture;
    if (LoadPictureFile(path, &picture) != PictureRead::Decoded)
        return 1;
    // The loader gives 24-bit pixels: a header without palette or masks.
    std::memcpy(request->header, picture.picture, sizeof(BITMAPINFOHEADER));
    const int32_t bytes = DibImageBytes(picture.picture);
    // Set from the computed size, because a bitmap header may hold 0 here for uncompressed pixels.
    request->header->sizeImage = static_cast<uint32_t>(bytes);
    std::memcpy(request->bits, DibBits(picture.picture), static_cast<size_t>(bytes));
    FreeDib(picture.picture);
    FreeDib(picture.alpha);
    return 0;
}
