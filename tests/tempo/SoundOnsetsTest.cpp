#include "tempo/SoundOnsets.h"

#include "WaveProject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Mono 16-bit: silence with decaying clicks at the given frames and an
// optional stretch of loud rattle.
std::vector<int16_t> Clicks(int32_t frames, std::initializer_list<int32_t> at, int32_t rattleFrom = 0,
                            int32_t rattleTo = 0)
{
    std::vector<int16_t> v(static_cast<size_t>(frames), 0);
    for (int32_t c : at)
        for (int32_t i = 0; i < 400 && c + i < frames; ++i)
            v[static_cast<size_t>(c + i)] = static_cast<int16_t>(20000 * std::exp(-i / 100.0) * (i % 2 ? -1 : 1));
    for (int32_t i = rattleFrom; i < rattleTo; ++i)
        v[static_cast<size_t>(i)] = static_cast<int16_t>((i / 60) % 2 ? 15000 : 0);
    return v;
}

struct SourcedObject {
    explicit SourcedObject(const std::vector<int16_t>& values) : wave(values)
    {
        wave.project.pi_Periods = 44100;
        object.ple_PI = &wave.project;
        object.ple_SI = wave.sample;
    }
    WaveProject wave;
    PlayListEntry object{};
};

} // namespace

TEST(SoundOnsets, TheThresholdIsAThirdOfTheLoudestSecond)
{
    SourcedObject s(Clicks(100000, {10000, 80000}));
    s.wave.sample->si_Size = 100000;
    EXPECT_EQ(OnsetThreshold(&s.wave.project, s.wave.sample, 0), 20000 / 3);
    EXPECT_EQ(OnsetThreshold(&s.wave.project, s.wave.sample, 20000), 0);
    // Near the end the last second counts.
    EXPECT_EQ(OnsetThreshold(&s.wave.project, s.wave.sample, 70000), 20000 / 3);
    SourcedObject shortOne(Clicks(20000, {15000}));
    EXPECT_EQ(OnsetThreshold(&shortOne.wave.project, shortOne.wave.sample, 0), 20000 / 3);
    EXPECT_EQ(OnsetThreshold(nullptr, shortOne.wave.sample, 0), -1);
}

TEST(SoundOnsets, TheNextOnsetIsAClickAfterQuiet)
{
    SourcedObject s(Clicks(88200, {1500, 10000, 30000, 46000}, 40000, 45900));
    struct Case {
        int32_t from, onset;
    } const cases[] = {
        {0, 1500},      // near the start without the quiet test
        {2000, 10000},  // the window of the click
        {10500, 30000}, // after 20000 quiet frames
        {30500, 40000}, // the rattle starts after quiet
        {40500, 88200}, // the rattle and the click after it have none before them
        {88150, 88200}, // within 100 frames of the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNextSoundOnset(&s.object, c.from), c.onset) << c.from;
    EXPECT_EQ(FindNextSoundOnset(nullptr, 0), -1);
}

TEST(SoundOnsets, ThePreviousOnsetLiesBeforeTheQuietWindowAheadOfTheRise)
{
    SourcedObject s(Clicks(88200, {1500, 10000, 30000}));
    struct Case {
        int32_t from, onset;
    } const cases[] = {{35000, 29900}, {29000, 9900}, {5000, 0}, {40, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FindPreviousSoundOnset(&s.object, c.from), c.onset) << c.from;
    SourcedObject silent(Clicks(88200, {}));
    EXPECT_EQ(FindPreviousSoundOnset(&silent.object, 80000), -1);
}

TEST(SoundOnsets, ArrangementPositionsMapIntoTheSourceAndItsLoop)
{
    PlayListEntry o{};
    o.ple_StartZeit = 1000;
    o.ple_StartSample = 500;
    struct Case {
        int32_t position;
        double factor;
        int32_t source;
    } const plain[] = {{3000, 1.0, 2500}, {3000, 2.0, 4500}, {800, 1.0, 500}, {1001, 0.5, 501}};
    for (const Case& c : plain)
        EXPECT_EQ(ObjectToSourcePosition(c.position, &o, c.factor), c.source) << c.position << " " << c.factor;
    o.ple_Flags = PLE_LOOP_INIT;
    o.ple_StartZeit = 0;
    o.ple_LoopStart = 1000;
    o.ple_LoopEnd = 5000;
    const Case looped[] = {{5200, 1.0, 1200}, {900, 1.0, 4900}, {3000, 1.0, 3000}, {4600, 2.0, 1200}};
    for (const Case& c : looped)
        EXPECT_EQ(ObjectToSourcePosition(c.position, &o, c.factor), c.source) << c.position << " " << c.factor;
    o.ple_Loop = 300; // the loop's phase
    EXPECT_EQ(ObjectToSourcePosition(4900, &o, 1.0), 1200);
}

// The source range an object plays: from its start sample for its length
// times the time factor; a loop covers at least the loop.
TEST(SoundOnsets, TheSourceRangeFollowsTheTimeFactorAndTheLoop)
{
    SourcedObject s(Clicks(44100, {}));
    s.wave.project.pi_Size = 44100;
    PlayListEntry& o = s.object;
    o.ple_StartZeit = 1000;
    o.ple_EndZeit = 5001;
    o.ple_StartSample = 500;
    EXPECT_EQ(ObjectSourceStart(&o), 500);
    EXPECT_EQ(ObjectSourceEnd(&o), 4500);
    o.ple_Tsps.ts_TempoFactor = 2.0f;
    EXPECT_EQ(ObjectSourceEnd(&o), 8500);
    o.ple_EndZeit = 40000;
    EXPECT_EQ(ObjectSourceEnd(&o), 44100); // not past the source
    o.ple_Tsps.ts_TempoFactor = 1.0f;
    o.ple_EndZeit = 2000;
    o.ple_Flags = PLE_LOOP_INIT;
    o.ple_LoopStart = 300;
    o.ple_LoopEnd = 9000;
    EXPECT_EQ(ObjectSourceStart(&o), 300);
    EXPECT_EQ(ObjectSourceEnd(&o), 9000);
    EXPECT_EQ(ObjectSourceStart(nullptr), 0);
}

// Searching back from the end, the threshold is a third of the last
// second's loudest value (9000): a rise of exactly 3000 ends the search
// without a quiet test, one just below it is passed over for the loud one.
TEST(SoundOnsets, ARiseOfJustTheThresholdIsThePreviousOnset)
{
    for (auto [rise, onset] : {std::pair{3000, 59899}, {2999, 44099}}) {
        std::vector<int16_t> v(88200, 0);
        std::fill(v.begin() + 44200, v.begin() + 44250, int16_t{9000});
        std::fill(v.begin() + 60000, v.begin() + 60050, static_cast<int16_t>(rise));
        SourcedObject s(v);
        EXPECT_EQ(FindPreviousSoundOnset(&s.object, 88199), onset) << rise;
    }
}
