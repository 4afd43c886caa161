/*
 * Cuts, deletes, shuffles, repeats and resizes the objects on the run track and fits their ends to
 * the beats or sound starts of the music track. The steps share the StyleRunState, which holds the
 * project, the planned lengths and the music-fit state, and they pass decisions on through marks
 * in ple_StyleFlags. When a length changes, the object's audio is adjusted with it and what lies
 * behind is moved. FitObjectsToMusic drives the picture repeats and two alternative fitting loops,
 * then marks what was fitted; FitObjectLength skips marked objects and handles a single one,
 * appending music when the run outlasts it. Positions in music are local to the played object, and
 * a time factor converts them to source positions for marker and onset searches.
 */
#include "stylewizard/StyleObjectSteps.h"

#include "audio/ShellServices.h"
#include "audio/EffectServices.h"
#include "audio/Mixer.h"
#include "core/Messages.h"
#include "import/ImportInterfaces.h"
#include "listeners/AudioEngineServices.h"
#include "model/DocumentServices.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/TimeFormats.h"
#include "model/Undo.h"
#include "model/Curves.h"
#include "model/Groups.h"
#include "model/ObjectMoves.h"
#include "pictures/ImageInfo.h"
#include "stylewizard/StyleMusic.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StylePlacement.h"
#include "stylewizard/StyleObjectKeeping.h"
#include "tempo/SoundOnsets.h"
#include "listeners/ViewServices.h"
#include "stylewizard/StyleQueries.h"
#include "video/ReaderFrames.h"
#include "video/SceneCutMarkers.h"
#include "video/SourceFrames.h"
#include "video/TransitionInfo.h"
#include "video/TransitionServices.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kPlainCut = 0;
constexpr uint32_t kMusicTimeFactorFlags = 1024;
constexpr int32_t kMinSceneSeconds = 5;
constexpr UINT IDS_DELETING_VIDEOS = 3592;
constexpr UINT IDS_MIXING_OBJECTS = 3593;

int32_t Snap(ProjektInfo* project, int32_t position)
{
    return GetViewServices().SnapPositionInCurrentView(project, position, 0.5, 6);
}

// One matching bit of the mask is enough. An object without sample info matches no mask, so
// callers need not test ple_SI themselves.
bool HasMediaFlags(const PlayListEntry* o, uint32_t mask) { return o->ple_SI && (o->ple_SI->si_MediaFlags & mask); }

void ShowStepText(StyleRunState& run, UINT id) { run.vsw_StatusText = LoadResString(id); }

// The finished mark means that an object has had its turn in a random draw. Deleting, shuffling
// and picture repeats all use the same bit, so each must clear it when done, or the next step
// would find those objects already used up.
void ClearFinishedMarks(ProjektInfo* project)
{
    for (SampleInfo* track : ListWalk<SampleInfo>(&project->pi_SampleInfoList))
        for (PlayListEntry* o : ObjectsOf(track))
            o->ple_StyleFlags &= ~STYLE_MARK_FINISHED;
}

// A title or other still lying over the object on the tracks below.
PlayListEntry* FindStillOver(ProjektInfo* project, PlayListEntry* object)
{
    bool below = false;
    for (SampleInfo* track : ListWalk<SampleInfo>(&project->pi_SampleInfoList)) {
        // The flag is raised at the end of each round, so the run track itself is not searched,
        // just the tracks after it. The overlap test is strict on both sides: a title that starts
        // exactly where the object ends does not lie over it.
        if (below)
            for (PlayListEntry* o : ObjectsOf(track))
                if (HasMediaFlags(o, MF_TITLE) && o->ple_StartZeit < object->ple_EndZeit &&
                    o->ple_EndZeit > object->ple_StartZeit)
                    return o;
        below = below || track == GetProjektTrackAt(project, STYLE_RUN_TRACK);
    }
    return nullptr;
}

// The sound belonging to an object: its partner, or else the sound lying
// under it on the next track.
PlayListEntry* FindPartnerAudio(PlayListEntry* object, SampleInfo* track)
{
    // The partner wins without a check of its media type; just the object found by position on the
    // next track has to be audio. Callers that need audio for certain test MF_AUDIO_MASK
    // themselves.
    if (PlayListEntry* partner = FindNextObjectOnTrackBySample(object, track))
        return partner;
    PlayListEntry* under = FindObjectOnNextTrackAny(object, track);
    return under && HasMediaFlags(under, MF_AUDIO_MASK) ? under : nullptr;
}

// The objects that travel with a styled object: its audio, an overlay
// picture and a still over it.
std::vector<PlayListEntry*> Companions(ProjektInfo* project, SampleInfo* track, PlayListEntry* object)
{
    std::vector<PlayListEntry*> companions;
    PlayListEntry* audio = FindPartnerAudio(object, track);
    // Any of the three lookups may return null, and two may find the same object. Both cases are
    // filtered here, because an object listed twice would be moved or removed twice.
    for (PlayListEntry* o : {audio, FindOverlayPictureForObject(object, track), FindStillOver(project, object)})
        if (o && std::find(companions.begin(), companions.end(), o) == companions.end())
            companions.push_back(o);
    return companions;
}

// Looks up no companions itself: the list must already hold every object that is to move.
// ObjectsFrom delivers such a list, since it gathers from all tracks but the music track. The
// order of the list is the order of the moves, so callers reverse it for a move to later
// positions.
void MoveWithCompanions(ProjektInfo* project, const std::vector<PlayListEntry*>& objects, int32_t dt)
{
    MoveObjectsInTurn(project, objects, dt, kMoveFlags);
}

// Makes the object the first of the run: the run up to it moves later by its
// length, into its place, and it takes the old first start.
void MoveToFront(StyleRunState& run, SampleInfo* track, PlayListEntry* object)
{
    ProjektInfo* project = run.vsw_Project;
    const int32_t length = LengthOf(object);
    const int32_t oldStart = object->ple_StartZeit;
    // Companions are found by their position relative to the object, so they are gathered here
    // before anything moves.
    std::vector<PlayListEntry*> travelling{object};
    for (PlayListEntry* c : Companions(project, track, object)) {
        // A still reaching past the object first moves back to end with it.
        if (HasMediaFlags(c, MF_TITLE) && c->ple_EndZeit > object->ple_EndZeit)
            (void)MoveObject(project, object->ple_EndZeit - c->ple_EndZeit, 0, c, kMoveFlags);
        travelling.push_back(c);
    }
    // The objects behind it keep their places: the run up to it fills its
    // place exactly. From the back, so that nothing passes over another object.
    std::vector<PlayListEntry*> before;
    // Objects from all tracks but the music track are taken, as long as they start before the
    // object and do not travel with it. With a first start of 0 and an object from 300 to 400,
    // everything that starts before 300 moves later by 100, and the object with its companions
    // moves by -300.
    for (PlayListEntry* o : ObjectsFrom(project, run.vsw_FirstStart))
        if (o->ple_StartZeit < oldStart && std::find(travelling.begin(), travelling.end(), o) == travelling.end())
            before.push_back(o);
    std::reverse(before.begin(), before.end());
    MoveListsInTurn(project, {{&before, length}, {&travelling, run.vsw_FirstStart - oldStart}}, kMoveFlags);
}

// Deletes the object with its audio and the still over it; everything
// behind it moves up by its length.
void DeleteWithCompanions(ProjektInfo* project, SampleInfo* track, PlayListEntry* object)
{
    // Length and end are read before the removal, because the object must not be used once it has
    // been taken off its track.
    const int32_t length = LengthOf(object);
    const int32_t end = object->ple_EndZeit;
    std::vector<PlayListEntry*> doomed = Companions(project, track, object);
    // An overlay picture survives the deletion of the object under it. The object itself is added
    // after this filter, so it goes even when it is a picture.
    doomed.erase(std::remove_if(doomed.begin(), doomed.end(),
                                [](const PlayListEntry* o) { return HasMediaFlags(o, MF_PICTURE); }),
                 doomed.end());
    doomed.push_back(object);
    for (PlayListEntry* o : doomed) {
        SampleInfo* home = nullptr;
        (void)FindVIPOfObjectEx(o, &home);
        if (home)
            RemovePlayListEntry(home, o);
    }
    // The list is gathered after the removal, so it holds none of the deleted objects. It is in
    // start order, which suits a move to earlier positions: the front object makes room for the
    // next.
    MoveWithCompanions(project, ObjectsFrom(project, end), -length);
}

