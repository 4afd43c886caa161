// The installed LADSPA plug-ins of the Debian package: found with their
// controls and class ids, run in place, their gain and delay measured on
// the output, their settings saved and loaded.
#include "platform/plugins/AudioPlugins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const AudioPluginInfo* Find(const std::vector<AudioPluginInfo>& all, const char* label)
{
    for (const AudioPluginInfo& p : all)
        if (p.label == label)
            return &p;
    return nullptr;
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
    std::vector<float> mono(64, 0.0f);
    mono[3] = 1.0f;
    float* channels[1] = {mono.data()};
    plugin->Process(channels, 1, 64);
    int peak = 0;
    for (int i = 1; i < 64; ++i)
        if (std::fabs(mono[i]) > std::fabs(mono[peak]))
            peak = i;
    EXPECT_EQ(peak, 13);

    const std::vector<uint8_t> saved = plugin->SaveSettings();
    ASSERT_EQ(saved.size(), 12u);
    auto other = CreateAudioPlugin(*delay, 1000, 1);
    ASSERT_TRUE(other->LoadSettings(saved.data(), saved.size()));
    EXPECT_FLOAT_EQ(other->GetControl(0), 0.01f);
    EXPECT_FALSE(other->LoadSettings(saved.data(), 8)); // cut short
    plugin->SetControl(0, 99.0f);
    EXPECT_FLOAT_EQ(plugin->GetControl(0), 5.0f); // clamped to the range
}

} // namespace
