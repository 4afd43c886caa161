// An arrangement of one stereo track holding one object that plays a
// memory sample from frame 0 to its end, mixed at unity gain: the smallest
// arrangement that playback and effect tests mix.
#pragma once

#include "MemorySample.h"
#include "audio/MixerChannel.h"
#include "model/records/ModelRecords.h"

#include <memory>
#include <vector>

struct OneObjectArrangement {
    std::unique_ptr<MemorySample> sample;
    ProjektInfo project{};
    SampleInfo track{};
    PlayListEntry object{};

    // `values` interleaved stereo 16-bit.
    OneObjectArrangement(std::vector<int16_t> values, int32_t rate)
    {
        const auto frames = static_cast<int32_t>(values.size() / 2);
        sample = std::make_unique<MemorySample>(std::move(values), 2, 4096);
        NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
        project.pi_Kind = PROJEKT_KIND_VIP;
        project.pi_Size = frames;
        project.pi_Periods = rate;
        project.pi_OutputRouting = 1;
        NewList(&track.si_PlayListEntryList, &track.si_PlayListEntryCount);
        track.si_Channels = 2;
        track.si_Flags = 0x3000;
        AddTailNode(&project.pi_SampleInfoList, &track, &project.pi_SampleInfoCount, 0);
        object.ple_SI = &sample->info;
        object.ple_EndZeit = frames;
        object.ple_EndSample = object.ple_OrigEndSample = frames;
        object.ple_Volume = 65535;
        AddTailNode(&track.si_PlayListEntryList, &object, &track.si_PlayListEntryCount, 0);
        ResetProjectMixSettings(&project);
        MixSettings* s = GetMixSettingsOf(&project, 0);
        s->masterVolume[0] = s->masterVolume[1] = 1.0f;
    }
    ~OneObjectArrangement() { ReleaseProjectMixing(&project); }
    OneObjectArrangement(const OneObjectArrangement&) = delete;
    OneObjectArrangement& operator=(const OneObjectArrangement&) = delete;
};
