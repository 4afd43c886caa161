#include "model/ObjectMoves.h"

#include "core/List.h"
#include "core/ProgramOptions.h"
#include "core/Rounding.h"
#include "model/DragModes.h"
#include "model/ModelServices.h"
#include "model/Groups.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "listeners/ViewServices.h"
#include "model/ProjectFileServices.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

int32_t g_MoveState[MOVE_STATE_SWITCHES] = {};

// The Intelli mode as an arrangement sees it: while the project keeps an
// object reference, its moves act on single objects.
bool IsIntelliMode(const ProjektInfo* p)
{
    return IsCurrentMouseModeCommand(MOUSE_MODE_INTELLI, p) && !(p && p->pi_KeptObjects[0]);
}

struct Placed {
    SampleInfo* track;
    int32_t index;
    PlayListEntry* object;
};

std::vector<Placed> SelectedObjects(ProjektInfo* p)
{
    std::vector<Placed> out;
    int32_t index = 0;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t), ++index) {
        if (t->si_Flags & SI_LOCKED)
            continue;
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED)
                out.push_back({t, index, o});
    }
    return out;
}

void Relink(SampleInfo* from, SampleInfo* to, PlayListEntry* o)
{
    CListAccess lock;
    RemoveNode(o, &from->si_PlayListEntryCount, -2);
    o->succ = o->pred = nullptr;
    InsertObjectSorted(o, to, true);
}

PlayListEntry* PrevNode(PlayListEntry* o) { return PrevEntry(o); }
PlayListEntry* NextNode(PlayListEntry* o) { return NextEntry(o); }

int32_t OneFrame(ProjektInfo* p)
{
    const int32_t f = FramesToSamplesRounded(p, 1.0, ROUND_UP);
    return f > 0 ? f : 1;
}

void MarkLinkedFrom(ProjektInfo* p, PlayListEntry* o, int32_t index, int32_t frame)
{
    o->ple_Flags3 |= PLE3_LINKED_MARK;
    const bool visualOnFirst = index == 0 && (ObjectMediaFlags(o) & (MF_VIDEO | MF_PICTURE));
    const int32_t last = visualOnFirst ? index + 2 : index + 1;
    for (int32_t i = std::max(index - 1, 0); i <= last; ++i) {
        if (i == 4)
            continue;
        SampleInfo* t = GetProjektTrackAt(p, i);
        if (!t)
            continue;
        for (PlayListEntry* c : ObjectsOf(t)) {
            if (c->ple_Flags3 & PLE3_LINKED_MARK)
                continue;
            // A frame's grace after the object's end, none before its start.
            const bool touches = static_cast<int64_t>(c->ple_StartZeit) <=
                                     static_cast<int64_t>(o->ple_EndZeit) + frame &&
                                 c->ple_EndZeit >= o->ple_StartZeit;
            if (touches)
                MarkLinkedFrom(p, c, i, frame);
        }
    }
}

} // namespace

// ---- move state and mouse mode ---------------------------------------------------

void ClearMoveState()
{
    for (int32_t& s : g_MoveState)
        s = 0;
}

void SetMoveStateSwitch(int index, int32_t value)
{
    if (index >= 0 && index < MOVE_STATE_SWITCHES)
        g_MoveState[index] = value;
}

int32_t GetMoveStateSwitch(int index) { return index >= 0 && index < MOVE_STATE_SWITCHES ? g_MoveState[index] : 0; }

MoveStateSnapshot SaveMoveState()
{
    MoveStateSnapshot saved;
    std::copy(std::begin(g_MoveState), std::end(g_MoveState), saved.begin());
    return saved;
}

void RestoreMoveState(const MoveStateSnapshot& saved) { std::copy(saved.begin(), saved.end(), g_MoveState); }

DragMode CurrentDragMode()
{
    if (g_MoveState[MOVE_START_EDGE])
        return DragMode::TrimStart;
    if (g_MoveState[MOVE_END_EDGE])
        return DragMode::TrimEnd;
    if (g_MoveState[MOVE_FADE_IN])
        return DragMode::FadeIn;
    if (g_MoveState[MOVE_FADE_OUT])
        return DragMode::FadeOut;
    if (g_MoveState[MOVE_VOLUME])
        return DragMode::Volume;
    if (g_MoveState[MOVE_START_TRIM])
        return DragMode::ShiftContent;
    return DragMode::Move;
}

void SetDragMode(DragMode mode)
{
    ClearMoveState();
    switch (mode) {
    case DragMode::TrimStart: g_MoveState[MOVE_START_EDGE] = 1; break;
    case DragMode::TrimEnd: g_MoveState[MOVE_END_EDGE] = 1; break;
    case DragMode::FadeIn: g_MoveState[MOVE_FADE_IN] = 1; break;
    case DragMode::FadeOut: g_MoveState[MOVE_FADE_OUT] = 1; break;
    case DragMode::Volume: g_MoveState[MOVE_VOLUME] = 1; break;
    case DragMode::ShiftContent: g_MoveState[MOVE_START_TRIM] = 1; break;
    case DragMode::Move: break;
    }
}

bool IsKeptFromDrag(const PlayListEntry* o, uint32_t options, uint32_t bit)
{
    return (o->ple_Flags & PLE_AUDIO_MARK) && (options & bit);
}

