#include "model/ModelServices.h"

#include "audio/SampleBase.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "shell/listeners/ProgramNotify.h"

ModelServices& GetModelServices()
{
    static ModelServices services;
    return services;
}

void InstallModelListenerServices()
{
    ProgramListenerServices& s = GetProgramListenerServices();
    s.FindVIPOfObject = &FindVIPOfObject;
    s.IsVIPInList = &IsVIPInList;
    s.IsWaveProjektInList = &IsWaveProjektInList;
    s.HasProjektView = &HasProjektView;
    s.LockSample = &LockSample;
    GetAudioEngineServices().UpdateSampleFileHeader = &UpdateSampleFileHeader;
}
