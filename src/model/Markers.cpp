/*
 * Keeps the markers of a project in pi_CursorList, a linked list ordered by mle_StartSample, and
 * makes, finds, moves, copies and deletes them. The order is the shared rule: a position that
 * changes has to be followed by ResortCursorEntry, because the searches take the first hit from
 * either end as the nearest one. The start marker doubles as the play cursor, so the cursor
 * commands further down work out a target and pass it to MoveCursorEntry. That function clamps,
 * re-links, puts start and end in order, mirrors them into RangeInfo, and then scrolls, redraws
 * and notifies.
 */
#include "model/Markers.h"

#include "audio/ElementPool.h"
#include "core/List.h"
#include "core/Messages.h"
#include "model/ModelServices.h"
#include "model/Groups.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TextFields.h"
#include "model/TimeFormats.h"
#include "model/Undo.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"
#include "audio/TempoServices.h"
#include "listeners/DiscServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

// Passed where AllocElement and ShowInternalError take the name of the source file.
const char* const INTERN_MLE = "Intern_MLE";
// The snapping exclusion bit of the play cursor as a target.
constexpr int kSnapExcludeCursor = 0x2;

// An empty shortName marks a type without a fixed name. NewCursorEntry then takes the name from
// the placement, and SetCursorEntry looks such markers up by name as well as by type.
struct MarkerTypeText {
    const char* name;
    const char* shortName;
};

// Indexed directly by mle_Type, so an entry may not be moved or removed without changing the type
// numbers. Index 19 has no name and only keeps EMOTION at index 20.
const MarkerTypeText kTypes[] = {
    {"GENERAL", ""},      {"START", "S"},     {"END", "E"},        {"SCRIPT", "Script"},    {"SCENE", "Sc"},
    {"POSITION", ""},     {"CHAPTER", ""},    {"BPM BAR", "BAR"},  {"BPM QUARTER", "QUAR"}, {"COMM START", "CS"},
    {"COMM END", "CE"},   {"COMM MID", "CM"}, {"THRUB START", ""}, {"THRUB END", ""},       {"SMOOTH START", "NS"},
    {"SMOOTH END", "NE"}, {"PLAY", "P"},      {"BEAT", ""},        {"HARMONY", ""},         {nullptr, ""},
    {"EMOTION", ""},
};
constexpr int32_t kTypeCount = static_cast<int32_t>(sizeof kTypes / sizeof kTypes[0]);

bool IsRipple() { return GetViewServices().IsArrangerInsertRipple(); }

bool IsPlaying() { return GetAudioEngineServices().IsPlaying(); }

int32_t PlayPosition(ProjektInfo* p) { return GetViewServices().GetPlayCursorPos(p); }

void RedrawMarkers(ProjektInfo* p) { GetViewServices().RedrawAllMarkers(p); }

void RedrawPlayCursor(ProjektInfo* p) { GetViewServices().RedrawPlayCursor(p); }

// A second type of -1 means there is none. MARKER_ANY covers only types above 0, so a caller that
// wants type 0 too has to name it as the second type.
bool TypeMatches(int32_t markerType, int32_t type, int32_t second)
{
    if (markerType == type)
        return true;
    if (second != -1 && markerType == second)
        return true;
    return type == MARKER_ANY && markerType > 0;
}

// The texts come from strdup, hence std::free. Setting each pointer to null lets the record be
// released or filled again without a double free.
void ReleaseTexts(MarkerListEntry* m)
{
    for (char*& t : m->mle_Texts) {
        std::free(t);
        t = nullptr;
    }
}

// Places a marker without any of the follow-ups of MoveCursorEntry.
void PlaceAt(ProjektInfo* p, MarkerListEntry* m, int32_t position)
{
    // An unchanged position returns before mle_PrevPosition is touched, so the last real move
    // stays on record.
    if (m->mle_StartSample == position)
        return;
    m->mle_PrevPosition = m->mle_StartSample;
    m->mle_StartSample = position;
    ResortCursorEntry(p, m);
}

// Sets a marker to a new place as a command does: the place counts as its
// original position and it becomes the current marker.
void Relocate(ProjektInfo* p, MarkerListEntry* m, int32_t position)
{
    m->mle_PrevPosition = m->mle_StartSample;
    m->mle_StartSample = position;
    m->mle_OriginalPosition = position;
    p->pi_CurrentCursor = m;
    ResortCursorEntry(p, m);
}

void MarkChangedAndUndo(ProjektInfo* p)
{
    MarkProjektChanged(p, __FILE__, __LINE__);
    CreateUndoProjekt(p);
}

} // namespace

// ---- records ----------------------------------------------------------------

MarkerListEntry* AllocCursorEntry(const char* file, long line)
{
    // The record is handed out zeroed: no texts, no group, no flags. CopyCursorEntry depends on
    // this, since it frees the texts of its target before overwriting them.
    auto* m = static_cast<MarkerListEntry*>(AllocElement(POOL_MARKER, sizeof(MarkerListEntry), file, line));
    if (m)
        std::memset(static_cast<void*>(m), 0, sizeof *m);
    return m;
}

// Does not unlink the marker. The caller takes it out of its list first, as DeleteCursorEntry and
// FreeCursorList do, or the list would keep a pointer to freed memory.
void FreeCursorEntry(MarkerListEntry* m)
{
    if (!m)
        return;
    GetDiscServices().ReleaseChapterData(m);
    ReleaseTexts(m);
    FreeElement(m, POOL_MARKER);
}

// Empties the list from the head under one lock. Unlike DeleteCursorEntry it sends no Deleting
// event and does not touch pi_CurrentCursor, which it cannot reach from the list header.
void FreeCursorList(ListHeader* list, int32_t* count)
{
    if (!list)
        return;
    CListAccess lock;
    while (auto* m = static_cast<MarkerListEntry*>(RemoveHeadNode(list, count, 0)))
        FreeCursorEntry(m);
}