// The clamp functions only ever shrink the magnitude; one that answers
// with the other sign leaves nothing.
void NarrowDelta(int32_t* d, int32_t allowed)
{
    if ((*d > 0 && allowed < *d) || (*d < 0 && allowed > *d))
        *d = allowed;
    if ((*d > 0 && allowed < 0) || (*d < 0 && allowed > 0))
        *d = 0;
}

// ---- placement ---------------------------------------------------------------------

int32_t GetTrackIndexOfObject(ProjektInfo* p, PlayListEntry* o)
{
    if (!p || !o)
        return -1;
    int32_t index = 0;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t), ++index)
        for (PlayListEntry* c : ObjectsOf(t))
            if (c == o)
                return index;
    return -1;
}

namespace {

uint32_t ProgramOptionWord() { return ProgramOptionFlags(); }

int CurrentEdge()
{
    return g_MoveState[MOVE_START_EDGE]   ? MOVE_START_EDGE
           : g_MoveState[MOVE_END_EDGE]   ? MOVE_END_EDGE
           : g_MoveState[MOVE_START_TRIM] ? MOVE_START_TRIM
                                          : -1;
}

// Objects that start or end together when a trim, shift or move step
// begins are put back together after it, should the step have parted them
// (a source offset put on the frame grid can hold an end at the material's
// end). Only the objects that take part in the step belong: a partner the
// option word keeps in place parts from them on purpose.
class EdgeRepair {
public:
    void Add(PlayListEntry* o)
    {
        if (!IsTransitionObject(o))
            AddToEdgeGroups(&m_starts, &m_ends, o);
    }
    void Apply() { CheckForEdgeChanges(&m_starts, &m_ends); }

private:
    EdgeGroupList m_starts, m_ends;
};

// In a time-code project the objects that end at their material's end are
// marked for the length of one call, and the join marks end with it.
class SourceEndMarks {
public:
    explicit SourceEndMarks(ProjektInfo* p) : m_project(p && p->pi_TimeUnit == TIMEUNIT_SMPTE ? p : nullptr)
    {
        if (!m_project)
            return;
        for (SampleInfo* t : TracksOf(p))
            for (PlayListEntry* o : ObjectsOf(t))
                if ((o->ple_Flags & PLE_SELECTED) || (o->ple_SelectFlags & SELECT_MOVES_WITH_SELECTION))
                    MarkObjectSourceEnd(o, p);
    }
    ~SourceEndMarks()
    {
        if (m_project)
            ClearSourceEndMarks(m_project);
    }
    SourceEndMarks(const SourceEndMarks&) = delete;
    SourceEndMarks& operator=(const SourceEndMarks&) = delete;

private:
    ProjektInfo* m_project;
};

// The track at the index, the first or the last one beyond them.
SampleInfo* TrackHeldWithin(ProjektInfo* p, int32_t index)
{
    SampleInfo* last = nullptr;
    for (SampleInfo* t : TracksOf(p)) {
        if (index-- <= 0)
            return t;
        last = t;
    }
    return last;
}

// A sound dragged at an edge or a fade shows the frame of the first
// selected picture, which moves with it; a grabbed picture shows its own.
void ShowPictureDragInfo(ProjektInfo* p, const PlayListEntry* grabbed)
{
    if (!grabbed || (ObjectMediaFlags(grabbed) & MF_VIDEO_PICTURE_TITLE_MASK))
        return;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if ((o->ple_Flags & PLE_SELECTED) && (ObjectMediaFlags(o) & MF_VIDEO_PICTURE_TITLE_MASK)) {
                GetViewServices().ShowDragInfo(p, o);
                return;
            }
}

void RefreshCrossfades(ProjektInfo* p, int32_t dtrack, uint32_t mode)
{
    if (mode & PLACE_KEEP_CROSSFADES)
        return;
    ReorderTransitionObjects(p);
    UpdateCrossfadeFlags(p, dtrack != 0);
}

} // namespace

