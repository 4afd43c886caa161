/*
 * Lays the entries of a style on the styled objects of an arrangement: transitions, inserts and
 * combi effects, with their further files and texts. Planning comes first:
 * PlanInsertAndCombiEffects hands out marks in ple_StyleFlags, to the positioned entries before
 * the random picks. ApplyStyleEntry then carries out one entry on one object, fitting lengths or
 * taking a substitute entry on the way, and writes the use back into the entry's availability,
 * weight and flags, which steer later choices. The marks and those entry fields are the state that
 * the functions share. Beside this stand helpers that look up bar and quarter markers, rebuild
 * them from an audio file or the analysis, compute a stretch factor for the run and find a file in
 * a folder tree.
 */
#include "stylewizard/StylePlacement.h"

#include "titles/TitleSettings.h"

#include "audio/EffectServices.h"
#include "import/FileKinds.h"
#include "import/OggComments.h"
#include "core/TextFormat.h"
#include "editing/AddFile.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/TrackOperations.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleObjectKeeping.h"
#include "titles/TitleTextLines.h"
#include "video/TransitionInfo.h"
#include "model/ObjectMoves.h"
#include "model/SmallRecords.h"
#include "model/ProjectFileServices.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRandom.h"
#include "titles/TitleSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBarTimeFactorFlags = 1024;

// An object without a ple_SI counts as no video.
bool IsVideo(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VIDEO); }

// Both bounds belong to the range and -1 leaves a side open: with 50 and -1, a length of 50 passes
// and 49 does not.
bool InsideLengths(const VideoStyleEffectEntry* e, int32_t length)
{
    return (e->vsee_MinLength == -1 || e->vsee_MinLength <= length) &&
           (e->vsee_MaxLength == -1 || length <= e->vsee_MaxLength);
}

// Returns 1 only when the length was changed and came out exact. An object that already has the
// length gives 0 as well, so a caller that reads the result must ask only when a change is needed.
int SetObjectLength(ProjektInfo* project, PlayListEntry* object, int32_t length)
{
    const int32_t current = object->ple_EndZeit - object->ple_StartZeit;
    if (length == current)
        return 0;
    (void)MoveObjectInTime(project, length - current, object, kMoveFlags);
    // The move's own result is dropped; measuring the object again shows whether the wanted length
    // was really reached.
    return object->ple_EndZeit - object->ple_StartZeit == length;
}

// An object a positioned entry of this kind may still take.
bool IsFreeForPosition(const PlayListEntry* o, uint32_t avoid)
{
    return (o->ple_StyleFlags & STYLE_MARK_STYLED) && !(o->ple_StyleFlags & STYLE_MARK_FINISHED) && !IsAuxiliary(o) &&
           !(o->ple_StyleFlags & avoid);
}

// Both combi types share one mark, so an object taken by one is closed to the other. For the
// remaining types the result is 0, which makes the avoid test in IsFreeForPosition pass for every
// object.
uint32_t AvoidMarkOf(int32_t type)
{
    if (type == STYLE_COMBI_EFFECT || type == STYLE_COMBI_EFFECT_ALT)
        return STYLE_MARK_COMBI;
    return type == STYLE_INSERT_EFFECT ? STYLE_MARK_INSERT : 0;
}

void MarkChosen(const std::vector<PlayListEntry*>& objects, uint32_t mark)
{
    for (PlayListEntry* o : objects)
        o->ple_StyleFlags |= mark;
}

// Gives the end object of the run the combi mark when it may take one.
void TakeEndObject(PlayListEntry* object, int32_t* k)
{
    // Taking the object uses up one of the k places, so the random pick that follows hands out one
    // fewer. A null or finished object leaves k as it is.
    if (*k > 0 && object && !(object->ple_StyleFlags & STYLE_MARK_FINISHED)) {
        object->ple_StyleFlags |= STYLE_MARK_COMBI;
        --*k;
    }
}

int32_t WeightedCount(VideoStyleListEntry* style, int32_t type)
{
    // The cast drops the fraction: 3 matching entries at a factor of 0.5 give 1.
    return static_cast<int32_t>(CountEntriesMatching(style, type, 2) * style->vsle_IntensityFactor);
}

bool InMarkerRange(const MarkerListEntry* m, int32_t from, int32_t to)
{
    // Both ends are inclusive, and a `to` of -1 means no upper end.
    return m->mle_StartSample >= from && (to == -1 || m->mle_StartSample <= to);
}

// The marker of the type nearest to pos (the earlier one on a tie).
const MarkerListEntry* NearestMarker(ProjektInfo* project, int32_t type, int32_t pos, int32_t from, int32_t to)
{
    // The strict comparison keeps the marker met first in the list when distances are equal: for
    // pos 100 and markers at 90 and 110 in that order, 90 stays. The differences are taken in 64
    // bits so that far apart positions cannot overflow.
    const MarkerListEntry* best = nullptr;
    for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if (m->mle_Type == type && InMarkerRange(m, from, to) &&
            (!best || std::llabs(int64_t(m->mle_StartSample) - pos) < std::llabs(int64_t(best->mle_StartSample) - pos)))
            best = m;
    return best;
}

