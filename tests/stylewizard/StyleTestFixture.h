// What the style tests share: a movie of five tracks at 1000 samples a
// second with a run on it, and the spans of a track's objects.
#pragma once

#include "ModelFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "model/TrackObjects.h"
#include "model/records/ModelRecords.h"
#include "stylewizard/StyleRun.h"

#include <memory>
#include <string>

inline std::string TrackSpans(SampleInfo* track)
{
    std::string all;
    for (PlayListEntry* o : ObjectsOf(track))
        all += std::to_string(o->ple_StartZeit) + '-' + std::to_string(o->ple_EndZeit) + ' ';
    return all;
}

class StyleMovieTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        arrangement = std::make_unique<ArrangementBuilder>(5);
        run.vsw_Project = arrangement->vip;
        run.vsw_Project->pi_Periods = run.vsw_SampleRate = 1000;
    }
    void TearDown() override
    {
        arrangement.reset();
        ModelFixture::TearDown();
    }

    std::unique_ptr<ArrangementBuilder> arrangement;
    StyleRunState run;
};
