/*
 * Answers the model's questions about project, rates and time factors through function pointers
 * that other subsystems fill in, and falls back to project data or fixed values where an entry is
 * empty.
 */
#include "model/ArrangementHooks.h"

#include "audio/SampleBase.h"
#include "model/PlayListEntry.h"

ArrangementHooks& GetArrangementHooks()
{
    static ArrangementHooks hooks;
    return hooks;
}

ProjektInfo* HookCurrentProject()
{
    auto& h = GetArrangementHooks();
    return h.GetCurrentProject ? h.GetCurrentProject() : nullptr;
}

double HookProjectFrameRate()
{
    auto& h = GetArrangementHooks();
    if (h.GetProjectFrameRate)
        return h.GetProjectFrameRate();
    // A rate of 0 or less counts as unset and leads on to the country's rate, 30000/1001 being
    // about 29.97.
    if (ProjektInfo* p = HookCurrentProject(); p && p->pi_FrameRate > 0)
        return p->pi_FrameRate;
    auto& audio = GetAudioEngineServices();
    return audio.IsNTSCCountry && audio.IsNTSCCountry() ? 30000.0 / 1001.0 : 25.0;
}

int32_t HookProjectSampleRate()
{
    auto& h = GetArrangementHooks();
    if (h.GetProjectSampleRate)
        return h.GetProjectSampleRate();
    if (ProjektInfo* p = HookCurrentProject(); p && p->pi_Periods > 0)
        return p->pi_Periods;
    return 48000;
}

float GetObjectTimeFactorByMask(PlayListEntry* object, uint32_t mask)
{
    if (!object)
        return 1.0f;
    // Tempo and play speed are the tempo factor; resampling is the rate factor.
    if (mask & 0x400)
        return GetPlayListEntryTimeFactor(object, 2);
    // Bit 0x400 wins in a combined mask: 0x500 asks for factor 2, 0x100 alone for factor 1.
    return GetPlayListEntryTimeFactor(object, 1);
}