std::vector<int32_t> MarkerPositions(ProjektInfo* project, int32_t type)
{
    // The positions keep the order of the cursor list. Callers take neighbouring elements as
    // neighbouring bars, so they rely on that list running in time order.
    std::vector<int32_t> positions;
    for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if (m->mle_Type == type)
            positions.push_back(m->mle_StartSample);
    return positions;
}

// The objects of the run that already carry the mark.
int32_t CountRunObjectsMarked(ProjektInfo* project, uint32_t mark)
{
    int32_t count = 0;
    // The comparison with 0 counts an object once even if the mask holds several bits.
    for (PlayListEntry* o : GetStyledRun(project))
        count += (o->ple_StyleFlags & mark) != 0;
    return count;
}

constexpr uint32_t kEntryInsertFlags = 0x100011A1;
constexpr uint32_t kEntryInsertFlagsAutomatic = 0x100031A1;
constexpr uint32_t kFurtherFileFlags = 0x1081;
constexpr uint32_t kFurtherFileFlagsAutomatic = 0x3081;
constexpr uint32_t kFurtherTitleFlags = 0x100;
constexpr uint32_t kCursorFlags = 24;
constexpr int32_t kTitleImportMode = 2;
constexpr int32_t kMaxUseLevel = 3;
// What an insert carries once it is placed: the finished mark keeps positioned entries off it, and
// the fitted mark keeps FitObjectToEntry from changing its length.
constexpr uint32_t kInsertedMarks = STYLE_MARK_FITTED | STYLE_MARK_INSERT | STYLE_MARK_FINISHED;

bool HasExtensionNoCase(const std::string& path, const char* extension)
{
    return strcasecmp(fs::path(path).extension().string().c_str(), extension) == 0;
}

// The transition lying in front of the object: after its predecessor, or
// the junction into it from its track's start.
CTransitionInfo TransitionInFrontOf(PlayListEntry* object)
{
    CTransitionInfo transition;
    if (PlayListEntry* previous = GetPrevTrackObject(object)) {
        (void)transition.ReadFromObject(previous);
    } else {
        // Without a predecessor there is no object to read the junction from. The flag is set just
        // for the read, so that the object itself yields the junction into it, and is cleared
        // again afterwards.
        object->ple_TransitionFlags |= PLE_TRANSITION_INTO;
        (void)transition.ReadFromObject(object);
        object->ple_TransitionFlags &= ~PLE_TRANSITION_INTO;
    }
    return transition;
}

PlayListEntry* AddEntryFile(ProjektInfo* project, const std::string& path, int32_t position, int32_t mode,
                            uint32_t flags)
{
    return AddFileToArrangement(path.c_str(), path.c_str(), 0, position, project, mode, 1, 0, SeriesInsertFlags(flags),
                                -1);
}

// A null object leaves the arrangement with nothing selected; ApplyStyleEntry uses this before it
// imports an insert.
void SelectOnly(ProjektInfo* project, PlayListEntry* object)
{
    (void)DeselectObjectsInRange(project, 0, GetProjektEnd(project, true));
    if (object)
        object->ple_Flags |= PLE_SELECTED;
}

// A look-keeping import: the object's colour corrections survive the file
// laid on it.
PlayListEntry* AddKeepingLooks(ProjektInfo* project, PlayListEntry* object, const std::string& path, int32_t position,
                               int32_t mode, uint32_t flags)
{
    // The looks must be saved before the import and restored after it, on the same object.
    const ObjectLookEffects looks = SaveObjectLookEffects(object);
    PlayListEntry* added = AddEntryFile(project, path, position, mode, flags);
    RestoreObjectLookEffects(object, looks);
    return added;
}

void SetEntryText(ProjektInfo* project, PlayListEntry* object, const VideoStyleEffectEntry* entry)
{
    // An empty text leaves the object's lines alone, and the null check lets callers pass on the
    // result of an import that added nothing.
    if (object && entry->vsee_Text[0])
        SetTitleTextLines(project, object, entry->vsee_Text);
}

