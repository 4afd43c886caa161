/*
 * Runs a capture dialog for a project and turns its recordings into objects of the arrangement.
 * StartCapture picks dialog and mode from the command, and RunCaptureDialog makes the dialog
 * through a maker that must have been registered with SetCaptureDialogMaker. After OK the
 * recordings go oldest first through AddRecordItemToArrangement, which inserts the files, fits
 * them to a separate sound file and adds scenes and chapters as the job's flags ask. After any
 * other ending the user chooses between deleting the files and keeping them. A few capture flags
 * live on between runs in a settings word shared with other options.
 */
#include "capture/CaptureRun.h"

#include "capture/PostRecording.h"
#include "capture/RecordItem.h"
#include "tvcapture/DVController.h"

#include "editing/AddFile.h"
#include "editing/MainWindowBright.h"
#include "import/DecoderClassIds.h"
#include "import/ReaderFrameBuffer.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/VideoDescription.h"
#include "video/SceneCutMarkers.h"

#include "audio/TvCaptureServices.h"
#include "core/File.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "core/SettingsServices.h"
#include "core/Logger.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ModelServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"
#include "shell/NewProjectDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Insert flags of a recorded file; the MPEG made from DV with its own
// sound file comes without the video's sound.
constexpr uint32_t kRecordedFileInsertFlags = 0x402004;
// Equals kRecordedFileInsertFlags with the bit 0x8000 added.
constexpr uint32_t kRecordedDvMpegInsertFlags = 0x40A004;
constexpr uint32_t kRecordedSoundInsertFlags = 0x2004;
constexpr int kInsertOptionsRecording = 2;

// The capture-flag bits the program option word keeps between runs.
struct CaptureOptionBit {
    DWORD captureFlag;
    uint32_t optionBit;
};
// LoadCaptureOptions and SaveCaptureOptions both walk this table, so a flag is kept between runs
// only if it has a row here.
constexpr CaptureOptionBit kCaptureOptionBits[] = {
    {CAPTURE_FLAG_VIDEO_PREVIEW, 0x80}, {CAPTURE_FLAG_AUDIO_PREVIEW, 0x100}, {CAPTURE_FLAG_SEPARATE_AUDIO, 0x200},
    {CAPTURE_FLAG_DEVICE_SCENES, 0x10}, {CAPTURE_FLAG_START_TAPE, 0x400},
};

// The media project's description record, made from its video reader when
// it has none. Null when there is none.
ReaderFrameBuffer* DescriptionRecordOf(ProjektInfo* media)
{
    // The record stays in the media project's own field, so callers must not free it. A second
    // call returns the same record.
    if (!media)
        return nullptr;
    auto** record = reinterpret_cast<ReaderFrameBuffer**>(&media->pi_ReaderFrameBuffer);
    if (!*record && media->pi_VideoReader)
        (void)CreateReaderFrameBuffer(record, static_cast<IZQVideoStream*>(media->pi_VideoReader));
    return *record;
}

// Question 2667: one movie for all recordings, or one each.
constexpr UINT kAskCombineRecordings = 2667;
constexpr UINT kButtonAppend = 2594;
constexpr UINT kButtonNewMovie = 2595;
// Question 3338 after a cancelled dialog: delete the recorded files?
constexpr UINT kAskDeleteRecordings = 3338;
constexpr UINT kButtonDelete = 1580;
constexpr UINT kButtonNo = 1940;

constexpr int kRecordMainScreenMode = 0;
constexpr int kNewMovieMode = 4;

// The map is built at first use, so makers can be registered during static initialisation in
// whatever order the modules start.
std::map<UINT, CaptureDialogMaker>& CaptureDialogMakers()
{
    static std::map<UINT, CaptureDialogMaker> makers;
    return makers;
}

