/*
 * Brings a file into an arrangement as a change to an existing object or as new objects.
 * AddFileToArrangement sorts by type code: transitions and effect files alter the object found at
 * the position, project files insert their own objects, and the rest is read as a wave project and
 * placed. AddFileToProjekt hands that project to AddWaveProjektToArrangement through the shared
 * sb_CurrentWaveProjekt, so it has to be set right before placing. Positions are times on a
 * timeline but object indexes in a storyboard, and ENDLESS asks for an append. A null result means
 * there is no object to hand back, not that nothing changed.
 */
#include "editing/AddFile.h"

#include "editing/EditingServices.h"
#include "editing/FreeTrackSpace.h"
#include "editing/MovieFormat.h"
#include "editing/ObjectClipboard.h"
#include "editing/ObjectColors.h"
#include "editing/ProjectLookups.h"
#include "editing/VirtClip.h"
#include "editing/WaveProjektObjects.h"

#include "projectfiles/FileTypes.h"
#include "projectfiles/MediaProjects.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "video/JpxPictures.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "core/Rounding.h"
#include "core/UiSink.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/Markers.h"
#include "model/ObjectMoves.h"
#include "model/Groups.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "core/MainFrameServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "model/ObjectExtras.h"
#include "editing/EffectFileCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// Title material is read from its file before the editor shows it: a title
// effect file is applied whole, a preset or rich text read as the title.
void LoadInsertedTitle(PlayListEntry* title)
{
    // A title that already has its data is left alone, so its contents are not read a second time
    // over what is there.
    if (GetTitleData(title))
        return;
    const std::string path = title->ple_SourceFileName;
    if (EndsWithExtension(path.c_str(), ".tfx"))
        LoadTitleOrColorEffectFile(title, path.c_str(), false, false, MF_TITLE);
    else
        (void)GetTitleServices().LoadTitleFromFile(title);
}

constexpr int32_t kVideoStream = 45;
constexpr int32_t kProjectFile = 103;
constexpr int32_t kRecordingRequest = 117;
constexpr int32_t kAudioEffectFile = 200;
constexpr int32_t kVideoEffectFile = 201;
constexpr int32_t kTitleOrEffectFile = 202;
constexpr int32_t kAudioEffectWithCurves = 203;
constexpr int32_t kMinimumPictureSeconds = 5;
// Moves that leave an object's neighbours and group alone.
constexpr uint32_t kKeepNeighboursMove = 20;

bool IsTransitionCode(int32_t code) { return code == 104 || code == 204 || code == 206 || code == 207; }

// Null both when there is no SampleBase and when no wave is set, so callers need a single test.
ProjektInfo* CurrentWave() { return SampleBase ? SampleBase->sb_CurrentWaveProjekt : nullptr; }

void SetCurrentWave(ProjektInfo* wave)
{
    // Without a SampleBase the call has no effect; a placement that follows then finds no current
    // wave and returns null.
    if (SampleBase)
        SampleBase->sb_CurrentWaveProjekt = wave;
}

// Translates insert flags into loader flags. For insertFlags 0x200 and searchFlag 0 the result is
// LF_SHOW_ERRORS, LF_NO_VIDEO_COPY, 0x2000000 and LF_NO_REUSE together.
DWORD LoaderFlags(uint32_t insertFlags, int searchFlag)
{
    DWORD flags = LF_SHOW_ERRORS;
    if (insertFlags & ADD_NO_VIDEO_SOUND_SEARCH)
        flags |= LF_NO_VIDEO_COPY;
    if (insertFlags & 0x20000)
        flags |= 0x10000;
    if (insertFlags & 0x40000)
        flags |= 0x200;
    if (insertFlags & 0x200000)
        flags |= LF_PREVIEW;
    // This bit is passed on inverted, unlike the ones above: the loader gets 0x2000000 when the
    // caller has not set it.
    if (!(insertFlags & 0x2000000))
        flags |= 0x2000000;
    // searchFlag 0 also skips the search for an existing project in LoadFileAsWaveProjekt; this
    // bit carries the same choice into LoadProject.
    if (searchFlag == 0)
        flags |= LF_NO_REUSE;
    return flags;
}

// An arrangement counted in bars that holds no material with a tempo yet
// takes the tempo of the first such material; a position given for that
// material is moved so that it keeps its bar under the new tempo.
int32_t PositionAtMaterialTempo(ProjektInfo* vip, int32_t position, double materialTempo)
{
    constexpr int32_t kBarsAndBeats = 6;
    const double tempo = vip->pi_BPM;
    // Must run while pi_BPM still holds the old tempo and the new material is not yet counted, so
    // before SetProjektTempo and before the objects are created.
    if (vip->pi_TimeUnit != kBarsAndBeats || !IsValidTempo(tempo) || !IsValidTempo(materialTempo) ||
        tempo == materialTempo || CountTempoObjects(vip) != 0)
        return position;
    // A bar lasts longer at a lower tempo, so the position grows by old tempo over new: 96000 at
    // 120 BPM becomes 96000 * 120 / 100 = 115200 for material at 100 BPM. The product is formed in
    // double and cannot overflow an int32_t.
    return static_cast<int32_t>(std::lround(position * tempo / materialTempo));
}

