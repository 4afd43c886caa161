#include "model/ModelServices.h"

#include "audio/SampleBase.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/Undo.h"
#include "listeners/ProgramNotify.h"

ModelServices& GetModelServices()
{
    static ModelServices services;
    return services;
}

ProjektInfo* HookCurrentProject()
{
    auto& s = GetModelServices();
    return s.GetCurrentProjekt ? s.GetCurrentProjekt() : nullptr;
}

double HookProjectFrameRate()
{
    auto& s = GetModelServices();
    if (s.GetProjectFrameRate)
        return s.GetProjectFrameRate();
    if (ProjektInfo* p = HookCurrentProject(); p && p->pi_FrameRate > 0)
        return p->pi_FrameRate;
    auto& audio = GetAudioEngineServices();
    return audio.IsNTSCCountry && audio.IsNTSCCountry() ? 30000.0 / 1001.0 : 25.0;
}

int32_t HookProjectSampleRate()
{
    auto& s = GetModelServices();
    if (s.GetProjectSampleRate)
        return s.GetProjectSampleRate();
    if (ProjektInfo* p = HookCurrentProject(); p && p->pi_Periods > 0)
        return p->pi_Periods;
    return 48000;
}

void InstallModelListenerServices()
{
    ProgramListenerServices& s = GetProgramListenerServices();
    s.FindVIPOfObject = &FindVIPOfObject;
    s.IsVIPInList = &IsVIPInList;
    s.IsWaveProjektInList = &IsWaveProjektInList;
    s.HasProjektView = &HasProjektView;
    s.LockSample = &LockSample;
    s.CreateUndoProjekt = [](ProjektInfo* p) { CreateUndoProjekt(p); };
    GetAudioEngineServices().UpdateSampleFileHeader = &UpdateSampleFileHeader;
}