void MoveSelectedObjects(ProjektInfo* p, ProjektInfo* targetProject, int32_t* dt, int32_t* dtrack,
                         PlayListEntry* anchor, int32_t, uint32_t mode)
{
    int32_t zeroTime = 0, zeroTrack = 0;
    if (!dt)
        dt = &zeroTime;
    if (!dtrack)
        dtrack = &zeroTrack;
    if (!p) {
        *dt = *dtrack = 0;
        return;
    }
    std::vector<Placed> moving = SelectedObjects(p);
    if (moving.empty()) {
        *dt = *dtrack = 0;
        return;
    }
    const SourceEndMarks sourceEnds(p);
    const bool constrainOnly = mode & PLACE_CONSTRAIN_ONLY;
    const uint32_t options = (mode & PLACE_IGNORE_OPTIONS) ? 0 : ProgramOptionWord();
    const bool intelli = IsIntelliMode(p);
    EdgeRepair edges;
    // The offset is snapped at the grabbed edge; a measuring call whose
    // limits do not bite gives the caller's own offset back. Holding the
    // target inside the arrangement is such a limit too.
    const int32_t asked = *dt;
    PlayListEntry copy{};
    bool heldInside = false;
    if (anchor) {
        copy = *anchor;
        const int64_t shift = CurrentDragMode() == DragMode::ShiftContent ? -int64_t{asked} : asked;
        const int64_t target = GetDragReferencePos(anchor) + shift;
        heldInside = target < 0 || target > 0x7FFFFFFF;
        SnapDragDelta(p, anchor, dt);
    }
    const int32_t snapped = *dt;
    auto measured = [&] {
        if (*dt == snapped && !heldInside)
            *dt = asked;
    };
    const DragMode dragMode = CurrentDragMode();
    if (dragMode == DragMode::FadeIn || dragMode == DragMode::FadeOut || dragMode == DragMode::Volume) {
        // No edge repair here: a crossfade lengthened on a clip whose sound
        // ends with it would be cut back to the sound's end.
        *dtrack = 0;
        if (!DragFadesAndVolume(p, anchor, copy, dt, options, constrainOnly) && !anchor)
            *dt = 0;
        if (constrainOnly) {
            measured();
        } else if (dragMode != DragMode::Volume) {
            ShowPictureDragInfo(p, anchor);
            if (*dt != 0)
                RefreshCrossfades(p, 0, mode);
        }
        return;
    }
    // In the Intelli mode the objects with the ripple mark are the ones the
    // user took; the others were selected to travel with them.
    auto taken = [&](const PlayListEntry* o) { return !intelli || (o->ple_Flags & PLE_RIPPLE_MARK) || o == anchor; };
    const int edge = CurrentEdge();
    if (edge >= 0) {
        *dtrack = 0;
        // A trim takes the objects with the grabbed object's edge (its end
        // within one sample).
        auto onGrabbedEdge = [&](const PlayListEntry* o) {
            if (!anchor || edge == MOVE_START_TRIM)
                return true;
            if (edge == MOVE_START_EDGE)
                return o->ple_StartZeit == copy.ple_StartZeit;
            return std::llabs(int64_t{o->ple_EndZeit} - copy.ple_EndZeit) <= 1;
        };
        auto dragged = [&](const PlayListEntry* o) {
            return o && (o->ple_Flags & PLE_SELECTED) && taken(o) && onGrabbedEdge(o) &&
                   !IsKeptFromDrag(o, options, OPTION_KEEP_MARKED_IN_TRIMS);
        };
        enum class Role { Edge, Travel, Stay };
        // A linked partner beside the edge may travel instead, and a
        // transition at a track's end keeps its end.
        auto edgeRole = [&](PlayListEntry* o) {
            if (!anchor)
                return Role::Edge;
            const MoveStateSnapshot saved = SaveMoveState();
            bool pushNext, pushPrev, canMove;
            UpdateDragModeForObject(intelli, o, anchor, &copy, &pushNext, &pushPrev, &canMove);
            const bool keepsEdge = CurrentEdge() == edge;
            RestoreMoveState(saved);
            return keepsEdge ? Role::Edge : canMove ? Role::Travel : Role::Stay;
        };
        // Each selected object either has the edge dragged, or travels in
        // time with it, or stays. A transition in front of a dragged object
        // belongs to its start edge; everything else that travels along
        // follows an end edge. Decided before anything is relinked.
        std::vector<Role> roles;
        for (const Placed& m : moving) {
            PlayListEntry* o = m.object;
            const bool inFront = IsTransitionObject(o) && dragged(NextEntry(o));
            if (dragged(o))
                roles.push_back(edgeRole(o));
            else if (taken(o) || IsKeptFromDrag(o, options, OPTION_KEEP_MARKED_IN_MOVES))
                roles.push_back(Role::Stay);
            else if ((edge == MOVE_START_EDGE && inFront) || (edge == MOVE_END_EDGE && !inFront))
                roles.push_back(Role::Travel);
            else
                roles.push_back(Role::Stay);
        }
        for (size_t i = 0; i < moving.size(); ++i) {
            PlayListEntry* o = moving[i].object;
            int32_t allowed = *dt;
            if (roles[i] == Role::Stay) {
                continue;
            } else if (roles[i] == Role::Travel) {
                // What travels along limits the drag too: nothing may be
                // pushed in front of the arrangement's start.
                ClampMoveDelta(o, &allowed);
            } else if (edge == MOVE_START_EDGE) {
                ClampStartEdgeDelta(o, &allowed);
            } else if (edge == MOVE_END_EDGE) {
                ClampEndEdgeDelta(o, &allowed);
            } else {
                ClampContentShiftDelta(o, &allowed);
            }
            NarrowDelta(dt, allowed);
        }
        if (constrainOnly) {
            measured();
            return;
        }
        if (*dt == 0)
            return;
        for (size_t i = 0; i < moving.size(); ++i)
            if (roles[i] != Role::Stay)
                edges.Add(moving[i].object);
        for (size_t i = 0; i < moving.size(); ++i) {
            const Placed& m = moving[i];
            PlayListEntry* o = m.object;
            if (roles[i] == Role::Stay)
                continue;
            if (roles[i] == Role::Travel) {
                ShiftObjectInTime(o, *dt, p);
            } else if (edge == MOVE_START_EDGE) {
                ShiftObjectStart(o, *dt, p);
            } else if (edge == MOVE_END_EDGE) {
                ShiftObjectEnd(o, *dt, p);
            } else {
                if (IsVideoObject(o))
                    MoveObjectTailSample(o, *dt, p, false);
                else
                    MoveObjectHeadSample(o, -*dt, p, false);
                o->ple_EndZeit += *dt;
                NormaliseObjectAfterEdit(o, p, 1);
                CorrectStartAndEndSample(p, o);
                SetSourceRangeFromObject(o->ple_PI, o);
            }
            o->ple_Flags |= PLE_REDRAW;
            m.track->si_RedrawTrack = 1;
            Relink(m.track, m.track, o);
        }
        edges.Apply();
        ShowPictureDragInfo(p, anchor);
        RefreshCrossfades(p, 0, mode);
        return;
    }

    auto moves = [&](const PlayListEntry* o) { return !IsKeptFromDrag(o, options, OPTION_KEEP_MARKED_IN_MOVES); };
    for (const Placed& m : moving) {
        if (!moves(m.object))
            continue;
        int32_t allowed = *dt;
        ClampMoveDelta(m.object, &allowed);
        NarrowDelta(dt, allowed);
        int32_t allowedTrack = *dtrack;
        ClampTrackDelta(p, m.object, m.index, &allowedTrack);
        NarrowDelta(dtrack, allowedTrack);
    }
    if (constrainOnly) {
        measured();
        return;
    }
    // A move into another arrangement lands on its tracks, held within them.
    ProjektInfo* into = targetProject ? targetProject : p;
    if (*dt == 0 && *dtrack == 0 && into == p)
        return;
    // Objects that only travel with the taken ones keep their tracks, but a
    // transition goes where the taken object behind it goes. Decided before
    // anything is relinked, while the neighbours are still the old ones.
    std::vector<bool> changesTrack;
    for (const Placed& m : moving) {
        PlayListEntry* next = NextEntry(m.object);
        changesTrack.push_back(taken(m.object) || (IsTransitionObject(m.object) && next &&
                                                   (next->ple_Flags & PLE_SELECTED) && taken(next)));
    }
    for (const Placed& m : moving)
        if (moves(m.object))
            edges.Add(m.object);
    for (size_t i = 0; i < moving.size(); ++i) {
        const Placed& m = moving[i];
        PlayListEntry* o = m.object;
        if (!moves(o))
            continue;
        SampleInfo* target = changesTrack[i] ? TrackHeldWithin(into, m.index + *dtrack) : m.track;
        if (!target)
            target = m.track;
        ShiftObjectInTime(o, *dt, into);
        o->ple_Flags |= PLE_REDRAW;
        m.track->si_RedrawTrack = 1;
        target->si_RedrawTrack = 1;
        Relink(m.track, target, o);
    }
    edges.Apply();
    RefreshCrossfades(p, *dtrack, mode);
    if (into != p)
        RefreshCrossfades(into, *dtrack, mode);
}

