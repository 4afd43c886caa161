// Helpers shared by the project-entry tests: the RIFF checker's output as
// fields, and wave projects made in memory or on disk.
#pragma once

#include "model/Projekt.h"
#include "MovieTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

inline std::map<std::string, std::string> CheckLayout(const std::string& path)
{
    return tev::test::Fields(tev::test::RunChecker("projectfiles/entrypoints/check_layout.py", path));
}

// A wave project of `frames` 16-bit frames in one sample per channel.
inline ProjektInfo* MakeWaveProject(const std::string& folder, const char* name, int32_t frames, uint32_t flags,
                                    int32_t samples = 1)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = flags;
    params.nsp_Bits = 16;
    params.nsp_Length = frames;
    params.npp_TrackCount = samples;
    params.npp_SampleRate = 44100;
    params.npp_Name = name;
    params.npp_Folder = folder.c_str();
    return CreateProjekt(&params, CP_NO_OVERVIEWS);
}
