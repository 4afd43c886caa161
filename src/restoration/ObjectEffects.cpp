/*
 * Finds which object of a project carries a given effect by walking tracks, then objects, then
 * each object's effect slots, comparing effects by pointer.
 */
#include "restoration/ObjectEffects.h"

#include "audiofx/AudioEffChain.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"

bool ObjectHoldsEffect(PlayListEntry* object, CAudioEffect* effect)
{
    for (int32_t slot = 0; slot < object->ple_AudioFXCount; ++slot)
        if (auto* chain = static_cast<CAudioEffect*>(object->ple_AudioFX[slot]);
            chain && (chain == effect || chain->FindFirstEff(effect->GetEffectType(), AFX_FIND_NO_CREATE) == effect))
            return true;
    return false;
}

PlayListEntry* FindObjectHoldingEffect(ProjektInfo* project, CAudioEffect* effect, const int32_t* position)
{
    if (!project || !effect)
        return nullptr;
    // The end is exclusive: where one object ends at 1000 and the next starts there, position 1000
    // belongs to the next.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if ((!position || (o->ple_StartZeit <= *position && *position < o->ple_EndZeit)) &&
                ObjectHoldsEffect(o, effect))
                return o;
    return nullptr;
}