std::unique_ptr<CCaptureDlgBase> MakeCaptureDialog(UINT id, IUnknown* device, const CaptureDialogParameters& parameters,
                                                   int mode)
{
    // find is used because operator[] would add an empty maker for an unknown id. Such an id gives
    // a null dialog.
    const auto& makers = CaptureDialogMakers();
    const auto found = makers.find(id);
    return found == makers.end() ? nullptr : found->second(id, device, parameters, mode);
}

// Looks at a single object's media flags; GetVideoEnd uses it to pass over objects without video.
bool ProjectHoldsVideo(const PlayListEntry* object) { return (ObjectMediaFlags(object) & MF_VIDEO) != 0; }

// A movie that got its first recording and has no name of its own is
// named after the recording.
void NameMovieAfterRecording(ProjektInfo* target, RecordItem* job)
{
    // path may point into info, so info has to live until the last use of path. If the job gives
    // no info, its own filePath is used.
    RecordItemInfo info{};
    const char* path = SUCCEEDED(job->GetInfo(&info)) ? info.filePath : job->filePath;
    // The source name takes the whole path, the movie's name only the file-name part with its
    // extension replaced.
    std::snprintf(target->pi_SourceFileName, sizeof target->pi_SourceFileName, "%s", path);
    char name[MAX_PATH] = {};
    char folder[MAX_PATH] = {};
    SplitPath(path, folder, name);
    SetExtensionMvm(name, true);
    RenameProjekt(target, name);
}

// Removes each recorded file with its description file, then the separate sound file with the file
// derived from its name. The job's own list is left as it was.
void DeleteRecordedFiles(RecordItem* job)
{
    for (POSITION p = job->PhysFiles().GetHeadPosition(); p;) {
        const std::string& file = job->PhysFiles().GetNext(p)->path;
        const std::string description = MakeAvdFileName(file.c_str(), 1);
        if (FileExists(description.c_str()))
            RemoveFile(description.c_str(), false);
        RemoveFile(file.c_str(), false);
    }
    if (job->secondPath[0]) {
        RemoveFile(job->secondPath, false);
        RemoveFile(MakeH0FileName(job->secondPath, 1).c_str(), false);
    }
}

// Runs after OK, while the dialog still exists, since the recordings are read from it. They go
// into the current project, or into the one the dialog was opened for when there is no current
// one.
void HandOverRecordings(CCaptureDlgBase& dialog, ProjektInfo* project)
{
    ProjektInfo* target = GetMainFrameServices().GetCurrentProject();
    if (!target)
        target = project;
    SaveCaptureOptions(dialog.GetStoredCaptureFlags());
    const int count = dialog.GetRecordedCount();
    bool moviePerRecording = false;
    // Only several recordings in this screen mode can be spread over movies. A requested burn
    // decides for one movie each without asking; otherwise any answer but the first button does.
    if (count > 1 && GetMainFrameServices().GetMainScreenMode() == kRecordMainScreenMode) {
        moviePerRecording = dialog.IsBurnRequested();
        if (!moviePerRecording)
            moviePerRecording = AskTwoButtonsId(kAskCombineRecordings, kButtonAppend, kButtonNewMovie) != 1;
    }
    // Remembers the movie named last, so that a further recording appended to it does not name it
    // again.
    ProjektInfo* named = nullptr;
    // Index 0 is the newest recording: the oldest goes in first.
    for (int index = count - 1; index >= 0; --index) {
        // An empty movie is filled before a new one is made: three recordings and an empty target
        // give the oldest to the target and a new movie to each of the other two. If no movie can
        // be made, the recording joins the present target.
        if (count > 1 && moviePerRecording && CountObjects(target) > 0) {
            if (ProjektInfo* movie = CreateNewProjektDocument(nullptr, kNewMovieMode, nullptr))
                target = movie;
        }
        RecordItem* job = nullptr;
        if (!dialog.GetRecordedItem(index, &job) || !job || !dialog.IsItemRecorded(job))
            continue;
        // The reference holds the job while it is inserted and is given back by the Release below,
        // so nothing between them may leave the loop early.
        job->AddRef();
        bool added = false;
        AddRecordItemToArrangement(job, target, &added, 0, false);
        // The name is given only if a file really went in and the movie has none of its own.
        if (target != named && added && !IsProjectNamed(target)) {
            NameMovieAfterRecording(target, job);
            named = target;
        }
        job->Release();
    }
    GetViewServices().RedrawArrangement(target, 0);
    GetModelServices().CreateUndoProjekt(project);
    if (dialog.GetBurnAfterRecording() && count > 0)
        GetDiscServices().SwitchToBurning();
}

