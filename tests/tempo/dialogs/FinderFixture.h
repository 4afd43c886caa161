// What the tempo finders' tests stand on: an arrangement built in code on the
// manual clock, and a wave project placed on it as the selected object that
// plays all of the wave's frames from its own sample.
#pragma once

#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "TestSupport.h"
#include "WaveProject.h"

#include "audio/Playback.h"
#include "model/Sample.h"
#include "platform/user/Timer.h"

#include <memory>
#include <utility>

class FinderFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        UseManualUserClock(1000);
    }
    void TearDown() override
    {
        SetPlayingFlag(false);
        if (placed.first)
            placed.first->ple_SI = placed.second;
        built.reset();
        UseRealUserClock();
        ModelFixture::TearDown();
    }
    // The wave at 100 BPM on the track from `start`, the arrangement at 90 BPM.
    PlayListEntry* PlaceWave(WaveProject& wave, int32_t track, int32_t start, int32_t rate)
    {
        wave.project.pi_Periods = rate;
        wave.project.pi_BPM = 100;
        NewList(&wave.project.pi_CursorList, &wave.project.pi_CursorCount);
        const int32_t frames = wave.project.pi_Size;
        built->vip->pi_Size = start + frames;
        PlayListEntry* o = built->Add(track, start, start + frames, MF_WAVEFILE);
        o->ple_PI = &wave.project;
        // The object plays the wave's own sample, as a loaded one does.
        placed = {o, o->ple_SI};
        o->ple_SI = wave.sample;
        wave.sample->si_MediaFlags |= MF_WAVEFILE;
        wave.sample->si_BytesPerSample = 2;
        o->ple_Flags |= PLE_SELECTED;
        built->vip->pi_BPM = 90;
        built->vip->pi_Periods = rate;
        return o;
    }

    tev::test::TempDir dir;
    std::unique_ptr<ArrangementBuilder> built;
    std::pair<PlayListEntry*, SampleInfo*> placed{};
};
