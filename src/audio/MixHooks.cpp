#include "audio/MixHooks.h"

AudioMixHooks& GetAudioMixHooks()
{
    static AudioMixHooks hooks;
    return hooks;
}

ProjektInfo* MixHookPlayingProject()
{
    auto& h = GetAudioMixHooks();
    return h.GetPlayingProject ? h.GetPlayingProject() : nullptr;
}

bool MixHookExportRunning()
{
    auto& h = GetAudioMixHooks();
    return h.IsExportRunning && h.IsExportRunning();
}

float MixHookTimeFactor(PlayListEntry* object, uint32_t flag)
{
    auto& h = GetAudioMixHooks();
    if (!object || !h.GetTimeFactor)
        return 1.0f;
    return h.GetTimeFactor(object, flag);
}

double MixHookMasterTempoFactor()
{
    auto& h = GetAudioMixHooks();
    return h.GetMasterTempoFactor ? h.GetMasterTempoFactor() : 1.0;
}