// Called when the dialog ended without OK; without recordings there is no question.
void KeepOrDeleteRecordings(CCaptureDlgBase& dialog)
{
    const int count = dialog.GetRecordedCount();
    if (count <= 0)
        return;
    if (AskTwoButtonsId(kAskDeleteRecordings, kButtonDelete, kButtonNo) == 1) {
        for (int index = count - 1; index >= 0; --index) {
            RecordItem* job = nullptr;
            if (dialog.GetRecordedItem(index, &job) && job)
                DeleteRecordedFiles(job);
        }
        return;
    }
    // Kept on disk: adding them to a project that closes at once leaves
    // their description files beside them.
    ProjektInfo* keeper = CreateProjektForFile(nullptr, nullptr);
    if (!keeper)
        return;
    for (int i = 0; i < count; ++i) {
        RecordItem* job = nullptr;
        if (!dialog.GetRecordedItem(count - 1 - i, &job) || !job)
            continue;
        // Without these bits AddRecordItemToArrangement cuts no commercials and sets no chapters
        // in the passing project. The bits are cleared in the job itself.
        job->recordFlags &= ~(CAPTURE_FLAG_DEVICE_SCENES | CAPTURE_FLAG_REMOVE_COMMERCIALS |
                              CAPTURE_FLAG_CHAPTER_MARKERS);
        AddRecordItemToArrangement(job, keeper, nullptr, ADD_NO_REDRAW, false);
    }
    // The keeper serves only for the inserts and is closed without being shown to the caller.
    CloseProjekt(keeper);
}

// The DV recording dialog on the DV device controller, which the run holds
// while the dialog lives.
bool RunDvCapture(ProjektInfo* project, UINT argument)
{
    // The controller is made here and released at the end. RunCaptureDialog destroys its dialog
    // before it returns, so the dialog cannot outlive the device.
    auto* device = new CDVController();
    CaptureDialogParameters parameters;
    parameters.layoutFile = "CDVRecord.ini";
    parameters.command = int32_t(argument);
    TvCaptureServices& screen = GetTvCaptureServices();
    screen.DisableScreenSaver();
    // The device travels as the IUnknown of its IZQDVController interface. The screen saver calls
    // around this line are a pair, so a new return between them would leave it switched off.
    const int result = RunCaptureDialog(IDD_CAPTURE_DV, project, static_cast<IZQDVController*>(device), parameters, 0);
    screen.EnableScreenSaver();
    device->Release();
    return result == 1;
}

} // namespace

// A second maker for an id replaces the first, and an empty maker removes the entry.
void SetCaptureDialogMaker(UINT id, CaptureDialogMaker maker)
{
    if (maker)
        CaptureDialogMakers()[id] = maker;
    else
        CaptureDialogMakers().erase(id);
}