void MarkLinkedObjects(ProjektInfo* p, PlayListEntry* o, int32_t index)
{
    if (!p || !o || index < 0)
        return;
    MarkLinkedFrom(p, o, index, OneFrame(p));
}

int32_t SelectMarkedObjectsFrom(ProjektInfo* p, int32_t position)
{
    if (!p)
        return 0;
    int32_t largest = 0;
    for (SampleInfo* t : TracksOf(p)) {
        if (t->si_Flags & SI_LOCKED)
            continue;
        for (PlayListEntry* o : ObjectsOf(t))
            if ((o->ple_Flags3 & PLE3_LINKED_MARK) && !(o->ple_SelectFlags & SELECT_MOVES_WITH_SELECTION) &&
                o->ple_StartZeit >= position) {
                o->ple_Flags |= PLE_SELECTED;
                SetGroupFlags(p, o, PLE_SELECTED);
                largest = std::max(largest, o->ple_TempEndZeit);
            }
    }
    return largest;
}

void MarkRippleObjects(ProjektInfo* p, PlayListEntry* object, int32_t start, int32_t index, int32_t, int32_t, uint32_t)
{
    if (!p)
        return;
    ClearProjektObjectBits(p, &PlayListEntry::ple_Flags3, PLE3_LINKED_MARK, false);
    std::vector<Placed> marked = SelectedObjects(p);
    for (const Placed& m : marked)
        m.object->ple_Flags = (m.object->ple_Flags | PLE_RIPPLE_MARK);
    // During an edge drag the transitions beside the marked objects travel
    // with the edge (at most two in a row, as many as the track walk skips).
    const bool edgeDrag = g_MoveState[0] || g_MoveState[1] || g_MoveState[2] || g_MoveState[3];
    if (edgeDrag)
        for (const Placed& m : marked)
            for (PlayListEntry* (*step)(PlayListEntry*) : {PrevNode, NextNode}) {
                PlayListEntry* x = step(m.object);
                for (int i = 0; i < 2 && IsTransitionObject(x); ++i, x = step(x))
                    x->ple_Flags |= PLE_SELECTED;
            }
    // The objects behind the moved one on its track move along.
    if (SampleInfo* t = GetProjektTrackAt(p, index))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o != object && o->ple_StartZeit >= start && !IsTransitionObject(o))
                o->ple_Flags |= PLE_SELECTED;
    // So do the objects linked to them (touching neighbours on the tracks
    // around) that lie at or after the start.
    for (const Placed& m : SelectedObjects(p))
        MarkLinkedObjects(p, m.object, m.index);
    SelectMarkedObjectsFrom(p, start);
    for (int s = 2; s <= 3; ++s)
        if (g_MoveState[s]) {
            g_MoveState[s - 2] = g_MoveState[s];
            g_MoveState[s] = 0;
        }
}