// A transition needs a visual object that is neither an effect object nor an
// overlay with alpha.
bool TakesTransition(const PlayListEntry* o)
{
    return o && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VIDEO_PICTURE_TITLE_MASK) &&
           !(o->ple_SI->si_MediaFlags & MF_EFFECT) && !(o->ple_VideoFXFlags[0] & OVERLAY_ALPHA);
}

// Returns the object that took the transition, or null when there was no suitable target or the
// file could not be applied. The arrangement is marked as changed only on success.
PlayListEntry* ApplyTransition(ProjektInfo* vip, const char* path, int32_t trackIndex, int32_t position)
{
    if (position == ENDLESS)
        return nullptr;
    bool afterLast = false;
    PlayListEntry* target = FindObjectForEffectDrop(vip, position, trackIndex, &afterLast, 0);
    // On the time line a drop at the junction of two clips (snapped to the
    // edge, or a few pixels after it) means the pair meeting there: the
    // transition goes after the first of them.
    if (target && !IsStoryboard(vip)) {
        // Five pixels at the current zoom, so the tolerance looks the same at every scale: 200
        // samples per pixel give 1000. The max keeps the window at 5 or more when the view reports
        // zero.
        const int32_t window = 5 * std::max(1, GetViewServices().SamplesPerPixel(vip));
        PlayListEntry* previous = GetPrevTrackObject(target);
        // The previous object must reach the start of the target; across a gap there is no pair,
        // and the target stays. With a target starting at 48000, a window of 1000 and a drop at
        // 48600, the distance of 600 selects a previous object that ends at 48000.
        if (previous && position - target->ple_StartZeit < window && previous->ple_EndZeit >= target->ple_StartZeit)
            target = previous;
    }
    if (!TakesTransition(target))
        return nullptr;
    int32_t length = 0;
    if (!GetVideoServices().ApplyTransitionFile(target, path, &length))
        return nullptr;
    const int32_t second = vip->pi_Periods;
    // The cursor goes one second plus the transition's length before the end of the target, so
    // that playback leads into the transition: end 480000, second 48000 and length 96000 give
    // 336000. Near the start of the movie it stops at 0.
    LocatePlayCursor(vip, IsStoryboard(vip) ? 0 : std::max(0, target->ple_EndZeit - second - length));
    MarkProjektChanged(vip, __FILE__, __LINE__);
    return target;
}

PlayListEntry* ApplyEffectFile(ProjektInfo* vip, const char* path, int32_t code, int32_t trackIndex, int32_t position)
{
    bool afterLast = false;
    PlayListEntry* target = FindObjectForEffectDrop(vip, position, trackIndex, &afterLast, 0);
    // Code 201 needs a visual object; the two audio codes, 200 and 203, need one with sound.
    const uint32_t wanted = code == kVideoEffectFile ? MF_VIDEO_PICTURE_TITLE_MASK : MF_AUDIO_MASK;
    // The user is told here and the arrangement stays unmarked, since nothing has been altered
    // yet.
    if (!target || !target->ple_SI || !(target->ple_SI->si_MediaFlags & wanted)) {
        ShowMessageId(code == kVideoEffectFile ? 32787 : 32786, 0);
        return nullptr;
    }
    // Done before the load, because deleting these curves afterwards would also take away any that
    // the file had just put on the object.
    if (code == kAudioEffectWithCurves)
        for (int32_t id : {69, 70, 71})
            RubberDeleteCurve(target, id);
    if (!GetEditingServices().LoadEffectFileIntoObject(target, path))
        return nullptr;
    MarkProjektChanged(vip, __FILE__, __LINE__);
    if (code == kVideoEffectFile)
        GetAudioEngineServices().StopPlaying();
    return target;
}

// The objects an object file added where others lie (a title dropped on a
// photo) go down to the first tracks free under their span: they never
// cover, and so never hide, what was there.
void MoveClearOfOtherObjects(ProjektInfo* vip, const std::set<PlayListEntry*>& before)
{
    std::vector<PlayListEntry*> added;
    // The comparison is by address only, so an entry of the earlier set is never dereferenced,
    // even if its object has gone in the meantime.
    for (PlayListEntry* o : ObjectSetOf(vip))
        if (!before.count(o))
            added.push_back(o);
    if (added.empty())
        return;
    // The three values grow into the box around the added objects: earliest start, latest end and
    // topmost track. INT32_MAX lets the first object set the top.
    int32_t start = added.front()->ple_StartZeit, end = added.front()->ple_EndZeit, top = INT32_MAX;
    for (PlayListEntry* o : added) {
        start = std::min(start, o->ple_StartZeit);
        end = std::max(end, o->ple_EndZeit);
        top = std::min(top, GetTrackIndexOfObject(vip, o));
    }
    // One shift serves all added objects, so their layout among themselves is kept: with a shift
    // of 2, objects on tracks 2 and 3 go to 4 and 5. Zero means that they stay where they are.
    if (const int32_t down = ShiftToFreeTracks(vip, top, added, start, end))
        for (PlayListEntry* o : added)
            MoveObject(vip, 0, down, o, kKeepNeighboursMove);
}

