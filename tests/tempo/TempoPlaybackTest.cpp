// The tempo and pitch of the master and of objects as heard: an arrangement
// of one tone mixed down to a wave file, whose length soxi and whose
// frequency and level sox measure.
#include "EffectMixdownFixture.h"
#include "TestSupport.h"
#include "ToneArrangement.h"
#include "audio/MixKernels.h"
#include "audio/Mixdown.h"
#include "audiofx/AudioEffChain.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/Converters.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/TempoSettings.h"
#include "tempo/TempoPitchCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A float sine that a pulling effect reads on and on; it counts the frames
// read.
struct SineSource {
    double hz;
    int channels = 2;
    int64_t frames = 0;
};

int FillSine(AEOwnerDataHolder* holder)
{
    auto* sine = static_cast<SineSource*>(holder->ownerData->data);
    auto* out = static_cast<float*>(holder->target);
    const int channels = sine->channels;
    for (int32_t i = 0; i < holder->length / (4 * channels); ++i, ++sine->frames)
        for (int c = 0; c < channels; ++c)
            out[channels * i + c] = static_cast<float>(
                0.5 * std::sin(2 * std::numbers::pi * sine->hz * sine->frames / 48000));
    return 1;
}

// Rising zero crossings per second of the left channel, after the first
// 4000 frames, which hold the engine's delay.
double Frequency(const std::vector<float>& v)
{
    constexpr size_t kFrom = 2 * 4000;
    int crossings = 0;
    for (size_t i = kFrom + 2; i < v.size(); i += 2)
        crossings += v[i - 2] < 0 && v[i] >= 0;
    return crossings * 48000.0 / ((v.size() - kFrom) / 2);
}

class TempoPlaybackTest : public EffectMixdownFixture {
protected:
    void SetUp() override
    {
        EffectMixdownFixture::SetUp();
        InstallTempoServices();
    }
    void TearDown() override
    {
        RemoveTempoServices();
        EffectMixdownFixture::TearDown();
    }
    std::vector<int32_t> MixedClicks(double tempo);
};

// A value of sox's statistics of the left channel from frame `from` on.
double SoxStat(const std::string& path, const std::string& name, int from = 0)
{
    const std::string out =
        tev::test::RunCommand({"sox", path, "-n", "trim", std::to_string(from) + "s", "remix", "1", "stat"}).output;
    const size_t at = out.find(name);
    return at == std::string::npos ? -1.0 : std::stod(out.substr(out.find(':', at) + 1));
}

// The user's setting pulled block by block: the tempo-pitch member reads
// the source at the tempo and keeps its pitch or moves it; the resample
// member moves both.
TEST_F(TempoPlaybackTest, TheTempoPitchContainerPullsItsSourceAtItsTempo)
{
    struct Case {
        float member, tempo, pitch;
        double hz;
    };
    for (const Case c : {Case{0, 1.5f, 0, 480}, {0, 1.0f, -12, 240}, {0, 0.5f, 12, 960}, {1, 1.5f, 0, 720}}) {
        SCOPED_TRACE(testing::Message() << "member " << c.member << " tempo " << c.tempo << " pitch " << c.pitch);
        AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
        CAudioEffect* container = CreateAudioEffect(150, &playSpec, 0, nullptr);
        ASSERT_TRUE(container);
        container->SetParameterValueById(5, c.member);
        CAudioEffect* made = CreateAudioEffect(1, &playSpec, 0, nullptr);
        made->AddEffect(container);
        void* slots[1] = {made};
        ASSERT_TRUE(SetAFXChainTSPSResParams(slots, c.tempo, c.pitch, 0x201 | (c.member ? 0x8 : 0x10)));
        // The setting went to the slot's working copy.
        auto* chain = static_cast<CAudioEffect*>(slots[0]);
        ASSERT_TRUE(DropBackup(chain));
        chain->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
        chain->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
        ASSERT_GE(chain->GlobalPlayStart(&playSpec), 0);
        SineSource sine{480};
        AEOwnerData owner;
        owner.data = &sine;
        ASSERT_EQ(chain->SetAsynchronFillFunction(&owner, 0, &FillSine), 0);
        ASSERT_GE(chain->LocalPlayStart(0), 0);
        std::vector<float> out;
        std::vector<float> block(2 * 1000);
        for (int i = 0; i < 48; ++i) {
            ASSERT_GE(chain->DoAsynchronEffect(block.data(), 8000), 0);
            out.insert(out.end(), block.begin(), block.end());
        }
        EXPECT_NEAR(Frequency(out), c.hz, c.hz * 0.02);
        // The engine keeps its input ring filled up to half its length ahead.
        EXPECT_GE(sine.frames, 48000 * c.tempo);
        EXPECT_LE(sine.frames, 48000 * c.tempo + 50000);
        chain->LocalPlayStop();
        chain->GlobalPlayStop();
        chain->Release();
    }
}

