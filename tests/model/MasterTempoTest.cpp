// A movie's master tempo changed: objects keep their beats through repeated
// changes, the object the change is measured on stays, pictures and video
// play longer at a slower tempo, and a tempo of 0 changes nothing.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "model/Markers.h"
#include "model/MasterTempo.h"
#include "audio/EffectServices.h"
#include "audio/RequesterServices.h"
#include "platform/win32/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class MasterTempoTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        movie = std::make_unique<ArrangementBuilder>(2);
        movie->vip->pi_BPM = movie->vip->pi_BPMInitial = 120.0;
        const int32_t second = movie->vip->pi_Periods;
        objects = {movie->Add(0, 0, 2 * second), movie->Add(0, 3 * second + 7, 5 * second + 7),
                   movie->Add(1, second / 3, second, MF_PICTURE)};
    }
    void TearDown() override
    {
        movie.reset();
        ModelFixture::TearDown();
    }
    std::vector<int32_t> Starts() const
    {
        std::vector<int32_t> starts;
        for (const PlayListEntry* o : objects)
            starts.push_back(o->ple_StartZeit);
        return starts;
    }
    std::unique_ptr<ArrangementBuilder> movie;
    std::vector<PlayListEntry*> objects;
};

TEST_F(MasterTempoTest, HalfTempoAndBackPutsEveryObjectAtItsFirstStart)
{
    const std::vector<int32_t> first = Starts();
    const int32_t length = objects[1]->ple_EndZeit - objects[1]->ple_StartZeit;
    ASSERT_EQ(SetProjektMasterTempo(movie->vip, 60.0, 1.0, nullptr), 0);
    EXPECT_DOUBLE_EQ(movie->vip->pi_BPM, 60.0);
    EXPECT_EQ(objects[1]->ple_StartZeit, 2 * first[1]) << "twice as far at half the tempo";
    // A video's source and its length follow: the same bars last twice as long.
    EXPECT_EQ(objects[1]->ple_EndSample - objects[1]->ple_StartSample, 2 * length);
    EXPECT_EQ(objects[1]->ple_EndZeit - objects[1]->ple_StartZeit, 2 * length);
    ASSERT_EQ(SetProjektMasterTempo(movie->vip, 90.0, 1.0, nullptr), 0);
    ASSERT_EQ(SetProjektMasterTempo(movie->vip, 120.0, 1.0, nullptr), 0);
    EXPECT_EQ(Starts(), first);
    EXPECT_EQ(objects[1]->ple_EndZeit - objects[1]->ple_StartZeit, length);
}

// The adaptation shows its progress one object at a time, and marks each
// source once adapted (so a shared MIDI project is rescaled once) until
// the change is done.
TEST_F(MasterTempoTest, ProgressCountsTheObjectsAndAdaptedSourcesAreMarkedMeanwhile)
{
    static ProjektInfo source;
    source = ProjektInfo{};
    objects[0]->ple_PI = objects[1]->ple_PI = &source;
    static std::vector<std::pair<int64_t, bool>> seen;
    seen.clear();
    GetRequesterServices().ProgressSetPos = [](int64_t position, int64_t, int64_t to) {
        seen.emplace_back(position * 10 + to, (source.pi_StateFlags & PI_STATE_MIDI_KEEP_TIMES) != 0);
        return 0;
    };
    static std::vector<std::string> shown;
    shown.clear();
    GetRequesterServices().ProgressOpen = [](const char* text, int) { shown.push_back(text); };
    GetRequesterServices().ProgressClose = [] { shown.push_back("closed"); };
    source.pi_StateFlags = PI_STATE_MIDI_KEEP_TIMES; // left from elsewhere
    ASSERT_EQ(SetProjektMasterTempo(movie->vip, 60.0, 1.0, nullptr), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"ADAPTING OBJECTS TO NEW MASTER TEMPO", "closed"}));
    // Position and range (3 objects) at each step, and the shared source's mark.
    EXPECT_EQ(seen, (std::vector<std::pair<int64_t, bool>>{{13, false}, {23, true}, {33, true}}));
    EXPECT_EQ(source.pi_StateFlags & PI_STATE_MIDI_KEEP_TIMES, 0u);
    objects[0]->ple_PI = objects[1]->ple_PI = nullptr;
    GetRequesterServices().ProgressSetPos = nullptr;
    GetRequesterServices().ProgressOpen = nullptr;
    GetRequesterServices().ProgressClose = nullptr;
}