void EndDragSelection(ProjektInfo* p, bool redraw)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p)) {
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (!(o->ple_Flags & PLE_RIPPLE_MARK))
                o->ple_Flags &= ~PLE_SELECTED;
            o->ple_Flags &= ~PLE_RIPPLE_MARK;
            o->ple_Flags3 &= ~PLE3_LINKED_MARK;
        }
        if (redraw)
            t->si_RedrawTrack = 1;
    }
    if (redraw)
        MarkChangedTracksForRedraw(p);
}

void FindSelectedTrackRange(ProjektInfo* p)
{
    if (!p)
        return;
    const bool intelli = IsIntelliMode(p);
    int32_t first = -1, last = -1, index = 0;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t), ++index) {
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & (intelli ? PLE_RIPPLE_MARK : PLE_SELECTED)) {
                if (first < 0)
                    first = index;
                last = index;
                break;
            }
        GetViewServices().UpdateTrackOverlaps(p, t);
    }
    p->RangeInfo.ri_FirstTrack = first;
    p->RangeInfo.ri_LastTrack = last;
}

// ---- moves of one object -----------------------------------------------------------

void MarkChangedTracksForRedraw(ProjektInfo* p)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p))
        if ((t->si_RedrawTrack || t->si_RedrawAll))
            GetViewServices().MarkTrackForRedraw(t, -1);
    ClearTrackRedrawFlags(p);
}

int32_t MoveObjectInArrangement(ProjektInfo* p, int32_t dt, int32_t dtrack, PlayListEntry* o, int32_t extra,
                                uint32_t flags)
{
    if (!p || !o)
        return 0;
    const uint32_t remembered = o->ple_Flags;
    ParkSelection(p);
    o->ple_Flags |= PLE_SELECTED;
    const uint32_t mouseMode = GetMouseModeWord();
    if (flags & MOA_OBJECT_MODE)
        SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    if (!(flags & MOA_NO_GROUP))
        SetGroupFlags(p, o, PLE_SELECTED);
    const bool intelli = IsIntelliMode(p);
    if (intelli)
        MarkRippleObjects(p, o, o->ple_StartZeit, GetTrackIndexOfObject(p, o), 0, extra,
                          (flags & MOA_RIPPLE_OPTION) ? 1 : 0);
    FindSelectedTrackRange(p);
    ClearTrackRedrawFlags(p);
    uint32_t mode = 0;
    if (!(flags & MOA_KEEP_MARKED))
        mode |= PLACE_IGNORE_OPTIONS;
    if (flags & MOA_MEASURE_ONLY)
        mode |= PLACE_CONSTRAIN_ONLY;
    MoveSelectedObjects(p, p, &dt, &dtrack, o, extra, mode);
    if (intelli)
        EndDragSelection(p, (flags & MOA_UPDATE_END) != 0);
    RestoreSelection(p);
    constexpr uint32_t crossfade = PLE_CROSSFADE_NEXT | PLE_CROSSFADE_PREV;
    o->ple_Flags = (remembered & ~crossfade) | (o->ple_Flags & crossfade);
    SetMouseModeWord(mouseMode);
    MarkChangedTracksForRedraw(p);
    if (flags & MOA_UPDATE_END) {
        UpdateProjektEndAndRange(p, false, true, true);
        if (dt <= 0) {
            GetViewServices().RedrawArrangement(p, 0);
        } else if (GetViewServices().ZoomToProject) {
            GetViewServices().ZoomToProject(p);
        }
    }
    return dt;
}

int32_t MoveObjectEx(ProjektInfo* p, int32_t dt, int32_t dtrack, PlayListEntry* o, int32_t extra, uint32_t flags)
{
    ClearMoveState();
    return MoveObjectInArrangement(p, dt, dtrack, o, extra, flags);
}

int32_t MoveObject(ProjektInfo* p, int32_t dt, int32_t dtrack, PlayListEntry* o, uint32_t flags)
{
    return MoveObjectEx(p, dt, dtrack, o, 0, flags);
}

namespace {

// On a plain track whose objects lie in start order the object's new place
// is sought from its old one; it is the place InsertObjectSorted finds from
// the list's end: behind the last object starting no later than it.
void RelinkInOrder(SampleInfo* track, PlayListEntry* o)
{
    const int32_t key = o->ple_StartZeit;
    PlayListEntry* before = PrevEntry(o);
    PlayListEntry* behind = NextEntry(o);
    if (before && before->ple_StartZeit > key) {
        while (before && before->ple_StartZeit > key)
            before = PrevEntry(before);
    } else {
        while (behind && behind->ple_StartZeit <= key) {
            before = behind;
            behind = NextEntry(behind);
        }
    }
    if (before == PrevEntry(o))
        return;
    CListAccess lock;
    RemoveNode(o, &track->si_PlayListEntryCount, -2);
    o->succ = o->pred = nullptr;
    InsertNode(&track->si_PlayListEntryList, o, before, &track->si_PlayListEntryCount);
}

// Where each object of the arrangement lies, found by its address: one
// block of slots, open addressing, at most half of them used.
class PlacedTable {
public:
    explicit PlacedTable(size_t count)
    {
        while ((size_t{1} << m_bits) < 2 * count)
            ++m_bits;
        m_slots.assign(size_t{1} << m_bits, Placed{nullptr, 0, nullptr});
    }
    void Add(const Placed& placed)
    {
        size_t i = SlotOf(placed.object);
        while (m_slots[i].object && m_slots[i].object != placed.object)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = placed;
    }
    const Placed* Find(const PlayListEntry* object) const
    {
        for (size_t i = SlotOf(object);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].object == object)
                return &m_slots[i];
            if (!m_slots[i].object)
                return nullptr;
        }
    }

