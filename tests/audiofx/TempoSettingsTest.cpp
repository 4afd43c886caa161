// Key names and intervals, the block size of a stretching effect, and the
// speed and tempo factors an object gets from its source and arrangement.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "audiofx/TempoSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Transposed(const char* name, double semitones)
{
    char buffer[8] = {};
    std::strncpy(buffer, name, sizeof buffer - 1);
    TransposeKeyName(buffer, semitones);
    return buffer;
}

TEST(TempoSettings, KeyNamesTransposeAroundTheCircle)
{
    EXPECT_EQ(Transposed("A", 3), "C");
    EXPECT_EQ(Transposed("C", -1), "H");
    EXPECT_EQ(Transposed("#F", 12), "#F");
    EXPECT_EQ(Transposed("#F", 1), "G");
    EXPECT_EQ(Transposed("B", 0), "B");   // no shift
    EXPECT_EQ(Transposed("B", 13), "B");  // beyond an octave: left alone
    EXPECT_EQ(Transposed("B", 0.5), "");  // half a semitone: no key
    EXPECT_EQ(Transposed("Xy", 2), "Xy"); // not a key
    EXPECT_EQ(Transposed("Cm", 2), "Cm"); // compared on two characters
    TransposeKeyName(nullptr, 2);
}

TEST(TempoSettings, IntervalsTakeTheShorterWay)
{
    struct Case {
        const char* from;
        const char* to;
        bool found;
        int32_t semitones;
    };
    for (const Case& c :
         {Case{"D", "C", true, -2}, Case{"C", "G", true, -5}, Case{"C", "#F", true, 6}, Case{"c", "C", true, 0},
          Case{"A", "#C", true, 4}, Case{"#E", "C", false, 0}, Case{"", "C", false, 0}, Case{"C", "#E", false, 0}}) {
        int32_t semitones = 99;
        EXPECT_EQ(GetKeyInterval(c.from, c.to, &semitones), c.found) << c.from << " to " << c.to;
        if (c.found) {
            EXPECT_EQ(semitones, c.semitones) << c.from << " to " << c.to;
        }
    }
}

TEST(TempoSettings, BlockSizesFollowTheTempo)
{
    int32_t block = 4096;
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 256, 0.5, false), 8192);
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 256, 0.1, false), 32768); // capped
    block = 4096;
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 256, 0.1, true), 40960);
    block = 4096;
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 2048, 4.0, false), 2048); // the minimum
    EXPECT_EQ(ScaleBlockSizeForTempo(&block, 256, 0.0, false), 2048);  // no factor: unchanged
}

class TempoFactorsTest : public ModelFixture {};

TEST_F(TempoFactorsTest, ArrangementAndSourceTempos)
{
    ArrangementBuilder b(1, false);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_MEMORY);
    ProjektInfo sourceProject{}; // the object's source, with its tempos only
    NewList(&sourceProject.pi_SampleInfoList, &sourceProject.pi_SampleInfoCount);
    ProjektInfo* source = &sourceProject;
    o->ple_PI = source;
    // No tempos anywhere: neutral.
    EXPECT_EQ(GetObjectSpeedFactor(o), 1.0);
    EXPECT_EQ(GetProjektTempoFactor(b.vip, o), 1.0);

    b.vip->pi_BPMInitial = 100.0;
    b.vip->pi_BPM = 150.0;
    source->pi_BPMInitial = 120.0;
    EXPECT_DOUBLE_EQ(GetProjektTempoFactor(b.vip, o), 150.0 / 120.0);
    EXPECT_EQ(source->pi_BPMMultipleToVIP, 1.0); // an unset multiple becomes 1
    source->pi_BPMMultipleToVIP = 2.0;
    source->pi_BPMAdaptRealtime = 50.0; // adapted in real time: the multiple of that tempo counts
    EXPECT_DOUBLE_EQ(GetProjektTempoFactor(nullptr, o), 150.0 / (2.0 * 50.0)); // the object's arrangement
    EXPECT_DOUBLE_EQ(GetObjectTotalSpeedFactor(o, b.vip), GetObjectSpeedFactor(o) * 1.5);

    // A MIDI object goes by the arrangement's tempo over its reference tempo.
    o->ple_SI->si_MediaFlags |= MF_MIDI;
    EXPECT_DOUBLE_EQ(GetProjektTempoFactor(b.vip, o), 150.0 / 100.0);
    EXPECT_EQ(GetObjectSpeedFactor(o), 1.0);
    EXPECT_EQ(GetObjectSpeedFactor(nullptr), 1.0);
    o->ple_SI->si_MediaFlags &= ~MF_MIDI;
    o->ple_PI = nullptr;
}

} // namespace