// The start marker follows its bar.
TEST_F(MasterTempoTest, TheStartMarkerMovesWithTheBars)
{
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = 3 * movie->vip->pi_Periods;
    MarkerListEntry* start = NewCursorEntry(movie->vip, 1, &placement, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(SetProjektMasterTempo(movie->vip, 60.0, 1.0, nullptr), 0);
    EXPECT_EQ(start->mle_StartSample, 6 * movie->vip->pi_Periods);
}

// The movie's tempo takes the place of the master's factor, which goes back
// to 1 after a change, and only then.
TEST_F(MasterTempoTest, AChangeResetsTheMastersTempoFactor)
{
    static std::vector<ProjektInfo*> s_reset;
    s_reset.clear();
    GetEffectServices().GetMasterTempoFactor = [](ProjektInfo*) { return 2.0; };
    GetEffectServices().ResetMasterTempoFactor = [](ProjektInfo* project) { s_reset.push_back(project); };
    EXPECT_EQ(SetProjektMasterTempo(movie->vip, 240.0, 0.0, nullptr), 1) << "the master plays it at 240 already";
    EXPECT_TRUE(s_reset.empty());
    EXPECT_EQ(SetProjektMasterTempo(movie->vip, 180.0, 0.0, nullptr), 0);
    EXPECT_EQ(s_reset, std::vector<ProjektInfo*>{movie->vip});
    EXPECT_DOUBLE_EQ(movie->vip->pi_BPM, 180.0);
    GetEffectServices().GetMasterTempoFactor = nullptr;
    GetEffectServices().ResetMasterTempoFactor = nullptr;
}

TEST_F(MasterTempoTest, TheExceptedObjectKeepsItsStartAndLength)
{
    const int32_t start = objects[1]->ple_StartZeit, end = objects[1]->ple_EndZeit;
    ASSERT_EQ(SetProjektMasterTempo(movie->vip, 60.0, 1.0, objects[1]), 0);
    EXPECT_EQ(objects[1]->ple_StartZeit, start);
    EXPECT_EQ(objects[1]->ple_EndZeit, end);
    EXPECT_EQ(objects[2]->ple_StartZeit, 2 * (movie->vip->pi_Periods / 3));
}

TEST_F(MasterTempoTest, NoChangeAndNoTempoLeaveTheMovieAsItWas)
{
    const std::vector<int32_t> first = Starts();
    struct Case {
        double tempo, factor;
        int32_t result;
    };
    const Case cases[] = {
        {120.0, 1.0, 1},                          // the tempo it has
        {240.0, 2.0, 1},                          // the master already plays it twice as fast
        {0.0, 1.0, static_cast<int32_t>(E_FAIL)}, // no bars to keep
        {-60.0, 1.0, static_cast<int32_t>(E_FAIL)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetProjektMasterTempo(movie->vip, c.tempo, c.factor, nullptr), c.result) << c.tempo;
        EXPECT_EQ(Starts(), first) << c.tempo;
        EXPECT_DOUBLE_EQ(movie->vip->pi_BPM, 120.0) << c.tempo;
    }
    EXPECT_EQ(SetProjektMasterTempo(nullptr, 60.0, 1.0, nullptr), static_cast<int32_t>(E_FAIL));
    movie->vip->pi_BPM = 0;
    EXPECT_EQ(SetProjektMasterTempo(movie->vip, 60.0, 1.0, nullptr), static_cast<int32_t>(E_FAIL));
}

// A reference that no longer fits the object's start (the user moved it)
// is taken anew from where the object now is.
TEST_F(MasterTempoTest, AMovedObjectGetsANewReference)
{
    ASSERT_EQ(SetProjektMasterTempo(movie->vip, 60.0, 1.0, nullptr), 0);
    objects[1]->ple_StartZeit += 1000;
    objects[1]->ple_EndZeit += 1000;
    const int32_t moved = objects[1]->ple_StartZeit;
    ASSERT_EQ(SetProjektMasterTempo(movie->vip, 120.0, 1.0, nullptr), 0);
    EXPECT_EQ(objects[1]->ple_StartZeit, moved / 2);
}

} // namespace