// A transition entry: its first file, the built-in name or a file of the
// transitions folder, after the object; a plain cut when the object cannot
// be made long enough for it.
void ApplyTransitionEntry(ProjektInfo* project, PlayListEntry* object, const VideoStyleEffectEntry* entry)
{
    // An entry without files leaves the name null, which TransitionKeyword turns into the plain
    // cut.
    const char* name = entry->vsee_FileCount > 0 ? entry->vsee_Files[0] : nullptr;
    CTransitionInfo transition;
    const int32_t minimum = entry->vsee_MinLength;
    // The object must be at least twice as long as the transition's minimum. With a minimum of 40,
    // an object of 60 is first lengthened to 80; if that fails, it gets the cut. A minimum of 0 or
    // less skips the test.
    const bool tooShort = minimum > 0 && LengthOf(object) < 2 * minimum &&
                          !SetObjectLength(project, object, 2 * minimum);
    // BuildStyleTransition also returns false for the random keyword and for a file that is not
    // found, so those end as a cut too.
    if (tooShort || !BuildStyleTransition(name, &transition))
        (void)transition.SetFromListIndex(CTransitionInfo::kCut);
    (void)ApplyStyleTransition(project, object, transition, minimum);
}

// The insert between the object and its predecessor: its length brought
// into the entry's range, the object behind it, and the transition that lay
// in front of the object laid on both sides of it.
void FitInsertedObject(ProjektInfo* project, PlayListEntry* object, PlayListEntry* inserted,
                       VideoStyleEffectEntry* entry, CTransitionInfo& transition)
{
    // Here a bound of 0 counts as no limit, like -1.
    if (entry->vsee_MinLength > 0 && LengthOf(inserted) < entry->vsee_MinLength)
        (void)SetObjectLength(project, inserted, entry->vsee_MinLength);
    else if (entry->vsee_MaxLength > 0 && LengthOf(inserted) > entry->vsee_MaxLength)
        (void)SetObjectLength(project, inserted, entry->vsee_MaxLength);
    // Needs the final length of the insert, so it follows the fitting. An insert ending at 500
    // before an object starting at 620 gives a shift of -120, which closes the gap; an overlap
    // gives a positive shift.
    if (inserted->ple_EndZeit != object->ple_StartZeit)
        ShiftTrackFrom(object, inserted->ple_EndZeit - object->ple_StartZeit, project);
    if (FindTrackOfObjectInProjekt(project, inserted) == GetProjektTrackAt(project, 0)) {
        // The insert's transition flags are noted before the junction in front of it is laid and
        // put back afterwards, so a change made to them by the first call does not reach the
        // second.
        const uint32_t word = inserted->ple_TransitionFlags;
        if (PlayListEntry* previous = GetPrevTrackObject(inserted))
            (void)ApplyStyleTransition(project, previous, transition, -1);
        inserted->ple_TransitionFlags = word;
        (void)ApplyStyleTransition(project, inserted, transition, -1);
    }
    SetEntryText(project, inserted, entry);
    // The object in front of which the insert was placed stays open for further entries; the
    // insert and the objects linked with it are closed instead.
    object->ple_StyleFlags &= ~STYLE_MARK_FINISHED;
    MarkLinkedObjects(project, inserted, kInsertedMarks);
}

// The second to the last file of the entry, laid on the object (effects)
// or on the insert.
void AddFurtherFiles(ProjektInfo* project, PlayListEntry* object, PlayListEntry* inserted, VideoStyleListEntry* style,
                     VideoStyleEffectEntry* entry, uint32_t options)
{
    const int32_t type = entry->vsee_Type;
    // The alternative combi type lays its further files only in the second pass, which
    // FitObjectToEntry switches on for videos. ApplyStyleEntry must therefore clear that flag
    // after this call.
    if (entry->vsee_FileCount < 2 || (type == STYLE_COMBI_EFFECT_ALT && !(entry->vsee_Flags & VSEE_SECOND_PASS)))
        return;
    const bool automatic = (options & APPLY_ENTRY_AUTOMATIC) != 0;
    // Starts at 1 because ApplyStyleEntry deals with the first file; the upper bound keeps a
    // larger file count from reading past STYLE_MAX_FILES.
    for (int32_t i = 1; i < std::min(entry->vsee_FileCount, STYLE_MAX_FILES); ++i) {
        const std::string path = JoinStyleValue(style->vsle_Folder, entry->vsee_Files[i]);
        if (path.empty())
            continue;
        const bool title = HasExtensionNoCase(path, ".tfx");
        uint32_t flags = automatic ? kFurtherFileFlagsAutomatic : kFurtherFileFlags;
        int32_t position = 0;
        PlayListEntry* target = nullptr;
        if (type == STYLE_COMBI_EFFECT || type == STYLE_COMBI_EFFECT_ALT) {
            target = object;
            position = object->ple_StartZeit;
        } else if (type == STYLE_INSERT_EFFECT && inserted) {
            target = inserted;
            // A title starts together with the insert, while another file is placed at its middle:
            // an insert from 100 with length 40 gives 120. The title flags replace the others, so
            // the automatic option makes no difference there.
            position = title ? inserted->ple_StartZeit : inserted->ple_StartZeit + LengthOf(inserted) / 2;
            if (title)
                flags = kFurtherTitleFlags;
        }
        SelectOnly(project, target);
        SetEntryText(project,
                     AddKeepingLooks(project, object, path, position, title ? kTitleImportMode : kAddFileMode, flags),
                     entry);
    }
}

