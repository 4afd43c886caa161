/*
 * Turns the current wave project, held in SampleBase, into objects on the tracks of an arrangement
 * and works out which track and position suit them. InsertWaveProjektOnTrack first sees to it that
 * the wanted track exists, then passes on to CreateObjectsFromWaveProjekt, which puts the wave
 * project's samples on successive tracks. The searches for a track or a position don't insert
 * anything; they answer with a track, an index or a changed position, where ENDLESS as input asks
 * for the end of the existing objects. LinkPartnerObjects works on objects already placed and ties
 * a partner object to them by group and by the recorded-audio fields of their projects.
 */
#include "editing/WaveProjektObjects.h"

#include "editing/EditingServices.h"
#include "editing/ObjectColors.h"
#include "editing/ProjectLookups.h"
#include "editing/TrackInsertion.h"

#include "import/FileKinds.h"
#include "projectfiles/VideoDescription.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "core/UiSink.h"
#include "model/EffectValues.h"
#include "model/Groups.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "listeners/ViewServices.h"
#include "listeners/MusicServices.h"
#include "core/SettingsServices.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr int32_t kEffectOverlay = 77;
constexpr int32_t kAntiCropping = 84;
constexpr uint32_t kPictureAntiCropping = 0x80000; // arrangement video flags
constexpr uint32_t kVideoAntiCropping = 0x100000;
constexpr uint32_t kLoopProject = 0x800000;    // pi_Flags of loop audio
constexpr uint32_t kSoundPoolLoop = 0x800;     // ple_Flags2
constexpr uint32_t kNoOverlapObject = 0x10000; // ple_Flags2
constexpr uint32_t kSkippedTrack = 0x08;       // track state

bool HasTemplateLayout() { return IsTrackLayoutType(GetSettingsServices().GetTrackLayoutType()); }

int32_t SnapForTrack(ProjektInfo* arrangement, SampleInfo* track, int32_t position, uint32_t flags)
{
    return GetViewServices().SnapPositionForTrack(arrangement, track, position, flags);
}

// The source range of a wave project: its block when set, else the whole.
void SourceRangeOf(const ProjektInfo* wave, int32_t* from, int32_t* to)
{
    // A block may have been drawn from right to left, so its edges are put in order; the length to
    // - from is then not negative.
    const RangeInfoRecord& r = wave->RangeInfo;
    if (r.ri_Left != 0 || r.ri_Right != 0) {
        *from = std::min(r.ri_Left, r.ri_Right);
        *to = std::max(r.ri_Left, r.ri_Right);
    } else {
        *from = 0;
        *to = wave->pi_Size;
    }
}

