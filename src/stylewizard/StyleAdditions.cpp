/*
 * Carries out the steps of a style run that change the arrangement: intro, effects and inserts,
 * transitions or a 3D series, and outro. The steps share the StyleRunState, whose range bounds say
 * where the intro begins, where the styled objects begin and where they end; a step that inserts
 * or moves objects has to keep these bounds current for the next one. Objects are chosen by their
 * style marks, and entries are drawn from the style's list by type, flags and availability. A step
 * does nothing once the run is cancelled.
 */
#include "stylewizard/StyleAdditions.h"

#include "audio/ShellServices.h"
#include "audio/RequesterServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "editing/AddFile.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Groups.h"
#include "model/ObjectExtras.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/ProjectFileServices.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "platform/profile/Profile.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleObjectKeeping.h"
#include "stylewizard/StyleObjectSteps.h"
#include "stylewizard/StylePlacement.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRandom.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleTextLines.h"
#include "video/TransitionInfo.h"
#include "video/TransitionSeries.h"
#include "video/TransitionServices.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr UINT IDS_INSERTING_INTRO = 3586;
constexpr UINT IDS_APPLYING_EFFECTS = 3587;
constexpr UINT IDS_INSERTING_OUTRO = 3588;
constexpr UINT IDS_INSERTING_TRANSITIONS = 3590;
constexpr UINT IDS_SERIES_DOES_NOT_FIT = 6574;
constexpr UINT IDS_GO_ON = 1633;
constexpr uint32_t kIntroOutroFlags = 0x1101;
constexpr uint32_t kIntroOutroFlagsAutomatic = 0x3101;
constexpr int32_t kMusicTrack = STYLE_MUSIC_TRACK;
constexpr uint32_t kWizardTitleText = 0x10000000;
constexpr const char* kDefaultTitle = "title.tfx";

bool IsVisualMedia(const PlayListEntry* o) { return (MediaOf(o) & (MF_VIDEO | MF_PICTURE)) != 0; }

bool IsFile(const std::string& path)
{
    // With the error code, a path that cannot be examined answers false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

int32_t OneSecond(const StyleRunState& run) { return run.vsw_SampleRate; }

SampleInfo* Track(ProjektInfo* project, int32_t index) { return GetProjektTrackAt(project, index); }

// The list is a snapshot, so callers can move objects or walk backwards without disturbing the
// track they read from. A null track gives an empty list.
std::vector<PlayListEntry*> ObjectsOfTrack(SampleInfo* track)
{
    std::vector<PlayListEntry*> objects;
    if (track)
        for (PlayListEntry* o : ObjectsOf(track))
            objects.push_back(o);
    return objects;
}

// The objects sharing the object's effect link, in the order the project
// files find them.
std::vector<PlayListEntry*> EffectCarriers(ProjektInfo* project, PlayListEntry* object)
{
    PlayListEntry* found[kMaxLinkedObjects] = {};
    const int32_t n = GetProjectFileServices().FindObjectsWithEffect(project, object, found, kMaxLinkedObjects);
    // The count is held between 0 and the array's size: a negative answer gives an empty list, and
    // a larger one does not read past the array.
    return {found, found + std::clamp(n, 0, kMaxLinkedObjects)};
}

// The latest end of the objects carrying the object's effect, or its own.
int32_t EndOfEffect(ProjektInfo* project, PlayListEntry* object)
{
    int32_t end = object->ple_EndZeit;
    for (PlayListEntry* o : EffectCarriers(project, object))
        end = std::max(end, o->ple_EndZeit);
    return end;
}

void AdjustInserted(StyleRunState& run, PlayListEntry* inserted, double volume)
{
    SetGroupAudioVolume(run.vsw_Project, inserted->ple_Group, volume);
    RenumberLinkedObjects(run.vsw_Project, inserted);
}

PlayListEntry* InsertStyleFile(StyleRunState& run, const std::string& path, int32_t position)
{
    const uint32_t flags = (run.vsw_Mode & VSW_MODE_AUTOMATIC) ? kIntroOutroFlagsAutomatic : kIntroOutroFlags;
    return AddFileToArrangement(path.c_str(), nullptr, STYLE_RUN_TRACK, position, run.vsw_Project, kAddFileMode, 1, 0,
                                SeriesInsertFlags(flags), -1);
}

// Only the entry's first file counts. An empty string means that there is nothing to insert, and
// the callers test for it.
std::string EntryFile(const VideoStyleListEntry* style, const VideoStyleEffectEntry* entry)
{
    return entry->vsee_FileCount > 0 ? JoinStyleValue(style->vsle_Folder, entry->vsee_Files[0]) : std::string();
}

// Moves everything at and behind the position on every track; an object
// reaching across the position (the intro itself) stays whole.
void InsertTimeAt(ProjektInfo* project, int32_t position, int32_t length)
{
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_StartZeit >= position) {
                // One call for each track is enough, since it takes the objects behind along;
                // going on would shift those again. With position 1000 and length 200, an object
                // from 900 to 1100 stays, and one starting at 1100 moves to 1300. A negative
                // length closes a gap in the same way.
                ShiftTrackFrom(o, length, project);
                break;
            }
}