// A null style has no entries and gives false.
bool HasFreeEntryOfType(VideoStyleListEntry* style, int32_t type)
{
    if (style)
        for (const auto& e : style->vsle_Effects)
            if (EntryMatches(e.get(), type, -1, 0))
                return true;
    return false;
}

// The beat-fitting surplus under all styled music.
int32_t MusicExtraLength(ProjektInfo* project, VideoStyleListEntry* style);

// The length for which the object and its successor on the track play together. An object ending
// at 500 before one starting at 460 gives 40; a gap between them, or no successor, gives 0.
int32_t OutgoingOverlap(const PlayListEntry* object)
{
    const PlayListEntry* next = GetNextTrackObject(const_cast<PlayListEntry*>(object));
    return next ? std::max(0, object->ple_EndZeit - next->ple_StartZeit) : 0;
}

// The shortest scene a deleting pass leaves.
int32_t ShortestScene(const StyleRunState& run, VideoStyleListEntry* style)
{
    const int32_t second = run.vsw_SampleRate;
    // A scene has to be long enough for either kind of combined effect, so the larger of the two
    // averages counts.
    const int32_t effects = std::max(GetAverageMinLength(style, STYLE_COMBI_EFFECT, 0, second),
                                     GetAverageMinLength(style, STYLE_COMBI_EFFECT_ALT, 0, second));
    // Five seconds hold unless cuts come from random lengths and the style has an active scene
    // entry with a length of its own; the first such entry decides. When the frames are analysed,
    // the entry is ignored. The style is read without a null check here, so callers must have
    // tested it.
    int32_t scene = kMinSceneSeconds * second;
    if (!run.vsw_AnalyseScenes)
        for (const auto& e : style->vsle_Effects)
            if ((e->vsee_Flags & VSEE_ACTIVE) && e->vsee_Type == STYLE_SCENE_CUT && e->vsee_MinLength != -1) {
                scene = e->vsee_MinLength;
                break;
            }
    return std::max(effects, scene);
}

// Sets the object's length; its audio follows and everything behind moves
// with its end.
void SetLengthWithFollowers(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int32_t length)
{
    const int32_t delta = length - LengthOf(object);
    if (delta == 0)
        return;
    // Gathered while the object still has its old end, because that end decides what counts as
    // behind.
    std::vector<PlayListEntry*> behind = ObjectsFrom(project, object->ple_EndZeit);
    // Order matters in both directions. When the object grows, the objects behind move first, the
    // last one leading, and the object is lengthened into the space made. When it shrinks, it is
    // shortened first and the others close up from the front. Swapping the steps would push
    // objects over their neighbours.
    if (delta > 0)
        std::reverse(behind.begin(), behind.end());
    const int32_t end = object->ple_StartZeit + length;
    // Just audio that ends together with the object follows its new end. Audio that was already
    // shorter or longer keeps its own end.
    for (PlayListEntry* c : Companions(project, track, object))
        if (HasMediaFlags(c, MF_AUDIO_MASK) && c->ple_EndZeit == object->ple_EndZeit)
            (void)MoveObjectInTime(project, end - c->ple_EndZeit, c, kMoveFlags);
    if (delta < 0)
        (void)MoveObjectInTime(project, delta, object, kMoveFlags);
    MoveWithCompanions(project, behind, delta);
    if (delta > 0)
        (void)MoveObjectInTime(project, delta, object, kMoveFlags);
}

// The slider's value as a percentage: above 100 it climbs ten times as
// fast, 110 to 200 giving 100 to 1000.
int32_t SliderPercentage(int32_t value) { return value > 100 ? 10 * std::max(value, 110) - 1000 : value; }

} // namespace

// Returns the objects of all tracks but the music track that start at or after the position,
// sorted by start. An object that merely reaches across the position is not included. Callers rely
// on the order to move objects one by one, forwards for earlier positions and reversed for later
// ones.
std::vector<PlayListEntry*> ObjectsFrom(ProjektInfo* project, int32_t from)
{
    std::vector<PlayListEntry*> behind;
    // Each track's objects make one run; runs in start order merge in one
    // pass, the earlier track first at equal starts, as the stable sort of
    // all runs one after the other orders them.
    std::vector<size_t> runEnds;
    bool runsInOrder = true;
    SampleInfo* music = GetProjektTrackAt(project, STYLE_MUSIC_TRACK);
    for (SampleInfo* track : ListWalk<SampleInfo>(&project->pi_SampleInfoList)) {
        if (track == music)
            continue;
        const size_t runStart = behind.size();
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_StartZeit >= from) {
                // Checks the order within one track only; the first object of a run has nothing to
                // be compared with. One track out of order is enough to fall back on sorting
                // everything.
                runsInOrder = runsInOrder &&
                              (behind.size() == runStart || behind.back()->ple_StartZeit <= o->ple_StartZeit);
                behind.push_back(o);
            }
        if (behind.size() > runStart)
            runEnds.push_back(behind.size());
    }
    const auto earlier = [](const PlayListEntry* a, const PlayListEntry* b) {
        return a->ple_StartZeit < b->ple_StartZeit;
    };
    if (!runsInOrder) {
        std::stable_sort(behind.begin(), behind.end(), earlier);
        return behind;
    }
    if (runEnds.size() < 2)
        return behind;
    // Each head is the index of the next object not yet taken from its run, and runEnds holds the
    // index behind the run's last one. A run therefore starts where the previous run ends.
    std::vector<size_t> heads(runEnds.size());
    for (size_t r = 1; r < runEnds.size(); ++r)
        heads[r] = runEnds[r - 1];
    std::vector<PlayListEntry*> merged;
    merged.reserve(behind.size());
    while (merged.size() < behind.size()) {
        size_t pick = runEnds.size();
        // Linear search for the run whose next object starts first. The comparison is strict, so
        // at equal starts the run met first, that of the earlier track, keeps the pick. Runs
        // starting at 0, 10 and at 5, 10 merge to 0, 5, 10, 10, with the first track's 10 in
        // front.
        for (size_t r = 0; r < runEnds.size(); ++r)
            if (heads[r] < runEnds[r] && (pick == runEnds.size() || earlier(behind[heads[r]], behind[heads[pick]])))
                pick = r;
        merged.push_back(behind[heads[pick]++]);
    }
    return merged;
}

// Turns a position at playing speed into one in the source by multiplying with the time factor:
// 1000 at a factor of 0.5 gives 500. A factor within a millionth of 1 leaves the position
// untouched.
int32_t ToSourcePosition(int32_t position, double factor)
{
    if (std::fabs(factor - 1.0) < 0.000001)
        return position;
    return static_cast<int32_t>(std::lround(position * factor));
}

namespace {
// The reverse of ToSourcePosition. Negative values mean that a search found nothing and must come
// through unchanged, since callers test for them after the conversion.
int32_t FromSourcePosition(int32_t position, double factor)
{
    if (position < 0 || std::fabs(factor - 1.0) < 0.000001)
        return position;
    return static_cast<int32_t>(std::lround(position / factor));
}
// Keeps the bound -1 as it is. Scaled like a position it could become a real one: at a factor of
// 0.25 it would round to 0.
int32_t SourceBound(int32_t position, double factor)
{
    return position == -1 ? -1 : ToSourcePosition(position, factor);
}
// The first position whose source position lies past the marker's: below
// speed 1 the position right after a marker may map back onto it.
int32_t PositionPastMarker(int32_t marker, double factor)
{
    const int32_t source = ToSourcePosition(marker, factor);
    // Starts at the larger of the next position and an estimate of where rounding reaches the next
    // source position; the loop corrects the estimate if it falls short. With factor 0.25 and a
    // marker at 40 the source position is 10. Position 41 still rounds to 10, and the estimate of
    // 42 gives 11, so 42 is returned.
    double next = std::max<double>(marker + 1.0, std::floor((source + 0.5) / factor));
    while (next < INT32_MAX && ToSourcePosition(static_cast<int32_t>(next), factor) <= source)
        ++next;
    return static_cast<int32_t>(std::min<double>(next, INT32_MAX));
}
} // namespace

// Takes and returns positions at playing speed; the marker search itself works in source
// positions. The result is negative when no marker was found. A `to` of -1 is handed to the search
// unscaled.
int32_t NearestBarMarker(ProjektInfo* source, int32_t position, int32_t from, int32_t to, bool preferQuarter,
                         double factor)
{
    const int32_t found = FindNearestBeatMarker(source, ToSourcePosition(position, factor),
                                                ToSourcePosition(from, factor), SourceBound(to, factor), preferQuarter);
    return FromSourcePosition(found, factor);
}