// The objects of a project file: a movie is read on its own and its tracks
// copied in from the track at the position; an object file is read into the
// arrangement directly.
PlayListEntry* InsertProjectFile(ProjektInfo* vip, const char* path, int32_t trackIndex, int32_t position,
                                 uint32_t insertOptions, uint32_t flags2, uint32_t insertFlags)
{
    CProjectFileName name(path);
    GetAudioEngineServices().StopPlaying();
    PlayListEntry* first = nullptr;
    if (name.IsMovieFile(0) || name.IsMovieFileByContent()) {
        // The movie is a temporary project of this function. When it cannot be loaded, the
        // function leaves before the arrangement is touched or marked.
        ProjektInfo* movie = LoadProjectDefault(path, nullptr, 0, LO_UNATTENDED);
        if (!movie)
            return nullptr;
        // AddFileToArrangement passes ENDLESS for a storyboard, and the paste needs a real time.
        // The object file branch below hands ENDLESS on in its request instead.
        if (position == ENDLESS)
            position = GetDefaultAppendPosition(vip, trackIndex, insertFlags);
        const int32_t before = CountObjects(vip);
        const int32_t start = GetFirstObjectStart(movie);
        // The paste takes an offset, not a target time, so the movie's own lead is subtracted.
        // With its first object at 48000 and a position of 144000 the offset is 96000, which puts
        // that object at 144000. A negative start counts as 0.
        PasteClipboardTracks(vip, position - std::max(0, start), std::max(0, trackIndex), movie);
        // Without the count, an object that already lay at the position would be reported as the
        // inserted one after a paste that added nothing.
        if (CountObjects(vip) > before)
            first = FindObjectAtTimeOnTrack(vip, position, std::max(0, trackIndex));
        // The movie is closed once its tracks are pasted. The object returned was looked up in the
        // arrangement, not in the movie, so it does not depend on the closed project.
        CloseProjekt(movie);
    } else {
        ObjectFileRequest request;
        request.fileName = path;
        // The handle belongs to this function and is closed below whether or not LoadObjectFile
        // delivered an object.
        request.file = OpenFile(path, MMIO_READ, true);
        request.movie = vip;
        request.trackCounter = trackIndex;
        request.insertPosition = position;
        request.options = insertOptions;
        // The snapshot has to be taken before the load, since it is the only way
        // MoveClearOfOtherObjects can tell new objects from old ones.
        const std::set<PlayListEntry*> before = ObjectSetOf(vip);
        first = LoadObjectFile(request);
        if (request.file)
            CloseFile(request.file);
        if (position != ENDLESS)
            MoveClearOfOtherObjects(vip, before);
    }
    // The extra flags go to the returned object alone, not to the others that the file brought in.
    if (first)
        first->ple_Flags2 |= flags2;
    // A title file's title opens in the title editor unless the caller asks
    // not to; a title the editor removed gives no object.
    if (first && first->ple_SI && first->ple_SI->si_MediaFlags == MF_TITLE && !(insertFlags & ADD_NO_TITLE_EDITOR) &&
        !GetTitleServices().OpenTitleEditor(vip, first))
        first = nullptr;
    // Also reached with first null, because objects may have been inserted even if the editor then
    // dropped the title.
    MarkProjektChanged(vip, __FILE__, __LINE__);
    return first;
}

// A picture with a spoken comment: the wave file of the same name beside it
// goes on track 1, grouped with the picture, which lasts at least as long.
void AddSpokenComment(ProjektInfo* vip, PlayListEntry* picture, const char* path, const char* secondPath)
{
    // A null secondPath switches the comment off. The media flags must equal MF_PICTURE exactly,
    // so an object with further media bits does not qualify.
    if (!picture || !picture->ple_SI || picture->ple_SI->si_MediaFlags != MF_PICTURE || !secondPath ||
        !HasProjektView(vip) || !FileExists(SetFileExtensionString(secondPath, ".WAV").c_str()))
        return;
    const std::string wav = SetFileExtensionString(path, ".WAV");
    // This enters AddFileToArrangement again, with the wave file as both paths. The nesting ends
    // there, since the sound's object is not a picture and fails the test above.
    // IsInsertableFileType(40) is true, so a project that already exists for the wave file may be
    // used.
    PlayListEntry* sound = AddFileToArrangement(wav.c_str(), wav.c_str(), 1, picture->ple_StartZeit, vip,
                                                INSERT_OPTION_UPDATE_END, IsInsertableFileType(40), 0,
                                                AddedSoundInsertFlags(), -1);
    if (!sound)
        return;
    GetCompanionObjectColors(&sound->ple_FGColor, &sound->ple_BGColor);
    // At 48000 samples a second the minimum is 5 * 48000 = 240000. A comment of 144000 leaves the
    // picture at 240000, one of 384000 stretches it to 384000.
    const int32_t length = std::max(sound->ple_EndZeit - sound->ple_StartZeit,
                                    kMinimumPictureSeconds * vip->pi_Periods);
    picture->ple_EndZeit = picture->ple_StartZeit + length;
    picture->ple_TempEndZeit = picture->ple_EndZeit;
    PlayListEntry* pair[2] = {picture, sound};
    JoinObjectsInNewGroup(2, pair);
}

