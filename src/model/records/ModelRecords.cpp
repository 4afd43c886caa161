#include "model/records/ModelRecords.h"

#include <cstring>

NewProjektParams GlobalNewProjekt = [] {
    NewProjektParams p;
    p.Init();
    return p;
}();

void NewSampleParams::Init()
{
    nsp_Length = 0;
    nsp_Bits = 16;
    nsp_MediaFlags = MF_MEMORY;
    std::memset(nsp_FileName, 0, sizeof nsp_FileName);
    nsp_Reference = nullptr;
    nsp_ReferenceKind = 0;
}

void NewProjektParams::Init()
{
    NewSampleParams::Init();
    npp_TrackCount = 1;
    npp_Name = nullptr;
    npp_Folder = nullptr;
    npp_Kind = PROJEKT_KIND_VIP;
    npp_CreationFlags = 0;
    npp_Option = 1;
    npp_SampleRate = 48000;
    npp_VideoStandard = 0;
    npp_Tempo = 120.0;
    npp_TicksPerQuarter = 384;
}