int32_t NthMarker(ProjektInfo* source, int32_t from, int32_t to, int32_t n, int32_t markerType, double factor)
{
    const int32_t found = GetNthMarkerPosition(source, ToSourcePosition(from, factor), ToSourcePosition(to, factor), n,
                                               markerType);
    return FromSourcePosition(found, factor);
}

// Estimates how much video length fitting to the beat will cut off over one music object. Only
// videos of the run that start inside the music count, so a video reaching across two pieces of
// music is counted once. Without a beat-fitting entry or a usable bar length the result is 0.
int32_t MusicObjectExtraLength(ProjektInfo* project, VideoStyleListEntry* style, PlayListEntry* music)
{
    if (!project || !style || !music)
        return 0;
    const VideoStyleEffectEntry* fitting = nullptr;
    for (const auto& e : style->vsle_Effects)
        if (!fitting && EntryMatches(e.get(), STYLE_BEAT_FITTING, -1, 0))
            fitting = e.get();
    const int32_t bar = fitting ? GetAverageBarLength(project, music) : 0;
    if (bar <= 0)
        return 0;
    const int32_t bars = fitting->vsee_MinLength;
    const double factor = GetEffectServices().GetPlayListEntryTimeFactor(music, kMusicTimeFactorFlags);
    int64_t extra = 0;
    for (PlayListEntry* o : GetStyledRun(project)) {
        if (!HasMediaFlags(o, MF_VIDEO) || o->ple_StartZeit < music->ple_StartZeit ||
            o->ple_StartZeit >= music->ple_EndZeit)
            continue;
        const int32_t length = LengthOf(o);
        // Without a bar count in the style, half a bar is assumed as the loss for each video
        // longer than one bar.
        if (bars == -1) {
            if (length > bar)
                extra += bar / 2;
        } else if (bars < 1) {
            continue; // a style file's count of no bars fits nothing
        } else if (length >= int64_t(bars) * bar) {
            // Cutting to whole groups of bars loses the remainder. With a bar of 100, two bars and
            // a video of 450, two groups of 200 fit and 50 is lost. The product is formed in 64
            // bits because bars times samples can exceed 32.
            extra += length % (int64_t(bars) * bar);
        } else if (music->ple_PI) {
            // Shorter than the bars: cut back to the beat before its end, or
            // without markers to the sound start before it.
            const int32_t local = o->ple_EndZeit - music->ple_StartZeit + music->ple_StartSample;
            int32_t beat = NearestBarMarker(music->ple_PI, local, 0, local, true, factor);
            if (beat < 0)
                beat = PrevSoundStart(music, local, factor);
            if (beat >= 0)
                extra += local - beat;
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(extra, INT32_MAX));
}

namespace {
// Sums the loss over the styled music. DeleteScenes calls this again after it has trimmed a video,
// because a new length leaves a different remainder.
int32_t MusicExtraLength(ProjektInfo* project, VideoStyleListEntry* style)
{
    int32_t extra = 0;
    if (SampleInfo* track = GetProjektTrackAt(project, STYLE_MUSIC_TRACK))
        for (PlayListEntry* o : ObjectsOf(track))
            if ((o->ple_StyleFlags & STYLE_MARK_STYLED) && HasMediaFlags(o, MF_AUDIO_MASK))
                extra += MusicObjectExtraLength(project, style, o);
    return extra;
}
} // namespace

// Sets the plain cut on the first styled object and copies it to the rest. The cutting, deleting
// and shuffling steps call this before they touch any object. Without a styled object nothing
// happens.
void GivePlainCuts(ProjektInfo* project)
{
    if (PlayListEntry* first = GetFirstStyledObject(project)) {
        ApplyTransitionBetweenObjects(project, first, kPlainCut, 0);
        CopyTransitionToAllObjects(project, first, 0);
    }
}

namespace {

constexpr UINT IDS_CUTTING_VIDEOS = 3591;
constexpr UINT IDS_FINDING_SCENES = 3866;
constexpr double kFallbackFrameRate = 25.0;

// Cuts the object and its audio at the position; the piece behind is styled.
PlayListEntry* SplitWithAudio(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int32_t position)
{
    // The audio is looked up before the split, while the object still covers its full span, since
    // the fallback lookup goes by position.
    PlayListEntry* audio = FindPartnerAudio(object, track);
    PlayListEntry* piece = SplitObjectAt(object, position);
    // Audio that starts or ends exactly at the cut, or lies wholly to one side of it, has nothing
    // to split.
    if (audio && audio->ple_StartZeit < position && position < audio->ple_EndZeit)
        (void)SplitObjectAt(audio, position);
    (void)RenumberCollidingGroups(project);
    if (piece)
        piece->ple_StyleFlags |= STYLE_MARK_STYLED;
    // Null when the split failed. The callers then stop working on this video.
    return piece;
}

void ShowIndexedText(StyleRunState& run, UINT id, int32_t index, int32_t count)
{
    char text[256];
    // The resource text is used as the format, so it must take exactly two integers, the index
    // first and then the count. Longer text is cut off at the size of the buffer.
    std::snprintf(text, sizeof text, LoadResString(id), int(index), int(count));
    run.vsw_StatusText = text;
}

// The frame rate of the source's video reader; 0 when it does not answer.
double ReaderFrameRate(const ProjektInfo* source)
{
    VideoStreamInfo info;
    return ReadStreamInfo(source, &info) && info.vsi_FramesPerSecond > 0 ? info.vsi_FramesPerSecond : 0.0;
}

double SourceFrameRate(const ProjektInfo* source)
{
    const double fps = ReaderFrameRate(source);
    return fps > 0 ? fps : kFallbackFrameRate;
}

// The limits a cut keeps: the first cut of the movie leaves the first
// scene's minimum in front, the last object the last scene's behind.
struct SceneLimits {
    // Both pointers name objects as they were before any cutting. A split leaves the front piece
    // in the old object, so the callers pass the uncut original for comparison and the current
    // piece for its positions.
    PlayListEntry* first = nullptr;
    PlayListEntry* last = nullptr;
    int32_t firstMinimum = 0, lastMinimum = 0;
    bool cutMade = false;

    bool Allows(const PlayListEntry* original, const PlayListEntry* piece, int32_t cut) const
    {
        // The front minimum applies only until a cut has been made, because later cuts no longer
        // touch the first scene. The rear minimum applies to every cut in the last object: with a
        // minimum of 3 seconds and an end at 20, a cut after 17 is refused.
        if (!cutMade && original == first && cut - piece->ple_StartZeit < firstMinimum)
            return false;
        return original != last || piece->ple_EndZeit - cut >= lastMinimum;
    }
};

// Cuts the object at the strong scene cuts of its source, analysing the
// source first when it has none in the object's range.
void CutAtSceneMarkers(StyleRunState& run, SampleInfo* track, PlayListEntry* object, SceneLimits& limits, int32_t index,
                       int32_t count)
{
    ProjektInfo* project = run.vsw_Project;
    ProjektInfo* source = object->ple_PI;
    // The source range is read once, before the cutting, because each split changes the object's
    // own end.
    const int32_t from = object->ple_StartSample;
    const int32_t to = object->ple_EndSample;
    const double fps = ReaderFrameRate(source);
    // One video frame in samples, for example 48000 / 25 = 1920. When the reader gives no rate,
    // the view's frame unit serves instead, rounded up so that it does not fall to zero.
    const double step = fps > 0 && source->pi_Periods > 0
                            ? source->pi_Periods / fps
                            : std::ceil(GetViewServices().GetSamplesPerFrameUnit(project));
    SetStyleProgressRange(run, from, to);
    // Markers already in the range are used again, so the costly frame analysis is left out for a
    // source whose cuts are known there.
    if (CountSceneCuts(source, from, to) == 0)
        (void)DetectScenesInVideo(run, source, from, to, step, index, count);
    PlayListEntry* original = object;
    for (const MarkerListEntry* marker : SceneCutMarkersFrom(source, from)) {
        if (marker->mle_StartSample >= to || IsStyleRunCancelled(run))
            break;
        if (!IsStrongSceneCut(marker))
            continue;
        SetStyleProgressPos(run, marker->mle_StartSample);
        const int32_t cut = Snap(project, GetArrangementPosFromLocal(object, marker->mle_StartSample));
        // The object is by now the piece behind the last cut. Two markers that snap to the same
        // frame would cut twice at one place; the second then equals the piece's start and is
        // skipped here. A refused marker does not end the search, since a later one may keep the
        // limits.
        if (cut <= object->ple_StartZeit || cut >= object->ple_EndZeit || !limits.Allows(original, object, cut))
            continue;
        object = SplitWithAudio(project, track, object, cut);
        limits.cutMade = true;
        if (!object)
            break;
    }
}

// Cuts the object into pieces of the scene entry's random lengths; the
// rest keeps at least a second.
void CutIntoRandomPieces(StyleRunState& run, SampleInfo* track, PlayListEntry* object,
                         const VideoStyleEffectEntry* entry, SceneLimits& limits)
{
    ProjektInfo* project = run.vsw_Project;
    PlayListEntry* original = object;
    SetStyleProgressRange(run, object->ple_StartZeit, object->ple_EndZeit);
    for (int32_t piece = RandomEntryLength(project, entry); object && piece > 0;
         piece = RandomEntryLength(project, entry)) {
        // A drawn length that does not fit ends the cutting instead of being drawn again. With 10
        // seconds left and a draw of 4, a piece of 6 remains; a following draw of 5.5 would leave
        // half a second, so the 6 seconds stay whole.
        const int32_t remaining = LengthOf(object);
        if (piece >= remaining || remaining - piece < run.vsw_SampleRate ||
            !limits.Allows(original, object, object->ple_StartZeit + piece))
            break;
        object = SplitWithAudio(project, track, object, object->ple_StartZeit + piece);
        limits.cutMade = true;
        if (object)
            SetStyleProgressPos(run, object->ple_StartZeit);
    }
}

} // namespace

// Steps through the source range frame by frame, compares each picture with the last one that
// could be read, and sets a marker where the scene changes. Returns the number of markers added;
// cancelling keeps those already set. An empty range or a step of zero or less is refused, as the
// loop would not advance.
int32_t DetectScenesInVideo(StyleRunState& run, ProjektInfo* source, int32_t from, int32_t to, double step,
                            int32_t index, int32_t count)
{
    if (!source || source->pi_Periods <= 0 || from >= to || step <= 0 || IsStyleRunCancelled(run))
        return 0;
    ShowIndexedText(run, IDS_FINDING_SCENES, index, count);
    SetStyleProgressRange(run, from, to);
    const double rate = source->pi_Periods;
    const double fps = SourceFrameRate(source);
    CImageInfo previous, current;
    int32_t added = 0;
    // The position is kept as a double because a frame need not be a whole number of samples.
    // Adding a rounded step would drift away from the frames in a long video.
    for (double p = from; p < to && !IsStyleRunCancelled(run); p += step) {
        const int32_t at = SnapToVideoFrameAtRate(rate, static_cast<int32_t>(p), fps, 0.5);
        SetStyleProgressPos(run, at);
        // Samples become thousandths of a second. The division rounds down, and the added one puts
        // the time just past the frame's start: sample 1920 at 48000 gives 41. The product needs
        // 64 bits, as 32 would overflow after about 45 seconds at that rate.
        LONGLONG time = static_cast<LONGLONG>(int64_t(at) * 1000 / source->pi_Periods + 1);
        IZQVideoFrame* frame = nullptr;
        const HRESULT read = ProjektReader_GetFrameRGB24(source, &time, &frame, 0, __FILE__, __LINE__);
        // A failed read may still have delivered a frame, which has to be released before going
        // on. `previous` stays as it is, so the next readable frame is compared with the last good
        // one.
        if (FAILED(read) || !frame) {
            if (frame)
                frame->Release();
            continue; // an unreadable frame is skipped
        }
        const uint32_t result = current.Analyze(frame->GetFormat(), frame->GetBits(), previous);
        frame->Release();
        if (result & IMAGE_SCENE_CHANGE) {
            // The number of the frame within the source: sample 96000 at 48000 samples and 25
            // frames per second is frame 50.
            const auto number = static_cast<int64_t>(std::llround(at * fps / rate));
            if (AddCallbackMarker(source, at, MakeSceneCutRecord(current, number)))
                ++added;
        }
        previous.CopyFrom(current);
    }
    return added;
}

void CutScenes(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!track || !style || !run.vsw_DetectScenes)
        return;
    // Collected before any cut is made. The pieces that come from cutting do not enter the list,
    // so each original video is worked through once.
    std::vector<PlayListEntry*> videos;
    for (PlayListEntry* o : GetStyledRun(project))
        if (HasMediaFlags(o, MF_VIDEO) && o->ple_PI)
            videos.push_back(o);
    const VideoStyleEffectEntry* entry = nullptr;
    for (const auto& e : style->vsle_Effects)
        if (!entry && EntryMatches(e.get(), STYLE_SCENE_CUT, -1, 0))
            entry = e.get();
    // Without a scene entry only the analysis of the sources' frames cuts.
    if (videos.empty() || (!entry && !run.vsw_AnalyseScenes))
        return;
    const ScopedWaitCursor wait;
    const int32_t second = run.vsw_SampleRate;
    SceneLimits limits;
    limits.firstMinimum = run.vsw_UseFirst ? SumMinLengthOfFlagged(style, VSEE_FIRST_OBJECT, second) : 0;
    limits.lastMinimum = run.vsw_UseLast ? SumMinLengthOfFlagged(style, VSEE_LAST_OBJECT, second) : 0;
    GivePlainCuts(project);
    // Taken after the plain cuts and before the first split, because the limits compare against
    // the uncut objects.
    limits.first = GetFirstStyledObject(project);
    limits.last = GetLastStyledObject(project);
    const auto count = static_cast<int32_t>(videos.size());
    for (int32_t index = 0; index < count && !IsStyleRunCancelled(run); ++index) {
        ShowIndexedText(run, IDS_CUTTING_VIDEOS, index + 1, count);
        // Analysing the frames takes precedence over the random lengths of the scene entry. When
        // it is off, the check above has ensured that the entry exists.
        if (run.vsw_AnalyseScenes)
            CutAtSceneMarkers(run, track, videos[index], limits, index + 1, count);
        else
            CutIntoRandomPieces(run, track, videos[index], entry, limits);
    }
    MarkChangedTracksForRedraw(project);
}