// A negative delta takes the objects from the front instead. With pieces at 0 to 100 and 100 to
// 200 and a delta of 50, the second goes to 150 first, so the first can move to 50 without running
// into it.
void MoveMusicLater(StyleRunState& run, int32_t delta)
{
    std::vector<PlayListEntry*> music = ObjectsOfTrack(Track(run.vsw_Project, kMusicTrack));
    // From the end that makes room for the next one.
    if (delta > 0)
        std::reverse(music.begin(), music.end());
    for (PlayListEntry* o : music)
        (void)MoveObject(run.vsw_Project, delta, 0, o, kMoveFlags);
}

void SetIntroText(ProjektInfo* project, PlayListEntry* title, const std::string& text)
{
    if (!title || !GetTitleData(title))
        return;
    GetTitleData(title)->td_Flags |= kWizardTitleText;
    SetTitleTextLines(project, title, text);
}

void ApplyCut(PlayListEntry* object)
{
    CTransitionInfo cut;
    (void)cut.SetFromListIndex(CTransitionInfo::kCut);
    (void)cut.ApplyToObject(object, -1);
}

// The transition entry drawn for an object: the index-th of the active
// transition entries still available; null beyond them.
VideoStyleEffectEntry* DrawTransitionEntry(VideoStyleListEntry* style)
{
    // The index is drawn below the number of active entries but counted over the available ones.
    // With four active entries of which two are available, indexes 0 and 1 give an entry, while 2
    // and 3 give null and the object gets no new transition.
    std::vector<VideoStyleEffectEntry*> active;
    for (const auto& e : style->vsle_Effects)
        if ((e->vsee_Flags & VSEE_ACTIVE) && e->vsee_Type == STYLE_TRANSITION)
            active.push_back(e.get());
    if (active.empty())
        return nullptr;
    const int32_t index = StyleRandomBelow(static_cast<int32_t>(active.size()));
    int32_t i = 0;
    for (VideoStyleEffectEntry* e : active)
        if (e->vsee_Availability != 0 && i++ == index)
            return e;
    return nullptr;
}

// One entry of the type drawn among the available ones that belong to no
// first or last object: frequency 2 at the lowest use level that has any,
// frequency 1 while not taken.
VideoStyleEffectEntry* DrawAvailableEntry(VideoStyleListEntry* style, int32_t type)
{
    int32_t level = 0;
    (void)FindLowestUseLevel(style, type, &level, 2);
    std::vector<VideoStyleEffectEntry*> candidates;
    for (const auto& e : style->vsle_Effects) {
        if (!EntryMatches(e.get(), type, -1, 0) || (e->vsee_Flags & (VSEE_FIRST_OBJECT | VSEE_LAST_OBJECT)))
            continue;
        // With a lowest level of 1, an entry of frequency 2 and availability 1 is a candidate,
        // while one at 3 has to wait. An entry of frequency 1 drops out at availability 0. Other
        // frequencies are not drawn here; UnlimitedEffectEntry handles -1.
        if ((e->vsee_Frequency == 2 && e->vsee_Availability == level) ||
            (e->vsee_Frequency == 1 && e->vsee_Availability > 0))
            candidates.push_back(e.get());
    }
    return candidates.empty()
               ? nullptr
               : candidates[static_cast<size_t>(StyleRandomBelow(static_cast<int32_t>(candidates.size())))];
}

// The alternative type is a fallback, not part of the same draw: it is asked only when the first
// type has no candidate.
VideoStyleEffectEntry* DrawEffectEntry(VideoStyleListEntry* style)
{
    VideoStyleEffectEntry* entry = DrawAvailableEntry(style, STYLE_COMBI_EFFECT);
    return entry ? entry : DrawAvailableEntry(style, STYLE_COMBI_EFFECT_ALT);
}

// Takes the first match in the style's order, without chance and without regard to availability.
VideoStyleEffectEntry* FirstEffectEntryWith(VideoStyleListEntry* style, uint32_t flag)
{
    for (const auto& e : style->vsle_Effects)
        if ((e->vsee_Flags & VSEE_ACTIVE) && (e->vsee_Flags & flag) &&
            (e->vsee_Type == STYLE_COMBI_EFFECT || e->vsee_Type == STYLE_COMBI_EFFECT_ALT))
            return e.get();
    return nullptr;
}

// A positioned entry belongs to one particular object, so it is found by its link and not drawn.
// `insert` selects between insert entries and the two combi types.
VideoStyleEffectEntry* PositionedEntryOf(VideoStyleListEntry* style, PlayListEntry* object, bool insert)
{
    for (const auto& e : style->vsle_Effects) {
        const bool ofKind = insert ? e->vsee_Type == STYLE_INSERT_EFFECT
                                   : e->vsee_Type == STYLE_COMBI_EFFECT || e->vsee_Type == STYLE_COMBI_EFFECT_ALT;
        if (ofKind && (e->vsee_Flags & VSEE_ACTIVE) && (e->vsee_Flags & VSEE_POSITIONED) &&
            e->vsee_LinkedObject == object)
            return e.get();
    }
    return nullptr;
}