// The tempo a folder name carries: its last run of three digits.
double TempoFromFolder(const ProjektInfo* wave)
{
    const char* dir = wave->pi_DirName;
    double tempo = -1;
    // The window moves on by one digit at a time and the last match wins: "Loops 95 110" gives
    // 110, while "1250" gives first 125, then 250, which is out of range and ends as 120. The
    // terminator is no digit, so the tests stop before reading past it.
    for (size_t i = 0; dir[i]; ++i)
        if (std::isdigit(static_cast<unsigned char>(dir[i])) && std::isdigit(static_cast<unsigned char>(dir[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(dir[i + 2])))
            tempo = (dir[i] - '0') * 100 + (dir[i + 1] - '0') * 10 + (dir[i + 2] - '0');
    if (tempo < 0)
        tempo = wave->pi_BPM;
    // Covers the project's own tempo as well: a pi_BPM of 0 becomes 120, so the caller can divide
    // by the result.
    return tempo < 10 || tempo > 200 ? 120.0 : tempo;
}

void ApplyDefaultFades(ProjektInfo* arrangement, PlayListEntry* o, int32_t rate)
{
    int32_t ms = 0;
    int8_t in = 0, out = 0;
    if (!GetSettingsServices().GetDefaultFades(arrangement, &ms, &in, &out))
        return;
    // Milliseconds become samples at the given rate: 100 ms at 48000 are 4800. The product is
    // formed in 64 bits because 48000 * 50000 already exceeds 32 bits.
    o->ple_StartOffset = o->ple_EndOffset = int32_t(int64_t(rate) * ms / 1000);
    o->ple_FadeInShape = in;
    o->ple_FadeOutShape = out;
    o->ple_Flags |= PLE_CROSSFADE_PREV;
}

// The rate factor that brings sound of the wave project's rate to the
// arrangement's: 1 for other material and for equal or unknown rates.
double RateAdaptionFactor(const ProjektInfo* arrangement, const ProjektInfo* wave, uint32_t media)
{
    if (!(media & MF_AUDIO_MASK) || wave->pi_Periods == arrangement->pi_Periods || wave->pi_Periods <= 0 ||
        arrangement->pi_Periods <= 0)
        return 1.0;
    // Above 1 when the wave has the higher rate: 48000 in a 44100 arrangement gives about 1.088.
    // Dividing a source length by it gives the length in the arrangement, here 44100 for 48000
    // samples.
    return double(wave->pi_Periods) / double(arrangement->pi_Periods);
}

// Builds the object for one sample without putting it on a track; inserting and locking are left
// to the caller. The source range is set first, then the raw length on the time line, then the
// rate and tempo factors, and last the fields that depend on the finished times and names. Returns
// null only when no entry could be created.
PlayListEntry* CreateObjectForSample(ProjektInfo* arrangement, ProjektInfo* wave, SampleInfo* sample, int32_t position,
                                     const WaveObjectStyle& style, COLORREF fg, COLORREF bg, int32_t group)
{
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    if (!o)
        return nullptr;
    int32_t from, to;
    SourceRangeOf(wave, &from, &to);
    o->ple_StartSample = from;
    o->ple_EndSample = to;
    o->ple_UpperBound = wave->RangeInfo.ri_FirstTrack;
    o->ple_LowerBound = wave->RangeInfo.ri_LastTrack;
    CopyTextField(o->ple_Name, 31, style.name ? style.name : wave->pi_FileName);
    o->ple_FGColor = fg;
    o->ple_BGColor = bg;
    o->ple_PI = wave;
    o->ple_SI = sample;
    // A movie saved with this object refers to the project's files: they
    // must outlive the project's closing.
    wave->pi_Flags |= PI_FLAG_KEEP_FILES;
    uint32_t flags = style.flags;
    // Material of free length has no natural end, so it is made a loop even if the style doesn't
    // ask for one, and its loop end is ENDLESS instead of the range's end.
    if (IsFreeLengthProjekt(wave))
        flags |= PLE_LOOP_INIT;
    o->ple_Flags |= flags;
    o->ple_Flags2 |= style.flags2;
    if (flags & PLE_LOOP_INIT) {
        o->ple_LoopStart = from;
        o->ple_LoopEnd = IsFreeLengthProjekt(wave) ? ENDLESS : to;
    }
    // The original values are copies of the range and loop, so they must be taken after the loop
    // fields are set above.
    o->ple_OrigStartSample = o->ple_StartSample;
    o->ple_OrigEndSample = o->ple_EndSample;
    o->ple_OrigLoopStart = o->ple_LoopStart;
    o->ple_OrigLoopEnd = o->ple_LoopEnd;
    o->ple_StartZeit = position;
    // The raw source length, one arrangement sample for each source sample; the factors below
    // start from this.
    o->ple_EndZeit = position + (to - from);

    const uint32_t media = sample->si_MediaFlags;
    EffectServices& tempo = GetEffectServices();
    // Sound of another rate is adapted to the arrangement's rate: played
    // sample for sample it would come out high or low and too short or
    // too long, and a cut at the arrangement's length would lose its end.
    if (const double factor = RateAdaptionFactor(arrangement, wave, media); factor != 1.0) {
        // The service is a function pointer that may be unset; the factor is then written straight
        // into the object's record. Either way it has to be stored before ApplyObjectTimeFactor
        // runs.
        if (tempo.SetPlayListEntryTSPSResParams)
            tempo.SetPlayListEntryTSPSResParams(o, factor, 1029);
        else
            o->ple_Tsps.ts_RateFactor = float(factor);
        ApplyObjectTimeFactor(arrangement, o, false);
    }
    if (media & (MF_AUDIO_MASK | MF_MIDI))
        MatchObjectTempoToProjekt(arrangement, o, true);
    // Used only while the tempo factor is still exactly 1, so a factor set by an earlier step is
    // kept.
    if ((media & MF_VIDEO) && (ProgramFlagWord(PROGRAM_FLAGS_FIRST) & PF1_TEMPO_FROM_FOLDER) &&
        o->ple_Tsps.ts_TempoFactor == 1.0f && arrangement->pi_BPM > 0) {
        // An arrangement at 120 with a folder tempo of 100 gives 1.2.
        const double factor = arrangement->pi_BPM / TempoFromFolder(wave);
        if (tempo.SetPlayListEntryTSPSResParams)
            tempo.SetPlayListEntryTSPSResParams(o, factor, 517);
        else
            o->ple_Tsps.ts_TempoFactor = float(factor);
        ApplyObjectTimeFactor(arrangement, o, false);
    }
    // Copied after the rate and tempo steps, so that it holds the end they leave behind.
    o->ple_TempEndZeit = o->ple_EndZeit;
    o->ple_Group = group;
    ApplyDefaultFades(arrangement, o, wave->pi_Periods);
    SetObjectSourceFileName(o, style.sourceFile);
    // Looks at the name stored in the object, so SetObjectSourceFileName must have run before. A
    // flag already given by the style spares the lookup.
    if (!(o->ple_Flags2 & kSoundPoolLoop) && GetMusicServices().IsSoundPoolLoop(o->ple_SourceFileName))
        o->ple_Flags2 |= kSoundPoolLoop;
    return o;
}

} // namespace

// False without an object or sample, whereas IsFreeLengthProjekt answers true for null.
bool IsFreeLengthObject(const PlayListEntry* o)
{
    return o && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_FREE_LENGTH_MASK);
}

