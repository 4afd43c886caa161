// What a clip takes over from another object when its media is replaced,
// and a length matched to a tempo.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "views/ClipMedia.h"

#include "audio/WaveFile.h"
#include "model/TimeFormats.h"
#include "platform/mmio/Mmio.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipMediaFlags, ExtendedFlagWordsMergeByTheirRules)
{
    const struct {
        uint32_t target[3];
        uint32_t source[3];
        uint32_t expected[3];
    } cases[] = {
        // Nothing anywhere: only the bits that are always set.
        {{0, 0, 0}, {0, 0, 0}, {0x62007C00u, 0, 0x3000u}},
        // The source's own bits 31, 28, 15 (first), 31, 13 (second) replace the target's.
        {{0x90008000u, 0x80002000u, 0}, {0, 0, 0}, {0x62007C00u, 0, 0x3000u}},
        {{0, 0, 0}, {0x90008000u, 0x80002000u, 0}, {0xF200FC00u, 0x80002000u, 0x3000u}},
        // Every other bit is target OR source.
        {{0x1u, 0x4u, 0x1u}, {0x2u, 0x8u, 0x4000u}, {0x62007C03u, 0xCu, 0x7001u}},
    };
    for (const auto& c : cases) {
        // The merge writes into its first argument, so each case works on a copy of the const row.
        // In the last row the first word becomes 0x1 | 0x2 | 0x62007C00 = 0x62007C03 and the third
        // 0x1 | 0x4000 | 0x3000 = 0x7001.
        uint32_t words[3] = {c.target[0], c.target[1], c.target[2]};
        MergeExtendedFlagWords(words, c.source);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(words[i], c.expected[i]) << "word " << i << " of " << std::hex << c.source[0];
    }
}

class ClipMedia : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(2, false);
        p = built->vip;
    }
    void TearDown() override
    {
        // The arrangement goes before the base fixture is torn down, the reverse of SetUp; p
        // dangles from here on.
        built.reset();
        ModelFixture::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
};

TEST_F(ClipMedia, APictureTakesThePlacementAndEffectValuesOfThePictureItReplaces)
{
    PlayListEntry* target = built->Add(0, 0, 100, MF_PICTURE);
    PlayListEntry* source = built->Add(1, 0, 100, MF_PICTURE);
    // Each slot gets its own number, so a copy that ran one slot too far would show up as 104 in
    // slot 4.
    for (int i = 0; i < 18; ++i)
        source->ple_EffectDefaults[i] = 100 + i;
    // The last effect slot is used, so a copy of the effect values that stops short is noticed.
    source->ple_FXValues[OBJECT_EFFECT_COUNT - 1] = 7;
    EXPECT_TRUE(CopyObjectAttributes(target, source));
    EXPECT_EQ(target->ple_EffectDefaults[3], 103);
    EXPECT_NE(target->ple_EffectDefaults[4], 104) << "only the four placement values";
    EXPECT_EQ(target->ple_FXValues[OBJECT_EFFECT_COUNT - 1], 7);
    EXPECT_FALSE(CopyObjectAttributes(target, nullptr));
}

TEST_F(ClipMedia, ALengthFollowsTheTempoOnlyInABarProjectWithoutPictures)
{
    p->pi_BPM = 120.0;
    EXPECT_EQ(AdjustLengthForTempo(p, 60.0, 1000), 1000) << "not counted in bars";
    p->pi_TimeUnit = TIMEUNIT_BARS;
    // The length scales by the project's tempo over the material's: 1000 * 120 / 60 = 2000.
    EXPECT_EQ(AdjustLengthForTempo(p, 60.0, 1000), 2000);
    EXPECT_EQ(AdjustLengthForTempo(p, 120.0, 1000), 1000);
    EXPECT_EQ(AdjustLengthForTempo(p, 0.0, 1000), 1000) << "no valid tempo";
    // One picture in the project is enough to switch the matching off, so it is added after the
    // calls that need it on.
    built->Add(0, 0, 100, MF_PICTURE);
    EXPECT_EQ(AdjustLengthForTempo(p, 60.0, 1000), 1000) << "with a visual object";
}

// A short wave file whose tempo block says `tempo`.
void WriteWaveWithTempo(const std::string& path, double tempo)
{
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
    // A fatal assertion leaves only this helper; the calling test goes on with whatever was
    // written.
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioCreateChunk(file, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioCreateChunk(file, &ck, 0), MMSYSERR_NOERROR);
    // The words lie in the file in little-endian order: 0xAC44, 0 is the rate 44100, and 0x5888, 1
    // is 0x15888 = 88200 bytes a second.
    const uint16_t format[8] = {1, 1, 0xAC44, 0, 0x5888, 1, 2, 16}; // mono 16 bits at 44100 Hz
    ASSERT_EQ(mmioWrite(file, reinterpret_cast<const char*>(format), 16), 16);
    // Ascending writes the chunk's final size and moves behind it; without it the next chunk would
    // begin inside this one.
    mmioAscend(file, &ck, 0);
    ck = {};
    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioCreateChunk(file, &ck, 0), MMSYSERR_NOERROR);
    const int16_t silence[100] = {};
    mmioWrite(file, reinterpret_cast<const char*>(silence), sizeof silence);
    mmioAscend(file, &ck, 0);
    WaveExtraData extra;
    SetSampleTempo(&extra.pako, tempo, false);
    // The tempo is written behind the samples while the RIFF chunk is still open, so that the RIFF
    // size set by the last ascend covers it.
    ASSERT_EQ(WriteWaveExtraChunks(extra, file, false), MMSYSERR_NOERROR);
    mmioAscend(file, &riff, 0);
    mmioClose(file, 0);
}

TEST_F(ClipMedia, ALengthFollowsTheTempoOfAFileOrAnObject)
{
    p->pi_BPM = 120.0;
    p->pi_TimeUnit = TIMEUNIT_BARS;
    const std::string loop = (temp.Path() / "loop.wav").string();
    WriteWaveWithTempo(loop, 60.0);
    EXPECT_EQ(AdjustLengthForFileTempo(p, loop.c_str(), 1000), 2000);
    EXPECT_EQ(AdjustLengthForFileTempo(p, (temp.Path() / "none.wav").c_str(), 1000), 1000) << "no file";
    PlayListEntry* midi = built->Add(0, 0, 100, MF_MIDI);
    midi->ple_BPM = 240.0;
    // An object's own tempo counts like a file's: 1000 * 120 / 240 = 500.
    EXPECT_EQ(AdjustLengthForObjectTempo(p, midi, 1000), 500);
    EXPECT_EQ(AdjustLengthForObjectTempo(p, nullptr, 1000), 1000);
}

} // namespace
