#include "audio/MixHooks.h"

ProjektInfo* MixHookPlayingProject() { return Call(GetMixPlaybackServices().GetPlayingProject, nullptr); }

bool MixHookExportRunning() { return Call(GetMixPlaybackServices().IsExportRunning, false); }

float MixHookTimeFactor(PlayListEntry* object, uint32_t flag)
{
    if (!object)
        return 1.0f;
    return Call(GetModelMixServices().GetTimeFactor, 1.0f, object, flag);
}

double MixHookMasterTempoFactor(ProjektInfo* project)
{
    return Call(GetMixEffectServices().GetMasterTempoFactor, 1.0, project);
}
