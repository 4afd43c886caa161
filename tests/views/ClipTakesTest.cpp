// Takes of a clip: three sox tones "voice1..3.wav" of different lengths;
// a clip switches to another take and steps through them, wrapping past the
// highest take to the first.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"

#include "views/ClipTakes.h"

#include "listeners/AudioEngineServices.h"
#include "model/PlayListEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipTakeNames, ATakeNumberIsOneDigitAfterANonDigit)
{
    const struct {
        const char* path;
        int32_t number;
        const char* stem;
    } cases[] = {
        {"/m/voice3.wav", 3, "/m/voice"},  {"/m/voice13.wav", 0, "/m/voice13"}, {"/m/voice8.wav", 0, "/m/voice8"},
        {"/m/voice0.wav", 0, "/m/voice0"}, {"/m/voice.wav", 0, "/m/voice"},
    };
    for (const auto& c : cases) {
        const TakeName name = ParseTakeFileName(c.path);
        // A number of 0 means the name is no take, and the stem then keeps its digits: "voice13"
        // fails because a digit precedes the 3, while 0 and 8 are not accepted as take numbers.
        EXPECT_EQ(name.number, c.number) << c.path;
        EXPECT_EQ(name.stem, c.stem) << c.path;
    }
    EXPECT_EQ(MakeTakePath(ParseTakeFileName("/m/voice3.wav"), 5), "/m/voice5.wav");
}

class ClipTakes : public loader::LoaderTest {};

TEST_F(ClipTakes, SteppingPastTheHighestTakeWrapsToTheFirst)
{
    const std::string first = Tone("voice1.wav", 44100, 1, 1.0);
    // The path is not needed, but the file must exist for the search below to count three takes.
    Tone("voice2.wav", 44100, 1, 2.0);
    const std::string third = Tone("voice3.wav", 44100, 1, 3.0);
    int32_t highest = 0;
    EXPECT_EQ(FindTakes(third.c_str(), &highest), 3);
    EXPECT_EQ(highest, 3);

    ArrangementBuilder built(1, false);
    PlayListEntry* clip = built.Add(0, 0, 44100, MF_WAVEFILE);
    ASSERT_TRUE(ReplaceObjectMedia(clip, third.c_str(), built.vip, true, false, true));
    EXPECT_EQ(std::string(clip->ple_SourceFileName), third);
    ASSERT_NE(clip->ple_PI, nullptr);
    EXPECT_EQ(clip->ple_PI->pi_Size, 3 * 44100) << "the third take's material";
    // Stepping and switching act on selected objects only, so the clip is marked by hand.
    clip->ple_Flags |= PLE_SELECTED;
    ASSERT_TRUE(HasTakes(built.vip));

    // The undo count is compared with this starting value, because replacing the media above may
    // already have changed it.
    const int32_t undos = built.vip->pi_UndoPICount;
    StepSelectedTakes(built.vip, 1);
    EXPECT_EQ(std::string(clip->ple_SourceFileName), first) << "past the highest take: the first";
    EXPECT_EQ(clip->ple_PI->pi_Size, 44100);
    EXPECT_EQ(built.vip->pi_UndoPICount, undos + 1);
    StepSelectedTakes(built.vip, -1);
    EXPECT_EQ(std::string(clip->ple_SourceFileName), third) << "below the first: the highest";
    // A switch to the take the clip already has reports false, since nothing changes.
    EXPECT_FALSE(SwitchSelectedObjectsToTake(built.vip, 3)) << "already that take";
}

// New media resets the clip's effects when asked, and a sound of another
// tempo is matched to the movie's with its loop points.
TEST_F(ClipTakes, NewMediaResetsTheEffectsAndMatchesTheTempo)
{
    const std::string take = Tone("drums1.wav", 44100, 1, 1.0);
    ArrangementBuilder built(1, false);
    PlayListEntry* kept = built.Add(0, 0, 44100, MF_WAVEFILE);
    // Half volume differs from the reset value 0xFFFF, so the same number tells kept effects from
    // reset ones.
    kept->ple_Volume = 0x8000;
    ASSERT_TRUE(ReplaceObjectMedia(kept, take.c_str(), built.vip, false, false, false));
    EXPECT_EQ(kept->ple_Volume, 0x8000u) << "effects kept";
    EXPECT_FLOAT_EQ(GetPlayListEntryTimeFactor(kept), 1.0f) << "no tempo to match";

    // The second clip starts at 50000, behind the first one's end at 44100, so the two do not
    // overlap.
    PlayListEntry* reset = built.Add(0, 50000, 94100, MF_WAVEFILE);
    reset->ple_Volume = 0x8000;
    reset->ple_OrigLoopStart = 1000;
    reset->ple_OrigLoopEnd = 3000;
    built.vip->pi_BPM = 120.0;
    // The service is shared by the whole process. It is put back before the result is asserted,
    // because a failed ASSERT leaves the test at once and would keep the stub installed.
    const auto tempoOfSamples = GetAudioEngineServices().GetSampleTempo;
    GetAudioEngineServices().GetSampleTempo = [](ProjektInfo*) { return 100.0; };
    const bool replaced = ReplaceObjectMedia(reset, take.c_str(), built.vip, true, false, false);
    GetAudioEngineServices().GetSampleTempo = tempoOfSamples;
    ASSERT_TRUE(replaced);
    EXPECT_EQ(reset->ple_Volume, 0xFFFFu) << "effects reset";
    const float factor = GetPlayListEntryTimeFactor(reset);
    EXPECT_NEAR(factor, 120.0 / 100.0, 1e-3) << "played faster, at the movie's tempo";
    // With a factor of 1.2 the loop runs from about 833 to 2500. The measured factor is used, so
    // its own tolerance does not add to the rounding of one sample allowed here.
    EXPECT_NEAR(reset->ple_LoopStart, 1000 / factor, 1);
    EXPECT_NEAR(reset->ple_LoopEnd, 3000 / factor, 1);
}

} // namespace