private:
    size_t SlotOf(const PlayListEntry* object) const
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - m_bits));
    }
    int m_bits = 1;
    std::vector<Placed> m_slots;
};

// One object of a batch moved alone in time, the way MoveSelectedObjects
// moves it when it is the only object selected in the object mode: its
// source end marked, the offset snapped at its start and held by its joined
// neighbours, the object relinked and its track's crossfades refreshed. A
// lone object has no partner to part from, so there is no edge repair.
// The crossfades of every track refreshed as RefreshCrossfades does: a
// track without transitions has none to reorder, only its flags to update.
void RefreshAllCrossfades(ProjektInfo* p, const std::vector<bool>& plain)
{
    size_t index = 0;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t), ++index)
        if (index >= plain.size() || !plain[index])
            ReorderTransitionObjectsOnTrack(t);
    UpdateCrossfadeFlags(p, false);
}

int32_t MoveAloneInTime(ProjektInfo* p, const Placed& m, int32_t dt, const std::vector<bool>& plain, bool inStartOrder,
                        bool firstRefresh, bool firstMarks)
{
    const bool plainTrack = plain[size_t(m.index)];
    PlayListEntry* o = m.object;
    const bool timeCode = p->pi_TimeUnit == TIMEUNIT_SMPTE;
    // Of the marks a single move gives its selected objects, the one of an
    // end at the material's end is read by no step of a lone move and taken
    // away at its end; the mark of a source end on a frame stays, and it
    // does not depend on the object's place.
    if (timeCode && !(o->ple_Flags3 & PLE3_SOURCE_END_ON_FRAME) && IsSourceEndOnFrame(p, o))
        o->ple_Flags3 |= PLE3_SOURCE_END_ON_FRAME;
    SnapDragDelta(p, o, &dt);
    int32_t allowed = dt;
    ClampMoveDelta(o, &allowed);
    NarrowDelta(&dt, allowed);
    if (dt != 0) {
        ShiftObjectInTime(o, dt, p);
        o->ple_Flags |= PLE_REDRAW;
        m.track->si_RedrawTrack = 1;
        PlayListEntry* oldPrev = PrevEntry(o);
        PlayListEntry* oldNext = NextEntry(o);
        if (plainTrack && inStartOrder)
            RelinkInOrder(m.track, o);
        else
            Relink(m.track, m.track, o);
        if (firstRefresh) {
            RefreshAllCrossfades(p, plain);
        } else if (plainTrack) {
            UpdateCrossfadesOfMovedObject(o, oldPrev, oldNext);
        } else {
            ReorderTransitionObjectsOnTrack(m.track);
            UpdateCrossfadeFlagsOnTrack(m.track, false);
        }
    }
    if (timeCode) {
        if (firstMarks) {
            ClearSourceEndMarks(p);
        } else {
            o->ple_Flags3 &= ~PLE3_ENDS_AT_MATERIAL_END;
            o->ple_Flags4 &= ~(PLE4_JOINED_PREV | PLE4_JOINED_NEXT);
        }
    }
    return dt;
}

} // namespace

void MoveObjectsInTurn(ProjektInfo* p, const std::vector<PlayListEntry*>& objects, int32_t dt, uint32_t flags)
{
    MoveListsInTurn(p, {{&objects, dt}}, flags);
}

