#include "audio/MixHooks.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "audio/EffectServices.h"
#include "listeners/ModelServices.h"

ProjektInfo* MixHookPlayingProject() { return GetAudioEngineServices().GetPlayingProject(); }

bool MixHookExportRunning() { return GetExportServices().IsExportRunning(); }

float MixHookTimeFactor(PlayListEntry* object, uint32_t flag)
{
    if (!object)
        return 1.0f;
    return GetModelServices().GetTimeFactor(object, flag);
}

double MixHookMasterTempoFactor(ProjektInfo* project) { return GetEffectServices().GetMasterTempoFactor(project); }