bool IsFreeLengthProjekt(const ProjektInfo* wave) { return !wave || (wave->pi_MediaFlags & MF_FREE_LENGTH_MASK); }

void SetObjectSourceFileName(PlayListEntry* o, const char* name)
{
    if (o)
        CopyTextField(o->ple_SourceFileName, sizeof o->ple_SourceFileName, name ? name : "");
}

void SetObjectFieldMode(PlayListEntry* o)
{
    // Without the media information record of the import modules there is
    // no field order to take over: progressive.
    if (o)
        o->ple_Words[5] = 0;
}

// Puts the current wave project at the position, its first sample on the given track and the
// others on the tracks below. A negative index means the master track, which receives the first
// sample only. Nothing is checked for overlap here; InsertWaveProjektOnTrack does that beforehand.
// When the tracks run out, the remaining samples are not placed. Returns the last object created,
// or null after a message when the arrangement, track index or wave project doesn't fit.
PlayListEntry* CreateObjectsFromWaveProjekt(ProjektInfo* arrangement, int32_t position, int32_t trackIndex,
                                            const WaveObjectStyle& style)
{
    if (!arrangement)
        return nullptr;
    if (trackIndex >= arrangement->pi_SampleInfoCount) {
        ShowMessageId(1730, 0);
        return nullptr;
    }
    if (arrangement->pi_Kind != PROJEKT_KIND_VIP) {
        ShowMessageId(1600, 0);
        return nullptr;
    }
    ProjektInfo* wave = SampleBase ? SampleBase->sb_CurrentWaveProjekt : nullptr;
    if (!wave) {
        ShowMessageId(1496, 0);
        return nullptr;
    }
    COLORREF fg = style.foreground, bg = style.background;
    // This pair of colors stands for "not chosen"; any other pair from the style is used as it is.
    if (bg == DEFAULT_OBJECT_COLOR && fg == 0)
        GetObjectDefaultColors(wave, &fg, &bg);
    // Objects from several samples share one new group number; a single object gets 0, which
    // counts as ungrouped.
    const int32_t group = wave->pi_SampleInfoCount == 1 ? 0 : FindFreeGroupNumber();
    SampleInfo* track = trackIndex < 0 ? GetMasterTrack(arrangement) : GetProjektTrackAt(arrangement, trackIndex);
    PlayListEntry* last = nullptr;
    int32_t largestEnd = 0, firstTouched = std::max(0, trackIndex), lastTouched = firstTouched;
    for (SampleInfo* sample : TracksOf(wave)) {
        if (!track)
            break;
        PlayListEntry* o = CreateObjectForSample(arrangement, wave, sample, position, style, fg, bg, group);
        if (!o)
            return nullptr;
        // The object has to be on its track before GetTrackIndexOfObject below can look up its
        // index.
        InsertObjectSorted(o, track, true);
        track->si_RedrawTrack = 1;
        // One lock for each object that refers to the sample.
        LockSample(sample);
        GetPictureServices().InvalidateObjectFrameCache(o, 0);
        largestEnd = std::max(largestEnd, o->ple_EndZeit);
        lastTouched = std::max(lastTouched, GetTrackIndexOfObject(arrangement, o));
        if (style.insertOptions & INSERT_OPTION_UPDATE_END)
            UpdateProjektEndAndRange(arrangement, false, true, true);
        last = o;
        if (trackIndex < 0)
            break;
        track = NextEntry(track);
    }
    if (!last)
        return nullptr;
    const uint32_t media = last->ple_SI->si_MediaFlags;
    // Compared for equality, so only pure pictures come here; media with further bits go on to the
    // video test. The last object alone decides and receives the effects.
    if (media == MF_PICTURE) {
        if (arrangement->pi_VideoFlags & kPictureAntiCropping)
            SFXSetActive(last, kAntiCropping);
        SFXSetActive(last, kEffectOverlay);
    } else if (media & MF_VIDEO) {
        if (arrangement->pi_VideoFlags & kVideoAntiCropping)
            SFXSetActive(last, kAntiCropping);
        SetObjectFieldMode(last);
    }
    if (HasProjektView(arrangement) && (style.insertOptions & INSERT_OPTION_REDRAW)) {
        // An object beyond the arrangement's end changes more than its own tracks, so all is
        // redrawn; otherwise the touched tracks are enough.
        if (largestEnd > arrangement->pi_Size)
            GetViewServices().RedrawArrangement(arrangement, 0);
        else
            for (int32_t i = firstTouched; i <= lastTouched; ++i)
                GetViewServices().DrawTrackInViews(arrangement, i);
    }
    MarkProjektChanged(arrangement, __FILE__, __LINE__);
    return last;
}

