#include "views/TrackOverlaps.h"

#include "model/Curves.h"
#include "model/TrackObjects.h"

#include <algorithm>

namespace {

PlayListEntry* Previous(PlayListEntry* o) { return static_cast<PlayListEntry*>(GetPrevNode(o)); }
PlayListEntry* Next(PlayListEntry* o) { return static_cast<PlayListEntry*>(GetNextNode(o)); }

// A transition object stands in an overlap and takes no time of its own.
void Flatten(PlayListEntry* o)
{
    o->ple_TempEndZeit = o->ple_StartZeit;
    o->ple_TempEndOffset = 0;
    o->ple_TempStartOffset = 0;
}

void ApplyNextObject(PlayListEntry* s, const PlayListEntry* n, bool successorSkipped)
{
    if (!n || n->ple_StartZeit >= s->ple_EndZeit)
        return;
    if (!(n->ple_Flags & PLE_CROSSFADE_PREV)) {
        // Cut where the next one starts; of the own fade-out only what lies
        // before that start remains.
        s->ple_TempEndZeit = n->ple_StartZeit;
        s->ple_TempEndOffset = std::max(0, n->ple_StartZeit - (s->ple_EndZeit - s->ple_EndOffset));
    } else if (successorSkipped) {
        s->ple_TempEndZeit = std::min(s->ple_EndZeit, n->ple_TempEndZeit);
    } else {
        // Fade out exactly while the next one fades in.
        s->ple_TempEndOffset = n->ple_TempStartOffset;
        s->ple_TempEndZeit = n->ple_StartZeit + n->ple_TempStartOffset;
    }
}

// The mixer skips an object whose fades do not fit into it: a crossfade
// into a short object would leave it silent. The fade-out gives way.
void KeepFadesInside(PlayListEntry* o)
{
    const int32_t length = std::max(0, o->ple_TempEndZeit - o->ple_StartZeit);
    o->ple_TempStartOffset = std::clamp(o->ple_TempStartOffset, 0, length);
    o->ple_TempEndOffset = std::clamp(o->ple_TempEndOffset, 0, length - o->ple_TempStartOffset);
}

} // namespace

void UpdateTrackOverlaps(ProjektInfo* project, SampleInfo* track)
{
    if (!project || !track || track->si_PlayListEntryCount <= 0)
        return;
    // Backward, so that the following object's effective values are known.
    PlayListEntry* s = LastEntry<PlayListEntry>(&track->si_PlayListEntryList);
    for (int32_t treated = 0; s && treated < track->si_PlayListEntryCount; ++treated) {
        PlayListEntry* p = Previous(s);
        if (IsTransitionObject(s)) {
            Flatten(s);
            s = p;
            continue;
        }
        const bool predecessorSkipped = p && IsTransitionObject(p);
        if (predecessorSkipped) {
            Flatten(p);
            p = Previous(p);
            ++treated;
        }
        PlayListEntry* n = Next(s);
        const bool successorSkipped = n && IsTransitionObject(n);
        if (successorSkipped) {
            Flatten(n);
            n = Next(n);
        }
        s->ple_TempEndZeit = s->ple_EndZeit;
        s->ple_TempEndOffset = s->ple_EndOffset;
        s->ple_TempStartOffset = s->ple_StartOffset;
        ApplyNextObject(s, n, successorSkipped);
        s->ple_TempStartOffset = std::min(s->ple_StartOffset,
                                          s->ple_TempEndZeit - s->ple_TempEndOffset - s->ple_StartZeit);
        if ((s->ple_Flags & PLE_CROSSFADE_PREV) && p && !predecessorSkipped && s->ple_StartZeit < p->ple_EndZeit)
            s->ple_TempStartOffset = std::min(s->ple_EndZeit, p->ple_EndZeit) - s->ple_StartZeit;
        KeepFadesInside(s);
        StretchRubberCurves(s, STRETCH_SOURCE_LENGTH);
        s = p;
    }
}