// Unlike DrawEffectEntry, this puts both combi types into one pool with equal chances.
VideoStyleEffectEntry* UnlimitedEffectEntry(VideoStyleListEntry* style)
{
    std::vector<VideoStyleEffectEntry*> unlimited;
    for (const auto& e : style->vsle_Effects)
        if (e->vsee_Frequency == -1 &&
            (EntryMatches(e.get(), STYLE_COMBI_EFFECT, -1, 0) || EntryMatches(e.get(), STYLE_COMBI_EFFECT_ALT, -1, 0)))
            unlimited.push_back(e.get());
    return unlimited.empty() ? nullptr
                             : unlimited[static_cast<size_t>(StyleRandomBelow(static_cast<int32_t>(unlimited.size())))];
}

// Removes what does not belong to the style between the two positions.
void ClearBehind(StyleRunState& run, int32_t from)
{
    // The end is taken from the object as it lies now; the run's stored end serves only when no
    // styled object is left.
    PlayListEntry* last = GetLastStyledObject(run.vsw_Project);
    const int32_t to = last ? last->ple_EndZeit : run.vsw_LastEnd;
    (void)ClearRange(run, from, to, false);
}

// The fade a "fadein" or "fadeout" transition name gives: the fade of the
// transition now lying in front of `later`.
void ApplyNamedFade(ProjektInfo* project, const char* name, PlayListEntry* earlier, PlayListEntry* later)
{
    if (!StrStrNoCase(name, "fade"))
        return;
    // The overlaps are read from the arrangement, so the transition must have been laid before
    // this is called. An overlap of 0 falls back to the built-in length. "fadein" is tested first
    // and wins if a name holds both words; a name such as "crossfade" passes the first test but
    // sets no fade.
    CTransitionInfo lying;
    (void)lying.ReadFromObject(earlier);
    const int32_t builtIn = CTransitionInfo::GetBuiltInLength(project);
    if (StrStrNoCase(name, "fadein"))
        later->ple_StartOffset = lying.secondOverlap > 0 ? lying.secondOverlap : builtIn;
    else if (StrStrNoCase(name, "fadeout"))
        earlier->ple_EndOffset = lying.firstOverlap > 0 ? lying.firstOverlap : builtIn;
}

// The named transition laid between the two objects, its layers covered.
void LayNamedTransition(StyleRunState& run, const char* name, PlayListEntry* earlier, PlayListEntry* later)
{
    // A name that gives no transition leaves both objects untouched. The layers are covered before
    // the transition is applied, and for one second longer than it lasts: at a sample rate of
    // 48000, a transition of 24000 samples gets copies of 72000.
    CTransitionInfo transition;
    if (!BuildStyleTransition(name, &transition))
        return;
    const int32_t length = transition.GetLength(run.vsw_Project);
    if (length > 0)
        CoverOverlapLayers(run.vsw_Project, later, length + OneSecond(run));
    (void)ApplyStyleTransition(run.vsw_Project, earlier, transition, length);
}

// A copy of the object on the track, starting at `position`, ending
// `length` later than `position`.
PlayListEntry* CopyOnto(SampleInfo* track, PlayListEntry* object, int32_t position, int32_t length)
{
    PlayListEntry* copy = DuplicatePlayListEntry(object);
    if (!copy)
        return nullptr;
    // The times must be set before the insertion, because the sorted insertion places the copy by
    // them.
    copy->ple_EndZeit = position + length;
    copy->ple_StartZeit = position;
    (void)InsertObjectSorted(copy, track, false);
    return copy;
}

} // namespace