// True only if the dialog ran and ended with OK. DV leaves early for RunDvCapture, because its
// dialog needs a device controller.
bool StartCapture(ProjektInfo* project, UINT command, UINT argument)
{
    UINT dialogId = 0;
    int mode = 0;
    switch (command) {
    case ID_CAPTURE_DV: return RunDvCapture(project, argument);
    case ID_CAPTURE_DV_MPEG:
    case ID_CAPTURE_HDV:
        // The outside capture engine module cannot be made here.
        GetUsageCounterServices().CountUse(command == ID_CAPTURE_DV_MPEG ? "CaptureDV2MPEG" : "CaptureHdMpeg",
                                           "MODULES", 0, 1, 1);
        return false;
    case ID_CAPTURE_ANALOG:
        // Analog and screen recording share one dialog id and differ only in the mode handed to
        // the maker.
        dialogId = IDD_CAPTURE_VIDEO;
        mode = 5;
        break;
    case ID_CAPTURE_SCREEN:
        dialogId = IDD_CAPTURE_VIDEO;
        mode = 50;
        break;
    // An unknown command keeps the id 0; if no maker is registered for it, the result is false.
    default: break;
    }
    CaptureDialogParameters parameters;
    parameters.command = int32_t(argument);
    TvCaptureServices& screen = GetTvCaptureServices();
    screen.DisableScreenSaver();
    const int result = RunCaptureDialog(dialogId, project, nullptr, parameters, mode);
    screen.EnableScreenSaver();
    return result == 1;
}

// Returns 1 after OK and 0 otherwise. Without a project or a maker it returns 0 before a dialog
// appears, so no question about recordings follows.
int RunCaptureDialog(UINT id, ProjektInfo* project, IUnknown* device, const CaptureDialogParameters& parameters,
                     int mode)
{
    if (!project)
        return 0;
    // The dialog object must live beyond DoModal, because both ways of ending read the recordings
    // from it.
    std::unique_ptr<CCaptureDlgBase> dialog = MakeCaptureDialog(id, device, parameters, mode);
    if (!dialog)
        return 0;
    dialog->SetProject(project);
    // The preview is judged against the bright main window.
    INT_PTR result = IDCANCEL;
    // The result starts as IDCANCEL and is written by the lambda; anything but IDOK, a failed
    // DoModal included, counts as cancelled.
    RunWithMainWindowBright([&] { result = dialog->DoModal(); });
    if (result == IDOK) {
        HandOverRecordings(*dialog, project);
        return 1;
    }
    KeepOrDeleteRecordings(*dialog);
    return 0;
}

