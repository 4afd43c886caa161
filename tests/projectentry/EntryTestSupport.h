// Shared pieces of the project-entry tests: the RIFF checker's output as
// fields, and wave projects made in memory or on disk.
#pragma once

#include "model/Projekt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

inline std::map<std::string, std::string> CheckLayout(const std::string& path)
{
    auto result = tev::test::RunPythonScript("projectentry/check_layout.py", {path});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<std::string, std::string> fields;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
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