// There are two ways. If style.ini names a transition and there is a styled object, that one
// transition serves the whole project; otherwise an entry is drawn for each styled object of the
// run track. Unless the run was cancelled on the way, the outer ends are then set to cuts.
void InsertTransitions(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    if (!project || !style || (run.vsw_RunFlags & VSW_RUN_CANCELLED))
        return;
    const ScopedWaitCursor wait;
    ShowStyleStep(run, "inserting transitions", IDS_INSERTING_TRANSITIONS);
    char file[STYLE_TEXT_SIZE] = {};
    GetPrivateProfileString("Transition", "file", "", file, sizeof file,
                            JoinPathString(style->vsle_Folder, "style.ini").c_str());
    PlayListEntry* first = GetFirstStyledObject(project);
    if (*file && first) {
        SetStyleProgressRange(run, 0, 2);
        const int32_t keyword = TransitionKeyword(file);
        CTransitionInfo transition;
        // A random choice covers all objects directly. A file or another keyword is laid on the
        // first object and copied from there, and a file that cannot be laid is not copied. In
        // each case the lengths are set to one second afterwards.
        if (keyword == TRANSITION_RANDOM) {
            ApplyTransitionsToAllObjects(project, first);
        } else if (keyword == TRANSITION_FILE) {
            if (BuildStyleTransition(file, &transition) &&
                ApplyStyleTransition(project, first, transition, OneSecond(run)))
                CopyTransitionToAllObjects(project, first, 0);
        } else {
            ApplyTransitionBetweenObjects(project, first, keyword, 0);
            CopyTransitionToAllObjects(project, first, 0);
        }
        StepStyleProgress(run);
        SetAllTransitionLengthsInProject(project, OneSecond(run));
        StepStyleProgress(run);
    } else {
        std::vector<PlayListEntry*> objects = ObjectsOfTrack(Track(project, STYLE_RUN_TRACK));
        std::reverse(objects.begin(), objects.end());
        for (PlayListEntry* o : objects) {
            if (!(o->ple_StyleFlags & STYLE_MARK_STYLED) || IsAuxiliary(o))
                continue;
            VideoStyleEffectEntry* entry = DrawTransitionEntry(style);
            if (!entry)
                continue;
            // An entry whose first file is "random" serves all objects in one go, so the loop ends
            // here and the bar is moved to its end.
            if (entry->vsee_FileCount > 0 && !strcasecmp(entry->vsee_Files[0], "random")) {
                ApplyTransitionsToAllObjects(project, o);
                SetAllTransitionLengthsInProject(project, entry->vsee_MinLength);
                SetStyleProgressPos(run, run.vsw_BarUpper);
                break;
            }
            (void)ApplyStyleEntry(project, o, style, entry, 0);
            if (IsStyleRunCancelled(run))
                break;
        }
    }
    if (!(run.vsw_RunFlags & VSW_RUN_CANCELLED)) {
        // The first object gets a cut in front only if nothing lies before it on the track; behind
        // an intro its transition stays. The last object gets its cut even when another object
        // follows.
        first = GetFirstStyledObject(project);
        if (first && !GetPrevTrackObject(first))
            ApplyTransitionInto(first, CTransitionInfo::kCut, -1);
        if (PlayListEntry* last = GetLastStyledObject(project))
            ApplyCut(last);
    }
}

// Higher intensity gives a smaller step: 100 gives 0, which is raised to 1, 75 gives 2.5, rounded
// up to 3, and 0 gives 10.
int32_t SeriesJunctionStep(int32_t intensity)
{
    const auto k = static_cast<int32_t>(std::ceil((100 - intensity) * 0.1));
    return std::clamp(k, 1, 10);
}

bool Check3DSeriesFit(PlayListEntry* first, PlayListEntry* last, int32_t length, int32_t every)
{
    if (!first || !last || every <= 0)
        return false;
    // With a transition at each junction, an object has one at both ends and needs room for two:
    // with a length of 100, a video of 150 is too short.
    const int32_t needed = every == 1 ? 2 * length : length;
    int32_t all = 0, shorter = 0;
    for (PlayListEntry* o = first; o; o = GetNextTrackObject(o)) {
        PlayListEntry* next = GetNextTrackObject(o);
        // The span runs to the start of the next object, so the part under an overlap is not
        // counted. Pictures count among all objects but never as too short.
        const int32_t span = (next ? next->ple_StartZeit : o->ple_EndZeit) - o->ple_StartZeit;
        ++all;
        shorter += (MediaOf(o) & MF_VIDEO) && span < needed;
        if (o == last)
            break;
    }
    // For steps above 2 some short videos are allowed. With 10 objects and a step of 5, at least 4
    // must be long enough, so up to 6 may be short. With a step of 1 or 2, a single short video
    // brings up the question. The first button answers true all the same.
    const bool fits = every > 2 ? all - shorter >= static_cast<int32_t>(all * 2.0 / every) : shorter == 0;
    return fits ||
           GetRequesterServices().AskTwoButtons(LoadResString(IDS_SERIES_DOES_NOT_FIT), IDS_GO_ON, IDS_CANCEL) == 1;
}

void Insert3DSeries(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    if (!project || !style || (run.vsw_RunFlags & VSW_RUN_CANCELLED))
        return;
    const ScopedWaitCursor wait;
    VideoStyleEffectEntry* entry = FindEntryOfType(style, STYLE_3D_SERIES);
    PlayListEntry* first = GetFirstStyledObject(project);
    PlayListEntry* last = GetLastStyledObject(project);
    if (!entry || !first || !last)
        return;
    const int32_t every = SeriesJunctionStep(run.vsw_Intensity);
    const std::string file = GetSeriesFileOf(entry);
    if (!Is3DSeriesFile(file.c_str()))
        return;
    // The file gives its length in milliseconds, while spans and positions are in samples; the
    // conversion must come before the check.
    const auto length = static_cast<int32_t>(
        std::lround(ProjektMillisecondsToSamples(project, ReadTransitionDefaultLength(file.c_str()))));
    // Declining cancels the whole run and not just the series, so the steps after this one leave
    // at their first test.
    if (!Check3DSeriesFit(first, last, length, every)) {
        run.vsw_RunFlags |= VSW_RUN_CANCELLED;
        return;
    }
    ShowStyleStep(run, "inserting 3D series transitions", IDS_INSERTING_TRANSITIONS);
    (void)GetVideoServices().ApplyTransitionSeries(first, last, every, file.c_str(), length,
                                                   ReadTransitionStaticLength(file.c_str()), SERIES_OVER_RUN);
}