// The separately recorded sound of a video: its loaded project, else its
// file loaded now, else a file of its name beside the video. It plays the
// part the video uses, counted at the arrangement's rate (the sound's
// object adapts its rate to the arrangement's).
ProjektInfo* RecordedVideoSound(ProjektInfo* vip, const ProjektInfo* v)
{
    // An empty path gives null, and FindOrExtractVideoSound then goes on to its other sources.
    const char* recorded = v->pi_RecordedAudioFilePath;
    if (!recorded[0])
        return nullptr;
    ProjektInfo* sound = FindProjektByPath(recorded);
    // The candidates are tried in order until one loads. A file that exists but fails to load
    // leaves sound null, so the one beside the video still gets its turn.
    for (const std::string& path :
         {std::string(recorded), JoinPathString(v->pi_DirName, GetFileNameString(recorded).c_str())})
        if (!sound && FileExists(path.c_str()))
            sound = LoadProject(path.c_str(), LOAD_MODE_EDIT, vip, LF_SHOW_ERRORS, 0, 64, float(vip->pi_BPM), nullptr);
    // A path that leads back to the video's own project is no separate sound; accepting it would
    // pair the video with itself.
    if (!sound || sound == v)
        return nullptr;
    double scale = 1.0;
    // For a sound at 44100 in an arrangement at 48000 the scale is 0.91875, so a stored bound of
    // 96000 becomes 88200. If either rate is missing, the bounds are taken unscaled.
    if (sound->pi_Periods > 0 && vip->pi_Periods > 0)
        scale = double(sound->pi_Periods) / vip->pi_Periods;
    sound->RangeInfo.ri_Left = static_cast<int32_t>(std::lround(v->pi_RecordedAudioRange[0] * scale));
    sound->RangeInfo.ri_Right = static_cast<int32_t>(std::lround(v->pi_RecordedAudioRange[1] * scale));
    return sound;
}

// The sound of a video found apart from the video file: the recorded audio,
// a sample project found for the media file, or else the audio extracted
// into a new wave project. Only the recorded audio keeps a range of its own.
ProjektInfo* FindOrExtractVideoSound(ProjektInfo* vip, ProjektInfo* v, const std::string& path)
{
    ProjektInfo* sound = (v->pi_Flags & PI_FLAG_RECORDED_AUDIO) ? RecordedVideoSound(vip, v) : nullptr;
    if (!sound) {
        sound = FindHdpProjectForMediaFile(v->pi_SourceFileName[0] ? v->pi_SourceFileName : path.c_str(), nullptr,
                                           nullptr, false);
        // A project found by lookup may belong to another loaded file or to one that merely shares
        // the name. It is dropped here, so that the extraction below runs for this video.
        if (sound &&
            (IsWaveProjectOfOtherLoadedFile(path.c_str(), sound) || IsWaveProjectOfNamesakeFile(path.c_str(), sound)))
            sound = nullptr;
        // A result above 1 counts as failure whatever it left in sound, hence the reset.
        if (!sound && GetImportServices().ExtractVideoAudio(path.c_str(), vip, &sound) > 1)
            sound = nullptr;
        if (!sound || sound == v)
            return nullptr;
        // Set inside this branch only, because the recorded sound already carries the range that
        // RecordedVideoSound computed.
        sound->RangeInfo.ri_Left = 0;
        sound->RangeInfo.ri_Right = sound->pi_Size;
    }
    // Whichever source it came from, the sound is tied to its video by path and flag. A path
    // longer than the field is cut and stays terminated.
    std::snprintf(sound->pi_ParentVideoFilePath, sizeof sound->pi_ParentVideoFilePath, "%s", path.c_str());
    sound->pi_Flags |= PI_FLAG_PARENT_VIDEO;
    return sound;
}

// The sound of a video: the video file loaded as audio, else the sound found
// or extracted for it, placed on the next track and paired.
void PlaceVideoSound(ProjektInfo* vip, PlayListEntry* video, SampleInfo* videoTrack, uint32_t insertFlags)
{
    // The video object is already in place when this runs. If no sound is found or its object
    // cannot be created, the video remains as it is, without a partner.
    ProjektInfo* v = video->ple_PI;
    const std::string path = JoinPathString(v->pi_DirName, v->pi_FileName);
    const int32_t windowFlags = (insertFlags & 0x40000) ? 576 : 64;
    ProjektInfo* sound = LoadProject(path.c_str(), LOAD_MODE_EDIT, vip, LF_SHOW_ERRORS, 0, windowFlags,
                                     float(vip->pi_BPM), nullptr);
    // The loader may hand back the video's own project, as the path is the same. That and a
    // project without audio count as no sound.
    if (sound && sound != v && (sound->pi_MediaFlags & MF_AUDIO_MASK)) {
        sound->RangeInfo.ri_Left = 0;
        sound->RangeInfo.ri_Right = sound->pi_Size;
    } else {
        sound = FindOrExtractVideoSound(vip, v, path);
    }
    if (!sound)
        return;
    sound->pi_Flags |= PI_FLAG_KEEP_FILES | 0x4000;
    // InsertWaveProjektOnTrack is not given a project, so the sound has to replace the video as
    // the current wave before the call.
    SetCurrentWave(sound);
    const int32_t track = GetProjektTrackIndex(vip, videoTrack) + 1;
    ScrollTrackIntoView(vip, track);
    WaveObjectStyle style;
    // Only the loop bit is taken over from the video, and the source name below is the video's as
    // well, even when the sound was read from a different file.
    style.flags = video->ple_Flags & PLE_LOOP_INIT;
    style.sourceFile = video->ple_SourceFileName;
    PlayListEntry* s = InsertWaveProjektOnTrack(vip, video->ple_StartZeit, track, style, true);
    if (!s)
        return;
    // The old group is saved before the next line overwrites it with the number shared with the
    // video. Grouping waits until the sound's object exists, so a failed insert leaves the video's
    // group alone.
    s->ple_PrevGroup = s->ple_Group;
    video->ple_Group = s->ple_Group = FindFreeGroupNumber();
    video->ple_Flags |= PLE_REDRAW;
    // The sound takes over the video's selection state, so the pair is either selected or
    // unselected as a whole.
    s->ple_Flags |= PLE_REDRAW | (video->ple_Flags & PLE_SELECTED);
    PlayListEntry* videos[1] = {video};
    LinkPartnerObjects(vip, videos, 1, s, nullptr, true);
}

} // namespace