// True when no object overlaps the half-open range from start to start + length. For start 1000
// and length 500, objects at 500..1000 and 1500..2000 leave it free, one at 1499..1600 does not.
// An index past the last track tests the last track; an arrangement without tracks counts as free.
bool IsTrackRangeFree(ProjektInfo* arrangement, int32_t trackIndex, int32_t start, int32_t length)
{
    if (!arrangement || arrangement->pi_SampleInfoCount == 0)
        return true;
    SampleInfo* track = GetProjektTrackAt(arrangement, std::min(trackIndex, arrangement->pi_SampleInfoCount - 1));
    if (!track)
        return true;
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_StartZeit < start + length && o->ple_EndZeit > start)
            return false;
    return true;
}

// Places the wave project without covering existing objects: if the place is taken, a new track is
// inserted at that index and the old one moves down. With useRange only the stretch the block will
// fill has to be free, otherwise the track from 0 to the arrangement's end. Negative indexes
// become 0, so the master track can't be reached this way.
PlayListEntry* InsertWaveProjektOnTrack(ProjektInfo* arrangement, int32_t position, int32_t trackIndex,
                                        const WaveObjectStyle& style, bool useRange)
{
    if (!arrangement)
        return nullptr;
    trackIndex = std::max(0, trackIndex);
    ProjektInfo* wave = SampleBase ? SampleBase->sb_CurrentWaveProjekt : nullptr;
    if (trackIndex < arrangement->pi_SampleInfoCount) {
        // The range's length as the arrangement plays it.
        const int32_t length = useRange && wave ? static_cast<int32_t>(std::lround(
                                                      std::abs(wave->RangeInfo.ri_Right - wave->RangeInfo.ri_Left) /
                                                      RateAdaptionFactor(arrangement, wave, wave->pi_MediaFlags)))
                                                : arrangement->pi_Size;
        if (!IsTrackRangeFree(arrangement, trackIndex, useRange ? position : 0, length)) {
            // The marked track is the one above the wanted place. Index 0 has none above it, which
            // is why it needs the option for inserting at the top.
            arrangement->RangeInfo.ri_FirstTrack = arrangement->RangeInfo.ri_LastTrack = trackIndex - 1;
            if (trackIndex == 0)
                InsertTracks(arrangement, INSERT_TRACKS_AT_TOP | INSERT_TRACKS_WIDEN_BANDS, 1);
            else
                InsertTracks(arrangement, INSERT_TRACKS_WIDEN_BANDS, 1);
        }
    }
    // Appends one track at a time until the index exists: index 4 in an arrangement of 2 tracks
    // adds 3. A failed insertion ends the loop and the whole call.
    while (trackIndex >= arrangement->pi_SampleInfoCount)
        if (!InsertTracks(arrangement, INSERT_TRACKS_APPEND | INSERT_TRACKS_WIDEN_BANDS, 1))
            return nullptr;
    // The caller's style is constant, so a copy carries the options; whatever insertOptions the
    // caller set is replaced.
    WaveObjectStyle placed = style;
    placed.insertOptions = 0xEF;
    return CreateObjectsFromWaveProjekt(arrangement, position, trackIndex, placed);
}

// Gives 1 for a file in the border directory, 2 for a style file or a file with a style companion
// beside it, and 0 for others or a null path. The border test comes first, so a style file in that
// directory is still 1.
int ClassifyEffectFilePath(const char* path, bool border)
{
    if (!path)
        return 0;
    // An empty directory must be ruled out, since an empty search text is found in every path.
    if (border && SampleBase && SampleBase->ssb_BorderDirectory[0] &&
        strcasestr(path, SampleBase->ssb_BorderDirectory) != nullptr)
        return 1;
    const bool style = EndsWithExtension(path, ".CFX") || EndsWithExtension(path, ".TFX");
    if (style)
        return 2;
    // This looks on disk: "clip.avi" counts as 2 when "clip.cfx" or "clip.voz" lies in the same
    // folder.
    for (const char* companion : {".cfx", ".voz"})
        if (FileExists(SetFileExtensionString(path, companion).c_str()))
            return 2;
    return 0;
}