namespace {

// The intro entry's file goes before the first styled object, which moves
// back by the entry's room; a file that does not load changes nothing.
void ApplyIntroEntry(StyleRunState& run, VideoStyleListEntry* style, VideoStyleEffectEntry* entry)
{
    ProjektInfo* project = run.vsw_Project;
    const std::string path = EntryFile(style, entry);
    PlayListEntry* first = GetFirstStyledObject(project);
    if (path.empty() || !first || !IsFile(path))
        return;
    // Room is made before the file is loaded. With the first object at 1000, a transition of 100
    // and a minimum length of 500, the object moves to 1600, and an intro put at 1100 has 500 of
    // room. The music moves by the 500 alone. A negative minimum length counts as 0.
    const int32_t room = std::max(0, entry->vsee_MinLength);
    const int32_t transition = GetTransitionLengthOfObject(project, first);
    run.vsw_FirstStart += transition;
    ShiftTrackFrom(first, transition + room, project);
    MoveMusicLater(run, room);
    PlayListEntry* intro = InsertStyleFile(run, path, run.vsw_FirstStart);
    if (!intro) {
        // A file that does not load takes its room back.
        MoveMusicLater(run, -room);
        ShiftTrackFrom(first, -(transition + room), project);
        run.vsw_FirstStart -= transition;
        return;
    }
    // The room was only an estimate, so it is corrected by the real end, including linked objects
    // that reach further than the intro itself. If the first object is at 1600 and the intro ends
    // at 1900, everything from 1600 on moves by 300; an end at 1500 pulls it back by 100.
    const int32_t end = EndOfEffect(project, intro);
    if (end != first->ple_StartZeit)
        InsertTimeAt(project, first->ple_StartZeit, end - first->ple_StartZeit);
    // FindIntroTitle looks for the intro at vsw_RangeStart and compares it with vsw_FirstStart, so
    // both bounds must be brought up to date before the text is set.
    run.vsw_RangeStart = run.vsw_FirstStart;
    UpdateRangeBounds(run);
    AdjustInserted(run, intro, run.vsw_MusicVolume);
    // The text from the dialog goes before the text of the entry, which is used only when the
    // dialog's intro text is switched off.
    if (run.vsw_IntroText)
        SetIntroText(project, FindIntroTitle(run), run.vsw_IntroTitle);
    else if (entry->vsee_Text[0])
        SetTitleTextLines(project, intro, entry->vsee_Text);
}

// Without an intro entry the first styled object becomes the intro, under a
// title that carries the dialog's text.
void MakeTitleIntro(StyleRunState& run)
{
    ProjektInfo* project = run.vsw_Project;
    PlayListEntry* r = GetFirstStyledObject(project);
    if (!r)
        return;
    SampleInfo* track = Track(project, STYLE_RUN_TRACK);
    // A title already lying over the object would show together with the new one, so it is taken
    // away first.
    if (PlayListEntry* still = FindOverlappingVisualObject(r, track, MF_TITLE, 0))
        if (SampleInfo* below = FindTrackOfObjectInProjekt(project, still))
            RemovePlayListEntry(below, still);
    PlayListEntry* title = InsertTitleFromFile(project, r->ple_StartZeit, kDefaultTitle, false, -1);
    if (title) {
        if (!run.vsw_IntroTitle.empty())
            SetIntroText(project, title, run.vsw_IntroTitle);
        // A video is not stretched: under a title of 5 seconds, a video of 3 seconds keeps its
        // length and the title shrinks to 3. A picture of 3 seconds grows to 5. If the object is
        // at least as long as the title, neither changes.
        if (LengthOf(r) < LengthOf(title)) {
            const int32_t length = (MediaOf(r) & MF_VIDEO) ? LengthOf(r) : LengthOf(title);
            (void)MoveObjectInTime(project, length - LengthOf(r), r, kMoveFlags);
            (void)MoveObjectInTime(project, length - LengthOf(title), title, kMoveFlags);
        }
        title->ple_StartOffset = title->ple_EndOffset = OneSecond(run);
    }
    ApplyCut(r);
    // This has to follow the length change above, since the music moves by the object's final
    // length.
    MoveMusicLater(run, LengthOf(r));
    // With a follower, the object stops being a styled one, so that later steps begin at the
    // follower, while the range still starts at the intro. A lone object keeps its mark, as the
    // run would otherwise have nothing left to style.
    if (PlayListEntry* follower = GetNextTrackObject(r)) {
        run.vsw_RangeStart = r->ple_StartZeit;
        run.vsw_FirstStart = follower->ple_StartZeit;
        r->ple_StyleFlags &= ~STYLE_MARK_STYLED;
    }
}

} // namespace