// Shortens the video part of the run to the planned length. Videos are drawn at random and trimmed
// in proportion, or deleted when even their present length is below the minimum. The loop ends
// when the target is reached, the run is cancelled or a whole pass changed nothing.
void DeleteScenes(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!track || !style || !run.vsw_DetectScenes || !(run.vsw_RunFlags & VSW_RUN_DELETING) ||
        CountStyledObjects(project, MF_VIDEO) == 0)
        return;
    const ScopedWaitCursor wait;
    GivePlainCuts(project);
    int32_t videoLength = 0;
    (void)CountStyledObjects(project, MF_VIDEO, &videoLength);
    int32_t target = run.vsw_PlanVideo;
    // Fitting to the beat and overlapping transitions will use up length later, so that much more
    // video is left standing for them.
    if (run.vsw_FitToMusic)
        target += run.vsw_PlanExtra + run.vsw_PlanTransitions;
    const int32_t shortest = ShortestScene(run, style);
    const int32_t firstMinimum = run.vsw_UseFirst ? SumMinLengthOfFlagged(style, VSEE_FIRST_OBJECT, run.vsw_SampleRate)
                                                  : 0;
    const int32_t lastMinimum = run.vsw_UseLast ? SumMinLengthOfFlagged(style, VSEE_LAST_OBJECT, run.vsw_SampleRate)
                                                : 0;
    ShowStepText(run, IDS_DELETING_VIDEOS);
    SetStyleProgressRange(run, 0, videoLength - target);
    bool changedInPass = false;
    while (videoLength > target && !IsStyleRunCancelled(run)) {
        PlayListEntry* object = PickOneRandomObject(project, track, PICK_FREE_OF_EFFECTS, MF_VIDEO,
                                                    videoLength - target);
        if (!object) {
            // Every object had its turn: another pass while the last one changed something.
            ClearFinishedMarks(project);
            // A pass without a change would repeat itself forever, as the same objects would be
            // drawn with the same result. Clearing the marks makes every object available again
            // for the next pass.
            if (!changedInPass)
                break;
            changedInPass = false;
            continue;
        }
        UpdateTrackOverlapsForMix(project, track);
        const int32_t length = LengthOf(object);
        const int32_t free = std::max(0, length - OutgoingOverlap(object));
        // Only the part outside the outgoing transition is scaled, and the overlap is added back
        // whole. With a target of 600 out of 1000, a length of 120 and an overlap of 20, the free
        // 100 become 60 and the object should last 80.
        int32_t wanted = static_cast<int32_t>(std::lround(double(target) / videoLength * free)) + (length - free);
        wanted = std::max(wanted, shortest);
        if (object == GetFirstStyledObject(project))
            wanted = std::max(wanted, firstMinimum);
        if (object == GetLastStyledObject(project))
            wanted = std::max(wanted, lastMinimum);
        // The target is below the present length here, so the scaled value does not exceed the
        // object's length. One of the minimums must have raised it, which means that the object is
        // too short to be kept.
        if (length < wanted) {
            DeleteWithCompanions(project, track, object);
            StepStyleProgress(run, length);
            changedInPass = true;
            if (run.vsw_FitToMusic && run.vsw_AvgTransition < length)
                target -= run.vsw_AvgTransition; // one junction less
        } else {
            // A kept object is not drawn again in this pass, even when it needed no trimming.
            object->ple_StyleFlags |= STYLE_MARK_FINISHED;
            if (wanted < length) {
                // The audio is cut with its video.
                for (PlayListEntry* c : Companions(project, track, object))
                    if (HasMediaFlags(c, MF_AUDIO_MASK) && c->ple_EndZeit > object->ple_StartZeit + wanted)
                        (void)MoveObjectInTime(project, object->ple_StartZeit + wanted - c->ple_EndZeit, c, kMoveFlags);
                (void)MoveObjectInTime(project, wanted - length, object, kMoveFlags);
                StepStyleProgress(run, length - wanted);
                // The object has already been trimmed, so its old end is rebuilt from its start
                // and old length. Whatever started there or later closes the gap.
                MoveWithCompanions(project, ObjectsFrom(project, object->ple_StartZeit + length), wanted - length);
                changedInPass = true;
                if (run.vsw_FitToMusic) {
                    // Trimming changes what the beat fitting will cut off. Just the difference
                    // goes into the target: when the surplus falls from 300 to 250, the target
                    // drops by 50. The new value is stored so that the next difference starts from
                    // it.
                    const int32_t extra = MusicExtraLength(project, style);
                    target += extra - run.vsw_PlanExtra;
                    run.vsw_PlanExtra = extra;
                }
            }
        }
        (void)CountStyledObjects(project, MF_VIDEO, &videoLength);
    }
    ClearFinishedMarks(project);
    MarkChangedTracksForRedraw(project);
}

