// The installed LADSPA and LV2 plug-ins of the Debian packages: found with
// their controls and class ids, run in place, their gain and delay measured
// on the output, their settings saved and loaded.
#include "platform/plugins/AudioPlugins.h"

#include "Lv2Presets.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const tev::test::AmplifierPresets amplifierPresets;

const AudioPluginInfo* Find(const std::vector<AudioPluginInfo>& all, const char* label)
{
    for (const AudioPluginInfo& p : all)
        if (p.label == label)
            return &p;
    return nullptr;
}

// The peak of an impulse at frame 3 after the plug-in ran over one channel.
// A block of silence goes first: some delays glide to a new delay time over
// the block in which it is set.
int ImpulsePeakAfter(CAudioPluginInstance& plugin)
{
    std::vector<float> mono(64, 0.0f);
    float* channels[1] = {mono.data()};
    plugin.Process(channels, 1, 64);
    std::fill(mono.begin(), mono.end(), 0.0f);
    mono[3] = 1.0f;
    plugin.Process(channels, 1, 64);
    int peak = 0;
    for (int i = 1; i < 64; ++i)
        if (std::fabs(mono[i]) > std::fabs(mono[peak]))
            peak = i;
    return peak;
}

TEST(AudioPlugins, TheAmplifierScalesEveryChannelByItsGain)
{
    const std::vector<AudioPluginInfo> all = EnumerateAudioPlugins();
    const AudioPluginInfo* amp = Find(all, "amp_mono");
    ASSERT_NE(amp, nullptr) << "the ladspa-sdk package is not installed";
    EXPECT_EQ(amp->key, "ladspa:1048");
    ASSERT_EQ(amp->controls.size(), 1u);
    EXPECT_TRUE(amp->clsid == AudioPluginClassId("ladspa:1048"));
    EXPECT_FALSE(amp->clsid == AudioPluginClassId("ladspa:1049"));

    auto plugin = CreateAudioPlugin(*amp, 44100, 2);
    ASSERT_NE(plugin, nullptr);
    plugin->SetControl(0, 0.5f);
    std::vector<float> left(256), right(256);
    for (int i = 0; i < 256; ++i) {
        left[i] = std::sin(i * 0.05f);
        right[i] = -0.25f;
    }
    const std::vector<float> before = left;
    float* channels[2] = {left.data(), right.data()};
    plugin->Process(channels, 2, 256);
    for (int i = 0; i < 256; ++i) {
        ASSERT_FLOAT_EQ(left[i], before[i] * 0.5f) << i;
        ASSERT_FLOAT_EQ(right[i], -0.125f) << i;
    }
}

TEST(AudioPlugins, TheDelayShiftsTheSoundAndItsSettingsTravelAsBytes)
{
    const std::vector<AudioPluginInfo> all = EnumerateAudioPlugins();
    const AudioPluginInfo* delay = Find(all, "delay_5s");
    ASSERT_NE(delay, nullptr);
    auto plugin = CreateAudioPlugin(*delay, 1000, 1);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->ControlCount(), 2);
    plugin->SetControl(0, 0.01f); // 10 frames at 1000 Hz
    plugin->SetControl(1, 1.0f);  // wet only
    EXPECT_EQ(ImpulsePeakAfter(*plugin), 13);

    const std::vector<uint8_t> saved = plugin->SaveSettings();
    ASSERT_EQ(saved.size(), 12u);
    auto other = CreateAudioPlugin(*delay, 1000, 1);
    ASSERT_TRUE(other->LoadSettings(saved.data(), saved.size()));
    EXPECT_FLOAT_EQ(other->GetControl(0), 0.01f);
    EXPECT_FALSE(other->LoadSettings(saved.data(), 8)); // cut short
    plugin->SetControl(0, 99.0f);
    EXPECT_FLOAT_EQ(plugin->GetControl(0), 5.0f); // clamped to the range
}

// A frequency whose bounds are fractions of the sample rate: its range and
// start value are taken at the instance's rate.
TEST(AudioPlugins, FrequencyControlsTakeTheirRangeAtTheInstancesRate)
{
    const std::vector<AudioPluginInfo> all = EnumerateAudioPlugins();
    const AudioPluginInfo* lowPass = Find(all, "lpf");
    const AudioPluginInfo* shelves = Find(all, "http://plugin.org.uk/swh-plugins/triplePara");
    ASSERT_NE(lowPass, nullptr);
    ASSERT_NE(shelves, nullptr) << "the swh-lv2 package is not installed";
    auto filter = CreateAudioPlugin(*lowPass, 48000, 1);
    ASSERT_NE(filter, nullptr);
    EXPECT_FLOAT_EQ(filter->GetControl(0), 440.0f); // a fixed default stays
    EXPECT_FLOAT_EQ(filter->Maximum(0), 24000.0f);
    filter->SetControl(0, 1000.0f);
    EXPECT_FLOAT_EQ(filter->GetControl(0), 1000.0f);
    auto eq = CreateAudioPlugin(*shelves, 48000, 2);
    ASSERT_NE(eq, nullptr);
    EXPECT_FLOAT_EQ(eq->Maximum(1), 0.49f * 48000.0f); // the low shelf's frequency
    EXPECT_FLOAT_EQ(eq->Maximum(0), 30.0f);            // its gain, in dB
}