// With frequency 1 the first use brings the availability to 0. With frequency 2 it climbs by one
// per use up to kMaxUseLevel, so from 0 it goes 1, 2, 3 and stays at 3. Other frequencies leave it
// alone.
void CountEntryUse(VideoStyleEffectEntry* entry)
{
    if (entry->vsee_Frequency == 1)
        entry->vsee_Availability = 0;
    else if (entry->vsee_Frequency == 2)
        entry->vsee_Availability = std::min(entry->vsee_Availability + 1, kMaxUseLevel);
}

} // namespace

// The cut is recognised anywhere in the name and is tested first, whereas the other keywords must
// be the whole name. What matches none of them is taken for a file name.
int32_t TransitionKeyword(const char* name)
{
    if (!name || StrStrNoCase(name, "cut"))
        return CTransitionInfo::kCut;
    if (!strcasecmp(name, "crossfade"))
        return CTransitionInfo::kCrossFade;
    if (!strcasecmp(name, "thrublack"))
        return CTransitionInfo::kThroughBlack;
    if (!strcasecmp(name, "random"))
        return TRANSITION_RANDOM;
    return TRANSITION_FILE;
}

bool BuildStyleTransition(const char* name, CTransitionInfo* transition)
{
    // The reset comes before the early returns, so after a failure the caller holds an empty
    // transition and not its former one.
    transition->Reset();
    const int32_t keyword = TransitionKeyword(name);
    if (keyword == TRANSITION_RANDOM)
        return false;
    if (keyword != TRANSITION_FILE)
        return transition->SetFromListIndex(keyword);
    // A file ends up as type kNone together with a path; that pair is what ApplyStyleTransition
    // looks for to hand the file to the video services.
    std::string folder, found;
    const std::string root = FolderSetting(SaveSampleBase.SlideDirectory);
    if (root.empty() || !FindFileInTree(root, name, &folder, &found))
        return false;
    // The name matched without regard to case; the path takes the file's own.
    transition->SetType(CTransitionInfo::kNone, (fs::path(folder) / found).string().c_str());
    return true;
}

bool ApplyStyleTransition(ProjektInfo* project, PlayListEntry* object, CTransitionInfo& transition, int32_t length)
{
    if (!project || !object)
        return false;
    // A file the engine cannot lay itself (a transition preset) is applied as a dropped file would be.
    if (!transition.file.empty() && transition.type == CTransitionInfo::kNone) {
        // On this path the length has no influence, and the value received in `laid` is not used.
        int32_t laid = 0;
        return GetVideoServices().ApplyTransitionFile(object, transition.file.c_str(), &laid);
    }
    return transition.ApplyToObject(object, length);
}