void MoveListsInTurn(ProjektInfo* p, const std::vector<ObjectsMovedBy>& lists, uint32_t flags)
{
    const auto moves = [](const ObjectsMovedBy& l) { return l.objects && !l.objects->empty() && l.dt != 0; };
    if (!p || std::none_of(lists.begin(), lists.end(), moves))
        return;
    // Group members, ripple marks, kept marks and the objects that move with
    // the selection make a move reach beyond its object: those take the
    // single moves.
    const uint32_t mouseMode = GetMouseModeWord();
    if (flags & MOA_OBJECT_MODE)
        SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    bool alone = (flags & MOA_NO_GROUP) && !(flags & ~(MOA_NO_GROUP | MOA_OBJECT_MODE)) && !IsIntelliMode(p);
    // Where each object lies: moves in time keep every object on its track.
    // A track without transitions never has its objects reordered by a
    // crossfade refresh, so one in start order stays so through the moves.
    size_t count = 0;
    for (SampleInfo* t : TracksOf(p))
        count += size_t(std::max<LONG>(t->si_PlayListEntryCount, 0));
    PlacedTable placed(count);
    std::vector<bool> plain, ordered;
    int32_t index = 0;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); alone && t; t = NextEntry(t), ++index) {
        bool plainTrack = true, inOrder = true;
        const PlayListEntry* before = nullptr;
        for (PlayListEntry* o : ObjectsOf(t)) {
            alone = alone && !(o->ple_SelectFlags & SELECT_MOVES_WITH_SELECTION);
            plainTrack = plainTrack && !LiesLikeTransition(o);
            inOrder = inOrder && !(before && before->ple_StartZeit > o->ple_StartZeit);
            before = o;
            placed.Add({t, index, o});
        }
        plain.push_back(plainTrack);
        ordered.push_back(inOrder);
    }
    if (!alone) {
        SetMouseModeWord(mouseMode);
        for (const ObjectsMovedBy& l : lists)
            if (moves(l))
                for (PlayListEntry* o : *l.objects)
                    (void)MoveObject(p, l.dt, 0, o, flags);
        return;
    }
    // What every single move does before and after its object is done once:
    // the selection parked, the move state and redraw marks cleared, the
    // views told at the end. After the first refresh of all tracks, a move
    // changes the crossfades of its own track only, and on a track without
    // transitions only the pairs beside its old and new place; after the
    // first clearing of the source-end and join marks no lone move sets them.
    ClearMoveState();
    ParkSelection(p);
    ClearTrackRedrawFlags(p);
    bool firstRefresh = true, firstMarks = true;
    constexpr uint32_t crossfade = PLE_CROSSFADE_NEXT | PLE_CROSSFADE_PREV;
    for (const ObjectsMovedBy& l : lists) {
        if (!moves(l))
            continue;
        for (PlayListEntry* o : *l.objects) {
            const Placed* at = placed.Find(o);
            p->RangeInfo.ri_FirstTrack = p->RangeInfo.ri_LastTrack = at ? at->index : -1;
            if (!at || (at->track->si_Flags & SI_LOCKED))
                continue;
            const uint32_t remembered = o->ple_Flags;
            o->ple_Flags |= PLE_SELECTED;
            const auto track = size_t(at->index);
            if (MoveAloneInTime(p, *at, l.dt, plain, ordered[track], firstRefresh, firstMarks) != 0)
                firstRefresh = false;
            firstMarks = false;
            o->ple_Flags = (remembered & ~crossfade) | (o->ple_Flags & crossfade);
        }
    }
    for (SampleInfo* t : TracksOf(p))
        GetViewServices().UpdateTrackOverlaps(p, t);
    RestoreSelection(p);
    SetMouseModeWord(mouseMode);
    MarkChangedTracksForRedraw(p);
}

namespace {
int32_t EdgeMove(ProjektInfo* p, int32_t dt, PlayListEntry* o, int32_t extra, uint32_t flags, int edgeSwitch)
{
    ClearMoveState();
    SetMoveStateSwitch(edgeSwitch);
    const int32_t applied = MoveObjectInArrangement(p, dt, 0, o, extra, flags);
    ClearMoveState();
    return applied;
}
} // namespace

int32_t MoveObjectStartEdgeEx(ProjektInfo* p, int32_t dt, PlayListEntry* o, int32_t extra, uint32_t flags)
{
    return EdgeMove(p, dt, o, extra, flags, MOVE_START_EDGE);
}

int32_t MoveObjectStartEdge(ProjektInfo* p, int32_t dt, PlayListEntry* o, uint32_t flags)
{
    return MoveObjectStartEdgeEx(p, dt, o, 0, flags);
}

int32_t MoveObjectInTimeEx(ProjektInfo* p, int32_t dt, PlayListEntry* o, int32_t extra, uint32_t flags)
{
    return EdgeMove(p, dt, o, extra, flags, MOVE_END_EDGE);
}

int32_t MoveObjectInTime(ProjektInfo* p, int32_t dt, PlayListEntry* o, uint32_t flags)
{
    return MoveObjectInTimeEx(p, dt, o, 0, flags);
}

int32_t ResizeObjectStartEx(ProjektInfo* p, int32_t dt, PlayListEntry* o, int32_t extra, uint32_t flags)
{
    return EdgeMove(p, dt, o, extra, flags, MOVE_START_TRIM);
}

int32_t ResizeObjectStart(ProjektInfo* p, int32_t dt, PlayListEntry* o, uint32_t flags)
{
    return ResizeObjectStartEx(p, dt, o, 0, flags);
}

bool RippleMoveObject(ProjektInfo* p, PlayListEntry* o, int32_t dt)
{
    if (!p || !o)
        return false;
    if (dt == 0)
        return true;
    const uint32_t mouseMode = GetMouseModeWord();
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_INTELLI));
    const uint32_t remembered = o->ple_Flags;
    ParkSelection(p);
    o->ple_Flags |= PLE_SELECTED;
    SetGroupFlags(p, o, PLE_SELECTED);
    ClearMoveState();
    const int32_t index = GetTrackIndexOfObject(p, o);
    MarkRippleObjects(p, o, o->ple_StartZeit, index, 0, 0, 0);
    // Partners of the objects before the moved one stay where they are.
    for (PlayListEntry* b = PrevEntry(o); b; b = PrevEntry(b))
        if (b->ple_Flags & PLE_SELECTED)
            ClearPartnerFlags(p, b, PLE_SELECTED, true);
    if (index == 0)
        for (PlayListEntry* a = o; a; a = NextEntry(a))
            SetPartnerFlags(p, a, PLE_SELECTED, true);
    FindSelectedTrackRange(p);
    int32_t dtrack = 0;
    MoveSelectedObjects(p, p, &dt, &dtrack, o, 0, PLACE_IGNORE_OPTIONS);
    SetObjectFlagsWhere(p, PLE_REDRAW, PLE_SELECTED);
    EndDragSelection(p, false);
    RestoreSelection(p);
    o->ple_Flags = remembered | PLE_REDRAW;
    SetMouseModeWord(mouseMode);
    return true;
}

// ---- partner marks -------------------------------------------------------------------

