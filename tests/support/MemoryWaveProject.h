// A wave project held in memory, without overviews, for model tests that
// need a real source project of objects.
#pragma once

#include "model/Projekt.h"

inline ProjektInfo* CreateMemoryWaveProject(const char* name, int32_t length)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_MEMORY;
    params.nsp_Length = length;
    params.npp_Name = name;
    return CreateProjekt(&params, CP_NO_OVERVIEWS);
}