// Returns the object made from the entry's first file. Null does not mean failure: transitions,
// second-pass combis and entries without a file give it after doing their work. An object of
// length 0 is refused.
PlayListEntry* ApplyStyleEntry(ProjektInfo* project, PlayListEntry* object, VideoStyleListEntry* style,
                               VideoStyleEffectEntry* entry, uint32_t options)
{
    if (!project || !object || !style || !entry || LengthOf(object) == 0)
        return nullptr;
    const bool combi = entry->vsee_Type == STYLE_COMBI_EFFECT || entry->vsee_Type == STYLE_COMBI_EFFECT_ALT;
    if (combi) {
        VideoStyleEffectEntry* substitute = nullptr;
        if (!FitObjectToEntry(style, entry, project, object, options & APPLY_ENTRY_NO_SUBSTITUTE, &substitute))
            return nullptr;
        // From here on the substitute stands in for the entry: its files are laid, and its use
        // count, weight and flags are updated.
        if (substitute)
            entry = substitute;
    }
    // Type and length are read after FitObjectToEntry, since that call may exchange the entry and
    // change the object's length.
    const int32_t type = entry->vsee_Type;
    const int32_t length = LengthOf(object);
    const std::string path = entry->vsee_FileCount > 0 ? JoinStyleValue(style->vsle_Folder, entry->vsee_Files[0])
                                                       : std::string();
    // Must be read before the import, because an insert becomes the new predecessor and the old
    // junction is then gone. FitInsertedObject lays this transition on both sides of the insert.
    CTransitionInfo inFront = TransitionInFrontOf(object);
    SampleInfo* track = FindTrackOfObjectInProjekt(project, object);
    // A title over the object is moved out of the way during a combi import, to the end of the
    // project: with the end at 1000 and the title at 300, it moves by 700. It is dealt with again
    // after the import.
    PlayListEntry* parked = combi ? FindOverlappingVisualObject(object, track, MF_TITLE, 1) : nullptr;
    const int32_t parkedStart = parked ? parked->ple_StartZeit : 0;
    if (parked)
        (void)MoveObject(project, GetProjektEnd(project, true) - parkedStart, 0, parked, kMoveFlags);

    PlayListEntry* previous = GetPrevTrackObject(object);
    int32_t insertPos = object->ple_StartZeit;
    bool insert = true;
    if (type == STYLE_TRANSITION) {
        ApplyTransitionEntry(project, object, entry);
        insert = false;
    } else if (combi) {
        // In the second pass the first file is not laid on the object; AddFurtherFiles brings the
        // entry's other files.
        insert = type == STYLE_COMBI_EFFECT || !(entry->vsee_Flags & VSEE_SECOND_PASS);
        // When a transition makes the neighbours overlap, the position is the end of the overlap:
        // a predecessor ending at 520 and an object starting at 500 give 520. Without a
        // predecessor it is the middle of the object.
        insertPos = previous ? std::max(previous->ple_EndZeit, object->ple_StartZeit)
                             : object->ple_StartZeit + length / 2;
    } else if (type == STYLE_INSERT_EFFECT) {
        insertPos = previous ? std::max(previous->ple_EndZeit, object->ple_StartZeit) : object->ple_StartZeit;
        // Makes room before the import; insertPos was computed first and stays at the old
        // junction. A minimum of 50, a default still length of 70 and a transition of 10 move the
        // object by 80. FitInsertedObject later corrects the distance to the insert's real length.
        const int32_t room = std::max(entry->vsee_MinLength, GetDefaultStillLength(project));
        ShiftTrackFrom(object, room + std::max(0, inFront.GetLength(project)), project);
    }
    SelectOnly(project, type == STYLE_INSERT_EFFECT ? nullptr : object);
    PlayListEntry* inserted = nullptr;
    if (insert && !path.empty()) {
        GetViewServices().SetPlayCursorPos(project, insertPos, -1, kCursorFlags);
        const uint32_t flags = (options & APPLY_ENTRY_AUTOMATIC) ? kEntryInsertFlagsAutomatic : kEntryInsertFlags;
        inserted = AddKeepingLooks(project, object, path, insertPos, kAddFileMode, flags);
    }
    if (parked) {
        PlayListEntry* linked[kMaxLinkedObjects] = {};
        // The count is clamped before use, so neither a negative number nor one above the array's
        // size leads outside `linked`.
        const int32_t n = GetProjectFileServices().FindObjectsWithEffect(project, object, linked, kMaxLinkedObjects);
        SampleInfo* parkedTrack = FindTrackOfObjectInProjekt(project, parked);
        const bool covered = std::any_of(linked, linked + std::clamp(n, 0, kMaxLinkedObjects), [&](PlayListEntry* o) {
            return o != parked && FindTrackOfObjectInProjekt(project, o) == parkedTrack;
        });
        // If the import brought an object of its own on the title's track, it takes the old
        // title's place and the parked one is removed; parked must not be used after that.
        if (covered && parkedTrack) {
            RemovePlayListEntry(parkedTrack, parked);
        } else {
            (void)MoveObject(project, parkedStart - parked->ple_StartZeit, 0, parked, kMoveFlags);
            // The returned title may not outlast its object, whose length can have changed: a
            // title ending at 900 over an object ending at 800 is shortened by 100.
            if (object->ple_EndZeit < parked->ple_EndZeit)
                (void)MoveObjectInTime(project, object->ple_EndZeit - parked->ple_EndZeit, parked, kMoveFlags);
        }
    }
    CountEntryUse(entry);
    if (inserted && type == STYLE_INSERT_EFFECT)
        FitInsertedObject(project, object, inserted, entry, inFront);
    SetEntryText(project, object, entry);
    AddFurtherFiles(project, object, inserted, style, entry, options);
    // A weight below 1 makes FitObjectToEntry look for a substitute when this entry comes up
    // again. A frequency of -1 keeps the weight, so such an entry can be repeated freely.
    if (entry->vsee_Frequency != -1)
        entry->vsee_Weight = 0.0;
    // The flag belongs to the entry, not to the object. Left set, it would keep the first file
    // from being laid when the entry is next used on a picture.
    entry->vsee_Flags &= ~VSEE_SECOND_PASS;
    return inserted;
}