// Makes a deep copy that leaves the target at its own place in its own list. The position is
// copied too, so a linked target has to be re-sorted afterwards.
void CopyCursorEntry(MarkerListEntry* target, const MarkerListEntry* source)
{
    if (!target || !source || target == source)
        return;
    // The memcpy below overwrites the whole record including its list links. They are saved here
    // and put back, otherwise the target would point into the source's list.
    ListNode links = *target;
    // Has to come before the memcpy, which replaces the only pointers to the target's old texts.
    ReleaseTexts(target);
    std::memcpy(static_cast<void*>(target), static_cast<const void*>(source), sizeof *target);
    static_cast<ListNode&>(*target) = links;
    // After the memcpy both records point to the same texts. Each one is duplicated so that
    // freeing one marker leaves the other's texts intact.
    for (int i = 0; i < 3; ++i)
        target->mle_Texts[i] = source->mle_Texts[i] ? strdup(source->mle_Texts[i]) : nullptr;
    GetDiscServices().CopyChapterData(target, source);
}

// Walks to the first marker at or behind the new position and links in front of it. A marker at an
// occupied position therefore comes before the older ones there: inserting 200 into 100, 200 gives
// 100, new 200, old 200. If no marker lies further left, the insertion point stays null and the
// new marker becomes the first.
void InsertCursorEntrySorted(ProjektInfo* p, MarkerListEntry* m)
{
    if (!p || !m)
        return;
    CListAccess lock;
    MarkerListEntry* after = nullptr;
    for (auto* e = FirstEntry<MarkerListEntry>(&p->pi_CursorList); e; e = NextEntry(e)) {
        if (e->mle_StartSample >= m->mle_StartSample)
            break;
        after = e;
    }
    InsertNode(&p->pi_CursorList, m, after, &p->pi_CursorCount);
}

// Call this after mle_StartSample has been changed. The outer lock spans both steps so that the
// marker is not seen missing in between, and InsertCursorEntrySorted takes the lock again inside
// it, so CListAccess has to allow nesting.
void ResortCursorEntry(ProjektInfo* p, MarkerListEntry* m)
{
    if (!p || !m)
        return;
    CListAccess lock;
    RemoveNode(m, &p->pi_CursorCount, -2);
    InsertCursorEntrySorted(p, m);
}

// Creates and links a marker, or returns null for a missing project, a project kind other than
// wave or VIP, or a failed allocation. The list owns the marker from then on.
MarkerListEntry* NewCursorEntry(ProjektInfo* p, int32_t type, const MarkerPlacement* placement,
                                const MarkerListEntry* templ)
{
    if (!p)
        return nullptr;
    if (p->pi_Kind != PROJEKT_KIND_WAVE && p->pi_Kind != PROJEKT_KIND_VIP) {
        ShowInternalError("NewCursorEntry", INTERN_MLE, __LINE__);
        return nullptr;
    }
    MarkerListEntry* m = AllocCursorEntry(INTERN_MLE, __LINE__);
    if (!m)
        return nullptr;
    // The template is copied first so that type, position and name can then replace what came from
    // it. Its texts, flags and group number stay.
    if (templ)
        CopyCursorEntry(m, templ);
    m->mle_Type = type;
    m->mle_StartSample = placement ? placement->mp_Position : 0;
    // A fixed short name wins over the placement's name: a START marker is called S whatever the
    // caller passes.
    const char* shortName = GetCursorTypeShortName(type);
    CopyModelText(m->mle_Name, shortName[0] ? shortName : (placement ? placement->mp_Name : nullptr));
    InsertCursorEntrySorted(p, m);
    // Start and end markers become the current marker at once, the other types leave
    // pi_CurrentCursor as it was.
    if (type == MARKER_START || type == MARKER_END)
        p->pi_CurrentCursor = m;
    // Sent only after linking, so listeners already find the marker in the list.
    NotifyMarkerEvent(p, m, MarkerEvent::Created);
    return m;
}

// Listeners are told first, while the marker is still linked and readable. After that the current
// marker is cleared if it is this one, so no pointer to the freed record remains in
// pi_CurrentCursor.
void DeleteCursorEntry(ProjektInfo* p, MarkerListEntry* m)
{
    if (!p || !m)
        return;
    NotifyMarkerEvent(p, m, MarkerEvent::Deleting);
    if (p->pi_CurrentCursor == m)
        p->pi_CurrentCursor = nullptr;
    {
        CListAccess lock;
        RemoveNode(m, &p->pi_CursorCount, -2);
    }
    FreeCursorEntry(m);
}

namespace {
// Shared loop of the range deletions; the predicate decides which markers within the range go.
// Both borders are inclusive, and a requested redraw happens even if nothing was deleted.
template <typename Chosen>
void DeleteMarkersInRange(ProjektInfo* p, int32_t from, int32_t to, bool redraw, Chosen chosen)
{
    if (!p)
        return;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m;) {
        // The successor is read before the deletion, because the record and its links are gone
        // afterwards.
        MarkerListEntry* next = NextEntry(m);
        if (m->mle_StartSample >= from && m->mle_StartSample <= to && chosen(m))
            DeleteCursorEntry(p, m);
        m = next;
    }
    if (redraw)
        RedrawMarkers(p);
}
} // namespace

// namePart may stand anywhere in the name and is compared with case. Null selects the markers in
// the range whatever they are called.
void DeleteCursorEntriesInRange(ProjektInfo* p, int32_t from, int32_t to, const char* namePart, bool redraw)
{
    DeleteMarkersInRange(p, from, to, redraw,
                         [&](const MarkerListEntry* m) { return !namePart || std::strstr(m->mle_Name, namePart); });
}

void DeleteSceneMarkersInRange(ProjektInfo* p, int32_t from, int32_t to, bool redraw)
{
    DeleteMarkersInRange(p, from, to, redraw, [](const MarkerListEntry* m) { return m->mle_Type == MARKER_SCENE; });
}

// ---- searches -----------------------------------------------------------------

MarkerListEntry* FindCursorEntry(ProjektInfo* p, int32_t type, const char* name)
{
    if (!p)
        return nullptr;
    // The list is sorted, so the hit is the leftmost marker of the type. A null name accepts any
    // name.
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == type && (!name || std::strcmp(m->mle_Name, name) == 0))
            return m;
    return nullptr;
}