void ShuffleObjects(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!track || !HasFreeEntryOfType(style, STYLE_SHUFFLING))
        return;
    const ScopedWaitCursor wait;
    GivePlainCuts(project);
    ShowStepText(run, IDS_MIXING_OBJECTS);
    // MoveToFront places objects at vsw_FirstStart, so the bounds have to be current before the
    // first move.
    UpdateRangeBounds(run);
    PlayListEntry* last = run.vsw_UseLast ? GetLastStyledObject(project) : nullptr;
    // Marked as finished in advance, the last object is not drawn and stays behind all others. The
    // progress range leaves it out as well.
    if (last)
        last->ple_StyleFlags |= STYLE_MARK_FINISHED;
    SetStyleProgressRange(run, 0, CountStyledObjects(project, -1) - (last ? 1 : 0));
    // Each object drawn goes to the front: they end in reverse order of the draws.
    while (!IsStyleRunCancelled(run)) {
        PlayListEntry* object = PickOneRandomObject(project, track, PICK_FREE_OF_EFFECTS, -1, -1);
        if (!object)
            break;
        MoveToFront(run, track, object);
        // The mark is what ends the loop, since it takes the object out of the draw. Draws of A,
        // then B, then C leave the order C, B, A.
        object->ple_StyleFlags |= STYLE_MARK_FINISHED;
        StepStyleProgress(run);
    }
    ClearFinishedMarks(project);
    MarkChangedTracksForRedraw(project);
}

void ScaleObjectLengths(StyleRunState& run, int32_t value)
{
    value = std::max(value, 10);
    // The slider's value is kept even when the slider is off and no object is scaled.
    run.vsw_LengthSlider = value;
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!run.vsw_LengthSliderOn || !track)
        return;
    GetAudioEngineServices().StopPlaying();
    run.vsw_FitToMusic = 0;
    // Each scaling starts from the arrangement without the last run.
    if (run.vsw_ApplyState & (VSW_APPLY_CLEAR_RANGE | VSW_APPLY_SCALE_FROM_SNAPSHOT)) {
        // Clearing the range goes before reverting to the snapshot when both flags are set. The
        // flag that was acted on is taken back, so the same removal does not happen twice, and a
        // new snapshot is taken of the cleaned arrangement.
        if (run.vsw_ApplyState & VSW_APPLY_CLEAR_RANGE) {
            (void)ClearRange(run, run.vsw_FirstStart, run.vsw_LastEnd, false);
            run.vsw_ApplyState &= ~VSW_APPLY_CLEAR_RANGE;
        } else {
            RevertToUndoProjekt(project, run.vsw_UndoSnapshot);
            run.vsw_ApplyState &= ~VSW_APPLY_SCALE_FROM_SNAPSHOT;
        }
        GetDocumentServices().UpdateProjectAfterChange(project, 0, 0, 1);
        (void)CreateUndoProjekt(project);
        run.vsw_UndoSnapshot = MarkCurrentUndoProjekt(project);
    }
    run.vsw_ApplyState &= ~VSW_APPLY_RESTORE_FIRST;
    const int32_t previous = run.vsw_LengthPrevious;
    const int32_t percentage = SliderPercentage(value);
    // Lengths are scaled by the ratio of the new percentage to the last one. For videos both are
    // capped at 100, so a slider above 100 does not stretch them: going from 50 to 300 makes
    // pictures six times as long and videos twice. Without a previous percentage both factors are
    // 1.
    const double pictureFactor = previous < 1 ? 1.0 : double(percentage) / previous;
    const double videoFactor = previous < 1 ? 1.0 : double(std::min(percentage, 100)) / std::min(previous, 100);
    std::vector<PlayListEntry*> objects;
    // Gathered first, because resizing moves the later objects while the work goes on. Parked
    // objects and those without length are left out.
    for (PlayListEntry* o : ObjectsOf(track))
        if (!(o->ple_Flags2 & PLE2_PARKED) && LengthOf(o) > 0)
            objects.push_back(o);
    for (PlayListEntry* o : objects) {
        const double factor = HasMediaFlags(o, MF_VIDEO) ? videoFactor : pictureFactor;
        const int32_t length = static_cast<int32_t>(std::lround(LengthOf(o) * factor));
        // An object scaled below a second lasts a second.
        SetLengthWithFollowers(project, track, o, std::max(length, run.vsw_SampleRate));
    }
    MarkChangedTracksForRedraw(project);
    // The percentage is stored, not the slider's value, because the next ratio is formed from
    // percentages.
    run.vsw_LengthPrevious = percentage;
}

namespace {

// The average bar length of the styled music and the room it leaves.
struct MusicBars {
    int64_t bar = 0;
    int64_t room = 0;
};

MusicBars MeasureMusicBars(const StyleRunState& run)
{
    MusicBars bars;
    int64_t sum = 0;
    int32_t count = 0;
    if (SampleInfo* track = GetProjektTrackAt(run.vsw_Project, STYLE_MUSIC_TRACK))
        for (PlayListEntry* o : ObjectsOf(track))
            if ((o->ple_StyleFlags & STYLE_MARK_STYLED) && HasMediaFlags(o, MF_AUDIO_MASK)) {
                sum += GetAverageBarLength(run.vsw_Project, o);
                ++count;
            }
    if (count)
        bars.bar = (sum - 1) / count;
    // The room runs from the start of the run to the end of the last music. Without music it stays
    // 0, as does the bar length, and the caller gives up when the bar is not positive.
    if (PlayListEntry* last = GetLastMusicObject(run.vsw_Project))
        bars.room = int64_t(last->ple_EndZeit) - run.vsw_FirstStart;
    return bars;
}

// Copies the object onto its own track at the given start with the same length. The caller chooses
// the group, so that a picture and its audio can be given a number of their own. Returns null when
// the object has no track or cannot be duplicated.
PlayListEntry* CopyObjectAt(PlayListEntry* object, int32_t start, int32_t group)
{
    SampleInfo* home = nullptr;
    (void)FindVIPOfObjectEx(object, &home);
    PlayListEntry* copy = home ? DuplicatePlayListEntry(object) : nullptr;
    if (!copy)
        return nullptr;
    const int32_t length = LengthOf(object);
    copy->ple_StartZeit = start;
    copy->ple_EndZeit = copy->ple_TempEndZeit = start + length;
    copy->ple_Group = group;
    (void)InsertObjectSorted(copy, home, true);
    return copy;
}

} // namespace