// A mono stream is stretched as duplicated pairs: it keeps its pitch and
// is read at the tempo.
TEST_F(TempoPlaybackTest, AMonoStreamChangesItsSpeedAndKeepsItsPitch)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    CAudioEffect* effect = CreateAudioEffect(148, &playSpec, 0, nullptr);
    ASSERT_TRUE(effect);
    effect->SetParameterValueById(CTempoPitchEff::kTempo, 1.5f);
    effect->SetParameterValueById(CTempoPitchEff::kMode, 1.0f);
    effect->SwitchOn(true);
    effect->SetAudioProperty(4, AFX_FORMAT_MONO_FLOAT);
    effect->SetAudioProperty(5, AFX_FORMAT_MONO_FLOAT);
    ASSERT_GE(effect->GlobalPlayStart(&playSpec), 0);
    SineSource sine{480, 1};
    AEOwnerData owner;
    owner.data = &sine;
    ASSERT_EQ(effect->SetAsynchronFillFunction(&owner, 0, &FillSine), 0);
    ASSERT_GE(effect->LocalPlayStart(0), 0);
    // The block comes back as the pairs, for the chain to fold.
    std::vector<float> block(2000), out;
    for (int i = 0; i < 48; ++i) {
        ASSERT_GE(effect->DoAsynchronEffect(block.data(), 4000), 0);
        out.insert(out.end(), block.begin(), block.end());
    }
    EXPECT_NEAR(Frequency(out), 480, 480 * 0.02);
    EXPECT_GE(sine.frames, 48000 * 1.5);
    EXPECT_LE(sine.frames, 48000 * 1.5 + 50000);
    effect->LocalPlayStop();
    effect->GlobalPlayStop();
    effect->Release();
}

// A pitch turned while the stream plays reaches the resampler: it follows
// the new factor at once and keeps it, without restarting on every block.
TEST_F(TempoPlaybackTest, APitchTurnedDuringPlayIsHeardFromThenOn)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    CAudioEffect* effect = CreateAudioEffect(148, &playSpec, 0, nullptr);
    ASSERT_TRUE(effect);
    effect->SetParameterValueById(CTempoPitchEff::kMode, 1.0f);
    effect->SetParameterValueById(CTempoPitchEff::kPitch, 2.0f);
    effect->SwitchOn(true);
    effect->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    effect->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    ASSERT_GE(effect->GlobalPlayStart(&playSpec), 0);
    SineSource sine{480};
    AEOwnerData owner;
    owner.data = &sine;
    ASSERT_EQ(effect->SetAsynchronFillFunction(&owner, 0, &FillSine), 0);
    ASSERT_GE(effect->LocalPlayStart(0), 0);
    std::vector<float> block(2 * 1000), before, after;
    for (int i = 0; i < 96; ++i) {
        if (i == 48)
            effect->SetParameterValueById(CTempoPitchEff::kPitch, 7.0f);
        ASSERT_GE(effect->DoAsynchronEffect(block.data(), 8000), 0);
        (i < 48 ? before : after).insert((i < 48 ? before : after).end(), block.begin(), block.end());
    }
    EXPECT_NEAR(Frequency(before), 480 * std::pow(2.0, 2.0 / 12), 480 * 0.01);
    EXPECT_NEAR(Frequency(after), 480 * std::pow(2.0, 7.0 / 12), 480 * 0.01);
    effect->LocalPlayStop();
    effect->GlobalPlayStop();
    effect->Release();
}

