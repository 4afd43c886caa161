/*
 * Writes selected objects as take files, each holding an optional preview picture, project info,
 * the media file records and the object itself, together with an audio partner on the next track.
 * SaveSelectedObjectsAsTakes drives the work in two passes: it marks the objects to save, then
 * names and writes them one by one under a progress display. Title-only objects leave that path
 * and are saved through the editing services. The folder last chosen in the name dialog is shared
 * through SampleBase and serves as the default for later takes. The save functions return 1 or 0,
 * whereas the chunk writers beneath them use MMRESULT codes.
 */
#include "projectfiles/TakeFiles.h"

#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectFileTexts.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/Thumbnails.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "audio/RequesterServices.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT IDS_SAVE_TAKE = 2708;
constexpr UINT IDS_OVERWRITE = 1642;
constexpr UINT IDS_OVERWRITE_BUTTON = 1643;
// A working mark in ple_Flags3: the first pass of SaveSelectedObjectsAsTakes sets it and the
// second clears it.
constexpr uint32_t PLE3_TAKE_MARK = 0x10000000;
constexpr uint32_t PLE2_OWN_NAME = 0x1000;

// The audio partner that follows an object on the next track.
PlayListEntry* LinkedObject(PlayListEntry* object, SampleInfo* track, SampleInfo** linkedTrack)
{
    // The track is reported only along with a partner, so both results are set or both are null.
    PlayListEntry* linked = FindObjectOnNextTrack(object, track, 7, -1);
    *linkedTrack = linked ? NextEntry(track) : nullptr;
    return linked;
}

bool IsTitleOnly(uint32_t media) { return (media & MF_TITLE) && !(media & (MF_VIDEO | MF_AUDIO_MASK)); }

// An audio object with a partner on the previous track is written into that partner's take, so the
// callers use this to avoid counting or saving it a second time.
bool HasLinkBefore(PlayListEntry* object, SampleInfo* track)
{
    return FindObjectOnPrevTrack(object, track, 7, -1) != nullptr;
}

std::string SourcePath(const ProjektInfo* source)
{
    return source ? JoinPathString(source->pi_DirName, source->pi_FileName) : std::string();
}

// The preview of the object by the kind of its source; empty when none can
// be made.
std::vector<uint8_t> MakePreview(PlayListEntry* object, SampleInfo* track)
{
    const uint32_t media = ObjectMediaFlags(object);
    if (media & MF_VIDEO) {
        // Without an open video reader or an installed frame service the preview stays empty, and
        // the take is then written without a thumbnail.
        if (!object->ple_PI || !object->ple_PI->pi_VideoReader || !GetEditingServices().GetObjectStartFrame)
            return {};
        return GetEditingServices().GetObjectStartFrame(object, track);
    }
    // A picture with the source's own name is preferred: "song.wav" looks for "song.jpg" in the
    // same folder. The program's stock audio picture is used if there is none.
    if (media & MF_AUDIO_MASK) {
        std::string beside = SourcePath(object->ple_PI);
        if (!beside.empty()) {
            char path[MAX_PATH];
            std::snprintf(path, sizeof path, "%s", beside.c_str());
            SetFileExtension(path, ".jpg", true);
            if (FileExists(path))
                return LoadTakePicture(path);
        }
        char own[MAX_PATH] = {};
        GetProgramFolderPath(own, "bitmaps", "audiotakes.jpg", false);
        return LoadTakePicture(own);
    }
    if (media & MF_TITLE) {
        char own[MAX_PATH] = {};
        GetProgramFolderPath(own, "Icons", "title.jpg", false);
        return LoadTakePicture(own);
    }
    return {};
}

std::string TakeFolder(const char* folder)
{
    // An explicit folder wins over the remembered one; with neither, the result is empty and the
    // name is joined without a folder.
    if (folder && *folder)
        return folder;
    return SampleBase ? SampleBase->ssb_TakeDirectory : "";
}

// Carries the arguments through the callback's single context pointer. It owns nothing, so what it
// points to must outlive the WriteFileReplacing call.
struct TakeToWrite {
    ProjektInfo* project;
    SampleInfo* track;
    PlayListEntry* object;
    const char* path;
};

// The take goes to a file beside the target and replaces it only when
// written whole, so a failed write leaves an earlier take alone.
bool WriteTakeFile(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, const std::string& path)
{
    TakeToWrite take{project, track, object, path.c_str()};
    return WriteFileReplacing(
               path.c_str(),
               [](HMMIO file, void* context) -> MMRESULT {
                   const auto* t = static_cast<const TakeToWrite*>(context);
                   // The 1 or 0 result is turned into an MMRESULT, since that is what tells
                   // WriteFileReplacing whether the file was written whole. The path handed on is
                   // the final target, not the file being written.
                   return SaveObjectWithPreviewFrame(t->project, t->track, t->object, t->path, file)
                              ? MMSYSERR_NOERROR
                              : MMIOERR_CANNOTWRITE;
               },
               &take) == MMSYSERR_NOERROR;
}

} // namespace