// Nonzero means the object can take an entry: the given one while *substitute stays null,
// otherwise the one stored there. The object's length may have been changed by then.
int FitObjectToEntry(VideoStyleListEntry* style, VideoStyleEffectEntry* entry, ProjektInfo* project,
                     PlayListEntry* object, bool noSubstitute, VideoStyleEffectEntry** substitute)
{
    if (!style || !entry || !project || !object || !substitute)
        return 0;
    *substitute = nullptr;
    const int32_t length = object->ple_EndZeit - object->ple_StartZeit;
    const bool video = IsVideo(object);
    // A video is accepted at whatever length it has; the flag set here tells ApplyStyleEntry and
    // AddFurtherFiles which files to lay.
    if (entry->vsee_Type == STYLE_COMBI_EFFECT_ALT && video) {
        entry->vsee_Flags |= VSEE_SECOND_PASS;
        return 1;
    }
    if (entry->vsee_Weight < 1.0 && !noSubstitute) {
        *substitute = PickRandomEntry(style, length, entry->vsee_Type, video);
        if (!*substitute)
            return 0;
    }
    if (InsideLengths(entry, length))
        return 1;
    // An object that is already fitted keeps its length, since changing it would undo the fitting.
    if (!(object->ple_StyleFlags & STYLE_MARK_FITTED)) {
        // The length is outside the range here, so an object that is not too short must be too
        // long and the maximum is a real bound. With 50 to 100, a length of 30 becomes 50 and 120
        // becomes 100.
        const bool tooShort = entry->vsee_MinLength != -1 && length < entry->vsee_MinLength;
        if (const int set = SetObjectLength(project, object, tooShort ? entry->vsee_MinLength : entry->vsee_MaxLength))
            return set;
    }
    if (noSubstitute)
        return 0;
    *substitute = PickRandomEntry(style, length, entry->vsee_Type, true);
    return *substitute != nullptr;
}

void AssignPositionedEntries(SampleInfo* track, VideoStyleListEntry* style, int32_t type)
{
    if (!track || !style)
        return;
    const uint32_t avoid = AvoidMarkOf(type);
    int32_t n = 0;
    for (PlayListEntry* o : ObjectsOf(track))
        n += IsFreeForPosition(o, avoid);
    for (const auto& e : style->vsle_Effects) {
        if ((e->vsee_Flags & (VSEE_ACTIVE | VSEE_POSITIONED)) != (VSEE_ACTIVE | VSEE_POSITIONED) ||
            e->vsee_Type != type)
            continue;
        // The positions are percentages of n, with the fraction dropped: for n = 10, 20 to 50
        // percent covers the objects numbered 2 to 5. A bound of -1 opens its side.
        const auto lo = static_cast<int32_t>(e->vsee_MinPos == -1 ? 0 : e->vsee_MinPos * 0.01 * n);
        const auto hi = static_cast<int32_t>(e->vsee_MaxPos == -1 ? n : n * e->vsee_MaxPos * 0.01);
        std::vector<PlayListEntry*> candidates;
        int32_t number = 0;
        for (PlayListEntry* o : ObjectsOf(track)) {
            if (!(o->ple_StyleFlags & STYLE_MARK_STYLED))
                continue;
            // Taken objects are numbered too, so a mark set for one entry does not shift the
            // numbers that the next entry sees.
            ++number;
            if (number >= lo && number <= hi && IsFreeForPosition(o, avoid))
                candidates.push_back(o);
        }
        if (candidates.empty())
            continue;
        PlayListEntry* chosen = candidates[size_t(StyleRandomBelow(int32_t(candidates.size())))];
        // Setting the avoid mark at once keeps later entries of the type off this object. For a
        // type whose avoid mark is 0, several entries can choose the same one.
        chosen->ple_StyleFlags |= avoid | STYLE_MARK_POSITIONED;
        e->vsee_LinkedObject = chosen;
    }
}

void PlanInsertAndCombiEffects(ProjektInfo* project, VideoStyleListEntry* style, bool firstAllowed, bool lastAllowed,
                               bool noCombiLimit)
{
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!track || !style)
        return;
    // The highest number of marks handed out per kind. Objects that already carry a combi mark are
    // deducted unless noCombiLimit is set: 8 effect objects with 3 marked leave 5.
    int32_t limit = GetEffectObjectCount(project, style);
    if (!noCombiLimit)
        limit -= CountRunObjectsMarked(project, STYLE_MARK_COMBI);
    // A positioned entry can take only objects inside its range, so it chooses before random picks
    // have marked any of them.
    AssignPositionedEntries(track, style, STYLE_INSERT_EFFECT);
    int32_t k = std::min(
        WeightedCount(style, STYLE_INSERT_EFFECT) + CountEntriesMatching(style, STYLE_INSERT_EFFECT, 1), limit);
    MarkChosen(PickStyledObjects(project, track, PICK_INNER_OBJECTS, -1, -1, k), STYLE_MARK_INSERT);

    AssignPositionedEntries(track, style, STYLE_COMBI_EFFECT);
    AssignPositionedEntries(track, style, STYLE_COMBI_EFFECT_ALT);
    // The two types are added before the factor is applied, so the fraction is dropped once: one
    // entry of each at 0.5 gives 1, where separate rounding would give 0.
    const int32_t weighted = static_cast<int32_t>(
        (CountEntriesMatching(style, STYLE_COMBI_EFFECT, 2) + CountEntriesMatching(style, STYLE_COMBI_EFFECT_ALT, 2)) *
        style->vsle_IntensityFactor);
    k = std::min(weighted + CountEntriesMatching(style, STYLE_COMBI_EFFECT, 1) +
                     CountEntriesMatching(style, STYLE_COMBI_EFFECT_ALT, 1),
                 limit);
    // The end objects are served from the same k as the random pick below: with k at 4 and both
    // ends taken, 2 remain for it.
    if (firstAllowed)
        TakeEndObject(GetFirstStyledObject(project), &k);
    if (lastAllowed)
        TakeEndObject(GetLastStyledObject(project), &k);
    MarkChosen(PickStyledObjects(project, track, PICK_FREE_OF_EFFECTS, -1, -1, k), STYLE_MARK_COMBI);
}