TEST_F(TempoPlaybackTest, TheMixdownPlaysAtTheMasterTempoAndTheObjectsPitch)
{
    struct Case {
        double masterTempo, masterPitch, objectPitch;
        int frames;
        double hz;
    };
    for (const Case c : {Case{1.0, 0, 0, 48000, 480},
                         {2.0, 0, 0, 24000, 480},
                         {0.75, 0, 0, 64000, 480},
                         {1.0, 12, 0, 48000, 960},
                         {1.0, 0, -12, 48000, 240},
                         {1.25, 0, 7, 38400, 719}}) {
        SCOPED_TRACE(testing::Message() << "master " << c.masterTempo << "/" << c.masterPitch << ", object "
                                        << c.objectPitch);
        ToneArrangement a(1, 48000, 48000);
        PlayListEntry* tone = a.AddTone(0, 0, 48000, 480.0);
        // The source range that a source chain reads.
        tone->ple_EndSample = tone->ple_OrigEndSample = 48000;
        if (c.masterTempo != 1.0 || c.masterPitch != 0.0) {
            ASSERT_TRUE(SetMasterTempoPitch(&a.project, c.masterTempo, c.masterPitch, 0x201));
        }
        if (c.objectPitch != 0.0) {
            ASSERT_TRUE(SetPlayListEntryTSPSResParams(tone, 1.0, c.objectPitch, 0x203, &a.project));
        }
        const std::string path = temp / "tempo.wav";
        ASSERT_EQ(MixdownToWaveFile(&a.project, path.c_str(), 48000, false, -1), 1);
        // The playback start chose the master member's stretching.
        if (c.masterTempo != 1.0 || c.masterPitch != 0.0) {
            CAudioEffect* member =
                static_cast<CAudioEffect*>(a.project.pi_AudioFX[0])->FindFirstEff(148, AFX_FIND_NO_CREATE);
            ASSERT_TRUE(member);
            EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kPlaybackMode), 1.0f);
            EXPECT_EQ(member->GetParameterValueById(CTempoPitchEff::kMode), 1.0f);
        }
        EXPECT_EQ(tev::test::RunCommand({"soxi", "-s", path}).output, std::to_string(c.frames) + "\n");
        EXPECT_NEAR(SoxStat(path, "Rough   frequency"), c.hz, c.hz * 0.02);
        // The tone lasts to the end: its last fifth is as loud as a sine at
        // the master's level.
        EXPECT_NEAR(SoxStat(path, "RMS     amplitude", c.frames * 4 / 5), 15000 / 32768.0 / std::sqrt(2.0), 0.03);
        FreeObjectAudioChain(tone);
        FreeMasterAudioFX(&a.project);
    }
}

// The frequency of the loudest partial of the left channel over the middle
// half, from numpy's spectrum with the peak interpolated, and the largest
// value of the whole file.
std::vector<double> MeasureTone(const std::string& path)
{
    const char* script = R"(
import sys, wave, numpy as np
w = wave.open(sys.argv[1]); n = w.getnframes(); rate = w.getframerate()
x = np.frombuffer(w.readframes(n), dtype=np.int16).reshape(-1, w.getnchannels())[:, 0].astype(float)
m = x[n // 4: 3 * n // 4]
s = np.log(np.abs(np.fft.rfft(m * np.hanning(len(m)))) + 1e-9)
k = int(np.argmax(s))
d = 0.5 * (s[k - 1] - s[k + 1]) / (s[k - 1] - 2 * s[k] + s[k + 1])
print((k + d) * rate / len(m), np.abs(x).max())
)";
    std::istringstream out(tev::test::RunCommand({"/usr/bin/python3", "-c", script, path}).output);
    double frequency = 0, largest = 0;
    out >> frequency >> largest;
    return {frequency, largest};
}

TEST_F(TempoPlaybackTest, AMixdownAtAnotherTempoOrPitchKeepsTheToneWithinATenthOfAPercent)
{
    struct Case {
        double tempo, pitch;
    };
    constexpr int32_t kFrames = 44100;
    constexpr double kAmplitude = 15000;
    for (const Case c : {Case{0.5, 0}, {2.0, 0}, {1.0, 7}, {1.0, -7}, {1.0, 12}, {1.0, -12}, {1.25, 7}}) {
        SCOPED_TRACE(testing::Message() << "tempo " << c.tempo << " pitch " << c.pitch);
        ToneArrangement a(1, 44100, kFrames);
        PlayListEntry* tone = a.AddTone(0, 0, kFrames, 440.0, kAmplitude);
        tone->ple_EndSample = tone->ple_OrigEndSample = kFrames;
        ASSERT_TRUE(SetMasterTempoPitch(&a.project, c.tempo, c.pitch, 0x201));
        const std::string path = temp / "measured.wav";
        ASSERT_EQ(MixdownToWaveFile(&a.project, path.c_str(), 44100, false, -1), 1);
        EXPECT_EQ(tev::test::RunCommand({"soxi", "-s", path}).output,
                  std::to_string(std::lround(kFrames / c.tempo)) + "\n");
        const std::vector<double> measured = MeasureTone(path);
        const double wanted = 440.0 * std::pow(2.0, c.pitch / 12.0);
        EXPECT_NEAR(measured[0], wanted, wanted * 0.001);
        // No splice jumps above the tone's own peak.
        EXPECT_LE(measured[1], kAmplitude * 1.02);
        FreeMasterAudioFX(&a.project);
    }
}

constexpr int32_t kClickFrames = 30 * 44100, kClickEvery = 11025, kClickBurst = 220;