bool AskTakeName(const std::string& proposal, std::string* out)
{
    char path[MAX_PATH] = {};
    for (;;) {
        bool changed = false;
        if (!GetRequesterServices().AskFileName(IDS_SAVE_TAKE, 0u, proposal.c_str(), path, MAX_PATH, &changed))
            return false;
        // The extension is forced before the existence check, so the check concerns the name that
        // will really be written: "clip" is tested as "clip.tak".
        SetFileExtension(path, ".tak", true);
        // The folder is remembered as soon as a name is given, even if the overwrite question is
        // then declined.
        if (SampleBase)
            std::snprintf(SampleBase->ssb_TakeDirectory, sizeof SampleBase->ssb_TakeDirectory, "%s",
                          GetDirectoryString(path).c_str());
        if (!FileExists(path))
            break;
        const std::string text = FormatProjectFileText(IDS_OVERWRITE, ShortenPathForDisplay(path, 40, false).c_str());
        // Any answer but the first button leads back to the name request. Only cancelling that
        // request ends the loop with false, and `out` is then left unchanged.
        if (AskTwoButtons(text.c_str(), IDS_OVERWRITE_BUTTON, kCancelButtonText, MB_ICONEXCLAMATION) == 1)
            break;
    }
    *out = path;
    return true;
}

bool QueryExplorerStateForProject(ProjektInfo* project)
{
    return project && GetExplorerServices().GetExplorerPage() == 1;
}

std::vector<uint8_t> LoadTakePicture(const std::string& path)
{
    DecodedPicture decoded;
    if (path.empty() || LoadPictureFile(path, &decoded) != PictureRead::Decoded)
        return {};
    // The packed picture is copied into the vector before the decoder's memory is released, so the
    // caller owns plain bytes and has nothing to free.
    const auto* bytes = reinterpret_cast<const uint8_t*>(decoded.picture);
    std::vector<uint8_t> picture(bytes, bytes + PackedDibSize(decoded.picture));
    FreeDib(decoded.picture);
    FreeDib(decoded.alpha);
    return picture;
}

int SaveObjectWithPreviewFrame(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, const char* path,
                               HMMIO file)
{
    if (!object || !file)
        return 0;
    SampleInfo* linkedTrack = nullptr;
    PlayListEntry* linked = track ? LinkedObject(object, track, &linkedTrack) : nullptr;
    // Made before the RIFF form is opened; a missing preview is no error and merely omits the
    // thumbnail chunk.
    const std::vector<uint8_t> preview = MakePreview(object, track);
    const MMRESULT rc = InRiffForm(file, FORM_QOWA, [&]() -> MMRESULT {
        // The first error code stays in `r` and skips the remaining steps, and it becomes the
        // result of the whole form.
        MMRESULT r = preview.empty() ? MMSYSERR_NOERROR
                                     : WriteThumbnail(file, preview, TAKE_PREVIEW_WIDTH, TAKE_PREVIEW_HEIGHT);
        if (!r)
            r = WriteFileProjectInfoChunk(file, project, CK_SOBJ);
        // The object and its partner share one media list, which is written ahead of both object
        // records.
        std::vector<PlayListEntry*> objects{object};
        if (linked)
            objects.push_back(linked);
        if (!r)
            r = SavePhysicalFilesForObjects(objects, path, file);
        if (!r)
            r = SaveObjectInFile(project, track, object, path, file, 0);
        if (!r && linked)
            r = SaveObjectInFile(project, linkedTrack, linked, path, file, 0);
        return r;
    });
    if (rc) {
        GetMmioErrorText(rc);
        return 0;
    }
    return 1;
}