void MarkLinkedObjects(ProjektInfo* project, PlayListEntry* object, uint32_t marks)
{
    if (!project || !object)
        return;
    PlayListEntry* linked[kMaxLinkedObjects] = {};
    const int32_t n = GetProjectFileServices().FindObjectsWithEffect(project, object, linked, kMaxLinkedObjects);
    // With no linked objects reported, the object itself still gets the marks.
    if (n <= 0) {
        object->ple_StyleFlags |= marks;
        return;
    }
    for (int32_t i = 0; i < std::min(n, kMaxLinkedObjects); ++i)
        linked[i]->ple_StyleFlags |= marks;
}

int32_t FindNearestBeatMarker(ProjektInfo* project, int32_t pos, int32_t from, int32_t to, bool withQuarters)
{
    if (!project || (to != -1 && from >= to))
        return -1;
    const MarkerListEntry* bar = NearestMarker(project, MARKER_TYPE_BAR, pos, from, to);
    const MarkerListEntry* quarter = NearestMarker(project, MARKER_TYPE_QUARTER, pos, from, to);
    // Without a bar in the range a quarter is returned even if withQuarters is false.
    if (!bar)
        return quarter ? quarter->mle_StartSample : -1;
    if (!withQuarters || !quarter)
        return bar->mle_StartSample;
    const int64_t barDistance = std::llabs(int64_t(bar->mle_StartSample) - pos);
    const int64_t quarterDistance = std::llabs(int64_t(quarter->mle_StartSample) - pos);
    // At equal distance the bar wins: for pos 100, a bar at 110 is preferred to a quarter at 90.
    return quarterDistance < barDistance ? quarter->mle_StartSample : bar->mle_StartSample;
}

int32_t GetNthMarkerPosition(ProjektInfo* project, int32_t from, int32_t to, int32_t n, int32_t type)
{
    if (!project || from > to || n < 1)
        return -1;
    // The counter goes down only for markers that pass both tests. With bars at 10, 20 and 30, a
    // start of 15 and n = 2, the result is 30.
    for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if ((type == -1 || m->mle_Type == type) && InMarkerRange(m, from, to) && --n == 0)
            return m->mle_StartSample;
    return -1;
}

int32_t CountBeatsInFirstBar(ProjektInfo* project, ProjektInfo* material)
{
    if (!project || !material)
        return 0;
    const std::vector<int32_t> bars = MarkerPositions(material, MARKER_TYPE_BAR);
    if (bars.size() < 2)
        return 0;
    int32_t beats = 0;
    // Quarters lying on either bar line are left out: bars at 0 and 400 with quarters at 0, 100,
    // 200 and 300 give 3.
    for (int32_t q : MarkerPositions(material, MARKER_TYPE_QUARTER))
        beats += q > bars[0] && q < bars[1];
    return beats;
}

int32_t GetAverageBarLength(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object || !object->ple_PI)
        return -1;
    const std::vector<int32_t> bars = MarkerPositions(object->ple_PI, MARKER_TYPE_BAR);
    int32_t average = 0;
    for (size_t i = 1; i < bars.size(); ++i) {
        const int32_t distance = bars[i] - bars[i - 1];
        // A running mean in which later bars weigh more: distances of 400, 500 and 600 give 400,
        // then 450, then 525.
        average = i == 1 ? distance : (distance + average) / 2;
    }
    // With fewer than two bars there is no distance to average, so twice pi_Periods serves as the
    // length.
    if (average <= 0)
        return 2 * project->pi_Periods;
    const double factor = GetEffectServices().GetPlayListEntryTimeFactor(object, kBarTimeFactorFlags);
    if (std::fabs(factor - 1.0) < 1e-6 || factor <= 0.0)
        return average;
    // Converts from the source's own time to the object's speed: at a factor of 2 a bar of 88200
    // lasts 44100. Factors of 0 or less were returned unscaled above, which also rules out a
    // division by zero.
    return static_cast<int32_t>(std::lround(average / factor));
}