// Compares the name only, so the leftmost marker of whatever type can be returned.
MarkerListEntry* FindCursorEntryByName(ProjektInfo* p, const char* name)
{
    if (!p || !name)
        return nullptr;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (std::strcmp(m->mle_Name, name) == 0)
            return m;
    return nullptr;
}

// The search begins behind the given marker and does not return that marker itself. Null as the
// start gives null.
MarkerListEntry* FindNextCursorEntryOfType(MarkerListEntry* marker, int32_t type)
{
    for (MarkerListEntry* m = marker ? NextEntry(marker) : nullptr; m; m = NextEntry(m))
        if (m->mle_Type == type)
            return m;
    return nullptr;
}

// Finds the nearest match on one side. The comparison is strict, so a marker exactly at the
// position is skipped and repeated calls move on: with markers at 100, 200 and 300 and position
// 200, direction -1 gives 100 and direction 1 gives 300. A direction of 0 searches forwards.
MarkerListEntry* FindAdjacentCursorEntry(ProjektInfo* p, int32_t position, int direction, int32_t type, int32_t second)
{
    if (!p)
        return nullptr;
    if (direction < 0) {
        for (auto* m = LastEntry<MarkerListEntry>(&p->pi_CursorList); m; m = PrevEntry(m))
            if (m->mle_StartSample < position && TypeMatches(m->mle_Type, type, second))
                return m;
        return nullptr;
    }
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_StartSample > position && TypeMatches(m->mle_Type, type, second))
            return m;
    return nullptr;
}

// Returns -1 if there is no such marker, so that position 0 remains a valid answer.
int32_t FindAdjacentMarkerPosition(ProjektInfo* p, int32_t position, int direction, int32_t type, int32_t second)
{
    MarkerListEntry* m = FindAdjacentCursorEntry(p, position, direction, type, second);
    return m ? m->mle_StartSample : -1;
}

// Mode 1 looks at COMM START and COMM END only, other modes at the types above 0 plus GENERAL. A
// result of 0 means no marker was found, since the strict search does not return one at the
// position itself.
int32_t DistanceToPrevMarker(ProjektInfo* p, int32_t position, int mode)
{
    MarkerListEntry* m = mode == 1 ? FindAdjacentCursorEntry(p, position, -1, MARKER_COMM_START, MARKER_COMM_END)
                                   : FindAdjacentCursorEntry(p, position, -1, MARKER_ANY, MARKER_GENERAL);
    return m ? position - m->mle_StartSample : 0;
}

int32_t DistanceToNextMarker(ProjektInfo* p, int32_t position, int mode)
{
    MarkerListEntry* m = mode == 1 ? FindAdjacentCursorEntry(p, position, 1, MARKER_COMM_START, MARKER_COMM_END)
                                   : FindAdjacentCursorEntry(p, position, 1, MARKER_ANY, MARKER_GENERAL);
    return m ? m->mle_StartSample - position : 0;
}

// With several start or end markers in the list, these two give the leftmost one.
MarkerListEntry* FindStartMarker(ProjektInfo* p) { return FindCursorEntry(p, MARKER_START, nullptr); }
MarkerListEntry* FindEndMarker(ProjektInfo* p) { return FindCursorEntry(p, MARKER_END, nullptr); }

// Tells a missing marker (-1) apart from one at position 0, as GetEndMarkerPosition does. The two
// functions that follow them return 0 in that case.
int32_t GetStartMarkerPosition(ProjektInfo* p)
{
    MarkerListEntry* m = FindStartMarker(p);
    return m ? m->mle_StartSample : -1;
}

int32_t GetEndMarkerPosition(ProjektInfo* p)
{
    MarkerListEntry* m = FindEndMarker(p);
    return m ? m->mle_StartSample : -1;
}

// Walks from the tail, so it gives the rightmost start marker, whereas GetStartMarkerPosition
// gives the leftmost.
int32_t GetLastStartMarkerPosition(ProjektInfo* p)
{
    if (!p)
        return 0;
    for (auto* m = LastEntry<MarkerListEntry>(&p->pi_CursorList); m; m = PrevEntry(m))
        if (m->mle_Type == MARKER_START)
            return m->mle_StartSample;
    return 0;
}

int32_t GetFirstEndMarkerPosition(ProjektInfo* p)
{
    MarkerListEntry* m = FindEndMarker(p);
    return m ? m->mle_StartSample : 0;
}

// The pairing goes by type alone: the result is the leftmost end marker of the project, whatever
// the group numbers say. Any marker other than a start marker gives null.
MarkerListEntry* FindEndMarkerOf(ProjektInfo* p, MarkerListEntry* m)
{
    return m && m->mle_Type == MARKER_START ? FindEndMarker(p) : nullptr;
}

MarkerListEntry* FindStartMarkerOf(ProjektInfo* p, MarkerListEntry* m)
{
    return m && m->mle_Type == MARKER_END ? FindStartMarker(p) : nullptr;
}

bool IsStartMarker(const MarkerListEntry* m) { return m && m->mle_Type == MARKER_START; }
bool IsPositionMarker(const MarkerListEntry* m) { return m && m->mle_Type == MARKER_POSITION; }

bool IsRangeBorderMarker(ProjektInfo*, const MarkerListEntry* m)
{
    if (!m)
        return false;
    const int32_t t = m->mle_Type;
    return t == MARKER_START || t == MARKER_END || t == MARKER_COMM_START || t == MARKER_COMM_END;
}

bool IsClickableMarker(const MarkerListEntry* m)
{
    if (!m)
        return false;
    switch (m->mle_Type) {
    case MARKER_START:
    case MARKER_END:
    case MARKER_SCENE:
    case MARKER_POSITION:
    case MARKER_COMM_START:
    case MARKER_COMM_END:
    case MARKER_EMOTION: return true;
    default: return false;
    }
}

// Never returns null, so callers may test the first character without a check, as NewCursorEntry
// and SetCursorEntry do.
const char* GetCursorTypeShortName(int32_t type)
{
    return type >= 0 && type < kTypeCount ? kTypes[type].shortName : "";
}

const char* GetCursorTypeName(int32_t type)
{
    if (type >= 0 && type < kTypeCount && kTypes[type].name)
        return kTypes[type].name;
    return "(unknown)";
}

// ---- moves --------------------------------------------------------------------

