// A walk over every object of a project that lets the visitor remove the
// object it is given.
#pragma once

#include "model/records/ModelRecords.h"

// Calls visit(track, object) for every object of the project in track
// order; the next object is taken first.
template <class Visit>
void ForEachObject(ProjektInfo* project, Visit visit)
{
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o;) {
            PlayListEntry* next = NextEntry(o);
            visit(track, o);
            o = next;
        }
}