void RebuildBeatMarkers(ProjektInfo* project, const char* audioFile)
{
    constexpr int kOggVorbis = 124;
    constexpr uint32_t kBeatBar = 0x1, kBeatQuarter = 0x2;
    if (!project)
        return;
    const auto deleteBeats = [project] {
        // The markers are collected first and deleted afterwards, because deleting while walking
        // would remove the list node that the walk stands on.
        std::vector<MarkerListEntry*> beats;
        for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
            if (m->mle_Type == MARKER_TYPE_BAR || m->mle_Type == MARKER_TYPE_QUARTER)
                beats.push_back(m);
        for (MarkerListEntry* m : beats)
            DeleteCursorEntry(project, m);
    };
    if (audioFile && GetImportFileType(audioFile, "VideoStyleWizard", 6601) == kOggVorbis) {
        // The old beats go before the file is read, so that they do not mix with the new ones. If
        // reading creates none, the analysis markers below are tried.
        deleteBeats();
        if (ReadOggMarkers(project, audioFile) == OggMarkerRead::Created)
            return;
    }
    // Without analysis markers the beats stay as they are at this point.
    if (project->pi_DspMarkerCount <= 0)
        return;
    deleteBeats();
    for (DspMarkerEntry* d : ListWalk<DspMarkerEntry>(&project->pi_DspMarkerList)) {
        // An entry with both bits set becomes a bar; one with neither is skipped.
        const int32_t type = (d->dm_Status & kBeatBar)       ? MARKER_TYPE_BAR
                             : (d->dm_Status & kBeatQuarter) ? MARKER_TYPE_QUARTER
                                                             : 0;
        if (!type)
            continue;
        MarkerPlacement at;
        at.mp_Position = static_cast<int32_t>(d->dm_Position);
        (void)NewCursorEntry(project, type, &at, nullptr);
    }
}

// The factor by which the unfitted objects must be scaled for the run to reach the target. Without
// inserts, a target of 1000, a total of 800, 200 of it fitted, and an overlap of 40 give (1000 -
// 200 + 40) / 600 = 1.4.
double ComputeStyleStretchFactor(ProjektInfo* project, int32_t targetLength)
{
    int64_t count = 0, total = 0, fitted = 0, inserts = 0, overlap = 0;
    PlayListEntry* previous = nullptr;
    for (PlayListEntry* o : GetStyledRun(project)) {
        const int32_t length = o->ple_EndZeit - o->ple_StartZeit;
        ++count;
        total += length;
        fitted += (o->ple_StyleFlags & STYLE_MARK_FITTED) ? length : 0;
        inserts += (o->ple_StyleFlags & STYLE_MARK_INSERT) != 0;
        if (previous && previous->ple_EndZeit > o->ple_StartZeit)
            overlap += previous->ple_EndZeit - o->ple_StartZeit;
        previous = o;
    }
    // An empty or wholly fitted run has nothing to stretch; 0.0 reports this and avoids the
    // division by zero.
    if (total - fitted <= 0)
        return 0.0;
    const int32_t rate = project ? project->pi_Periods : 0;
    const int64_t insertLength = GetAverageMinLength(GetChosenStyle(), STYLE_INSERT_EFFECT, 0, rate);
    // Room for the inserts still to come is taken off the target, and their expected overlaps are
    // given back at the run's average. With 2 inserts of 50, 4 objects and an overlap of 40, a
    // target of 1000 becomes 1000 - 100 + 20 = 920.
    const int64_t x = targetLength - insertLength * inserts + overlap / std::max<int64_t>(count, 1) * inserts;
    return double(x - fitted + overlap) / double(total - fitted);
}

namespace {

bool FindFileBelow(const std::string& folder, const char* name, std::string* foundFolder, std::string* foundName,
                   int depth)
{
    // With the error code, a folder that cannot be opened yields an empty walk and counts as
    // holding no match, instead of throwing.
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        entries.push_back(entry);
    // Directory order is unspecified; sorting makes the same tree give the same match when several
    // files fit.
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
        const std::string file = entry.path().filename().string();
        if (entry.is_directory(error)) {
            // Folders are searched in their sorted place among the files, so a match inside folder
            // "a" comes before a file "x" next to it. Hidden folders are passed over, and so are
            // symbolic links, which could lead round in circles; depth limits the levels below.
            if (depth > 0 && file[0] != '.' && !entry.is_symlink(error) &&
                FindFileBelow(entry.path().string(), name, foundFolder, foundName, depth - 1))
                return true;
        } else if (strcasecmp(file.c_str(), name) == 0) {
            *foundFolder = folder;
            if (foundName)
                *foundName = file;
            return true;
        }
    }
    return false;
}

} // namespace

// foundName may be null, foundFolder may not. Both are written only on a match and otherwise keep
// their values.
bool FindFileInTree(const std::string& folder, const char* name, std::string* foundFolder, std::string* foundName)
{
    if (folder.empty() || !name || !foundFolder)
        return false;
    return FindFileBelow(folder, name, foundFolder, foundName, kTitleTreeDepth);
}