// Marks the pictures before which copies are to be inserted; InsertPictureRepeats then works from
// these marks. At most a quarter of the pictures is chosen, so fewer than four give false. False
// also results when the music is too short even without repeats. pictureBeats is written only
// after the first check, so the caller must give it a value beforehand.
bool ChoosePicturesToRepeat(StyleRunState& run, VideoStyleListEntry* style, int32_t bars, int32_t* pictureBeats)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    const VideoStyleEffectEntry* entry = nullptr;
    if (style)
        for (const auto& e : style->vsle_Effects)
            if (!entry && EntryMatches(e.get(), STYLE_PICTURE_REPETITION, -1, 0))
                entry = e.get();
    const int32_t pictures = entry && track ? CountStyledObjects(project, MF_PICTURE) : 0;
    const int32_t most = pictures / 4;
    if (most == 0 || bars <= 0)
        return false;
    *pictureBeats = entry->vsee_MinLength == -1 ? bars : entry->vsee_MinLength;
    // The length needed without repeats: the planned video plus the chosen number of bars for each
    // picture, less the surplus that the beat fitting cuts away.
    auto need = [&](const MusicBars& m) {
        return int64_t(run.vsw_PlanVideo) + pictures * m.bar * bars - run.vsw_PlanExtra;
    };
    MusicBars music = MeasureMusicBars(run);
    // Each added file changes the average bar and with it the need, so both are measured again.
    // The loop ends when the music suffices or no further file can be added.
    while (music.bar > 0 && music.room < need(music) && AppendNextMusicFile(run, style))
        music = MeasureMusicBars(run);
    if (music.bar <= 0 || music.room < need(music))
        return false;
    // The spare room is divided by the length of one picture. With bars of 2 seconds, two bars per
    // picture and 18 seconds to spare, four repeats fit; with 12 pictures the limit of a quarter
    // then lowers this to three.
    const auto repeats = static_cast<int32_t>(std::min<int64_t>((music.room - need(music)) / (bars * music.bar), most));
    PlayListEntry* first = GetFirstStyledObject(project);
    const uint32_t firstMarks = first->ple_StyleFlags;
    first->ple_StyleFlags |= STYLE_MARK_FINISHED; // the first object keeps its place
    for (PlayListEntry* o : PickStyledObjects(project, track, PICK_FREE_OF_EFFECTS, MF_PICTURE, -1, repeats))
        o->ple_StyleFlags |= STYLE_MARK_COMBI;
    // Puts back the marks the first object had before, so the temporary finished mark does not
    // leak out. Just the combination mark is taken from the present state.
    first->ple_StyleFlags = (firstMarks & ~STYLE_MARK_COMBI) | (first->ple_StyleFlags & STYLE_MARK_COMBI);
    return repeats > 0;
}

void InsertPictureRepeats(StyleRunState& run, int32_t copies)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!track)
        return;
    // Collected before copies are inserted, because inserting changes the run being walked.
    std::vector<PlayListEntry*> marked;
    for (PlayListEntry* o : GetStyledRun(project))
        if (o->ple_StyleFlags & STYLE_MARK_COMBI)
            marked.push_back(o);
    for (PlayListEntry* p : marked) {
        p->ple_StyleFlags |= STYLE_MARK_FINISHED;
        // The marked picture and its predecessor are taken out of the draw, so that a copy does
        // not land directly beside its own original.
        if (PlayListEntry* previous = GetPrevTrackObject(p))
            previous->ple_StyleFlags |= STYLE_MARK_FINISHED;
        for (int32_t n = 0; n < copies; ++n) {
            PlayListEntry* q = PickOneRandomObject(project, track, PICK_INNER_OBJECTS, MF_PICTURE, -1);
            if (!q)
                break;
            // The copy comes in as Q does, overlapping P by Q's incoming transition.
            CTransitionInfo incoming;
            (void)incoming.ReadFromObject(GetPrevTrackObject(q));
            const int32_t transition = incoming.GetLength(project);
            // Read again for each copy, because the marked picture has moved later by then. The
            // copies therefore line up in front of it one after another.
            const int32_t start = p->ple_StartZeit;
            std::vector<PlayListEntry*> behind = ObjectsFrom(project, start);
            std::reverse(behind.begin(), behind.end());
            // Everything from the marked picture on makes room, less the overlap. With a start of
            // 1000, a copy of 300 and a transition of 50, the picture moves to 1250 while the copy
            // covers 1000 to 1300.
            MoveWithCompanions(project, behind, LengthOf(q) - transition);
            PlayListEntry* audio = FindPartnerAudio(q, track);
            const bool grouped = audio && q->ple_Group && audio->ple_Group == q->ple_Group;
            // When picture and audio share a group, their copies get a new common number. With the
            // old number the copies would belong to the same group as the originals.
            const int32_t group = grouped ? FindFreeGroupNumber() : q->ple_Group;
            if (audio)
                (void)CopyObjectAt(audio, start, grouped ? group : audio->ple_Group);
            if (PlayListEntry* copy = CopyObjectAt(q, start, group))
                copy->ple_StyleFlags = (q->ple_StyleFlags & ~STYLE_MARK_COMBI) | STYLE_MARK_INSERT;
            // Keeps the picture from being drawn twice for the same place. The marks are cleared
            // after each marked picture, so it may appear again elsewhere.
            q->ple_StyleFlags |= STYLE_MARK_FINISHED;
        }
        ClearFinishedMarks(project);
        p->ple_StyleFlags &= ~STYLE_MARK_COMBI;
    }
}

// Finds the first sound after the position, at playing speed. Without music, or without a further
// sound, the result is negative.
int32_t NextSoundStart(PlayListEntry* music, int32_t position, double factor)
{
    const int32_t found = music ? FindNextSoundOnset(music, ToSourcePosition(position, factor)) : -1;
    return FromSourcePosition(found, factor);
}

int32_t PrevSoundStart(PlayListEntry* music, int32_t position, double factor)
{
    const int32_t found = music ? FindPreviousSoundOnset(music, ToSourcePosition(position, factor)) : -1;
    return FromSourcePosition(found, factor);
}

int32_t GetBeatAlignOffset(ProjektInfo* project, PlayListEntry* object, VideoStyleListEntry* style,
                           const VideoStyleEffectEntry* entry)
{
    int32_t align = BEAT_ALIGN_CENTRE;
    // The entry's own alignment goes first, then the style's; with neither, the transition is
    // centred on the beat.
    if (entry && entry->vsee_BeatAlign)
        align = entry->vsee_BeatAlign;
    else if (style)
        align = style->vsle_TransitionBeatAlign;
    int32_t length = 0, type = 0, sub = 0;
    if (align != BEAT_ALIGN_LEFT && align != BEAT_ALIGN_CENTRE)
        return 0;
    if (!GetObjectTransition(project, object, &length, &type, &sub) || length <= 0)
        return 0;
    // The offset is added to the beat to give the object's end. With a transition of 40 and a beat
    // at 1000, left alignment ends the object at 1040, so the transition starts on the beat;
    // centred, it ends at 1020 with the beat in the middle. Other alignments put the end on the
    // beat itself.
    return align == BEAT_ALIGN_LEFT ? length : length / 2;
}