// Works by exclusion: a code not listed here, even an unknown one, counts as insertable. Its
// result also serves as the searchFlag for the spoken comment.
bool IsInsertableFileType(int32_t code)
{
    return !(code == 48 || code == 51 || code == 111 || code == kRecordingRequest || code == kTitleOrEffectFile);
}

// 0xA0 is ADD_NO_EXPLORER_MARKS (0x20) with ADD_KEEP_TITLE_TARGET (0x80); other files get the 0x20
// alone.
uint32_t GetStyleFileInsertFlags(const char* path) { return ClassifyEffectFilePath(path, false) == 2 ? 0xA0 : 0x20; }

PlayListEntry* FindObjectForEffectDrop(ProjektInfo* vip, int32_t position, int32_t trackIndex, bool* afterLast,
                                       uint32_t insertFlags)
{
    // Reset before any return, so a caller that passes the pointer can read it even after a null
    // result.
    if (afterLast)
        *afterLast = false;
    if (!vip)
        return nullptr;
    // All three bits of 0x98 must be set; 0x88, for one, does not pass. Position and track are
    // then ignored.
    if ((insertFlags & 8) && (insertFlags & 0x90) == 0x90)
        return GetFirstObjectAnyTrack(vip, nullptr);
    // From here on a storyboard position is an index into track 0 and trackIndex plays no part,
    // unless ADD_STORYBOARD_INDEX asks for the lookup by time and track.
    if (!IsStoryboard(vip) || (insertFlags & ADD_STORYBOARD_INDEX))
        return FindObjectAtTimeOnTrack(vip, position, trackIndex);
    SampleInfo* first = GetProjektTrackAt(vip, 0);
    if (!first || first->si_PlayListEntryCount == 0)
        return nullptr;
    PlayListEntry* head = GetFirstTrackObject(first);
    if (position <= 0 || (position == 1 && IsParkedObject(head)))
        return head;
    // An index past the end still yields an object, and afterLast tells the caller that the drop
    // lay behind it: with four entries, position 4 or more gives the last one.
    if (position >= first->si_PlayListEntryCount) {
        if (afterLast)
            *afterLast = true;
        return LastEntry<PlayListEntry>(&first->si_PlayListEntryList);
    }
    int32_t index = position;
    PlayListEntry* o = GetTrackObjectAt(first, &index);
    // A parked object is no target for a drop, so the next one stands in for it; that may be null
    // at the end of the track.
    return o && IsParkedObject(o) ? GetNextTrackObject(o) : o;
}

PlayListEntry* FindAudioObjectForEffectDrop(ProjektInfo* vip, int32_t position, int32_t trackIndex, bool* afterLast)
{
    PlayListEntry* o = FindObjectForEffectDrop(vip, position, trackIndex, afterLast, 0);
    // In a storyboard the index picks an object of track 0, which is exchanged here for one
    // overlapping it. The audio test comes last so that it judges the object finally chosen.
    if (o && IsStoryboard(vip))
        o = FindNextOverlappingObjectOnTrack(o, GetProjektTrackAt(vip, 0));
    return o && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_AUDIO_MASK) ? o : nullptr;
}

int32_t GetDefaultAppendPosition(ProjektInfo* vip, int32_t trackIndex, uint32_t insertFlags)
{
    if (!vip)
        return 0;
    // Material for a lower storyboard track starts together with the first object of track 0
    // instead of behind existing material. If the first object lies on another track or has no
    // real start, the normal append applies.
    if (IsStoryboard(vip) && trackIndex > 0) {
        SampleInfo* first = nullptr;
        PlayListEntry* o = GetFirstObjectAnyTrack(vip, &first);
        if (o && first == GetProjektTrackAt(vip, 0) && o->ple_StartZeit != ENDLESS)
            return o->ple_StartZeit;
    }
    int32_t end = GetTrackEndTime(GetProjektTrackAt(vip, trackIndex));
    // The later of track end and play cursor wins: 96000 and 144000 give 144000, while
    // ADD_NO_CURSOR keeps 96000. Snapping may still shift the result.
    if (!(insertFlags & ADD_NO_CURSOR))
        end = std::max(end, GetViewServices().GetPlayCursorPos(vip));
    return GetViewServices().SnapPositionInCurrentView(vip, end, 1.0, 6);
}

