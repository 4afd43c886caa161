/*
 * Preserves properties of objects while a style run rearranges them, and carries changes over to
 * the objects grouped with them. SaveObjectLookEffects has to run before the change and
 * RestoreObjectLookEffects after it, with the saved record as the only link between them.
 * CopyTransitionsToGroups walks the styled objects and hands each to CopyTransitionToGroup, which
 * finds the matching objects of other tracks by group and by equal start or end times.
 */
#include "stylewizard/StyleObjectKeeping.h"

#include "audio/ShellServices.h"
#include "editing/ObjectVolume.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Groups.h"
#include "model/PlayListEntry.h"
#include "model/ProjectFileServices.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/VideoStyles.h"
#include "video/TransitionInfo.h"

#include <algorithm>

namespace {

// Kept across an insert, in this order.
constexpr int32_t kKeptLooks[] = {RFX_BRIGHTNESS,    FX_BRIGHT_GAMMA,  RFX_CONTRAST,     RFX_SATURATION, RFX_RED,
                                  RFX_GREEN,         RFX_BLUE,         RFX_BLUR,         FX_SEL_BLUR,    RFX_SHARPEN,
                                  RFX_CLRCORR_LEVEL, FX_WHITE_BALANCE, FX_RED_EYE_FILTER};
constexpr int32_t kMediaAudioOrMidi = 0x2B;

void Restore(PlayListEntry* object, const ObjectLookEffects& saved, int32_t id)
{
    object->ple_FXValues[id] = saved.values[id];
    SFXSetActive(object, id);
}

// The auto colour triple: auto exposure alone, or all three.
void RestoreAutoColour(PlayListEntry* object, const ObjectLookEffects& saved)
{
    const int32_t* was = saved.values;
    int32_t* now = object->ple_FXValues;
    if (now[FX_COLOR_RED_AUTO_EXPOSURE] != 0)
        return;
    // Saved values of 1, 0, 0 bring exposure back alone and clear the other two, even if they were
    // set meanwhile. Saved 1, 1, 1 returns as a whole, but only onto 0, 0, 0. A mixed set such as
    // 1, 1, 0 changes nothing.
    const bool exposure = was[FX_COLOR_RED_AUTO_EXPOSURE] != 0;
    const bool colours = was[FX_COLOR_GREEN_AUTO_COLOR] != 0 && was[FX_COLOR_BLUE_AUTO_COLOR] != 0;
    if (exposure && !was[FX_COLOR_GREEN_AUTO_COLOR] && !was[FX_COLOR_BLUE_AUTO_COLOR]) {
        Restore(object, saved, FX_COLOR_RED_AUTO_EXPOSURE);
        for (int32_t id : {FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR}) {
            now[id] = 0;
            SFXSetPassive(object, id);
        }
    } else if (exposure && colours && !now[FX_COLOR_GREEN_AUTO_COLOR] && !now[FX_COLOR_BLUE_AUTO_COLOR]) {
        for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR})
            Restore(object, saved, id);
    }
}

// A negative overlap means the transition names none; 0 is a real value and stays 0.
int32_t FadeOrBuiltIn(int32_t fade, ProjektInfo* project)
{
    return fade >= 0 ? fade : CTransitionInfo::GetBuiltInLength(project);
}

bool InStyleRun(const PlayListEntry* o) { return (o->ple_StyleFlags & (STYLE_MARK_STYLED | STYLE_MARK_INSERT)) != 0; }

} // namespace

// The whole value table is copied, so the restore may read an index outside kKeptLooks. A null
// object gives zeros, from which nothing is restored.
ObjectLookEffects SaveObjectLookEffects(const PlayListEntry* object)
{
    ObjectLookEffects saved;
    if (!object)
        return saved;
    std::copy(std::begin(object->ple_FXValues), std::end(object->ple_FXValues), saved.values);
    saved.redEye = SFXIsActive(object, FX_RED_EYE_FILTER);
    return saved;
}

void RestoreObjectLookEffects(PlayListEntry* object, const ObjectLookEffects& saved)
{
    if (!object)
        return;
    for (int32_t id : kKeptLooks) {
        // A value set since the save wins: a contrast of 30 returns where the object now has 0,
        // but not where it has 10.
        if (object->ple_FXValues[id] != 0 || saved.values[id] == 0)
            continue;
        Restore(object, saved, id);
        // The angle is not in the kept list, so it follows its level here and replaces even an
        // angle that is not 0.
        if (id == RFX_CLRCORR_LEVEL)
            object->ple_FXValues[RFX_CLRCORR_ANGLE] = saved.values[RFX_CLRCORR_ANGLE];
    }
    // The filter can be on while its value is 0, which the loop skips, so its switch is saved
    // separately.
    if (saved.redEye)
        SFXSetActive(object, FX_RED_EYE_FILTER);
    RestoreAutoColour(object, saved);
}

std::vector<PlayListEntry*> FindGroupAudioObjects(ProjektInfo* project, int32_t group)
{
    std::vector<PlayListEntry*> audio;
    // Group 0 marks ungrouped objects; searching for it would collect all the ungrouped audio.
    if (!project || group == 0)
        return audio;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_Group == group && (MediaOf(o) & kMediaAudioOrMidi))
                audio.push_back(o);
    return audio;
}