// Chooses by file type first: the listed codes give track 0 or 2, everything else 4. In a
// storyboard or template layout the effect class then overrides this. The result may lie beyond
// the arrangement's last track; GetDefaultTrackForFile limits it.
int32_t GetDefaultTrackByType(ProjektInfo* arrangement, const char* path)
{
    int32_t code = GetImportFileType(path, __FILE__, __LINE__);
    // These two extensions set the code themselves, whatever the import check answered.
    if (EndsWithExtension(path, ".VFX"))
        code = 201;
    else if (EndsWithExtension(path, ".TAK"))
        code = 111;
    int32_t track = 4;
    switch (code) {
    case 45:
    case 51:
    case 103:
    case 104:
    case 200:
    case 201:
    case 203:
    case 204:
    case 206:
    case 207: track = 0; break;
    case 111:
    case 202: track = 2; break;
    default: break;
    }
    if (IsStoryboard(arrangement) || HasTemplateLayout()) {
        const int cls = ClassifyEffectFilePath(path, true);
        if (cls == 1)
            track = 1;
        else if (cls == 2)
            track = 0;
    }
    return track;
}

int32_t GetDefaultTrackForFileByLayout(ProjektInfo* arrangement, const char* path)
{
    if (!HasTemplateLayout())
        return 0;
    const int32_t track = GetDefaultTrackByType(arrangement, path);
    // Track 0 is lifted to 1 here, so with a template layout the result lies between 1 and 4,
    // while 0 means there is none.
    return track == 3 ? 2 : std::clamp(track, 1, 4);
}

int32_t GetDefaultTrackForFile(ProjektInfo* arrangement, const char* path)
{
    // Without tracks the limit at the end would have an upper bound of -1, below its lower bound,
    // which std::clamp doesn't allow.
    if (!arrangement || arrangement->pi_SampleInfoCount == 0)
        return 0;
    int32_t track = 0;
    if (GetSettingsServices().GetTrackLayoutType() == 0) {
        SampleInfo* found = FindTrackForFile(arrangement, path, -1, -1, nullptr);
        track = found ? GetProjektTrackIndex(arrangement, found) : 0;
    } else {
        track = GetDefaultTrackByType(arrangement, path);
    }
    // A default of 4 in an arrangement of 2 tracks becomes 1, the last one.
    return std::clamp(track, 0, arrangement->pi_SampleInfoCount - 1);
}

// Corrects a track index in place to suit the media. The tests run in order, so media with both
// sound and video bits is treated as sound and kept within 1..4. Media that matches none of them
// keeps its track.
void AdjustTrackForMedia(ProjektInfo*, int32_t* track, uint32_t media, bool force)
{
    if (!track || (!HasTemplateLayout() && !force))
        return;
    if (HasTemplateLayout() && *track == 3)
        *track = 2;
    if (media & (MF_AUDIO_MASK | MF_MIDI))
        *track = std::clamp(*track, 1, 4);
    else if (media & (MF_VIDEO | MF_PICTURE))
        *track = 0;
    else if (media & MF_TITLE)
        *track = 2;
    else if (media & MF_EFFECT)
        *track = 0;
}

// Moves only files of class 1 or 2; for class 0 the index stays as the caller set it.
void AdjustTrackForEffectClass(ProjektInfo* arrangement, int32_t* track, const char* path)
{
    if (!track || !(IsStoryboard(arrangement) || HasTemplateLayout()))
        return;
    const int cls = ClassifyEffectFilePath(path, true);
    if (cls == 1)
        *track = 1;
    else if (cls == 2)
        *track = 0;
}