namespace {
void ApplyBits(PlayListEntry* o, uint32_t bits, bool set)
{
    if (!o)
        return;
    if (set)
        o->ple_Flags |= bits;
    else
        o->ple_Flags &= ~bits;
}

void ApplyToLinkSharers(ProjektInfo* p, PlayListEntry* o, uint32_t bits, bool set, bool includeSelfWhenNone)
{
    PlayListEntry* found[256];
    int32_t n = GetProjectFileServices().FindObjectsWithEffect(p, o, found, 256);
    if (n <= 0) {
        if (includeSelfWhenNone)
            ApplyBits(o, bits, set);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        ApplyBits(found[i], bits, set);
}

void PartnerFlags(ProjektInfo* p, PlayListEntry* o, uint32_t bits, bool withoutTitle, bool set)
{
    if (!p || !o)
        return;
    ApplyBits(o, bits, set);
    SampleInfo* track = FindTrackOfObjectInProjekt(p, o);
    if (track) {
        ApplyBits(FindNextOverlappingObjectOnTrack(o, track), bits, set);
        ApplyBits(FindOverlayPictureForObject(o, track), bits, set);
        ApplyBits(FindOverlappingVisualObject(o, track, 0x2B, 0), bits, set);
    }
    PlayListEntry* title = GetViewServices().FindTitleBoundToObject(p, o);
    if (!title && !withoutTitle && track)
        title = FindOverlappingVisualObject(o, track, MF_TITLE, 0);
    if (title)
        ApplyToLinkSharers(p, title, bits, set, true);
    if (!set)
        return;
    ApplyToLinkSharers(p, o, bits, set, false);
    if (o->ple_Group != 0)
        for (SampleInfo* t : TracksOf(p))
            for (PlayListEntry* c : ObjectsOf(t))
                if (IsPartnerObject(o, c))
                    ApplyBits(c, bits, set);
}
} // namespace

void SetPartnerFlags(ProjektInfo* p, PlayListEntry* o, uint32_t bits, bool withoutTitle)
{
    PartnerFlags(p, o, bits, withoutTitle, true);
}

void ClearPartnerFlags(ProjektInfo* p, PlayListEntry* o, uint32_t bits, bool withoutTitle)
{
    PartnerFlags(p, o, bits, withoutTitle, false);
}

bool ApplyToAudioCompanions(ProjektInfo* p, PlayListEntry* o, uint32_t operations, int32_t value)
{
    if (!p || !o || operations == 0)
        return false;
    PlayListEntry* partner = FindAudioPartnerBelow(p, o);
    if (!partner)
        return false;
    PlayListEntry** companions = nullptr;
    const int32_t count = CollectAudioCompanions(p, o, partner, &companions);
    if (count <= 0 || !companions) {
        delete[] companions;
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        PlayListEntry* c = companions[i];
        const auto bits = static_cast<uint32_t>(value);
        if (operations & 0x01)
            c->ple_Flags |= bits;
        if (operations & 0x02)
            c->ple_Flags &= ~bits;
        if (operations & 0x04)
            c->ple_Flags ^= bits;
        if (operations & 0x08)
            SplitObjectAt(c, value);
        if (operations & 0x10)
            if (SampleInfo* t = FindTrackOfObjectInProjekt(p, c))
                RemovePlayListEntry(t, c);
    }
    delete[] companions;
    return true;
}

void FitObjectToSourceEnd(PlayListEntry* o, ProjektInfo* p)
{
    if (!o || !p)
        return;
    const int32_t d = GetObjectSourceEndTime(o) - o->ple_EndZeit;
    if (d <= 0)
        return;
    MoveObjectInTime(p, d, o, 0);
    SetGroupFlags(p, o, PLE_REDRAW);
}

namespace {
int32_t Snap(ProjektInfo* p, int32_t position, int direction)
{
    return GetViewServices().SnapPosition(p, position, direction);
}

bool CanShiftStart(PlayListEntry* o, int32_t d)
{
    int32_t e = -d;
    ClampStartSampleShift(o, &e, IsObjectTimeStretched(o));
    return e == -d;
}

bool CanShiftEnd(PlayListEntry* o, int32_t d)
{
    int32_t e = -d;
    ClampEndSampleShift(o, &e, IsObjectTimeStretched(o));
    return e == -d;
}
} // namespace

void ShiftObjectContent(ProjektInfo* p, int32_t d, PlayListEntry* o)
{
    if (!p || !o || d == 0)
        return;
    if (!CanShiftStart(o, d)) {
        const int32_t start = o->ple_StartZeit;
        int32_t target = Snap(p, start + d, 0);
        if (target - start < d)
            target = Snap(p, start + d + 3, 1);
        MoveObjectStartEdgeEx(p, target - start, o, 0, MOA_NO_GROUP);
        if (!CanShiftStart(o, d))
            return;
    }
    if (!CanShiftEnd(o, d)) {
        const int32_t end = o->ple_EndZeit;
        int32_t target = Snap(p, end + d, 0);
        if (target - end > d)
            target = Snap(p, target - 3, -1);
        MoveObjectInTimeEx(p, target - end, o, 0, MOA_NO_GROUP);
        if (!CanShiftEnd(o, d))
            return;
    }
    MoveObjectHeadSample(o, -d, p, false);
    MoveObjectTailSample(o, -d, p, false);
    CorrectStartAndEndSample(p, o);
    o->ple_Flags |= PLE_REDRAW;
}