MarkerListEntry* SetCursorEntry(ProjektInfo* p, const char* name, int32_t type, int32_t position, uint32_t extra)
{
    if (!p)
        return nullptr;
    // Types with a fixed short name are looked up by type alone, so an existing START marker is
    // moved instead of a second one being added. The others need a matching name: position marker
    // 3 does not replace position marker 4.
    MarkerListEntry* m = FindCursorEntry(p, type, GetCursorTypeShortName(type)[0] ? nullptr : name);
    if (m) {
        Relocate(p, m, position);
    } else {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = position;
        placement.mp_Name = name;
        m = NewCursorEntry(p, type, &placement, nullptr);
        if (!m)
            return nullptr;
    }
    // Flags are only added here; those an existing marker already has stay set.
    m->mle_Flags |= extra;
    return m;
}

// Restores the order start before end after a move, then mirrors both into RangeInfo. The
// parameter moved tells which marker the user placed, since the other one should normally give
// way. It uses PlaceAt because MoveCursorEntry calls this function and would recurse.
void NormalizeStartEndMarkers(ProjektInfo* p, MarkerListEntry* moved)
{
    if (!p)
        return;
    MarkerListEntry* start = FindStartMarker(p);
    MarkerListEntry* end = FindEndMarker(p);
    if (start && end && start->mle_StartSample >= end->mle_StartSample) {
        const int32_t a = start->mle_StartSample;
        const int32_t b = end->mle_StartSample;
        // While the tempo finder is open the two markers trade places: start 500 and end 300
        // become start 300 and end 500.
        if (GetTempoServices().IsTempoFinderOpen()) {
            PlaceAt(p, start, b);
            PlaceAt(p, end, a);
        } else if (moved == end && b > 0) {
            // An end marker set to the left of the start keeps its place and the start goes to 0:
            // start 500 and end 300 become 0 and 300.
            PlaceAt(p, start, 0);
        } else {
            // In the other cases the end gives way: a start moved to 800 with the end at 600 and a
            // project size of 1000 gives 800 and 1000. An end marker moved to 0 lands here too and
            // jumps to the project size.
            PlaceAt(p, end, p->pi_Size);
        }
    }
    const int32_t editMode = GetViewServices().GetArrangerEditMode();
    // In ripple mode and in edit mode 8 the range is left as it is, so RangeInfo may differ from
    // the markers there. A missing marker counts as 0.
    if (!IsRipple() && editMode != 8) {
        p->RangeInfo.ri_Left = start ? start->mle_StartSample : 0;
        p->RangeInfo.ri_Right = end ? end->mle_StartSample : 0;
    }
}

// Central path for moving a marker, with the follow-ups that the flags allow. A negative margin
// turns auto-scroll off. The position is held within 0 and pi_Size, unless MCE_MAY_EXTEND lets the
// project grow. The steps depend on their order, as later ones use the position that the earlier
// ones settled.
void MoveCursorEntry(ProjektInfo* p, MarkerListEntry* m, int32_t position, int32_t margin, uint32_t flags,
                     MarkerFollower* follower)
{
    if (!p || !m)
        return;
    const int32_t old = m->mle_StartSample;
    const bool isStart = m->mle_Type == MARKER_START;
    const bool isEnd = m->mle_Type == MARKER_END;
    const bool bars = p->pi_TimeUnit == 6;
    MarkerListEntry* partner = isStart ? FindEndMarker(p) : nullptr;
    // Group 0 means not grouped, so two markers that both have 0 must not count as partners.
    const bool grouped = partner && m->mle_Group != 0 && partner->mle_Group == m->mle_Group;
    // The end marker follows only when the start marker moves, both share a group and the time
    // unit is 6. To the right it goes first, to the left it goes last, so the two do not cross on
    // the way.
    const bool follow = isStart && !(flags & MCE_NO_GROUP_FOLLOW) && grouped && bars;

    // 1. A grouped end marker moves first when the block moves right, so
    //    that the start marker never passes it.
    if (follow && position - old > 0) {
        // If the end is stopped by the project size, the start is shortened by the same amount and
        // the length is kept. With start 100, end 500 and size 600, a move to 300 asks for end
        // 700; held at 600 it has moved by 100, so the start goes to 200. MCE_KEEP_START_TARGET
        // skips this correction.
        const int32_t endOld = partner->mle_StartSample;
        MoveCursorEntry(p, partner, endOld + (position - old), margin, flags | 0x51, nullptr);
        if (!(flags & MCE_KEEP_START_TARGET))
            position = old + (partner->mle_StartSample - endOld);
    }

    // 2./3. Re-link at the new position, inside the project unless it may grow.
    if (position > p->pi_Size) {
        if (flags & MCE_MAY_EXTEND)
            p->pi_Size = position;
        else
            position = p->pi_Size;
    }
    if (position < 0)
        position = 0;
    m->mle_PrevPosition = old;
    m->mle_StartSample = position;
    ResortCursorEntry(p, m);

    if (isStart || isEnd) {
        // 4. Pinning, order, playback.
        if (flags & MCE_PIN_AT_END)
            m->mle_Flags |= MLE_AT_PROJECT_BOUND;
        else
            m->mle_Flags &= ~MLE_AT_PROJECT_BOUND;
        // Read before NormalizeStartEndMarkers overwrites the range, because the follower below
        // needs the differences.
        const int32_t oldLeft = p->RangeInfo.ri_Left, oldRight = p->RangeInfo.ri_Right;
        // This can shift the moved marker itself, for example by the swap while the tempo finder
        // is open. From here on the code reads m->mle_StartSample instead of position.
        NormalizeStartEndMarkers(p, m);
        if (!IsRipple() && IsPlaying() && GetAudioEngineServices().RequestStopIfPlaying) {
            bool stop = true;
            // With this flag playback is stopped only if the play position falls outside the
            // range. At play position 1000, a start marker set to 800 lets it run on and one set
            // to 1200 stops it. Without the flag the stop is requested for either.
            if (flags & MCE_STOP_IF_NEEDED) {
                const int32_t play = PlayPosition(p);
                stop = isStart ? m->mle_StartSample > play : m->mle_StartSample < play;
            }
            if (stop)
                GetAudioEngineServices().RequestStopIfPlaying(p, m->mle_StartSample, (flags & MCE_PASS_POSITION) != 0);
        }
        // The follower gets the new borders as they are, while its two times are shifted by the
        // amount each border moved.
        if (follower) {
            follower->mf_Start = p->RangeInfo.ri_Left;
            follower->mf_End = p->RangeInfo.ri_Right;
            follower->mf_Time[0] += p->RangeInfo.ri_Left - oldLeft;
            follower->mf_Time[1] += p->RangeInfo.ri_Right - oldRight;
        }
    } else {
        // 5. Other markers keep their position in milliseconds too.
        if ((flags & MCE_PASS_POSITION) && p->pi_Periods > 0) {
            const auto ms = static_cast<int32_t>(std::lround(ProjektSamplesToMilliseconds(p, position)));
            // The project is marked as changed and an undo step made only if the rounded
            // milliseconds differ. A move that stays within the same millisecond leaves no undo
            // step.
            if (ms != m->mle_PositionMs[0] || ms != m->mle_PositionMs[1]) {
                m->mle_PositionMs[0] = m->mle_PositionMs[1] = ms;
                MarkChangedAndUndo(p);
            }
        }
        RedrawPlayCursor(p);
    }

    // 6. Auto-scroll.
    bool scrolled = false;
    // The service returns whether it scrolled. If it did, the redraw of the next step is left out.
    if (margin >= 0 && GetViewServices().AutoScrollToMarker)
        scrolled = GetViewServices().AutoScrollToMarker(p, m->mle_StartSample, old, margin);

    // 7. Redraw.
    if (!(flags & MCE_NO_REDRAW) && !scrolled) {
        RedrawMarkers(p);
        if (isStart) {
            if (m->mle_StartSample != old && IsRipple() && GetViewServices().SetRippleCursorPosition)
                GetViewServices().SetRippleCursorPosition(p, m->mle_StartSample);
            else
                RedrawPlayCursor(p);
        }
    }

    // 8. A grouped end marker follows a move to the left afterwards.
    if (follow && m->mle_StartSample - old < 0)
        MoveCursorEntry(p, partner, partner->mle_StartSample + (m->mle_StartSample - old), margin, flags | 0x51,
                        nullptr);

    // 9. Play position and listeners.
    if (isStart)
        GetTransportServices().BroadcastPlayPosition(p, m->mle_StartSample, false);
    // Sent once the marker is at its new place, also when the position did not change.
    NotifyMarkerEvent(p, m, MarkerEvent::Moving);

    // 10. The video frame at the new position.
    if (!(flags & MCE_NO_VIDEO_FRAME) && m->mle_StartSample != old && (IsRipple() || !IsPlaying()) &&
        GetVideoServices().ShowVideoFrameAt) {
        int32_t at = m->mle_StartSample;
        // An end marker at or behind the project end shows the picture 50 samples earlier, and 0
        // if it stands at 50 or less: 44100 becomes 44050.
        if (isEnd && at >= GetProjektEnd(p, false))
            at = at > 50 ? at - 50 : 0;
        GetVideoServices().ShowVideoFrameAt(p, at, (flags & MCE_CACHED_FRAME) != 0);
    }

    // 11. Pinning of the end marker.
    if (isEnd && !(flags & MCE_NO_PIN_CHECK))
        CheckEndMarkerAtProjektEnd(p, m);
}