// Looks for a track already used by the folder, then for an empty one; null when there is neither.
// Both passes start behind `after`, so a caller can pass the last result to get the next
// candidate. Passing -1 for both start and end skips the test for room.
SampleInfo* FindTrackForFolder(ProjektInfo* arrangement, const char* folder, int32_t start, int32_t end,
                               SampleInfo* after)
{
    if (!arrangement)
        return nullptr;
    const bool withPositions = !(start == -1 && end == -1);
    bool passed = after == nullptr;
    for (SampleInfo* t : TracksOf(arrangement)) {
        if (!passed) {
            passed = t == after;
            continue;
        }
        if (t->si_Flags & kSkippedTrack)
            continue;
        // The first object alone stands for its track. Both folder names get a closing slash and
        // case is ignored, so the two spellings of one folder match.
        PlayListEntry* first = GetFirstTrackObject(t);
        if (!first || !first->ple_PI ||
            strcasecmp(WithTrailingSlash(first->ple_PI->pi_DirName).c_str(),
                       WithTrailingSlash(folder ? folder : "").c_str()) != 0)
            continue;
        if (!withPositions)
            return t;
        PlayListEntry* touching = nullptr;
        bool usable = true;
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_EndZeit > start && o->ple_StartZeit < end) {
                if (o->ple_EndZeit - start <= 5 && o->ple_StartZeit >= end - 5 - (end - start))
                    touching = o;
                else
                    usable = false;
            }
        if (!usable)
            continue;
        // The shift is negative: an object ending at 1003 with start at 1000 moves by -3 and then
        // ends exactly at start. A search with positions can therefore change the arrangement.
        if (touching)
            ShiftObjectInTime(touching, start - touching->ple_EndZeit, arrangement);
        return t;
    }
    // Else the first track after `after` that is empty or holds only one
    // hidden helper object, which leaves any range free.
    passed = after == nullptr;
    for (SampleInfo* t : TracksOf(arrangement)) {
        if (!passed) {
            passed = t == after;
            continue;
        }
        PlayListEntry* first = GetFirstTrackObject(t);
        if (!first || (t->si_PlayListEntryCount == 1 && (first->ple_Flags & PLE_HIDDEN)))
            return t;
    }
    return nullptr;
}

SampleInfo* FindTrackForFile(ProjektInfo* arrangement, const char* path, int32_t start, int32_t end, SampleInfo* after)
{
    return FindTrackForFolder(arrangement, GetDirectoryString(path ? path : "").c_str(), start, end, after);
}

// Replaces a position of ENDLESS by the end of the last visible object on the tracks needed,
// leaving out `ignore`. Any other position is kept and the result is 0. With an object ending at
// 90000 and the play cursor at 120000 the answer is 120000, or 90000 with INSERT_FLAG_NO_CURSOR,
// before snapping.
int GetAppendPosition(ProjektInfo* arrangement, int32_t* position, int32_t* trackIndex, ProjektInfo* wave,
                      int32_t tracksNeeded, PlayListEntry* ignore, uint32_t insertFlags)
{
    (void)wave;
    if (!arrangement || !position || !trackIndex || *position != ENDLESS)
        return 0;
    int32_t end = 0;
    SampleInfo* first = GetProjektTrackAt(arrangement, *trackIndex);
    SampleInfo* t = first;
    for (int32_t i = 0; i < std::max(1, tracksNeeded) && t; ++i, t = NextEntry(t))
        for (PlayListEntry* o = LastEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = PrevEntry(o))
            if (o != ignore && !(o->ple_Flags & PLE_HIDDEN)) {
                end = std::max(end, o->ple_EndZeit);
                // Searching from the back, the first object that counts settles this track.
                break;
            }
    const uint32_t snapFlags = (arrangement->pi_TimeUnit == 3 || arrangement->pi_TimeUnit == 20) ? 64 : 0;
    end = SnapForTrack(arrangement, first, end, snapFlags);
    if (!(insertFlags & INSERT_FLAG_NO_CURSOR)) {
        const int32_t cursor = SnapForTrack(arrangement, first, PlayCursor(arrangement), snapFlags);
        end = std::max(end, cursor);
    }
    *position = end;
    return 1;
}

// Moves a block's track and position to where it fits. The track is limited so that all its tracks
// exist: 3 tracks wanted at index 3 of 4 start at index 1. The result tells whether anything was
// changed, not whether room was found.
bool FindFreeRangeOnTracks(ProjektInfo* arrangement, const TrackBlock& block, int32_t* trackIndex, int32_t* position)
{
    if (!arrangement || !trackIndex || !position)
        return false;
    const int32_t oldTrack = *trackIndex, oldPosition = *position;
    *trackIndex = std::max(0, std::min(*trackIndex, arrangement->pi_SampleInfoCount - block.trackCount));
    const int32_t length = block.end - block.start;
    // Visits the objects on the block's tracks until the visitor returns true, and reports whether
    // one did.
    auto tracks = [&](auto visit) {
        SampleInfo* t = GetProjektTrackAt(arrangement, *trackIndex);
        for (int32_t i = 0; i < block.trackCount && t; ++i, t = NextEntry(t))
            for (PlayListEntry* o : ObjectsOf(t))
                if (visit(o))
                    return true;
        return false;
    };
    if (*position == ENDLESS) {
        int32_t end = 0;
        // This visitor always returns false so that every object is seen and the largest end is
        // found.
        tracks([&](PlayListEntry* o) {
            end = std::max(end, o->ple_EndZeit);
            return false;
        });
        *position = end;
    } else {
        // Each hit moves the position to the object's end and starts again from the first track,
        // because the new place may collide with an object already passed. With length 50 at 100,
        // an object at 120..200 moves the block to 200.
        for (bool moved = true; moved;)
            moved = tracks([&](PlayListEntry* o) {
                const int32_t p = *position;
                const bool inWay = (o->ple_StartZeit >= p && o->ple_StartZeit < p + length) ||
                                   (o->ple_EndZeit > p && o->ple_EndZeit <= p + length);
                if (inWay)
                    *position = o->ple_EndZeit;
                return inWay;
            });
    }
    return *trackIndex != oldTrack || *position != oldPosition;
}

