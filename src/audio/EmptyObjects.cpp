/*
 * Walks the tracks of a PROJEKT_KIND_VIP project and passes each ungrouped object of zero length
 * first to SyncLinkedObjects, then to RemovePlayListEntry; other kinds and null give false.
 */
#include "audio/EmptyObjects.h"

#include "audio/MixHooks.h"
#include "listeners/ModelServices.h"

bool RemoveEmptyObjects(ProjektInfo* project)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return false;
    bool removed = false;
    for (auto* track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); track; track = NextEntry(track)) {
        for (auto* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o;) {
            // Fetched before the removal, after which o's links can no longer be relied on.
            PlayListEntry* next = NextEntry(o);
            if (o->ple_StartSample == o->ple_EndSample && o->ple_Group == 0) {
                GetModelServices().SyncLinkedObjects(project, o);
                if (GetModelServices().RemovePlayListEntry) {
                    GetModelServices().RemovePlayListEntry(track, o);
                    removed = true;
                }
            }
            o = next;
        }
    }
    return removed;
}