void InsertIntro(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    if (!project || !style || (run.vsw_Mode & VSW_MODE_NO_INTRO) || (run.vsw_RunFlags & VSW_RUN_CANCELLED))
        return;
    const ScopedWaitCursor wait;
    ShowStyleStep(run, "applying intro", IDS_INSERTING_INTRO);
    SetStyleProgressRange(run, 0, static_cast<int32_t>(style->vsle_Effects.size()));
    // The bar counts the entries looked at; only the first active intro is used.
    bool withIntro = false;
    for (const auto& entry : style->vsle_Effects) {
        if (!withIntro && (entry->vsee_Flags & VSEE_ACTIVE) && entry->vsee_Type == STYLE_INTRO) {
            withIntro = true;
            ApplyIntroEntry(run, style, entry.get());
        }
        StepStyleProgress(run);
    }
    // An active intro entry rules out the title intro even if its file could not be inserted,
    // because withIntro is set before the attempt.
    if (!withIntro && run.vsw_IntroText && !IsStyleRunCancelled(run))
        MakeTitleIntro(run);
    GetViewServices().RedrawArrangement(project, 0);
}

// This is more than a lookup: it can create the title through EnsureIntroTitle. Equal bounds mean
// that there is no intro. Otherwise the intro is the unstyled object starting exactly at
// vsw_RangeStart, and the answer is a title lying over it or, failing that, the first object found
// in its group, which may be the intro itself.
PlayListEntry* FindIntroTitle(StyleRunState& run)
{
    if (run.vsw_FirstStart == run.vsw_RangeStart)
        return nullptr;
    SampleInfo* track = Track(run.vsw_Project, STYLE_RUN_TRACK);
    for (PlayListEntry* o : ObjectsOfTrack(track)) {
        if (o->ple_StartZeit != run.vsw_RangeStart || (o->ple_StyleFlags & STYLE_MARK_STYLED))
            continue;
        (void)EnsureIntroTitle(run, o, run.vsw_FirstStart - run.vsw_RangeStart);
        if (PlayListEntry* still = FindOverlappingVisualObject(o, track, MF_TITLE, 0))
            return still;
        for (SampleInfo* t : TracksOf(run.vsw_Project))
            for (PlayListEntry* c : ObjectsOf(t))
                if (o->ple_Group && c->ple_Group == o->ple_Group)
                    return c;
        return nullptr;
    }
    return nullptr;
}

// Looks for a title among the linked objects, then for one lying over the carrier, and makes a new
// one only when both fail, so repeated calls do not pile up titles. A null carrier goes straight
// to a new title.
PlayListEntry* EnsureIntroTitle(StyleRunState& run, PlayListEntry* carrier, int32_t length)
{
    ProjektInfo* project = run.vsw_Project;
    const std::vector<PlayListEntry*> carriers = carrier ? EffectCarriers(project, carrier)
                                                         : std::vector<PlayListEntry*>{};
    for (PlayListEntry* o : carriers)
        if (MediaOf(o) & MF_TITLE)
            return o;
    // An intro without an effect link has no carriers: the title made for
    // it before lies over it, and the text is edited again and again.
    if (carrier)
        if (PlayListEntry* over = FindOverlappingVisualObject(carrier, FindTrackOfObjectInProjekt(project, carrier),
                                                              MF_TITLE, 0))
            return over;
    PlayListEntry* title = InsertTitleFromFile(project, run.vsw_RangeStart, kDefaultTitle, false, -1);
    if (!title)
        return nullptr;
    // A length of 0 or less leaves the title as long as it was inserted.
    if (length > 0 && LengthOf(title) != length)
        (void)MoveObjectInTime(project, length - LengthOf(title), title, kMoveFlags);
    // The new title takes over the carrier's link, so a later call can find it among the carriers.
    if (!carriers.empty()) {
        title->ple_Group = carriers.back()->ple_Group;
        title->ple_Link = carrier->ple_Link;
    }
    return title;
}

void InsertOutro(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    if (!project || !style || (run.vsw_Mode & VSW_MODE_NO_OUTRO) || (run.vsw_RunFlags & VSW_RUN_CANCELLED))
        return;
    const ScopedWaitCursor wait;
    ShowStyleStep(run, "applying extro", IDS_INSERTING_OUTRO);
    VideoStyleEffectEntry* entry = FindEntryOfType(style, STYLE_OUTRO);
    const std::string path = entry ? EntryFile(style, entry) : std::string();
    if (path.empty() || !IsFile(path))
        return;
    // What lies behind the last styled object moves back by the entry's minimum length, a negative
    // one counting as 0, before the gap is cleared and the file is put at vsw_LastEnd. Without a
    // follower there is nothing to move.
    const int32_t room = std::max(0, entry->vsee_MinLength);
    PlayListEntry* last = GetLastStyledObject(project);
    PlayListEntry* follower = last ? GetNextTrackObject(last) : nullptr;
    if (follower)
        ShiftTrackFrom(follower, room, project);
    (void)ClearRange(run, run.vsw_LastEnd, run.vsw_LastEnd + room, false);
    PlayListEntry* outro = InsertStyleFile(run, path, run.vsw_LastEnd);
    if (!outro && follower) {
        ShiftTrackFrom(follower, -room, project); // a file that does not load takes its room back
    } else if (outro) {
        if (entry->vsee_Text[0])
            SetTitleTextLines(project, outro, entry->vsee_Text);
        // The range grows only when the outro is really there; after a failed load it keeps its
        // end.
        run.vsw_RangeEnd += room;
        AdjustInserted(run, outro, run.vsw_MusicVolume);
    }
    GetViewServices().RedrawArrangement(project, 0);
}

