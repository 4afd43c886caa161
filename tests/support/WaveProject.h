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
        NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
        project.pi_Kind = PROJEKT_KIND_WAVE;
        project.pi_Periods = 44100; // the rate of its samples
        sample = AddSample(values, channels);
        project.pi_Size = static_cast<int32_t>(values.size()) / channels;
        project.RangeInfo.ri_Right = project.pi_Size;
    }
    ~WaveProject()
    {
        for (SampleInfo* s : samples) {
            RemoveNode(s, &project.pi_SampleInfoCount, 0);
            DeleteSample(nullptr, s);
        }
    }
    WaveProject(const WaveProject&) = delete;
    WaveProject& operator=(const WaveProject&) = delete;
    // Appends a sample: a second mono sample is the right channel.
    SampleInfo* AddSample(const std::vector<int16_t>& values, int32_t channels = 1)
    {
        NewSampleParams r;
        r.Init();
        r.nsp_Length = static_cast<int32_t>(values.size());
        r.nsp_Bits = 16;
        SampleInfo* s = CreateSample(nullptr, &r, nullptr, true);
        s->si_Rate = 44100;
        s->si_Channels = channels;
        VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
        for (int16_t v : values)
            WriteSampleFromFloat(w, v);
        FreeVPointer(w, __FILE__, __LINE__);
        AddTailNode(&project.pi_SampleInfoList, s, &project.pi_SampleInfoCount, 0);
        samples.push_back(s);
        return s;
    }
    SampleInfo* sample;
    std::vector<SampleInfo*> samples;
    ProjektInfo project{};
};