// Inserts first the video files, then the sound, and only then cuts, scenes and chapters, since
// the later steps work on the objects the earlier ones made. True means that job and project were
// given, not that a file went in; the caller learns that from added.
bool AddRecordItemToArrangement(RecordItem* job, ProjektInfo* project, bool* added, uint32_t insertFlags,
                                bool extraFlag)
{
    if (!job || !project)
        return false;
    const DWORD flags = job->recordFlags;
    // Taken before the new files go in: it is the place where a separate sound file is inserted.
    int32_t position = GetVideoEnd(project);
    std::vector<PlayListEntry*> objects;
    std::string firstFile;
    // Both flags must be set; with just one of them the files keep the usual insert flags.
    const bool dvMpegWithSound = (flags & (CAPTURE_FLAG_SEPARATE_AUDIO | CAPTURE_FLAG_MPEG_FROM_DV)) ==
                                 (CAPTURE_FLAG_SEPARATE_AUDIO | CAPTURE_FLAG_MPEG_FROM_DV);
    const uint32_t fileInsertFlags = (dvMpegWithSound ? kRecordedDvMpegInsertFlags : kRecordedFileInsertFlags) |
                                     (extraFlag ? ADD_NO_REDRAW : 0) | insertFlags;
    for (POSITION p = job->PhysFiles().GetHeadPosition(); p;) {
        const CPhysFile& file = *job->PhysFiles().GetNext(p);
        if (file.path.empty())
            continue;
        // The first path counts even if its insert fails below; the sound file is later tied to
        // it.
        if (firstFile.empty())
            firstFile = file.path;
        // An old description file of the same name is removed before the insert, so its contents
        // cannot be taken for those of the new recording.
        const std::string description = MakeAvdFileName(file.path.c_str(), 1);
        if (FileExists(description.c_str()))
            RemoveFile(description.c_str(), false);
        PlayListEntry* object = AddFileToArrangement(file.path.c_str(), nullptr, 0, ENDLESS, project,
                                                     kInsertOptionsRecording, 1, 0, fileInsertFlags, -1);
        // A file that cannot be inserted is skipped, and the others still go in.
        if (!object)
            continue;
        if (object->ple_PI)
            object->ple_PI->pi_RecordingSourceValue = job->sourceValue;
        // MPEG made from DV gets the job's full description and is not marked as well, even if the
        // other flag is set.
        if (flags & CAPTURE_FLAG_MPEG_FROM_DV)
            FillDescriptionFromJob(job, object->ple_PI);
        else if (flags & CAPTURE_FLAG_MARK_DESCRIPTION)
            MarkDescription(job, object);
        if (added)
            *added = true;
        // Each physical file has its own marker list, so the markers go into that file's media
        // project.
        if (flags & (CAPTURE_FLAG_DEVICE_SCENES | CAPTURE_FLAG_SCENE_MARKERS))
            AddSceneMarkers(project, object->ple_PI, file);
        objects.push_back(object);
    }
    PlayListEntry* sound = nullptr;
    if (job->secondPath[0] && (flags & CAPTURE_FLAG_SEPARATE_AUDIO)) {
        sound = AddFileToArrangement(job->secondPath, nullptr, 1, position, project, kInsertOptionsRecording, 1, 0,
                                     kRecordedSoundInsertFlags, -1);
        if (sound) {
            // The sound may start later than asked for; the position follows it and never moves
            // back.
            position = std::max(position, sound->ple_StartZeit);
            // The link to the first video file is saved at once in the sound's project header, and
            // the flag tells that the path is filled.
            if (!firstFile.empty() && sound->ple_PI) {
                std::snprintf(sound->ple_PI->pi_ParentVideoFilePath, MODEL_NAME_LEN, "%s", firstFile.c_str());
                sound->ple_PI->pi_Flags |= PI_FLAG_PARENT_VIDEO;
                // The sound's project file keeps which video it belongs to.
                SaveWaveProjektHeader(sound->ple_PI);
            }
        }
    }
    // Needs objects on both sides. The last argument lets video that is longer than the sound be
    // shortened.
    if (!objects.empty() && sound)
        FitVideoObjectsToAudio(project, objects.data(), int(objects.size()), sound, &position, true);
    // The cut hands back a new list, which must replace the old one before starts and ends are
    // read below.
    if ((flags & CAPTURE_FLAG_REMOVE_COMMERCIALS) && !objects.empty())
        objects = CutCommercials(project, objects);
    // Read after the cut and before the split at scenes, so that chapters span the whole
    // recording. Front and back stand for the earliest and latest object; both values are 0 if
    // there are none.
    const int32_t firstStart = objects.empty() ? 0 : objects.front()->ple_StartZeit;
    const int32_t lastEnd = objects.empty() ? firstStart : objects.back()->ple_EndZeit;
    if (flags & (CAPTURE_FLAG_DEVICE_SCENES | CAPTURE_FLAG_SCENE_MARKERS | CAPTURE_FLAG_DETECT_SCENES)) {
        // The first condition tells whether scenes are to be detected or were, the second whether
        // they become takes. A split at the cuts follows only for imported scenes.
        SaveScenesAsTakes(project, objects,
                          (flags & (CAPTURE_FLAG_DETECT_SCENES | CAPTURE_FLAG_SCENE_MARKERS_DETECTED)) != 0,
                          (flags & (CAPTURE_FLAG_SCENES_AS_TAKES | CAPTURE_FLAG_IMPORT_SCENES)) != 0);
        if (flags & CAPTURE_FLAG_IMPORT_SCENES)
            GetVideoServices().SplitObjectsAtSceneCuts(project, objects.data(), int(objects.size()));
    }
    if (flags & CAPTURE_FLAG_CHAPTER_MARKERS)
        AddChapterMarkers(project, firstStart, lastEnd);
    return true;
}

