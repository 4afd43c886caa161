// The loop finder's onset search over mono 16-bit sounds made in code:
// decaying clicks, a rattle that is never quiet, a step that rises by just
// the threshold, and silence.
#include "tempo/dialogs/FinderOnsets.h"

#include "WaveProject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Silence with decaying clicks at the given frames and an optional stretch
// of loud rattle.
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

struct Source {
    explicit Source(const std::vector<int16_t>& values) : wave(values) { wave.project.pi_Periods = 44100; }
    int32_t Next(int32_t position) { return FindNextOnset(&wave.project, wave.sample, position); }
    int32_t Prev(int32_t position) { return FindPrevOnset(&wave.project, wave.sample, position); }
    WaveProject wave;
};

} // namespace

TEST(FinderOnsets, TheThresholdIsAThirdOfTheLoudestSecondFromThePosition)
{
    Source s(Clicks(88200, {30000, 80000}));
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 6666},     // the click at 30000 lies in the second
        {31000, 0},    // the second after the click is silent
        {60000, 6666}, // less than a second left: the last second, with the click at 80000
    };
    for (const auto& [position, threshold] : cases)
        EXPECT_EQ(FinderOnsetThreshold(&s.wave.project, s.wave.sample, position), threshold) << position;
    // Shorter than a second: the whole sound, with the click before the position.
    Source shorter(Clicks(22050, {1000}));
    EXPECT_EQ(FinderOnsetThreshold(&shorter.wave.project, shorter.wave.sample, 15000), 6666);
}

TEST(FinderOnsets, TheNextOnsetIsTheFirstFrameOfARiseAfterQuiet)
{
    Source s(Clicks(88200, {1500, 10000, 30000, 46000}, 40000, 45900));
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 1500},      // near the start without the quiet test
        {2000, 10000},  // after 2000 quiet frames
        {30500, 40000}, // the rattle starts after quiet
        {40500, 88200}, // the rattle and the click right after it have no quiet before them
        {88150, 88200}, // within 100 frames of the end
    };
    for (const auto& [from, onset] : cases)
        EXPECT_EQ(s.Next(from), onset) << from;
}

TEST(FinderOnsets, ThePreviousOnsetIsOneFrameBeforeTheQuietBlockAheadOfTheRise)
{
    Source s(Clicks(88200, {1500, 10000, 30000, 31000}));
    const std::pair<int32_t, int32_t> cases[] = {
        {30500, 29949},            // the click at 30000 rises out of the block [29950, 30000)
        {10300, 9949},  {1700, 0}, // a rise within the first 2000 frames
        {40, 0},                   // below one block
        {88200, -1},               // from the end (one frame earlier): nothing before a silent second
    };
    for (const auto& [from, onset] : cases)
        EXPECT_EQ(s.Prev(from), onset) << from;
}

// A rise of just the threshold is an onset without the quiet test; a
// greater rise needs the quiet 2000 frames before it.
TEST(FinderOnsets, ARiseOfJustTheThresholdNeedsNoQuietBeforeIt)
{
    std::vector<int16_t> v = Clicks(88200, {}, 1000, 2900);
    for (int32_t i = 4000; i < 4400; ++i)
        v[static_cast<size_t>(i)] = 10000; // the threshold, a third of the 30000 below
    v[6000] = 30000;
    Source s(v);
    EXPECT_EQ(FinderOnsetThreshold(&s.wave.project, s.wave.sample, 2500), 10000);
    EXPECT_EQ(s.Next(2500), 4000);
    v[4000] = 10001; // one more: the rattle before it is not quiet
    Source louder(v);
    EXPECT_EQ(louder.Next(2500), 6000);
}

// In silence there is no onset: the markers stay where they are rather
// than jump to the start of the sound.
TEST(FinderOnsets, SilenceAndAnEmptySoundHaveNoOnset)
{
    Source silent(Clicks(88200, {}));
    EXPECT_EQ(silent.Next(1000), -1);
    EXPECT_EQ(silent.Prev(80000), -1);
    Source empty(Clicks(88200, {1500}));
    empty.wave.project.pi_Size = 0;
    EXPECT_EQ(empty.Next(0), 0);
    EXPECT_EQ(empty.Prev(100), 0);
}