void GetCompanionObjectColors(uint32_t* foreground, uint32_t* background)
{
    // The stored colour and the last file name key are reset before the defaults are requested, so
    // the order matters. After a spoken comment the current wave is the sound just placed. Without
    // a wave the outputs keep their values, and with a null output pointer only the resets take
    // place.
    ProjektInfo* wave = CurrentWave();
    if (wave)
        wave->pi_Pako.pako_FG = 0xFFFFFFFF;
    SetLastLoadedFileNameKey(0);
    if (wave && foreground && background)
        GetObjectDefaultColors(wave, foreground, background);
}

PlayListEntry* AddFileToProjekt(ProjektInfo* wave, int32_t trackIndex, int32_t position, ProjektInfo* vip,
                                uint32_t insertOptions, uint32_t flags2, uint32_t insertFlags)
{
    SetCurrentWave(wave);
    AddWaveProjektRecord record;
    record.trackIndex = trackIndex;
    record.position = position;
    record.arrangement = vip;
    record.insertOptions = insertOptions;
    record.flags2 = flags2;
    record.insertFlags = insertFlags;
    return AddWaveProjektToArrangement(record);
}

PlayListEntry* AddWaveProjektToArrangement(const AddWaveProjektRecord& r)
{
    ProjektInfo* wave = CurrentWave();
    ProjektInfo* vip = r.arrangement ? r.arrangement : GetMainFrameServices().GetCurrentProject();
    // An arrangement without tracks has to be turned away here: the clamp below would get an upper
    // bound of -1 under its lower bound of 0, which std::clamp does not allow.
    if (!wave || !vip || vip->pi_SampleInfoCount == 0)
        return nullptr;
    int32_t track = std::clamp(r.trackIndex, 0, vip->pi_SampleInfoCount - 1);
    // The two adjustments may choose another track for the material, so the index is clamped again
    // after them. ADD_KEEP_TRACK holds the caller's track, apart from the first clamp.
    if (!(r.insertFlags & ADD_KEEP_TRACK)) {
        AdjustTrackForMedia(vip, &track, wave->pi_MediaFlags, false);
        AdjustTrackForEffectClass(vip, &track, wave->pi_SourceFileName);
        track = std::clamp(track, 0, vip->pi_SampleInfoCount - 1);
    }
    int32_t position = r.position;
    // The storyboard placement puts the object at its index afterwards; on
    // a timeline the position stands.
    if (IsStoryboard(vip) && !(r.insertFlags & ADD_KEEP_TRACK))
        position = ENDLESS;
    else if (position != ENDLESS) {
        if (wave->pi_MediaFlags & MF_AUDIO_MASK)
            position = PositionAtMaterialTempo(vip, position, GetAudioEngineServices().GetSampleTempo(wave));
        // Snapping follows the tempo conversion so that the converted position is the one aligned.
        // ADD_NO_CURSOR takes the lowest bit out of the snap mask, 95 to 94.
        position = GetViewServices().SnapPositionForTrack(vip, GetProjektTrackAt(vip, track), position,
                                                          (r.insertFlags & ADD_NO_CURSOR) ? 94u : 95u);
    }
    // Comes after the position has been converted, since PositionAtMaterialTempo has to see the
    // arrangement's old tempo.
    if ((wave->pi_MediaFlags & MF_AUDIO_MASK) && CountTempoObjects(vip) == 0) {
        const double tempo = GetAudioEngineServices().GetSampleTempo(wave);
        if (IsValidTempo(tempo) && std::fabs(tempo - 120.0) > 1e-6) {
            SetProjektTempo(vip, tempo, false, false);
            vip->pi_RasterOn = 1;
            vip->pi_SnapMode = 2;
        }
    }
    // The wave project may have been in use before and carry a partial range; resetting it places
    // the whole material.
    wave->RangeInfo.ri_Left = 0;
    wave->RangeInfo.ri_Right = wave->pi_Size;
    // An append resolves behind the material of the tracks the samples take.
    int32_t trackIndex = track;
    // The copy takes up any change the call makes to its track argument; the code below goes on
    // with track.
    GetAppendPosition(vip, &position, &trackIndex, wave, wave->pi_SampleInfoCount, nullptr, r.insertFlags);
    ScrollTrackIntoView(vip, track);
    WaveObjectStyle style;
    // PLE_NEW_OBJECT marks the object while it is being set up and is cleared near the end, once
    // titles and sound are dealt with.
    style.flags = IsLoopMaterial(wave) ? (PLE_LOOP_INIT | PLE_NEW_OBJECT) : PLE_NEW_OBJECT;
    style.flags2 = r.flags2;
    style.sourceFile = wave->pi_SourceFileName;
    style.insertOptions = r.insertOptions;
    AdjustMovieFormatToVideo(vip, wave, (r.insertFlags & ADD_ANSWER_YES) != 0, !(r.insertFlags & ADD_NO_FORMAT_ADAPT));
    PlayListEntry* h = CreateObjectsFromWaveProjekt(vip, position, track, style);
    if (h) {
        // Read after the tempo step above, so the object gets the tempo that the arrangement has
        // now.
        h->ple_BPM = float(vip->pi_BPM);
        // An object without a track counts as media 0 and matches none of the cases below.
        const uint32_t media = h->ple_SI ? h->ple_SI->si_MediaFlags : 0;
        if (media == MF_PICTURE) {
            // The old overlay kind is cleared before the new one is set, so that two kinds never
            // mix.
            h->ple_VideoFXFlags[0] = (h->ple_VideoFXFlags[0] & ~OVERLAY_KINDS) | OVERLAY_PLAIN;
        } else if (media & MF_VIDEO) {
            // The alpha overlay set here has a later effect: TakesTransition refuses such objects,
            // so a transition cannot be dropped on them.
            if (IsInSlideDirectory(wave) || IsEffectOverlayFile(h->ple_SourceFileName)) {
                h->ple_VideoFXFlags[0] = (h->ple_VideoFXFlags[0] & ~OVERLAY_KINDS) | OVERLAY_ALPHA;
                h->ple_Flags |= PLE_RESIZING;
            } else {
                h->ple_VideoFXFlags[0] = (h->ple_VideoFXFlags[0] & ~OVERLAY_KINDS) | OVERLAY_PLAIN;
            }
        }
        RefreshObjectJpxInfo(h);
        // Receives the caller's original position, since the local one may have become ENDLESS for
        // a storyboard, where the index is still needed.
        if (!(r.insertFlags & ADD_NO_REVEAL))
            RevealInsertedObject(vip, GetProjektTrackAt(vip, track), h, r.position);
        if (IsStoryboard(vip))
            GetViewServices().RefreshStoryboard(vip);
        if (!(r.insertFlags & ADD_NO_REDRAW)) {
            GetViewServices().RedrawArrangement(vip, 0);
            // The monitor shows the new material when it lies under the start marker.
            const int32_t marker = vip->RangeInfo.ri_Left;
            // The end is exclusive: for an object from 48000 to 96000 a marker at 48000 shows the
            // frame, one at 96000 does not.
            if (marker >= h->ple_StartZeit && marker < h->ple_EndZeit)
                GetVideoServices().ShowVideoFrameAt(vip, marker, false);
        }
        // The title has to be loaded before the editor opens. If the editor returns false, h
        // becomes null, so the code below no longer touches the object and the caller gets none.
        if (media == MF_TITLE)
            LoadInsertedTitle(h);
        if (media == MF_TITLE && !GetTitleServices().OpenTitleEditor(vip, h))
            h = nullptr;
        else if (media == MF_VIDEO && !(r.insertFlags & (ADD_NO_VIDEO_SOUND | ADD_NO_VIDEO_SOUND_SEARCH)))
            PlaceVideoSound(vip, h, GetProjektTrackAt(vip, track), r.insertFlags);
        if (h)
            h->ple_Flags &= ~PLE_NEW_OBJECT;
    }
    // Waits until the sound of a video is placed too, and also runs when no object was created.
    // The second redraw shows what changed after the first one.
    UpdateCrossfadeFlags(vip, false);
    if (!(r.insertFlags & ADD_NO_REDRAW))
        GetViewServices().RedrawArrangement(vip, 0);
    return h;
}