// Copies what the job knows about its tape and times into the media's description record, and does
// nothing if no record can be had.
void FillDescriptionFromJob(RecordItem* job, ProjektInfo* media)
{
    if (!job || !media)
        return;
    // Must be read before DescriptionRecordOf, which may create the record. Only a newly made
    // record has its description file written here.
    const bool hadRecord = media->pi_ReaderFrameBuffer != nullptr;
    ReaderFrameBuffer* record = DescriptionRecordOf(media);
    if (!record)
        return;
    if (!hadRecord)
        (void)WriteVideoDescriptionFile(media, nullptr, nullptr);
    RecordingDescription& d = record->rfb_Recording;
    CopyTextField(d.videoPath, sizeof d.videoPath, job->filePath);
    d.start = job->start;
    d.end = job->end;
    record->rfb_ClassId = CLSID_DecoderDv;
    // One physical file gives 0x1; two or more add the bit 0x10 and give 0x11.
    d.flags = job->PhysFiles().GetCount() > 1 ? 0x11 : 0x1;
    d.captureFlags = job->recordFlags;
    // The job's texts replace the record's only where the job has one.
    const auto take = [](auto& field, const auto& text) {
        // The field arrives by reference as an array, so sizeof is its full size; with a pointer
        // it would be the pointer's size.
        if (text[0])
            CopyTextField(field, int32_t(sizeof field), text);
    };
    take(d.tapeLabel, job->text1);
    take(d.title, job->title);
    take(d.text2, job->text2);
    take(d.text3, job->text3);
    take(d.text4, job->text4);
    d.value = job->tail;
}

// Sets the first two marks of the media's description and writes its file if there is a video
// reader. The job is not used.
void MarkDescription(RecordItem*, PlayListEntry* object)
{
    if (!object)
        return;
    ProjektInfo* media = object->ple_PI;
    if (ReaderFrameBuffer* record = DescriptionRecordOf(media)) {
        record->rfb_Recording.marks[0] = 1;
        record->rfb_Recording.marks[1] = 1;
        if (media->pi_VideoReader)
            (void)WriteVideoDescriptionFile(media, nullptr, nullptr);
    }
    // Clears the low eight bits and keeps the rest, for example 0x1234 becomes 0x1200. This
    // happens even when the media has no record.
    object->ple_Flags &= ~0xFFu;
}

// Turns the scenes noted while recording into markers of the file's media project, then writes the
// description file and refreshes the views once for all of them.
void AddSceneMarkers(ProjektInfo* project, ProjektInfo* media, const CPhysFile& file)
{
    TracePrintf("4GB Split\n");
    if (!project || !media)
        return;
    for (POSITION p = file.markers.GetHeadPosition(); p;) {
        const SceneMarkerInfo* scene = file.markers.GetNext(p);
        SceneCutRecord record{};
        // The record is copied byte by byte, so a change to its size has to stop the build here.
        static_assert(sizeof record == sizeof scene->bytes);
        std::memcpy(&record, scene->bytes, sizeof record);
        int64_t milliseconds = 0;
        // The scene's time in milliseconds lies at byte 32 of the same block; memcpy reads it
        // without asking for alignment.
        std::memcpy(&milliseconds, scene->bytes + 32, sizeof milliseconds);
        // At 48000 samples a second a scene at 2000 ms falls on sample 96000, which is then
        // snapped to a video frame.
        const int32_t position = SnapToVideoFrame(
            project, int32_t(ProjektMillisecondsToSamples(project, double(milliseconds))), 0.5);
        TracePrintf("Scene at SamplePos %d\n", position);
        AddCallbackMarker(media, position, record);
    }
    (void)WriteVideoDescriptionFile(media, nullptr, nullptr);
    GetVideoServices().RefreshObjectMarkers(project);
    GetViewServices().DrawMarkersInViews(project);
}