int SaveObjectWithPreviewFrameAt(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, const char* path,
                                 HMMIO file, int32_t startSample, int32_t startTime, int32_t endSample, int32_t endTime)
{
    if (!object)
        return 0;
    SampleInfo* linkedTrack = nullptr;
    PlayListEntry* linked = track ? LinkedObject(object, track, &linkedTrack) : nullptr;
    struct Range {
        int32_t startSample, startTime, endSample, endTime;
    };
    const auto rangeOf = [](const PlayListEntry* o) {
        return Range{o->ple_StartSample, o->ple_StartZeit, o->ple_EndSample, o->ple_EndZeit};
    };
    const auto put = [](PlayListEntry* o, const Range& r) {
        o->ple_StartSample = r.startSample;
        o->ple_StartZeit = r.startTime;
        o->ple_EndSample = r.endSample;
        o->ple_EndZeit = r.endTime;
    };
    // The current ranges are kept because the save reads them from the objects themselves; the
    // requested range is put in only for the duration of the call.
    const Range own = rangeOf(object);
    const Range partner = linked ? rangeOf(linked) : Range{};
    put(object, {startSample, startTime, endSample, endTime});
    if (linked) {
        // The partner's sample start shifts by as much as its start time does, so the audio stays
        // in step. With sample 5000 at time 1000, a new start time of 1500 gives sample 5500, and
        // an end time of 3500 gives sample end 7500.
        const int32_t linkedStart = partner.startSample + (startTime - partner.startTime);
        put(linked, {linkedStart, startTime, linkedStart + (endTime - startTime), endTime});
    }
    const int result = SaveObjectWithPreviewFrame(project, track, object, path, file);
    // Both ranges are put back whether or not the save succeeded, so the arrangement keeps its own
    // edges.
    put(object, own);
    if (linked)
        put(linked, partner);
    return result;
}

int32_t CountObjectsForTakes(ProjektInfo* project)
{
    int32_t count = 0;
    if (!project)
        return 0;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (!(o->ple_Flags & PLE_SELECTED))
                continue;
            const uint32_t media = ObjectMediaFlags(o);
            // Audio counts only if no partner precedes it, so a linked video and audio pair counts
            // as one take.
            if ((media & (MF_VIDEO | MF_TITLE)) || ((media & MF_AUDIO_MASK) && !HasLinkBefore(o, t)))
                ++count;
        }
    return count;
}

int SaveSelectedObjectsAsTakes(ProjektInfo* project, const char* folder, bool ask, bool deselectOthers)
{
    if (!project)
        return 0;
    // Marking first gives the progress display its total and fixes the set of objects before any
    // dialog opens or file is written.
    int marked = 0;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (!(o->ple_Flags & PLE_SELECTED))
                continue;
            const uint32_t media = ObjectMediaFlags(o);
            const bool audioWithLink = (media & MF_AUDIO_MASK) && HasLinkBefore(o, t);
            if ((media & MF_VIDEO) || ((media & MF_AUDIO_MASK) && !audioWithLink) || IsTitleOnly(media)) {
                o->ple_Flags3 |= PLE3_TAKE_MARK;
                ++marked;
            } else if (deselectOthers && !audioWithLink) {
                o->ple_Flags &= ~PLE_SELECTED;
            }
        }
    IUiSink& sink = GetUiSink();
    sink.ProgressBegin({LoadStringChecked(kLoadingFilesText), marked, false});
    int result = 0;
    bool cancelled = false;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (!(o->ple_Flags3 & PLE3_TAKE_MARK))
                continue;
            // Cleared before the cancel check, so that after a cancellation the loop still runs on
            // and removes the remaining marks.
            o->ple_Flags3 &= ~PLE3_TAKE_MARK;
            if (cancelled)
                continue;
            if (IsTitleOnly(ObjectMediaFlags(o))) {
                // A title is kept as a title preset rather than as a take.
                (void)GetEditingServices().SaveTitleEffectFile(project, o);
                result = 1;
                sink.ProgressStep(1);
                continue;
            }
            const ProjektInfo* source = o->ple_PI;
            const char* sourceName = source ? source->pi_FileName : "";
            std::string path;
            // The user is asked only when no target folder was given; a given folder turns the
            // question off even if `ask` is set.
            if (ask && !(folder && *folder)) {
                // The object's name is proposed only if it is flagged as its own and not empty;
                // otherwise the source's file name is used. The numbered path below uses a
                // non-empty name without looking at the flag.
                const char* proposal = (o->ple_Flags2 & PLE2_OWN_NAME) && o->ple_Name[0] ? o->ple_Name : sourceName;
                char name[MAX_PATH];
                std::snprintf(name, sizeof name, "%s", JoinPathString(TakeFolder(nullptr).c_str(), proposal).c_str());
                SetFileExtension(name, ".tak", true);
                if (!AskTakeName(name, &path)) {
                    // Cancelling makes the whole call return 0, although takes already written
                    // stay on disk.
                    cancelled = true;
                    result = 0;
                    continue;
                }
            } else {
                // With a given folder the source's file name is always the base; otherwise a
                // non-empty object name comes first.
                const char* title = !(folder && *folder) && o->ple_Name[0] ? o->ple_Name : sourceName;
                if (!MakeNumberedTakeName(&path, JoinPathString(TakeFolder(folder).c_str(), title).c_str()))
                    continue;
            }
            // One written take is enough for a result of 1; a later failed write does not take it
            // back.
            if (WriteTakeFile(project, t, o, path))
                result = 1;
            sink.ProgressStep(1);
        }
    sink.ProgressEnd();
    return cancelled ? 0 : result;
}