// Finds each burst's onset (the first loud frame after a quiet stretch) in
// a wave file; with a tempo it first writes the same clicks itself and has
// sox's tempo effect play them at that tempo.
constexpr const char* kClickOnsets = R"(
import sys, wave, subprocess, numpy as np
path = sys.argv[1]
if len(sys.argv) > 2:
    frames, every, burst = 30 * 44100, 11025, 220
    x = np.zeros(frames)
    for at in range(every, frames - burst, every):
        x[at:at + burst] = np.round(15000 * np.sin(2 * np.pi * 1000 * np.arange(burst) / 44100))
    w = wave.open(path + ".in.wav", "wb"); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(np.stack([x, x], 1).astype(np.int16).tobytes()); w.close()
    subprocess.run(["sox", path + ".in.wav", path, "tempo", sys.argv[2]], check=True)
w = wave.open(path); n = w.getnframes()
x = np.abs(np.frombuffer(w.readframes(n), dtype=np.int16).reshape(-1, w.getnchannels())[:, 0].astype(float))
onsets, last = [], -10**9
for i in np.flatnonzero(x > 5000):
    if i - last > 2000:
        onsets.append(int(i))
    last = i
print(" ".join(map(str, onsets)))
)";

std::vector<int32_t> ClickOnsets(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"/usr/bin/python3", "-c", kClickOnsets};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::istringstream out(tev::test::RunCommand(command).output);
    std::vector<int32_t> found;
    for (int32_t at; out >> at;)
        found.push_back(at);
    return found;
}

// The clicks mixed down at the tempo; each burst's onset in the mixdown.
std::vector<int32_t> TempoPlaybackTest::MixedClicks(double tempo)
{
    ToneArrangement a(1, 44100, kClickFrames);
    std::vector<int16_t> values(2 * static_cast<size_t>(kClickFrames));
    for (int32_t at = kClickEvery; at + kClickBurst < kClickFrames; at += kClickEvery)
        for (int32_t i = 0; i < kClickBurst; ++i)
            values[2 * static_cast<size_t>(at + i)] = values[2 * static_cast<size_t>(at + i) + 1] =
                static_cast<int16_t>(std::lround(15000 * std::sin(2 * std::numbers::pi * 1000 * i / 44100)));
    a.samples.push_back(std::make_unique<MemorySample>(std::move(values), 2, 65536));
    PlayListEntry* clicks = a.Add(0, &a.samples.back()->info, 0, kClickFrames);
    clicks->ple_TempEndZeit = clicks->ple_EndSample = clicks->ple_OrigEndSample = kClickFrames;
    EXPECT_TRUE(SetMasterTempoPitch(&a.project, tempo, 0, 0x201));
    const std::string path = temp / "clicks.wav";
    EXPECT_EQ(MixdownToWaveFile(&a.project, path.c_str(), kClickFrames, false, -1), 1);
    FreeMasterAudioFX(&a.project);
    return ClickOnsets({path});
}

// Clicks every 11025 frames (short 1 kHz bursts) mixed down at another
// tempo land near their positions divided by the tempo, none lost; numpy
// finds each burst's onset in the mixdown. A grain plays its input at the
// input's speed, so a click t frames into its grain lands (q - 1) × t off,
// at most one crossfade length (900 to 1400 frames here, about 30 ms) at
// the end of a grain's hop; only clicks near a splice are snapped to it
// (sox's tempo is no closer on the same clicks). The 119
// clicks run the onset ring (100 entries) round, where splices once missed
// the onsets about to be overwritten, lost a click and drifted after it.
TEST_F(TempoPlaybackTest, ClicksLandNearTheirPositionsOverTheTempo)
{
    constexpr int32_t kSpliceReach = 1500;
    for (const double tempo : {0.5, 0.8, 1.25}) {
        SCOPED_TRACE(testing::Message() << "tempo " << tempo);
        const std::vector<int32_t> found = MixedClicks(tempo);
        std::vector<int32_t> wanted;
        for (int32_t at = kClickEvery; at + kClickBurst < kClickFrames; at += kClickEvery)
            wanted.push_back(static_cast<int32_t>(std::lround(at / tempo)));
        ASSERT_EQ(found.size(), wanted.size()) << testing::PrintToString(found);
        for (size_t i = 0; i < wanted.size(); ++i)
            EXPECT_NEAR(found[i], wanted[i], kSpliceReach) << "click " << i;
    }
}

// Faster still, a 5 ms burst can fall into a splice's crossfade and fade
// below the threshold; the splicing keeps at least as many bursts as sox's
// tempo effect keeps of the same clicks (112 and 74 of 119 against 73 and
// 57 when measured).
TEST_F(TempoPlaybackTest, FastTemposKeepAtLeastAsManyClicksAsSox)
{
    for (const double tempo : {1.6, 2.0}) {
        SCOPED_TRACE(testing::Message() << "tempo " << tempo);
        const size_t sox = ClickOnsets({temp / "sox.wav", std::to_string(tempo)}).size();
        ASSERT_GT(sox, 20u);
        EXPECT_GE(MixedClicks(tempo).size(), sox);
    }
}

} // namespace