// Video is never loop material, even if it has sound; plain audio needs the project's loop flag. A
// null project is answered by the first test, which the lines after it rely on.
bool IsLoopMaterial(ProjektInfo* wave)
{
    if (IsFreeLengthProjekt(wave))
        return true;
    if (wave->pi_MediaFlags & MF_VIDEO)
        return false;
    if (wave->pi_MediaFlags & MF_AUDIO_MASK)
        return (wave->pi_Flags & kLoopProject) != 0;
    return true;
}

bool IsInSlideDirectory(const ProjektInfo* wave)
{
    const char* slides = (GetSettingsServices().GetSlideFolder ? GetSettingsServices().GetSlideFolder()
                                                               : static_cast<const char*>(nullptr));
    // An empty folder name has to be excluded, as it would be found in any directory.
    return wave && slides && *slides && strcasestr(wave->pi_DirName, slides) != nullptr;
}

bool IsEffectOverlayFile(const char* path)
{
    if (!path)
        return false;
    const char* slides = (GetSettingsServices().GetSlideFolder ? GetSettingsServices().GetSlideFolder()
                                                               : static_cast<const char*>(nullptr));
    // The folder's last character is left out of the comparison, so a closing separator need not
    // be present in the path. The length test keeps at least one character to compare; with none,
    // every path would match.
    if (slides && std::strlen(slides) > 1 && strncasecmp(path, slides, std::strlen(slides) - 1) == 0)
        return true;
    if (std::strstr(path, "\\Plugins") && GetVideoServices().HasAnyVfxPluginsFolder())
        return true;
    return GetOverlayKindForFileName(path) == OVERLAY_ALPHA;
}

// Scrolls down only: the shown range stays as it is for any index before its end. With tracks 2 to
// 6 shown, the end not included, index 8 of 20 gives 5 to 9.
void ScrollTrackIntoView(ProjektInfo* arrangement, int32_t trackIndex)
{
    if (!arrangement)
        return;
    int32_t& first = arrangement->pi_ShownTracks[0][0];
    int32_t& end = arrangement->pi_ShownTracks[0][1];
    if (trackIndex < end)
        return;
    // Taken before the end changes, so that the number of shown tracks is kept.
    const int32_t size = end - first;
    end = std::min(trackIndex + 1, arrangement->pi_SampleInfoCount);
    first = std::max(0, end - size);
    GetViewServices().ResetAndRefreshViews(arrangement);
}

void RevealInsertedObject(ProjektInfo* arrangement, SampleInfo*, PlayListEntry* object, int32_t requested)
{
    if (!arrangement || !object || !HasProjektView(arrangement))
        return;
    ViewServices& s = GetViewServices();
    if (IsStoryboard(arrangement)) {
        s.ScrollStoryboardToObject(arrangement, object);
        return;
    }
    if (requested == ENDLESS)
        GetViewServices().ZoomToProject(arrangement);
    // Read after the possible zoom to the project, so the width test below uses the scale now in
    // force.
    const int32_t perPixel = s.SamplesPerPixel(arrangement);
    ProjektInfo* wave = SampleBase ? SampleBase->sb_CurrentWaveProjekt : nullptr;
    // A wave narrower than 25 pixels is hard to see: 44100 samples at 2000 per pixel are 22, so
    // the view zooms to ten times its length, 441000 samples. The product is formed in 64 bits and
    // capped to stay within range.
    if (perPixel > 0 && wave && wave->pi_Size / perPixel < 25) {
        const int64_t span = std::min<int64_t>(int64_t(wave->pi_Size) * 10, int64_t(1) << 30);
        s.ZoomViewToRange(arrangement, object->ple_StartZeit, int32_t(object->ple_StartZeit + span));
    }
}