// Generates chapters for one range by borrowing the project's start and end markers. Without
// defaults for the disc type the project is left unchanged.
void AddChapterMarkers(ProjektInfo* project, int32_t start, int32_t end)
{
    int32_t parameters[16] = {};
    if (!GetDiscServices().GetChapterMarkerDefaults(kChapterMarkerDiscType, parameters))
        return;
    parameters[4] = 1;
    parameters[6] = 1;
    // The old markers must be read before they are moved, as they are put back after the chapters
    // are made.
    const int32_t oldStart = GetStartMarkerPosition(project);
    const int32_t oldEnd = GetEndMarkerPosition(project);
    SetStartEndMarkers(project, start, end);
    GetDiscServices().GenerateChapterMarkersWith(project, parameters, kChapterMarkerDiscType);
    SetStartEndMarkers(project, oldStart, oldEnd);
}

// Translates stored option bits into capture flags: a word with 0x90 gives the video preview and
// device scene flags. Bits without a row in the table are ignored.
DWORD LoadCaptureOptions()
{
    const uint32_t options = GetSettingsServices().GetWord(SettingWord::FactorsFlags);
    DWORD flags = 0;
    for (const CaptureOptionBit& bit : kCaptureOptionBits)
        if (options & bit.optionBit)
            flags |= bit.captureFlag;
    return flags;
}

// Reads the word, changes only the table's bits and writes it back, so other options survive. With
// the video preview flag alone, 0x301 becomes 0x81: 0x100 and 0x200 go, 0x80 comes, 0x1 stays.
// Flags without a row are not kept.
void SaveCaptureOptions(DWORD flags)
{
    SettingsServices& settings = GetSettingsServices();
    uint32_t options = settings.GetWord(SettingWord::FactorsFlags);
    for (const CaptureOptionBit& bit : kCaptureOptionBits)
        options = (flags & bit.captureFlag) ? options | bit.optionBit : options & ~bit.optionBit;
    settings.SetWord(SettingWord::FactorsFlags, options);
}

// The latest end of an object with video on any track, or 0 without one. It is no pure query, as
// it updates the overlaps of each track before reading it.
int32_t GetVideoEnd(ProjektInfo* project)
{
    int32_t end = 0;
    for (SampleInfo* track : TracksOf(project)) {
        GetViewServices().UpdateTrackOverlaps(project, track);
        for (PlayListEntry* object : ObjectsOf(track))
            if (ProjectHoldsVideo(object))
                end = std::max(end, object->ple_EndZeit);
    }
    return end;
}

// Puts the video objects and their sound into one new group and, with adjust, shortens video that
// runs past the sound's length. Starts are not moved. The array must be in playing order, because
// the sound's length is used up object by object.
void FitVideoObjectsToAudio(ProjektInfo* project, PlayListEntry** objects, int count, PlayListEntry* audio,
                            int32_t* position, bool adjust)
{
    if (!project || !objects || count <= 0 || !audio)
        return;
    const int32_t group = NextFreeGroupNumber();
    int32_t soundLeft = audio->ple_EndZeit - audio->ple_StartZeit;
    int32_t end = audio->ple_StartZeit;
    for (int i = 0; i < count; ++i) {
        PlayListEntry* object = objects[i];
        int32_t length = object->ple_EndZeit - object->ple_StartZeit;
        // With 1000 samples of sound, videos of 600 and 700 become 600 and 400, and a third would
        // shrink to length 0. Without adjust only the group and the position change.
        if (adjust && length > soundLeft) {
            const int32_t cut = length - std::max(soundLeft, 0);
            object->ple_EndZeit -= cut;
            // The end in the source moves by the same amount as the end in the project, so the two
            // ranges stay in step.
            object->ple_EndSample -= cut;
            length -= cut;
        }
        soundLeft -= length;
        object->ple_Group = group;
        end = std::max(end, object->ple_EndZeit);
    }
    audio->ple_Group = group;
    // The caller's position is only ever raised, to the latest end of the objects or the sound's
    // start.
    if (position)
        *position = std::max(*position, end);
}