// A plug-in with more outputs than inputs (one in, two out) runs once per
// channel and gives each channel its first output, its input untouched by
// the instance before it.
TEST(AudioPlugins, APluginWithMoreOutputsThanInputsServesEachChannelOnce)
{
    const std::vector<AudioPluginInfo> all = EnumerateAudioPlugins();
    const AudioPluginInfo* splitter = Find(all, "http://plugin.org.uk/swh-plugins/combSplitter");
    ASSERT_NE(splitter, nullptr) << "the swh-lv2 package is not installed";
    EXPECT_EQ(splitter->audioInputs, 1);
    EXPECT_EQ(splitter->audioOutputs, 2);
    auto plugin = CreateAudioPlugin(*splitter, 48000, 2);
    ASSERT_NE(plugin, nullptr);
    auto mono = CreateAudioPlugin(*splitter, 48000, 1);
    ASSERT_NE(mono, nullptr);
    constexpr int kFrames = 4096;
    std::vector<float> left(kFrames), right(kFrames), alone(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        left[size_t(i)] = alone[size_t(i)] = std::sin(i * 0.05f);
        right[size_t(i)] = 0.5f * std::sin(i * 0.11f);
    }
    std::vector<float> rightAlone = right;
    float* stereo[2] = {left.data(), right.data()};
    plugin->Process(stereo, 2, kFrames);
    float* first[1] = {alone.data()};
    mono->Process(first, 1, kFrames);
    auto fresh = CreateAudioPlugin(*splitter, 48000, 1);
    float* second[1] = {rightAlone.data()};
    fresh->Process(second, 1, kFrames);
    EXPECT_EQ(left, alone) << "the left channel as a mono run gives it";
    EXPECT_EQ(right, rightAlone) << "the right channel from its own input";
}

TEST(AudioPlugins, Lv2PluginsAreHostedBesideTheLadspaOnes)
{
    const std::vector<AudioPluginInfo> all = EnumerateAudioPlugins();
    const AudioPluginInfo* amp = Find(all, "http://lv2plug.in/plugins/eg-amp");
    const AudioPluginInfo* delay = Find(all, "http://plugin.org.uk/swh-plugins/delay_n");
    ASSERT_NE(amp, nullptr) << "the lv2-examples package is not installed";
    ASSERT_NE(delay, nullptr) << "the swh-lv2 package is not installed";
    EXPECT_NE(Find(all, "amp_mono"), nullptr);
    // A plug-in that needs a host feature the host does not give is not offered.
    EXPECT_EQ(Find(all, "http://lv2plug.in/plugins/eg-metro"), nullptr);
    EXPECT_EQ(amp->name, "Simple Amplifier");
    EXPECT_TRUE(amp->clsid == AudioPluginClassId("lv2:http://lv2plug.in/plugins/eg-amp"));
    ASSERT_EQ(amp->controls.size(), 1u);
    EXPECT_FLOAT_EQ(amp->controls[0].minimum, -90.0f);
    EXPECT_FLOAT_EQ(amp->controls[0].maximum, 24.0f);

    // Gain in dB, a mono plug-in run once per channel.
    auto gain = CreateAudioPlugin(*amp, 48000, 2);
    ASSERT_NE(gain, nullptr);
    gain->SetControl(0, -6.0206f);
    std::vector<float> left(128, 0.8f), right(128, -0.4f);
    float* channels[2] = {left.data(), right.data()};
    gain->Process(channels, 2, 128);
    EXPECT_NEAR(left[100], 0.4f, 1e-4f);
    EXPECT_NEAR(right[100], -0.2f, 1e-4f);

    auto line = CreateAudioPlugin(*delay, 1000, 1);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->ControlCount(), 2);
    line->SetControl(1, 0.01f); // 10 frames at 1000 Hz
    EXPECT_EQ(ImpulsePeakAfter(*line), 13);
    const std::vector<uint8_t> saved = line->SaveSettings();
    auto again = CreateAudioPlugin(*delay, 1000, 1);
    ASSERT_TRUE(again->LoadSettings(saved.data(), saved.size()));
    EXPECT_EQ(ImpulsePeakAfter(*again), 13);
}

TEST(AudioPlugins, Lv2PresetsAreListedAndSetTheControlsWithinTheirRanges)
{
    const std::vector<AudioPluginInfo> all = EnumerateAudioPlugins();
    const AudioPluginInfo* amp = Find(all, "http://lv2plug.in/plugins/eg-amp");
    ASSERT_NE(amp, nullptr) << "the lv2-examples package is not installed";
    auto gain = CreateAudioPlugin(*amp, 48000, 1);
    ASSERT_NE(gain, nullptr);
    std::vector<std::string> names = gain->PresetNames();
    ASSERT_EQ(names.size(), 2u);
    for (const auto& [name, expected] : {std::pair{"Quiet", -20.0f}, std::pair{"Too loud", 24.0f}}) {
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        EXPECT_TRUE(gain->ApplyPreset(static_cast<int>(at - names.begin())));
        EXPECT_FLOAT_EQ(gain->GetControl(0), expected) << name;
    }
    EXPECT_FALSE(gain->ApplyPreset(2));
    const AudioPluginInfo* ladspa = Find(all, "amp_mono");
    ASSERT_NE(ladspa, nullptr);
    EXPECT_TRUE(CreateAudioPlugin(*ladspa, 48000, 1)->PresetNames().empty());
}

} // namespace
