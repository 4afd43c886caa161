// A hand-built arrangement of stereo tracks whose objects play sine tones
// from memory (or any sample): the mixing and export tests and the export
// benchmark mix it.
#pragma once

#include "MemorySample.h"

#include "audio/MixerChannel.h"
#include "audio/WaveFile.h"
#include "model/records/ModelRecords.h"

#include <cmath>
#include <memory>
#include <vector>

struct ToneArrangement {
    ProjektInfo project{};
    std::vector<std::unique_ptr<SampleInfo>> tracks;
    std::vector<std::unique_ptr<MemorySample>> samples;
    std::vector<std::unique_ptr<PlayListEntry>> objects;

    ToneArrangement(int trackCount, int32_t rate, int32_t size)
    {
        NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
        project.pi_Kind = PROJEKT_KIND_VIP;
        project.pi_Periods = rate;
        project.pi_Size = size;
        project.pi_FrameRate = 25.0;
        project.pi_AspectRatio = 4.0 / 3.0;
        for (int i = 0; i < trackCount; ++i) {
            auto t = std::make_unique<SampleInfo>();
            NewList(&t->si_PlayListEntryList, &t->si_PlayListEntryCount);
            t->si_Channels = 2;
            t->si_Flags = 0x3000;
            t->si_MinValue = -32768;
            t->si_MaxValue = 32767;
            AddTailNode(&project.pi_SampleInfoList, t.get(), &project.pi_SampleInfoCount, 0);
            tracks.push_back(std::move(t));
        }
        ResetProjectMixSettings(&project);
    }
    ~ToneArrangement()
    {
        ReleaseProjectMixing(&project);
        // A mixdown names the movie and its software in the info texts.
        for (char** text : {&project.pi_InfoComment, &project.pi_InfoSoftware, &project.pi_InfoCopyright,
                            &project.pi_InfoName, &project.pi_InfoSubject, &project.pi_InfoKeywords,
                            &project.pi_InfoEngineer, &project.pi_InfoTechnician, &project.pi_InfoArtist})
            FreeInfoText(text);
    }

    // A stereo sine of the frequency and amplitude on [start, end); the right
    // channel's amplitude may differ (negative: the same as the left's).
    PlayListEntry* AddTone(int track, int32_t start, int32_t end, double frequency, double amplitude = 30000.0,
                           double rightAmplitude = -1.0)
    {
        const int32_t frames = end - start;
        const double right = rightAmplitude < 0 ? amplitude : rightAmplitude;
        std::vector<int16_t> values(2 * static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i) {
            const double wave = std::sin(2 * M_PI * frequency * i / project.pi_Periods);
            values[2 * static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(amplitude * wave));
            values[2 * static_cast<size_t>(i) + 1] = static_cast<int16_t>(std::lround(right * wave));
        }
        samples.push_back(std::make_unique<MemorySample>(std::move(values), 2, 65536));
        PlayListEntry* o = Add(track, &samples.back()->info, start, end);
        o->ple_TempEndZeit = end;
        return o;
    }

    // An object of the sample on [start, end) of the track, at full volume.
    PlayListEntry* Add(int track, SampleInfo* sample, int32_t start, int32_t end)
    {
        auto o = std::make_unique<PlayListEntry>();
        o->ple_SI = sample;
        o->ple_StartZeit = start;
        o->ple_EndZeit = end;
        o->ple_Volume = 65535;
        SampleInfo* t = tracks[static_cast<size_t>(track)].get();
        AddTailNode(&t->si_PlayListEntryList, o.get(), &t->si_PlayListEntryCount, 0);
        objects.push_back(std::move(o));
        return objects.back().get();
    }
};
