// An object cleaned by the restoration compound, mixed down as the user
// does: the compound's engine delays by its latency, and the object's chain
// reads that far ahead, so the mixdown keeps the object's time.
#include "EffectMixdownFixture.h"
#include "ToneArrangement.h"
#include "VirtualAudio.h"
#include "audio/Mixdown.h"
#include "audio/SampleBase.h"
#include "audiofx/VirtualAudioEffect.h"
#include "restoration/FFTEngine.h"
#include "restoration/RestorationEngines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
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

namespace {

DWORD g_playClock = 0;

// What the virtual device plays of the arrangement from its start, in
// buffers of 1024 frames, until `frames` frames were heard: interleaved
// 16-bit stereo.
std::vector<uint8_t> PlayThroughTheDevice(ProjektInfo& project, int32_t frames)
{
    VirtualAudio audio;
    SetPlaybackTimeSource([] { return g_playClock; });
    const auto saved = std::pair{SampleBase->sb_StudioBuffer, SampleBase->sb_PlayBufferNumber};
    SampleBase->sb_StudioBuffer = 1024;
    SampleBase->sb_PlayBufferNumber = 4;
    AddTailNode(&SampleBase->sb_PLProjektList, &project, &SampleBase->sb_PLProjektCount, 0);
    std::vector<uint8_t> heard;
    if (StartPlayback(&project, 0, 0, 0) == 1)
        while (audio.device.Played().size() < static_cast<size_t>(frames) * 4 && audio.device.Step(1024) > 0) {
            g_playClock += 23;
            DispatchWaveOutDoneMessages(0);
        }
    heard = audio.device.Played();
    StopPlaying();
    CloseAllPlayUnits();
    DispatchWaveOutDoneMessages(0);
    RemoveNode(&project, &SampleBase->sb_PLProjektCount, 0);
    std::tie(SampleBase->sb_StudioBuffer, SampleBase->sb_PlayBufferNumber) = saved;
    SetPlaybackTimeSource(nullptr);
    return heard;
}

} // namespace

// The object's own chain with every restoration stage on, as the user sets
// it up: the declipper repairs bursts clipped at -6 dB, the compound's
// denoiser, dehisser and FFT filter (cutting the upper half of the band)
// clean the hiss under them. numpy finds the cleaned mixdown aligned with
// the dry one to the frame, the clipped peaks restored and the hiss above
// 12 kHz lowered; what the device plays is that mixdown.
TEST_F(CompoundMixdownTest, AnObjectCleanedByEveryStageKeepsItsTime)
{
    constexpr int32_t kRate = 44100, kFrames = 4 * kRate;
    constexpr double kClip = 16384;
    ToneArrangement a(1, kRate, kFrames);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> hiss(-200, 200);
    std::vector<int16_t> dry(2 * static_cast<size_t>(kFrames));
    // Harmonic bursts of 0.4 s at uneven distances, 220 Hz left and 330 Hz right.
    for (int32_t i = 0; i < kFrames; ++i)
        for (int lane = 0; lane < 2; ++lane) {
            const double t = static_cast<double>(i) / kRate, f = lane == 0 ? 220 : 330;
            double burst = 0;
            for (int k = 0; k < 5; ++k)
                if (const double u = (t - 0.2 - 0.7 * k - 0.04 * k * k) / 0.4; u > 0 && u < 1)
                    burst = std::sin(M_PI * u);
            const double wave = std::sin(2 * M_PI * f * t) + 0.4 * std::sin(4 * M_PI * f * t) +
                                0.2 * std::sin(6 * M_PI * f * t);
            dry[2 * static_cast<size_t>(i) + static_cast<size_t>(lane)] = static_cast<int16_t>(
                std::lround(std::clamp(20000 * burst * wave, -kClip, kClip) + hiss(random)));
        }
    a.samples.push_back(std::make_unique<MemorySample>(std::move(dry), 2, 65536));
    PlayListEntry* object = a.Add(0, &a.samples.back()->info, 0, kFrames);
    object->ple_TempEndZeit = object->ple_EndSample = object->ple_OrigEndSample = kFrames;
    const std::string plain = temp / "plain.wav", cleaned = temp / "cleaned.wav";
    ASSERT_EQ(MixdownToWaveFile(&a.project, plain.c_str(), kFrames, false, -1), 1);

    InitObjectAudioFX(&a.project, object, nullptr, -1); // the default rows
    auto* source = static_cast<CAudioEffect*>(object->ple_AudioFX[0]);
    CAudioEffect* declipper = source->FindFirstEff(193, AFX_FIND_NO_CREATE);
    CAudioEffect* compound = source->FindFirstEff(353, AFX_FIND_NO_CREATE);
    ASSERT_TRUE(declipper && compound);
    declipper->SwitchOn(true);
    declipper->SetParameterValueById(DECLIP_CLIPPING_LEVEL, -6.1f);
    CAudioEffect* denoiser = compound->FindFirstEff(350, AFX_FIND_NO_CREATE);
    CAudioEffect* dehisser = compound->FindFirstEff(351, AFX_FIND_NO_CREATE);
    CAudioEffect* filter = compound->FindFirstEff(352, AFX_FIND_NO_CREATE);
    ASSERT_TRUE(denoiser && dehisser && filter);
    for (CAudioEffect* member : {denoiser, dehisser, filter})
        member->SwitchOn(true);
    // A flat print at the hiss's level in both channels.
    for (const int32_t print : {11, 12}) {
        auto* bins = static_cast<float*>(denoiser->GetParameterBufferData(print, nullptr, 0));
        ASSERT_TRUE(bins);
        std::fill(bins, bins + 1024, 200.0f);
    }
    auto* curve = static_cast<float*>(filter->GetParameterBufferData(10, nullptr, 0));
    ASSERT_TRUE(curve);
    std::fill(curve + 560, curve + 1024, 0.1f); // from 12 kHz on
    ASSERT_EQ(MixdownToWaveFile(&a.project, cleaned.c_str(), kFrames, false, -1), 1);
    const auto r = tev::test::RunPythonScript("restoration/check_restoration.py", {"cleaned", plain, cleaned});
    EXPECT_EQ(r.exitCode, 0) << r.output;

    const std::vector<uint8_t> heard = PlayThroughTheDevice(a.project, kFrames);
    const std::string raw = temp / "heard.raw";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(heard.data()), static_cast<std::streamsize>(heard.size()));
    const auto h = tev::test::RunPythonScript("restoration/check_restoration.py", {"heard", cleaned, raw});
    EXPECT_EQ(h.exitCode, 0) << h.output;
    FreeObjectAudioChain(object);
}
