// An object cleaned by the restoration compound, mixed down as the user
// does: the compound's engine delays by its latency, and the object's chain
// reads that far ahead, so the mixdown keeps the object's time.
#include "EffectMixdownFixture.h"
#include "ToneArrangement.h"
#include "audio/Mixdown.h"
#include "restoration/FFTEngine.h"
#include "restoration/RestorationEngines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

class CompoundMixdownTest : public EffectMixdownFixture {
protected:
    void SetUp() override
    {
        EffectMixdownFixture::SetUp();
        InstallRestorationServices();
    }
    void TearDown() override
    {
        RemoveRestorationServices();
        EffectMixdownFixture::TearDown();
    }
};

} // namespace

// Noise in one object, mixed down plain and with the compound's denoiser
// on at mix 0 (a neutral stage): numpy finds the two mixdowns equal within
// one 16-bit step from the first frame on.
TEST_F(CompoundMixdownTest, AMixdownThroughTheCompoundKeepsTheObjectsTime)
{
    constexpr int32_t kFrames = 3 * 44100;
    ToneArrangement a(1, 44100, kFrames);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> value(-8000, 8000);
    std::vector<int16_t> noise(2 * static_cast<size_t>(kFrames));
    for (int16_t& v : noise)
        v = static_cast<int16_t>(value(random));
    a.samples.push_back(std::make_unique<MemorySample>(std::move(noise), 2, 65536));
    PlayListEntry* object = a.Add(0, &a.samples.back()->info, 0, kFrames);
    object->ple_TempEndZeit = object->ple_EndSample = object->ple_OrigEndSample = kFrames;
    const std::string plain = temp / "plain.wav", cleaned = temp / "cleaned.wav";
    ASSERT_EQ(MixdownToWaveFile(&a.project, plain.c_str(), kFrames, false, -1), 1);

    const int32_t types[] = {353};
    InitObjectAudioFX(&a.project, object, types, 1);
    CAudioEffect* denoiser = static_cast<CAudioEffect*>(object->ple_AudioFX[0])->FindFirstEff(350, AFX_FIND_NO_CREATE);
    ASSERT_TRUE(denoiser);
    denoiser->SwitchOn(true);
    denoiser->SetParameterValueById(1, 0); // mix 0: the stage passes the signal on
    ASSERT_EQ(MixdownToWaveFile(&a.project, cleaned.c_str(), kFrames, false, -1), 1);
    const auto r = tev::test::RunPythonScript("restoration/check_restoration.py", {"unity", plain, cleaned, "0"});
    EXPECT_EQ(r.exitCode, 0) << "the compound's latency is " << GetLatency(2, 2048) << " frames\n" << r.output;
    FreeObjectAudioChain(object);
}
