#include "editing/SourceAudio.h"

#include "audio/SampleBase.h"
#include "core/Messages.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/records/ModelRecords.h"

#include <algorithm>

namespace {

// The index of a sample in its wave project, -1 when not found there.
SampleInfo* SampleAt(ProjektInfo* project, int32_t index)
{
    for (SampleInfo* s : TracksOf(project))
        if (index-- == 0)
            return s;
    return nullptr;
}

bool SwitchSample(PlayListEntry* object, ProjektInfo* replacement)
{
    SampleInfo* next = SampleAt(replacement, GetProjektTrackIndex(object->ple_PI, object->ple_SI));
    if (!next)
        return false;
    UnLockSample(object->ple_SI);
    object->ple_PI = replacement;
    object->ple_SI = next;
    LockSample(next);
    object->ple_Flags |= PLE_REDRAW;
    return true;
}

} // namespace

void ReplaceSourceProjekt(ProjektInfo* old, ProjektInfo* replacement, int32_t offset)
{
    if (!old || !replacement || !SampleBase || !HasSampleUsers(old))
        return;
    for (auto* vip = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); vip; vip = NextEntry(vip)) {
        bool changed = false;
        for (SampleInfo* t : TracksOf(vip))
            for (PlayListEntry* o : ObjectsOf(t)) {
                if (o->ple_PI != old)
                    continue;
                const int32_t index = GetProjektTrackIndex(old, o->ple_SI);
                if (index < 0 || index >= std::min(old->pi_SampleInfoCount, replacement->pi_SampleInfoCount) ||
                    !SwitchSample(o, replacement)) {
                    ShowMessage("Trouble while Changing Objects");
                    continue;
                }
                o->ple_StartSample += offset;
                o->ple_EndSample += offset;
                o->ple_LoopStart += offset;
                o->ple_LoopEnd += offset;
                changed = true;
            }
        if (changed)
            MarkProjektChanged(vip, __FILE__, __LINE__);
    }
}

int SwitchObjectSourceProjekt(PlayListEntry* object, ProjektInfo* replacement)
{
    return object && object->ple_PI && replacement && SwitchSample(object, replacement) ? 1 : 0;
}