// Moves by whole steps on the grid of multiples of step. A step of 0 or less is refused, as it is
// used as a divisor.
void MoveCursorEntryBy(ProjektInfo* p, MarkerListEntry* m, int32_t count, double step, int32_t margin, uint32_t flags)
{
    if (!p || !m || step <= 0)
        return;
    const int32_t old = m->mle_StartSample;
    const double c = std::round(old / step);
    auto target = static_cast<int32_t>(std::llround(std::round(c + count) * step));
    if (const auto& snap = GetViewServices().SnapPositionInCurrentView) {
        // The play cursor is no snapping target for itself: it would pull a
        // step shorter than the snapping distance back where it was.
        const int exclusion = m == FindStartMarker(p) ? kSnapExcludeCursor : 0;
        const int32_t snapStep = snap(p, 100, 0.5, exclusion);
        // A target nearer than the snapping distance is rounded in the direction of the step, 1.0
        // for right and 0.0 for left, instead of to the nearest point, which could be the old one.
        // The difference is taken in 64 bits so that it cannot overflow.
        const bool close = std::abs(static_cast<int64_t>(target) - old) < snapStep;
        double rounding = 0.5;
        if (close && count != 0)
            rounding = count > 0 ? 1.0 : 0.0;
        // A step the snapping would pull back onto or behind where the
        // marker stood (an object's edge under the cursor, at a zoom where
        // the step is shorter than the snapping distance) keeps its own
        // target: the key press moves the marker.
        const int32_t snapped = snap(p, target, rounding, exclusion);
        // For example, old 1000 and target 1010 with a snapped result of 1000 keeps 1010. A count
        // of 0 has no direction and takes the snapped value.
        const bool backwards = count > 0 ? snapped <= old : count < 0 && snapped >= old;
        if (!backwards)
            target = snapped;
    }
    MoveCursorEntry(p, m, target < 0 ? 0 : target, margin, flags, nullptr);
}

// Needs a below b, otherwise nothing happens and 0 is returned. Missing markers are created first
// and then moved like existing ones.
int SetStartEndMarkers(ProjektInfo* p, int32_t a, int32_t b)
{
    if (!p || a >= b)
        return 0;
    MarkerListEntry* start = FindStartMarker(p);
    if (!start)
        start = SetCursorEntry(p, nullptr, MARKER_START, 0, 0);
    MarkerListEntry* end = FindEndMarker(p);
    if (!end)
        end = SetCursorEntry(p, nullptr, MARKER_END, start ? start->mle_StartSample : 0, 0);
    if (!start || !end)
        return 0;
    // The order keeps the start in front of the end between the two moves. Going from 100..200 to
    // 300..400, the start would pass the end at 200 and NormalizeStartEndMarkers would push the
    // end to the project size, so the end moves first. Going from 500..600 to 100..200, the start
    // has to move first, or it would be thrown to 0.
    if (a >= end->mle_StartSample) {
        MoveCursorEntry(p, end, b, -1, 0x38, nullptr);
        MoveCursorEntry(p, start, a, -1, 0x30, nullptr);
    } else {
        MoveCursorEntry(p, start, a, -1, 0x38, nullptr);
        MoveCursorEntry(p, end, b, -1, 0x30, nullptr);
    }
    return 1;
}