PlayListEntry* AddFileToArrangement(const char* path, const char* secondPath, int32_t trackIndex, int32_t position,
                                    ProjektInfo* vip, uint32_t insertOptions, int searchFlag, uint32_t flags2,
                                    uint32_t insertFlags, int channel)
{
    if (!path)
        return nullptr;
    if (!vip)
        vip = GetMainFrameServices().GetCurrentProject();
    if (!vip)
        return nullptr;
    // Only a timeline gets a real time here. In a storyboard ENDLESS stays and is treated
    // separately by each branch below.
    if (position == ENDLESS && !IsStoryboard(vip))
        position = GetDefaultAppendPosition(vip, trackIndex, insertFlags);
    CFileType type(path);
    const int32_t code = type.m_TypeCode;
    // A file of the video stream type is normally media; it takes the transition road only when
    // its path marks it as an overlay or as class 1.
    const bool slideOrPlugin = code == kVideoStream &&
                               (IsEffectOverlayFile(path) || ClassifyEffectFilePath(path, false) == 1);
    if (IsTransitionCode(code) || slideOrPlugin) {
        // An append names no object that could take the transition, so nothing is applied.
        if (position == ENDLESS)
            return nullptr;
        // Failure does not end the import here: an .S3D file gets a notice and stops, while other
        // files go on below and are read as media.
        if (PlayListEntry* applied = ApplyTransition(vip, path, trackIndex, position)) {
            // The later object moves in under the transition: the movie is shorter.
            if (!(insertFlags & ADD_NO_DISC_FILL))
                GetMainFrameServices().UpdateDiscFillLevel();
            return applied;
        }
        if (EndsWithExtension(path, ".S3D")) {
            const std::string text = LoadResString(6575);
            // The hideable notice is an optional service; where it is not set, the same text
            // appears in a plain message box.
            if (GetRequesterServices().ShowHideableNotice)
                GetRequesterServices().ShowHideableNotice(text.c_str(), 2719, "TEXT_DONT_SHOW_3D_SERIES_DROP_ERROR");
            else
                AskTwoButtons(text.c_str(), 2719, 0, MB_ICONINFORMATION);
            return nullptr;
        }
    }
    if (code == kAudioEffectFile || code == kVideoEffectFile || code == kAudioEffectWithCurves)
        return ApplyEffectFile(vip, path, code, trackIndex, position);
    if (code == kProjectFile || code == kTitleOrEffectFile) {
        // In a storyboard the position is an object index, not a time.
        if (IsStoryboard(vip))
            position = ENDLESS;
        else if (position != ENDLESS && !(insertFlags & ADD_NO_REDRAW))
            insertOptions |= INSERT_OPTION_REDRAW;
        return InsertProjectFile(vip, path, trackIndex, position, insertOptions, flags2, insertFlags);
    }
    MarkProjektChanged(vip, __FILE__, __LINE__);
    ProjektInfo* wave = ReadFileForArrangement(path, vip, searchFlag, insertFlags, channel);
    if (!wave)
        return nullptr;
    return PlaceReadFile(wave, path, secondPath, trackIndex, position, vip, insertOptions, flags2, insertFlags);
}

