#include "views/ClipTrims.h"

#include "model/TrackObjects.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The head shift for `change`: half of it taken from the head, within what
// the head allows.
int32_t HeadShift(PlayListEntry* o, int32_t change, bool stretched)
{
    int32_t head = -(change / 2);
    ClampStartSampleShift(o, &head, stretched);
    return head;
}

int32_t TailShift(PlayListEntry* o, int32_t tail, bool stretched)
{
    ClampEndSampleShift(o, &tail, stretched);
    return tail;
}

// Head and tail shifts for the change: the tail takes what the head could
// not, and the head what the tail could not in turn.
TrimBounds Split(PlayListEntry* o, int32_t change)
{
    const bool stretched = IsObjectTimeStretched(o);
    TrimBounds b;
    b.startShift = HeadShift(o, change, stretched);
    b.endShift = TailShift(o, change + b.startShift, stretched);
    const int32_t left = change - (b.endShift - b.startShift);
    if (left != 0) {
        int32_t more = b.startShift - left;
        ClampStartSampleShift(o, &more, stretched);
        b.startShift = more;
    }
    b.change = b.endShift - b.startShift;
    return b;
}

} // namespace

int32_t ClampLeftExtension(const PlayListEntry* object, int32_t clipEnd, int32_t change)
{
    if (!object || object->ple_EndZeit >= clipEnd)
        return change;
    if (change > 0)
        return 0;
    return std::min(0, clipEnd + change - object->ple_EndZeit);
}

TrimBounds ComputeTrimBounds(PlayListEntry* object, int32_t change)
{
    if (!object || change == 0)
        return {};
    TrimBounds b = Split(object, change);
    // The time the object keeps for its fades limits a shortening.
    int32_t timed = b.change;
    ClampEndTimeDelta(object, &timed);
    if (timed != b.change)
        b = Split(object, timed);
    return b;
}

void ApplyTrim(PlayListEntry* object, const TrimBounds& bounds, ProjektInfo* project)
{
    if (!object || bounds.change == 0)
        return;
    AdjustObjectEndAndSamples(object, bounds.change, bounds.startShift, bounds.endShift, project);
    object->ple_TempEndZeit = object->ple_EndZeit;
    object->ple_Flags |= PLE_REDRAW;
}
