#include "model/ModelServices.h"

#include "audio/MixHooks.h"
#include "audio/SampleBase.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/Undo.h"

ProjektInfo* HookCurrentProject() { return Call(GetDocumentServices().GetCurrentProjekt, nullptr); }

double HookProjectFrameRate()
{
    if (auto* rate = GetDocumentServices().GetProjectFrameRate)
        return rate();
    if (ProjektInfo* p = HookCurrentProject(); p && p->pi_FrameRate > 0)
        return p->pi_FrameRate;
    return Call(GetAudioEngineServices().IsNTSCCountry, false) ? 30000.0 / 1001.0 : 25.0;
}

int32_t HookProjectSampleRate()
{
    if (auto* rate = GetDocumentServices().GetProjectSampleRate)
        return rate();
    if (ProjektInfo* p = HookCurrentProject(); p && p->pi_Periods > 0)
        return p->pi_Periods;
    return 48000;
}

void InstallModelServices()
{
    ListenerModelServices& listeners = GetListenerModelServices();
    listeners.FindVIPOfObject = &FindVIPOfObject;
    listeners.IsVIPInList = &IsVIPInList;
    listeners.IsWaveProjektInList = &IsWaveProjektInList;
    listeners.HasProjektView = &HasProjektView;
    listeners.LockSample = &LockSample;
    listeners.CreateUndoProjekt = [](ProjektInfo* p) { CreateUndoProjekt(p); };
    GetSampleFileServices().UpdateSampleFileHeader = &UpdateSampleFileHeader;

    ModelMixServices& mix = GetModelMixServices();
    mix.GetActiveCurve = &GetActiveCurvePoints;
    mix.GetTimeFactor = [](PlayListEntry* object, uint32_t flag) { return GetPlayListEntryTimeFactor(object, flag); };
    mix.SetSampleSize = &SetSampleSize;
}

void RemoveModelServices()
{
    ListenerModelServices& listeners = GetListenerModelServices();
    listeners.FindVIPOfObject = nullptr;
    listeners.IsVIPInList = nullptr;
    listeners.IsWaveProjektInList = nullptr;
    listeners.HasProjektView = nullptr;
    listeners.LockSample = nullptr;
    listeners.CreateUndoProjekt = nullptr;
    GetSampleFileServices().UpdateSampleFileHeader = nullptr;
    GetModelMixServices() = {};
}