void ApplyEffectsAndInserts(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    if (!project || !style || (run.vsw_RunFlags & VSW_RUN_CANCELLED))
        return;
    const ScopedWaitCursor wait;
    PlayListEntry* firstObject = GetFirstStyledObject(project);
    PlayListEntry* lastObject = GetLastStyledObject(project);
    // The special treatment of the first and last object needs both the run's switch and the combi
    // mark on the object; otherwise the pointer becomes null and the object goes through the
    // ordinary choice.
    if (!run.vsw_UseFirst || !firstObject || !(firstObject->ple_StyleFlags & STYLE_MARK_COMBI))
        firstObject = nullptr;
    if (!run.vsw_UseLast || !lastObject || !(lastObject->ple_StyleFlags & STYLE_MARK_COMBI))
        lastObject = nullptr;
    ShowStyleStep(run, "applying combi and insert fx", IDS_APPLYING_EFFECTS);
    SetStyleProgressRange(run, 0, CountStyledObjects(project, -1));
    PlayListEntry* next = nullptr;
    for (PlayListEntry* o = GetFirstStyledObject(project); o && InRun(o); o = next) {
        // The next object is fetched before this one is worked on, so an object inserted directly
        // behind this one is not visited by the loop.
        next = GetNextTrackObject(o);
        // A copy from before the insert: the insert mark may be cleared below, but the choice of
        // the effect still sees the marks as they were.
        const uint32_t marks = o->ple_StyleFlags;
        if (marks & STYLE_MARK_INSERT) {
            VideoStyleEffectEntry* insert = (marks & STYLE_MARK_POSITIONED)
                                                ? PositionedEntryOf(style, o, true)
                                                : DrawAvailableEntry(style, STYLE_INSERT_EFFECT);
            if (insert)
                ApplyInsertEntry(run, o, style, insert);
            else
                o->ple_StyleFlags &= ~STYLE_MARK_INSERT;
        }
        VideoStyleEffectEntry* effect = nullptr;
        bool fitOnly = false;
        // The order decides: a single object that is both first and last gets the entry for the
        // first. After that come entries tied to the object, then a drawn one for a combi mark.
        // Objects without a combi mark get an unlimited entry, and only where there is none is
        // their length fitted alone. A finished object that is neither first nor last gets no
        // effect.
        if (o == firstObject)
            effect = FirstEffectEntryWith(style, VSEE_FIRST_OBJECT);
        else if (o == lastObject)
            effect = FirstEffectEntryWith(style, VSEE_LAST_OBJECT);
        else if ((marks & STYLE_MARK_COMBI) && (marks & STYLE_MARK_POSITIONED) && !(marks & STYLE_MARK_FINISHED))
            effect = PositionedEntryOf(style, o, false);
        else if ((marks & STYLE_MARK_COMBI) && !(marks & (STYLE_MARK_FINISHED | STYLE_MARK_POSITIONED)))
            effect = DrawEffectEntry(style);
        else if (!(marks & (STYLE_MARK_FINISHED | STYLE_MARK_COMBI)))
            fitOnly = !(effect = UnlimitedEffectEntry(style));
        if (effect) {
            ApplyEffectEntry(run, o, style, effect);
            o->ple_StyleFlags |= STYLE_MARK_FINISHED;
        } else if (fitOnly) {
            FitObjectLength(run, style, o, nullptr);
        }
        SetGroupAudioVolume(project, o->ple_Group, run.vsw_OrigVolume);
        StepStyleProgress(run);
        RaiseEntryWeights(style);
        if (IsStyleRunCancelled(run))
            break;
    }
    GetViewServices().RedrawArrangement(project, 0);
}

void ApplyInsertEntry(StyleRunState& run, PlayListEntry* object, VideoStyleListEntry* style,
                      VideoStyleEffectEntry* entry)
{
    ProjektInfo* project = run.vsw_Project;
    const uint32_t options = (run.vsw_Mode & VSW_MODE_AUTOMATIC) ? APPLY_ENTRY_AUTOMATIC : 0;
    PlayListEntry* inserted = ApplyStyleEntry(project, object, style, entry, options);
    // The mark goes even if nothing was inserted, so the object does not keep asking for an
    // insert.
    object->ple_StyleFlags &= ~STYLE_MARK_INSERT;
    if (!inserted)
        return;
    AdjustInserted(run, inserted, run.vsw_OrigVolume);
    // The insertion can move the end of the run, and vsw_LastEnd is the upper limit of the
    // clearing that follows. Clearing begins after the entry's minimum length: an insert at 1000
    // with a minimum of 300 is kept up to 1300.
    UpdateRangeBounds(run);
    (void)ClearRange(run, inserted->ple_StartZeit + std::max(0, entry->vsee_MinLength), run.vsw_LastEnd, false);
    ApplyEntryTransitions(run, inserted, entry);
}