void MoveEndMarkerToProjektEnd(ProjektInfo* p)
{
    MarkerListEntry* end = FindEndMarker(p);
    if (!end)
        return;
    MoveCursorEntry(p, end, GetProjektEnd(p, false), -1, MCE_STOP_IF_NEEDED | MCE_PIN_AT_END, nullptr);
    // Detaches the end marker from the start marker. The check within the move may just have given
    // it a group, if the project size held it short of the project end.
    end->mle_Group = 0;
    NotifyMarkerEvent(p, end, MarkerEvent::Changed);
}

// Decides the pinning by the actual position, so it overrides what MCE_PIN_AT_END set during the
// same move. At the project end the marker is pinned and without a group; elsewhere it is unpinned
// and, if it has no group, joined to the start marker's. Without a start marker it stays
// ungrouped.
void CheckEndMarkerAtProjektEnd(ProjektInfo* p, MarkerListEntry* end)
{
    if (!p || !end)
        return;
    if (end->mle_StartSample == GetProjektEnd(p, false)) {
        end->mle_Group = 0;
        end->mle_Flags |= MLE_AT_PROJECT_BOUND;
        return;
    }
    end->mle_Flags &= ~MLE_AT_PROJECT_BOUND;
    if (end->mle_Group == 0)
        EnsureCursorEntryGroup(FindStartMarker(p), end);
}

// An existing group of the first marker is kept, and the partner's own number is overwritten: 7
// and 3 become 7 and 7. A new number is fetched only if the first marker has none.
void EnsureCursorEntryGroup(MarkerListEntry* m, MarkerListEntry* partner)
{
    if (!m)
        return;
    if (m->mle_Group == 0)
        m->mle_Group = FindFreeGroupNumber();
    if (partner)
        partner->mle_Group = m->mle_Group;
}

void ClearCursorEntryGroup(MarkerListEntry* m)
{
    if (m)
        m->mle_Group = 0;
}

// An empty range creates nothing. NewCursorEntry is called directly, so new markers are added
// without looking for existing start or end markers.
void CreateMarkersFromRange(ProjektInfo* p)
{
    if (!p || p->RangeInfo.ri_Left == p->RangeInfo.ri_Right)
        return;
    const int32_t left = p->RangeInfo.ri_Left, right = p->RangeInfo.ri_Right;
    MarkerPlacement at;
    at.mp_Position = at.mp_Position2 = left;
    NewCursorEntry(p, MARKER_START, &at, nullptr);
    at.mp_Position = at.mp_Position2 = right;
    NewCursorEntry(p, MARKER_END, &at, nullptr);
    RedrawMarkers(p);
}

namespace {
// Only the position is shifted; group number, flags, original position and texts are those of the
// source. No event is sent and the position is not clamped, so the caller chooses a fitting shift.
void CopyMarkerShiftedInto(ProjektInfo* target, const MarkerListEntry* source, int32_t shift)
{
    MarkerListEntry* m = AllocCursorEntry(INTERN_MLE, __LINE__);
    if (!m)
        return;
    CopyCursorEntry(m, source);
    m->mle_StartSample = source->mle_StartSample + shift;
    InsertCursorEntrySorted(target, m);
}
} // namespace