// Ties a partner object, such as the sound, to one or more objects. With trim, both sides are
// first cut to the shorter length; then the partner is split at the objects' starts and each pair
// gets its own group. Finally the objects' projects note the partner's file and range. Returns 0
// only for missing arguments; a description file that can't be written is merely traced.
int LinkPartnerObjects(ProjektInfo* arrangement, PlayListEntry** objects, int32_t count, PlayListEntry* partner,
                       int32_t* end, bool trim)
{
    if (!arrangement || !objects || count <= 0 || !partner || !objects[0])
        return 0;
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += objects[i]->ple_EndZeit - objects[i]->ple_StartZeit;
    const int32_t used = std::min(partner->ple_EndZeit - partner->ple_StartZeit, total);
    // The lengths are summed and counted from the first object's start, so the objects are
    // expected in time order and without gaps.
    const int32_t usedEnd = objects[0]->ple_StartZeit + used;
    if (trim) {
        for (int32_t i = 0; i < count; ++i) {
            PlayListEntry* o = objects[i];
            if (o->ple_EndZeit <= usedEnd)
                continue;
            // For objects at 0..1000 and 1000..2000 and a partner of 1500, usedEnd is 1500 and the
            // second object loses 500.
            const int32_t cut = o->ple_EndZeit - usedEnd;
            o->ple_EndZeit = usedEnd;
            o->ple_EndSample -= cut;
            o->ple_OrigEndSample = o->ple_EndSample;
            o->ple_TempEndZeit = usedEnd;
            if (o->ple_Flags & PLE_LOOP_INIT) {
                o->ple_LoopEnd = o->ple_EndSample;
                o->ple_OrigLoopEnd = o->ple_OrigEndSample;
            }
            o->ple_Flags |= PLE_REDRAW;
            for (int32_t j = i + 1; j < count; ++j)
                if (SampleInfo* track = FindTrackOfObject(objects[j]))
                    RemovePlayListEntry(track, objects[j]);
            // The objects behind the cut were just taken off their tracks; the smaller count keeps
            // the steps below from touching them.
            count = i + 1;
            break;
        }
        if (partner->ple_EndZeit != usedEnd) {
            partner->ple_EndSample += usedEnd - partner->ple_EndZeit;
            partner->ple_EndZeit = usedEnd;
            partner->ple_TempEndZeit = usedEnd;
            // The partner's rate relative to the first object's, or 1 when either project is
            // missing or the object's rate is unknown.
            const double ratio = partner->ple_PI && objects[0]->ple_PI && objects[0]->ple_PI->pi_Periods > 0
                                     ? double(partner->ple_PI->pi_Periods) / double(objects[0]->ple_PI->pi_Periods)
                                     : 1.0;
            ComputeOrigEndSample(arrangement, partner, ratio);
            partner->ple_Flags |= PLE_REDRAW;
        }
    }
    PlayListEntry* piece = partner;
    // Trimming may have brought the count down to 1. An existing group is then extended to the
    // other side, and the object's group wins when both have one.
    if (count == 1) {
        if (objects[0]->ple_Group == 0 && partner->ple_Group == 0)
            objects[0]->ple_Group = partner->ple_Group = FindFreeGroupNumber();
        else if (objects[0]->ple_Group == 0)
            objects[0]->ple_Group = partner->ple_Group;
        else
            partner->ple_Group = objects[0]->ple_Group;
    } else {
        for (int32_t i = 0; i < count; ++i) {
            if (i > 0) {
                PlayListEntry* next = SplitObjectAt(piece, objects[i]->ple_StartZeit);
                if (next)
                    piece = next;
            }
            piece->ple_Group = objects[i]->ple_Group = FindFreeGroupNumber();
        }
    }
    for (int32_t i = 0; i < count; ++i)
        if (ProjektInfo* video = objects[i]->ple_PI) {
            ProjektInfo* sound = partner->ple_PI;
            if (sound && EndsWithExtension(sound->pi_OriginalFileNameForHDP, ".WAV")) {
                CopyTextField(video->pi_RecordedAudioFilePath, MODEL_NAME_LEN,
                              JoinPathString(sound->pi_DirName, sound->pi_FileName).c_str());
                video->pi_Flags |= PI_FLAG_RECORDED_AUDIO;
            } else {
                video->pi_RecordedAudioFilePath[0] = 0;
            }
            video->pi_RecordedAudioRange[0] = partner->ple_StartSample;
            video->pi_RecordedAudioRange[1] = partner->ple_EndSample;
            // The video's description file keeps the link for the next load.
            if (WriteVideoDescriptionFile(video, nullptr, nullptr) != MMSYSERR_NOERROR)
                TracePrintf("LinkPartnerObjects: the description file of %s was not written\n", video->pi_FileName);
        }
    // The end of the last piece, after any trimming and splitting.
    if (end)
        *end = piece->ple_EndZeit;
    return 1;
}