namespace {

constexpr UINT IDS_FITTING_TO_BARS = 3982;

double MusicFactor(PlayListEntry* music)
{
    const double factor = GetEffectServices().GetPlayListEntryTimeFactor(music, kMusicTimeFactorFlags);
    // Positions are later divided by this factor, so zero and negative answers are replaced by
    // normal speed.
    return factor > 0.0 ? factor : 1.0;
}

// The arrangement position of a music-local position, and back.
int32_t ToArrangement(const PlayListEntry* music, int32_t local)
{
    // Local positions count from the start of the music's sound and not from where the object
    // begins. For music placed at 1000 with a start sample of 200, local 500 lies at 1300. ToLocal
    // is the exact reverse.
    return music->ple_StartZeit + local - music->ple_StartSample;
}
int32_t ToLocal(const PlayListEntry* music, int32_t position)
{
    return position - music->ple_StartZeit + music->ple_StartSample;
}

// The styled objects of the run from the one covering `position` on.
std::vector<PlayListEntry*> RunFrom(ProjektInfo* project, int32_t position)
{
    std::vector<PlayListEntry*> objects;
    // An object that ends exactly at the position is left out, as it does not reach into what
    // follows.
    for (PlayListEntry* o : GetStyledRun(project))
        if (o->ple_EndZeit > position)
            objects.push_back(o);
    return objects;
}

void SetObjectEnd(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int32_t end)
{
    // An end at or before the object's start is ignored, so the object cannot lose its whole
    // length.
    if (end > object->ple_StartZeit)
        SetLengthWithFollowers(project, track, object, end - object->ple_StartZeit);
}

} // namespace

bool FitMusicObjectToBeats(StyleRunState& run, PlayListEntry* music, int32_t bars, int32_t pictureBeats,
                           VideoStyleListEntry* style, const VideoStyleEffectEntry* entry)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = GetProjektTrackAt(project, STYLE_RUN_TRACK);
    if (!music || !music->ple_PI || !track)
        return false;
    const double factor = MusicFactor(music);
    const auto frame = static_cast<int32_t>(std::ceil(GetViewServices().GetSamplesPerFrameUnit(project)));
    bool fitted = false;
    // The list is fixed before the loop, so pieces split off on the way do not get a turn. The
    // positions are read from the objects in each round, because fitting one object moves those
    // behind it.
    for (PlayListEntry* p : RunFrom(project, music->ple_StartZeit)) {
        if (p->ple_StartZeit >= music->ple_EndZeit || IsStyleRunCancelled(run))
            break;
        const bool video = HasMediaFlags(p, MF_VIDEO);
        // The search begins one frame after the start, so a beat on which the object itself starts
        // is not counted as its end. A video is searched up to its own end, a picture up to the
        // end of the music.
        const int32_t from = ToLocal(music, std::max(music->ple_StartZeit, p->ple_StartZeit) + frame);
        const int32_t to = ToLocal(music, video ? std::min(p->ple_EndZeit, music->ple_EndZeit) : music->ple_EndZeit);
        int32_t marker = -1;
        if (p->ple_StyleFlags & STYLE_MARK_INSERT) {
            marker = NthMarker(music->ple_PI, from, to, pictureBeats, -1, factor);
        } else {
            marker = NthMarker(music->ple_PI, from, to, bars, MARKER_TYPE_BAR, factor);
            // A video too short for the wanted bars takes the beat nearest to its end instead,
            // provided that it ends before the music does.
            if (marker < 0 && video && p->ple_EndZeit < music->ple_EndZeit)
                marker = NearestBarMarker(music->ple_PI, ToLocal(music, p->ple_EndZeit), from, to, true, factor);
        }
        const int32_t offset = GetBeatAlignOffset(project, p, style, entry);
        // A video keeps at least a second: later markers are tried.
        while (marker >= 0 && video &&
               Snap(project, ToArrangement(music, marker) + offset) - p->ple_StartZeit < run.vsw_SampleRate)
            marker = NthMarker(music->ple_PI, PositionPastMarker(marker, factor), ToLocal(music, music->ple_EndZeit), 1,
                               -1, factor);
        if (marker < 0)
            continue;
        const int32_t end = Snap(project, ToArrangement(music, marker) + offset);
        // A video cut in its first half leaves the rest as a scene of its own.
        const bool split = video && end < p->ple_StartZeit + LengthOf(p) / 2 && run.vsw_DetectScenes &&
                           SplitObjectWithPartner(project, p, end, true);
        if (!split)
            StepStyleProgress(run);
        SetObjectEnd(project, track, p, end);
        fitted = true;
    }
    return fitted;
}

// Used when the music has no beat markers: each object's end goes to the nearest sound start. The
// loop stops at the first object that reaches beyond the music.
bool FitMusicObjectToBars(StyleRunState& run, PlayListEntry* music, int32_t beatLength, VideoStyleListEntry* style,
                          const VideoStyleEffectEntry* entry)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = GetProjektTrackAt(project, STYLE_RUN_TRACK);
    if (!music || !track)
        return false;
    const double factor = MusicFactor(music);
    bool fitted = false;
    std::vector<PlayListEntry*> objects = RunFrom(project, music->ple_StartZeit);
    for (size_t i = 0; i < objects.size(); ++i) {
        PlayListEntry* q = objects[i];
        if (q->ple_EndZeit > music->ple_EndZeit || IsStyleRunCancelled(run))
            break;
        const bool video = HasMediaFlags(q, MF_VIDEO);
        const int32_t c = ToLocal(music, q->ple_EndZeit);
        const int32_t d = NextSoundStart(music, c, factor);
        const int32_t e = PrevSoundStart(music, c, factor);
        // Videos are never lengthened.
        const bool next = d >= 0 && !video && (e < 0 || d - c <= c - e);
        const int32_t chosen = next ? d : e;
        if (chosen >= 0) {
            SetObjectEnd(project, track, q,
                         Snap(project, ToArrangement(music, chosen) + GetBeatAlignOffset(project, q, style, entry)));
            fitted = true;
        }
        // An inserted picture gets the length of its beats before its own turn comes, and is then
        // moved to a sound start like the others. An inserted video is at most shortened to that
        // length.
        if (i + 1 < objects.size() && (objects[i + 1]->ple_StyleFlags & STYLE_MARK_INSERT)) {
            PlayListEntry* inserted = objects[i + 1];
            if (!HasMediaFlags(inserted, MF_VIDEO) || LengthOf(inserted) > beatLength)
                SetObjectEnd(project, track, inserted, Snap(project, inserted->ple_StartZeit + beatLength));
        }
        StepStyleProgress(run);
    }
    return fitted;
}

void FitObjectsToMusic(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    const VideoStyleEffectEntry* entry = nullptr;
    if (style)
        for (const auto& e : style->vsle_Effects)
            if (!entry && EntryMatches(e.get(), STYLE_BEAT_FITTING, -1, 0))
                entry = e.get();
    if (!track || !entry || entry->vsee_MinLength == -1)
        return;
    const ScopedWaitCursor wait;
    const int32_t bars = entry->vsee_MinLength;
    // Set before the search for music, so FitObjectLength still looks for beats when this step
    // ends early for want of music.
    run.vsw_RunFlags |= VSW_RUN_BEAT_FITTING;
    PlayListEntry* first = GetFirstStyledAudioObject(project);
    SampleInfo* musicTrack = GetProjektTrackAt(project, STYLE_MUSIC_TRACK);
    std::vector<PlayListEntry*> music;
    if (musicTrack)
        for (PlayListEntry* o : ObjectsOf(musicTrack))
            if ((o->ple_StyleFlags & STYLE_MARK_STYLED) && HasMediaFlags(o, MF_AUDIO_MASK))
                music.push_back(o);
    if (!first || music.empty())
        return;
    ProjektInfo* source = music.front()->ple_PI;
    // Both bar and quarter markers are needed. The source of the first music object decides the
    // method for all the others.
    const bool markers = source && CountMarkersOfType(source, MARKER_TYPE_BAR) > 0 &&
                         CountMarkersOfType(source, MARKER_TYPE_QUARTER) > 0;
    int32_t copies = 4;
    if (markers) {
        copies = CountBeatsInFirstBar(project, source) + 1;
    } else {
        // Without markers a bar is taken as two seconds, so two bars at 48000 samples give 192000.
        // Pictures get this length, shorter videos keep theirs, and a video more than twice as
        // long is split so that its rest survives as a scene.
        const int32_t length = bars * 2 * run.vsw_SampleRate;
        for (PlayListEntry* o : GetStyledRun(project)) {
            const bool video = HasMediaFlags(o, MF_VIDEO);
            if (video && LengthOf(o) <= length)
                continue;
            if (video && run.vsw_DetectScenes && length < LengthOf(o) / 2)
                (void)SplitObjectWithPartner(project, o, o->ple_StartZeit + length, true);
            SetLengthWithFollowers(project, track, o, length);
        }
    }
    int32_t pictureBeats = bars;
    if (ChoosePicturesToRepeat(run, style, bars, &pictureBeats))
        InsertPictureRepeats(run, copies);
    run.vsw_StatusText = LoadResString(IDS_FITTING_TO_BARS);
    SetStyleProgressRange(run, 0, CountStyledObjects(project, -1));
    bool fitted = false;
    // The list may grow inside the loop, so it is walked by index and its size is read in each
    // round.
    for (size_t i = 0; i < music.size() && !IsStyleRunCancelled(run); ++i) {
        // The call stands before the earlier result in the expression. In the other order, `||`
        // would skip the remaining music as soon as one object had been fitted.
        fitted = (markers ? FitMusicObjectToBeats(run, music[i], bars, pictureBeats, style, entry)
                          : FitMusicObjectToBars(run, music[i], bars * run.vsw_SampleRate / 2, style, entry)) ||
                 fitted;
        PlayListEntry* last = GetLastStyledObject(project);
        // When the run still reaches beyond the last music, another file is appended and gets its
        // own round.
        if (i + 1 == music.size() && last && last->ple_EndZeit > music[i]->ple_EndZeit)
            if (PlayListEntry* more = AppendNextMusicFile(run, style))
                music.push_back(more);
    }
    // The mark tells FitObjectLength to leave these objects alone. Those reaching beyond the music
    // stay unmarked, so that step can still fit them.
    if (fitted)
        for (PlayListEntry* o : GetStyledRun(project))
            if (o->ple_EndZeit <= music.back()->ple_EndZeit)
                o->ple_StyleFlags |= STYLE_MARK_FITTED;
    for (SampleInfo* t : ListWalk<SampleInfo>(&project->pi_SampleInfoList))
        for (PlayListEntry* o : ObjectsOf(t))
            o->ple_StyleFlags &= ~STYLE_MARK_INSERT;
}