void SetGroupAudioVolume(ProjektInfo* project, int32_t group, double volume)
{
    if (group <= 0 || volume == -1.0)
        return;
    for (PlayListEntry* o : FindGroupAudioObjects(project, group))
        SetObjectVolumeFloat(o, static_cast<float>(volume), false);
}

void RenumberLinkedObjects(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object)
        return;
    SampleInfo* first = GetProjektTrackAt(project, STYLE_RUN_TRACK);
    PlayListEntry* linked[kMaxLinkedObjects] = {};
    int32_t n = GetProjectFileServices().FindObjectsWithEffect(project, object, linked, kMaxLinkedObjects);
    if (n <= 0) {
        linked[0] = object;
        n = 1;
    }
    // The count is limited to the array's size before it is used as an index.
    for (int32_t i = 0; i < std::min(n, kMaxLinkedObjects); ++i)
        if (FindTrackOfObjectInProjekt(project, linked[i]) == first)
            linked[i]->ple_ObjectNumber = FindUnusedObjectId();
}

PlayListEntry* FindGroupedVisualObject(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, bool byStart)
{
    if (!project || !track || !object)
        return nullptr;
    for (PlayListEntry* o : ObjectsOf(track))
        if (o != object && o->ple_Group == object->ple_Group && (MediaOf(o) & MF_VISUAL_MASK) &&
            (byStart ? o->ple_StartZeit == object->ple_StartZeit : o->ple_EndZeit == object->ple_EndZeit))
            return o;
    return nullptr;
}

void CopyTransitionToGroup(ProjektInfo* project, PlayListEntry* object)
{
    PlayListEntry* previous = object ? GetPrevTrackObject(object) : nullptr;
    CTransitionInfo transition;
    if (!project || !previous || !transition.ReadFromObject(previous))
        return;
    const int32_t second = project->pi_Periods;
    // An object lasting 1.5 s but shown for only 0.8 s gets a transition of 0.5 s; one of a second
    // or less gets 0. The transition is read again because the lengths and fades below must come
    // from the shortened one.
    if (object->ple_EndZeit - GetObjectStartPos(object) < second) {
        (void)transition.ApplyToObject(previous, std::max(0, object->ple_EndZeit - object->ple_StartZeit - second));
        (void)transition.ReadFromObject(previous);
    }
    const int32_t length = transition.GetLength(project);
    const int32_t fadeIn = FadeOrBuiltIn(transition.secondOverlap, project);
    const int32_t fadeOut = FadeOrBuiltIn(transition.firstOverlap, project);
    const bool lastOfTrack = !GetNextTrackObject(object);
    for (SampleInfo* track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); track; track = NextEntry(track)) {
        PlayListEntry* starting = FindGroupedVisualObject(project, track, object, true);
        PlayListEntry* ending = FindGroupedVisualObject(project, track, previous, false);
        if (starting && ending) {
            // A gap between the two on this layer means they do not meet, so no transition is
            // applied there.
            if (ending->ple_EndZeit < starting->ple_StartZeit)
                continue;
            (void)transition.ApplyToObject(ending, length);
        } else if (ending && length != 0) {
            ending->ple_EndOffset = fadeOut;
            continue;
        } else if (starting && length != 0) {
            starting->ple_StartOffset = fadeIn;
        } else {
            // From here on `starting` is set, which the test below relies on.
            continue;
        }
        // The layer's object fades out with the movie's where both end.
        if (starting->ple_EndZeit == object->ple_EndZeit && !lastOfTrack)
            starting->ple_EndOffset = fadeOut;
    }
}

void CopyTransitionsToGroups(ProjektInfo* project)
{
    GetShellServices().SetWaitCursor(true);
    // The walk ends at the first object without a style mark; styled objects behind it are not
    // reached.
    for (PlayListEntry* o = GetFirstStyledObject(project); o && InStyleRun(o); o = GetNextTrackObject(o))
        CopyTransitionToGroup(project, o);
    GetShellServices().SetWaitCursor(false);
}

int SplitObjectWithPartner(ProjektInfo* project, PlayListEntry* object, int32_t position, bool allowed)
{
    if (!project || !object || !allowed || !(MediaOf(object) & MF_VIDEO))
        return 0;
    // For an object from 10 s to 20 s a cut at 14 s is accepted and one at 15 s refused.
    if (position >= object->ple_EndZeit - (object->ple_EndZeit - object->ple_StartZeit) / 2)
        return 0;
    SampleInfo* track = FindTrackOfObjectInProjekt(project, object);
    // The partner is looked up before the cut, while the object still has its full length.
    PlayListEntry* partner = FindNextObjectOnTrackBySample(object, track);
    if (!partner)
        partner = FindObjectOnNextTrackAny(object, track);
    PlayListEntry* piece = SplitObjectAt(object, position);
    if (partner)
        (void)SplitObjectAt(partner, position);
    (void)RenumberCollidingGroups(project);
    // Without a mark the new piece would end the walk of CopyTransitionsToGroups early.
    if (piece)
        piece->ple_StyleFlags |= STYLE_MARK_STYLED;
    return 1;
}
