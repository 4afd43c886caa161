#include "audio/MixHooks.h"

AudioMixHooks& GetAudioMixHooks()
{
    static AudioMixHooks hooks;
    return hooks;
}

ProjektInfo* MixHookPlayingProject()
{
    auto& h = GetAudioMixHooks();
    return Call(h.GetPlayingProject, nullptr);
}

bool MixHookExportRunning()
{
    auto& h = GetAudioMixHooks();
    return Call(h.IsExportRunning, false);
}

float MixHookTimeFactor(PlayListEntry* object, uint32_t flag)
{
    if (!object)
        return 1.0f;
    return Call(GetModelMixServices().GetTimeFactor, 1.0f, object, flag);
}

double MixHookMasterTempoFactor()
{
    auto& h = GetAudioMixHooks();
    return Call(h.GetMasterTempoFactor, 1.0);
}