namespace {

// The last styled music object under the object's planned span.
PlayListEntry* MusicUnder(ProjektInfo* project, const PlayListEntry* object, int32_t targetEnd)
{
    PlayListEntry* under = nullptr;
    if (SampleInfo* track = GetProjektTrackAt(project, STYLE_MUSIC_TRACK))
        for (PlayListEntry* m : ObjectsOf(track))
            if ((m->ple_StyleFlags & STYLE_MARK_STYLED) && HasMediaFlags(m, MF_AUDIO_MASK) &&
                m->ple_StartZeit <= targetEnd && m->ple_EndZeit > object->ple_StartZeit &&
                (m->ple_StartZeit > object->ple_StartZeit || m->ple_EndZeit >= targetEnd))
                under = m;
    return under;
}

int32_t IncomingOverlap(const PlayListEntry* object)
{
    const PlayListEntry* previous = GetPrevTrackObject(const_cast<PlayListEntry*>(object));
    return previous ? std::max(0, previous->ple_EndZeit - object->ple_StartZeit) : 0;
}

} // namespace

// Fits one object to the music, on a beat where possible. The target length is stretched, limited
// and shifted first, then the music at that place is found or appended, and finally the end is
// set. An object already marked as fitted is left alone, so a repeated call does not change it
// again.
void FitObjectLength(StyleRunState& run, VideoStyleListEntry* style, PlayListEntry* object,
                     const VideoStyleEffectEntry* entry)
{
    ProjektInfo* project = run.vsw_Project;
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!track || !object || (object->ple_StyleFlags & STYLE_MARK_FITTED) || run.vsw_MusicFitState == MUSIC_FIT_NONE)
        return;
    const int32_t second = run.vsw_SampleRate;
    const int32_t length = LengthOf(object);
    const bool video = HasMediaFlags(object, MF_VIDEO);
    // The overlaps with both neighbours must fit into the object, or its incoming and outgoing
    // transitions would run into each other. A missing entry counts as -1 and loses to the one
    // second.
    const int32_t minimum = std::max(
        {entry ? entry->vsee_MinLength : -1, second, IncomingOverlap(object) + OutgoingOverlap(object)});
    const int32_t maximum = entry ? entry->vsee_MaxLength : -1;
    const int32_t offset = GetBeatAlignOffset(project, object, style, entry);
    const PlayListEntry* lastMusic = GetLastMusicObject(project);
    const int32_t room = lastMusic ? lastMusic->ple_EndZeit - run.vsw_FirstStart : 0;
    int64_t target = length;
    if (run.vsw_MusicFitState == MUSIC_FIT_MOVIE && run.vsw_MusicFitState2 == MUSIC_FIT_MOVIE && room > 0) {
        const double k = ComputeStyleStretchFactor(project, room);
        const int32_t free = std::max(0, length - OutgoingOverlap(object));
        const auto frame = static_cast<int64_t>(std::ceil(GetViewServices().GetSamplesPerFrameUnit(project)));
        // The outgoing overlap keeps its length and only the rest is stretched. With a length of
        // 500, an overlap of 100 and a factor of 1.5, the result is 100 + 600 = 700.
        target = std::max<int64_t>(length - free + std::llround(free * k), frame);
    }
    target = std::max<int64_t>(target, minimum);
    // Applied after the minimum, so the maximum wins when the two contradict each other.
    if (maximum != -1)
        target = std::min<int64_t>(target, maximum);
    // From here on the target is the place of the beat, not the object's end. With a target of 700
    // and an offset of 50, the beat is sought at 650 and the offset is added again when the end is
    // set.
    target -= offset;
    if (video)
        target = std::min<int64_t>(target, length);
    const auto targetEnd = static_cast<int32_t>(std::min<int64_t>(object->ple_StartZeit + target, INT32_MAX));
    PlayListEntry* music = nullptr;
    if (object->ple_StartZeit < run.vsw_FirstStart + room) {
        music = MusicUnder(project, object, targetEnd);
    } else {
        // The object starts behind the existing music, so files are added until one reaches beyond
        // its end. Just the last one is used for fitting.
        while (PlayListEntry* appended = AppendNextMusicFile(run, style)) {
            music = appended;
            if (appended->ple_EndZeit > object->ple_EndZeit)
                break;
        }
        if (music) {
            music->ple_StyleFlags |= STYLE_MARK_STYLED;
            const PlayListEntry* last = GetLastStyledObject(project);
            const int64_t d = last ? int64_t(last->ple_EndZeit) - music->ple_StartZeit : 0;
            // Stretching to the new music continues only if the run already covers enough of it,
            // about five sevenths. For music of 140 seconds a run of 110 is enough, while one of
            // 90 switches to cutting, and later objects are then no longer stretched.
            if (run.vsw_MusicFitState == MUSIC_FIT_MOVIE)
                run.vsw_MusicFitState2 = d <= 0 || 1.4 * d >= LengthOf(music) ? MUSIC_FIT_MOVIE : MUSIC_FIT_CUT;
        }
    }
    if ((run.vsw_RunFlags & VSW_RUN_BEAT_FITTING) && music) {
        const double factor = MusicFactor(music);
        // The search range keeps the finished object within its limits. The offset is taken off
        // the lower bound because it is added back to the beat found.
        const int32_t from = ToLocal(music, object->ple_StartZeit + minimum - offset);
        const int32_t to = ToLocal(music, maximum == -1 ? music->ple_EndZeit : object->ple_StartZeit + maximum);
        const int32_t at = ToLocal(music, targetEnd);
        int32_t beat = music->ple_PI ? NearestBarMarker(music->ple_PI, at, from, to, true, factor) : -1;
        // Without a marker in the range the sound starts on both sides are tried. Each must lie
        // inside the range; if both do, the nearer one is taken, and the later one when they are
        // equally far.
        if (beat < 0) {
            const int32_t next = NextSoundStart(music, at, factor);
            const int32_t previous = PrevSoundStart(music, at, factor);
            const bool nextInside = next >= from && next <= to;
            const bool previousInside = previous >= from && previous <= to;
            if (nextInside && (!previousInside || next - at <= at - previous))
                beat = next;
            else if (previousInside)
                beat = previous;
        }
        if (beat >= 0) {
            SetObjectEnd(project, track, object, Snap(project, ToArrangement(music, beat) + offset));
            object->ple_StyleFlags |= STYLE_MARK_FITTED;
            return;
        }
    }
    // Without a beat in reach, the planned length is used as it stands, but only in this state. In
    // the others the object keeps its length and stays unmarked.
    if (run.vsw_MusicFitState == MUSIC_FIT_MOVIE) {
        const int32_t end = Snap(project, targetEnd + offset);
        // A video may only become shorter. If the planned end lies later it keeps its length, but
        // still counts as fitted.
        if (!video || end < object->ple_EndZeit)
            SetObjectEnd(project, track, object, end);
        object->ple_StyleFlags |= STYLE_MARK_FITTED;
    }
}