// Both borders are inclusive and positions become relative to from: with from 1000, a marker at
// 1500 arrives at 500.
void CopyMarkersInRange(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to)
{
    if (!source || !target)
        return;
    for (auto* m = FirstEntry<MarkerListEntry>(&source->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_StartSample >= from && m->mle_StartSample <= to)
            CopyMarkerShiftedInto(target, m, -from);
}

// Start and end markers stay behind, so the target's own range is not disturbed. The two offsets
// are simply added.
void CopyMarkersShifted(ProjektInfo* source, ProjektInfo* target, int32_t shift, int32_t extra)
{
    if (!source || !target)
        return;
    for (auto* m = FirstEntry<MarkerListEntry>(&source->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type != MARKER_START && m->mle_Type != MARKER_END)
            CopyMarkerShiftedInto(target, m, shift + extra);
}

// ---- position markers and the play cursor ---------------------------------------

void GoToPositionMarker(ProjektInfo* p, int32_t n)
{
    // Position markers are identified by their name, the number as decimal text, just as
    // SetPositionMarker stores it.
    char name[16];
    std::snprintf(name, sizeof name, "%ld", static_cast<long>(n));
    MarkerListEntry* m = FindCursorEntry(p, MARKER_POSITION, name);
    MarkerListEntry* start = FindStartMarker(p);
    if (!m || !start)
        return;
    // The start marker, and with it the play cursor, goes to the position marker, which itself
    // stays where it is.
    MoveCursorEntry(p, start, m->mle_StartSample, -1, 0, nullptr);
    GetViewServices().ScrollToPosition(p, m->mle_StartSample);
    NotifyMarkerEvent(p, start, MarkerEvent::Changed);
}

void SetPositionMarker(ProjektInfo* p, int32_t n, bool atPlayPosition)
{
    if (!p)
        return;
    const bool playing = IsPlaying();
    // During playback the play position is used whatever the caller asked for. Otherwise, without
    // the request, the left border of the range is used.
    if (playing)
        atPlayPosition = true;
    const int32_t position = atPlayPosition ? PlayPosition(p) : p->RangeInfo.ri_Left;
    char name[MARKER_NAME_LEN] = "";
    // Numbers up to 10 serve as the name themselves, above that the user is asked for one. A name
    // already in use moves that marker instead of adding another.
    if (n > 10) {
        if (!GetRequesterServices().AskText(0, "", name, sizeof name))
            name[0] = 0;
    } else {
        std::snprintf(name, sizeof name, "%ld", static_cast<long>(n));
    }
    MarkerListEntry* m = FindCursorEntry(p, MARKER_POSITION, name);
    if (m) {
        Relocate(p, m, position);
        NotifyMarkerEvent(p, m, MarkerEvent::Changed);
    } else {
        MarkerPlacement at;
        at.mp_Position = at.mp_Position2 = position;
        at.mp_Name = name;
        NewCursorEntry(p, MARKER_POSITION, &at, nullptr);
    }
    RedrawMarkers(p);
    // No undo step is made for markers set during playback.
    if (!playing)
        MarkChangedAndUndo(p);
}

void DeleteNumberedPositionMarkers(ProjektInfo* p)
{
    if (!p)
        return;
    bool any = false;
    for (int32_t i = 1; i <= 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%ld", static_cast<long>(i));
        // Repeats the search for each number, because several markers may bear the same one.
        while (MarkerListEntry* m = FindCursorEntry(p, MARKER_POSITION, name)) {
            DeleteCursorEntry(p, m);
            any = true;
        }
    }
    // If nothing was deleted, the project is not marked as changed and gets no undo step.
    if (!any)
        return;
    MarkChangedAndUndo(p);
    RedrawMarkers(p);
}

// Repeats the distance between start and end marker as position markers 1 to 10, deleting those
// whose section would run past the project size. With start 1000, end 3000 and size 8000, markers
// 1 to 3 go to 1000, 3000 and 5000; marker 4 at 7000 would reach 9000, so 4 to 10 are removed.
void SpreadPositionMarkers(ProjektInfo* p)
{
    if (!p)
        return;
    const int32_t startPos = GetStartMarkerPosition(p);
    const int32_t endPos = GetEndMarkerPosition(p);
    // In 64 bits, because ten widths added to the start can exceed the 32-bit range.
    int64_t a = startPos < 0 ? 0 : startPos;
    const int64_t b = endPos < 0 ? 0 : endPos;
    const int64_t w = b - a;
    if (w <= 0)
        return;
    for (int32_t i = 1; i <= 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%ld", static_cast<long>(i));
        if (a + w > p->pi_Size) {
            while (MarkerListEntry* m = FindCursorEntry(p, MARKER_POSITION, name))
                DeleteCursorEntry(p, m);
        } else {
            SetCursorEntry(p, name, MARKER_POSITION, static_cast<int32_t>(a), 0);
        }
        a += w;
    }
    MarkChangedAndUndo(p);
    RedrawMarkers(p);
}

// With scrollOnly the position is ignored and the view only follows the left border of the range
// if that is out of sight. In a project without a start marker the position goes straight into the
// range.
void SetPlayCursorPosition(ProjektInfo* p, int32_t position, bool scrollOnly)
{
    if (!p)
        return;
    if (scrollOnly) {
        if (!IsPlayCursorVisible(p))
            GetViewServices().ScrollToPosition(p, p->RangeInfo.ri_Left);
        return;
    }
    if (MarkerListEntry* start = FindStartMarker(p))
        MoveCursorEntry(p, start, position, -1, MCE_STOP_IF_NEEDED, nullptr);
    else
        p->RangeInfo.ri_Left = position;
}

// Playback and view go to the position even if the project has no start marker; the marker move
// and its event are then left out.
void LocatePlayCursor(ProjektInfo* p, int32_t position)
{
    if (!p)
        return;
    GetAudioEngineServices().LocatePlayback(p, position);
    if (MarkerListEntry* start = FindStartMarker(p)) {
        MoveCursorEntry(p, start, position, -1, 0, nullptr);
        NotifyMarkerEvent(p, start, MarkerEvent::Changed);
    }
    GetViewServices().ScrollToPosition(p, position);
}

void LocatePlayCursorToStart(ProjektInfo* p) { LocatePlayCursor(p, 0); }

// Falls back to one sample, so the result is never 0 or negative, which MoveCursorEntryBy would
// refuse.
double GetSnapStep(ProjektInfo* p)
{
    if (!p || !GetViewServices().SnapPosition)
        return 1.0;
    const int32_t step = GetViewServices().SnapPosition(p, 1, 1);
    return step > 0 ? step : 1.0;
}

// Gives a step length in samples. At 44100 periods, kind 1 is a millisecond with 44.1 samples, and
// kind 2 is a video frame with 1764 samples at the default of 25 frames. Kinds 3 to 6 follow the
// ruler, kind 4 with a hundredth of its step. Whatever gives no usable ruler step ends at the
// snapping step.
double GetMarkerStep(ProjektInfo* p, int kind)
{
    if (!p)
        return 1.0;
    if (kind == 1)
        return p->pi_Periods > 0 ? p->pi_Periods / 1000.0 : 1.0;
    if (kind == 2) {
        if (GetViewServices().GetSamplesPerFrameUnit)
            return GetViewServices().GetSamplesPerFrameUnit(p);
        const double fps = p->pi_FrameRate > 0 ? p->pi_FrameRate : 25.0;
        return p->pi_Periods > 0 ? p->pi_Periods / fps : 1.0;
    }
    if (kind >= 3 && kind <= 6 && GetViewServices().GetRulerStep) {
        double step = GetViewServices().GetRulerStep(p, kind);
        if (kind == 4)
            step /= 100.0;
        if (step > 0)
            return step;
    }
    return GetSnapStep(p);
}

// One sample while the raster is off, even if large is set. Otherwise it is 100 ms fitted to the
// video frames, or the plain 100 ms if that fitting gives nothing, and five times as much for
// large.
double GetNudgeStep(ProjektInfo* p, bool large)
{
    if (!p || !p->pi_RasterOn)
        return 1.0;
    const int32_t hundredMs = static_cast<int32_t>(std::lround(ProjektMillisecondsToSamples(p, 100.0)));
    double step = SnapToVideoFrame(p, hundredMs, 0.5);
    if (step <= 0)
        step = hundredMs > 0 ? hundredMs : 1.0;
    return large ? step * 5 : step;
}

void MoveCursorEntryByFrames(ProjektInfo* p, MarkerListEntry* m, int32_t count, int32_t margin)
{
    MoveCursorEntryBy(p, m, count, GetMarkerStep(p, 2), margin, 0);
}

void MoveCursorEntryBySteps(ProjektInfo* p, MarkerListEntry* m, int32_t count, int32_t margin)
{
    MoveCursorEntryBy(p, m, count, GetMarkerStep(p, 6), margin, 0);
}

// Without a start marker the null is passed on and MoveCursorEntryBy does nothing.
void MoveStartMarkerByFrames(ProjektInfo* p, int32_t count, int32_t margin)
{
    MoveCursorEntryByFrames(p, FindStartMarker(p), count, margin);
}

void MoveStartMarkerBySteps(ProjektInfo* p, int32_t count, int32_t margin)
{
    MoveCursorEntryBySteps(p, FindStartMarker(p), count, margin);
}

namespace {
// Acceleration of Shift+arrow by the summed repeat count (sums 2..47).
const int kNudgeFactors[46] = {5,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                               22, 23, 24, 25, 26, 27, 29, 30, 35, 40, 45, 50, 50, 50, 50, 50,
                               50, 65, 70, 75, 75, 75, 75, 75, 85, 90, 90, 90, 95, 100};
// Survives between key presses, which is how a held key speeds up. It is shared by the open
// projects.
int32_t g_NudgeRepeatSum = 0;
} // namespace

void NudgePlayCursor(ProjektInfo* p, UINT key, int32_t repeat, uint32_t keyFlags, int32_t margin, ProjektInfo*)
{
    if (!p || (key != 0x25 && key != 0x27))
        return;
    double step;
    if (keyFlags & NUDGE_SHIFT) {
        // A fresh press starts the sum anew and a repeated one adds to it. Up to 1 the cursor
        // moves by a video frame. Sums 2 to 47 pick a factor at index sum minus 2, so 2 gives 5
        // and 47 gives 100 hundredths of the ruler step, and larger sums use kind 5.
        g_NudgeRepeatSum = (keyFlags & NUDGE_REPEAT) ? g_NudgeRepeatSum + repeat : repeat;
        if (g_NudgeRepeatSum <= 1)
            step = GetMarkerStep(p, 2);
        else if (g_NudgeRepeatSum <= 47)
            step = GetMarkerStep(p, 4) * kNudgeFactors[g_NudgeRepeatSum - 2];
        else
            step = GetMarkerStep(p, 5);
    } else {
        // A press without Shift ends the acceleration.
        g_NudgeRepeatSum = 0;
        step = GetNudgeStep(p, (keyFlags & NUDGE_CTRL) != 0);
    }
    MarkerListEntry* start = FindStartMarker(p);
    if (!start)
        return;
    // Key 0x25 goes left, 0x27 right; other keys were turned away at the top.
    MoveCursorEntryBy(p, start, key == 0x25 ? -1 : 1, step, margin, 0);
    if (!IsPlayCursorVisible(p))
        GetViewServices().ScrollToPosition(p, start->mle_StartSample);
    NotifyMarkerEvent(p, start, MarkerEvent::Changed);
}

namespace {
void StepPlayCursor(ProjektInfo* p, int direction)
{
    MarkerListEntry* start = FindStartMarker(p);
    if (!start)
        return;
    // In time unit 6 the small nudge step applies, otherwise the fivefold one. While nothing is
    // playing it is four times as long: with a raster step of 100 ms, 500 ms during playback and 2
    // s when stopped.
    double step = GetNudgeStep(p, p->pi_TimeUnit != 6);
    if (!IsPlaying())
        step *= 4;
    // Calculated in 64 bits and then held within 0 and the project size, so a step near the upper
    // limit cannot wrap around.
    int64_t target = start->mle_StartSample + static_cast<int64_t>(std::llround(direction * step));
    if (target < 0)
        target = 0;
    if (target > p->pi_Size)
        target = p->pi_Size;
    MoveCursorEntry(p, start, static_cast<int32_t>(target), -1, MCE_STOP_IF_NEEDED, nullptr);
    NotifyMarkerEvent(p, start, MarkerEvent::Changed);
}
} // namespace

void StepPlayCursorBack(ProjektInfo* p) { StepPlayCursor(p, -1); }
void StepPlayCursorForward(ProjektInfo* p) { StepPlayCursor(p, 1); }

namespace {
// The colours are read once for 20 skins and kept until ResetCursorColorCache clears this flag.
bool g_CursorColorsRead = false;
COLORREF g_CursorColors[20];
} // namespace

COLORREF GetCursorColor()
{
    // Skin 0 uses the plain key, the others a two-digit suffix such as CURSOR_COLOR_Skin07.
    if (!g_CursorColorsRead) {
        for (int n = 0; n < 20; ++n) {
            char key[64];
            if (n == 0)
                std::snprintf(key, sizeof key, "CURSOR_COLOR");
            else
                std::snprintf(key, sizeof key, "%s_Skin%02d", "CURSOR_COLOR", n);
            COLORREF c = 255;
            // Without a reader, or if it fails, the colour is set to 255 again, pure red as a
            // COLORREF, whatever the failed call left in c.
            if (!(GetTransportServices().ReadSkinColor ? GetTransportServices().ReadSkinColor("ARRANGER", key, &c)
                                                       : false))
                c = 255;
            g_CursorColors[n] = c;
        }
        g_CursorColorsRead = true;
    }
    // Looked up on every call, so a change of skin takes effect without a new reading. An index
    // outside 0 to 19 uses the colour of skin 0.
    int32_t skin = GetSettingsServices().GetCurrentSkinIndex();
    if (skin < 0 || skin >= 20)
        skin = 0;
    return g_CursorColors[skin];
}

// Needed when the stored colours themselves change; the next GetCursorColor reads all 20 again.
void ResetCursorColorCache() { g_CursorColorsRead = false; }

bool IsPlayCursorVisible(ProjektInfo* p)
{
    if (!p)
        return false;
    int32_t from = 0, to = 0;
    // If the view cannot give its range, the cursor counts as visible, so callers do not scroll.
    // The test uses the left border of the range, not the start marker, and both edges count as
    // visible.
    if (!GetViewServices().GetVisibleRange(p, &from, &to))
        return true;
    return p->RangeInfo.ri_Left >= from && p->RangeInfo.ri_Left <= to;
}