void ApplyEffectEntry(StyleRunState& run, PlayListEntry* object, VideoStyleListEntry* style,
                      VideoStyleEffectEntry* entry)
{
    ProjektInfo* project = run.vsw_Project;
    // The length is fitted before the entry is laid, so that the effect meets the object at its
    // final size. Bounds, clearing and transitions follow even when nothing was laid.
    FitObjectLength(run, style, object, entry);
    const uint32_t options = (run.vsw_Mode & VSW_MODE_AUTOMATIC) ? APPLY_ENTRY_AUTOMATIC : 0;
    if (PlayListEntry* laid = ApplyStyleEntry(project, object, style, entry, options))
        AdjustInserted(run, laid, run.vsw_OrigVolume);
    UpdateRangeBounds(run);
    ClearBehind(run, EndOfEffect(project, object));
    ApplyEntryTransitions(run, object, entry);
}

void ApplyEntryTransitions(StyleRunState& run, PlayListEntry* object, const VideoStyleEffectEntry* entry)
{
    if (!object || !entry)
        return;
    if (PlayListEntry* previous = entry->vsee_TransitionIn[0] ? GetPrevTrackObject(object) : nullptr) {
        LayNamedTransition(run, entry->vsee_TransitionIn, previous, object);
        // The transition is laid in either case, but a previous object that is finished or marked
        // for an insert keeps the fades it has.
        if (!(previous->ple_StyleFlags & (STYLE_MARK_FINISHED | STYLE_MARK_INSERT)))
            ApplyNamedFade(run.vsw_Project, entry->vsee_TransitionIn, previous, object);
    }
    PlayListEntry* next = entry->vsee_TransitionOut[0] ? GetNextTrackObject(object) : nullptr;
    // A next object with one of these marks is left alone, as its own entry can bring a transition
    // for the same junction.
    if (next && !(next->ple_StyleFlags & (STYLE_MARK_INSERT | STYLE_MARK_COMBI | STYLE_MARK_POSITIONED))) {
        LayNamedTransition(run, entry->vsee_TransitionOut, object, next);
        ApplyNamedFade(run.vsw_Project, entry->vsee_TransitionOut, object, next);
    }
}

// Needed where only one side of a junction has further layers linked to it. The side without
// layers is copied onto the tracks of the other side's layers for the time of the overlap. If both
// sides have layers, or neither has, nothing is copied.
void CoverOverlapLayers(ProjektInfo* project, PlayListEntry* object, int32_t length)
{
    PlayListEntry* previous = object ? GetPrevTrackObject(object) : nullptr;
    if (!project || !previous)
        return;
    const std::vector<PlayListEntry*> ours = EffectCarriers(project, object);
    const std::vector<PlayListEntry*> theirs = EffectCarriers(project, previous);
    // The copy joins the group of its original. An original without a group gets a free number
    // first, as both would otherwise stay at 0 and not belong together.
    auto share = [](PlayListEntry* copy, PlayListEntry* original) {
        if (!original->ple_Group)
            original->ple_Group = FindFreeGroupNumber();
        copy->ple_Group = original->ple_Group;
    };
    if (ours.size() <= 1 && theirs.size() > 1) {
        // Only visual layers of the previous object's group that end exactly with it count. The
        // copy starts with the object and has no fade at its end.
        for (PlayListEntry* c : theirs)
            if (c != previous && c->ple_Group == previous->ple_Group && c->ple_EndZeit == previous->ple_EndZeit &&
                IsVisualMedia(c))
                if (PlayListEntry* copy = CopyOnto(FindTrackOfObjectInProjekt(project, c), object,
                                                   object->ple_StartZeit, length)) {
                    copy->ple_EndOffset = 0;
                    share(copy, object);
                }
    } else if (ours.size() > 1 && theirs.size() <= 1) {
        // The mirrored case: layers that start exactly with the object get a copy of the previous
        // one that ends where it ends. With an end at 1000 and a length of 300, the copy runs from
        // 700 to 1000, without a fade at its start.
        for (PlayListEntry* c : ours)
            if (c != object && c->ple_Group == object->ple_Group && c->ple_StartZeit == object->ple_StartZeit &&
                IsVisualMedia(c))
                if (PlayListEntry* copy = CopyOnto(FindTrackOfObjectInProjekt(project, c), previous,
                                                   previous->ple_EndZeit - length, length)) {
                    copy->ple_StartOffset = 0;
                    share(copy, previous);
                }
    }
}