// Repeats the branch tests of AddFileToArrangement, so a new type code has to be entered in both.
// It judges by path alone: a transition or overlay gives false here even though
// AddFileToArrangement may still read it as media when no object takes it.
bool IsReadAsMediaFile(const char* path)
{
    if (!path)
        return false;
    const int32_t code = CFileType(path).m_TypeCode;
    const bool slideOrPlugin = code == kVideoStream &&
                               (IsEffectOverlayFile(path) || ClassifyEffectFilePath(path, false) == 1);
    return !(IsTransitionCode(code) || slideOrPlugin || code == kAudioEffectFile || code == kVideoEffectFile ||
             code == kAudioEffectWithCurves || code == kProjectFile || code == kTitleOrEffectFile);
}

ProjektInfo* ReadFileForArrangement(const char* path, ProjektInfo* vip, int searchFlag, uint32_t insertFlags,
                                    int channel)
{
    return LoadFileAsWaveProjekt(path, vip, searchFlag, channel, LoaderFlags(insertFlags, searchFlag));
}

PlayListEntry* PlaceReadFile(ProjektInfo* wave, const char* path, const char* secondPath, int32_t trackIndex,
                             int32_t position, ProjektInfo* vip, uint32_t insertOptions, uint32_t flags2,
                             uint32_t insertFlags)
{
    if (!wave || !vip)
        return nullptr;
    // Needed for callers that come here directly; after AddFileToArrangement a timeline position
    // is already resolved.
    if (position == ENDLESS && !IsStoryboard(vip))
        position = GetDefaultAppendPosition(vip, trackIndex, insertFlags);
    PlayListEntry* o = AddFileToProjekt(wave, trackIndex, position, vip, insertOptions, flags2, insertFlags);
    if (!(insertFlags & ADD_NO_DISC_FILL))
        GetMainFrameServices().UpdateDiscFillLevel();
    // Runs before the event below, so the picture has its final length and group when listeners
    // hear of it. The sound goes through this function itself, and its own Added event comes
    // first.
    AddSpokenComment(vip, o, path, secondPath);
    if (!(insertFlags & ADD_NO_EXPLORER_MARKS))
        GetExplorerServices().RefreshExplorerUsedFiles();
    if (o)
        NotifyObjectEvent(vip, o, ObjectEvent::Added);
    return o;
}

ProjektInfo* LoadFileAsWaveProjekt(const char* path, ProjektInfo* vip, int searchFlag, int channel, uint32_t loadFlags)
{
    if (!path)
        return nullptr;
    GetMonitorServices().ResetVideoMonitor();
    // A project that already exists for the file is preferred, but only if it is a wave project;
    // any other kind falls through to a fresh load.
    if (searchFlag) {
        char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
        SplitPath(path, folder, name);
        if (ProjektInfo* p = FindOrLoadProjektForFile(path, name, folder, ASK_WHEN_ON_CDROM, nullptr, 1,
                                                      LOAD_MODE_STANDALONE))
            if (p->pi_Kind == PROJEKT_KIND_WAVE)
                return p;
    }
    // Without an arrangement there is no tempo to pass on, so 120 is used.
    ProjektInfo* p = LoadProject(path, LOAD_MODE_EDIT, vip, loadFlags, 0, channel, vip ? float(vip->pi_BPM) : 120.0f,
                                 nullptr);
    return p && p->pi_Kind == PROJEKT_KIND_WAVE ? p : nullptr;
}

uint32_t AddedSoundInsertFlags()
{
    // With the program flag set the result is 0x1000 | 0x8000 = 0x9000.
    return 0x1000 | ((ProgramFlagWord(PROGRAM_FLAGS_FIRST) & 0x10000000) ? ADD_NO_VIDEO_SOUND : 0u);
}

uint32_t SeriesInsertFlags(uint32_t insertFlags)
{
    constexpr uint32_t kSeriesWithoutSound = 0x10000000; // [Factors] Flags
    // The caller's bits are kept and at most one is added: ADD_NO_DISC_FILL (0x400) becomes 0x8400
    // under the option.
    return insertFlags | ((ProgramOptionFlags() & kSeriesWithoutSound) ? ADD_NO_VIDEO_SOUND : 0u);
}

PlayListEntry* ImportFileAsBatchItem(const char* path, ProjektInfo* project)
{
    // The path is also given as secondPath, so a picture can bring its spoken comment along. The
    // search flag of 1 lets an existing project of the file be used.
    return AddFileToArrangement(path, path, 0, 0, project, 2, 1, 0, SeriesInsertFlags(ADD_NO_DISC_FILL), -1);
}
