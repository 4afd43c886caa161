// A wave project of one sample of 16-bit values (interleaved for two
// channels) in memory at 44100 Hz, marked from start to end: what the noise
// prints are learned from.
#pragma once

#include "audio/VPointer.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

struct WaveProject {
    explicit WaveProject(const std::vector<int16_t>& values, int32_t channels = 1)
    {
        NewSampleParams r;
        r.Init();
        r.nsp_Length = static_cast<int32_t>(values.size());
        r.nsp_Bits = 16;
        sample = CreateSample(nullptr, &r, nullptr, true);
        sample->si_Rate = 44100;
        sample->si_Channels = channels;
        VPointer* w = CreateShortPointer(sample, 0, VP_WRITE, __FILE__, __LINE__);
        for (int16_t v : values)
            WriteSampleFromFloat(w, v);
        FreeVPointer(w, __FILE__, __LINE__);
        NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
        AddTailNode(&project.pi_SampleInfoList, sample, &project.pi_SampleInfoCount, 0);
        project.pi_Kind = PROJEKT_KIND_WAVE;
        project.pi_Size = r.nsp_Length / channels;
        project.RangeInfo.ri_Right = project.pi_Size;
    }
    ~WaveProject()
    {
        RemoveNode(sample, &project.pi_SampleInfoCount, 0);
        DeleteSample(nullptr, sample);
    }
    WaveProject(const WaveProject&) = delete;
    WaveProject& operator=(const WaveProject&) = delete;
    SampleInfo* sample;
    ProjektInfo project{};
};
